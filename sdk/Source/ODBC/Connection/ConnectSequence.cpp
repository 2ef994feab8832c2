// The connect operations of the unconnected states: SQLConnect,
// SQLDriverConnect in its four completion modes, and both steps of
// SQLBrowseConnect.

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDriver.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ConnectSequenceDetail
{
    quarn_wstring SeqConvert(const SQLWCHAR* in_text, SQLSMALLINT in_length)
    {
        quarn_wstring text(u"");
        if (nullptr != in_text)
        {
            Platform::GetPlatform()->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length, false,
                                                                                          text, false);
        }
        return text;
    }

    bool SeqCallUpdateConnectionSettings(Connection& io_connection)
    {
        return 0 != io_connection.GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_ASK_FOR_MISSING_SETTINGS, 1);
    }

    /// Records 28000 when credentials are among the missing settings, and
    /// gives the 08001 that names every missing key.
    ErrorException SeqBuildConnectFailure(Connection& io_connection, ConnectionSettings& in_settings)
    {
        const quarn_wstring credentials = in_settings.GetMissingCredentialsAsString();
        if (0 != credentials.GetLength())
        {
            io_connection.GetDiagManager().PostError(DIAG_INVALID_AUTH_SPEC, ODBC_ERROR, u"CredentialMissing",
                                                     {credentials});
        }
        return ErrorException(DIAG_UNABLE_TO_CONNECT, ODBC_ERROR, u"UnableToEstConn",
                              {in_settings.GetMissingRequiredSettingsAsString()});
    }

    void SeqPostTruncation(Connection& io_connection)
    {
        io_connection.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
    }

    bool SeqIsInvalidAuthorization(const ErrorException& in_error)
    {
        const SQLState state =
            in_error.HasCustomSQLState() ? in_error.GetSQLState() : SQLState(in_error.GetDiagState());
        return SQLState("28000") == state;
    }

    /// The browse output, 01004 on a cut; true when it was the final string.
    bool SeqWriteBrowseOutput(Connection& io_connection, ConnectionSettings& in_settings, SQLWCHAR* out_output,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength, bool& out_truncated)
    {
        const bool isFinal =
            in_settings.WriteOutputConnectionString(out_truncated, out_output, in_bufferLength, out_outputLength);
        if (out_truncated)
        {
            SeqPostTruncation(io_connection);
        }
        return isFinal;
    }
}

using namespace ConnectSequenceDetail;

SQLRETURN ConnectionState2::SQLConnectW(Connection& io_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                                        SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                                        SQLSMALLINT in_authenticationLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState2", "SQLConnectW");
    const quarn_wstring server = SeqConvert(in_server, in_serverLength);
    if (0 == server.GetLength())
    {
        QUARN_THROW(ErrorException(SQLState("IM002"), ODBC_ERROR, u"InvalidDSN"));
    }
    const quarn_wstring user = SeqConvert(in_user, in_userLength);
    const quarn_wstring authentication = SeqConvert(in_authentication, in_authenticationLength);
    DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
    dsiConnection->SetPromptContext(false, nullptr);
    ConnectionSettings settings(io_connection, server, (nullptr == in_user) ? nullptr : &user,
                                (nullptr == in_authentication) ? nullptr : &authentication);
    if (SeqCallUpdateConnectionSettings(io_connection))
    {
        settings.UpdateSettings();
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            QUARN_THROW(SeqBuildConnectFailure(io_connection, settings));
        }
    }
    io_connection.CompleteConnection(settings);
    return io_connection.GetDiagManager().HasError() ? SQL_ERROR : SQL_SUCCESS;
}

