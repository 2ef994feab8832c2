#include "ODBC/Statement/Statement.h"

#include <string>

#include <sqlext.h>

#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "ODBC/Statement/StatementAttributesInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace StatementDetail
{
    quarn_string StNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }

    bool StHasReservedPrefix(const quarn_wstring& in_name)
    {
        const std::u16string text = in_name.GetAsPlatformWString();
        return (0 == text.rfind(u"SQL_CUR", 0)) || (0 == text.rfind(u"SQLCUR", 0));
    }
}

using namespace StatementDetail;

Statement::Statement(Connection& in_connection)
    : m_connection(in_connection),
      m_messageSource(in_connection.GetDSIConnection()->GetMessageSource()),
      m_diagManager(m_messageSource.Get())
{
    m_dsiStatement.reset(in_connection.GetDSIConnection()->CreateStatement());
    if (!m_dsiStatement)
    {
        QUARN_THROW(ODBCInternalException(u"DataStoreStatementNotCreated"));
    }
    m_attributes = std::make_unique<StatementAttributes>(*this);
    m_dsiStatement->RegisterWarningListener(&m_diagManager);
    m_diagManager.SetLocale(in_connection.GetDiagManager().GetLocale());
    m_diagManager.SetODBCVersion(in_connection.GetDiagManager().GetODBCVersion());
}

Statement::~Statement()
{
    const SQLHANDLE unassigned = reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE));
    if ((GetHandle() != unassigned) && Driver::HasInstance())
    {
        Driver::GetInstanceUnlocked()->UnregisterStatement(GetHandle());
    }
    if (m_dsiStatement)
    {
        m_dsiStatement->RegisterWarningListener(nullptr);
    }
}

ILogger* Statement::GetLog()
{
    return m_dsiStatement->GetLog();
}

void Statement::OnHandleSet()
{
    SQLHANDLE handle = GetHandle();
    const std::string number = std::to_string(static_cast<unsigned long long>(reinterpret_cast<SQLULEN>(handle)));
    m_cursorName = quarn_wstring(u"SQL_CUR") + quarn_wstring(number.c_str());
    m_dsiStatement->SetCursorName(m_cursorName);
}

void Statement::SetCursorName(const quarn_wstring& in_name)
{
    CriticalSectionLock lock(m_statementLock);
    if (StHasReservedPrefix(in_name))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, u"CursorNameBeginWithReservedPrefix"));
    }
    m_dsiStatement->SetCursorName(in_name);
    m_cursorName = in_name;
}

template <typename TOperation>
SQLRETURN Statement::RunFrame(const char* in_name, TOperation in_operation)
{
    CriticalSectionLock lock(m_statementLock);
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "Statement", in_name);
    m_diagManager.Clear();
    try
    {
        in_operation();
        return m_diagManager.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (const NoDataException&)
    {
        return SQL_NO_DATA;
    }
    catch (...)
    {
        try
        {
            const ErrorException error = CurrentExceptionAsODBCError();
            QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "Statement", in_name, "%s",
                            StNarrow(DescribeCurrentException()).c_str());
            m_diagManager.PostError(error);
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", in_name);
        }
        return SQL_ERROR;
    }
}

SQLRETURN Statement::SQLFreeStmt(SQLUSMALLINT in_option)
{
    std::unique_ptr<CriticalSectionLock> connectionLock;
    if (!Driver::IsConnectionLockOff())
    {
        connectionLock = std::make_unique<CriticalSectionLock>(m_connection.GetConnectionLock());
    }
    return RunFrame("SQLFreeStmt", [&]() {
        switch (in_option)
        {
            case SQL_CLOSE:
                // No cursor can be open before statements execute; closing
                // still ends any substitution of data store values.
                m_attributes->RevertToSavedSettings();
                return;
            case SQL_UNBIND:
            case SQL_RESET_PARAMS:
                // Nothing is bound before the statement has descriptors.
                return;
            default:
                QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidFreeStmtOption"));
        }
    });
}

SQLRETURN Statement::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                     SQLINTEGER* out_stringLength)
{
    return RunFrame("SQLGetStmtAttrW", [&]() {
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Statement", "SQLGetStmtAttrW", "Attribute: %s (%d)",
                       StatementAttributesInfo::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        if (SQL_ATTR_ROW_NUMBER == in_attribute)
        {
            // Without a cursor there is no current row.
            QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, u"InvalidCursorState"));
        }
        m_attributes->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN Statement::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return RunFrame("SQLSetStmtAttrW", [&]() {
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Statement", "SQLSetStmtAttrW", "Attribute: %s (%d)",
                       StatementAttributesInfo::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        m_attributes->SetAttribute(in_attribute, in_value, in_stringLength);
    });
}

SQLRETURN Statement::SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return RunFrame("SQLGetCursorNameW", [&]() {
        if (in_bufferLength < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        bool truncated = false;
        QuarnWStringHelper::DoExtract(m_cursorName, true, out_name, static_cast<quarn_int16>(in_bufferLength),
                                      out_nameLength, &m_diagManager, &truncated);
    });
}

SQLRETURN Statement::SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength)
{
    return RunFrame("SQLSetCursorNameW", [&]() {
        if (nullptr == in_name)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
        }
        if ((in_nameLength < 0) && (SQL_NTS != in_nameLength))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        const quarn_wstring name = (SQL_NTS == in_nameLength)
                                       ? quarn_wstring(reinterpret_cast<const char16_t*>(in_name))
                                       : quarn_wstring(reinterpret_cast<const char16_t*>(in_name),
                                                       static_cast<quarn_int32>(in_nameLength));
        if (name.GetLength() == 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, u"InvalidCursorName"));
        }
        m_connection.SetCursorNameForStatement(name, *this);
    });
}
