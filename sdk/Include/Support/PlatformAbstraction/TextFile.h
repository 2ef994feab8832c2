// Line-oriented text over an embedded binary file: lines of any length,
// strings and lines ended by CR LF, formatted text.
#pragma once

#include "Support/PlatformAbstraction/BinaryFile.h"

#include <cstdarg>
#include <string>

namespace Quarn
{
namespace Support
{
    class TextFile : public IFile
    {
    public:
        TextFile(
            const quarn_wstring& in_filename,
            FileOpenMode in_openMode,
            ILogger* in_log,
            bool in_throwOnError,
            bool in_ownerOnly = false);
        ~TextFile() override;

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
        /// A text file is never extended: -1 in every error mode.
        quarn_int64 Extend(quarn_int64 in_size) override;
        void Clear() override;
        void Close() override;

        /// The next line without its line end; false at the end of the file.
        bool ReadLine(std::string& out_line);
        void WriteString(const void* in_bytes, quarn_size_t in_count);
        void WriteLine(const std::string& in_line);
        void WriteLine(const quarn_wstring& in_line);
        void WriteLine(const char* in_line);
        void WriteLine();
        void WriteFormattedString(const char* in_format, va_list in_args);
        quarn_int64 GetSize();

        /// The embedded file (the log writer switches its tracing off).
        BinaryFile& GetBinaryFile() { return m_file; }

    private:
        BinaryFile m_file;
    };
}
}
