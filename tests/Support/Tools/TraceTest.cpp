// The low-level trace: the "TR4CE" syntax, the file it writes, the line
// format with each flag, errno preservation, stacks, dumps and the throw
// trace.  Every case runs in a fresh process (the variable is read once).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>
#include <regex>
#include <sys/stat.h>
#include <thread>

#include "Tools/TracedProcess.h"
#include "quarn_alloc.h"
#include "quarn_trace.h"

namespace QuarnTraceTest {

using QuarnTestTrace::FileExists;
using QuarnTestTrace::ReadFile;
using QuarnTestTrace::RemoveOldFile;
using QuarnTestTrace::TraceFilePath;

// Passes any format through the trace, the empty one included.
void TraceFormat(int in_level, const char* in_func, const char* in_format, ...)
{
    std::va_list args;
    va_start(args, in_format);
    // The line number 77 and the file Origin.cpp are fixed here, so cases that go through this
    // helper expect ":77" and, where source names are shown, "Origin.cpp".
    Quarn::quarn_trace_va(in_level, in_func, "/src/dir/Origin.cpp", 77, in_format, args);
    va_end(args);
}

// The lines of a text, each without its "\n".
std::vector<std::string> Lines(const std::string& in_text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The condition both finds the next "\n" and stores its position, and the step then skips that
    // character. "a\n\nb" gives "a" and an empty line here, and "b" is left for the check below.
    for (std::size_t end; std::string::npos != (end = in_text.find('\n', start)); start = end + 1)
    {
        lines.push_back(in_text.substr(start, end - start));
    }
    // Text after the last "\n" counts as a line, so an unfinished trace line is still seen. A text
    // that ends in "\n" adds no empty entry, which keeps the exact line counts in the tests right.
    if (start < in_text.size())
    {
        lines.push_back(in_text.substr(start));
    }
    return lines;
}

TEST(TraceTest, WritesItsFileWithTheLineFormatAndLevelFilter)
{
    const std::string base = TraceFilePath("levels");
    // The trace adds ".log" to a name without that extension, so the file to look for differs from
    // the name given in the variable.
    const std::string file = base + ".log";
    // The trace appends to an existing file, so lines left by an earlier run would upset the count
    // and the indexes below.
    RemoveOldFile(file);
    // The 3 is the highest level written. With "n" the lines end after their text, without thread
    // or source name, so whole lines can be compared.
    QUARN_RUN_TRACED("3n:" + base, "", {
        Quarn::quarn_trace(1, "void Quarn::Support::Widget::Render(int) const", "a/b/Widget.cpp", 42,
                           "hello %d", 7);
        Quarn::quarn_trace(3, "Quarn::Level3", "x.cpp", 1, "at the level");
        Quarn::quarn_trace(4, "Quarn::Level4", "x.cpp", 1, "above the level");
        Quarn::quarn_trace(1, "`anonymous-namespace'::quarn_abort_impl", "x.cpp", 2, "anonymous");
        Quarn::quarn_trace(1, "void {anonymous}::Helper()", "x.cpp", 3, "gcc anonymous");
        Quarn::quarn_trace(1, nullptr, nullptr, 4, "no name");
        errno = ENOENT;
        Quarn::quarn_trace(1, "Quarn::Open", "x.cpp", 5, "open failed: ");
        const int after = errno;
        Quarn::quarn_trace(1, "Quarn::Errno", "x.cpp", 6, "errno after: %d", after);
        TraceFormat(1, "Quarn::Empty", "");
        TraceFormat(1, "Quarn::AfterEmpty", "next");
    });

    ASSERT_TRUE(FileExists(file));
    struct stat info;
    ASSERT_EQ(0, stat(file.c_str(), &info));
    // The mask keeps only the permission bits; the trace file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    const std::vector<std::string> lines = Lines(ReadFile(file));
    // Ten calls make nine lines: the level 4 call is dropped, the empty format shares its line
    // with the next call, and the opening line is added (10 - 1 - 1 + 1).
    ASSERT_EQ(9u, lines.size()) << ReadFile(file);
    // The first line shows wall clock and thread, never the source file.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Quarn::_quarn_trace_check:[0-9]+\tStarting to trace with "
                                                      "TR4CE=\"3n:.*levels\" from PID=[0-9]+\t [0-9]{2}:[0-9]{2}:"
                                                      "[0-9]{2} #[0-9A-F]{4}")))
        << lines[0];
    // The return type, the parameter list and the trailing const are cut from the signature, which
    // leaves the qualified name.
    EXPECT_EQ("Quarn::Support::Widget::Render:42\thello 7", lines[1]);
    EXPECT_EQ("Quarn::Level3:1\tat the level", lines[2]);
    // Both spellings of an anonymous namespace, this one and the braced one below, are removed and
    // leave only the leading "::".
    EXPECT_EQ("::quarn_abort_impl:2\tanonymous", lines[3]);
    EXPECT_EQ("::Helper:3\tgcc anonymous", lines[4]);
    // A null function name is written as "?", and the null file name passed with it does no harm
    // here.
    EXPECT_EQ("?:4\tno name", lines[5]);
    // The message ends in ": ", and the trace completes it with the symbolic name of the current
    // errno.
    EXPECT_EQ("Quarn::Open:5\topen failed: ENOENT", lines[6]);
    // The value 2 is ENOENT, stored right after the previous trace call, so that call left errno
    // as it found it.
    EXPECT_EQ("Quarn::Errno:6\terrno after: 2", lines[7]);
    // The empty format writes name, line and fields but no line end.
    EXPECT_EQ("Quarn::Empty:77\tQuarn::AfterEmpty:77\tnext", lines[8]);
}

