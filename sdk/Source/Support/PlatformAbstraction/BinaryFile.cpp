// BinaryFile over POSIX descriptors and stdio streams.  The open takes the
// place of the Windows file call: O_CLOEXEC always; a lock stands in for the
// share mode (readers share, a writer excludes everyone); swap files are
// created exclusively without following links and unlinked at once, so they
// vanish when closed; owner-only files are mode 0600.
#include "Support/PlatformAbstraction/BinaryFile.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/FileSystemUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/QuarnAssert.h"

#include "quarn_format.h"
#include "quarn_trace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn
{
namespace Support
{
namespace BinaryFileDetail
{
    constexpr const char* NS = "Quarn::Support";
    constexpr const char* CLS = "BinaryFile";

    inline quarn_string Utf8(const quarn_wstring& in_text)
    {
        return FileSystemUtils::ToSystemPath(in_text);
    }

    quarn_wstring Num(quarn_int64 in_value)
    {
        return NumberConverter::ConvertInt64ToWString(in_value);
    }

    // The parameter count is handed to the builder before any parameter is added, and the
    // parameters go in list order, so callers must pass them in the order in which the message for
    // the key expects them.
    LocalizableDiagnostic Diagnostic(const char16_t* in_key, std::initializer_list<quarn_wstring> in_parameters)
    {
        LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, quarn_wstring(in_key), in_parameters.size());
        for (const quarn_wstring& p : in_parameters)
        {
            builder.AddParameter(p);
        }
        return builder.Build();
    }

    // Why a file opened as the user's own is not one, or null when it is.
    const char16_t* NotOwnFile(int in_fd)
    {
        struct stat st;
        if (0 != ::fstat(in_fd, &st))
        {
            return u"its kind and owner cannot be read";
        }
        if (!S_ISREG(st.st_mode))
        {
            return u"it is not a regular file";
        }
        // The owner is compared with the effective user id, the one the kernel uses for file
        // access, so a file owned by root is refused too when the process runs as an ordinary
        // user.
        if (st.st_uid != ::geteuid())
        {
            return u"it belongs to another user";
        }
        // Only the write bit for others counts: mode 0664 passes, since 0664 & 0002 is 0, while
        // 0666 is refused, since 0666 & 0002 is 2.
        if (0 != (st.st_mode & S_IWOTH))
        {
            return u"other users can write it";
        }
        return nullptr;
    }

    // Takes the error number, then clears the stream's indicators.
    int TakeStreamError(FILE* io_stream)
    {
        const int err = errno;
        if (io_stream)
        {
            clearerr(io_stream);
        }
        return err;
    }

    // Anything other than SEEK_SET and SEEK_CUR is named SEEK_END, so the function is meant for
    // these three origins alone.
    const char* OriginName(int in_origin)
    {
        return SEEK_SET == in_origin ? "SEEK_SET" : (SEEK_CUR == in_origin ? "SEEK_CUR" : "SEEK_END");
    }
}

// The arguments after the key become a braced list of quarn_wstring, so each one must already be a
// wide string or convert to one without an explicit cast. Numbers go through Num() first.
#define QUARN_BF_THROW(key, ...) \
    QUARN_THROW(ProductException(BinaryFileDetail::Diagnostic(key, {__VA_ARGS__})))

#define QUARN_BF_REPORT(log, fn, ...) QUARN_LOG_ERROR((log), BinaryFileDetail::NS, BinaryFileDetail::CLS, (fn), __VA_ARGS__)

    // The object ends up either with both descriptor and stream set, or with neither. With
    // in_throwOnError false most failures are only logged, and the caller has to ask IsOpen(); an
    // empty name or a failing fdopen() throws even then. The error mode starts as ERRORMODE_RETURN
    // whatever in_throwOnError says, as that flag governs the opening alone. m_shouldDeleteOnClose
    // marks a swap file, whose name is already gone after the open; ReOpen() and Delete() read it.
    BinaryFile::BinaryFile(
        const quarn_wstring& in_filename,
        FileOpenMode in_openMode,
        ILogger* in_log,
        bool in_throwOnError,
        bool in_ownerOnly) :
        m_isOpenedForWrite(IsOpenedForWrite(in_openMode)),
        m_fileName(in_filename),
        m_fileHandle(-1),
        m_file(nullptr),
        m_log(in_log),
        m_errorMode(ERRORMODE_RETURN),
        m_shouldDeleteOnClose(OPENMODE_SWAP == in_openMode),
        m_isTracingDisabled(false)
    {
        using namespace BinaryFileDetail;
        // On false the descriptor is still -1, so there is nothing to wrap in a stream and the
        // checks on the handle below are skipped.
        if (OpenFileAsHandle(in_openMode, in_throwOnError, in_ownerOnly))
        {
            HandleToFile(in_openMode);
        }
        // With in_throwOnError set, each failed open has already thrown, so both members must be
        // valid here.
        if (in_throwOnError)
        {
            QUARN_ASSERT(m_fileHandle >= 0 && m_file);
        }
        // POSIX lets a directory be opened read-only, so that case gets past open() and has to be
        // found here. Opening a directory for writing fails earlier with EISDIR, which
        // OnFileOpenError() turns into the same message key.
        if (m_fileHandle >= 0)
        {
            try
            {
                struct stat st;
                if (0 != ::fstat(m_fileHandle, &st))
                {
                    const int err = errno;
                    const quarn_string text = quarn_strerror(err);
                    QUARN_BF_REPORT(m_log, "BinaryFile", "GetFileInformationByHandleEx failed on handle %d (file \"%s\"): %s",
                                    m_fileHandle, Utf8(m_fileName).c_str(), text.c_str());
                    QUARN_BF_THROW(u"CannotOpenFile", m_fileName,
                                   quarn_wstring("GetFileInformationByHandleEx() failed: " + text));
                }
                if (S_ISDIR(st.st_mode))
                {
                    QUARN_BF_THROW(u"CannotOpenFileIsDir", m_fileName);
                }
            }
            catch (const ErrorException& e)
            {
                // The stream must be closed before the rethrow: a constructor that throws gets no
                // destructor call, so the descriptor and its lock would otherwise stay behind.
                CloseStream();
                if (in_throwOnError)
                {
                    throw;
                }
                QUARN_BF_REPORT(m_log, "BinaryFile", "Failed to open file \"%s\": %s", Utf8(m_fileName).c_str(),
                                Utf8(e.GetMessageKeyOrText()).c_str());
            }
        }
        // The stream is tested again because the handler above may have closed it and gone on
        // without throwing.
        if (m_file)
        {
            Impl::LogAndOrTr4ce(m_log, 4, true, __FILE__, NS, CLS, "BinaryFile", __LINE__,
                                "Opened file \"%s\" with openmode=%s", Utf8(m_fileName).c_str(), ToString(in_openMode));
        }
    }

    // Does nothing after Close() or a failed open, since both leave m_file null.
    BinaryFile::~BinaryFile()
    {
        if (m_file)
        {
            if (!m_isTracingDisabled)
            {
                QUARN_TRACE(2, "Closing file \"%s\"", BinaryFileDetail::Utf8(m_fileName).c_str());
            }
            CloseStream();
        }
    }

    // Works on a local descriptor and stores it in m_fileHandle only when every step has
    // succeeded. A step that fails closes the descriptor itself, so on false or on an exception
    // the member is still -1 and nothing is left open.
    bool BinaryFile::OpenFileAsHandle(FileOpenMode in_openMode, bool in_throwOnError, bool in_ownerOnly)
    {
        // Opens, reads, writes and closes are cancellation points (CancellationHold.h).
        const CancellationHold cancellation;
        // An empty name throws regardless of in_throwOnError, before anything on disk is touched.
        if (m_fileName.IsNull() || 0 == m_fileName.GetLength())
        {
            QUARN_THROW(ProductException(quarn_wstring(u"InvalidFileName")));
        }
        int flags = O_CLOEXEC;
        switch (in_openMode)
        {
            case OPENMODE_READONLY:
                flags |= O_RDONLY;
                break;
            case OPENMODE_WRITE_NEW:
                flags |= O_WRONLY | O_CREAT | O_TRUNC;
                break;
            // With O_APPEND the kernel moves each write to the current end of the file, so a
            // Seek() beforehand does not change where the data lands.
            case OPENMODE_APPEND:
                flags |= O_WRONLY | O_CREAT | O_APPEND;
                break;
            // There is no O_CREAT here, so a missing file is an error (ENOENT) and existing
            // content is kept.
            case OPENMODE_READWRITE:
                flags |= O_RDWR;
                break;
            case OPENMODE_READWRITE_NEW:
                flags |= O_RDWR | O_CREAT | O_TRUNC;
                break;
            case OPENMODE_READAPPEND:
                flags |= O_RDWR | O_CREAT | O_APPEND;
                break;
            case OPENMODE_SWAP:
                // Never an existing file, never through a planted link.
                flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
                break;
            case OPENMODE_OWN_APPEND:
            case OPENMODE_OWN_WRITE_NEW:
                // Emptied only after the checks, never another user's file;
                // a FIFO at the name is refused instead of waited on.
                flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
                break;
        }
        // Every mode but read-only gets its parent directory created, including
        // OPENMODE_READWRITE, which does not create the file itself.
        if (OPENMODE_READONLY != in_openMode)
        {
            FileSystemUtils::CreateParentDirectory(m_fileName);
        }
        // Swap files are owner-only whatever the caller asked for. For a read-only open the
        // request is dropped, so reading never changes the mode of a file.
        const bool ownerOnly = (in_ownerOnly && OPENMODE_READONLY != in_openMode) || OPENMODE_SWAP == in_openMode;
        const quarn_string path = BinaryFileDetail::Utf8(m_fileName);
        const bool ownFile = (OPENMODE_OWN_APPEND == in_openMode) || (OPENMODE_OWN_WRITE_NEW == in_openMode);
        // The mode applies only if open() creates the file, and the umask takes bits away: 0666
        // under umask 022 becomes 0644. The user's own files start at 0644, so a file made here
        // passes the S_IWOTH test of NotOwnFile() when it is opened again.
        const mode_t newMode = ownerOnly ? 0600 : (ownFile ? 0644 : 0666);
        int fd = ::open(path.c_str(), flags, newMode);
        // Saved at once, because the string and logging calls that follow may change errno.
        int err = errno;
        // ELOOP is how O_NOFOLLOW reports a symbolic link at the last part of the path, and ENXIO
        // is how a non-blocking, write-only open reports a FIFO without a reader. A FIFO that does
        // have a reader opens normally and is caught by NotOwnFile() below.
        if ((fd < 0) && ownFile && ((ELOOP == err) || (ENXIO == err)))
        {
            OnFileRefused(quarn_wstring(ELOOP == err ? u"a symbolic link stands at its name"
                                                     : u"it is not a regular file"),
                          in_throwOnError);
            return false;
        }
        if ((fd >= 0) && ownFile)
        {
            const char16_t* refusal = BinaryFileDetail::NotOwnFile(fd);
            if (nullptr != refusal)
            {
                ::close(fd);
                OnFileRefused(quarn_wstring(refusal), in_throwOnError);
                return false;
            }
            // F_SETFL replaces the status flags as a whole: passing O_APPEND alone keeps appending
            // and drops O_NONBLOCK, which was needed only for the open. The file is emptied here
            // and not by O_TRUNC, so a file that is refused keeps its content.
            if ((0 != ::fcntl(fd, F_SETFL, O_APPEND)) ||
                ((OPENMODE_OWN_WRITE_NEW == in_openMode) && (0 != ::ftruncate(fd, 0))))
            {
                err = errno;
                ::close(fd);
                fd = -1;
            }
        }
        // The mode given to open() has no effect on a file that already exists, so one with mode
        // 0644 is narrowed to 0600 here. A swap file needs no such step, since O_EXCL guarantees
        // that it was just created with 0600.
        if (fd >= 0 && ownerOnly && OPENMODE_SWAP != in_openMode && 0 != ::fchmod(fd, 0600))
        {
            err = errno;
            ::close(fd);
            fd = -1;
        }
        // LOCK_NB makes a conflicting lock fail at once instead of waiting. Two readers can both
        // hold LOCK_SH; a writer asks for LOCK_EX and fails while either of them has the file
        // open, and the other way round. The lock is advisory: it holds back only programs that
        // call flock() too.
        if (fd >= 0 && 0 != ::flock(fd, (OPENMODE_READONLY == in_openMode ? LOCK_SH : LOCK_EX) | LOCK_NB))
        {
            err = errno;
            ::close(fd);
            fd = -1;
        }
        // Removing the name leaves the open descriptor usable, and the kernel frees the space when
        // the last descriptor goes, even if the process dies. It comes after the last step that
        // can fail.
        if (fd >= 0 && OPENMODE_SWAP == in_openMode)
        {
            ::unlink(path.c_str());
        }
        // Common exit for a failed open and for each later step that closed the descriptor and set
        // it to -1; err holds the error of the step that failed.
        if (fd < 0)
        {
            OnFileOpenError(err, in_throwOnError);
            return false;
        }
        m_fileHandle = fd;
        return true;
    }

    // Returns normally when in_throwOnError is false, so the caller must still leave with false
    // after this call. The reason goes to the log in both cases, and into the exception when there
    // is one.
    void BinaryFile::OnFileRefused(const quarn_wstring& in_reason, bool in_throwOnError)
    {
        using namespace BinaryFileDetail;
        QUARN_BF_REPORT(m_log, "OnFileRefused", "Refused to open file \"%s\": %s", Utf8(m_fileName).c_str(),
                        Utf8(in_reason).c_str());
        if (in_throwOnError)
        {
            QUARN_BF_THROW(u"CannotOpenFile", m_fileName, in_reason);
        }
    }

    void BinaryFile::OnFileOpenError(int in_errno, bool in_throwOnError)
    {
        using namespace BinaryFileDetail;
        const quarn_string text = quarn_strerror(in_errno);
        const quarn_string name = Utf8(m_fileName);
        QUARN_BF_REPORT(m_log, "OnFileOpenError", "Failed to open file \"%s\": %s", name.c_str(), text.c_str());
        // A relative name such as "data/x.bin" means nothing without the directory it was resolved
        // against, so that directory is logged as well. A name starting with '/' needs no such
        // line.
        if (name.empty() || '.' == name[0] || '/' != name[0])
        {
            QUARN_BF_REPORT(m_log, "OnFileOpenError", "Current working directory: %s",
                            Utf8(FileSystemUtils::GetCurrentWorkingDirectory()).c_str());
        }
        if (in_throwOnError)
        {
            if (EISDIR == in_errno)
            {
                QUARN_BF_THROW(u"CannotOpenFileIsDir", m_fileName);
            }
            QUARN_BF_THROW(u"CannotOpenFile", m_fileName, quarn_wstring(text));
        }
    }

    // Wraps the descriptor in a stream, which then owns it. fdopen() neither creates nor
    // truncates, so the flags used in OpenFileAsHandle() alone decide what happens to existing
    // content.
    void BinaryFile::HandleToFile(FileOpenMode in_openMode)
    {
        using namespace BinaryFileDetail;
        // Room for three characters and the terminating zero.
        char mode[4];
        FileUtils::GetModeString(in_openMode, mode);
        m_file = ::fdopen(m_fileHandle, mode);
        if (!m_file)
        {
            const int err = errno;
            QUARN_BF_REPORT(m_log, "HandleToFile", "_fdopen(%d, \"%s\") > NULL: %s", m_fileHandle, mode,
                            quarn_strerror(err).c_str());
            ::close(m_fileHandle);
            // The descriptor is closed and reset before the throw, because this exception leaves
            // the constructor and no destructor will run. It is thrown whatever the caller chose
            // for in_throwOnError.
            m_fileHandle = -1;
            QUARN_BF_THROW(u"CannotOpenFile", m_fileName, quarn_wstring(u"_fdopen() failed."));
        }
    }

    // fclose() also closes the descriptor under the stream, so close() is called only when no
    // stream was made; doing both would close the number twice and could hit a file opened
    // meanwhile by another thread. With both members reset, a second call does nothing.
    void BinaryFile::CloseStream()
    {
        const CancellationHold cancellation;
        if (m_file)
        {
            ::fclose(m_file);
        }
        else if (m_fileHandle >= 0)
        {
            ::close(m_fileHandle);
        }
        m_file = nullptr;
        m_fileHandle = -1;
    }

    bool BinaryFile::IsOpenedForWrite(FileOpenMode in_openMode)
    {
        switch (in_openMode)
        {
            case OPENMODE_READONLY:
                return false;
            case OPENMODE_WRITE_NEW:
            case OPENMODE_APPEND:
            case OPENMODE_READWRITE:
            case OPENMODE_READWRITE_NEW:
            case OPENMODE_READAPPEND:
            case OPENMODE_SWAP:
            case OPENMODE_OWN_APPEND:
            case OPENMODE_OWN_WRITE_NEW:
                return true;
        }
        // Reached only by a value that is none of the listed modes, as every case above returns.
        QUARN_INVALID_ENUM(in_openMode);
    }

    bool BinaryFile::IsOpen()
    {
        return nullptr != m_file;
    }

    quarn_int32 BinaryFile::GetErrorMode()
    {
        return m_errorMode;
    }

    const quarn_wstring& BinaryFile::GetName()
    {
        return m_fileName;
    }

    // Any value but the two modes is refused, because the error paths compare m_errorMode by
    // equality and a third value would match neither.
    void BinaryFile::SetErrorMode(quarn_int32 in_errorMode)
    {
        if (ERRORMODE_RETURN != in_errorMode && ERRORMODE_THROW != in_errorMode)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        m_errorMode = in_errorMode;
    }

    // Returns false only when errors are returned; in throwing mode a closed file leaves by
    // exception. Callers can therefore simply turn false into their own failure value.
    bool BinaryFile::CheckOpen(const char* in_operation)
    {
        using namespace BinaryFileDetail;
        if (IsOpen())
        {
            return true;
        }
        if (ThrowsOnError())
        {
            QUARN_BF_THROW(u"BinaryFileNotOpen", quarn_wstring(NS), quarn_wstring(CLS), quarn_wstring(in_operation),
                           m_fileName);
        }
        QUARN_BF_REPORT(m_log, in_operation, "File \"%s\" is not open!", Utf8(m_fileName).c_str());
        return false;
    }

    // Shared checks for a transfer on any IFile, which supplies the name, the error mode and the
    // open state. True means the caller may go on, false that the problem was logged and the call
    // should fail; in throwing mode the problems become exceptions, except for a size of zero. The
    // namespace and class passed in name the caller in those exceptions.
    bool BinaryFile::DoRWParamChecks(
        IFile& in_file,
        ILogger* in_log,
        const void* in_buffer,
        quarn_int64 in_size,
        bool in_isForRead,
        bool in_noTrace,
        const char* in_nameSpace,
        const char* in_className)
    {
        using namespace BinaryFileDetail;
        const char* op = in_isForRead ? "Read" : "Write";
        // Every transfer passes here: the name is converted only for a line
        // that is written.
        if (!in_noTrace)
        {
            QUARN_TRACE(3, "Caller is %s::%s", in_nameSpace, in_className);
            // The %c completes the parameter name: 'o' gives "io_buffer" for a read, 'n' gives
            // "in_buffer" for a write.
            QUARN_LOG_TRACE(in_log, NS, CLS, op, "i%c_buffer=%p in_size=%lld on \"%s\"", in_isForRead ? 'o' : 'n',
                            in_buffer, static_cast<long long>(in_size), Utf8(in_file.GetName()).c_str());
        }
        const bool throws = ERRORMODE_THROW == in_file.GetErrorMode();
        // The buffer is tested before the size, so a null buffer fails even with a size of zero.
        if (!in_buffer)
        {
            if (throws)
            {
                QUARN_BF_THROW(u"BinaryFileRWNullBuffer", quarn_wstring(in_nameSpace), quarn_wstring(in_className),
                               quarn_wstring(op), in_file.GetName());
            }
            QUARN_BF_REPORT(in_log, op, "!in_buffer on \"%s\"", Utf8(in_file.GetName()).c_str());
            return false;
        }
        // Zero and negative sizes are both logged but end differently: 0 returns true, even in
        // throwing mode, and -5 returns false or throws. Zero returns before the test for an open
        // file, so callers must handle it themselves before they touch the stream.
        if (in_size <= 0)
        {
            if (in_size < 0 && throws)
            {
                QUARN_BF_THROW(u"BinaryFileNegSize", quarn_wstring(in_nameSpace), quarn_wstring(in_className),
                               quarn_wstring(op), in_file.GetName(), Num(in_size));
            }
            QUARN_BF_REPORT(in_log, op, "in_size(%lld) <= 0 on \"%s\"", static_cast<long long>(in_size),
                            Utf8(in_file.GetName()).c_str());
            return 0 == in_size;
        }
        if (static_cast<quarn_uint64>(in_size) > static_cast<quarn_uint64>(QUARN_SIZE_MAX))
        {
            // Cannot happen with 64-bit sizes; kept for the contract.
            if (throws)
            {
                QUARN_BF_THROW(u"BinaryFileRWSizeTooLarge", quarn_wstring(in_nameSpace), quarn_wstring(in_className),
                               quarn_wstring(op), in_file.GetName(), Num(in_size),
                               NumberConverter::ConvertUInt64ToWString(QUARN_SIZE_MAX));
            }
            QUARN_BF_REPORT(in_log, op, "in_size(%lld) > QUARN_SIZE_MAX on \"%s\"", static_cast<long long>(in_size),
                            Utf8(in_file.GetName()).c_str());
            return false;
        }
        if (!in_file.IsOpen())
        {
            if (throws)
            {
                QUARN_BF_THROW(u"BinaryFileNotOpen", quarn_wstring(in_nameSpace), quarn_wstring(in_className),
                               quarn_wstring(op), in_file.GetName());
            }
            QUARN_BF_REPORT(in_log, op, "File \"%s\" is not open!", Utf8(in_file.GetName()).c_str());
            return false;
        }
        return true;
    }

    bool BinaryFile::DoRWParamChecks(
        const void* in_buffer, quarn_int64 in_size, bool in_isForRead, const char* in_nameSpace, const char* in_className)
    {
        return DoRWParamChecks(*this, m_log, in_buffer, in_size, in_isForRead, m_isTracingDisabled, in_nameSpace,
                               in_className);
    }

    // Returns the number of bytes read, or -1 if the checks fail. With 40 bytes left and a buffer
    // of 100 it returns 40, and the next call returns 0. In returning mode a read error also gives
    // the short count, with the error in the log only. On a stream opened for both directions, the
    // C library requires a Flush() or Seek() between a Write() and a following Read().
    quarn_int64 BinaryFile::Read(MutableBytes in_buffer)
    {
        const CancellationHold cancellation;
        using namespace BinaryFileDetail;
        if (!DoRWParamChecks(in_buffer.data(), static_cast<quarn_int64>(in_buffer.size()), true, NS, CLS))
        {
            return -1;
        }
        // This has to come before fread(): a size of zero passes the checks even on a closed file,
        // where m_file is null.
        if (0 == in_buffer.size())
        {
            return 0;
        }
        const size_t n = ::fread(in_buffer.data(), 1, in_buffer.size(), m_file);
        if (n != in_buffer.size())
        {
            if (::ferror(m_file))
            {
                const int err = TakeStreamError(m_file);
                const quarn_string text = quarn_strerror(err);
                if (ThrowsOnError())
                {
                    QUARN_BF_THROW(u"BinaryFileRWError", quarn_wstring(u"Reading"), Num(static_cast<quarn_int64>(in_buffer.size())),
                                   m_fileName, quarn_wstring(text));
                }
                QUARN_BF_REPORT(m_log, "Read", "fread(%zu) returned %zu on \"%s\": %s", in_buffer.size(), n,
                                Utf8(m_fileName).c_str(), text.c_str());
            }
            else
            {
                // A short count without an error can only mean the end of the file. The indicator
                // is then cleared so that a later Read() asks the file again and can see data
                // appended in the meantime.
                QUARN_ASSERT(::feof(m_file));
                ::clearerr(m_file);
                if (!m_isTracingDisabled)
                {
                    QUARN_TRACE(3, "EOF on \"%s\"", Utf8(m_fileName).c_str());
                }
            }
        }
        if (!m_isTracingDisabled)
        {
            QUARN_TRACE(3, "ret=%zu on \"%s\"", n, Utf8(m_fileName).c_str());
        }
        return static_cast<quarn_int64>(n);
    }

    // A full count means that the stream has accepted the bytes, not that they have reached the
    // file: they may sit in the stdio buffer, and an error in writing them may appear only in a
    // later Write(), seek or Flush(). As in Read(), an error in returning mode yields the short
    // count and a log line, and -1 stands for failed checks.
    quarn_int64 BinaryFile::Write(ConstBytes in_buffer)
    {
        const CancellationHold cancellation;
        using namespace BinaryFileDetail;
        if (!DoRWParamChecks(in_buffer.data(), static_cast<quarn_int64>(in_buffer.size()), false, NS, CLS))
        {
            return -1;
        }
        // As in Read(), an empty buffer may get here with a closed file, so the stream must not be
        // touched.
        if (0 == in_buffer.size())
        {
            return 0;
        }
        const size_t n = ::fwrite(in_buffer.data(), 1, in_buffer.size(), m_file);
        if (n != in_buffer.size())
        {
            QUARN_ASSERT(::ferror(m_file));
            const int err = TakeStreamError(m_file);
            const quarn_string text = quarn_strerror(err);
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"BinaryFileRWError", quarn_wstring(u"Writing"), Num(static_cast<quarn_int64>(in_buffer.size())),
                               m_fileName, quarn_wstring(text));
            }
            QUARN_BF_REPORT(m_log, "Write", "fwrite(%zu) returned %zu on \"%s\": %s", in_buffer.size(), n,
                            Utf8(m_fileName).c_str(), text.c_str());
        }
        if (!m_isTracingDisabled)
        {
            QUARN_TRACE(3, "ret=%zu on \"%s\"", n, Utf8(m_fileName).c_str());
        }
        return static_cast<quarn_int64>(n);
    }

    // Needs an open stream; the callers check that first. fseeko() writes out buffered data before
    // it moves, so the error reported here can come from an earlier Write(). in_operation names
    // the public method in the message.
    bool BinaryFile::DoFSeekO(quarn_int64 in_offset, int in_origin, const char* in_operation)
    {
        const CancellationHold cancellation;
        using namespace BinaryFileDetail;
        if (0 == ::fseeko(m_file, static_cast<off_t>(in_offset), in_origin))
        {
            return true;
        }
        const int err = TakeStreamError(m_file);
        const quarn_string text = quarn_strerror(err);
        if (ThrowsOnError())
        {
            QUARN_BF_THROW(u"BinaryFileSeekError", quarn_wstring(in_operation), m_fileName, Num(in_offset),
                           quarn_wstring(OriginName(in_origin)), quarn_wstring(text));
        }
        QUARN_BF_REPORT(m_log, in_operation, "fseeko(% lld, %s) on \"%s\" failed: %s", static_cast<long long>(in_offset),
                        OriginName(in_origin), Utf8(m_fileName).c_str(), text.c_str());
        return false;
    }

    // The position is that of the stream, so bytes still waiting in its buffer are counted: after
    // writing 10 bytes to an empty file it is 10, even if none has reached the file.
    quarn_int64 BinaryFile::DoFTellO()
    {
        using namespace BinaryFileDetail;
        const off_t pos = ::ftello(m_file);
        if (pos >= 0)
        {
            return static_cast<quarn_int64>(pos);
        }
        const int err = TakeStreamError(m_file);
        const quarn_string text = quarn_strerror(err);
        if (ThrowsOnError())
        {
            QUARN_BF_THROW(u"BinaryFileGetPosError", m_fileName, quarn_wstring(text));
        }
        QUARN_BF_REPORT(m_log, "GetPosition", "ftello() failed on \"%s\": %s", Utf8(m_fileName).c_str(), text.c_str());
        return -1;
    }

    quarn_int64 BinaryFile::GetPosition()
    {
        if (!CheckOpen("GetPosition"))
        {
            return -1;
        }
        return DoFTellO();
    }

    // Returns the new absolute position, or -1 on failure in returning mode. At position 100, an
    // offset of 30 with DIRECTION_BACKWARD becomes -30 from SEEK_CUR and gives 70. With
    // DIRECTION_FROM_END the sign is left alone, so in a file of 100 bytes -10 gives 90 and 10
    // gives 110, past the end.
    quarn_int64 BinaryFile::Seek(quarn_int64 in_offset, quarn_int32 in_direction)
    {
        using namespace BinaryFileDetail;
        if (!CheckOpen("Seek"))
        {
            return -1;
        }
        int origin = SEEK_SET;
        quarn_int64 offset = in_offset;
        switch (in_direction)
        {
            case DIRECTION_FORWARD:
                origin = SEEK_CUR;
                break;
            case DIRECTION_BACKWARD:
                origin = SEEK_CUR;
                // The smallest 64-bit value has no positive counterpart, so negating it below
                // would overflow, which is undefined for signed integers.
                if (QUARN_INT64_MIN == in_offset)
                {
                    if (ThrowsOnError())
                    {
                        QUARN_BF_THROW(u"BinaryFileSeekCannotNegateINT64MIN", quarn_wstring(u"Quarn::Support::BinaryFile"),
                                       Num(QUARN_INT64_MIN));
                    }
                    QUARN_BF_REPORT(m_log, "Seek",
                                    "BinaryFile::Seek( %lld, DIRECTION_BACKWARD) (called on file \"%s\") is not supported, "
                                    "as the negation of %lld is not a valid quarn_int64",
                                    static_cast<long long>(in_offset), Utf8(m_fileName).c_str(),
                                    static_cast<long long>(in_offset));
                    return -1;
                }
                offset = -in_offset;
                break;
            case DIRECTION_FROM_START:
                origin = SEEK_SET;
                break;
            case DIRECTION_FROM_END:
                origin = SEEK_END;
                break;
            default:
                QUARN_INVALID_ENUM(in_direction);
        }
        if (!DoFSeekO(offset, origin, "Seek"))
        {
            return -1;
        }
        return GetPosition();
    }

    // Throws on failure whatever the error mode is, so Extend(), which calls it, can throw even
    // when errors are otherwise returned.
    void BinaryFile::Flush()
    {
        const CancellationHold cancellation;
        using namespace BinaryFileDetail;
        if (!IsOpen())
        {
            QUARN_BF_THROW(u"BinaryFileNotOpen", quarn_wstring(NS), quarn_wstring(CLS), quarn_wstring(u"Flush"), m_fileName);
        }
        // The flag follows the mode of the last open, and ReOpen() updates it. The open state is
        // tested first, so a closed read-only file still throws.
        if (!m_isOpenedForWrite)
        {
            QUARN_TRACE(2, "No need to flush read-only file...");
            return;
        }
        if (0 != ::fflush(m_file))
        {
            const int err = TakeStreamError(m_file);
            const quarn_string text = quarn_strerror(err);
            QUARN_BF_REPORT(m_log, "Flush", "fflush failed on \"%s\": %s", Utf8(m_fileName).c_str(), text.c_str());
            QUARN_BF_THROW(u"IOErrorWContext", m_fileName, quarn_wstring(u"fflush"), quarn_wstring(text));
        }
    }

    // Changes the size through the descriptor, beneath the stream's buffer, and does not move the
    // stream. Callers therefore flush first and place the stream themselves afterwards.
    bool BinaryFile::DoSetEndOfFile(quarn_int64 in_size, const char* in_operation)
    {
        using namespace BinaryFileDetail;
        if (0 == ::ftruncate(m_fileHandle, static_cast<off_t>(in_size)))
        {
            return true;
        }
        const quarn_string text = quarn_strerror(errno);
        if (ThrowsOnError())
        {
            QUARN_BF_THROW(u"BinaryFileSetEndOfFileError", m_fileName, quarn_wstring(in_operation), quarn_wstring(text));
        }
        QUARN_BF_REPORT(m_log, in_operation, "SetEndOfFile() on \"%s\" failed: %s", Utf8(m_fileName).c_str(), text.c_str());
        return false;
    }

    // Grows the file to in_size and returns that size; it never shrinks one. For a file of 100
    // bytes, 250 adds 150 zero bytes and leaves the stream at 250, 100 changes nothing and leaves
    // it at 0, and 60 is refused with -1 or an exception, with the stream left at the end by the
    // measuring seek.
    quarn_int64 BinaryFile::Extend(quarn_int64 in_size)
    {
        const CancellationHold cancellation;
        using namespace BinaryFileDetail;
        if (in_size < 0)
        {
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"BinaryFileNegSize", quarn_wstring(NS), quarn_wstring(CLS), quarn_wstring(u"Extend"),
                               m_fileName, Num(in_size));
            }
            QUARN_BF_REPORT(m_log, "Extend", "in_size = %lld < 0 on \"%s\"", static_cast<long long>(in_size),
                            Utf8(m_fileName).c_str());
            return -1;
        }
        if (!CheckOpen("Extend"))
        {
            return -1;
        }
        // Buffered bytes must reach the file first, or the size measured next and the change made
        // through the descriptor would not take them into account.
        Flush();
        if (!DoFSeekO(0, SEEK_END, "Extend"))
        {
            return -1;
        }
        const quarn_int64 current = GetPosition();
        if (current < 0)
        {
            return -1;
        }
        if (in_size < current)
        {
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"BinaryFileExtendTooSmall", quarn_wstring(u"Quarn::Support::BinaryFile"), Num(in_size),
                               m_fileName, Num(current));
            }
            QUARN_BF_REPORT(m_log, "Extend", "in_size(%lld) < size(%lld) for file \"%s\"", static_cast<long long>(in_size),
                            static_cast<long long>(current), Utf8(m_fileName).c_str());
            return -1;
        }
        if (!DoFSeekO(0, SEEK_SET, "Extend"))
        {
            return -1;
        }
        if (in_size != current)
        {
            if (!DoSetEndOfFile(in_size, "Extend"))
            {
                return -1;
            }
            // The stream goes on where the handle's pointer was left: at the new end.
            if (!DoFSeekO(in_size, SEEK_SET, "Extend"))
            {
                return -1;
            }
        }
        return in_size;
    }

    // Cuts the file at the stream's position: at position 40 of 100 bytes, 40 remain. Failure is
    // signalled by exception, as there is no return value.
    void BinaryFile::TruncateAtCurrent()
    {
        QUARN_ASSERT(IsOpen());
        // Bytes left in the buffer would be written after the cut and make the file grow again.
        Flush();
        ExceptionEnabler enabler(*this);
        const quarn_int64 p = GetPosition();
        const quarn_int32 saved = m_errorMode;
        // In returning mode DoSetEndOfFile() logs the system error and returns false, which lets
        // this method throw its own CannotClearFile diagnostic instead. The saved mode is put back
        // before that throw.
        m_errorMode = ERRORMODE_RETURN;
        const bool ok = DoSetEndOfFile(p, "TruncateAtCurrent");
        m_errorMode = saved;
        if (!ok)
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, quarn_wstring(u"CannotClearFile"), -1, -1));
        }
    }

    // Empties the file by moving to position 0 and cutting there. The order matters, since
    // TruncateAtCurrent() keeps everything before the current position.
    void BinaryFile::Clear()
    {
        ExceptionEnabler enabler(*this);
        Seek(0, DIRECTION_FROM_START);
        TruncateAtCurrent();
    }

    // Opens the same name again in another mode, keeping the object. Any failure of freopen()
    // leaves the object closed, while a refusal before it leaves the current stream as it was.
    bool BinaryFile::ReOpen(FileOpenMode in_openMode)
    {
        using namespace BinaryFileDetail;
        if (!m_file)
        {
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"BinaryFileNotOpen", quarn_wstring(NS), quarn_wstring(CLS), quarn_wstring(u"ReOpen"),
                               m_fileName);
            }
            QUARN_BF_REPORT(m_log, "ReOpen", "File \"%s\" is not open!", Utf8(m_fileName).c_str());
            return false;
        }
        // The name of a swap file was removed right after it was opened, so opening by name could
        // not reach it and might find a different file.
        if (m_shouldDeleteOnClose)
        {
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"BinaryFileReOpenSwapFile", m_fileName);
            }
            QUARN_BF_REPORT(m_log, "ReOpen", "m_shouldDeleteOnClose on \"%s\"", Utf8(m_fileName).c_str());
            return false;
        }
        char mode[4];
        FileUtils::GetModeString(in_openMode, mode);
        FILE* newHandle = ::freopen(Utf8(m_fileName).c_str(), mode, m_file);
        if (!newHandle)
        {
            const int err = errno;
            // The old stream is closed at this point.
            m_file = nullptr;
            // With both members reset, the destructor and Close() will not close the stream a
            // second time.
            m_fileHandle = -1;
            const quarn_string text = quarn_strerror(err);
            if (ThrowsOnError())
            {
                QUARN_BF_THROW(u"FreopenFailed", m_fileName, quarn_wstring(mode), quarn_wstring(text));
            }
            QUARN_BF_REPORT(m_log, "ReOpen", "freopen(\"%s\", \"%s\") failed: %s", Utf8(m_fileName).c_str(), mode,
                            text.c_str());
            return false;
        }
        QUARN_ASSERT(newHandle == m_file);
        const int fd = ::fileno(m_file);
        QUARN_ASSERT(-1 != fd);
        // The descriptor number may differ from the old one, and GetSize() and DoSetEndOfFile()
        // work on the stored number. Close-on-exec belongs to the single descriptor and is not
        // carried over, so it is set again below.
        m_fileHandle = fd;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        m_isOpenedForWrite = IsOpenedForWrite(in_openMode);
        return true;
    }

    // May be called repeatedly, since CloseStream() leaves m_file null. The name stays, so
    // GetName() still works and Delete() can still remove the file.
    void BinaryFile::Close()
    {
        if (m_file)
        {
            if (!m_isTracingDisabled)
            {
                QUARN_TRACE(2, "Closing file \"%s\"", BinaryFileDetail::Utf8(m_fileName).c_str());
            }
            CloseStream();
        }
    }

    // Removes the name first and closes afterwards; POSIX allows this, and the content lives on
    // until the last descriptor is closed. It also works on a file that is already closed, as
    // unlink() needs just the name. Failure to remove is logged and not thrown.
    void BinaryFile::Delete()
    {
        using namespace BinaryFileDetail;
        // A swap file lost its name at the open, so a second unlink() could only fail or remove
        // another file that has taken the name since.
        if (!m_shouldDeleteOnClose)
        {
            const quarn_string name = Utf8(m_fileName);
            if (0 != ::unlink(name.c_str()))
            {
                // An exception from building or writing the log line is swallowed so that Close()
                // below still runs.
                try
                {
                    QUARN_BF_REPORT(m_log, "Delete", "Failed to delete \"%s\", DeleteFileW() failed: %s", name.c_str(),
                                    quarn_strerror(errno).c_str());
                }
                catch (...)
                {
                }
            }
        }
        Close();
    }

    // Asks the descriptor, so bytes still in the stdio buffer are not counted: call Flush() after
    // a Write() to get the full size. Having no failure value to return, it throws in either error
    // mode.
    quarn_size_t BinaryFile::GetSize()
    {
        using namespace BinaryFileDetail;
        struct stat st;
        if (m_fileHandle < 0 || 0 != ::fstat(m_fileHandle, &st))
        {
            // For a closed file fstat() was never called and errno would be stale, so EBADF is put
            // in its place.
            const int err = m_fileHandle < 0 ? EBADF : errno;
            QUARN_BF_THROW(u"BinaryFileGetSizeError", m_fileName, quarn_wstring(quarn_strerror(err)));
        }
        return static_cast<quarn_size_t>(st.st_size);
    }

    // The descriptor still belongs to this object and must not be closed by the caller, because
    // CloseStream() would close the same number again. Output written directly to it bypasses the
    // stream's buffer, so Flush() is needed first to keep the order.
    int BinaryFile::GetFD()
    {
        using namespace BinaryFileDetail;
        const int fd = m_file ? ::fileno(m_file) : -1;
        if (fd < 0)
        {
            const quarn_string text = quarn_strerror(m_file ? errno : EBADF);
            QUARN_BF_REPORT(m_log, "GetFD", "fileno() failed on \"%s\": %s", Utf8(m_fileName).c_str(), text.c_str());
            QUARN_BF_THROW(u"IOErrorWContext", m_fileName, quarn_wstring(u"fileno"), quarn_wstring(text));
        }
        return fd;
    }
}
}
