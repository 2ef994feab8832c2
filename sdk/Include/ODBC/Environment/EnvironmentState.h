// The two states of an environment: E1 (no connection allocated) and E2 (at
// least one).  A state operation gives back the state to install next, if
// any, and its return code; the environment replaces its state only after
// the operation has returned normally.
#pragma once

#include "Support/AutoPtr.h"

#include <sql.h>

namespace Quarn
{
namespace ODBC
{
    class Connection;
    class Environment;
    class EnvironmentState;

    struct EnvironmentStateResult
    {
        Support::AutoPtr<EnvironmentState> m_newState;
        SQLRETURN m_returnCode = SQL_SUCCESS;
    };

    class EnvironmentState
    {
    public:
        explicit EnvironmentState(Environment& in_environment) : m_environment(in_environment) {}
        virtual ~EnvironmentState() = default;

        virtual EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                                      SQLHANDLE* out_outputHandle) = 0;
        virtual EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) = 0;
        virtual Support::AutoPtr<EnvironmentState> SQLFreeHandle(Connection& io_connection) = 0;
        virtual EnvironmentStateResult SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                                     SQLINTEGER in_stringLength) = 0;

        void SQLGetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                           SQLINTEGER* out_stringLength);

    protected:
        /// Makes a connection, adds it to the environment's list, registers it
        /// and writes its handle.
        void AllocateConnection(SQLSMALLINT in_handleType, SQLHANDLE* out_outputHandle);

        Environment& m_environment;
    };

    class EnvironmentState1Allocated : public EnvironmentState
    {
    public:
        using EnvironmentState::EnvironmentState;

        EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                              SQLHANDLE* out_outputHandle) override;
        EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) override;
        Support::AutoPtr<EnvironmentState> SQLFreeHandle(Connection& io_connection) override;
        EnvironmentStateResult SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                             SQLINTEGER in_stringLength) override;
    };

    class EnvironmentState2Connection : public EnvironmentState
    {
    public:
        using EnvironmentState::EnvironmentState;

        EnvironmentStateResult SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle,
                                              SQLHANDLE* out_outputHandle) override;
        EnvironmentStateResult SQLEndTran(SQLSMALLINT in_completionType) override;
        Support::AutoPtr<EnvironmentState> SQLFreeHandle(Connection& io_connection) override;
        EnvironmentStateResult SQLSetEnvAttr(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                             SQLINTEGER in_stringLength) override;
    };
}
}
