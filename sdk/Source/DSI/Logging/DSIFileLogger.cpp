// The file logger: the line prefix, the rotating file underneath, and the
// one announcement of a file that cannot be written, whose lines are then
// dropped.
#include "DSI/Logging/DSIFileLogger.h"

#include <cmath>
#include <cstdlib>

#include "DSI/Logging/ETWLogger.h"
#include "Support/Logging/FileHandler.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DSI
{
namespace FileLoggerDetail
{
    bool IsBlank(char in_c)
    {
        return (' ' == in_c) || ('\t' == in_c) || ('\n' == in_c) || ('\r' == in_c) || ('\f' == in_c) || ('\v' == in_c);
    }

    // Why the file took no line; the handler knows, but for a failure that
    // reached no further than the logger.
    quarn_wstring FailureOf(Support::FileHandler& in_handler)
    {
        const quarn_wstring reason = in_handler.GetFailure();
        return reason.IsNull() ? quarn_wstring(u"the line could not be written") : reason;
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

quarn_uint32 ParseLogFileSize(const std::string& in_text, quarn_uint32 in_default)
{
    std::string text = in_text;
    TrimRightBlanks(text);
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
    if (failed || std::isnan(value) || (value < 0))
    {
        return in_default;
    }
    const double bytes = value * multiplier;
    return (bytes > 4294967295.0) ? 4294967295U : static_cast<quarn_uint32>(bytes);
}

DSIFileLogger::DSIFileLogger(const quarn_wstring& in_fileName)
    : DSILogger(),
      m_maxFileSize(ParseLogFileSize(Support::QuarnSettingReader::GetLogFileSize(), DEFAULT_LOG_FILE_SIZE)),
      m_maxFileCount(ParseLogFileCount(Support::QuarnSettingReader::GetLogFileCount(), DEFAULT_LOG_FILE_COUNT))
{
    const std::string folder = Support::QuarnSettingReader::GetLogPath();
    m_filePath = quarn_wstring(folder.data(), static_cast<quarn_int32>(folder.size()), Support::ENC_UTF8) + in_fileName;
    m_fileHandler.Reset(new Support::FileHandler(m_filePath, m_maxFileSize, m_maxFileCount));
}

DSIFileLogger::DSIFileLogger(const quarn_wstring& in_logFilePath, Support::LogLevel in_level,
                             const std::string& in_namespaceFilter, quarn_uint32 in_maxFileSize,
                             quarn_uint32 in_maxFileCount)
    : DSILogger(in_level, in_namespaceFilter),
      m_filePath(in_logFilePath),
      m_maxFileSize(in_maxFileSize),
      m_maxFileCount(in_maxFileCount),
      m_fileHandler(new Support::FileHandler(in_logFilePath, in_maxFileSize, in_maxFileCount))
{
}

DSIFileLogger::~DSIFileLogger() = default;

void DSIFileLogger::AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                        const char* in_functionName, const char* in_format, std::string& out_line)
{
    AppendLinePrefix(out_line, true, in_level, in_namespace, in_className, in_functionName);
    out_line += in_format;
}

void DSIFileLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_format, va_list in_args)
{
    // The owner of an inner logger hands lines past the level test.
    if (AreLinesDropped())
    {
        return;
    }
    std::string line;
    line.reserve(256);
    AppendMessagePrefix(in_level, in_namespace, in_className, in_functionName, in_format, line);
    bool written = false;
    try
    {
        written = m_fileHandler->CanWrite() && m_fileHandler->WriteFormattedLine(line.c_str(), in_args, false);
    }
    catch (...)
    {
        Support::Impl::Trace(1, "DSIFileLogger::LogLine", __FILE__, __LINE__, "%s",
                             "A log line could not be written to its file; it is dropped.");
    }
    // The application's own streams are not the log's: a line the file does
    // not take is dropped, and the failure is announced once.
    if (written)
    {
        return;
    }
    if (!m_failureAnnounced.exchange(true))
    {
        ETWLogger::AnnounceUnwritableLog(m_filePath.GetAsAnsiString(Support::ENC_UTF8),
                                         FailureOf(*m_fileHandler).GetAsAnsiString(Support::ENC_UTF8));
    }
    // The handler writes nothing more once it failed: the lines to come are
    // not even built.
    SetLinesDropped(true);
}

bool DSIFileLogger::TakeWriteFailure(quarn_wstring& out_path, quarn_wstring& out_reason)
{
    if (!m_failureAnnounced.load() || m_failureTaken.exchange(true))
    {
        return false;
    }
    out_path = m_filePath;
    out_reason = FailureOf(*m_fileHandler);
    return true;
}
}
}
