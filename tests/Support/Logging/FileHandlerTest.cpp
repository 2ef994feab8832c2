// Rotating log file: the series it leaves on disk after each rotation, with
// and without copies already there, and with copies missing in the middle;
// a missing folder made once, and a file that cannot be opened tried once.
#include "../PlatformAbstraction/FileTestHelpers.h"

#include "Support/Logging/FileHandler.h"

#include <algorithm>
#include <cstdarg>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Quarn::Support;
using namespace QuarnFileTest;

namespace
{
    // Pairs one Retain with one Release for the length of a scope, so a test that an ASSERT ends
    // early still gives its reference back. The helpers take the raw m_handler, which keeps a
    // second owner from coming into being.
    struct HandlerRef
    {
        explicit HandlerRef(FileHandler* in_handler) : m_handler(in_handler) { m_handler->Retain(); }
        ~HandlerRef() { m_handler->Release(); }
        FileHandler* operator->() const { return m_handler; }
        FileHandler* m_handler;
    };

    // Packs the variadic arguments into the va_list that WriteFormattedLine takes. The result
    // waits in ok because va_end must run before the function returns.
    bool Line(FileHandler* io_handler, const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        const bool ok = io_handler->WriteFormattedLine(in_format, args, false);
        va_end(args);
        return ok;
    }

    // Bare names keep the expected lists independent of where the temporary folder lies.
    // directory_iterator promises no order, hence the sort; digits come before letters, which puts
    // driver.1.log ahead of driver.log.
    std::vector<std::string> Files(const TempFolder& in_dir)
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(in_dir.Dir()))
        {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // 100 bytes per line (98 and CR LF): a limit of 100 rotates after every line.
    bool Rotate(FileHandler* io_handler, char in_tag)
    {
        // The tag is the first byte of the line, so byte 0 of a copy tells which write filled it.
        // The temporary string lives until the call has returned, so its c_str stays valid.
        return Line(io_handler, "%c%s", in_tag, std::string(97, '.').c_str());
    }
}

TEST(FileHandler, SeriesOfThree)
{
    TempFolder dir;
    // A count of 3 covers the live file and two copies.
    HandlerRef h(new FileHandler(dir.WPath("driver.log"), 100, 3));
    ASSERT_TRUE(h->CanWrite());
    ASSERT_TRUE(Rotate(h.m_handler, 'A'));
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.log"}), Files(dir));
    // Rotation belongs to the write that reaches the limit: after one line of 100 bytes the live
    // file is already new and empty.
    EXPECT_EQ("", ReadBytes(dir.Path("driver.log")));
    Rotate(h.m_handler, 'B');
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.log"}), Files(dir));
    // The series is full, so A in driver.2.log is dropped, B moves from 1 to 2 and C becomes 1:
    // the names stay while the contents shift.
    Rotate(h.m_handler, 'C');
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.log"}), Files(dir));
    EXPECT_EQ('C', ReadBytes(dir.Path("driver.1.log"))[0]);
    EXPECT_EQ('B', ReadBytes(dir.Path("driver.2.log"))[0]);
    Line(h.m_handler, "short");
    EXPECT_EQ("short\r\n", ReadBytes(dir.Path("driver.log")));
}