SQLRETURN ConnectionState2::SQLDriverConnectW(Connection& io_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                              SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                              SQLUSMALLINT in_completion)
{
    QUARN_LOG_FUNCTION_ENTRANCE(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState2", "SQLDriverConnectW");
    if (nullptr == in_input)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConnStr"));
    }
    if (in_completion > SQL_DRIVER_COMPLETE_REQUIRED)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DRIVER_COMPLETION, ODBC_ERROR, u"InvalidDriverCompletion"));
    }
    DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
    dsiConnection->SetPromptContext(SQL_DRIVER_NOPROMPT != in_completion, in_window);
    ConnectionSettings settings(io_connection, SeqConvert(in_input, in_inputLength));

    bool needDialog = false;
    bool canPrompt = false;
    auto askCanPrompt = [&]() {
        DSIConnSettingRequestMap requestMap = settings.GetMasterSettings();
        return dsiConnection->CanPrompt(DSI::ConnectionSettingsRequest(requestMap));
    };
    if (SQL_DRIVER_NOPROMPT == in_completion)
    {
        if (SeqCallUpdateConnectionSettings(io_connection))
        {
            settings.UpdateSettings();
            if (!settings.IsRequiredUnknownSettingsEmpty())
            {
                QUARN_THROW(SeqBuildConnectFailure(io_connection, settings));
            }
        }
    }
    else
    {
        bool asked = false;
        if (SQL_DRIVER_PROMPT == in_completion)
        {
            canPrompt = askCanPrompt();
            asked = true;
            needDialog = canPrompt;
        }
        if (!needDialog)
        {
            settings.UpdateSettings();
            if (!settings.IsRequiredUnknownSettingsEmpty())
            {
                needDialog = true;
                if (!asked)
                {
                    canPrompt = askCanPrompt();
                }
            }
        }
    }
    if (needDialog)
    {
        if (!canPrompt)
        {
            if (!settings.IsRequiredUnknownSettingsEmpty())
            {
                io_connection.GetDiagManager().PostError(SeqBuildConnectFailure(io_connection, settings));
            }
            QUARN_THROW(ErrorException(DIAG_DIALOG_FAILED, ODBC_ERROR, u"UnableToOpenPromptDialog"));
        }
        if (SQL_NO_DATA == settings.UpdateSettingsWithDialog(in_window, in_completion))
        {
            return SQL_NO_DATA;
        }
    }
    bool truncated = false;
    settings.WriteOutputConnectionString(truncated, out_output, in_bufferLength, out_outputLength);
    io_connection.CompleteConnection(settings);
    if (truncated)
    {
        SeqPostTruncation(io_connection);
    }
    if (io_connection.GetDiagManager().HasError())
    {
        return SQL_ERROR;
    }
    return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN ConnectionState2::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_input,
                                              SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState2", "SQLBrowseConnectW");
    if (nullptr == in_input)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConnStr"));
    }
    const quarn_wstring input = SeqConvert(in_input, in_inputLength);
    io_connection.GetDSIConnection()->SetPromptContext(false, nullptr);
    auto settings = MakeAutoPtr<ConnectionSettings>(io_connection, input);
    bool truncated = false;
    try
    {
        settings->UpdateSettings();
        if (io_connection.GetDiagManager().HasSQLState(SQLState("01S00")))
        {
            // A supplied attribute was rejected: start over from DSN or DRIVER alone.
            settings->RemoveExceptDSNOrDriver();
            settings->UpdateSettings();
            SeqWriteBrowseOutput(io_connection, *settings, out_output, in_bufferLength, out_outputLength, truncated);
            io_connection.SetSettings(std::move(settings));
            return SQL_NEED_DATA;
        }
        const bool isFinal =
            SeqWriteBrowseOutput(io_connection, *settings, out_output, in_bufferLength, out_outputLength, truncated);
        if (!isFinal || truncated)
        {
            io_connection.SetSettings(std::move(settings));
            return SQL_NEED_DATA;
        }
        io_connection.CompleteConnection(*settings);
        return io_connection.GetDiagManager().HasError() ? SQL_ERROR : SQL_SUCCESS;
    }
    catch (const ErrorException& in_error)
    {
        if (!SeqIsInvalidAuthorization(in_error))
        {
            QUARN_LOG_DEBUG(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState2", "SQLBrowseConnectW",
                            "Rethrowing current exception");
            throw;
        }
        io_connection.GetDiagManager().PostError(in_error);
        settings->RemoveCredentials();
        settings->UpdateSettings();
        SeqWriteBrowseOutput(io_connection, *settings, out_output, in_bufferLength, out_outputLength, truncated);
        io_connection.SetSettings(std::move(settings));
        return SQL_NEED_DATA;
    }
}

SQLRETURN ConnectionState3::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_input,
                                              SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength)
{
    QUARN_LOG_FUNCTION_ENTRANCE(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState3", "SQLBrowseConnectW");
    io_connection.GetDSIConnection()->SetPromptContext(false, nullptr);
    if (nullptr == in_input)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidConnStr"));
    }
    const quarn_wstring input = SeqConvert(in_input, in_inputLength);
    ConnectionSettings* settings = io_connection.GetSettings();
    QUARN_ASSERT(nullptr != settings && !settings->IsSettingClear());
    const AutoPtr<ConnectionSettings> backup = settings->Clone();
    bool truncated = false;
    if (!settings->AddAdditionalSettings(input))
    {
        SeqWriteBrowseOutput(io_connection, *settings, out_output, in_bufferLength, out_outputLength, truncated);
        return SQL_NEED_DATA;
    }
    try
    {
        settings->UpdateSettings();
        const bool isFinal =
            settings->WriteOutputConnectionString(truncated, out_output, in_bufferLength, out_outputLength);
        if (!isFinal)
        {
            if (truncated)
            {
                SeqPostTruncation(io_connection);
            }
            return SQL_NEED_DATA;
        }
        io_connection.CompleteConnection(*settings);
        if (io_connection.GetDiagManager().HasError())
        {
            return SQL_ERROR;
        }
        if (truncated)
        {
            SeqPostTruncation(io_connection);
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    }
    catch (const ErrorException& in_error)
    {
        if (!SeqIsInvalidAuthorization(in_error))
        {
            QUARN_LOG_DEBUG(io_connection.GetLog(), "Quarn::ODBC", "ConnectionState3", "SQLBrowseConnectW",
                            "Rethrowing current exception");
            throw;
        }
        AutoPtr<ConnectionSettings> restored = backup->Clone();
        ConnectionSettings& kept = *restored;
        io_connection.SetSettings(std::move(restored));
        SeqWriteBrowseOutput(io_connection, kept, out_output, in_bufferLength, out_outputLength, truncated);
        io_connection.GetDiagManager().PostError(in_error);
        return SQL_NEED_DATA;
    }
}
