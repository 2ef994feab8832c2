// The process's data store interface driver and the values derived from it
// at start-up: the three data-chunk limits, the spill folder, the L2 cache.
//
// The spill folder has no encryption of its own on this platform: it is made
// owner-only (0700) and its files are encrypted by the swap layer.  Its state
// is kept under one lock, so a folder that could not be made private is
// removed and never handed out by a later call.
#include "DSI/Startup/DSIDriverSingleton.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include "Support/AttributeData.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/PlatformErrorText.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"
#include "quarn_cache.h"

#include "DSI/Core/DSIDriver.h"
#include "DSI/Core/IDriver.h"

namespace Quarn
{
namespace DSI
{
namespace DriverSingletonDetail
{
    enum ChilbertFolderState
    {
        FOLDER_NOT_MADE = 0,
        FOLDER_READY = 1
    };

    struct SingletonState
    {
        std::atomic<IDriver*> m_driver{nullptr};
        quarn_int32 m_maxRetrieveDataChunkSize = 0;
        quarn_int32 m_maxPushParamDataChunkSize = 0;
        quarn_int32 m_maxRetrieveDataForLength = 0;
        Support::CriticalSection m_folderLock;
        std::string m_chilbertPath;
        bool m_chilbertPrivate = false;
        ChilbertFolderState m_folderState = FOLDER_NOT_MADE;
        // Read without the lock: a forked child must not wait for a lock
        // that a thread of its parent held at the fork.
        std::atomic<pid_t> m_folderMaker{0};
        std::atomic<quarn_int32> m_l2CacheSize{-1};
    };

    SingletonState& DriverSingletonState()
    {
        static SingletonState* state = new SingletonState();
        return *state;
    }

    /// At the process's end, the spill folder of the driver still in place:
    /// an application that exits without freeing its handles never ends the
    /// driver, whose end removes the folder.  Swap files are unlinked as they
    /// are opened, so what is left is the folder and the swap layer's private
    /// one inside it, each removed only if empty.  Plain system calls only:
    /// the static objects of the libraries may already be gone.  A child the
    /// process forked runs the handler too and leaves its parent's folder be.
    void RemoveSpillFolderAtExit()
    {
        SingletonState& state = DriverSingletonState();
        if (::getpid() != state.m_folderMaker.load())
        {
            return;
        }
        Support::CriticalSectionLock lock(state.m_folderLock);
        if (FOLDER_READY != state.m_folderState)
        {
            return;
        }
        ::rmdir((state.m_chilbertPath + Support::SwapFile::PrivateSwapDirectoryLeaf()).c_str());
        ::rmdir(state.m_chilbertPath.c_str());
    }

    /// Set once a spill folder was made: the process's end then looks for it.
    std::atomic<bool> s_spillFolderMade{false};

    // Run by the loader as the process ends, after every exit handler: the
    // application's own may still free handles, or spill, into the folder.
    __attribute__((destructor)) void RemoveSpillFolderAtProcessEnd()
    {
        if (s_spillFolderMade.load())
        {
            RemoveSpillFolderAtExit();
        }
    }

    std::string NewSequentialUuidString()
    {
        uuid_t id;
        uuid_generate_time(id);
        char text[37];
        uuid_unparse_lower(id, text);
        return text;
    }

