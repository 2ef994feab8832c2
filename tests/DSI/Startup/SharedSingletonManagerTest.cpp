// The counted start-up of the shared singletons, through a small test driver
// registered as the driver factory: counting, rollback of a failed start-up,
// the chunk limits, the spill folder and the version lines in the driver log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "MessageTestSupport.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/PlatformAbstraction/ThreadPool.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

using namespace Quarn::DSI;
using namespace QuarnDsiTest;

namespace StartupTestDetail
{
    /// The least driver: no environments, properties as the test sets them.
    class TestDriver : public DSIDriver
    {
    public:
        IEnvironment* CreateEnvironment() override { return nullptr; }
        using DSIDriver::SetProperty;
    };

    // The factory is handed over as a bare function pointer and can carry no state, so the tests
    // steer it and read from it through these four globals. SetUp puts them back to their
    // defaults; a test that wants another value sets it before Initialize, because the driver
    // takes it when it is made.
    int g_factoryCalls = 0;
    bool g_factoryThrows = false;
    quarn_int32 g_pushChunkSize = 65532;
    quarn_uint32 g_encryptSpill = 0;

    IDriver* MakeTestDriver(void*& out_moduleHandle)
    {
        // Counted ahead of the throw, so a failed start-up shows up as a call as well: one that
        // throws and one that succeeds make 2.
        ++g_factoryCalls;
        if (g_factoryThrows)
        {
            throw std::runtime_error("driver factory failed");
        }
        TestDriver* driver = new TestDriver();
        // Property 8 carries the chunk size that GetMaxPushParamDataChunkSize hands back later,
        // and property 33 the spill flag. Both are set here, before the start-up gets to see the
        // driver.
        driver->SetProperty(8, Quarn::Support::AttributeData::MakeNewInt32AttributeData(g_pushChunkSize));
        driver->SetProperty(33, Quarn::Support::AttributeData::MakeNewUInt32AttributeData(g_encryptSpill));
        // The handle is the address of this function, which is code inside the test binary, and
        // not something a library loader returned.
        out_moduleHandle = reinterpret_cast<void*>(&MakeTestDriver);
        return driver;
    }

    // Returns normally but without a driver, and leaves the module handle as it was; this is the
    // second broken driver of BrokenDriversEndTheProcess.
    IDriver* MakeNoDriver(void*&) { return nullptr; }

    class SharedSingletonManagerTest : public SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, since Load builds its paths from the m_dir it inherits.
            SettingsFolderTest::SetUp();
            g_factoryCalls = 0;
            g_factoryThrows = false;
            g_pushChunkSize = 65532;
            g_encryptSpill = 0;
            Load("");
            SharedSingletonManager::SetDriverFactory(&MakeTestDriver);
        }

        void TearDown() override
        {
            // Several tests end with a start-up still counted, and a failed ASSERT can leave one
            // behind too. Each pass takes one off until the count is 0, so the next test begins
            // with nothing started; after a rolled-back start-up the loop does not run at all.
            while (0 != SharedSingletonManager::GetInitCount())
            {
                SharedSingletonManager::Uninitialize();
            }
            // Taken out after the last shut-down, so that tests running later in this process do
            // not inherit the test driver.
            SharedSingletonManager::SetDriverFactory(nullptr);
            SettingsFolderTest::TearDown();
        }

        /// Settings loaded now, so that the start-up's own choice of file does not replace them.
        void Load(const std::string& in_lines)
        {
            // The caller's lines come last, which lets a test repeat a key:
            // ASpillFolderThatCannotBeMadeIsAnError gives SWAPFILEPATH a second time and counts on
            // the later line winning.
            UseSettings("SWAPFILEPATH=" + m_dir + "/swap\nLogPath=" + m_dir + "\n" + in_lines);
            Quarn::Support::QuarnSettingReader::GetLogLevel();
        }
    };

    // True as soon as one of the three is left, so an EXPECT_FALSE on it shows that the thread
    // pool, the converter factory and the driver are all gone. DMCharacteristics is left out
    // because it exists for Initialize(2) but not for Initialize(1); tests check it on its own.
    bool HasStartedObjects()
    {
        using namespace Quarn::Support;
        return SingletonWrapperT<ThreadPool>::HasInstance() || SingletonWrapperT<SqlConverterFactory>::HasInstance()
            || (nullptr != DSIDriverSingleton::GetInstance());
    }
}

