// The file logger: the line prefix, the rotating file underneath, and the
// one announcement of a file that cannot be written, whose lines are then
// dropped.
#include "DSI/Logging/DSIFileLogger.h"

#include <cmath>
#include <cstdlib>

#include "DSI/Logging/ETWLogger.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DSI
{
namespace FileLoggerDetail
{
    // Turns log calls into finished lines and passes them to a LogQueue built from a path, a size
    // limit and a file count. The limits are given directly or parsed from settings text, where
    // unusable text falls back to a default. LogLine and QueueLine share FormatLine, then use
    // Append or Push on the queue. Once the queue reports a failure, the logger marks its lines as
    // dropped, and later calls stop before any formatting.
    bool IsBlank(char in_c)
    {
        return (' ' == in_c) || ('\t' == in_c) || ('\n' == in_c) || ('\r' == in_c) || ('\f' == in_c) || ('\v' == in_c);
    }

    void TrimRightBlanks(std::string& io_text)
    {
        while (!io_text.empty() && IsBlank(io_text.back()))
        {
            io_text.pop_back();
        }
    }
}

using namespace FileLoggerDetail;

// Empty text, zero and text that the converter rejects by throwing all give the default, so a bad
// setting cannot stop the logger from being built.
quarn_uint32 ParseLogFileCount(const std::string& in_text, quarn_uint32 in_default)
{
    if (in_text.empty())
    {
        return in_default;
    }
    try
    {
        const quarn_uint32 count = Support::NumberConverter::ConvertStringToUInt32(in_text);
        return (0 == count) ? in_default : count;
    }
    catch (...)
    {
        return in_default;
    }
}

// Reads a number with an optional unit, working from the end of the text. For "10 MB" the B is
// removed, M sets the multiplier to 1048576, the blank is trimmed, and 10 becomes 10485760. Unlike
// the file count, a size of zero is returned as it is.
quarn_uint32 ParseLogFileSize(const std::string& in_text, quarn_uint32 in_default)
{
    std::string text = in_text;
    TrimRightBlanks(text);
    // Removing the B first lets "K" and "KB" reach the same case below, and leaves "512B" as plain
    // bytes.
    if (!text.empty() && (('B' == text.back()) || ('b' == text.back())))
    {
        text.pop_back();
    }
    double multiplier = 1;
    if (!text.empty())
    {
        switch (text.back())
        {
            case 'K': case 'k': multiplier = 1024.0; text.pop_back(); break;
            case 'M': case 'm': multiplier = 1048576.0; text.pop_back(); break;
            case 'G': case 'g': multiplier = 1073741824.0; text.pop_back(); break;
            default: break;
        }
    }
    // Trimmed again because removing the unit can expose the blank between it and the number. Text
    // that held only a unit is empty by now and gives the default.
    TrimRightBlanks(text);
    if (text.empty())
    {
        return in_default;
    }
    bool failed = false;
    double value = 0;
    try
    {
        value = Support::NumberConverter::ConvertStringToFloatingPoint<double>(text.c_str(), text.size(), false, &failed);
    }
    catch (...)
    {
        failed = true;
    }
    // NaN is tested by name because it would pass the comparison with zero, and converting it to
    // an integer is undefined.
    if (failed || std::isnan(value) || (value < 0))
    {
        return in_default;
    }
    const double bytes = value * multiplier;
    // The cap comes before the cast, as converting a double beyond the target's range is
    // undefined. "8G" is 8589934592 and becomes 4294967295; a fraction of a byte is cut off.
    return (bytes > 4294967295.0) ? 4294967295U : static_cast<quarn_uint32>(bytes);
}

DSIFileLogger::DSIFileLogger(const quarn_wstring& in_fileName)
    : DSILogger(),
      m_maxFileSize(ParseLogFileSize(Support::QuarnSettingReader::GetLogFileSize(), DEFAULT_LOG_FILE_SIZE)),
      m_maxFileCount(ParseLogFileCount(Support::QuarnSettingReader::GetLogFileCount(), DEFAULT_LOG_FILE_COUNT))
{
    // The folder's bytes are read as UTF-8, and the file name is appended directly. The path must
    // be complete before the queue is created from it.
    const std::string folder = Support::QuarnSettingReader::GetLogPath();
    m_filePath = quarn_wstring(folder.data(), static_cast<quarn_int32>(folder.size()), Support::ENC_UTF8) + in_fileName;
    m_queue.Reset(new LogQueue(m_filePath, m_maxFileSize, m_maxFileCount));
}

// Takes the full path and limits as given, without consulting the settings for them.
DSIFileLogger::DSIFileLogger(const quarn_wstring& in_logFilePath, Support::LogLevel in_level,
                             const std::string& in_namespaceFilter, quarn_uint32 in_maxFileSize,
                             quarn_uint32 in_maxFileCount)
    : DSILogger(in_level, in_namespaceFilter),
      m_filePath(in_logFilePath),
      m_maxFileSize(in_maxFileSize),
      m_maxFileCount(in_maxFileCount),
      m_queue(new LogQueue(in_logFilePath, in_maxFileSize, in_maxFileCount))
{
}

DSIFileLogger::~DSIFileLogger()
{
    // QueueLine hands out shared references to the queue, so it may outlive this object. It is
    // closed here explicitly and not left to the last reference.
    m_queue->Close();
}

// The result is itself a format string: the prefix has its percent signs escaped, so only the
// conversions in in_format consume arguments.
void DSIFileLogger::AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                        const char* in_functionName, const char* in_format, std::string& out_line)
{
    AppendLinePrefix(out_line, true, in_level, in_namespace, in_className, in_functionName);
    out_line += in_format;
}