TEST(TraceTest, KeepsALogExtensionAndAppendsToTheFile)
{
    const std::string file = TraceFilePath("named.log");
    RemoveOldFile(file);
    // The doubled extension is removed as well, because a leftover file of that name would fail
    // the check that none is created.
    RemoveOldFile(file + ".log");
    QUARN_RUN_TRACED("2:" + file, "", { Quarn::quarn_trace(2, "F", "/x/y/Source.cpp", 9, "first"); });
    // This is a second process with the same file. It must add to what the first one wrote, so
    // both texts are looked for afterwards, in that order.
    QUARN_RUN_TRACED("2:" + file, "", { Quarn::quarn_trace(2, "F", "/x/y/Source.cpp", 9, "second"); });
    EXPECT_FALSE(FileExists(file + ".log"));
    const std::string text = ReadFile(file);
    // Without "n" the source name follows the text, reduced from "/x/y/Source.cpp" to its last
    // part.
    EXPECT_NE(std::string::npos, text.find("F:9\tfirst Source.cpp\n")) << text;
    EXPECT_NE(std::string::npos, text.find("F:9\tsecond Source.cpp\n")) << text;
    EXPECT_LT(text.find("first"), text.find("second"));
}

TEST(TraceTest, LevelWithoutFileGoesToStandardErrorWithSourceNames)
{
    // A level with no colon and path selects standard error, so the expected text is matched there
    // and no file is read.
    QUARN_RUN_TRACED("2", "Starting to trace with TR4CE=\"2\".*\nQuarn::F:77\tto stderr Origin\\.cpp\n", {
        TraceFormat(2, "Quarn::F", "to stderr");
        TraceFormat(3, "Quarn::F", "not shown");
    });
}

TEST(TraceTest, UnsetOrZeroWritesNothing)
{
    const std::string base = TraceFilePath("off");
    RemoveOldFile(base + ".log");
    // The anchors at both ends make any further output on standard error fail the match. The only
    // line allowed is the one this statement prints itself.
    QUARN_RUN_TRACED("0:" + base, "^level=0 word=0\n$", {
        Quarn::quarn_trace(1, "F", "x.cpp", 1, "nothing");
        Quarn::quarn_tstack(1, "F", "x.cpp", 1);
        std::fprintf(stderr, "level=%d word=%u\n", Quarn::quarn_trace_level(), Quarn::quarn_trace_word());
    });
    EXPECT_FALSE(FileExists(base + ".log"));

    // The macro always sets the variable, so the unset case is spelled out by hand and has to
    // choose the re-executing style itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv("TR4CE");
            Quarn::quarn_trace(1, "F", "x.cpp", 1, "nothing");
            std::fprintf(stderr, "level=%d word=%u\n", Quarn::quarn_trace_level(), Quarn::quarn_trace_word());
            std::fflush(nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^level=0 word=0\n$");
}

TEST(TraceTest, FlagsAddTheirFieldsInOrder)
{
    const std::string base = TraceFilePath("flags");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("3Tstplf:" + base, "", { Quarn::quarn_trace(1, "Quarn::F", "/d/Origin.cpp", 3, "x"); });
    const std::vector<std::string> lines = Lines(ReadFile(base + ".log"));
    ASSERT_EQ(2u, lines.size());
    // After the text come one tab and the fields, parted by blanks: wall clock, the "@" stamp with
    // five decimals, thread, process and source name.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Quarn::F:3\tx\t [0-9]{2}:[0-9]{2}:[0-9]{2} @[0-9]+\\.[0-9]{5} "
                                                      "#[0-9A-F]{4} pid:[0-9]+ Origin\\.cpp")))
        << lines[1];
}

