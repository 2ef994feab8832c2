// The debug-dump logger.  Names in the prefix have their "%" doubled like the
// file logger's, so a class or method name can never be read as a format.  A
// dump whose file cannot be opened is dropped, never sent to the
// application's standard streams.
#include "DSI/Logging/DSILog.h"

#include "DSI/Logging/ETWLogger.h"

#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

#include "quarn_format.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarn
{
namespace DSI
{
DSILog::DSILog(const quarn_wstring& in_fileName) : m_stream(nullptr)
{
    QUARN_ASSERT(0 < in_fileName.GetLength());
    const std::string folder = Support::QuarnSettingReader::GetLogPath();
    m_fileName = quarn_wstring(folder.data(), static_cast<quarn_int32>(folder.size()), Support::ENC_UTF8) + in_fileName;
    if (Support::LOG_OFF != GetLogLevel())
    {
        PrepareStream();
    }
}

DSILog::~DSILog()
{
    CloseStream();
}

void DSILog::PrepareStream()
{
    QUARN_ASSERT(Support::LOG_OFF != GetConfiguredLogLevel());
    if (nullptr != m_stream)
    {
        return;
    }
    // Opens, writes and closes are cancellation points (CancellationHold.h).
    const Support::CancellationHold cancellation;
    std::string name;
    m_fileName.GetAsAnsiStringInAppEncoding(name);
    // The dumps hold statement text and literals: a new file is the owner's alone, and
    // a link planted at its name is not followed.
    FILE* file = nullptr;
    int failure = 0;
    if (!name.empty())
    {
        const int descriptor =
            open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        file = (0 <= descriptor) ? fdopen(descriptor, "a+") : nullptr;
        failure = errno;
        if ((nullptr == file) && (0 <= descriptor))
        {
            close(descriptor);
        }
    }
    if (nullptr != file)
    {
        m_stream = file;
        SetLinesDropped(false);
        return;
    }
    // The dumps are not the application's output: without their file they
    // are dropped, and that is announced once.  A dump that goes nowhere is
    // not built either: the log answers LOG_OFF until it has a stream.
    const std::string reason = name.empty() ? std::string("no file name") : quarn_strerror(failure);
    ETWLogger::AnnounceUnwritableLog(name, reason);
    SetLinesDropped(true);
}

void DSILog::CloseStream()
{
    if (nullptr == m_stream)
    {
        return;
    }
    const Support::CancellationHold cancellation;
    fclose(m_stream);
    m_stream = nullptr;
}

void DSILog::SetLogLevel(Support::LogLevel in_level)
{
    Support::CriticalSectionLock lock(m_streamLock);
    DSILogger::SetLogLevel(in_level);
    if (Support::LOG_OFF == in_level)
    {
        CloseStream();
        SetLinesDropped(false);
    }
    else
    {
        PrepareStream();
    }
}

void DSILog::SetLogFileName(const quarn_wstring& in_fileName)
{
    Support::CriticalSectionLock lock(m_streamLock);
    CloseStream();
    m_fileName = in_fileName;
    if (Support::LOG_OFF != GetConfiguredLogLevel())
    {
        PrepareStream();
    }
}

bool DSILog::HasOpenStream()
{
    Support::CriticalSectionLock lock(m_streamLock);
    return nullptr != m_stream;
}

void DSILog::AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                 const char* in_functionName, const char* in_format, std::string& out_line)
{
    AppendLinePrefix(out_line, false, in_level, in_namespace, in_className, in_functionName);
    out_line += in_format;
    out_line += '\n';
}

void DSILog::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args)
{
    std::string line;
    line.reserve(256);
    AppendMessagePrefix(in_level, in_namespace, in_className, in_functionName, in_format, line);
    const Support::CancellationHold cancellation;
    Support::CriticalSectionLock lock(m_streamLock);
    if (nullptr != m_stream)
    {
        vfprintf(m_stream, line.c_str(), in_args);
        fflush(m_stream);
    }
}
}
}
