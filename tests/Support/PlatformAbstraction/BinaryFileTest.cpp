// Files: the read-fully contract and error-mode guard of the file interface,
// the binary file's modes, checks, positions, sizes and failures, and the
// file-system utilities.
#include "FileTestHelpers.h"

#include "Support/PlatformAbstraction/BinaryFile.h"
#include "Support/PlatformAbstraction/FileSystemUtils.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Quarn::Support;
using namespace QuarnFileTest;

TEST(FileOpenMode, Names)
{
    const char* names[] = {"OPENMODE_READONLY",      "OPENMODE_WRITE_NEW",  "OPENMODE_APPEND", "OPENMODE_READWRITE",
                           "OPENMODE_READWRITE_NEW", "OPENMODE_READAPPEND", "OPENMODE_SWAP",
                           "OPENMODE_OWN_APPEND",    "OPENMODE_OWN_WRITE_NEW"};
    // The valid values run from 1 to 9, so value m is compared with entry m - 1, and 10 is the
    // first value past the end.
    for (int m = 1; m <= 9; ++m)
    {
        EXPECT_STREQ(names[m - 1], ToString(static_cast<FileOpenMode>(m)));
    }
    EXPECT_DEATH(ToString(static_cast<FileOpenMode>(10)), "Invalid enum value 10");
}

TEST(IFileReadFully, ShortReadThrowsAndRestoresTheMode)
{
    TempFolder dir;
    WriteBytes(dir.Path("f"), std::string(100, 'a'));
    BinaryFile file(dir.WPath("f"), OPENMODE_READONLY, nullptr, true);
    ASSERT_EQ(95, file.Seek(95, DIRECTION_FROM_START));
    char buffer[10];
    // From position 95 of 100 only 5 of the 10 bytes exist. The parameters are the size asked for,
    // the file, the starting position and the bytes obtained.
    EXPECT_FILE_THROW_PARAMS(file.ReadFully(MutableBytes{buffer, 10}), "ReadFullyEOF", "10", dir.Path("f"), "95", "5");
    // The 5 bytes that were there stay consumed: the position is at the end, not back at 95.
    EXPECT_EQ(100, file.GetPosition());
    // ReadFully threw although the file was in return mode, and that mode is in force again after
    // the exception.
    EXPECT_EQ(ERRORMODE_RETURN, file.GetErrorMode());
    file.Seek(0, DIRECTION_FROM_START);
    file.ReadFully(buffer, static_cast<quarn_int64>(10));
    EXPECT_EQ(10, file.GetPosition());

    // Nothing to read: no position query, so a closed file is fine.
    file.Close();
    file.ReadFully(MutableBytes{buffer, 0});
    file.ReadFully(buffer, static_cast<quarn_int64>(0));
    EXPECT_EQ(ERRORMODE_RETURN, file.GetErrorMode());
}

TEST(IFileExceptionEnabler, RestoresWhatItFound)
{
    TempFolder dir;
    BinaryFile file(dir.WPath("f"), OPENMODE_WRITE_NEW, nullptr, true);
    {
        IFile::ExceptionEnabler guard(file);
        EXPECT_EQ(ERRORMODE_THROW, file.GetErrorMode());
    }
    EXPECT_EQ(ERRORMODE_RETURN, file.GetErrorMode());
    try
    {
        // The negative size throws only because the guard switched the mode. Unwinding destroys
        // the guard before the handler runs, so the check after the block sees the restored mode
        // on the exception path.
        IFile::ExceptionEnabler guard(file);
        file.Extend(-1);
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("BinaryFileNegSize", KeyOf(e));
    }
    EXPECT_EQ(ERRORMODE_RETURN, file.GetErrorMode());
    // Starting from throw mode tells a guard that restores the earlier mode from one that simply
    // resets it to return mode.
    file.SetErrorMode(ERRORMODE_THROW);
    {
        IFile::ExceptionEnabler guard(file);
    }
    EXPECT_EQ(ERRORMODE_THROW, file.GetErrorMode());
}

