// The product state lives in function-local statics behind three locks that
// are never held together: the product values (set-up, fallbacks, the file
// path), the module handle, and the module location.
#include "Product/DSProductHelper.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Core/DSConnectionUtils.h"
#include "Core/DSMessages.h"
#include "Product/DSProductFile.h"
#include "Resources/Dialogs/DSStringTable.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace ProductHelperDetail
    {
        struct ProductState
        {
            Support::CriticalSection m_lock;
            quarn_wstring m_productFileName;
            quarn_wstring m_driverName;
            quarn_wstring m_version;
            quarn_wstring m_vendorName = quarn_wstring(u"Quarn");
            quarn_wstring m_productFilePath;
            const DSProductFile* m_testRecord = nullptr;
        };

        struct ModuleState
        {
            Support::CriticalSection m_handleLock;
            void* m_handle = nullptr;
            Support::CriticalSection m_locationLock;
            bool m_isLocated = false;
            quarn_wstring m_directory;
            quarn_wstring m_fileName;
        };

        ProductState& Product()
        {
            static ProductState* state = new ProductState();
            return *state;
        }

        ModuleState& Module()
        {
            static ModuleState* state = new ModuleState();
            return *state;
        }

        // Held through a fork.  The product's values are read with the
        // settings under their lock, and the library is located (location,
        // then handle) under it too, hence the three ranks.
        void LockProductForFork()
        {
            Product().m_lock.Enter();
        }

        void UnlockProductAfterFork()
        {
            Product().m_lock.Leave();
        }

        void LockModuleForFork()
        {
            Module().m_locationLock.Enter();
            Module().m_handleLock.Enter();
        }

        void UnlockModuleAfterFork()
        {
            Module().m_handleLock.Leave();
            Module().m_locationLock.Leave();
        }

        __attribute__((constructor)) void AddForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_PRODUCT, &LockProductForFork, &UnlockProductAfterFork,
                                   &UnlockProductAfterFork);
            Support::ForkHold::Add(Support::ForkHold::RANK_MODULE, &LockModuleForFork, &UnlockModuleAfterFork,
                                   &UnlockModuleAfterFork);
        }


        /// The product value when it is not empty, else the fallback (read under the lock).
        quarn_wstring ValueOr(const char16_t* in_key, quarn_wstring ProductState::*in_fallback)
        {
            const quarn_wstring& value = DSProductHelper::GetProductValue(quarn_wstring(in_key));
            if (0 != value.GetLength())
            {
                return value;
            }
            ProductState& state = Product();
            Support::CriticalSectionLock lock(state.m_lock);
            return state.*in_fallback;
        }

        void RemoveAll(std::string& io_text, const std::string& in_what)
        {
            if (in_what.empty())
            {
                return;
            }
            for (size_t at = io_text.find(in_what); std::string::npos != at; at = io_text.find(in_what, at))
            {
                io_text.erase(at, in_what.size());
            }
        }

        void LowerAscii(std::string& io_text)
        {
            std::transform(io_text.begin(), io_text.end(), io_text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
    }

    using namespace ProductHelperDetail;

    void DSProductHelper::SetProductInfo(const quarn_wstring& in_productFileName, const quarn_wstring& in_driverName,
                                         const quarn_wstring& in_version, const quarn_wstring* in_configFileName,
                                         const quarn_wstring& in_vendorName)
    {
        ProductState& state = Product();
        Support::CriticalSectionLock lock(state.m_lock);
        if (DSConnectionUtils::IsTurkicLocale())
        {
            try
            {
                Support::QuarnSettingReader::OverrideKeyComparator(Support::KEY_COMPARATOR_WIDE_FOLD);
            }
            catch (const std::exception& e)
            {
                QUARN_LOG_WARNING(nullptr, "DriverSupport", "DSProductHelper", "SetProductInfo",
                                  "Exception thrown during %s: %s", "OverrideKeyComparator", e.what());
            }
        }
        state.m_productFileName = in_productFileName;
        state.m_driverName = in_driverName;
        state.m_version = in_version;
        state.m_vendorName = in_vendorName;
        // The lock is recursive: the names below read the product file under it.
        const quarn_wstring vendor = GetVendorName();
        const quarn_wstring driver = GetDriverName();
        Support::QuarnSettingReader::SetRegistryKey(vendor + quarn_wstring(u"\\") + driver);
        Support::QuarnSettingReader::SetIniFileName(MakeConfigurationFileName(vendor, driver, in_configFileName));
        Support::QuarnSettingReader::SetModuleHandle(GetModuleHandle());
    }

    quarn_wstring DSProductHelper::MakeConfigurationFileName(const quarn_wstring& in_vendorName,
                                                             const quarn_wstring& in_driverName,
                                                             const quarn_wstring* in_configFileName)
    {
        std::string vendor = ToUtf8(in_vendorName);
        std::string name;
        if (nullptr != in_configFileName)
        {
            name = vendor + ToUtf8(*in_configFileName);
        }
        else
        {
            std::string suffix = "." + ToUtf8(in_driverName) + ".ini";
            LowerAscii(suffix);
            std::string lowerVendor = vendor;
            LowerAscii(lowerVendor);
            RemoveAll(suffix, lowerVendor);
            RemoveAll(suffix, "driver");
            name = vendor + suffix;
        }
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        LowerAscii(name);
        return quarn_wstring(name.data(), static_cast<quarn_int32>(name.size()), Support::ENC_UTF8);
    }

    namespace ProductHelperDetail
    {
        /// The record that answers product values; null before the driver named its file.
        const DSProductFile* CurrentRecord()
        {
            const DSProductFile* record = nullptr;
            quarn_wstring path;
            {
                ProductState& state = Product();
                Support::CriticalSectionLock lock(state.m_lock);
                record = state.m_testRecord;
                if ((nullptr == record) && (0 == state.m_productFileName.GetLength()))
                {
                    // Asked before the driver named its file: no values yet, and
                    // nothing is fixed that the later set-up could not change.
                    return nullptr;
                }
                if (nullptr == record)
                {
                    if (state.m_productFilePath.IsNull())
                    {
                        state.m_productFilePath = DSProductHelper::GetModuleDirectory() + state.m_productFileName;
                    }
                    path = state.m_productFilePath;
                }
            }
            return (nullptr == record) ? &DSProductFile::GetProcessRecord(path) : record;
        }
    }

    const quarn_wstring& DSProductHelper::GetProductValue(const quarn_wstring& in_key)
    {
        static const quarn_wstring* const s_null = new quarn_wstring();
        const DSProductFile* record = ProductHelperDetail::CurrentRecord();
        return (nullptr == record) ? *s_null : record->GetValue(in_key);
    }

    bool DSProductHelper::IsProductFileLoaded()
    {
        const DSProductFile* record = ProductHelperDetail::CurrentRecord();
        return (nullptr != record) && record->IsLoaded();
    }

    quarn_wstring DSProductHelper::GetProductFilePath()
    {
        ProductState& state = Product();
        Support::CriticalSectionLock lock(state.m_lock);
        if (state.m_productFilePath.IsNull())
        {
            state.m_productFilePath = GetModuleDirectory() + state.m_productFileName;
        }
        return state.m_productFilePath;
    }

    quarn_wstring DSProductHelper::GetVendorName()
    {
        return ValueOr(u"vendor-name", &ProductState::m_vendorName);
    }

    quarn_wstring DSProductHelper::GetDriverName()
    {
        return ValueOr(u"driver-name", &ProductState::m_driverName);
    }

    quarn_wstring DSProductHelper::GetVersionNumber()
    {
        return ValueOr(u"version-number", &ProductState::m_version);
    }

    bool DSProductHelper::IsReadOnlyAccessMode()
    {
        Support::quarn_string mode;
        GetProductValue(quarn_wstring(u"access-mode")).GetAsAnsiStringInAppEncoding(mode);
        return "rw" != mode;
    }

    quarn_wstring DSProductHelper::MakeDefaultLogPrefix(const quarn_wstring& in_driverName)
    {
        quarn_wstring lower(in_driverName);
        lower.ToLower();
        std::string name = ToUtf8(lower);
        static const char s_removed[] = "#%&{}\\<>*?/$!'\":@+`|= \t\n\r\v\f";
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return nullptr != std::memchr(s_removed, c, sizeof(s_removed) - 1); }),
                   name.end());
        return quarn_wstring(name.data(), static_cast<quarn_int32>(name.size()), Support::ENC_UTF8);
    }

    quarn_wstring DSProductHelper::GetDriverLogFileName()
    {
        const quarn_wstring& prefix = GetProductValue(quarn_wstring(u"driver-log-file-name-prefix"));
        if (0 != prefix.GetLength())
        {
            return prefix + quarn_wstring(u".log");
        }
        return MakeDefaultLogPrefix(GetDriverName()) + quarn_wstring(u".log");
    }

    void DSProductHelper::LogProductInfo(Support::ILogger* in_log)
    {
        if (nullptr == in_log)
        {
            return;
        }
        static const char* const s_ns = "DriverSupport";
        QUARN_LOG_DEBUG(in_log, s_ns, "DSProductHelper", "LogProductInfo", "Vendor name: %s", ToUtf8(GetVendorName()).c_str());
        QUARN_LOG_DEBUG(in_log, s_ns, "DSProductHelper", "LogProductInfo", "Driver name: %s", ToUtf8(GetDriverName()).c_str());
        QUARN_LOG_DEBUG(in_log, s_ns, "DSProductHelper", "LogProductInfo", "Driver version: %s",
                        ToUtf8(GetVersionNumber()).c_str());
        QUARN_LOG_DEBUG(in_log, s_ns, "DSProductHelper", "LogProductInfo", "Driver is %s",
                        IsReadOnlyAccessMode() ? "read-only" : "read-write");
        const std::string loaded = ToUtf8(Support::Platform::GetApplicationPath()) + " loaded this "
                                   + std::to_string(8 * sizeof(void*)) + "-bit driver";
        QUARN_LOG_DEBUG(in_log, s_ns, "DSProductHelper", "LogProductInfo", "%s", loaded.c_str());
    }

    void DSProductHelper::SetModuleHandle(void* in_moduleHandle)
    {
        ModuleState& state = Module();
        Support::CriticalSectionLock lock(state.m_handleLock);
        state.m_handle = in_moduleHandle;
    }

    void* DSProductHelper::GetModuleHandle()
    {
        // Any address inside the library stands for it, so the library's own
        // folder is known even before its entry point has recorded a handle.
        static char s_inThisLibrary = 0;
        ModuleState& state = Module();
        Support::CriticalSectionLock lock(state.m_handleLock);
        return (nullptr == state.m_handle) ? &s_inThisLibrary : state.m_handle;
    }

    namespace ProductHelperDetail
    {
        void Locate(ModuleState& io_state)
        {
            if (io_state.m_isLocated)
            {
                return;
            }
            io_state.m_isLocated = true;
            const quarn_wstring path = Support::GetModulePath();
            const quarn_int32 slash = path.FindLast(quarn_wstring(u"/"));
            if (slash < 0)
            {
                return;
            }
            io_state.m_directory = path.Substr(0, slash + 1);
            io_state.m_fileName = path.Substr(slash + 1);
        }
    }

    quarn_wstring DSProductHelper::GetModuleDirectory()
    {
        ModuleState& state = Module();
        Support::CriticalSectionLock lock(state.m_locationLock);
        Locate(state);
        return state.m_directory;
    }

    quarn_wstring DSProductHelper::GetModuleFileName()
    {
        ModuleState& state = Module();
        Support::CriticalSectionLock lock(state.m_locationLock);
        Locate(state);
        return state.m_fileName;
    }

    quarn_wstring DSProductHelper::LoadStringResource(quarn_uint32 in_id)
    {
        const char16_t* text = FindStringResource(in_id);
        return quarn_wstring((nullptr == text) ? u"Error loading the string." : text);
    }

    void DSProductHelper::LoadStringResource(quarn_uint32 in_id, quarn_wstring& out_text)
    {
        const char16_t* text = FindStringResource(in_id);
        if (nullptr == text)
        {
            ThrowDSError(u"DSStringResourceError", {Support::NumberConverter::ConvertUInt32ToWString(in_id)});
        }
        out_text = quarn_wstring(text);
    }

    void DSProductHelper::SetProductFileForTesting(const DSProductFile* in_record)
    {
        ProductState& state = Product();
        Support::CriticalSectionLock lock(state.m_lock);
        state.m_testRecord = in_record;
        state.m_productFileName = quarn_wstring();
        state.m_driverName = quarn_wstring();
        state.m_version = quarn_wstring();
        state.m_vendorName = quarn_wstring(u"Quarn");
    }
}
}
