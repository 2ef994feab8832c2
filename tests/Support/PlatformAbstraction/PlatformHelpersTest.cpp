// Byte renderings, the library location, relative paths, and the re-entrant lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"

namespace QuarnPlatformHelpersTest {

using namespace Quarn::Support;

// These tests cover hexadecimal and bit renderings of bytes, the path of the running module, the
// test for relative paths, and a lock that its owner may enter again. The module path is compared
// with what Linux reports for the running process, and the lock is tried from a second thread.
std::string Utf8(const quarn_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

TEST(PlatformHelpersTest, RendersBytesAsHexAndBits)
{
    const unsigned char bytes[] = {0x01, 0xAB};
    char hex[5] = {};
    // The last argument reverses the order of whole bytes; the two digits within a byte keep
    // theirs.
    BinaryToHexString(bytes, 2, hex, false);
    EXPECT_STREQ("01AB", hex);
    BinaryToHexString(bytes, 2, hex, true);
    EXPECT_STREQ("AB01", hex);
    // Eight digits and a NUL. The array starts uninitialised, so the NUL must come from the call.
    char bits[9];
    ByteToBinaryString(0xA5, bits);
    EXPECT_STREQ("10100101", bits);
    ByteToBinaryString(0x00, bits);
    EXPECT_STREQ("00000000", bits);
}

TEST(PlatformHelpersTest, ModuleLocationIsTheFileHoldingThisCode)
{
    // Linked statically, the code lives in the test program itself.
    char self[4096];
    // readlink writes no NUL, so one byte is held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string path = Utf8(GetModulePath());
    EXPECT_EQ(std::string(self), path);
    const std::string directory = Utf8(GetModuleDirectory());
    // The directory keeps its final slash, so what follows it in the path must be a bare file
    // name.
    EXPECT_EQ('/', directory.back());
    EXPECT_EQ(path.substr(0, directory.size()), directory);
    EXPECT_EQ(std::string::npos, path.find('/', directory.size()));
}

TEST(PlatformHelpersTest, RelativePaths)
{
    struct Case
    {
        const char* path;
        bool relative;
    };
    // Only a leading slash makes a path absolute; the empty path counts as relative.
    for (const Case& c : {Case{"", true}, Case{"./x", true}, Case{"../x", true}, Case{".hidden", true},
                          Case{"x/y", true}, Case{"/etc/quarn", false}, Case{"/", false}})
    {
        EXPECT_EQ(c.relative, IsRelativePath(quarn_string(c.path))) << c.path;
        EXPECT_EQ(c.relative, IsRelativePath(quarn_wstring(c.path))) << c.path;
    }
}

TEST(CriticalSectionTest, OwnerMayEnterAgainAndOthersWait)
{
    CriticalSection section;
    std::atomic<bool> otherEntered{false};
    // Declared outside the block so that join runs after both locks are released; joining inside
    // would wait forever.
    std::thread other;
    {
        CriticalSectionLock outer(section);
        CriticalSectionLock inner(section);
        other = std::thread([&] {
            CriticalSectionLock lock(section);
            otherEntered = true;
        });
        // The other thread cannot enter while this one holds the lock twice.
        usleep(20000);
        EXPECT_FALSE(otherEntered);
        // One Leave lowers the depth from two to one, which keeps the other thread out. Enter
        // restores the depth for the two destructors.
        section.Leave();
        section.Enter();
        EXPECT_FALSE(otherEntered);
    }
    // Left as often as entered: the other thread gets in.
    other.join();
    EXPECT_TRUE(otherEntered);
}

} // namespace QuarnPlatformHelpersTest