TEST(BinaryFile, OpenFailures)
{
    TempFolder dir;
    // An empty name throws even with false as the last argument, while the missing file below,
    // also opened with false, just yields a closed object.
    EXPECT_FILE_THROW(BinaryFile(quarn_wstring(u""), OPENMODE_READONLY, nullptr, false), "InvalidFileName");

    LineLogger log;
    BinaryFile missing(quarn_wstring("no-such-file-here"), OPENMODE_READONLY, &log, false);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(log.Has("Failed to open file \"no-such-file-here\": No such file or directory"));
    EXPECT_TRUE(log.Has("Current working directory: "));
    char b[4];
    // The same call on a closed file gives -1 in return mode and an exception in throw mode.
    EXPECT_EQ(-1, missing.Read(MutableBytes{b, 4}));
    missing.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW_PARAMS(missing.Read(MutableBytes{b, 4}), "BinaryFileNotOpen", "Quarn::Support", "BinaryFile",
                             "Read", "no-such-file-here");
    EXPECT_FILE_THROW_PARAMS(BinaryFile(dir.WPath("absent"), OPENMODE_READWRITE, nullptr, true), "CannotOpenFile",
                             dir.Path("absent"), "No such file or directory");

    // A folder is refused in reading (the open succeeds, the check does not) and in writing.
    EXPECT_FILE_THROW(BinaryFile(quarn_wstring(dir.Dir().c_str()), OPENMODE_READONLY, nullptr, true), "CannotOpenFileIsDir");
    EXPECT_FILE_THROW(BinaryFile(quarn_wstring(dir.Dir().c_str()), OPENMODE_APPEND, nullptr, true), "CannotOpenFileIsDir");
    BinaryFile quiet(quarn_wstring(dir.Dir().c_str()), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(quiet.IsOpen());
}

TEST(BinaryFile, WritingCreatesTheParentFolderReadingDoesNot)
{
    TempFolder dir;
    // The reader has to come first: once the writer has made the folder, nothing would show that
    // reading leaves it absent.
    BinaryFile reader(dir.WPath("sub/x.bin"), OPENMODE_READONLY, nullptr, false);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("sub")));
    BinaryFile writer(dir.WPath("sub/x.bin"), OPENMODE_WRITE_NEW, nullptr, true, true);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("sub")));
    struct stat st;
    ASSERT_EQ(0, stat(dir.Path("sub/x.bin").c_str(), &st));
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(BinaryFile, RequestChecks)
{
    TempFolder dir;
    LineLogger log;
    BinaryFile file(dir.WPath("f"), OPENMODE_READWRITE_NEW, &log, true);
    char b[4] = {};
    // In return mode a size of zero gives 0 and a null buffer gives -1, and both leave a line in
    // the log.
    EXPECT_EQ(0, file.Read(MutableBytes{b, 0}));
    EXPECT_TRUE(log.Has("in_size(0) <= 0 on"));
    EXPECT_EQ(-1, file.Read(MutableBytes{nullptr, 4}));
    EXPECT_TRUE(log.Has("!in_buffer on"));
    EXPECT_FALSE(BinaryFile::DoRWParamChecks(file, &log, b, -1, true, true, "NS", "Cls"));
    file.SetErrorMode(ERRORMODE_THROW);
    // With false as the fifth argument the error names the operation "Write". The two names passed
    // at the end appear in it as given.
    EXPECT_FILE_THROW_PARAMS(BinaryFile::DoRWParamChecks(file, &log, b, -1, false, true, "NS", "Cls"),
                             "BinaryFileNegSize", "NS", "Cls", "Write", dir.Path("f"), "-1");
    EXPECT_FILE_THROW(file.Write(ConstBytes{nullptr, 1}), "BinaryFileRWNullBuffer");
    // Even in throw mode an empty write is no error and returns 0, unlike the null buffer above.
    EXPECT_EQ(0, file.Write(ConstBytes{b, 0}));
    EXPECT_FILE_THROW(file.SetErrorMode(2), "InvalidArgument");
    // The refused value 2 leaves the earlier mode in force.
    EXPECT_EQ(ERRORMODE_THROW, file.GetErrorMode());
}

