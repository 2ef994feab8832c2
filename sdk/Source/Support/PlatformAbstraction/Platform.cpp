// Platform: the counted start and stop of the process-wide platform object,
// its converters, and the questions about the process it answers.
//
// s_platform is published only once the object is whole and taken away
// before anything of it is deleted, so that a conversion that reads it sees
// either no platform or a complete one.
#include "Support/PlatformAbstraction/Platform.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/WideStringConverter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/PlatformErrorText.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"
#include "sock.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <pwd.h>
#include <unicode/locid.h>
#include <unistd.h>
#include <vector>

namespace Quarn
{
namespace Support
{
namespace platform_detail
{
    // The release store in InitializePlatform pairs with the acquire loads, so a thread that sees
    // the pointer also sees the converters the constructor built, without taking PlatformMutex.
    std::atomic<Platform*> s_platform(nullptr);
    // Changed only under PlatformMutex. For a holder of that lock the platform exists exactly
    // while this is above zero.
    std::atomic<quarn_uint32> s_initCount(0);
    std::atomic<bool> s_logToStdErr(false);

    // Guards the start, the stop and the first building of the ODBC converter. A function-local
    // static is constructed on first use, so callers that run during static initialisation find it
    // ready.
    std::mutex& PlatformMutex()
    {
        static std::mutex s_mutex;
        return s_mutex;
    }

    // The settings listener's switch of the optimised stream converters.
    void SetOptimizedConverters(bool in_useOptimizedConverters)
    {
        // Loaded once into a local, so the null test and the use see the same pointer.
        Platform* platform = s_platform.load(std::memory_order_acquire);
        if (platform)
        {
            platform->GetStreamConverterFactory()->SetUseOptimizedConverters(in_useOptimizedConverters);
        }
    }

    void LogLineToStdErr(const std::string& in_line)
    {
        Platform::LogToStdErr(in_line);
    }

    void WriteToStdErr(const std::string& in_text)
    {
        std::cerr << in_text << std::endl;
    }

    // The platform cannot come or go while its lock is held through a fork,
    // and its converters' locks are leaves, held after every other.
    void LockPlatformForFork()
    {
        PlatformMutex().lock();
    }

    void UnlockPlatformAfterFork()
    {
        PlatformMutex().unlock();
    }

    // Runs while the library is being loaded, when there is no platform yet. Only function
    // addresses are handed over; the converter handlers look for a platform each time a fork
    // happens.
    __attribute__((constructor)) void AddForkHandlers()
    {
        ForkHold::Add(ForkHold::RANK_PLATFORM, &LockPlatformForFork, &UnlockPlatformAfterFork,
                      &UnlockPlatformAfterFork);
        ForkHold::Add(ForkHold::RANK_LEAVES, &Platform::LockConvertersForFork, &Platform::UnlockConvertersAfterFork,
                      &Platform::UnlockConvertersAfterFork);
    }
}

    namespace pd = platform_detail;

    // The ODBC converter is left empty here and made by GetODBCStringConverter on first use, so
    // other code that touches it must test for null.
    Platform::Platform(quarn_uint32 in_driverType)
        : m_wstringConverter(new WideStringConverter()),
          m_streamConverterFactory(new StreamConverterFactory()),
          m_defaultLocaleName(icu::Locale::getDefault().getName()),
          m_driverTypes(in_driverType)
    {
        m_streamConverterFactory->SetUseOptimizedConverters(true);
    }

    Platform::~Platform() = default;

    void Platform::LockConvertersForFork()
    {
        Platform* platform = pd::s_platform.load(std::memory_order_acquire);
        if (nullptr == platform)
        {
            return;
        }
        // Present only once GetODBCStringConverter has run. The platform lock, already held for
        // the fork, is the one under which it is made, so the unlocking side gets the same answer
        // to this test.
        if (platform->m_odbcStringConverter)
        {
            platform->m_odbcStringConverter->GetLock().Enter();
        }
        WideStringConverter::ConverterPool* pools = platform->m_wstringConverter->GetPools();
        // ENC_MAX is itself a valid index, so the array must hold ENC_MAX + 1 pools. The unlocking
        // loop covers the same range downwards, releasing in the reverse order.
        for (int i = 0; i <= ENC_MAX; ++i)
        {
            pools[i].m_lock.Enter();
        }
    }

    void Platform::UnlockConvertersAfterFork()
    {
        Platform* platform = pd::s_platform.load(std::memory_order_acquire);
        if (nullptr == platform)
        {
            return;
        }
        WideStringConverter::ConverterPool* pools = platform->m_wstringConverter->GetPools();
        for (int i = ENC_MAX; i >= 0; --i)
        {
            pools[i].m_lock.Leave();
        }
        if (platform->m_odbcStringConverter)
        {
            platform->m_odbcStringConverter->GetLock().Leave();
        }
    }