    /// Whether the folder belongs to this user and nobody else may enter it.
    bool MakeFolderPrivate(const std::string& in_path, std::string& out_error)
    {
        if (0 != ::chmod(in_path.c_str(), 0700))
        {
            Support::GetLastErrorText(static_cast<quarn_uint32>(errno)).GetAsAnsiString(out_error);
            return false;
        }
        struct stat info;
        if (0 != ::lstat(in_path.c_str(), &info))
        {
            Support::GetLastErrorText(static_cast<quarn_uint32>(errno)).GetAsAnsiString(out_error);
            return false;
        }
        if (!S_ISDIR(info.st_mode) || (info.st_uid != ::geteuid()) || (0 != (info.st_mode & 077)))
        {
            out_error = "the folder is not a private folder of this user";
            return false;
        }
        return true;
    }
}

using namespace DriverSingletonDetail;

IDriver* DSIDriverSingleton::GetInstance()
{
    return DriverSingletonState().m_driver.load(std::memory_order_acquire);
}

quarn_int32 DSIDriverSingleton::GetMaxRetrieveDataChunkSize() { return DriverSingletonState().m_maxRetrieveDataChunkSize; }
quarn_int32 DSIDriverSingleton::GetMaxPushParamDataChunkSize() { return DriverSingletonState().m_maxPushParamDataChunkSize; }
quarn_int32 DSIDriverSingleton::GetMaxRetrieveDataForLength() { return DriverSingletonState().m_maxRetrieveDataForLength; }

void DSIDriverSingleton::SetInstance(IDriver* in_driver, void* in_moduleHandle)
{
    SingletonState& state = DriverSingletonState();
    state.m_driver.store(in_driver, std::memory_order_release);
    if (nullptr == in_driver)
    {
        return;
    }
    in_driver->SetModuleHandle(in_moduleHandle);
    struct Limit
    {
        quarn_int32 m_key;
        const char* m_name;
        quarn_int32 SingletonState::*m_field;
    };
    static const Limit limits[] = {
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, "RETRIEVE_DATA_CHUNK_SIZE", &SingletonState::m_maxRetrieveDataChunkSize},
        {DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, "PUSH_PARAM_DATA_CHUNK_SIZE", &SingletonState::m_maxPushParamDataChunkSize},
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, "RETRIEVE_DATA_FOR_LENGTH", &SingletonState::m_maxRetrieveDataForLength}};
    for (const Limit& limit : limits)
    {
        const quarn_int32 value = in_driver->GetProperty(limit.m_key)->GetInt32Value();
        state.*limit.m_field = value;
        if (value < 0)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "DSI_DRIVER_MAXIMUM_%s was %d, must be non-negative.",
                                 limit.m_name, value);
        }
    }
    Support::CriticalSectionLock lock(state.m_folderLock);
    state.m_chilbertPath = Support::QuarnSettingReader::GetSwapFilePath() + NewSequentialUuidString() + "/";
    state.m_folderState = FOLDER_NOT_MADE;
    if (1 == in_driver->GetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES)->GetUInt32Value())
    {
        state.m_chilbertPrivate = true;
    }
}

quarn_wstring DSIDriverSingleton::GetChilbertFilePath()
{
    SingletonState& state = DriverSingletonState();
    Support::CriticalSectionLock lock(state.m_folderLock);
    const std::string path = state.m_chilbertPath;
    const quarn_wstring widePath(path.data(), static_cast<quarn_int32>(path.size()), Support::ENC_UTF8);
    if (FOLDER_READY == state.m_folderState)
    {
        return widePath;
    }
    // Owner-only from its creation; an existing folder of that name is
    // checked like a new one.
    if ((0 != ::mkdir(path.c_str(), 0700)) && (EEXIST != errno))
    {
        const quarn_wstring reason = Support::GetLastErrorText(static_cast<quarn_uint32>(errno));
        QUARN_THROW(Support::ProductException(
            Support::LocalizableDiagnosticBuilder(Support::SUPPORT_ERROR, quarn_wstring(u"CannotOpenFile"), 2)
                .AddParameter(widePath)
                .AddParameter(reason)
                .Build()));
    }
    if (state.m_chilbertPrivate)
    {
        std::string error;
        if (!MakeFolderPrivate(path, error))
        {
            QUARN_LOG_WARNING(GetDriverLog(), "Quarn::DSI", "DSIDriverSingleton", "GetChilbertFilePath",
                              "Cannot create encrypted folder for Chilbert. Error: %s", error.c_str());
            ::rmdir(path.c_str());
            return quarn_wstring();
        }
    }
    state.m_folderState = FOLDER_READY;
    state.m_folderMaker = ::getpid();
    s_spillFolderMade = true;
    if (IDriver* driver = GetInstance())
    {
        driver->SetTemporaryFolder(widePath);
    }
    return widePath;
}

quarn_int32 DSIDriverSingleton::GetL2CacheSize()
{
    SingletonState& state = DriverSingletonState();
    quarn_int32 size = state.m_l2CacheSize.load(std::memory_order_relaxed);
    if (size >= 0)
    {
        return size;
    }
    size = Quarn::GetL2CacheSize();
    if (size < 0)
    {
        size = 262144;
    }
    state.m_l2CacheSize.store(size, std::memory_order_relaxed);
    return size;
}

Support::ILogger* DSIDriverSingleton::GetDriverLog()
{
    IDriver* driver = GetInstance();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

Support::IMessageSource* DSIDriverSingleton::GetMessageSource()
{
    IDriver* driver = GetInstance();
    return (nullptr == driver) ? nullptr : driver->GetMessageSource().Get();
}

std::string DSIDriverSingleton::GetDriverDirectory()
{
    std::string directory;
    if (IDriver* driver = GetInstance())
    {
        driver->GetDriverDirectory().GetAsAnsiString(directory);
    }
    return directory;
}

const Support::AttributeData* DSIDriverSingleton::GetDriverProperty(quarn_int32 in_key)
{
    IDriver* driver = GetInstance();
    return (nullptr == driver) ? nullptr : driver->GetProperty(in_key);
}
}
}