TEST(BinaryFile, ShortReadAtTheEnd)
{
    TempFolder dir;
    WriteBytes(dir.Path("f"), std::string(100, 'z'));
    BinaryFile file(dir.WPath("f"), OPENMODE_READONLY, nullptr, true);
    file.Seek(-10, DIRECTION_FROM_END);
    char buffer[100];
    // The seek leaves the position at 90 of 100, so only 10 of the 100 bytes asked for can be
    // read.
    EXPECT_EQ(10, file.Read(MutableBytes{buffer, 100}));
    // The short read must not leave the stream's end-of-file flag set. A further read at the end
    // then returns 0 rather than an error.
    EXPECT_EQ(0, feof(file.GetStream()));
    EXPECT_EQ(0, file.Read(MutableBytes{buffer, 100}));
}

TEST(BinaryFile, SeekDirections)
{
    TempFolder dir;
    WriteBytes(dir.Path("f"), std::string(50, 'q'));
    BinaryFile file(dir.WPath("f"), OPENMODE_READWRITE, nullptr, true);
    EXPECT_EQ(20, file.Seek(20, DIRECTION_FROM_START));
    EXPECT_EQ(25, file.Seek(5, DIRECTION_FORWARD));
    // Backward negates its offset, so -5 moves ahead from 25 to 30, and 3 then moves back to 27.
    // From the end, -5 in a file of 50 bytes gives 45.
    EXPECT_EQ(30, file.Seek(-5, DIRECTION_BACKWARD));
    EXPECT_EQ(27, file.Seek(3, DIRECTION_BACKWARD));
    EXPECT_EQ(45, file.Seek(-5, DIRECTION_FROM_END));
    // The smallest 64-bit value has no positive counterpart, so the negation a backward seek needs
    // would overflow. It is refused with -1 here and with its own error key in throw mode.
    EXPECT_EQ(-1, file.Seek(QUARN_INT64_MIN, DIRECTION_BACKWARD));
    file.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW_PARAMS(file.Seek(QUARN_INT64_MIN, DIRECTION_BACKWARD), "BinaryFileSeekCannotNegateINT64MIN",
                             "Quarn::Support::BinaryFile", "-9223372036854775808");
    EXPECT_FILE_THROW(file.Seek(-100, DIRECTION_FROM_START), "BinaryFileSeekError");
}

TEST(BinaryFile, ExtendClearAndSize)
{
    TempFolder dir;
    BinaryFile file(dir.WPath("f"), OPENMODE_READWRITE_NEW, nullptr, true);
    ASSERT_EQ(3, file.Write(ConstBytes{"abc", 3}));
    // Extending to the present size is accepted. Only a smaller size, 2 against 3, is refused, so
    // Extend never shortens the file here.
    EXPECT_EQ(3, file.Extend(3));
    EXPECT_EQ(3u, file.GetSize());
    EXPECT_EQ(-1, file.Extend(2));
    file.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW_PARAMS(file.Extend(2), "BinaryFileExtendTooSmall", "Quarn::Support::BinaryFile", "2",
                             dir.Path("f"), "3");
    EXPECT_EQ(4096, file.Extend(4096));
    EXPECT_EQ(4096u, file.GetSize());
    // Extend also moves the position to the new end, whereas Clear below brings both size and
    // position back to 0 and keeps the file open.
    EXPECT_EQ(4096, file.GetPosition());
    file.Clear();
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_EQ(0, file.GetPosition());
    file.Write(ConstBytes{"hello", 5});
    file.Seek(2, DIRECTION_FROM_START);
    // Five bytes are written from position 0, and the cut at position 2 leaves "he", which the
    // last check reads back from disk.
    file.TruncateAtCurrent();
    EXPECT_EQ(2u, file.GetSize());
    EXPECT_GE(file.GetFD(), 0);
    file.Close();
    // A second Close does nothing harmful even in throw mode, but the calls after it that need an
    // open stream throw.
    file.Close();
    EXPECT_FILE_THROW(file.GetSize(), "BinaryFileGetSizeError");
    EXPECT_FILE_THROW(file.Flush(), "BinaryFileNotOpen");
    EXPECT_FILE_THROW(file.Clear(), "BinaryFileNotOpen");
    EXPECT_EQ("he", ReadBytes(dir.Path("f")));
}

