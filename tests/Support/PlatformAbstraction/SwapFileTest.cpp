// Swap files: the process-wide budget across files, the reservations of
// reads, writes and extensions, and the private, exclusive file names.
#include "FileTestHelpers.h"

#include "Support/PlatformAbstraction/SwapFile.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quarn::Support;
using namespace QuarnFileTest;

// Every test starts and ends with no swap in use and no limit.
class SwapFileTest : public ::testing::Test
{
protected:
        void SetUp() override
        {
            ASSERT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
            SwapFile::SetSwapFileLimit(0);
        }
        void TearDown() override
        {
            SwapFile::SetSwapFileLimit(0);
            EXPECT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
        }
        TempFolder m_dir;
        quarn_wstring Dir() const { return quarn_wstring(m_dir.Dir().c_str()); }
};

TEST_F(SwapFileTest, LimitHoldsAcrossFiles)
{
    SwapFile::SetSwapFileLimit(1000);
    SwapFile a(Dir(), nullptr);
    SwapFile b(Dir(), nullptr);
    EXPECT_EQ(600, a.Extend(600));
    EXPECT_EQ(600u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_FILE_THROW(b.Extend(500), "SwapLimitErr");
    EXPECT_EQ(600u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(0u, b.GetReservedSize());
    EXPECT_FILE_THROW(SwapFile::SetSwapFileLimit(599), "InvalidArgument");
    a.Close();
    a.Close();  // gives back only once
    EXPECT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(500, b.Extend(500));
    EXPECT_EQ(500, b.GetPosition());
    EXPECT_EQ(500u, SwapFile::GetUsedSwapDiskSize());
    SwapFile::SetSwapFileLimit(0);

    // Writes past the budget are refused too, leaving the counters as they were.
    SwapFile::SetSwapFileLimit(600);
    SwapFile c(Dir(), nullptr);
    std::string bytes(200, 'w');
    EXPECT_FILE_THROW(c.Write(ConstBytes{bytes.data(), bytes.size()}), "SwapLimitErr");
    EXPECT_EQ(500u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(100, c.Write(ConstBytes{bytes.data(), 100}));
    EXPECT_EQ(600u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, WritesReadsAndExtensionsReserve)
{
    SwapFile f(Dir(), nullptr);
    const std::string bytes(100, 'x');
    EXPECT_EQ(100, f.Write(ConstBytes{bytes.data(), bytes.size()}));
    EXPECT_EQ(100u, f.GetReservedSize());
    f.Seek(50, DIRECTION_FROM_START);
    EXPECT_EQ(100, f.Write(ConstBytes{bytes.data(), bytes.size()}));  // 50 within, 50 beyond
    EXPECT_EQ(150u, f.GetReservedSize());
    EXPECT_EQ(150, f.Extend(150));
    EXPECT_EQ(150u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(-1, f.Extend(10));
    EXPECT_EQ(-1, f.Extend(-1));
    f.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW(f.Extend(10), "BinaryFileExtendTooSmall");
    f.SetErrorMode(ERRORMODE_RETURN);

    f.Seek(0, DIRECTION_FROM_START);
    char buffer[200];
    EXPECT_EQ(150, f.Read(MutableBytes{buffer, 150}));
    EXPECT_EQ(150u, f.GetReservedSize());
    // Reading at the end finds nothing and gives the excess back.
    EXPECT_EQ(0, f.Read(MutableBytes{buffer, 50}));
    EXPECT_EQ(150u, f.GetReservedSize());
    EXPECT_FALSE(f.ReOpen(OPENMODE_READONLY));
    f.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW(f.ReOpen(OPENMODE_READONLY), "CannotReopenSwapFile");
    f.Clear();
    EXPECT_EQ(0u, f.GetReservedSize());
    EXPECT_EQ(0, f.GetPosition());
}

// The statistics count the bytes handed to the disk (rewrites too) and the
// most the swap files held at once, across files, from the last reset.
TEST_F(SwapFileTest, StatisticsCountBytesWrittenAndThePeakHeld)
{
    SwapFile::ResetSwapStatistics();
    const std::string bytes(100, 's');
    {
        SwapFile a(Dir(), nullptr);
        SwapFile b(Dir(), nullptr);
        EXPECT_EQ(100, a.Write(ConstBytes{bytes.data(), bytes.size()}));
        a.Seek(0, DIRECTION_FROM_START);
        EXPECT_EQ(100, a.Write(ConstBytes{bytes.data(), bytes.size()}));
        EXPECT_EQ(60, b.Write(ConstBytes{bytes.data(), 60}));
        EXPECT_EQ(500, b.Extend(500));
        const SwapFile::Statistics held = SwapFile::GetSwapStatistics();
        EXPECT_EQ(260u, held.m_bytesWritten);
        EXPECT_EQ(600u, held.m_peakDiskSize);
        b.Clear();
        EXPECT_EQ(600u, SwapFile::GetSwapStatistics().m_peakDiskSize);
        SwapFile::ResetSwapStatistics();
        EXPECT_EQ(0u, SwapFile::GetSwapStatistics().m_bytesWritten);
        EXPECT_EQ(100u, SwapFile::GetSwapStatistics().m_peakDiskSize);
    }
    EXPECT_EQ(100u, SwapFile::GetSwapStatistics().m_peakDiskSize);
}

// A write after a seek past the end makes the gap part of the file and of
// its account, as a file system does; it used to end the process.
TEST_F(SwapFileTest, AWritePastTheEndAccountsForTheGap)
{
    SwapFile f(Dir(), nullptr);
    const std::string bytes(100, 'g');
    EXPECT_EQ(1000, f.Seek(1000, DIRECTION_FROM_START));
    char buffer[10];
    EXPECT_EQ(0, f.Read(MutableBytes{buffer, sizeof(buffer)}));
    EXPECT_EQ(0u, f.GetReservedSize());
    EXPECT_EQ(100, f.Write(ConstBytes{bytes.data(), bytes.size()}));
    EXPECT_EQ(1100u, f.GetReservedSize());
    EXPECT_EQ(1100u, SwapFile::GetUsedSwapDiskSize());
    f.Flush();
    EXPECT_EQ(1100, static_cast<quarn_int64>(f.GetSize()));
    EXPECT_EQ(1050, f.Seek(1050, DIRECTION_FROM_START));
    EXPECT_EQ(10, f.Read(MutableBytes{buffer, 10}));

    // The limit counts the gap too.
    SwapFile::SetSwapFileLimit(1500);
    EXPECT_EQ(2000, f.Seek(2000, DIRECTION_FROM_START));
    f.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW(f.Write(ConstBytes{bytes.data(), 1}), "SwapLimitErr");
    EXPECT_EQ(1100u, f.GetReservedSize());
    SwapFile::SetSwapFileLimit(0);
}

namespace
{
    /// Files of the process may hold at most 60 bytes while it lives; a write
    /// past that is refused by the system (EFBIG) instead of ending the process.
    class SixtyByteFiles
    {
    public:
        SixtyByteFiles()
        {
            getrlimit(RLIMIT_FSIZE, &m_saved);
            struct rlimit small = m_saved;
            small.rlim_cur = 60;
            m_previous = signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~SixtyByteFiles()
        {
            setrlimit(RLIMIT_FSIZE, &m_saved);
            signal(SIGXFSZ, m_previous);
        }
        SixtyByteFiles(const SixtyByteFiles&) = delete;
        SixtyByteFiles& operator=(const SixtyByteFiles&) = delete;

    private:
        struct rlimit m_saved;
        void (*m_previous)(int);
    };
}

TEST_F(SwapFileTest, ShortWriteGivesTheUnusedPartBack)
{
    SwapFile f(Dir(), nullptr);
    setvbuf(f.GetStream(), nullptr, _IONBF, 0);
    const std::string bytes(100, 's');
    quarn_int64 written = 0;
    {
        SixtyByteFiles limit;
        written = f.Write(ConstBytes{bytes.data(), bytes.size()});
    }
    EXPECT_EQ(60, written);
    EXPECT_EQ(60u, f.GetReservedSize());
    EXPECT_EQ(60u, SwapFile::GetUsedSwapDiskSize());
}

// The system refuses a write (here the file size limit, in use a full disk):
// the error names the swap folder and gives the system's reason.
TEST_F(SwapFileTest, ARefusedWriteIsTheSwapFoldersErrorWithTheSystemsReason)
{
    SwapFile f(Dir(), nullptr);
    f.SetErrorMode(ERRORMODE_THROW);
    setvbuf(f.GetStream(), nullptr, _IONBF, 0);
    const std::string bytes(60, 's');
    quarn_int64 written = 0;
    std::vector<std::string> caught;
    {
        SixtyByteFiles limit;
        written = f.Write(ConstBytes{bytes.data(), bytes.size()});
        caught = CaughtError([&] { f.Write(ConstBytes{bytes.data(), 10}); });
    }
    EXPECT_EQ(60, written);
    EXPECT_EQ((std::vector<std::string>{"SwapFolderIOErr", m_dir.Dir(), "written", "File too large"}), caught);
    EXPECT_EQ(60u, f.GetReservedSize());
    EXPECT_EQ(60u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, PrivateRandomNames)
{
    quarn_wstring first;
    {
        SwapFile f(Dir(), nullptr);
        first = f.GetName();
        const std::string name = Utf8(first);
        const std::string folder = m_dir.Path("quarn-swap-" + std::to_string(geteuid()));
        ASSERT_EQ(folder + "/", name.substr(0, folder.size() + 1));
        EXPECT_EQ(".tmp", name.substr(name.size() - 4));
        EXPECT_EQ(folder.size() + 1 + 36 + 4, name.size());
        struct stat st;
        ASSERT_EQ(0, stat(folder.c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777);
        // Already gone from the folder while open.
        EXPECT_FALSE(std::filesystem::exists(name));
        SwapFile g(Dir(), nullptr);
        EXPECT_NE(first, g.GetName());
    }
    // A swap folder that others may write to is refused.
    chmod(m_dir.Path("quarn-swap-" + std::to_string(geteuid())).c_str(), 0777);
    EXPECT_FILE_THROW(SwapFile(Dir(), nullptr), "CannotOpenFile");
}

// The private folder goes only when nothing is left in it.
TEST_F(SwapFileTest, OnlyAnEmptyPrivateFolderIsRemoved)
{
    {
        SwapFile f(Dir(), nullptr);
    }
    const std::string folder = m_dir.Path("quarn-swap-" + std::to_string(geteuid()));
    WriteBytes(folder + "/kept", "k");
    SwapFile::RemovePrivateSwapDirectory(Dir());
    EXPECT_EQ("k", ReadBytes(folder + "/kept"));
    std::filesystem::remove(folder + "/kept");
    SwapFile::RemovePrivateSwapDirectory(Dir());
    EXPECT_FALSE(std::filesystem::exists(folder));
    SwapFile::RemovePrivateSwapDirectory(Dir());
    EXPECT_TRUE(std::filesystem::exists(m_dir.Dir()));
}

TEST_F(SwapFileTest, DefaultFolderIsTheDriverWideSwapFolder)
{
    const char* saved = getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", m_dir.Dir().c_str(), 1);
    std::string name;
    {
        SwapFile f(nullptr);
        name = Utf8(f.GetName());
    }
    if (saved)
    {
        setenv("TMPDIR", savedValue.c_str(), 1);
    }
    else
    {
        unsetenv("TMPDIR");
    }
    EXPECT_EQ(m_dir.Path("quarn-swap-" + std::to_string(geteuid())) + "/", name.substr(0, name.size() - 40));
}

TEST(SwapFileDeathTest, BrokenAccountingEnds)
{
    // forked where it stands: a child run again from the start would make a
    // folder of its own and die with it left behind
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder dir;
    EXPECT_DEATH(
        {
            SwapFile f(quarn_wstring(dir.Dir().c_str()), nullptr);
            f.ReserveSpace(-1);
        },
        "trying to assign a negative number to an unsigned type");
    EXPECT_DEATH(
        {
            SwapFile f(quarn_wstring(dir.Dir().c_str()), nullptr);
            f.FreeSpace(1);
        },
        "in_size\\(1\\) > m_fileSize\\(0\\)");
}