TEST(FileHandler, PlantedLinksAndOthersFilesAreRefusedAndLeftAsTheyWere)
{
    TempFolder dir;
    // Read again after the loop: a handler that followed the link and wrote would have changed
    // this file.
    const std::string target = dir.Path("target.txt");
    WriteBytes(target, "22 bytes of the owner\n");
    struct Plant
    {
        const char* m_name;
        std::function<void(const std::string&)> m_make;
        const char* m_reason;
    };
    std::vector<Plant> plants = {
        {"link.log", [&](const std::string& p) { std::filesystem::create_symlink(target, p); },
         "a symbolic link stands at its name"},
        {"open.log",
         [](const std::string& p) {
             // The chmod that follows sets exactly 0666; a mode given at creation would be cut
             // down by the umask.
             WriteBytes(p, "planted\n");
             ::chmod(p.c_str(), 0666);
         },
         "other users can write it"},
        {"fifo.log", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "it is not a regular file"},
    };
    // Giving a file to another user takes root, so this plant joins the list only then.
    if (0 == ::geteuid())
    {
        plants.push_back({"theirs.log",
                          [](const std::string& p) {
                              WriteBytes(p, "planted\n");
                              ASSERT_EQ(0, ::chown(p.c_str(), 65534, 65534));
                          },
                          "it belongs to another user"});
    }
    for (const Plant& plant : plants)
    {
        const std::string path = dir.Path(plant.m_name);
        plant.m_make(path);
        // Opening a FIFO for reading blocks until a writer comes, so its content is not read. For
        // the link, this reads the target through it.
        const std::string before = std::filesystem::is_fifo(path) ? std::string() : ReadBytes(path);
        HandlerRef h(new FileHandler(dir.WPath(plant.m_name), 100, 3));
        EXPECT_FALSE(h->CanWrite()) << plant.m_name;
        EXPECT_FALSE(Line(h.m_handler, "a line")) << plant.m_name;
        EXPECT_NE(std::string::npos, h->GetFailure().GetAsAnsiString(ENC_UTF8).find(plant.m_reason))
            << plant.m_name << ": " << h->GetFailure().GetAsAnsiString(ENC_UTF8);
        if (!std::filesystem::is_fifo(path))
        {
            EXPECT_EQ(before, ReadBytes(path)) << plant.m_name;
        }
    }
    EXPECT_EQ("22 bytes of the owner\n", ReadBytes(target));
    // The user's own file is still appended to.
    WriteBytes(dir.Path("own.log"), "before\n");
    HandlerRef own(new FileHandler(dir.WPath("own.log"), 0, 3));
    EXPECT_TRUE(Line(own.m_handler, "after"));
    EXPECT_EQ("before\nafter\r\n", ReadBytes(dir.Path("own.log")));
}

TEST(FileHandler, CountOneAndNoLimit)
{
    TempFolder dir;
    {
        // With a count of 1 there is no copy to move the line to, so rotation leaves an empty live
        // file and the line is gone.
        HandlerRef h(new FileHandler(dir.WPath("one.log"), 100, 1));
        Rotate(h.m_handler, 'A');
        EXPECT_EQ((std::vector<std::string>{"one.log"}), Files(dir));
        EXPECT_EQ("", ReadBytes(dir.Path("one.log")));
    }
    TempFolder dir2;
    HandlerRef h(new FileHandler(dir2.WPath("big.log"), 0, 3));
    // At a limit of 100 these five lines would rotate five times; a limit of 0 turns rotation off,
    // and all 500 bytes stay in one file.
    for (int i = 0; i < 5; ++i)
    {
        Rotate(h.m_handler, 'A');
    }
    EXPECT_EQ((std::vector<std::string>{"big.log"}), Files(dir2));
    EXPECT_EQ(500u, ReadBytes(dir2.Path("big.log")).size());
    // The constructor throws before a HandlerRef exists, so no Release follows.
    EXPECT_FILE_THROW(HandlerRef(new FileHandler(dir2.WPath("x.log"), 1, 0)), "InvalidArgument");
}

TEST(FileHandler, FindsCopiesAlreadyThere)
{
    TempFolder dir;
    WriteBytes(dir.Path("driver.log"), "old live\r\n");
    WriteBytes(dir.Path("driver.1.log"), "old copy\r\n");
    // Near misses of the copy pattern: no number in the middle, another extension, another stem.
    // Rotation must leave them in place.
    for (const char* other : {"driver.x.log", "driver.1.txt", "other.1.log"})
    {
        WriteBytes(dir.Path(other), "keep");
    }
    HandlerRef h(new FileHandler(dir.WPath("driver.log"), 100, 3));
    // The live file already holds 10 bytes, so this line takes it to 110, and the copy it becomes
    // begins with the old text.
    Rotate(h.m_handler, 'A');
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.1.txt", "driver.2.log", "driver.log", "driver.x.log",
                                        "other.1.log"}),
              Files(dir));
    EXPECT_EQ("old copy\r\n", ReadBytes(dir.Path("driver.2.log")));
    EXPECT_EQ("old live\r\n", ReadBytes(dir.Path("driver.1.log")).substr(0, 10));
}

