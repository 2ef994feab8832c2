// TextFile: the byte-level slots go to the embedded BinaryFile; reading
// lines uses fgets on its stream, formatted writes go straight into it.
#include "Support/PlatformAbstraction/TextFile.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/FileSystemUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include "quarn_format.h"
#include "quarn_trace.h"

#include <cerrno>
#include <cstring>

namespace Quarn
{
namespace Support
{
namespace TextFileDetail
{
    // Gives a text file on top of an embedded BinaryFile, which owns the stream, the name, the log
    // and the open state. Byte calls are handed on unchanged, while line reads and formatted
    // writes borrow the stream and must cope with it being null when there is none. The WriteLine
    // overloads all end in WriteString, which turns a short write into an exception. Lines go out
    // with CR LF, and ReadLine takes off either LF or CR LF, so written text lines read back
    // without their ends.
    constexpr const char* NS = "Quarn::Support";
    constexpr const char* CLS = "TextFile";

    // Makes a narrow copy of a wide name for the %s log arguments. The copy is a temporary, so its
    // c_str() is good only until the end of the full expression that calls this.
    inline quarn_string Utf8(const quarn_wstring& in_text)
    {
        return FileSystemUtils::ToSystemPath(in_text);
    }

    // Backslashes doubled; quotes, LF and CR written as escapes.
    quarn_string Escape(const quarn_string& in_text)
    {
        quarn_string out;
        for (char c : in_text)
        {
            // Looks at each input character once, so an added backslash is not escaped again. A
            // backslash followed by the letter n becomes two backslashes and n, while a real LF
            // becomes one backslash and n, which keeps the two apart in a log.
            switch (c)
            {
                case '\\':
                    out += "\\\\";
                    break;
                case '"':
                    out += "\\\"";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    }
}

    TextFile::TextFile(
        const quarn_wstring& in_filename,
        FileOpenMode in_openMode,
        ILogger* in_log,
        bool in_throwOnError,
        bool in_ownerOnly) :
        m_file(in_filename, in_openMode, in_log, in_throwOnError, in_ownerOnly)
    {
    }

    TextFile::~TextFile()
    {
        Close();
    }

    bool TextFile::IsOpen() { return m_file.IsOpen(); }
    void TextFile::Flush() { m_file.Flush(); }
    quarn_int32 TextFile::GetErrorMode() { return m_file.GetErrorMode(); }
    const quarn_wstring& TextFile::GetName() { return m_file.GetName(); }
    quarn_int64 TextFile::GetPosition() { return m_file.GetPosition(); }
    quarn_int64 TextFile::Read(MutableBytes in_buffer) { return m_file.Read(in_buffer); }
    bool TextFile::ReOpen(FileOpenMode in_openMode) { return m_file.ReOpen(in_openMode); }
    quarn_int64 TextFile::Seek(quarn_int64 in_offset, quarn_int32 in_direction) { return m_file.Seek(in_offset, in_direction); }
    void TextFile::SetErrorMode(quarn_int32 in_errorMode) { m_file.SetErrorMode(in_errorMode); }
    quarn_int64 TextFile::Write(ConstBytes in_buffer) { return m_file.Write(in_buffer); }
    void TextFile::Clear() { m_file.Clear(); }
    quarn_int64 TextFile::GetSize() { return static_cast<quarn_int64>(m_file.GetSize()); }

    void TextFile::Close()
    {
        // A second Close, or the destructor after an explicit Close, does nothing because of this
        // test.
        if (m_file.IsOpen())
        {
            m_file.Close();
        }
    }

    // Refuses whatever size is asked for: it logs the file name and returns -1 without throwing or
    // touching the file.
    quarn_int64 TextFile::Extend(quarn_int64)
    {
        QUARN_LOG_ERROR(m_file.GetLog(), TextFileDetail::NS, TextFileDetail::CLS, "Extend",
                        "Text file \"%s\" cannot be extended", TextFileDetail::Utf8(GetName()).c_str());
        return -1;
    }

    // Returns true with one line, its end removed, or false with an empty out_line at the end of
    // the file or without a stream. A blank line also leaves out_line empty, so callers must go by
    // the result. For "a\nb" three calls give "a" and true, "b" and true, then false. When it
    // throws, out_line may hold the part read so far.
    bool TextFile::ReadLine(std::string& out_line)
    {
        using namespace TextFileDetail;
        out_line.clear();
        FILE* stream = m_file.GetStream();
        if (!stream)
        {
            return false;
        }
        // One fgets call stores at most 4095 characters and a NUL, so longer lines are put
        // together over several passes. A line of 5000 characters plus LF arrives as 4095 and then
        // 906 bytes.
        char chunk[4096];
        // Reads and writes are cancellation points (CancellationHold.h).
        const CancellationHold cancellation;
        for (;;)
        {
            if (!::fgets(chunk, sizeof(chunk), stream))
            {
                if (::ferror(stream))
                {
                    // errno is saved first, since the calls that follow may change it. The
                    // stream's error flag is cleared so that a later read is not taken for a
                    // failed one.
                    const int err = errno;
                    ::clearerr(stream);
                    const quarn_string text = quarn_strerror(err);
                    QUARN_LOG_ERROR(m_file.GetLog(), NS, CLS, "ReadLine", "fgets() failed on \"%s\": %s",
                                    Utf8(GetName()).c_str(), text.c_str());
                    QUARN_THROW(ProductException(
                        LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"IOErrorWContext"), 3)
                            .AddParameter(GetName())
                            .AddParameter("fgets")
                            .AddParameter(quarn_wstring(text))
                            .Build()));
                }
                QUARN_LOG_DEBUG(m_file.GetLog(), NS, CLS, "ReadLine", "Nothing was read on \"%s\", but no error.",
                                Utf8(GetName()).c_str());
                // At end of file fgets leaves the buffer as it was. Without this, a last line of
                // exactly 4095 characters and no LF would be appended twice.
                chunk[0] = '\0';
            }
            const size_t length = std::strlen(chunk);
            QUARN_LOG_DEBUG(m_file.GetLog(), NS, CLS, "ReadLine", "Read %zu bytes on \"%s\", but no error.", length,
                            Utf8(GetName()).c_str());
            out_line.append(chunk, length);
            // A last line without LF ends here and still counts as a line. A CR at its end is
            // kept, as only a CR before LF is removed.
            if (::feof(stream))
            {
                return !out_line.empty();
            }
            // The test is on the whole line, not on the chunk, so a CR that ended one chunk is
            // still found when the LF comes in the next. Only one CR goes: "ab\r\r\n" gives
            // "ab\r".
            if (!out_line.empty() && '\n' == out_line.back())
            {
                out_line.pop_back();
                if (!out_line.empty() && '\r' == out_line.back())
                {
                    out_line.pop_back();
                }
                return true;
            }
        }
    }

