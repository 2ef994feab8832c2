// File-system utilities over POSIX calls.  Paths are UTF-8 for the system.
#include "Support/PlatformAbstraction/FileSystemUtils.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/QuarnAssert.h"
#include "Support/SupportConstants.h"

#include "quarn_format.h"
#include "quarn_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <vector>

namespace Quarn
{
namespace Support
{
namespace FileSystemUtilsDetail
{
    // Takes the number as an argument instead of reading errno, because calls made between the
    // failure and the message can change errno.
    quarn_wstring ErrnoText(int in_errno)
    {
        return quarn_wstring(quarn_strerror(in_errno));
    }

    // The position of the last "/" or "\\", or npos.
    size_t LastSeparator(const std::u16string& in_path)
    {
        return in_path.find_last_of(u"/\\");
    }

    // An empty path means the current directory, which RemoveFile relies on for names without a
    // slash. stat follows symbolic links, so a link to a folder counts as one.
    bool DirectoryExists(const quarn_string& in_path)
    {
        struct stat st;
        return 0 == ::stat(in_path.empty() ? "." : in_path.c_str(), &st) && S_ISDIR(st.st_mode);
    }

    // Copies a file for a rename across file systems.
    bool CopyFileContents(const quarn_string& in_from, const quarn_string& in_to)
    {
        // Opens, reads, writes and closes are cancellation points (CancellationHold.h).
        const CancellationHold cancellation;
        // O_CLOEXEC keeps the descriptor from leaking into a program that another thread starts
        // meanwhile.
        const int src = ::open(in_from.c_str(), O_RDONLY | O_CLOEXEC);
        if (src < 0)
        {
            return false;
        }
        struct stat st;
        ::fstat(src, &st);
        // Like a rename, this replaces an existing target. A new target gets the source's
        // permission bits, less those the umask takes away; the mask 0777 drops set-user-ID,
        // set-group-ID and sticky bits.
        const int dst = ::open(in_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
        if (dst < 0)
        {
            // close may overwrite errno, and RenameFile reads it to say why the copy failed.
            const int saved = errno;
            ::close(src);
            errno = saved;
            return false;
        }
        std::vector<char> block(65536);
        bool ok = true;
        for (;;)
        {
            const ssize_t n = ::read(src, block.data(), block.size());
            if (n <= 0)
            {
                // read gives 0 at the end of the file and -1 on an error, so only 0 ends the copy
                // with success.
                ok = (0 == n);
                break;
            }
            if (::write(dst, block.data(), static_cast<size_t>(n)) != n)
            {
                ok = false;
                break;
            }
        }
        const int saved = errno;
        // The caller deletes the source once this returns true, so the data has to reach the disk
        // first. After a failed copy the && skips the sync.
        ok = ok && 0 == ::fsync(dst);
        ::close(src);
        ::close(dst);
        errno = saved;
        return ok;
    }
}

    quarn_string FileSystemUtils::ToSystemPath(const quarn_wstring& in_path)
    {
        quarn_string out;
        in_path.GetAsAnsiString(out);
        return out;
    }