using namespace StartupTestDetail;

TEST_F(SharedSingletonManagerTest, StartUpIsCounted)
{
    SharedSingletonManager::Initialize(2);
    IDriver* driver = DSIDriverSingleton::GetInstance();
    ASSERT_NE(nullptr, driver);
    // The second start-up just raises the count to 2. The unchanged factory count and the same
    // driver pointer show that nothing was built again.
    SharedSingletonManager::Initialize(2);
    EXPECT_EQ(1, g_factoryCalls);
    EXPECT_EQ(driver, DSIDriverSingleton::GetInstance());
    EXPECT_TRUE(Quarn::Support::SingletonWrapperT<Quarn::Support::DMCharacteristics>::HasInstance());
    EXPECT_TRUE(Quarn::Support::SingletonWrapperT<Quarn::Support::SqlConverterFactory>::HasInstance());
    // The value has travelled from g_pushChunkSize through property 8 of the driver to this
    // getter.
    EXPECT_EQ(65532, DSIDriverSingleton::GetMaxPushParamDataChunkSize());

    // The count goes from 2 to 1 here, so the driver and the pool must survive; the next call
    // takes it to 0 and everything goes.
    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(driver, DSIDriverSingleton::GetInstance());
    EXPECT_TRUE(Quarn::Support::SingletonWrapperT<Quarn::Support::ThreadPool>::HasInstance());
    SharedSingletonManager::Uninitialize();
    EXPECT_FALSE(HasStartedObjects());
    EXPECT_FALSE(Quarn::Support::SingletonWrapperT<Quarn::Support::DMCharacteristics>::HasInstance());
    EXPECT_EQ(0u, SharedSingletonManager::GetInitCount());
}

TEST_F(SharedSingletonManagerTest, AFailedStartUpIsRolledBackAndTriedAgain)
{
    g_factoryThrows = true;
    // The factory's own exception type has to come through the rollback unchanged, and the failed
    // call must leave the count at 0, or the next Initialize would take the system for started.
    EXPECT_THROW(SharedSingletonManager::Initialize(2), std::runtime_error);
    EXPECT_EQ(0u, SharedSingletonManager::GetInitCount());
    EXPECT_FALSE(HasStartedObjects());
    EXPECT_FALSE(Quarn::Support::SingletonWrapperT<Quarn::Support::DMCharacteristics>::HasInstance());
    // The platform counts as part of the rollback too, not just the objects built on top of it.
    EXPECT_EQ(nullptr, Quarn::Support::Platform::GetPlatform());

    g_factoryThrows = false;
    Load("");
    SharedSingletonManager::Initialize(2);
    // One call from the start-up that threw and one from this one: a failure is not remembered,
    // and the factory is asked afresh.
    EXPECT_EQ(2, g_factoryCalls);
    EXPECT_NE(nullptr, DSIDriverSingleton::GetInstance());
}

// The argument decides: with 2 the DMCharacteristics singleton is made, as StartUpIsCounted
// checks, while with 1 the driver starts without it.
TEST_F(SharedSingletonManagerTest, AServerStartUpMakesNoDriverManagerDescription)
{
    SharedSingletonManager::Initialize(1);
    EXPECT_NE(nullptr, DSIDriverSingleton::GetInstance());
    EXPECT_FALSE(Quarn::Support::SingletonWrapperT<Quarn::Support::DMCharacteristics>::HasInstance());
}

TEST_F(SharedSingletonManagerTest, BrokenDriversEndTheProcess)
{
    g_pushChunkSize = -1;
    // The statement runs in a child process, so the abort and whatever was started before it stay
    // there. This process keeps a count of 0, and the second check begins from a clean state. The
    // text is a pattern looked for in the child's error output.
    EXPECT_DEATH(SharedSingletonManager::Initialize(2), "DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE was -1");
    SharedSingletonManager::SetDriverFactory(&MakeNoDriver);
    EXPECT_DEATH(SharedSingletonManager::Initialize(2), "dsiDriver");
}

