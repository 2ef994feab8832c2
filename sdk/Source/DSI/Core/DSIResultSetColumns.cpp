// The column list of result sets.
#include "DSI/Core/DSIResultSetColumns.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <limits>

namespace Quarn
{
namespace DSI
{
    // Keeps result columns in order and finds them by a 16-bit index or by name. Lookups, the
    // count and logging read m_columns; an owning list holds the same columns in m_ownedColumns
    // too, at the same positions, so that they live as long as the list. Both AddColumn overloads
    // check the limit before they store anything, and the lookups by name go through FindColumn.
    DSIResultSetColumns::DSIResultSetColumns(bool in_ownsColumns) : m_ownsColumns(in_ownsColumns)
    {
        m_columns.reserve(10);
        if (m_ownsColumns)
        {
            m_ownedColumns.reserve(10);
        }
    }

    DSIResultSetColumns::~DSIResultSetColumns() = default;

    // Call it before a push: at 65535 columns the next one is refused, so the highest index is
    // 65534 and the count itself still fits in 16 bits.
    void DSIResultSetColumns::RefuseColumnPastLimit() const
    {
        // The column numbers are 16 bits. A list this long comes from outside
        // (a statement's text, a table of the data source), so it is refused
        // as an error of the statement, never as a broken invariant.
        if (m_columns.size() >= std::numeric_limits<quarn_uint16>::max())
        {
            QUARN_RAISE_DSI_ERROR(
                quarn_wstring(u"TooManyColumns"),
                {Support::NumberConverter::ConvertUInt32ToWString(std::numeric_limits<quarn_uint16>::max())},
                Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION);
        }
    }

    // In an owning list the pointer is wrapped at once, so a refused column is released with the
    // wrapper. In a list that does not own, the column stays the caller's and must outlive its use
    // here.
    void DSIResultSetColumns::AddColumn(DSIColumn* in_newColumn)
    {
        if (m_ownsColumns)
        {
            AddColumn(Support::AutoPtr<DSIColumn>(in_newColumn));
            return;
        }
        QUARN_ASSERT(in_newColumn);
        RefuseColumnPastLimit();
        m_columns.push_back(in_newColumn);
    }

    void DSIResultSetColumns::AddColumn(Support::AutoPtr<DSIColumn> in_newColumn)
    {
        QUARN_ASSERT(m_ownsColumns);
        QUARN_ASSERT(in_newColumn.Get());
        RefuseColumnPastLimit();
        // The owner is stored first, so the column has one before its plain pointer is listed.
        // From here on in_newColumn is moved from, hence the read through back() below.
        m_ownedColumns.push_back(std::move(in_newColumn));
        try
        {
            m_columns.push_back(m_ownedColumns.back().Get());
        }
        catch (...)
        {
            // Takes the column out again, or the two lists would differ in length after a failed
            // push.
            m_ownedColumns.pop_back();
            throw;
        }
    }

    DSIColumn* DSIResultSetColumns::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= m_columns.size())
        {
            QUARN_TRACE_THROW("BadColumnException(InvalidColumnNum)");
            throw BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                     { Support::NumberConverter::ConvertInt32ToWString(in_column) });
        }
        return m_columns[in_column];
    }

    quarn_uint16 DSIResultSetColumns::GetColumnCount()
    {
        return static_cast<quarn_uint16>(m_columns.size());
    }

    void DSIResultSetColumns::LogColumns(Support::ILogger* in_log)
    {
        QUARN_ASSERT(in_log);
        QUARN_LOG_FUNCTION_ENTRANCE(in_log, "Quarn::DSI", "DSIResultSetColumns", "LogColumns");
        for (DSIColumn* column : m_columns)
        {
            column->LogColumn(in_log);
        }
    }

    // A linear search in which the first match wins when names repeat. It throws rather than
    // return a marker, so callers can use the result as an index unchecked.
    quarn_uint16 DSIResultSetColumns::FindColumn(const quarn_wstring& in_name)
    {
        quarn_wstring name;
        for (size_t i = 0; i < m_columns.size(); ++i)
        {
            m_columns[i]->GetName(name);
            if (name == in_name)
            {
                return static_cast<quarn_uint16>(i);
            }
        }
        QUARN_TRACE_THROW("BadColumnException(InvalidColumnName)");
        throw BadColumnException(quarn_wstring(u"InvalidColumnName"), { in_name });
    }

    DSIColumn* DSIResultSetColumns::GetColumn(const quarn_wstring& in_name)
    {
        return m_columns[FindColumn(in_name)];
    }

    DSIColumn* DSIResultSetColumns::GetColumn(const quarn_string& in_name)
    {
        return GetColumn(quarn_wstring(in_name));
    }

    quarn_uint16 DSIResultSetColumns::GetColumnIndex(const quarn_wstring& in_name)
    {
        return FindColumn(in_name);
    }

    quarn_uint16 DSIResultSetColumns::GetColumnIndex(const quarn_string& in_name)
    {
        return FindColumn(quarn_wstring(in_name));
    }
}
}