TEST(BinaryFile, ReOpenAndSwapFiles)
{
    TempFolder dir;
    {
        BinaryFile file(dir.WPath("r"), OPENMODE_WRITE_NEW, nullptr, true);
        file.Write(ConstBytes{"data", 4});
        // Reopening for reading keeps the four bytes written and starts at the beginning, so the
        // read below gets all of them.
        ASSERT_TRUE(file.ReOpen(OPENMODE_READONLY));
        char b[4];
        EXPECT_EQ(4, file.Read(MutableBytes{b, 4}));
        file.Flush();  // read-only now: nothing to flush
        EXPECT_FILE_THROW(file.ReOpen(static_cast<FileOpenMode>(0)), "UnrecognizedOpenMode");
    }
    BinaryFile swap(dir.WPath("s.tmp"), OPENMODE_SWAP, nullptr, true);
    EXPECT_TRUE(swap.IsOpen());
    // The open swap file has no name in the folder, so there is no path by which it could be
    // opened a second time.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("s.tmp")));
    // The refusal comes back as false because the true given to the constructor covers only the
    // opening; the error mode is still return. After either form of refusal the file stays open
    // and can be written.
    EXPECT_FALSE(swap.ReOpen(OPENMODE_READONLY));
    swap.SetErrorMode(ERRORMODE_THROW);
    EXPECT_FILE_THROW(swap.ReOpen(OPENMODE_READONLY), "BinaryFileReOpenSwapFile");
    EXPECT_TRUE(swap.IsOpen());
    swap.Write(ConstBytes{"xyz", 3});
    swap.Close();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("s.tmp")));

    // A swap name that exists (or is a planted link) is never opened.
    std::filesystem::create_symlink(dir.Path("r"), dir.Path("planted.tmp"));
    EXPECT_FILE_THROW(BinaryFile(dir.WPath("planted.tmp"), OPENMODE_SWAP, nullptr, true), "CannotOpenFile");
    // The link points at "r", so its unchanged content shows that the refused open did not
    // truncate the target through the link.
    EXPECT_EQ("data", ReadBytes(dir.Path("r")));
}

TEST(BinaryFile, WritersExcludeOthers)
{
    TempFolder dir;
    BinaryFile writer(dir.WPath("w"), OPENMODE_WRITE_NEW, nullptr, true);
    // The second open is refused while the writer is still open, even though both are in the same
    // process. After Close, two readers can hold the file together.
    EXPECT_FILE_THROW(BinaryFile(dir.WPath("w"), OPENMODE_APPEND, nullptr, true), "CannotOpenFile");
    writer.Close();
    BinaryFile reader1(dir.WPath("w"), OPENMODE_READONLY, nullptr, true);
    BinaryFile reader2(dir.WPath("w"), OPENMODE_READONLY, nullptr, true);
    EXPECT_TRUE(reader2.IsOpen());
}

TEST(BinaryFile, DeleteRemovesTheFile)
{
    TempFolder dir;
    BinaryFile file(dir.WPath("d"), OPENMODE_WRITE_NEW, nullptr, true);
    file.Delete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("d")));
}

TEST(FileSystemUtils, DirectoriesAndFiles)
{
    TempFolder dir;
    EXPECT_TRUE(FileSystemUtils::CreateDirectory(dir.WPath("a")));
    // False means that the folder was already there, while a missing parent is an error and
    // throws.
    EXPECT_FALSE(FileSystemUtils::CreateDirectory(dir.WPath("a")));
    EXPECT_FILE_THROW(FileSystemUtils::CreateDirectory(dir.WPath("missing/new")), "CannotOpenFile");
    // Only the folder part is created; the last component is taken as a file name.
    FileSystemUtils::CreateParentDirectory(dir.WPath("logs/driver.log"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("logs")));

    WriteBytes(dir.Path("one"), "1");
    WriteBytes(dir.Path("two"), "2");
    // Renaming onto an existing file replaces it. The source is then gone, which is why the next
    // rename throws.
    FileSystemUtils::RenameFile(dir.WPath("one"), dir.WPath("two"));
    EXPECT_EQ("1", ReadBytes(dir.Path("two")));
    EXPECT_FILE_THROW(FileSystemUtils::RenameFile(dir.WPath("one"), dir.WPath("three")), "RenameFileError");
    EXPECT_TRUE(FileSystemUtils::RemoveFile(dir.WPath("two")));
    // A file missing from an existing folder gives false, but a missing folder on the way to it
    // throws.
    EXPECT_FALSE(FileSystemUtils::RemoveFile(dir.WPath("two")));
    EXPECT_FILE_THROW(FileSystemUtils::RemoveFile(dir.WPath("nofolder/x")), "RemoveFileError");

    EXPECT_TRUE(FileSystemUtils::CreatePrivateDirectory(dir.WPath("private")));
    EXPECT_FALSE(FileSystemUtils::CreatePrivateDirectory(dir.WPath("private")));
    chmod(dir.Path("private").c_str(), 0777);
    // An existing private folder is accepted with false only while its permissions are still
    // tight. Opened up to everyone, the same folder is refused.
    EXPECT_FILE_THROW(FileSystemUtils::CreatePrivateDirectory(dir.WPath("private")), "CannotOpenFile");

    EXPECT_EQ(std::filesystem::current_path().string(), Utf8(FileSystemUtils::GetCurrentWorkingDirectory()));
}

