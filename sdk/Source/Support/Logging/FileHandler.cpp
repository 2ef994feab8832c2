// Log file rotation.  A copy missing from the middle of the series (removed
// by hand, or never made) is skipped rather than ending the rotation, and the
// live file is always started again afterwards, so logging never stops for
// the rest of the process because of the copies on disk.  The live file
// itself is tried once: a folder that cannot be made or a file that cannot
// be opened or written leaves the handler closed with the reason, instead of
// an attempt (and an exception) for every line.
#include "Support/Logging/FileHandler.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/FileSystemUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include "quarn_format.h"
#include "quarn_trace.h"

#include <dirent.h>
#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <cerrno>
#include <string>
#include <vector>

namespace Quarn
{
namespace Support
{
namespace FileHandlerDetail
{
    // Writes log lines to a live file and, once that file reaches its size limit, shifts it into a
    // series of numbered copies. Each line takes m_lock, opens the live file if needed, writes and
    // flushes, and then rotates when the file is full. An open or write failure is kept in
    // m_failure, which stops later attempts to open the file. The helpers split and test file
    // names and turn the exception being handled into text.
    bool Exists(const quarn_wstring& in_path)
    {
        struct stat st;
        // Looks at a symbolic link itself and not at its target, so a dangling link still counts
        // as present. Any failure of the call counts as absent.
        return 0 == ::lstat(FileSystemUtils::ToSystemPath(in_path).c_str(), &st);
    }

    void TraceCurrentException()
    {
        // Rethrows the exception being handled to sort it by type, so this may be called only from
        // within a catch block; without a current exception the bare throw ends the process.
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            QUARN_ERROR_TRACE(e);
        }
        catch (const std::exception& e)
        {
            QUARN_TRACE(1, "Exception: %s", e.what());
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception: %s", "unknown");
        }
    }

    // The pieces are joined again by GetCopyName, which adds nothing but the dot before a number.
    // The directory therefore has to carry its trailing separator and the extension its own dot.
    struct SeriesName
    {
        quarn_wstring m_directory;
        quarn_wstring m_base;
        quarn_wstring m_extension;
    };

    SeriesName Split(const quarn_wstring& in_path)
    {
        SeriesName out;
        quarn_wstring file;
        FileSystemUtils::SplitPath(in_path, out.m_directory, file);
        FileSystemUtils::SplitFilenameExt(file, out.m_base, out.m_extension);
        return out;
    }

    // A path without a directory or an extension can give a null string; this makes it an empty
    // one for joining.
    quarn_wstring OrEmpty(const quarn_wstring& in_text)
    {
        return in_text.IsNull() ? quarn_wstring(u"") : in_text;
    }

