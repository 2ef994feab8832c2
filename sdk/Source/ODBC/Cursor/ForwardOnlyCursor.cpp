// The forward-only fetch: rows skipped and counted under SQL_ATTR_MAX_ROWS,
// each rowset filled row by row with its status array and rows-fetched
// count, the truncation warnings collected per rowset, and the row number.
#include "ODBC/Cursor/ForwardOnlyCursor.h"

#include <algorithm>

#include <sqlext.h>

#include "DSI/DSIStmtProperties.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace ODBC
{
    namespace ForwardOnlyDetail
    {
        quarn_uint64 StatementMaxRows(DSI::IStatement* in_statement)
        {
            const Support::AttributeData* value = in_statement->GetProperty(DSI::DSI_STMT_MAX_ROWS);
            if (nullptr == value)
            {
                return 0;
            }
            switch (value->GetAttributeType())
            {
                case Support::ATTR_UINT_NATIVE:
                    return value->GetUIntNativeValue();
                case Support::ATTR_UINT32:
                    return value->GetUInt32Value();
                default:
                    return 0;
            }
        }

        [[noreturn]] void ThrowFetchTypeNotSupported()
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_FETCH_TYPE_OUT_OF_RANGE, ODBC_ERROR,
                                                u"FetchTypeNotSupported"));
        }
    }

    ForwardOnlyCursor::ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result,
                                         DiagManager* in_diagManager, bool in_useVariableBookmarks,
                                         bool in_restrictGetData)
        : Cursor(in_statement, in_result, in_diagManager, in_useVariableBookmarks, in_restrictGetData)
    {
        m_scrollingRejected = m_semantics->IsScrollingRejected(m_dsiConnection);
        m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        const quarn_uint64 statementLimit = ForwardOnlyDetail::StatementMaxRows(in_statement.GetDSIStatement());
        const quarn_uint64 driverLimit = m_semantics->GetRowLimit(in_statement.GetDSIStatement());
        if ((0 != driverLimit) && ((0 == statementLimit) || (driverLimit < statementLimit)))
        {
            m_maxRows = driverLimit;
            m_limitFromSemantics = true;
        }
        else
        {
            m_maxRows = statementLimit;
        }
    }

    ForwardOnlyCursor::~ForwardOnlyCursor() = default;

    quarn_uint64 ForwardOnlyCursor::GetRowNumber()
    {
        if (ON_ROWSET != m_location)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, u"InvalidCursorPos"));
        }
        return m_rowsetStart;
    }

    void ForwardOnlyCursor::CheckForGetDataErrors(quarn_uint16 in_column)
    {
        if ((ON_ROWSET == m_location) && (m_rowsetRowCount >= 2))
        {
            Support::ErrorException error(Support::DIAG_INVALID_CURSOR_POS, ODBC_ERROR, u"InvalidCursorPos");
            error.SetRowNumber(0, true);
            error.SetColumnNumber(in_column, true);
            QUARN_THROW(error);
        }
        Cursor::CheckForGetDataErrors(in_column);
    }

    void ForwardOnlyCursor::AddTruncatedCell(quarn_uint32 in_row, quarn_uint16 in_column)
    {
        if (TRUNCATION_BATCH == m_truncatedCellCount)
        {
            FlushTruncationWarnings();
        }
        m_truncatedCells[m_truncatedCellCount++] = {in_row, in_column};
    }

    void ForwardOnlyCursor::FlushTruncationWarnings()
    {
        PostTruncationWarnings(m_truncatedCells.data(), m_truncatedCellCount);
        m_truncatedCellCount = 0;
    }

    void ForwardOnlyCursor::SkipRows(SQLSMALLINT in_orientation, SQLLEN in_offset)
    {
        if (m_scrollingRejected || (in_offset <= 0))
        {
            ForwardOnlyDetail::ThrowFetchTypeNotSupported();
        }
        const quarn_uint64 offset = static_cast<quarn_uint64>(in_offset);
        quarn_uint64 toSkip = 0;
        if (SQL_FETCH_RELATIVE == in_orientation)
        {
            if (offset < m_rowsetRowCount)
            {
                ForwardOnlyDetail::ThrowFetchTypeNotSupported();
            }
            toSkip = offset - m_rowsetRowCount;
        }
        else if (SQL_FETCH_ABSOLUTE == in_orientation)
        {
            if (offset <= LastRowNumber())
            {
                ForwardOnlyDetail::ThrowFetchTypeNotSupported();
            }
            toSkip = offset - LastRowNumber() - 1;
        }
        else
        {
            ForwardOnlyDetail::ThrowFetchTypeNotSupported();
        }
        if ((0 == toSkip) || (AFTER_RESULT_SET == m_location))
        {
            return;
        }
        for (quarn_uint64 i = 0; i < toSkip; ++i)
        {
            if (!m_result->Move(DSI::DSI_DIR_NEXT, 0))
            {
                m_location = AFTER_RESULT_SET;
                return;
            }
            if (0 == i)
            {
                m_rowsetStart = (0 == m_rowsetStart) ? 1 : m_rowsetStart + m_rowsetRowCount;
                m_rowsetRowCount = 1;
            }
            else
            {
                ++m_rowsetStart;
            }
            m_location = ON_ROWSET;
        }
    }

    SQLRETURN ForwardOnlyCursor::DoFetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                               IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                                               SQLULEN* out_rowsFetched)
    {
        if (SQL_FETCH_NEXT != in_orientation)
        {
            SkipRows(in_orientation, in_offset);
        }
        if (AFTER_RESULT_SET == m_location)
        {
            if (nullptr != out_rowsFetched)
            {
                *out_rowsFetched = 0;
            }
            if (nullptr != out_rowStatus)
            {
                std::fill(out_rowStatus, out_rowStatus + in_rowsetSize, static_cast<SQLUSMALLINT>(SQL_ROW_NOROW));
            }
            m_getDataAllowed.clear();
            return SQL_NO_DATA;
        }
        ValidateBoundColumns(in_bindings);

        quarn_uint64 rows = in_rowsetSize;
        if (0 != m_maxRows)
        {
            if (BEFORE_RESULT_SET == m_location)
            {
                rows = std::min<quarn_uint64>(in_rowsetSize, m_maxRows);
            }
            else if (m_maxRows <= LastRowNumber())
            {
                m_location = AFTER_RESULT_SET;
                if (m_limitFromSemantics)
                {
                    m_semantics->OnRowLimitReached(m_statement.GetDSIStatement());
                }
                m_getDataAllowed.clear();
                return SQL_NO_DATA;
            }
            else
            {
                rows = std::min<quarn_uint64>(in_rowsetSize, m_maxRows - LastRowNumber());
            }
        }
        if (rows != m_rowsetRowCount)
        {
            m_result->SetFetchRowsetSize(static_cast<quarn_unsigned_native>(rows));
        }
        PrepareBoundColumns(in_bindings);

        if (m_needToUpdateConvertersForBoundColumns)
        {
            CreateConverters();
        }
        quarn_uint64 errorRows = 0;
        quarn_uint64 notFetched = 0;
        bool hasWarning = false;
        m_truncatedCellCount = 0;
        if (rows > 1)
        {
            m_getDataAllowed.clear();
        }
        for (quarn_uint64 row = 1; row <= rows; ++row)
        {
            QUARN_ASSERT(AFTER_RESULT_SET != m_location);
            if (m_result->Move(DSI::DSI_DIR_NEXT, 0))
            {
                const SQLUSMALLINT status = FetchRow(static_cast<quarn_uint32>(row));
                if (SQL_ROW_ERROR == status)
                {
                    ++errorRows;
                }
                else if (SQL_ROW_SUCCESS_WITH_INFO == status)
                {
                    hasWarning = true;
                }
                if (nullptr != out_rowStatus)
                {
                    out_rowStatus[row - 1] = status;
                }
                continue;
            }
            m_location = AFTER_RESULT_SET;
            FlushTruncationWarnings();
            if (1 == row)
            {
                if (nullptr != out_rowsFetched)
                {
                    *out_rowsFetched = 0;
                }
                return SQL_NO_DATA;
            }
            notFetched = rows - row + 1;
            if (nullptr != out_rowStatus)
            {
                std::fill(out_rowStatus + (row - 1), out_rowStatus + rows, static_cast<SQLUSMALLINT>(SQL_ROW_NOROW));
            }
            break;
        }
        FlushTruncationWarnings();
        const quarn_uint64 fetched = rows - notFetched;
        if (nullptr != out_rowsFetched)
        {
            *out_rowsFetched = static_cast<SQLULEN>(fetched);
        }
        if (AFTER_RESULT_SET != m_location)
        {
            m_location = ON_ROWSET;
        }
        m_rowsetStart = (0 == m_rowsetStart) ? 1 : m_rowsetStart + m_rowsetRowCount;
        m_rowsetRowCount = fetched;
        if (0 != errorRows)
        {
            return (errorRows + notFetched == rows) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
        }
        return hasWarning ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
}
}