TEST(FileSystemUtils, SplittingNames)
{
    quarn_wstring name, ext, d, f;
    FileSystemUtils::SplitFilenameExt(quarn_wstring(u"driver.log"), name, ext);
    EXPECT_EQ("driver", Utf8(name));
    EXPECT_EQ(".log", Utf8(ext));
    FileSystemUtils::SplitFilenameExt(quarn_wstring(u"driver"), name, ext);
    EXPECT_EQ("driver", Utf8(name));
    // The same variables are used again, so a null here also shows that the ".log" of the previous
    // call was cleared.
    EXPECT_TRUE(ext.IsNull());
    FileSystemUtils::SplitFilenameExt(quarn_wstring(u"a.log"), name, ext);
    // With a single character before the dot the name is not split: all of it stays in the name
    // and the extension is null.
    EXPECT_EQ("a.log", Utf8(name));
    EXPECT_TRUE(ext.IsNull());
    FileSystemUtils::SplitFilenameExt(quarn_wstring(u".log"), name, ext);
    EXPECT_TRUE(ext.IsNull());
    // The function takes a bare file name, and one with a folder in front throws.
    EXPECT_THROW(FileSystemUtils::SplitFilenameExt(quarn_wstring(u"dir/driver.log"), name, ext), std::runtime_error);

    FileSystemUtils::SplitPath(quarn_wstring(u"/var/logs/driver.log"), d, f);
    EXPECT_EQ("/var/logs/", Utf8(d));
    EXPECT_EQ("driver.log", Utf8(f));
    // A backslash separates as well as a slash, and the folder keeps its closing separator. A path
    // ending in one gives an empty file name, while a name without a folder gives a null folder.
    FileSystemUtils::SplitPath(quarn_wstring(u"C:\\logs\\"), d, f);
    EXPECT_EQ("C:\\logs\\", Utf8(d));
    EXPECT_EQ("", Utf8(f));
    FileSystemUtils::SplitPath(quarn_wstring(u"driver.log"), d, f);
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ("driver.log", Utf8(f));

    const std::string a = FileSystemUtils::GetUniqueName();
    EXPECT_EQ(36u, a.size());
    // The 36 characters are 32 hex digits and 4 hyphens. Groups of 8 and 4 digits, each with its
    // hyphen, take indexes 0 to 13, so index 14 holds the version digit.
    EXPECT_EQ('4', a[14]);  // random, version 4
    EXPECT_NE(a, FileSystemUtils::GetUniqueName());

    // The longest mode string here, such as "a+b", has three characters and needs the fourth place
    // for its terminator.
    char mode[4];
    FileUtils::GetModeString(OPENMODE_READAPPEND, mode);
    EXPECT_STREQ("a+b", mode);
    FileUtils::GetModeString(OPENMODE_SWAP, mode);
    EXPECT_STREQ("w+b", mode);
    FileUtils::GetModeString(OPENMODE_OWN_WRITE_NEW, mode);
    // This mode opens for appending although it stands for a new file, so the open itself does not
    // truncate what is already there.
    EXPECT_STREQ("ab", mode);
    EXPECT_FILE_THROW(FileUtils::GetModeString(static_cast<FileOpenMode>(10), mode), "UnrecognizedOpenMode");
}
