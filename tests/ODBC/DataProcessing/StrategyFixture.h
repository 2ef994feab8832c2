// A connected statement of the test data source, whose data store
// connection and diagnostics the fetch tests drive directly.
#pragma once

#include "Connection/ConnectionFixture.h"
#include "DataProcessing/MemoryResult.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/Statement/Statement.h"

namespace QuarnOdbcTest
{
    // Logs in through the driver, allocates one statement and looks up the driver's Statement
    // object behind that handle, so a test can work through the ODBC functions and on the object
    // side by side. The base SetUp must run first, since the statement is allocated on its m_dbc.
    // PostedStates reads the diagnostics by handle, while Posted reads the same statement's
    // DiagManager directly and adds row and column.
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

        /// The diagnostics as "state@row,column" items.
        std::string Posted()
        {
            std::string text;
            // Diagnostic records are numbered from 1, and the loop ends only at the first number
            // that answers SQL_NO_DATA. A single 01004 at row 2, column 1 gives "01004@2,1";
            // further items follow after a space.
            for (SQLSMALLINT i = 1;; ++i)
            {
                // Five SQLSTATE characters and the terminator.
                SQLWCHAR state[6] = {};
                SQLLEN row = 0;
                SQLINTEGER column = 0;
                if (SQL_NO_DATA == Diag()->SQLGetDiagRecW(i, state, nullptr, nullptr, 0, nullptr))
                {
                    return text;
                }
                Diag()->SQLGetDiagFieldW(i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
                Diag()->SQLGetDiagFieldW(i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
                text += (text.empty() ? "" : " ") + N16(state, 5) + "@" + std::to_string(row) + "," +
                        std::to_string(column);
            }
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        Quarn::ODBC::Statement* m_statement = nullptr;
    };
}
