// ConnectionState: what a connection call may do in the connection's current
// state.  C2 allocated, C3 inside a browse-connect dialogue, C4 connected
// without statements, C5 with statements, C6 with a transaction in progress.
// The state objects hold no data and are shared by all connections; the
// connection passes itself to every operation.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "Support/Variant.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;
    class Statement;

    class ConnectionState
    {
    public:
        enum StateId
        {
            STATE_C2 = 2,
            STATE_C3 = 3,
            STATE_C4 = 4,
            STATE_C5 = 5,
            STATE_C6 = 6
        };

        /// The shared object of a state.
        static ConnectionState& GetInstance(StateId in_state);

        virtual ~ConnectionState() = default;

        virtual StateId GetId() const = 0;

        virtual SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE* out_handle);
        virtual SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                            SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                            SQLSMALLINT* out_outputLength);
        virtual SQLRETURN SQLCancelHandle(Connection& io_connection);
        virtual SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                                      SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                                      SQLSMALLINT in_authenticationLength);
        virtual SQLRETURN SQLDisconnect(Connection& io_connection);
        virtual SQLRETURN SQLDriverConnectW(Connection& io_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                            SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                            SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                            SQLUSMALLINT in_completion);
        virtual SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_originType, SQLSMALLINT in_completion);
        virtual SQLRETURN SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle);
        virtual SQLRETURN SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                          SQLUSMALLINT* out_supported);
        virtual SQLRETURN SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType, SQLPOINTER out_value,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
        /// Begins a transaction when one is due, then runs the statement's own
        /// operation; a successful execution outside a transaction delivers a
        /// pending transaction end.  Only states with statements reach them.
        virtual SQLRETURN SQLExecute(Connection& io_connection, Statement& io_statement);
        virtual SQLRETURN SQLExecDirectW(Connection& io_connection, Statement& io_statement, SQLWCHAR* in_text,
                                         SQLINTEGER in_textLength);
        virtual SQLRETURN ExecuteCatalogFunction(Connection& io_connection, Statement& io_statement,
                                                 quarn_int32 in_catalogFunctionId,
                                                 const std::vector<Support::Variant>& in_arguments);
        virtual void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                                   SQLWCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength);
        virtual void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        virtual void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                       SQLINTEGER in_stringLength);

    protected:
        /// Raises the state's refusal with the message key's SQLSTATE.
        [[noreturn]] static void Refuse(const char* in_key);

        /// Disconnects the data store connection and forgets its connection string.
        static SQLRETURN Disconnect(Connection& io_connection);
    };

    /// C2: allocated, not connected; the connect sequences start here.
    class ConnectionState2 : public ConnectionState
    {
    public:
        StateId GetId() const override { return STATE_C2; }
        SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE* out_handle) override;
        SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                    SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_outputLength) override;
        SQLRETURN SQLConnectW(Connection& io_connection, SQLWCHAR* in_server, SQLSMALLINT in_serverLength,
                              SQLWCHAR* in_user, SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                              SQLSMALLINT in_authenticationLength) override;
        SQLRETURN SQLDisconnect(Connection& io_connection) override;
        SQLRETURN SQLDriverConnectW(Connection& io_connection, SQLHWND in_window, SQLWCHAR* in_input,
                                    SQLSMALLINT in_inputLength, SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_outputLength, SQLUSMALLINT in_completion) override;
        SQLRETURN SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
        void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                           SQLWCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength) override;
        void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength) override;
        void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_stringLength) override;
    };

    /// C3: a browse-connect dialogue that still needs data.
    class ConnectionState3 : public ConnectionState
    {
    public:
        StateId GetId() const override { return STATE_C3; }
        SQLRETURN SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE* out_handle) override;
        SQLRETURN SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                    SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_outputLength) override;
        SQLRETURN SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
        void SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_input, SQLINTEGER in_inputLength,
                           SQLWCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength) override;
        void SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength) override;
        void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_stringLength) override;
    };

    /// C4: connected, no statements.
    class ConnectionState4 : public ConnectionState
    {
    public:
        StateId GetId() const override { return STATE_C4; }
        SQLRETURN SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle) override;
        void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_stringLength) override;
    };

    /// C5: connected with statements, no transaction.
    class ConnectionState5 : public ConnectionState
    {
    public:
        StateId GetId() const override { return STATE_C5; }
        SQLRETURN SQLDisconnect(Connection& io_connection) override;
        SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_originType, SQLSMALLINT in_completion) override;
        void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_stringLength) override;
    };

    /// C6: a transaction in progress (or, in auto-commit mode, an open cursor).
    class ConnectionState6 : public ConnectionState
    {
    public:
        StateId GetId() const override { return STATE_C6; }
        SQLRETURN SQLDisconnect(Connection& io_connection) override;
        SQLRETURN SQLEndTran(Connection& io_connection, SQLSMALLINT in_originType, SQLSMALLINT in_completion) override;
        void SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                               SQLINTEGER in_stringLength) override;
    };
}
}