    Platform* Platform::GetPlatform()
    {
        return pd::s_platform.load(std::memory_order_acquire);
    }

    quarn_uint32 Platform::GetInitCount()
    {
        return pd::s_initCount.load();
    }

    // The first call builds and publishes the platform; later calls only raise the count. Each
    // call needs its own UninitializePlatform. in_driverType is used only by the call that builds;
    // AddDriverType adds types afterwards.
    Platform* Platform::InitializePlatform(bool in_logToStdErr, quarn_uint32 in_driverType)
    {
        if (in_logToStdErr)
        {
            // Decided by the parameter, as the shared flag is not set yet. The count is read
            // before the lock is taken, so it serves the log line only and is read again below.
            pd::WriteToStdErr("Entering Quarn::Platform::InitializePlatform(true) with s_initCount ==" +
                              NumberConverter::ConvertUInt32ToString(pd::s_initCount.load()) + ".");
        }
        std::lock_guard<std::mutex> lock(pd::PlatformMutex());
        if (0 != pd::s_initCount.load())
        {
            QUARN_ASSERT(pd::s_platform.load());
            // A later caller can switch the log on, but passing false leaves it as an earlier
            // caller set it.
            if (in_logToStdErr)
            {
                pd::s_logToStdErr.store(true);
            }
        }
        else
        {
            QUARN_ASSERT(!pd::s_platform.load());
            // The AutoPtr owns the object until Detach, so an exception before publication deletes
            // it and leaves the count at zero, and the next call starts afresh.
            AutoPtr<Platform> platform(new Platform(in_driverType));
            pd::s_logToStdErr.store(in_logToStdErr);
            sock_init();
            pd::s_platform.store(platform.Detach(), std::memory_order_release);
            // The hooks are set after publication, so a hook that is called finds the platform.
            // Setting them takes the settings lock while PlatformMutex is held, so code that holds
            // the settings lock must not go on to take PlatformMutex.
            QuarnSettingReader::SetOptimizedConvertersHook(&pd::SetOptimizedConverters);
            QuarnSettingReader::SetStdErrLogHook(&pd::LogLineToStdErr);
        }
        pd::s_initCount.fetch_add(1);
        return pd::s_platform.load();
    }

    void Platform::UninitializePlatform()
    {
        if (pd::s_logToStdErr.load())
        {
            pd::WriteToStdErr("Entering Quarn::Platform::UninitializePlatform() with s_initCount ==" +
                              NumberConverter::ConvertUInt32ToString(pd::s_initCount.load()) + ".");
        }
        std::lock_guard<std::mutex> lock(pd::PlatformMutex());
        QUARN_ASSERT(pd::s_initCount.load());
        QUARN_ASSERT(pd::s_platform.load());
        // fetch_sub answers the value before the subtraction. With a count of 2 it gives 2, and 2
        // - 1 = 1 means another user remains; with a count of 1 the result is 0 and the teardown
        // follows.
        if (0 != pd::s_initCount.fetch_sub(1) - 1)
        {
            return;
        }
        // Hooks go first, so the settings reader has no way into the platform by the time the
        // pointer is taken away.
        QuarnSettingReader::SetOptimizedConvertersHook(nullptr);
        QuarnSettingReader::SetStdErrLogHook(nullptr);
        // Declared after the lock guard and so destroyed before it: the object is deleted while
        // PlatformMutex is still held, and a new start cannot overlap the teardown.
        AutoPtr<Platform> platform(pd::s_platform.exchange(nullptr));
        sock_exit();
        platform->m_odbcStringConverter.Reset();
        platform->m_wstringConverter.Reset();
        platform->m_streamConverterFactory.Reset();
        platform->m_defaultLocaleName.SetNull();
    }

    // SERVER stands alone: adding another type to it, or adding it to other types, aborts the
    // process. Adding SERVER to SERVER changes nothing.
    void Platform::AddDriverType(quarn_uint32 in_driverType)
    {
        if ((DriverType::SERVER == m_driverTypes) && (DriverType::SERVER != in_driverType))
        {
            quarn_abort(__func__, __FILE__, __LINE__, "%s", "Platform DriverType is already set to SERVER");
        }
        if ((DriverType::SERVER != m_driverTypes) && (DriverType::SERVER == in_driverType))
        {
            quarn_abort(
                __func__, __FILE__, __LINE__, "%s", "Platform DriverType::SERVER can't be combined with other driver types.");
        }
        m_driverTypes |= in_driverType;
    }

