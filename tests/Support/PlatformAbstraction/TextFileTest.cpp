// Text file: lines of every ending and length, writes and their checks.
#include "FileTestHelpers.h"

#include "Support/PlatformAbstraction/TextFile.h"

#include <cstdarg>

using namespace Quarn::Support;
using namespace QuarnFileTest;

namespace
{
    // Opening with true makes a failed open throw, so a missing file can't pass for one without
    // lines.
    std::vector<std::string> AllLines(const std::string& in_path)
    {
        TextFile file(quarn_wstring(in_path.c_str()), OPENMODE_READONLY, nullptr, true);
        std::vector<std::string> lines;
        std::string line;
        while (file.ReadLine(line))
        {
            lines.push_back(line);
        }
        // The call that finds no more lines must also empty the string, not leave the last line in
        // it.
        EXPECT_TRUE(line.empty());
        return lines;
    }

    void Formatted(TextFile& io_file, const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        io_file.WriteFormattedString(in_format, args);
        va_end(args);
    }

    // A file whose writes stop after a few bytes.
    class ShortTextFile : public TextFile
    {
    public:
        using TextFile::TextFile;
        using TextFile::Write;
        // Takes at most 4 bytes and returns that smaller count; the using line above keeps the
        // base overloads that this override would otherwise hide.
        quarn_int64 Write(ConstBytes in_buffer) override
        {
            return TextFile::Write(ConstBytes{in_buffer.data(), std::min<size_t>(4, in_buffer.size())});
        }
    };
}

TEST(TextFile, LinesOfEveryEnding)
{
    TempFolder dir;
    WriteBytes(dir.Path("a"), "a\r\nb\nc");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), AllLines(dir.Path("a")));
    WriteBytes(dir.Path("b"), "\r\n");
    EXPECT_EQ((std::vector<std::string>{""}), AllLines(dir.Path("b")));
    WriteBytes(dir.Path("c"), "");
    EXPECT_TRUE(AllLines(dir.Path("c")).empty());
    // A carriage return with no line feed after it is content, not an ending.
    WriteBytes(dir.Path("d"), "x\r");
    EXPECT_EQ((std::vector<std::string>{"x\r"}), AllLines(dir.Path("d")));
    const std::string longLine(5000, 'L');
    WriteBytes(dir.Path("e"), longLine + "\nnext\n");
    EXPECT_EQ((std::vector<std::string>{longLine, "next"}), AllLines(dir.Path("e")));
    // The length 6 is needed: without it the string would stop at the null byte and hold only
    // "ab".
    WriteBytes(dir.Path("f"), std::string("ab\0cd\n", 6) + "z\n");
    // The null byte drops the rest of its chunk, line end included.
    EXPECT_EQ((std::vector<std::string>{"abz"}), AllLines(dir.Path("f")));
}

TEST(TextFile, Writes)
{
    TempFolder dir;
    {
        TextFile file(dir.WPath("w"), OPENMODE_WRITE_NEW, nullptr, true);
        file.WriteLine("x");
        file.WriteLine(quarn_wstring(u"\u00e9"));
        file.WriteLine(std::string("s"));
        file.WriteLine();
        Formatted(file, "%d-%s", 7, "q");
        // Extending a text file returns -1 in either error mode; throw mode raises nothing here.
        EXPECT_EQ(-1, file.Extend(100));
        file.SetErrorMode(ERRORMODE_THROW);
        EXPECT_EQ(-1, file.Extend(100));
        file.Flush();
        // 3 for x, 4 for the accented letter (two bytes in UTF-8), 3 for s, 2 for the empty line,
        // each with its \r\n, and 3 for the unended 7-q make 15.
        EXPECT_EQ(15, file.GetSize());
    }
    EXPECT_EQ("x\r\n\xc3\xa9\r\ns\r\n\r\n7-q", ReadBytes(dir.Path("w")));
}

TEST(TextFile, ShortWriteThrows)
{
    TempFolder dir;
    ShortTextFile file(dir.WPath("s"), OPENMODE_WRITE_NEW, nullptr, true);
    // Of 10 bytes asked for, 4 are written, and this throws although the file is in return mode,
    // which must still be set afterwards.
    EXPECT_FILE_THROW_PARAMS(file.WriteString("0123456789", 10), "TextFileShortWrite", "WriteString", dir.Path("s"),
                             "10", "4");
    EXPECT_EQ(ERRORMODE_RETURN, file.GetErrorMode());
}

TEST(TextFile, NotOpenWhenTheOpenFails)
{
    TempFolder dir;
    // With false the constructor returns normally and leaves a closed file, whose reads just
    // report no line.
    TextFile file(dir.WPath("missing"), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(file.IsOpen());
    std::string line;
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_FILE_THROW(TextFile(dir.WPath("missing"), OPENMODE_READONLY, nullptr, true), "CannotOpenFile");
}
