// The character-column filter base: its data object, the conversion of
// filter texts into the data's encoding (done once, at construction, so that
// the per-row test compares bytes), and the shared log line.
#include "DSI/Client/StringMetadataFilter.h"

#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace StringMetadataFilterDetail
{
    // Gives the character-column filters what they share: a row data object of the wide or narrow
    // character type, conversion of filter texts into that object's encoding, quote stripping and
    // a trace line. The constructor must have run before a derived filter converts its texts,
    // because the encoding is known only once the row data exists. GetRowValue goes the other way
    // and turns the current row's bytes into a string.
    constexpr quarn_int16 SQL_VARCHAR_CODE = 12;
    constexpr quarn_int16 SQL_WVARCHAR_CODE = -9;
}

StringMetadataFilter::StringMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag, bool in_isWide) :
    DSIMetadataFilter(in_columnTag),
    m_encoding(Support::ENC_UTF8),
    m_connection(in_connection),
    m_isWide(in_isWide)
{
    MakeRowData(in_connection,
                in_isWide ? StringMetadataFilterDetail::SQL_WVARCHAR_CODE : StringMetadataFilterDetail::SQL_VARCHAR_CODE,
                m_metadata, m_data);
    // Read only after MakeRowData has filled m_metadata; the UTF-8 set in the initialiser list is
    // just a starting value.
    m_encoding = m_metadata->GetEncoding();
}

StringMetadataFilter::~StringMetadataFilter() = default;

Support::IWideStringConverter* StringMetadataFilter::GetConverter()
{
    Support::Platform* platform = Support::Platform::GetPlatform();
    QUARN_ASSERT(platform);
    Support::IWideStringConverter* converter = platform->GetWStringConverter();
    QUARN_ASSERT(converter);
    return converter;
}

// A null text returns an EncodedText that was given no buffer, while an empty text gets a buffer
// of at least one byte.
StringMetadataFilter::EncodedText StringMetadataFilter::ConvertToEncoding(const quarn_wstring& in_value,
                                                                          Support::EncodingType in_encoding,
                                                                          Support::IWideStringConverter* in_converter)
{
    EncodedText text;
    if (in_value.IsNull())
    {
        return text;
    }
    QUARN_ASSERT(in_converter);
    const quarn_int32 bound = in_converter->GetUpperBoundLengthAsEncoding(in_value, in_encoding);
    QUARN_ASSERT(0 <= bound);
    // One byte more keeps the buffer non-empty for the empty text.
    text.m_bytes.Reset(new quarn_uint8[static_cast<quarn_size_t>(bound) + 1]);
    bool isTruncated = false;
    // The converter is told of bound bytes only; the extra byte of the allocation is not offered
    // to it.
    const quarn_int32 written =
        in_converter->ConvertFromWString(in_value, text.m_bytes.Get(), bound, in_encoding, isTruncated);
    QUARN_ASSERT(!isTruncated);
    // The length is capped at bound, so it does not reach past the space the converter was given.
    text.m_length = static_cast<quarn_uint32>((written < bound) ? written : bound);
    return text;
}

// Replaces the text by what stands between the first quote and the next one, and drops whatever
// lies outside them. With the quote ' the text 'abc' has open 0, start 1 and close 4, so Substr(1,
// 3) leaves abc. With no quote, or only one, the text stays as it was and the result is false,
// which lets a caller try another quote.
bool StringMetadataFilter::StripQuotes(quarn_wstring& io_text, const quarn_wstring& in_quote)
{
    if (in_quote.IsNull() || (0 == in_quote.GetLength()))
    {
        return false;
    }
    const quarn_int32 open = io_text.Find(in_quote, 0);
    if (open < 0)
    {
        return false;
    }
    const quarn_int32 start = open + in_quote.GetLength();
    const quarn_int32 close = io_text.Find(in_quote, start);
    // A negative result, for no closing quote, also falls below start. Two quotes side by side
    // give close equal to start and leave an empty text.
    if (close < start)
    {
        return false;
    }
    io_text = io_text.Substr(start, close - start);
    return true;
}

quarn_wstring StringMetadataFilter::GetRowValue() const
{
    return quarn_wstring(m_data->GetBuffer(), static_cast<quarn_int32>(m_data->GetLength()), m_encoding);
}

void StringMetadataFilter::LogFilterValue(Support::ILogger* in_log, const char* in_className,
                                          const quarn_wstring& in_value)
{
    QUARN_ASSERT(in_log);
    if (Support::ShouldLog(in_log, Support::LOG_TRACE))
    {
        const Support::quarn_string text = in_value.IsNull() ? "<NULL>" : in_value.GetAsAnsiString(Support::ENC_UTF8);
        LogFilterLine(in_log, in_className, "Filter string (in UTF-8) is %s", text.c_str());
    }
}
}
}
