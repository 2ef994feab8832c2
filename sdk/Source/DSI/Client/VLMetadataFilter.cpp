// Value lists: parsed once into entries (quotes and surrounding blanks
// removed); each row's value is looked up among them without regard to
// letter case.
#include "DSI/Client/VLMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
// Lets a row through when its value equals one entry of a comma-separated list. ParseFilter runs
// once, from this constructor, and leaves one of three states that Matches reads: an empty list
// for no restriction, m_matchNothing for a blank argument, or the entries to compare with.
VLMetadataFilter::VLMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value,
                                   const quarn_wstring& in_identifierQuote, quarn_int32 in_columnTag, bool in_isWide) :
    StringMetadataFilter(in_connection, in_columnTag, in_isWide),
    m_value(in_value),
    m_matchNothing(false)
{
    ParseFilter(in_identifierQuote);
}

// Copies the parsed entries, so the clone needs neither a second parse nor the identifier quote,
// which is not kept. The base is built anew from the connection, column tag and width.
VLMetadataFilter::VLMetadataFilter(const VLMetadataFilter& in_other) :
    StringMetadataFilter(in_other.GetConnection(), in_other.m_columnTag, in_other.IsWide()),
    m_value(in_other.m_value),
    m_list(in_other.m_list),
    m_matchNothing(in_other.m_matchNothing)
{
}

void VLMetadataFilter::ParseFilter(const quarn_wstring& in_identifierQuote)
{
    m_list.clear();
    m_matchNothing = false;
    quarn_wstring text(m_value);
    // A null argument and a lone % leave the list empty, which Matches takes as no restriction.
    if (text.IsNull() || (text == quarn_wstring(u"%")))
    {
        return;
    }
    text.Trim();
    if (0 == text.GetLength())
    {
        // The list is empty here too, so only this flag tells a blank argument from an absent one.
        m_matchNothing = true;
        return;
    }
    // One trailing comma is dropped, so that a,b, is split as a,b.
    if (u',' == text.GetConstBuffer()[text.GetLength() - 1])
    {
        text.Remove(text.GetLength() - 1, 1);
    }
    // A backslash before a comma makes the comma part of the entry.
    static const quarn_wstring s_delimiter(u",");
    quarn_int32 position = 0;
    while (0 <= position)
    {
        m_list.push_back(text.Tokenize(position, s_delimiter));
    }
    static const quarn_wstring s_singleQuote(u"'");
    for (quarn_wstring& entry : m_list)
    {
        if (entry.IsNull())
        {
            QUARN_RAISE_DSI_ERROR(u"InvalidFilterVal", {}, Support::DIAG_GENERAL_ERROR);
        }
        // Single quotes are tried only when the identifier quote did not enclose anything.
        if (!StripQuotes(entry, in_identifierQuote))
        {
            StripQuotes(entry, s_singleQuote);
        }
        // Trimming after the quotes are gone also removes blanks that stood inside them: ' a '
        // becomes a.
        entry.Trim();
    }
}

Support::AutoPtr<DSIMetadataFilter> VLMetadataFilter::Clone()
{
    return Support::AutoPtr<DSIMetadataFilter>(new VLMetadataFilter(*this));
}

bool VLMetadataFilter::Matches()
{
    // Must be tested before the empty list, since a blank argument leaves the list empty as well
    // and would otherwise match every row.
    if (m_matchNothing)
    {
        return false;
    }
    if (m_list.empty())
    {
        return true;
    }
    if (IsRowNull())
    {
        return false;
    }
    const quarn_wstring value = GetRowValue();
    for (const quarn_wstring& entry : m_list)
    {
        if (value.IsEqual(entry, false))
        {
            return true;
        }
    }
    return false;
}

void VLMetadataFilter::LogFilter(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    if (Support::ShouldLog(in_log, Support::LOG_TRACE))
    {
        Support::quarn_string text;
        for (const quarn_wstring& entry : m_list)
        {
            if (!text.empty())
            {
                text += ", ";
            }
            text += entry.GetAsAnsiString(Support::ENC_UTF8);
        }
        LogFilterLine(in_log, "VLMetadataFilter", "Filter strings are (in UTF-8): %s", text.c_str());
    }
}

void VLMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_generator)
{
    QUARN_ASSERT(in_generator);
    in_generator->Visit(this);
}
}
}
