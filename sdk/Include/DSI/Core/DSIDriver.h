// DSIDriver: the base of the data source's driver object.  It sets the forty
// driver properties with their defaults (some from the driver-wide
// settings), recognises host applications that must not use asynchronous
// calls, names and makes the driver log, and owns the message source.
#pragma once

#include <atomic>

#include "DSI/Core/DSIMessageSource.h"
#include "DSI/Core/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <map>

namespace Quarn
{
namespace DSI
{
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
        Support::AutoPtr<Support::ILogger> m_log;
        Support::SharedPtr<DSIMessageSource> m_msgSrc;
        void* m_moduleHandle;
        std::map<quarn_int32, Support::AutoPtr<Support::AttributeData>> m_properties;
        Support::CriticalSection m_logLock;
        /// m_log once made, for the reads that take no lock.
        std::atomic<Support::ILogger*> m_madeLog{nullptr};
        bool m_isShutDown;
        quarn_wstring m_driverDirectory;
        std::string m_pendingWarning;
    };
}
}