TEST_F(SharedSingletonManagerTest, TheSpillFolderIsPrivateAndNewAtEveryStartUp)
{
    g_encryptSpill = 1;
    // The configured swap folder has to exist beforehand; the start-up makes its private folder
    // inside it but not the parent.
    std::filesystem::create_directories(m_dir + "/swap");
    SharedSingletonManager::Initialize(2);
    const std::string first = N(DSIDriverSingleton::GetChilbertFilePath());
    EXPECT_EQ(0u, first.find(m_dir + "/swap/")) << first;
    EXPECT_EQ('/', first.back());
    // The length is m_dir, then 6 for "/swap/", 36 for the folder's own name and 1 for the closing
    // slash. With an m_dir of 10 characters that makes 53.
    EXPECT_EQ(m_dir.size() + 6 + 36 + 1, first.size()) << first;
    struct stat info;
    ASSERT_EQ(0, stat(first.c_str(), &info));
    // The mask drops the file type bits that st_mode also holds, leaving the permissions:
    // everything for the owner, nothing for group or others.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    // Asking again gives the same folder; a new name comes with a new start-up, not with a new
    // call.
    EXPECT_EQ(first, N(DSIDriverSingleton::GetChilbertFilePath()));
    SharedSingletonManager::Uninitialize();

    Load("");
    SharedSingletonManager::Initialize(2);
    EXPECT_NE(first, N(DSIDriverSingleton::GetChilbertFilePath()));
}

// The engine's swap files keep a private folder of their own inside the
// spill folder; both go when the driver does, after a file that was closed
// and with one still open, and the swap folder itself stays.
TEST_F(SharedSingletonManagerTest, TheSpillFolderGoesWithTheDriver)
{
    std::filesystem::create_directories(m_dir + "/swap");
    for (const bool keepOpen : {false, true})
    {
        SCOPED_TRACE(keepOpen ? "a swap file open" : "the swap file closed");
        SharedSingletonManager::Initialize(2);
        const std::string folder = N(DSIDriverSingleton::GetChilbertFilePath());
        // Held by an AutoPtr so that the file can be closed at a chosen moment, before or after
        // the driver ends.
        Quarn::Support::AutoPtr<Quarn::Support::SwapFile> file(
            new Quarn::Support::SwapFile(DSIDriverSingleton::GetChilbertFilePath(), nullptr));
        const std::string bytes(4096, 's');
        EXPECT_EQ(4096, file->Write(Quarn::Support::ConstBytes{bytes.data(), bytes.size()}));
        // The folder path already ends in a slash, so the name is appended directly. It contains
        // the effective user id.
        EXPECT_TRUE(std::filesystem::is_directory(folder + "quarn-swap-" + std::to_string(geteuid())));
        if (!keepOpen)
        {
            file.Reset();
        }
        SharedSingletonManager::Uninitialize();
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        // With keepOpen the file closes only here, after its folder was removed and the start-up
        // undone, and that must work as well. In the other pass it is already empty.
        file.Reset();
    }
    // is_empty throws for a path that does not exist, so this also shows that the swap folder
    // itself was left in place.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir + "/swap"));
}