TEST(TraceTest, StackAndThrowTraceListFramesAndModules)
{
    const std::string base = TraceFilePath("stack");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("1t:" + base, "", {
        Quarn::quarn_trace_throwing("Quarn::Thrower", "t.cpp", 8, "std::bad_alloc()");
    });
    const std::string text = ReadFile(base + ".log");
    const std::vector<std::string> lines = Lines(text);
    // The count guards the fixed indexes 1 to 3 used below; the number of frames and modules
    // varies, so it is only a lower bound.
    ASSERT_GE(lines.size(), 6u) << text;
    // Comparing the position with 0 tests for a prefix, since the thread number after "#" differs
    // from run to run.
    EXPECT_EQ(0u, lines[1].find("Quarn::Thrower:8\tThrowing: std::bad_alloc()\t #")) << lines[1];
    EXPECT_EQ(0u, lines[2].find("Quarn::Thrower:8\tCurrent stack trace:\t #")) << lines[2];
    // Addresses are padded to 16 hex digits. What stands between the address and the thread field
    // depends on the symbols found, so it is left open.
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("\tat 0x[0-9A-F]{16}.* #[0-9A-F]{4}"))) << lines[3];
    EXPECT_NE(std::string::npos, text.find("Modules loaded in current process:"));
    // The module name is that of the test executable, so renaming the binary means changing this
    // text too.
    EXPECT_NE(std::string::npos, text.find("\tName:\"support_tests\" Path:\""));
    EXPECT_NE(std::string::npos, text.find("<END OF MODULE LIST> #"));
}

TEST(TraceTest, AllocationFailureIsTracedBeforeItIsThrown)
{
    const std::string base = TraceFilePath("alloc");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("1n:" + base, "", {
        try
        {
            (void)Quarn::MALLOC(SIZE_MAX / 2);
        }
        catch (const std::bad_alloc&)
        {
            // This line can appear only if the exception really reaches the caller after the
            // failure was traced.
            Quarn::quarn_trace(1, "Quarn::Caught", "x.cpp", 1, "caught");
        }
    });
    const std::string text = ReadFile(base + ".log");
    EXPECT_NE(std::string::npos, text.find("Quarn::MALLOC:")) << text;
    EXPECT_NE(std::string::npos, text.find("\tThrowing: std::bad_alloc()\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Quarn::Caught:1\tcaught\n")) << text;
}

TEST(TraceTest, DumpWritesHeaderAndRowsOf32Bytes)
{
    const std::string base = TraceFilePath("dump");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("1n:" + base, "", {
        unsigned char bytes[40];
        for (int i = 0; i < 40; ++i)
        {
            // The bytes run from 'A' (0x41) to 'h' (0x68). Byte 1 is then made unprintable to show
            // that the text column puts "." in its place.
            bytes[i] = static_cast<unsigned char>('A' + i);
        }
        bytes[1] = 0x01;
        Quarn::quarn_tdump(1, "Quarn::Dumper", "x.cpp", 9, bytes, sizeof(bytes), "blob");
    });
    const std::vector<std::string> lines = Lines(ReadFile(base + ".log"));
    // One opening line, one header and two rows: 40 bytes fill a row of 32 and leave 8 for the
    // second.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("Quarn::Dumper:9\t(blob) [40]", lines[1]);
    std::string row1 = "  A.CDEFGHIJKLMNOP QRSTUVWXYZ[\\]^_`|";
    for (int i = 0; i < 32; ++i)
    {
        char hex[8];
        // Byte 16 gets an extra blank, which parts the row into two halves just as the text column
        // does: byte 15 gives " 50", byte 16 gives "  51".
        std::snprintf(hex, sizeof(hex), "%s %02X", (16 == i) ? " " : "", (1 == i) ? 1 : 'A' + i);
        row1 += hex;
    }
    EXPECT_EQ(row1, lines[2]);
    // The short row is padded to the full text width, 8 + 1 + 16 blanks after its 8 characters, so
    // that the "|" stays in the same column.
    EXPECT_EQ("  abcdefgh" + std::string(8, ' ') + " " + std::string(16, ' ') + "| 61 62 63 64 65 66 67 68", lines[3]);
}

