// A file on disk behind the file interface: opened with the operating
// system's own call (sharing, creation, owner-only access, swap files that
// vanish), then read, written and positioned through a runtime-library
// stream.  Every failure is thrown or reported by the file's error mode.
#pragma once

#include "Support/IFile.h"
#include "Support/Logging/ILogger.h"

#include <cstdio>
#include <initializer_list>

namespace Quarn
{
namespace Support
{
    class BinaryFile : public IFile
    {
    public:
        /// in_ownerOnly: only the current user may open the file (mode 0600).
        BinaryFile(
            const quarn_wstring& in_filename,
            FileOpenMode in_openMode,
            ILogger* in_log,
            bool in_throwOnError,
            bool in_ownerOnly = false);
        ~BinaryFile() override;

        BinaryFile(const BinaryFile&) = delete;
        BinaryFile& operator=(const BinaryFile&) = delete;

        bool IsOpen() override;
        void Flush() override;
        quarn_int32 GetErrorMode() override;
        const quarn_wstring& GetName() override;
        quarn_int64 GetPosition() override;
        using IFile::Read;
        quarn_int64 Read(MutableBytes in_buffer) override;
        bool ReOpen(FileOpenMode in_openMode) override;
        quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) override;
        void SetErrorMode(quarn_int32 in_errorMode) override;
        using IFile::Write;
        quarn_int64 Write(ConstBytes in_buffer) override;
        quarn_int64 Extend(quarn_int64 in_size) override;
        void Clear() override;
        void Close() override;
        /// Removes the file by name (a swap file is already gone) and closes it.
        virtual void Delete();

        /// The size on disk (bytes still in the stream buffer not counted).
        quarn_size_t GetSize();
        int GetFD();
        void TruncateAtCurrent();
        void DisableTracing() { m_isTracingDisabled = true; }

        static bool IsOpenedForWrite(FileOpenMode in_openMode);

        /// The checks of every transfer; true: go ahead.
        static bool DoRWParamChecks(
            IFile& in_file,
            ILogger* in_log,
            const void* in_buffer,
            quarn_int64 in_size,
            bool in_isForRead,
            bool in_noTrace,
            const char* in_nameSpace,
            const char* in_className);

        bool DoRWParamChecks(
            const void* in_buffer,
            quarn_int64 in_size,
            bool in_isForRead,
            const char* in_nameSpace,
            const char* in_className);

        /// The stream, for callers that format into it directly.
        FILE* GetStream() { return m_file; }
        ILogger* GetLog() { return m_log; }

    private:
        bool OpenFileAsHandle(FileOpenMode in_openMode, bool in_throwOnError, bool in_ownerOnly);
        void OnFileOpenError(int in_errno, bool in_throwOnError);
        // A file opened but not the kind its mode takes: reported, and thrown when asked.
        void OnFileRefused(const quarn_wstring& in_reason, bool in_throwOnError);
        void HandleToFile(FileOpenMode in_openMode);
        bool CheckOpen(const char* in_operation);
        bool DoFSeekO(quarn_int64 in_offset, int in_origin, const char* in_operation);
        quarn_int64 DoFTellO();
        bool DoSetEndOfFile(quarn_int64 in_size, const char* in_operation);
        void CloseStream();

        quarn_int32 m_isOpenedForWrite;
        quarn_wstring m_fileName;
        int m_fileHandle;
        FILE* m_file;
        ILogger* m_log;
        quarn_int32 m_errorMode;
        bool m_shouldDeleteOnClose;
        bool m_isTracingDisabled;
    };
}
}