// An application that ends without freeing its handles never ends the
// driver: the spill folder goes with the process all the same, with a swap
// file still open in it; a child's end leaves its parent's folder.
TEST_F(SharedSingletonManagerTest, TheSpillFolderGoesWithAProcessThatNeverEndsTheDriver)
{
    // forked where it stands, so that the child's folder is this test's
    GTEST_FLAG_SET(death_test_style, "fast");
    std::filesystem::create_directories(m_dir + "/swap");
    // The child leaves through std::exit, which still runs exit handlers and static destructors,
    // but without Uninitialize. It reports 0 only if all 4096 bytes were written and the swap
    // folder had something in it; otherwise an empty folder afterwards would prove nothing.
    EXPECT_EXIT(
        {
            SharedSingletonManager::Initialize(2);
            // still open at the end, and reachable, so that the leak checker
            // takes it for what it is
            static Quarn::Support::SwapFile* s_file = nullptr;
            s_file = new Quarn::Support::SwapFile(DSIDriverSingleton::GetChilbertFilePath(), nullptr);
            const std::string bytes(4096, 's');
            const bool written = (4096 == s_file->Write(Quarn::Support::ConstBytes{bytes.data(), bytes.size()}));
            std::exit((written && !std::filesystem::is_empty(m_dir + "/swap")) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir + "/swap"));

    // A child of a process that made its folder leaves it to its parent.
    SharedSingletonManager::Initialize(2);
    const std::string folder = N(DSIDriverSingleton::GetChilbertFilePath());
    // The forked child inherits the started system and runs the same exit handling as the one
    // above, yet the folder belongs to the parent and must still be there afterwards.
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    SharedSingletonManager::Uninitialize();
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST_F(SharedSingletonManagerTest, TheVersionLinesReachALogBelowInfo)
{
    Load("LogLevel=2\n");
    SharedSingletonManager::Initialize(2);
    Quarn::Support::ILogger* log = DSIDriverSingleton::GetDriverLog();
    ASSERT_NE(nullptr, log);
    // Level 2 in the settings is LOG_ERROR, and it still holds after the start-up: the version
    // lines got into the log without leaving a lower threshold behind.
    EXPECT_EQ(Quarn::Support::LOG_ERROR, log->GetLogLevel());
    // Read while the driver is still running, so the lines must have reached the file by now and
    // not wait for the log to be closed.
    std::ifstream in(m_dir + "/driver.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("SDK Version: 10.02.12.1000")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find("DSII Version: ")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find("Executing binary located at ")) << text.str();
}

TEST_F(SharedSingletonManagerTest, ALogThatIsOffGetsNoVersionLines)
{
    Load("LogLevel=0\n");
    SharedSingletonManager::Initialize(2);
    // A log object exists even at level 0; what must not appear is the file.
    ASSERT_NE(nullptr, DSIDriverSingleton::GetDriverLog());
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/driver.log"));
}

TEST_F(SharedSingletonManagerTest, StartUpsOverlappingTheLastShutDownFindAWholeSystem)
{
    std::atomic<int> broken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        // Three threads of 30 rounds make 90 start-ups. The count keeps dropping to 0, so one
        // thread's Initialize can meet another's final Uninitialize. Between its own two calls a
        // thread holds a count, and must therefore find the driver and the converter factory in
        // place.
        threads.emplace_back([&] {
            for (int i = 0; i < 30; ++i)
            {
                SharedSingletonManager::Initialize(2);
                if ((nullptr == DSIDriverSingleton::GetInstance())
                    || !Quarn::Support::SingletonWrapperT<Quarn::Support::SqlConverterFactory>::HasInstance())
                {
                    // Added up in an atomic and judged once on the main thread after the joins.
                    ++broken;
                }
                SharedSingletonManager::Uninitialize();
            }
        });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    EXPECT_EQ(0, broken.load());
    EXPECT_EQ(0u, SharedSingletonManager::GetInitCount());
    EXPECT_FALSE(HasStartedObjects());
}

TEST_F(SharedSingletonManagerTest, ASpillFolderThatCannotBeMadeIsAnError)
{
    Load("SWAPFILEPATH=" + m_dir + "/missing/deeper\n");
    // The start-up itself succeeds with the unusable path; the error comes from the first request
    // for the folder.
    SharedSingletonManager::Initialize(2);
    try
    {
        DSIDriverSingleton::GetChilbertFilePath();
        ADD_FAILURE() << "no error";
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_EQ("CannotOpenFile", N(e.GetMessageKeyOrText()));
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        // The first parameter starts with the path that was asked for, so the message names the
        // setting at fault.
        EXPECT_EQ(0u, N(e.GetParameterTexts()[0]).find(m_dir + "/missing/deeper"));
    }
    // Missing parents are not created on the way to the error.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/missing"));
}