TEST(FileHandler, MissingCopiesDoNotStopLogging)
{
    TempFolder dir;
    WriteBytes(dir.Path("driver.log"), "");
    // With a count of 5 the copies run from 1 to 4, so number 7 lies outside the series and is
    // neither moved nor removed.
    WriteBytes(dir.Path("driver.7.log"), "seven");
    HandlerRef h(new FileHandler(dir.WPath("driver.log"), 100, 5));
    Rotate(h.m_handler, 'A');
    // The series is taken as full (4); the missing 4, 3, 2 and 1 are skipped.
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.7.log", "driver.log"}), Files(dir));
    EXPECT_TRUE(h->CanWrite());
    EXPECT_EQ("seven", ReadBytes(dir.Path("driver.7.log")));

    // A copy removed from the middle of a full series later on.
    Rotate(h.m_handler, 'B');
    Rotate(h.m_handler, 'C');
    std::filesystem::remove(dir.Path("driver.2.log"));
    // Before this write 1 holds C and 3 holds A. The shift runs from the top: A goes to 4, the
    // missing 2 is skipped, C goes to 2, and D becomes 1.
    Rotate(h.m_handler, 'D');
    EXPECT_TRUE(Line(h.m_handler, "still logging"));
    EXPECT_EQ("still logging\r\n", ReadBytes(dir.Path("driver.log")));
    EXPECT_EQ('D', ReadBytes(dir.Path("driver.1.log"))[0]);
    EXPECT_EQ('C', ReadBytes(dir.Path("driver.2.log"))[0]);
    EXPECT_EQ('A', ReadBytes(dir.Path("driver.4.log"))[0]);
}

TEST(FileHandler, CannotOpen)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.Path("adir"));
    // A directory at the log's own name makes the open fail whatever rights the user has.
    HandlerRef h(new FileHandler(dir.WPath("adir"), 100, 2));
    EXPECT_FALSE(h->CanWrite());
    EXPECT_FALSE(Line(h.m_handler, "x"));
}

TEST(FileHandler, AMissingFolderIsMadeOnce)
{
    TempFolder dir;
    HandlerRef h(new FileHandler(dir.WPath("logs/driver.log"), 0, 1));
    EXPECT_TRUE(Line(h.m_handler, "first"));
    EXPECT_TRUE(h->GetFailure().IsNull());
    EXPECT_EQ("first\r\n", ReadBytes(dir.Path("logs/driver.log")));
}

TEST(FileHandler, AFolderThatCannotBeMadeFailsOnce)
{
    TempFolder dir;
    // Two levels are missing here, against one in the test above. Only the last folder is tried,
    // so its creation fails for want of a parent.
    HandlerRef h(new FileHandler(dir.WPath("gone/logs/driver.log"), 0, 1));
    EXPECT_FALSE(h->CanWrite());
    EXPECT_FALSE(Line(h.m_handler, "dropped"));
    const std::string failure = h->GetFailure().GetAsAnsiString(ENC_UTF8);
    EXPECT_NE(std::string::npos, failure.find(dir.Path("gone/logs/") + ": ")) << failure;
    EXPECT_NE(std::string::npos, failure.find("No such file or directory")) << failure;
    // Not tried again for each line, even once the folder is there.
    std::filesystem::create_directories(dir.Path("gone/logs"));
    // A new attempt would now succeed, so a false result shows that the first failure is
    // remembered.
    EXPECT_FALSE(Line(h.m_handler, "dropped"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("gone/logs/driver.log")));
}
