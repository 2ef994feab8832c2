// A connected statement of the test data source, whose data store
// connection and diagnostics the fetch tests drive directly.
#pragma once

#include "Connection/ConnectionFixture.h"
#include "DataProcessing/MemoryResult.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"

namespace QuarnOdbcTest
{
    class StatementObjectFixture : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            m_statement = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(m_stmt);
            ASSERT_NE(nullptr, m_statement);
        }

        Quarn::DSI::IConnection* DsiConnection() { return m_statement->GetParentConnection()->GetDSIConnection(); }
        Quarn::ODBC::DiagManager* Diag() { return &m_statement->GetDiagManager(); }

        /// The SQLSTATEs posted on the statement's diagnostics so far.
        std::string PostedStates()
        {
            return States(SQL_HANDLE_STMT, m_stmt);
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        Quarn::ODBC::Statement* m_statement = nullptr;
    };
}
