// Tests of the platform object: counted start and stop, the converters it
// owns, driver types, the process questions, standard-error logging, the
// lazily created holder and the cache probe.
#include "Support/PlatformAbstraction/Platform.h"

#include "PlatformTestSupport.h"

#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ThreadSafeLazy.h"

#include "quarn_cache.h"
#include "sock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Quarn::Support;
using platform_test::Text;

namespace platform_object_test
{
// A holder whose instances count their creation.
std::atomic<int> g_created(0);

// The counter is atomic because the constructor may run on several threads at once in the race
// test below.
struct Counted
{
    Counted() { ++g_created; }
};

// The class names itself as the second template argument and supplies the object through the
// DoCreateInstance override, which GetInstance reaches on first use.
class CountedLazy : public ThreadSafeLazy<Counted, CountedLazy>
{
protected:
    Counted* DoCreateInstance() override { return new Counted(); }
};

// Without an override the class still compiles and can be instantiated, so a forgotten creator
// shows only at run time, when GetInstance is called.
class UnimplementedLazy : public ThreadSafeLazy<Counted, UnimplementedLazy>
{
};

std::string Narrow(const quarn_wstring& in_text)
{
    quarn_string text;
    return in_text.GetAsAnsiString(text);
}
}
using namespace platform_object_test;

TEST(PlatformTest, StartsAndStopsByCount)
{
    // This holds only while every earlier test in the same process has balanced its starts with
    // stops.
    ASSERT_EQ(nullptr, Platform::GetPlatform());
    // The socket count is compared with this baseline rather than with zero, so users of the
    // socket layer outside the platform do not disturb the test.
    const std::uint32_t sockets = Quarn::sock_init_count();
    Platform* first = Platform::InitializePlatform(false, DriverType::DRIVER);
    ASSERT_NE(nullptr, first);
    // A repeated start hands back the same object and only raises the count: two starts give a
    // platform count of 2 but a single additional socket start.
    EXPECT_EQ(first, Platform::InitializePlatform(false, DriverType::DRIVER));
    EXPECT_EQ(2u, Platform::GetInitCount());
    EXPECT_EQ(sockets + 1, Quarn::sock_init_count());
    IODBCStringConverter* odbc = first->GetODBCStringConverter();
    EXPECT_EQ(odbc, first->GetODBCStringConverter());
    EXPECT_NE(nullptr, first->GetWStringConverter());
    EXPECT_TRUE(first->GetStreamConverterFactory()->GetUseOptimizedConverters());
    EXPECT_FALSE(first->GetDefaultLocaleName().IsNull());

    // The first stop takes the count from 2 to 1 and the object stays; the second takes it to 0,
    // which removes the object and gives the socket start back.
    Platform::UninitializePlatform();
    EXPECT_EQ(first, Platform::GetPlatform());
    Platform::UninitializePlatform();
    EXPECT_EQ(nullptr, Platform::GetPlatform());
    EXPECT_EQ(sockets, Quarn::sock_init_count());

    // A new start makes a new converter.
    platform_test::PlatformScope again;
    EXPECT_NE(nullptr, Platform::GetPlatform()->GetODBCStringConverter());
}

TEST(PlatformTest, DriverTypes)
{
    platform_test::PlatformScope platform;
    Platform* started = Platform::GetPlatform();
    EXPECT_TRUE(started->IsDriverType(DriverType::DRIVER));
    EXPECT_FALSE(started->IsDriverType(DriverType::SERVER));
    // Adding a type that is already held is accepted and changes nothing.
    started->AddDriverType(DriverType::DRIVER);
    EXPECT_TRUE(started->IsDriverType(DriverType::DRIVER));
    // Types combine as bits, so after this call a question for 4 and DRIVER together is answered
    // with true.
    started->AddDriverType(4);
    EXPECT_TRUE(started->IsDriverType(4 | DriverType::DRIVER));
}

TEST(PlatformDeathTest, ServerDoesNotCombine)
{
    // The threadsafe style runs the test binary again for each death statement, so the child does
    // not inherit threads or locks in an arbitrary state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The start stands inside the statement and so happens only in the child. The parent's count
    // stays at 0, which the last check of this test depends on.
    EXPECT_DEATH(
        {
            Platform::InitializePlatform(false, DriverType::DRIVER)->AddDriverType(DriverType::SERVER);
        },
        "Platform DriverType::SERVER can't be combined with other driver types.");
    // Adding SERVER to a server is allowed; the expected message belongs to the third call, which
    // adds DRIVER.
    EXPECT_DEATH(
        {
            Platform* server = Platform::InitializePlatform(false, DriverType::SERVER);
            server->AddDriverType(DriverType::SERVER);
            server->AddDriverType(DriverType::DRIVER);
        },
        "Platform DriverType is already set to SERVER");
    // A stop without a start ends the process on the count's own assertion instead of taking the
    // count below zero.
    EXPECT_DEATH(Platform::UninitializePlatform(), "s_initCount");
}