TEST(TraceTest, ASecondCheckKeepsTheStreamAndAppliesTheNewLevel)
{
    const std::string base = TraceFilePath("again");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("3n:" + base, "", {
        Quarn::quarn_trace(3, "Quarn::Before", "x.cpp", 1, "level three");
        Quarn::_quarn_trace_check("1n:/nonexistent-quarn-folder/ignored");
        Quarn::quarn_trace(2, "Quarn::After", "x.cpp", 2, "above the new level");
        Quarn::quarn_trace(1, "Quarn::After", "x.cpp", 3, "within the new level");
        std::fprintf(stderr, "level=%d\n", Quarn::quarn_trace_level());
    });
    const std::vector<std::string> lines = Lines(ReadFile(base + ".log"));
    // The opening line, one line at level 3 and one at level 1. The second check writes no opening
    // line of its own, and its path is ignored.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Quarn::Before:1\tlevel three", lines[1]);
    EXPECT_EQ("Quarn::After:3\twithin the new level", lines[2]);
}

TEST(TraceTest, UnopenableFileFallsBackToStandardError)
{
    // The folder does not exist, so the open fails. The failure is reported with its errno name
    // before the opening line, and tracing goes on at the requested level.
    QUARN_RUN_TRACED("1:/nonexistent-quarn-folder/trace",
                     "Failed to open \"/nonexistent-quarn-folder/trace\\.log\" for TR4CE, reverting to stderr: "
                     "ENOENT\n.*Starting to trace with TR4CE=.*\nQuarn::F:77\tafter the fallback Origin\\.cpp\n",
                     { TraceFormat(1, "Quarn::F", "after the fallback"); });
}

TEST(TraceTest, LinesOfConcurrentThreadsNeverInterleave)
{
    const std::string base = TraceFilePath("threads");
    RemoveOldFile(base + ".log");
    QUARN_RUN_TRACED("1nl:" + base, "", {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            // The thread number is captured by value because the loop changes t while the threads
            // are already running.
            threads.emplace_back([t] {
                const std::string payload(300, static_cast<char>('a' + t));
                for (int i = 0; i < 200; ++i)
                {
                    // The thread number goes in as the line number and also picks the payload
                    // letter, so each line names its writer twice.
                    Quarn::quarn_trace(1, "Quarn::Worker", "w.cpp", t, "%d %s", i, payload.c_str());
                }
            });
        }
        for (std::thread& thread : threads)
        {
            // The process leaves through _Exit right after this block, so every thread must have
            // finished writing by then.
            thread.join();
        }
    });
    const std::vector<std::string> lines = Lines(ReadFile(base + ".log"));
    // Four threads with 200 lines each, plus the opening line.
    ASSERT_EQ(801u, lines.size());
    // The back reference demands 300 equal letters, so one foreign character inside a payload
    // breaks the match. With "l" the line keeps the tab before its empty field list.
    const std::regex pattern("Quarn::Worker:([0-3])\t[0-9]+ ([a-d])\\2{299}\t");
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, pattern)) << lines[i];
        EXPECT_EQ(match[1].str()[0] - '0', match[2].str()[0] - 'a');
    }
}

TEST(TraceTest, StreamDumpAndStackNeedNoTrace)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(nullptr, stream);
    const char bytes[] = "0123456789";
    // The size of 10 leaves out the terminating zero of the literal.
    Quarn::quarn_fdump(stream, bytes, 10, "label");
    Quarn::quarn_fstack(stream);
    // The buffer pointer and size are dependable only after a flush or close, so the stream is
    // closed before they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(stream);
    const std::string written(text, size);
    std::free(text);
    // Here the label stands on the row itself. The 22 blanks and the one before "|" make up 6
    // unused places, the gap between the halves and 16 more places.
    EXPECT_EQ(0u, written.find("label\t  0123456789" + std::string(22, ' ') + " | 30 31 32 33 34 35 36 37 38 39\n"))
        << written;
    EXPECT_NE(std::string::npos, written.find("\n\tat 0x"));
    EXPECT_NE(std::string::npos, written.find("<END OF MODULE LIST>\n"));
}

} // namespace QuarnTraceTest
