// IDriver: the root of the data store interface's object chain, one per
// process.  It is the conversion settings of the process-wide factories (the
// five switches read its properties), holds the driver properties, the
// message source and the driver log, and makes the environments.
#pragma once

#include "DSI/IMessageSource.h"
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
