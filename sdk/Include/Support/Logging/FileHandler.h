// The file underneath every log file: opened on the first line, appended to
// and flushed per line, and rotated by size into a numbered series
// (name.1.ext, name.2.ext, ...) of at most a given number of files.  A file
// that cannot be opened (its folder cannot be made, say) or written fails
// once: the handler keeps the reason and writes nothing more.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/TextFile.h"
#include "Support/ThreadSafeSharedObject.h"

#include <cstdarg>
#include <string>

namespace Quarn
{
namespace Support
{
    class FileHandler : public ThreadSafeSharedObject
    {
    public:
        /// in_maxFileSize 0: no limit; in_maxFileCount counts the live file
        /// and its copies and must be at least 1.
        FileHandler(const quarn_wstring& in_filePath, quarn_uint32 in_maxFileSize, quarn_uint32 in_maxFileCount);

        /// Opens the file on first use; true when a file is open.
        bool CanWrite();

        /// One line, ended by CR LF and flushed; false when the file cannot be
        /// opened or written and in_throwOnError is clear.
        bool WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError);

        /// One line already formatted, as WriteFormattedLine writes it; false
        /// when the file cannot be opened or written.
        bool WriteText(const std::string& in_line);

        /// In a child forked while a thread of its parent was inside a write
        /// of this handler's: its lock is free again and the bytes its stream
        /// held for the file are dropped (the parent writes them); the file
        /// stays open, shared with the parent.
        void ResetInChild();

        /// Why the file could not be opened or written ("folder: reason");
        /// null while it never failed.
        quarn_wstring GetFailure();

        /// The name of copy n of the series (0: the live file).
        quarn_wstring GetCopyName(quarn_int64 in_number) const;

    protected:
        ~FileHandler() override;

    private:
        /// The line's text written by in_write, then its end, the flush and
        /// the rotation when the file is full.
        template <typename Writer>
        bool WriteLineWith(const Writer& in_write, bool in_throwOnError);
        bool OpenFile(FileOpenMode in_mode, bool in_throwOnError);
        void CloseFile();
        /// Keeps the reason of the exception being handled as the failure.
        void NoteCurrentFailure();
        void RotateLogFiles();
        quarn_int64 FindOldestExistingFile();

        bool m_isOpened;
        quarn_uint32 m_maxFileSize;
        quarn_uint32 m_maxFileCount;
        quarn_int64 m_highestCopyNumber;
        CriticalSection m_lock;
        quarn_wstring m_filePath;
        quarn_wstring m_failure;
        AutoPtr<TextFile> m_textFile;
    };
}
}
