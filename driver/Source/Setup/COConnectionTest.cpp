// The setup's connection test: the six ODBC functions looked up in this
// library (or another for tests), the test connection string, and the
// report of the connect attempt with its diagnostics.
#include "Setup/COConnectionTest.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "GeneralUtils/DSEncryptionUtils.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Product/DSProductHelper.h"
#include "Setup/COSetupChoices.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace ConnectionTestDetail
    {
        // Makes one connection attempt through the ODBC entry points and returns the outcome as
        // text. FromThisLibrary or FromLibrary resolves the entry points into a LibraryCalls
        // object, and RunConnectionTest sees only the COConnectionCalls interface, so another
        // implementation can take its place. The connection string comes from
        // MakeTestConnectionString, which adds a typed password in protected form. Handles are
        // allocated environment first, then connection; diagnostics are read while the connection
        // handle still exists, and the handles are freed in reverse order. Errors are not thrown
        // by this code but end up as lines of the report.
        typedef SQLRETURN (*AllocHandleFn)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
        typedef SQLRETURN (*SetEnvAttrFn)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
        typedef SQLRETURN (*DriverConnectWFn)(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                              SQLSMALLINT*, SQLUSMALLINT);
        typedef SQLRETURN (*GetDiagRecWFn)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*,
                                           SQLSMALLINT, SQLSMALLINT*);
        typedef SQLRETURN (*DisconnectFn)(SQLHDBC);
        typedef SQLRETURN (*FreeHandleFn)(SQLSMALLINT, SQLHANDLE);

        /// The library's own exports.  A function found only in another
        /// library (the driver manager's of the same name) is not the
        /// library's and counts as missing.
        class LibraryCalls : public COConnectionCalls
        {
        public:
            LibraryCalls(void* in_handle, const void* in_libraryBase)
            {
                // The casts are unchecked: each function type above must match the ODBC prototype
                // of the name looked up here, or the call through it is undefined.
                m_allocHandle = reinterpret_cast<AllocHandleFn>(Find(in_handle, in_libraryBase, "SQLAllocHandle"));
                m_setEnvAttr = reinterpret_cast<SetEnvAttrFn>(Find(in_handle, in_libraryBase, "SQLSetEnvAttr"));
                m_driverConnectW =
                    reinterpret_cast<DriverConnectWFn>(Find(in_handle, in_libraryBase, "SQLDriverConnectW"));
                m_getDiagRecW = reinterpret_cast<GetDiagRecWFn>(Find(in_handle, in_libraryBase, "SQLGetDiagRecW"));
                m_disconnect = reinterpret_cast<DisconnectFn>(Find(in_handle, in_libraryBase, "SQLDisconnect"));
                m_freeHandle = reinterpret_cast<FreeHandleFn>(Find(in_handle, in_libraryBase, "SQLFreeHandle"));
            }

            // True only when all six were found. RunConnectionTest does not ask for this, so a
            // caller that wants to tell a missing function from a failed connection has to check
            // it first.
            bool IsComplete() const override
            {
                return m_allocHandle && m_setEnvAttr && m_driverConnectW && m_getDiagRecW && m_disconnect &&
                       m_freeHandle;
            }

            SQLRETURN AllocHandle(SQLSMALLINT in_type, SQLHANDLE in_input, SQLHANDLE* out_handle) override
            {
                // A function that was not found reports SQL_ERROR, so the caller takes its
                // ordinary failure path and no null pointer is called.
                return m_allocHandle ? m_allocHandle(in_type, in_input, out_handle) : SQL_ERROR;
            }
            SQLRETURN SetEnvAttr(SQLHENV in_env, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                 SQLINTEGER in_length) override
            {
                return m_setEnvAttr ? m_setEnvAttr(in_env, in_attribute, in_value, in_length) : SQL_ERROR;
            }
            SQLRETURN DriverConnectW(SQLHDBC in_dbc, SQLHWND in_window, SQLWCHAR* in_connectionString,
                                     SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                     SQLUSMALLINT in_completion) override
            {
                return m_driverConnectW ? m_driverConnectW(in_dbc, in_window, in_connectionString, in_length,
                                                           out_connectionString, in_bufferLength, out_length,
                                                           in_completion)
                                        : SQL_ERROR;
            }
            SQLRETURN GetDiagRecW(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record, SQLWCHAR* out_state,
                                  SQLINTEGER* out_native, SQLWCHAR* out_message, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_length) override
            {
                // SQL_NO_DATA, unlike the SQL_ERROR of the other calls, says that there are no
                // records; it ends the diagnostics loop at its first pass.
                return m_getDiagRecW ? m_getDiagRecW(in_type, in_handle, in_record, out_state, out_native,
                                                     out_message, in_bufferLength, out_length)
                                     : SQL_NO_DATA;
            }
            SQLRETURN Disconnect(SQLHDBC in_dbc) override { return m_disconnect ? m_disconnect(in_dbc) : SQL_ERROR; }
            SQLRETURN FreeHandle(SQLSMALLINT in_type, SQLHANDLE in_handle) override
            {
                return m_freeHandle ? m_freeHandle(in_type, in_handle) : SQL_ERROR;
            }

        private:
            static void* Find(void* in_handle, const void* in_libraryBase, const char* in_name)
            {
                // With glibc a null handle equals RTLD_DEFAULT, and dlsym would then search the
                // whole process instead of failing.
                if (nullptr == in_handle)
                {
                    return nullptr;
                }
                void* symbol = ::dlsym(in_handle, in_name);
                Dl_info info{};
                // dlsym on a handle also searches the libraries it depends on, so a hit proves
                // nothing about where the function lives. dladdr gives the base address of the
                // library that really holds it, and a different base is treated as not found. When
                // the expected base is null, no symbol matches and all six stay missing.
                if ((nullptr == symbol) || (0 == ::dladdr(symbol, &info)) || (info.dli_fbase != in_libraryBase))
                {
                    return nullptr;
                }
                return symbol;
            }

            AllocHandleFn m_allocHandle = nullptr;
            SetEnvAttrFn m_setEnvAttr = nullptr;
            DriverConnectWFn m_driverConnectW = nullptr;
            GetDiagRecWFn m_getDiagRecW = nullptr;
            DisconnectFn m_disconnect = nullptr;
            FreeHandleFn m_freeHandle = nullptr;
        };

        /// The base address of the library that holds an address.
        const void* BaseOf(const void* in_address)
        {
            // dladdr returns 0 on failure, the reverse of many C calls; the result is then null.
            Dl_info info{};
            return (0 == ::dladdr(in_address, &info)) ? nullptr : info.dli_fbase;
        }

        // Copies the text unit by unit and adds the terminating zero, which the connect call
        // relies on because it passes SQL_NTS instead of a length. An empty text gives a vector
        // holding just that zero.
        std::vector<SQLWCHAR> ToSqlWChar(const quarn_wstring& in_text)
        {
            const char16_t* buffer = in_text.GetConstBuffer();
            std::vector<SQLWCHAR> text(buffer, buffer + in_text.GetLength());
            text.push_back(0);
            return text;
        }

        // Stops at the first zero or at the capacity, so a buffer that is full and has no
        // terminator is not read past its end. The cast relies on SQLWCHAR being 16 bits wide,
        // like char16_t.
        quarn_wstring FromSqlWChar(const SQLWCHAR* in_text, std::size_t in_capacity)
        {
            std::size_t length = 0;
            while ((length < in_capacity) && (0 != in_text[length]))
            {
                ++length;
            }
            return quarn_wstring(reinterpret_cast<const char16_t*>(in_text), static_cast<quarn_int32>(length));
        }
    }

    using namespace ConnectionTestDetail;

    Support::AutoPtr<COConnectionCalls> COConnectionCalls::FromThisLibrary()
    {
        Dl_info info{};
        void* handle = nullptr;
        // Any function of this library would do as the address; dladdr turns it into the file name
        // to open and the base that Find compares with.
        if ((0 != ::dladdr(reinterpret_cast<const void*>(&RunConnectionTest), &info)) && (nullptr != info.dli_fname))
        {
            // Already loaded (it holds this code): no new reference is kept.
            handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
        }
        // The constructor does all lookups, so it has to run before the handle is closed. The
        // pointers stay valid afterwards because the library containing this code remains loaded.
        // If the handle is null, the object is still returned, with all its functions missing.
        auto calls = Support::MakeAutoPtr<LibraryCalls>(handle, info.dli_fbase);
        if (nullptr != handle)
        {
            ::dlclose(handle);
        }
        return calls;
    }

    Support::AutoPtr<COConnectionCalls> COConnectionCalls::FromLibrary(void* in_libraryHandle)
    {
        const void* base = nullptr;
        if (nullptr != in_libraryHandle)
        {
            // Any of the six tells where the library lies.
            if (void* symbol = ::dlsym(in_libraryHandle, "SQLAllocHandle"))
            {
                base = BaseOf(symbol);
            }
        }
        // A null base, left when the handle is null or the symbol is absent, yields an object for
        // which IsComplete is false; the result itself is not null. The handle is not closed here
        // and stays with the caller.
        return Support::MakeAutoPtr<LibraryCalls>(in_libraryHandle, base);
    }

    quarn_wstring MakeTestConnectionString(CODSNConfiguration& in_configuration, const quarn_wstring& in_typedPassword)
    {
        quarn_wstring text = in_configuration.GetConnectionString();
        // Without a typed password the configuration's own connection string is used unchanged.
        if (!in_typedPassword.IsNull() && (0 < in_typedPassword.GetLength()))
        {
            // The driver reads this key as a protected password, and a value
            // is one braced element of its own: never the clear text, never
            // run into the value before it.
            const bool allUsers = (1 == ParseEncryptionMode(in_configuration.GetAuthPasswordEncryptionMode()));
            // Mode 1 selects protection for all users; every other mode protects for the current
            // choice of false. The mode is taken from the configuration so that the typed password
            // is treated as its settings say.
            const std::string stored = DriverSupport::DSEncryptionUtils::ProtectPassword(in_typedPassword, allUsers);
            text += quarn_wstring(u";ENCRYPTED_PWD=") +
                    DriverSupport::DSDSNConfiguration::BraceQuote(DriverSupport::FromUtf8(stored));
        }
        return text;
    }

    quarn_wstring RunConnectionTest(COConnectionCalls& in_calls, CODSNConfiguration& in_configuration,
                                    const quarn_wstring& in_typedPassword)
    {
        // A missing or empty product value falls back to CO_FALLBACK_VERSION, so the first line of
        // the report carries a version either way.
        quarn_wstring version = DriverSupport::DSProductHelper::GetProductValue(quarn_wstring(u"version-number"));
        if (version.IsNull() || (0 == version.GetLength()))
        {
            version = quarn_wstring(CO_FALLBACK_VERSION);
        }
        quarn_wstring report = quarn_wstring(u"Driver Version: V") + version + quarn_wstring(u"\r\n\r\n");
        report += quarn_wstring(u"Running connectivity tests...\r\n\r\n");
        report += quarn_wstring(u"Attempting connection\r\n");

        // Held in a local vector because the connect call takes a pointer to writable text, which
        // must stay alive until that call returns.
        std::vector<SQLWCHAR> connectionString = ToSqlWChar(MakeTestConnectionString(in_configuration, in_typedPassword));

        SQLHANDLE env = SQL_NULL_HANDLE;
        SQLHANDLE dbc = SQL_NULL_HANDLE;
        bool succeeded = false;
        // The && chain stops at the first failure, leaving the later handles at SQL_NULL_HANDLE,
        // which the clean-up tests. ODBC wants the version set before a connection handle is
        // allocated from the environment, hence the order. These steps accept plain SQL_SUCCESS
        // only.
        if ((SQL_SUCCESS == in_calls.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) &&
            (SQL_SUCCESS == in_calls.SetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                                reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_OV_ODBC3)), 0)) &&
            (SQL_SUCCESS == in_calls.AllocHandle(SQL_HANDLE_DBC, env, &dbc)))
        {
            std::vector<SQLWCHAR> out(1024, 0);
            // SQL_DRIVER_NOPROMPT makes the driver connect with the given string alone and open no
            // dialog of its own.
            const SQLRETURN rc = in_calls.DriverConnectW(dbc, nullptr, connectionString.data(), SQL_NTS, out.data(),
                                                         static_cast<SQLSMALLINT>(out.size()), nullptr,
                                                         SQL_DRIVER_NOPROMPT);
            // SQL_SUCCESS_WITH_INFO counts as connected too, for example when the completed
            // connection string does not fit into the 1024 units of the output buffer.
            succeeded = SQL_SUCCEEDED(rc);
        }

        if (succeeded)
        {
            report += quarn_wstring(u"Connection established\r\n");
            report += quarn_wstring(u"Disconnecting from server\r\n");
        }
        else
        {
            report += quarn_wstring(u"Failed to establish connection\r\n");
            // The records belong to the connection handle. If the failure came before it was
            // allocated, the report has no SQLSTATE lines.
            if (SQL_NULL_HANDLE != dbc)
            {
                // ODBC numbers diagnostic records from 1. The loop normally ends when GetDiagRecW
                // has no more records; 512 bounds it if a driver keeps returning them.
                for (SQLSMALLINT record = 1; record <= 512; ++record)
                {
                    // Five characters of state and the terminating zero.
                    SQLWCHAR state[6] = {0};
                    SQLINTEGER native = 0;
                    std::vector<SQLWCHAR> message(1024, 0);
                    SQLSMALLINT length = 0;
                    const SQLRETURN rc = in_calls.GetDiagRecW(SQL_HANDLE_DBC, dbc, record, state, &native,
                                                              message.data(),
                                                              static_cast<SQLSMALLINT>(message.size()), &length);
                    if (!SQL_SUCCEEDED(rc))
                    {
                        break;
                    }
                    // The message follows the state without a separator, so a line reads like
                    // "SQLSTATE: 08001" with the message text directly after it.
                    report += quarn_wstring(u"SQLSTATE: ") + FromSqlWChar(state, 5) +
                              FromSqlWChar(message.data(), message.size()) + quarn_wstring(u"\r\n");
                }
            }
        }

        // Runs after success and failure alike, and only after the diagnostics were read, since a
        // further call on the handle would replace them. The result of Disconnect is ignored:
        // after a failed attempt there may be nothing to disconnect.
        if (SQL_NULL_HANDLE != dbc)
        {
            in_calls.Disconnect(dbc);
            in_calls.FreeHandle(SQL_HANDLE_DBC, dbc);
        }
        // The environment goes last, because ODBC does not free one that still has a connection
        // handle.
        if (SQL_NULL_HANDLE != env)
        {
            in_calls.FreeHandle(SQL_HANDLE_ENV, env);
        }

        // The closing line depends on the connect attempt alone; the clean-up calls have no
        // influence on it.
        report += succeeded ? quarn_wstring(u"\r\nTESTS COMPLETED SUCCESSFULLY!\r\n")
                            : quarn_wstring(u"\r\nTESTS COMPLETED WITH ERROR.\r\n");
        return report;
    }
}
}