TEST(PlatformTest, AnswersAboutTheProcess)
{
    const std::string path = Narrow(Platform::GetApplicationPath());
    // The link in /proc is resolved first, because the platform reports the real path of the
    // executable.
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").string(), path);
    EXPECT_EQ(std::to_string(::getpid()), Narrow(Platform::GetCurrentProcessIdString()));
    EXPECT_FALSE(Platform::GetCurrentUserName().IsNull());
    // The current user is the effective one, hence geteuid and not getuid.
    EXPECT_EQ(Narrow(Platform::GetUserName(static_cast<quarn_uint32>(::geteuid()))),
              Narrow(Platform::GetCurrentUserName()));
    // A user id with no entry: empty, not null.
    const quarn_wstring nobody = Platform::GetUserName(3999999999u);
    EXPECT_FALSE(nobody.IsNull());
    EXPECT_EQ(0, nobody.GetLength());
    EXPECT_FALSE(Platform::GetDefaultLanguage().IsNull());
}

TEST(PlatformTest, StandardErrorOnlyWhenTheFlagIsSet)
{
    // The flag belongs to the process, so the value found here is put back at the end for the
    // tests that follow.
    const bool saved = Platform::SetLogToStdErr(false);
    ::testing::internal::CaptureStderr();
    Platform::LogToStdErr("quiet line");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());

    // The setter returns the previous value, which is the false set at the top of the test.
    EXPECT_FALSE(Platform::SetLogToStdErr(true));
    ::testing::internal::CaptureStderr();
    // The explicit length keeps the embedded NUL: 4 + 1 + 3 = 8 bytes go in, and 9 come out with
    // the newline that the log adds.
    Platform::LogToStdErr(std::string("with\0nul", 8));
    EXPECT_EQ(std::string("with\0nul\n", 9), ::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(Platform::SetLogToStdErr(saved));

    // A start asked to log says so and sets the flag; a later start without
    // it does not clear it; the stop reports too.
    ::testing::internal::CaptureStderr();
    Platform::InitializePlatform(true, DriverType::DRIVER);
    Platform::InitializePlatform(false, DriverType::DRIVER);
    // Setting the encoding to the value it already has changes nothing, but it still writes a
    // line, which is what is looked for below.
    quarn_wstring::SetDriverManagerEncoding(quarn_wstring::GetDriverManagerEncoding());
    Platform::UninitializePlatform();
    Platform::UninitializePlatform();
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The messages give the count before the call takes effect: 0 for the first start, 1 for the
    // last stop.
    EXPECT_NE(std::string::npos, written.find("Entering Quarn::Platform::InitializePlatform(true) with s_initCount ==0."));
    EXPECT_NE(std::string::npos, written.find("quarn_wstring::SetDriverManagerEncoding("));
    EXPECT_NE(std::string::npos, written.find("Entering Quarn::Platform::UninitializePlatform() with s_initCount ==1."));
    Platform::SetLogToStdErr(saved);
}

TEST(PlatformTest, LazyHolderCreatesOnce)
{
    CountedLazy lazy;
    g_created = 0;
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is never resized, so the results need no
    // lock.
    std::vector<Counted*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&lazy, &seen, i] { seen[static_cast<size_t>(i)] = lazy.GetInstance(); });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(1, g_created.load());
    for (Counted* instance : seen)
    {
        EXPECT_EQ(lazy.GetInstanceUnlocked(), instance);
    }
}

TEST(PlatformDeathTest, LazyHolderWithoutCreator)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            UnimplementedLazy lazy;
            lazy.GetInstance();
        },
        "Implement DoCreateInstance\\(\\) in your ThreadSafeLazy subclass");
    // The unlocked getter does not try to create: with nothing made yet it fails on its result,
    // not with the message about the missing creator.
    EXPECT_DEATH(
        {
            UnimplementedLazy lazy;
            lazy.GetInstanceUnlocked();
        },
        "result");
}

TEST(PlatformTest, DriverManagerCharacteristics)
{
    const DMCharacteristics characteristics;
    EXPECT_EQ("unixODBC", characteristics.m_dmName);
    EXPECT_EQ("Unknown", characteristics.m_dmVersion);
}

TEST(PlatformTest, L2CacheTakesTheSmallest)
{
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folders.
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / ("quarn_cpu_" + std::to_string(::getpid()));
    // Builds the layout the probe walks, <root>/<cpu>/cache/<index>/level and size, with the
    // trailing newline such files have in sysfs.
    auto cache = [&root](const char* in_cpu, const char* in_index, const char* in_level, const char* in_size) {
        const std::filesystem::path folder = root / in_cpu / "cache" / in_index;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "level") << in_level << "\n";
        std::ofstream(folder / "size") << in_size << "\n";
    };
    // The root does not exist yet, and a missing tree is answered with -1.
    EXPECT_EQ(-1, Quarn::GetL2CacheSizeFromSysfs(root.c_str()));
    // At 32K this is smaller than any level 2 entry of the processors, so it would win if the
    // level were ignored.
    cache("cpu0", "index0", "1", "32K");
    cache("cpu0", "index2", "2", "1024K");
    // This is the expected answer: 512 * 1024 = 524288, below the 1048576 of cpu0.
    cache("cpu1", "index2", "2", "512K");
    cache("cpu1", "index3", "3", "8M");
    cache("cpufreq", "index2", "2", "1K");  // not a processor
    EXPECT_EQ(524288, Quarn::GetL2CacheSizeFromSysfs(root.c_str()));
    std::filesystem::remove_all(root);

    const std::int32_t actual = Quarn::GetL2CacheSize();
    // The machine running the test may not publish a level 2 size, so -1 is accepted beside any
    // plausible size.
    EXPECT_TRUE((-1 == actual) || (actual >= 4096)) << actual;
}