    // Returns true if the folder was made and false if the name is already taken, which mkdir also
    // reports when a plain file has it. Any other failure throws. Only one level is made, so a
    // missing parent is such a failure.
    bool FileSystemUtils::CreateDirectory(const quarn_wstring& in_path)
    {
        const quarn_string path = ToSystemPath(in_path);
        if (0 == ::mkdir(path.c_str(), 0777))
        {
            return true;
        }
        const int err = errno;
        if (EEXIST == err)
        {
            return false;
        }
        QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"CannotOpenFile"), 2)
                                         .AddParameter(in_path)
                                         .AddParameter(FileSystemUtilsDetail::ErrnoText(err))
                                         .Build()));
    }

    // Returns true for a new folder and false for an existing one that passes the checks below;
    // anything else throws. The umask can only take bits away from 0700, so group and others get
    // no access.
    bool FileSystemUtils::CreatePrivateDirectory(const quarn_wstring& in_path)
    {
        const quarn_string path = ToSystemPath(in_path);
        if (0 == ::mkdir(path.c_str(), 0700))
        {
            return true;
        }
        int err = errno;
        if (EEXIST == err)
        {
            // A folder that someone else planted, or one others may write to,
            // must not receive private files.
            struct stat st;
            // lstat does not follow links, so a symbolic link is refused even if it leads to a
            // suitable folder. The mask picks the bits of group and others: 0700 gives 0 and
            // passes, while 0755 gives 0055 and is refused.
            if (0 == ::lstat(path.c_str(), &st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                0 == (st.st_mode & 0077))
            {
                return false;
            }
            // Reported in place of EEXIST, because the trouble is the folder's kind, owner or mode
            // and not that it exists.
            err = EACCES;
        }
        QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"CannotOpenFile"), 2)
                                         .AddParameter(in_path)
                                         .AddParameter(FileSystemUtilsDetail::ErrnoText(err))
                                         .Build()));
    }

    // Makes only the last folder of the path: for "/tmp/a/b.txt" that is "/tmp/a/", and "/tmp"
    // must exist. A folder that is already there is fine, as the false from CreateDirectory is
    // ignored. A path without a separator needs nothing.
    void FileSystemUtils::CreateParentDirectory(const quarn_wstring& in_path)
    {
        const std::u16string path = in_path.GetAsPlatformWString();
        const size_t sep = FileSystemUtilsDetail::LastSeparator(path);
        if (std::u16string::npos != sep)
        {
            const std::u16string dir = path.substr(0, sep + 1);
            if (!dir.empty())
            {
                CreateDirectory(quarn_wstring(dir));
            }
        }
    }

    quarn_wstring FileSystemUtils::GetCurrentWorkingDirectory()
    {
        std::vector<char> buffer(256);
        for (;;)
        {
            if (::getcwd(buffer.data(), buffer.size()))
            {
                return quarn_wstring(quarn_string(buffer.data()));
            }
            // ERANGE means that the buffer is too small, so it is doubled from 256 to 512 and so
            // on until the path fits. Any other error would come back at every size and has to end
            // the loop.
            if (ERANGE != errno)
            {
                throw std::runtime_error("FileSystemUtils::GetCurrentWorkingDirectory(): GetCurrentDirectoryW failed: " +
                                         quarn_strerror(errno));
            }
            buffer.resize(buffer.size() * 2);
        }
    }

    // Returns true if the file was removed and false if it is missing from a folder that exists. A
    // missing folder throws, as does every other failure.
    bool FileSystemUtils::RemoveFile(const quarn_wstring& in_fileName)
    {
        const quarn_string path = ToSystemPath(in_fileName);
        if (0 == ::unlink(path.c_str()))
        {
            return true;
        }
        // Kept now, since the stat in DirectoryExists can change errno before the exception is
        // built.
        const int err = errno;
        if (ENOENT == err)
        {
            // unlink cannot tell a missing file from a missing folder.
            const size_t sep = path.find_last_of('/');
            if (FileSystemUtilsDetail::DirectoryExists(quarn_string::npos == sep ? quarn_string() : path.substr(0, sep + 1)))
            {
                return false;
            }
        }
        QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"RemoveFileError"), 2)
                                         .AddParameter(in_fileName)
                                         .AddParameter(FileSystemUtilsDetail::ErrnoText(err))
                                         .Build()));
    }

    // Falls back to copying and deleting when the two paths are on different file systems, which
    // rename reports as EXDEV. That way is not atomic: for a time both names exist, and the target
    // may be seen half written.
    void FileSystemUtils::RenameFile(const quarn_wstring& in_source, const quarn_wstring& in_destination)
    {
        const quarn_string from = ToSystemPath(in_source);
        const quarn_string to = ToSystemPath(in_destination);
        if (0 == ::rename(from.c_str(), to.c_str()))
        {
            return;
        }
        int err = errno;
        if (EXDEV == err)
        {
            // The && guards the source: it is deleted only after the whole copy has succeeded.
            if (FileSystemUtilsDetail::CopyFileContents(from, to) && 0 == ::unlink(from.c_str()))
            {
                return;
            }
            err = errno;
        }
        QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"RenameFileError"), 3)
                                         .AddParameter(in_source)
                                         .AddParameter(in_destination)
                                         .AddParameter(FileSystemUtilsDetail::ErrnoText(err))
                                         .Build()));
    }

    // Splits at the last dot, which stays with the extension: "archive.tar.gz" gives "archive.tar"
    // and ".gz". A name that is not split comes back whole with a null extension.
    void FileSystemUtils::SplitFilenameExt(
        const quarn_wstring& in_basename, quarn_wstring& out_name, quarn_wstring& out_extension)
    {
        if (-1 != in_basename.Find(GetDirectorySeparator()))
        {
            quarn_string name = ToSystemPath(in_basename);
            QUARN_TRACE(1, "'%s' contained a directory separator!", name.c_str());
            throw std::runtime_error(
                "Quarn::Support::FileSystemUtils::SplitFilenameExt(): in_basename contained a directory separator!");
        }
        const std::u16string base = in_basename.GetAsPlatformWString();
        const size_t dot = base.find_last_of(u'.');
        if (std::u16string::npos != dot && dot >= 2)
        {
            out_name = quarn_wstring(base.substr(0, dot));
            out_extension = quarn_wstring(base.substr(dot));
        }
        else
        {
            out_name = in_basename;
            out_extension.SetNull();
        }
    }

    // The directory keeps its separator, so joining the two results gives the path again:
    // "/tmp/a.txt" becomes "/tmp/" and "a.txt". A path that ends in a separator gives an empty
    // file name.
    void FileSystemUtils::SplitPath(const quarn_wstring& in_path, quarn_wstring& out_directory, quarn_wstring& out_fileName)
    {
        const std::u16string path = in_path.GetAsPlatformWString();
        const size_t sep = FileSystemUtilsDetail::LastSeparator(path);
        if (std::u16string::npos != sep)
        {
            out_directory = quarn_wstring(path.substr(0, sep + 1));
            out_fileName = quarn_wstring(path.substr(sep + 1));
        }
        else
        {
            // Assigned before the directory is set to null, so the name survives even if
            // out_directory is the same object as in_path.
            out_fileName = in_path;
            out_directory.SetNull();
        }
    }

    const quarn_wstring& FileSystemUtils::GetDirectorySeparator()
    {
        return Constants::PathSeparator();
    }

    quarn_string FileSystemUtils::GetUniqueName()
    {
        uuid_t id;
        uuid_generate_random(id);
        // A UUID in text form has 36 characters, and uuid_unparse_lower adds the terminating zero.
        char text[37];
        uuid_unparse_lower(id, text);
        return quarn_string(text);
    }

    // Turns an open mode into the mode string of fopen. out_mode needs room for at least 4
    // characters, as "r+b" has three and a terminator.
    void FileUtils::GetModeString(FileOpenMode in_openMode, char* out_mode)
    {
        const char* text = nullptr;
        switch (in_openMode)
        {
            case OPENMODE_READONLY:
                text = "rb";
                break;
            case OPENMODE_WRITE_NEW:
                text = "wb";
                break;
            case OPENMODE_APPEND:
            case OPENMODE_OWN_APPEND:
            case OPENMODE_OWN_WRITE_NEW:
                text = "ab";
                break;
            case OPENMODE_READWRITE:
                // Needs an existing file and keeps its contents, whereas "w+b" creates the file or
                // empties it.
                text = "r+b";
                break;
            case OPENMODE_READWRITE_NEW:
            case OPENMODE_SWAP:
                text = "w+b";
                break;
            case OPENMODE_READAPPEND:
                text = "a+b";
                break;
        }
        // The switch has no default, so a value outside its cases leaves text null and throws
        // here, before out_mode is touched.
        if (!text)
        {
            QUARN_THROW(ProductException(quarn_wstring(u"UnrecognizedOpenMode")));
        }
        std::strcpy(out_mode, text);
    }
}
}