    void TextFile::WriteString(const void* in_bytes, quarn_size_t in_count)
    {
        ExceptionEnabler enabler(*this);
        const quarn_int64 written = Write(ConstBytes{in_bytes, in_count});
        // Bytes already written stay in the file. If 6 of 10 bytes went out, the exception carries
        // 10 and 6; a negative result is reported as 0 written.
        if (written != static_cast<quarn_int64>(in_count))
        {
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"TextFileShortWrite"), 4)
                                             .AddParameter("WriteString")
                                             .AddParameter(GetName())
                                             .AddParameter(static_cast<quarn_uint64>(in_count))
                                             .AddParameter(static_cast<quarn_uint64>(written < 0 ? 0 : written))
                                             .Build()));
        }
    }

    // The text goes out by its size, so NUL bytes inside it are kept. Text and line end are
    // separate writes: if the second throws, the file holds the text without its end.
    void TextFile::WriteLine(const std::string& in_line)
    {
        WriteString(in_line.data(), in_line.size());
        WriteLine();
    }

    void TextFile::WriteLine(const quarn_wstring& in_line)
    {
        quarn_string narrow;
        in_line.GetAsAnsiStringInAppEncoding(narrow);
        WriteLine(narrow);
    }

    // in_line must not be null, and the text stops at its first NUL.
    void TextFile::WriteLine(const char* in_line)
    {
        WriteString(in_line, std::strlen(in_line));
        WriteLine();
    }

    void TextFile::WriteLine()
    {
        WriteString("\r\n", 2);
    }

    // Throws on failure and takes a result of 0, an empty output, as success. The caller keeps
    // in_args and must call va_end on it, also when this throws.
    void TextFile::WriteFormattedString(const char* in_format, va_list in_args)
    {
        using namespace TextFileDetail;
        QUARN_ASSERT(in_format);
        FILE* stream = m_file.GetStream();
        const CancellationHold cancellation;
        const int result = stream ? quarn_vfprintf(stream, in_format, in_args) : -1;
        if (result < 0)
        {
            // Without a stream nothing was called that could set errno, so EBADF stands in for it.
            // Otherwise errno is read before clearerr and the string conversions can change it.
            const int err = stream ? errno : EBADF;
            if (stream)
            {
                ::clearerr(stream);
            }
            const quarn_string name = Escape(Utf8(GetName()));
            const quarn_string text = Escape(quarn_strerror(err));
            QUARN_LOG_ERROR(m_file.GetLog(), NS, CLS, "WriteFormattedString",
                            "vfprintf(\"%s\", \"%s\", in_varArgs) failed: %s", name.c_str(), in_format, text.c_str());
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"VFPrintFError"), 2)
                                             .AddParameter(quarn_wstring(name))
                                             .AddParameter(quarn_wstring(text))
                                             .Build()));
        }
    }
}
}