    // True only if every bit asked for is set. With types 011, asking for 010 succeeds, while 110
    // leaves 010 after the mask and fails.
    bool Platform::IsDriverType(quarn_uint32 in_driverType) const
    {
        return (m_driverTypes & in_driverType) == in_driverType;
    }

    IWideStringConverter* Platform::GetWStringConverter()
    {
        return m_wstringConverter.Get();
    }

    StreamConverterFactory* Platform::GetStreamConverterFactory()
    {
        return m_streamConverterFactory.Get();
    }

    // Built under PlatformMutex, so two first callers share one converter. The mutex is not
    // recursive: a caller must not already hold it.
    IODBCStringConverter* Platform::GetODBCStringConverter()
    {
        std::lock_guard<std::mutex> lock(pd::PlatformMutex());
        if (!m_odbcStringConverter)
        {
            m_odbcStringConverter.Reset(new ODBCStringConverter());
        }
        return m_odbcStringConverter.Get();
    }

    quarn_wstring Platform::GetApplicationPath()
    {
        std::vector<char> path(256);
        for (;;)
        {
            const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
            if (length < 0)
            {
                return quarn_wstring::GetEmptyString();
            }
            // readlink cuts a long path silently and adds no terminator, so a result that fills
            // the buffer may be incomplete. A length of 255 in 256 bytes is accepted; 256 is
            // retried with 512.
            if (static_cast<quarn_size_t>(length) < path.size())
            {
                return quarn_wstring(path.data(), static_cast<quarn_int32>(length), ENC_UTF8);
            }
            path.resize(2 * path.size());
        }
    }

    quarn_wstring Platform::GetUserName(quarn_uint32 in_userId)
    {
        // sysconf answers -1 when the system states no limit; 1024 is then the first size, and the
        // loop doubles it as needed.
        const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer((suggested > 0) ? static_cast<quarn_size_t>(suggested) : 1024);
        passwd entry{};
        passwd* result = nullptr;
        int error = 0;
        // getpwuid_r returns its error number directly instead of through errno. ERANGE means the
        // buffer was too small for the entry's strings.
        while (ERANGE == (error = ::getpwuid_r(static_cast<uid_t>(in_userId), &entry, buffer.data(), buffer.size(), &result)))
        {
            buffer.resize(2 * buffer.size());
        }
        // An unknown user is no error to getpwuid_r: it returns 0 with a null result, which the
        // trace reports as ENOENT.
        if ((0 != error) || (nullptr == result) || (nullptr == result->pw_name))
        {
            if (0 != quarn_trace_level())
            {
                quarn_string errorText;
                GetLastErrorText((0 != error) ? static_cast<quarn_uint32>(error) : static_cast<quarn_uint32>(ENOENT))
                    .GetAsAnsiString(errorText);
                QUARN_TRACE(1, "Failed to retrieve username (Error: %s); using empty string instead", errorText.c_str());
            }
            return quarn_wstring::GetEmptyString();
        }
        // pw_name points into the local buffer, so the text has to be turned into a string before
        // returning.
        return quarn_wstring(result->pw_name, QUARN_NTS, ENC_UTF8);
    }

    // Uses the effective user, which differs from the real one in a set-user-ID process.
    quarn_wstring Platform::GetCurrentUserName()
    {
        return GetUserName(static_cast<quarn_uint32>(::geteuid()));
    }

    quarn_wstring Platform::GetCurrentProcessIdString()
    {
        return quarn_wstring(NumberConverter::ConvertInt64ToString(static_cast<quarn_int64>(::getpid())));
    }

    quarn_wstring Platform::GetDefaultLanguage()
    {
        return quarn_wstring(icu::Locale::getDefault().getLanguage());
    }

    // The trace gets each message; standard error gets it only while the flag is on.
    void Platform::LogToStdErr(const std::string& in_message)
    {
        QUARN_TRACE(1, "%s", in_message.c_str());
        if (pd::s_logToStdErr.load())
        {
            // A write is a cancellation point (CancellationHold.h).
            const CancellationHold cancellation;
            // Written by length, so a zero byte inside the message does not end it here as it does
            // in the "%s" trace.
            std::fwrite(in_message.data(), 1, in_message.size(), stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
        }
    }

    // Answers the previous setting, so a caller can put it back later.
    bool Platform::SetLogToStdErr(bool in_logToStdErr)
    {
        return pd::s_logToStdErr.exchange(in_logToStdErr);
    }
}
}
