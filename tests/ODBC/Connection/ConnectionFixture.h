// The fixture of the connection tests: one environment and connection over
// the test data store (reset for every test), and the connection functions
// with narrow text in and out.
#pragma once

#include <string>
#include <vector>

#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBCTestFixture.h"

namespace QuarnOdbcTest
{
    namespace CC = Quarn::ODBC::CInterfaceConnection;

    /// Wide text for the duration of a call.
    struct Wide
    {
        // The converted copy lives in this object, so the pointer from Get is valid only as long
        // as the object is. Callers keep it in a named local across the ODBC call. The string's
        // data ends with a terminator, which is what allows SQL_NTS as the length.
        explicit Wide(const std::string& in_text) : m_text(U16(in_text)) {}
        SQLWCHAR* Get() { return reinterpret_cast<SQLWCHAR*>(m_text.data()); }
        std::u16string m_text;
    };

    // SetUp leaves an allocated but unconnected m_dbc, so a test can examine the state before
    // connecting. The call helpers convert narrow text to wide, invoke the entry point and convert
    // the answer back.
    class ConnectionFixture : public OdbcFixture
    {
    protected:
        void SetUp() override
        {
            OdbcFixture::SetUp();
            // The store's configuration is shared between tests, so it returns to its defaults
            // before any handle exists. A test changes it afterwards, and before connecting if the
            // connect has to see the change.
            StoreConfig() = DataStoreConfig();
            m_env = AllocEnv();
            // ODBC requires the version to be set on the environment before a connection can be
            // allocated from it, so this call stays between the two allocations.
            EXPECT_EQ(SQL_SUCCESS, CI::SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
            m_dbc = AllocConnection(m_env);
        }

        Quarn::ODBC::Connection& Object(SQLHANDLE in_connection)
        {
            // The lookup result is dereferenced without a check, so the handle must belong to a
            // connection that is still allocated.
            return *Quarn::ODBC::Driver::GetInstanceUnlocked()->GetConnection(in_connection);
        }

        /// SQLDriverConnectW; the output string through out_output.
        SQLRETURN DriverConnect(const std::string& in_input, SQLUSMALLINT in_completion, std::string* out_output = nullptr,
                                SQLSMALLINT in_bufferChars = 512, SQLSMALLINT* out_length = nullptr,
                                SQLHANDLE in_connection = SQL_NULL_HANDLE)
        {
            Wide input(in_input);
            // One zeroed element more than the driver is told about keeps the terminator search
            // below in bounds, whether the driver fills its whole buffer or writes nothing.
            std::vector<SQLWCHAR> output(static_cast<size_t>(in_bufferChars) + 1, 0);
            SQLSMALLINT length = 0;
            const SQLRETURN rc = CC::SQLDriverConnectW(
                SQL_NULL_HANDLE == in_connection ? m_dbc : in_connection, nullptr, input.Get(), SQL_NTS,
                output.data(), in_bufferChars, &length, in_completion);
            // The text is measured by its terminator and not by the reported length, which can
            // exceed the buffer when the output is cut. The two results are handed out separately
            // so a test can compare them.
            if (nullptr != out_output)
            {
                *out_output = N16(output.data(), std::char_traits<char16_t>::length(
                                                     reinterpret_cast<const char16_t*>(output.data())));
            }
            if (nullptr != out_length)
            {
                *out_length = length;
            }
            return rc;
        }

        SQLRETURN Browse(const std::string& in_input, std::string& out_output, SQLSMALLINT in_bufferChars = 512)
        {
            Wide input(in_input);
            std::vector<SQLWCHAR> output(static_cast<size_t>(in_bufferChars) + 1, 0);
            SQLSMALLINT length = 0;
            const SQLRETURN rc =
                CC::SQLBrowseConnectW(m_dbc, input.Get(), SQL_NTS, output.data(), in_bufferChars, &length);
            // The output is replaced whatever the return code is, since SQLBrowseConnect also
            // returns text along with SQL_NEED_DATA.
            out_output =
                N16(output.data(), std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(output.data())));
            return rc;
        }

        SQLRETURN Connect(const std::string& in_dsn, const std::string* in_user, const std::string* in_password)
        {
            Wide dsn(in_dsn);
            Wide user(nullptr == in_user ? "" : *in_user);
            Wide password(nullptr == in_password ? "" : *in_password);
            // A null argument reaches the driver as a null pointer, while an empty string arrives
            // as a pointer to empty text, so tests can tell "not given" from "given but empty".
            return CC::SQLConnectW(m_dbc, dsn.Get(), SQL_NTS, nullptr == in_user ? nullptr : user.Get(), SQL_NTS,
                                   nullptr == in_password ? nullptr : password.Get(), SQL_NTS);
        }

        /// A text information value or connection attribute read back.
        std::string InfoText(SQLUSMALLINT in_infoType, SQLRETURN* out_rc = nullptr)
        {
            SQLWCHAR value[256] = {};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = CC::SQLGetInfoW(m_dbc, in_infoType, value, sizeof(value), &length);
            if (nullptr != out_rc)
            {
                *out_rc = rc;
            }
            // The reported length counts bytes, so 10 bytes become five characters. A failed call
            // gives an empty string, which looks the same as an empty answer unless out_rc is
            // used.
            return SQL_SUCCEEDED(rc) ? N16(value, static_cast<size_t>(length) / sizeof(SQLWCHAR)) : std::string();
        }

        std::string ConnectionString()
        {
            SQLWCHAR value[512] = {};
            SQLINTEGER length = 0;
            EXPECT_EQ(SQL_SUCCESS, CC::SQLGetConnectAttrW(m_dbc, 122, value, sizeof(value), &length));
            // The length is in bytes here as well and is halved to get the number of characters.
            return N16(value, static_cast<size_t>(length) / sizeof(SQLWCHAR));
        }

        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
    };
}
