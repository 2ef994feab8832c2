// IDriver: the root of the data store interface's object chain, one per
// process.  It is the conversion settings of the process-wide factories (the
// five switches read its properties), holds the driver properties, the
// message source and the driver log, and makes the environments.
#pragma once

#include "DSI/Core/IMessageSource.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"

namespace Quarn
{
namespace Support
{
    class AttributeData;
    class ICredentialFactory;
    class ILogger;
    class SupportSingletonFactory;
}

namespace DSI
{
    class DSIDriverInfo;
    class IEnvironment;
    class ODBCSemantics;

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
        // 1: the statement text passes through IConnection::ToNativeSql before it is prepared.
        DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL = 10,
        DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE = 11,
        // 1: SQLGetData reads any column in any order (SQL_GETDATA_EXTENSIONS).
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
        // 1: approximate numeric columns report their precision as their size.
        DSI_DRIVER_DESCRIBE_OPTION = 30,
        DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT = 31,
        DSI_DRIVER_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION = 32,
        DSI_DRIVER_ENCRYPT_SWAP_FILES = 33,
        // 0: SQLConnect and SQLDriverConnect without a prompt connect without
        // asking the data store for the settings still missing.
        DSI_DRIVER_ASK_FOR_MISSING_SETTINGS = 34,
        // 1: turning auto-commit off before connecting is not remembered.
        DSI_DRIVER_TRANSACTION_ATTRIBUTE_OPTION = 35,
        // Lowest bit: an executed prepared statement picks its state from its result's type.
        DSI_DRIVER_EXECUTE_OPTION = 36,
        // 1: SQL_ATTR_TRANSLATE_LIB and SQL_ATTR_TRANSLATE_OPTION are accepted.
        DSI_DRIVER_CONNECTION_ATTRIBUTE_OPTION = 37,
        DSI_DRIVER_OPTION_38 = 38,
        DSI_DRIVER_OPTION_39 = 39,
        // DSI_QUERY_LOG_EACH_TEXT: the text of each prepared statement is logged.
        DSI_DRIVER_QUERY_LOG_LEVEL = 40,

        DSI_DRIVER_FIRST_PROPERTY = DSI_DRIVER_ACTIVE_ENVIRONMENTS,
        DSI_DRIVER_LAST_PROPERTY = DSI_DRIVER_QUERY_LOG_LEVEL
    };

    /// The value of DSI_DRIVER_QUERY_LOG_LEVEL that logs every prepared text
    /// at information level (the default).
    constexpr quarn_int32 DSI_QUERY_LOG_EACH_TEXT = 4;

    class IDriver : public Support::IConversionSettings
    {
    public:
        /// Removes the temporary folder registered with SetTemporaryFolder.
        ~IDriver() override;

        // The switches: the driver property read as unsigned 32-bit equals 1
        // (17, 27, 21, 25 and 26).
        bool KeepNumStringLeadingZero() override;
        bool TruncateNumStringZero() override;
        bool PadLeadingIntervalField() override;
        bool KeepTimestampStringFractionZero() override;
        bool KeepTimeStringFractionZero() override;

        /// A new environment, owned by the caller.
        virtual IEnvironment* CreateEnvironment() = 0;

        /// The driver log, made on first use; owned by the driver.
        virtual Support::ILogger* GetDriverLog() = 0;

        /// The size of the process thread pool; 0 lets the pool decide.
        virtual quarn_uint32 GetThreadPoolSize() = 0;

        virtual void* GetModuleHandle() = 0;

        virtual Support::SharedPtr<IMessageSource> GetMessageSource() = 0;

        /// The property stored under the key, still owned by the driver;
        /// DSIException "DSIDriverPropNotFound" for a missing key.
        virtual Support::AttributeData* GetProperty(quarn_int32 in_key) = 0;

        virtual bool IsShutDown() = 0;
        virtual void ShutDown() = 0;

        /// Stores the handle and the folder of the library file.
        virtual void SetModuleHandle(void* in_moduleHandle) = 0;

        /// A new Support factory, owned by the caller.
        virtual Support::SupportSingletonFactory* CreateSupportFactory() = 0;

        /// A new Kerberos credential factory over the process's security
        /// object, logging to the driver log; owned by the caller.
        virtual Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() = 0;

        /// The folder of the library file, ending in a separator.
        virtual const quarn_wstring& GetDriverDirectory() = 0;

        /// The ODBC layer's hooks with their default answers; owned by the caller.
        virtual Support::AutoPtr<ODBCSemantics> CreateODBCSemantics();

        /// The driver's information object, keeping a pointer to this
        /// driver; owned by the caller.
        virtual Support::AutoPtr<DSIDriverInfo> CreateDriverInfo();

        /// A folder the driver removes when it is destroyed (the engine's spill folder).
        virtual void SetTemporaryFolder(const quarn_wstring& in_path);

        /// The function told when an ODBC function starts on one of the data
        /// source's objects and when it ends (event code, argument), or null.
        typedef void (*EventHandler)(quarn_int32 in_event, quarn_signed_native in_argument);
        virtual EventHandler GetEventHandler() { return nullptr; }

    private:
        bool IsSwitchOn(quarn_int32 in_key);

        quarn_wstring m_temporaryFolder;
    };
}
}
