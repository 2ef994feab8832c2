// DSIDriver: the base of the data source's driver object.  It sets the forty
// driver properties with their defaults (some from the driver-wide
// settings), recognises host applications that must not use asynchronous
// calls, names and makes the driver log, and owns the message source.
#pragma once

#include "DSI/DSIMessageSource.h"
#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <map>
#include <memory>

namespace Quarn
{
namespace DSI
{
    /// The driver property keys, 1 to 40.  Keys whose use lies in the ODBC
    /// layer are named after the answer or the call that reads them.
    enum DSIDriverPropertyKey : quarn_int32
    {
        DSI_DRIVER_ACTIVE_ENVIRONMENTS = 1,
        DSI_DRIVER_ASYNC_MODE = 2,
        DSI_DRIVER_DRIVER_NAME = 3,
        DSI_DRIVER_DRIVER_ODBC_VER = 4,
        DSI_DRIVER_DRIVER_VER = 5,
        DSI_DRIVER_FILE_USAGE = 6,
        DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH = 7,
        DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE = 8,
        DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE = 9,
        DSI_DRIVER_BATCH_PREPARE_OPTION = 10,
        DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE = 11,
        DSI_DRIVER_ODBC_LAYER_OPTION = 12,
        DSI_DRIVER_STANDARD_CLI_CONFORMANCE = 13,
        DSI_DRIVER_STRING_DATA_ENCODING = 14,
        DSI_DRIVER_WIDE_STRING_DATA_ENCODING = 15,
        DSI_DRIVER_XOPEN_CLI_YEAR = 16,
        DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO = 17,
        DSI_DRIVER_MEMORY_MANAGER_STRATEGY = 18,
        DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT = 19,
        DSI_DRIVER_CONNECTION_ALLOCATION_OPTION = 20,
        DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD = 21,
        DSI_DRIVER_FILTER_CATALOG_ROWS = 22,
        DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT = 23,
        DSI_DRIVER_RESERVED_TEXT = 24,
        DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO = 25,
        DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO = 26,
        DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO = 27,
        DSI_DRIVER_ASYNC_DBC_FUNCTIONS = 28,
        DSI_DRIVER_STATEMENT_CALLS_WITHOUT_CONNECTION_LOCK = 29,
        DSI_DRIVER_DESCRIBE_OPTION = 30,
        DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT = 31,
        DSI_DRIVER_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION = 32,
        DSI_DRIVER_ENCRYPT_SWAP_FILES = 33,
        DSI_DRIVER_OPTION_34 = 34,
        DSI_DRIVER_TRANSACTION_ATTRIBUTE_OPTION = 35,
        DSI_DRIVER_EXECUTE_OPTION = 36,
        DSI_DRIVER_CONNECTION_ATTRIBUTE_OPTION = 37,
        DSI_DRIVER_OPTION_38 = 38,
        DSI_DRIVER_OPTION_39 = 39,
        DSI_DRIVER_BATCH_PREPARE_LEVEL = 40,

        DSI_DRIVER_FIRST_PROPERTY = DSI_DRIVER_ACTIVE_ENVIRONMENTS,
        DSI_DRIVER_LAST_PROPERTY = DSI_DRIVER_BATCH_PREPARE_LEVEL
    };

    class DSIDriver : public IDriver
    {
    public:
        ~DSIDriver() override;

        Support::ILogger* GetDriverLog() override;
        quarn_uint32 GetThreadPoolSize() override { return 0; }
        void* GetModuleHandle() override { return m_moduleHandle; }
        Support::SharedPtr<IMessageSource> GetMessageSource() override;
        Support::AttributeData* GetProperty(quarn_int32 in_key) override;
        bool IsShutDown() override { return m_isShutDown; }
        void ShutDown() override { m_isShutDown = true; }
        void SetModuleHandle(void* in_moduleHandle) override;
        Support::SupportSingletonFactory* CreateSupportFactory() override;
        Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
        const quarn_wstring& GetDriverDirectory() override { return m_driverDirectory; }

        /// Takes ownership; replaces (and deletes) an earlier value.
        void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value);

        /// "%02d.%02d.%04d" of major, minor and build as property 5.
        void SetDefaultDriverVersion(quarn_int32 in_major, quarn_int32 in_minor, quarn_int32 in_patch,
                                     quarn_int32 in_build);

        /// The log-file prefix of this process ("user_pid_" with UseLogPrefix, else empty).
        static quarn_wstring GetLogPrefix();

        /// Whether the executable's path ends in a listed host name (exactly a
        /// name does not count); such hosts get no asynchronous calls.
        static bool IsListedHostApplication(const quarn_wstring& in_applicationPath);

        /// The typed DSIMessageSource, for registering message files.
        DSIMessageSource* GetDSIMessageSource() { return m_msgSrc.Get(); }

    protected:
        DSIDriver();

        /// Sets every default; the constructor calls it.
        void SetDefaultProperties();

        /// Makes the driver log for the file name (prefix + "driver.log"); a
        /// file logger in the configured log folder.
        virtual Support::ILogger* CreateDriverLog(const quarn_wstring& in_logFileName);

    private:
        std::unique_ptr<Support::ILogger> m_log;
        Support::SharedPtr<DSIMessageSource> m_msgSrc;
        void* m_moduleHandle;
        std::map<quarn_int32, std::unique_ptr<Support::AttributeData>> m_properties;
        Support::CriticalSection m_logLock;
        bool m_isShutDown;
        quarn_wstring m_driverDirectory;
        std::string m_pendingWarning;
    };
}
}