bool DSIFileLogger::FormatLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                              const char* in_functionName, const char* in_format, va_list in_args,
                              std::string& out_line)
{
    // The owner of an inner logger hands lines past the level test.
    if (AreLinesDropped())
    {
        return false;
    }
    // The file failed since the last line: the lines to come are not even built.
    if (m_queue->HasFailed())
    {
        SetLinesDropped(true);
        return false;
    }
    std::string format;
    format.reserve(256);
    AppendMessagePrefix(in_level, in_namespace, in_className, in_functionName, in_format, format);
    char text[512];
    // The first vsnprintf uses up the list it is given. Measuring with a copy keeps in_args intact
    // for the second pass.
    va_list measure;
    va_copy(measure, in_args);
    const int length = vsnprintf(text, sizeof(text), format.c_str(), measure);
    va_end(measure);
    if (length < 0)
    {
        Support::Impl::Trace(1, "DSIFileLogger::LogLine", __FILE__, __LINE__, "%s",
                             "A log line could not be formatted; it is dropped.");
        return false;
    }
    // The returned length leaves out the terminating null, so 511 characters fit in the buffer and
    // 512 do not.
    if (static_cast<size_t>(length) < sizeof(text))
    {
        out_line.assign(text, static_cast<size_t>(length));
        return true;
    }
    // One extra byte holds the terminator that vsnprintf writes, and is then cut off: a line of
    // 600 characters is formatted into 601 bytes and resized to 600.
    out_line.resize(static_cast<size_t>(length) + 1);
    vsnprintf(out_line.data(), out_line.size(), format.c_str(), in_args);
    out_line.resize(static_cast<size_t>(length));
    return true;
}

// Returns the queue that took the line, or an empty pointer when nothing was queued, so a caller
// has to test it before use. The shared pointer keeps the queue alive apart from the logger.
Support::SharedPtr<LogQueue> DSIFileLogger::QueueLine(Support::LogLevel in_level, const char* in_namespace,
                                                      const char* in_className, const char* in_functionName,
                                                      const char* in_format, va_list in_args)
{
    std::string line;
    if (!FormatLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args, line))
    {
        return Support::SharedPtr<LogQueue>();
    }
    m_queue->Push(std::move(line));
    return m_queue;
}

void DSIFileLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_format, va_list in_args)
{
    std::string line;
    if (!FormatLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args, line))
    {
        return;
    }
    // The application's own streams are not the log's: a line the file does
    // not take is dropped, and the failure is announced once (by the queue).
    m_queue->Append(std::move(line));
    // Checked right after the append so that the published level drops to off at once, not at the
    // next line.
    if (m_queue->HasFailed())
    {
        SetLinesDropped(true);
    }
}

bool DSIFileLogger::TakeWriteFailure(quarn_wstring& out_path, quarn_wstring& out_reason)
{
    return m_queue->TakeFailure(out_path, out_reason);
}
}
}