    // The reason of the exception being handled, in plain words: the file
    // layer's errors name the file or folder and the system's reason.
    quarn_wstring CurrentReason()
    {
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            const std::vector<quarn_wstring>& parameters = e.GetParameterTexts();
            if (e.GetMessageKeyOrText() == quarn_wstring(u"CannotOpenFileIsDir") && !parameters.empty())
            {
                return parameters[0] + quarn_wstring(u": it is a folder");
            }
            // With the parameters a path and "Permission denied", the result is the path, a colon
            // and "Permission denied". A single parameter stands alone, and with none the message
            // key serves as the reason.
            if (parameters.size() >= 2)
            {
                return parameters[0] + quarn_wstring(u": ") + parameters[1];
            }
            return parameters.empty() ? e.GetMessageKeyOrText() : parameters[0];
        }
        catch (const std::exception& e)
        {
            return quarn_wstring(std::string(e.what()));
        }
        catch (...)
        {
            return quarn_wstring(u"unknown error");
        }
    }
}

    // Opens nothing; the file is opened by the first write or by CanWrite. The copy number -1
    // means that the folder has not been searched yet.
    FileHandler::FileHandler(const quarn_wstring& in_filePath, quarn_uint32 in_maxFileSize, quarn_uint32 in_maxFileCount) :
        m_isOpened(false),
        m_maxFileSize(in_maxFileSize),
        m_maxFileCount(in_maxFileCount),
        m_highestCopyNumber(-1),
        m_filePath(in_filePath)
    {
        // The count includes the live file, so 1 is the smallest that makes sense and means that
        // no copies are kept.
        if (in_maxFileCount < 1)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
    }

    FileHandler::~FileHandler()
    {
        m_textFile.Reset(nullptr);
    }

    // Number 0 names the live file, which lets the rotation treat it as the first of the series:
    // for app.log, 0 gives app.log and 2 gives app.2.log.
    quarn_wstring FileHandler::GetCopyName(quarn_int64 in_number) const
    {
        using namespace FileHandlerDetail;
        const SeriesName n = Split(m_filePath);
        quarn_wstring name = OrEmpty(n.m_directory) + n.m_base;
        if (0 != in_number)
        {
            name += quarn_wstring(u".") + NumberConverter::ConvertInt64ToWString(in_number);
        }
        return name + OrEmpty(n.m_extension);
    }

    // Callers hold m_lock. Once m_failure is set the file is not tried again: later calls return
    // false or throw CannotOpenFile with the stored reason, while the first failure passes on the
    // original exception.
    bool FileHandler::OpenFile(FileOpenMode in_mode, bool in_throwOnError)
    {
        QUARN_ASSERT(OPENMODE_READONLY != in_mode);
        m_textFile.Reset(nullptr);
        if (m_failure.IsNull())
        {
            try
            {
                // Makes the folder when it is missing (the file layer does,
                // for a file opened to write); a failure names what failed.
                m_textFile.Reset(new TextFile(m_filePath, in_mode, nullptr, true));
                m_textFile->SetErrorMode(ERRORMODE_THROW);
                m_textFile->GetBinaryFile().DisableTracing();
                m_isOpened = true;
                QUARN_ASSERT(m_textFile->IsOpen());
                return true;
            }
            catch (...)
            {
                m_textFile.Reset(nullptr);
                NoteCurrentFailure();
                if (in_throwOnError)
                {
                    throw;
                }
                return false;
            }
        }
        if (in_throwOnError)
        {
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"CannotOpenFile"), 2)
                                             .AddParameter(m_filePath)
                                             .AddParameter(m_failure)
                                             .Build()));
        }
        return false;
    }

    // Has to run inside a catch block, because the reason is read from the exception being
    // handled.
    void FileHandler::NoteCurrentFailure()
    {
        m_failure = FileHandlerDetail::CurrentReason();
        QUARN_TRACE(1, "Log file %s: %s", m_filePath.GetAsAnsiString(ENC_UTF8).c_str(),
                    m_failure.GetAsAnsiString(ENC_UTF8).c_str());
    }

    void FileHandler::ResetInChild()
    {
        // The parent's thread is not there to leave it.
        new (&m_lock) CriticalSection();
        // Discards output still buffered in the stream. The child has its own copy of that buffer,
        // and writing it out would repeat what the parent writes itself.
        if (m_textFile.Get() && m_textFile->IsOpen())
        {
            if (FILE* stream = m_textFile->GetBinaryFile().GetStream())
            {
                ::__fpurge(stream);
            }
        }
    }

    quarn_wstring FileHandler::GetFailure()
    {
        CriticalSectionLock lock(m_lock);
        return m_failure;
    }

    // Leaves m_isOpened as it is; that flag says the file has been opened at some time, not that
    // it is open now.
    void FileHandler::CloseFile()
    {
        m_textFile.Reset(nullptr);
        QUARN_ASSERT(!m_textFile.Get());
    }

    // Not a mere query: the first call opens the live file for appending. The result also tests
    // the stream, since m_isOpened stays true after a failed write has closed the file.
    bool FileHandler::CanWrite()
    {
        CriticalSectionLock lock(m_lock);
        if (!m_isOpened)
        {
            OpenFile(OPENMODE_OWN_APPEND, false);
        }
        return m_isOpened && m_textFile.Get() && m_textFile->IsOpen();
    }

    bool FileHandler::WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError)
    {
        return WriteLineWith(
            [&](TextFile& io_file) {
                va_list args;
                // Formatting uses up a va_list, so a copy is used and the caller's list stays
                // untouched. The copy is ended on both the normal and the throwing path.
                va_copy(args, in_args);
                try
                {
                    io_file.WriteFormattedString(in_format, args);
                }
                catch (...)
                {
                    va_end(args);
                    throw;
                }
                va_end(args);
            },
            in_throwOnError);
    }

    bool FileHandler::WriteText(const std::string& in_line)
    {
        // The text is passed with its length and not as a format, so a percent sign in a line has
        // no special meaning.
        return WriteLineWith([&](TextFile& io_file) { io_file.WriteString(in_line.data(), in_line.size()); }, false);
    }

    // The common path of both write methods, which supply only the step that writes the text. The
    // lock is held from opening to rotation, so lines of different threads do not mix and none is
    // written to a file being renamed.
    template <typename Writer>
    bool FileHandler::WriteLineWith(const Writer& in_write, bool in_throwOnError)
    {
        CriticalSectionLock lock(m_lock);
        // Not opened yet, or a rotation could not start the new file: open the
        // live file for appending, as on the first line.
        if (!m_textFile.Get() || !m_textFile->IsOpen())
        {
            if (!OpenFile(OPENMODE_OWN_APPEND, in_throwOnError))
            {
                // OpenFile returns false only when it was told not to throw.
                QUARN_ASSERT(!in_throwOnError);
                return false;
            }
        }
        bool isFull = false;
        try
        {
            in_write(*m_textFile);
            m_textFile->WriteLine();
            // Buffered output may fail only when it is flushed, so the flush belongs inside the
            // try.
            m_textFile->Flush();
            // The size is tested after the line is written, so a file may pass the limit by part
            // of one line: with a limit of 1000, a file of 990 bytes takes a 30-byte line, reaches
            // 1020 and is then rotated. A limit of 0 turns rotation off.
            isFull = (0 != m_maxFileSize) && (m_textFile->GetSize() >= static_cast<quarn_int64>(m_maxFileSize));
        }
        catch (...)
        {
            // A full disk or a file gone bad: the same for every later line.
            NoteCurrentFailure();
            CloseFile();
            if (in_throwOnError)
            {
                throw;
            }
            return false;
        }
        // Stands outside the try because the line is already on file: trouble during rotation does
        // not turn this write into a failure.
        if (isFull)
        {
            RotateLogFiles();
        }
        return true;
    }

    // Moves each file one number up and starts a new live file. With a count of 4 the last copy is
    // 3: if copy 2 is the highest so far, 2 becomes 3, 1 becomes 2 and the live file becomes 1. On
    // the next rotation copy 3 is removed first. With a count of 1 the live file is simply started
    // again.
    void FileHandler::RotateLogFiles()
    {
        QUARN_ASSERT(m_textFile.Get());
        CloseFile();
        if (m_maxFileCount > 1)
        {
            try
            {
                const quarn_int64 last = static_cast<quarn_int64>(m_maxFileCount) - 1;
                if (-1 == m_highestCopyNumber)
                {
                    // The folder is searched once and the number is then kept in memory; if the
                    // search throws, it stays -1 and the next rotation searches again. Copies
                    // numbered above the limit are left alone: with a highest of 9 and a last of
                    // 3, the rotation works from 3 down.
                    m_highestCopyNumber = std::min(FindOldestExistingFile(), last);
                }
                if (m_highestCopyNumber == last)
                {
                    FileSystemUtils::RemoveFile(GetCopyName(m_highestCopyNumber));
                }
                else
                {
                    ++m_highestCopyNumber;
                }
                // Runs from the highest number down, so each target has already been moved away or
                // removed before a file takes its name.
                for (quarn_int64 k = m_highestCopyNumber; k >= 1; --k)
                {
                    const quarn_wstring from = GetCopyName(k - 1);
                    if (FileHandlerDetail::Exists(from))
                    {
                        FileSystemUtils::RenameFile(from, GetCopyName(k));
                    }
                }
            }
            catch (...)
            {
                FileHandlerDetail::TraceCurrentException();
            }
        }
        OpenFile(OPENMODE_OWN_WRITE_NEW, false);
    }

    // The oldest copy is the one with the highest number, as each rotation counts up. Returns 0
    // when there are no copies, which is the number of the live file.
    quarn_int64 FileHandler::FindOldestExistingFile()
    {
        using namespace FileHandlerDetail;
        QUARN_ASSERT(!m_filePath.IsNull() && 0 != m_filePath.GetLength());
        const SeriesName series = Split(m_filePath);
        const quarn_string dir = series.m_directory.IsNull() ? quarn_string(".")
                                                             : FileSystemUtils::ToSystemPath(series.m_directory);
        DIR* search = ::opendir(dir.c_str());
        if (!search)
        {
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"GetFileErr"), 2)
                                             .AddParameter(m_filePath)
                                             .AddParameter(quarn_wstring(quarn_strerror(errno)))
                                             .Build()));
        }
        // A cheap first test on the raw name. It also lets through names such as app-old.3.log,
        // which the full comparison of the base below turns away.
        const quarn_string prefix = FileSystemUtils::ToSystemPath(series.m_base);
        quarn_int64 highest = 0;
        try
        {
            for (;;)
            {
                // readdir returns null both at the end and on an error, and only errno tells them
                // apart, so it is cleared before each call.
                errno = 0;
                const dirent* entry = ::readdir(search);
                if (!entry)
                {
                    if (0 != errno)
                    {
                        QUARN_THROW(ProductException(
                            LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"GetFileErr"), 2)
                                .AddParameter(m_filePath)
                                .AddParameter(quarn_wstring(quarn_strerror(errno)))
                                .Build()));
                    }
                    break;
                }
                const quarn_string name(entry->d_name);
                if (0 != name.compare(0, prefix.size(), prefix))
                {
                    continue;
                }
                quarn_wstring base;
                quarn_wstring ext;
                FileSystemUtils::SplitFilenameExt(quarn_wstring(name), base, ext);
                const std::u16string b = base.GetAsPlatformWString();
                // For app.12.log the base is app.12, and its last dot separates app from 12. The
                // live file app.log has no dot left in its base and is skipped.
                const size_t dot = b.find_last_of(u'.');
                if (ext != series.m_extension || std::u16string::npos == dot ||
                    quarn_wstring(b.substr(0, dot)) != series.m_base)
                {
                    continue;
                }
                // A suffix that is no number, as in app.old.log, is not a copy; the conversion
                // error is dropped and the search goes on.
                try
                {
                    const quarn_uint32 n = NumberConverter::ConvertWStringToUInt32(quarn_wstring(b.substr(dot + 1)));
                    highest = std::max<quarn_int64>(highest, n);
                }
                catch (const ErrorException&)
                {
                }
            }
        }
        catch (...)
        {
            // The directory handle is a plain pointer with no owner, so it is closed here before
            // the exception leaves and once more on the normal path.
            QUARN_TRACE(1, "Rethrowing current exception");
            ::closedir(search);
            throw;
        }
        ::closedir(search);
        return highest;
    }
}
}
