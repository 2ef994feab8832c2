// The shared part of every logger: level and filter tests, level texts, and
// the pieces of the line prefix that the loggers have in common.
#include "DSI/Logging/DSILogger.h"

#include <cstring>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "quarn_localtime.h"

namespace Quarn
{
namespace DSI
{
namespace LoggerDetail
{
    // Decides whether a line is wanted and supplies its prefix, leaving the output itself to
    // LogLine. Each printf-style operation asks ShouldWrite, then passes its arguments on, while
    // WriteLine skips the test and relies on its caller having made it. The level in effect
    // combines the configured m_level with the dropped-lines flag, and changing either publishes
    // the result again. Level text from the settings is parsed leniently, with unusable text
    // turning logging off.
    bool EqualsIgnoringCase(const char* in_text, size_t in_length, const char* in_word)
    {
        return (strlen(in_word) == in_length) && (0 == strncasecmp(in_text, in_word, in_length));
    }
}

// Level, filter and locale come from the settings; the level is then published so that it counts
// before any setter is called.
DSILogger::DSILogger()
    : m_level(ParseLogLevel(Support::QuarnSettingReader::GetLogLevel())),
      m_namespaceFilter(Support::QuarnSettingReader::GetLogNamespace()),
      m_locale(Support::QuarnSettingReader::GetDriverLocale())
{
    PublishLogLevel(m_level);
}

DSILogger::DSILogger(Support::LogLevel in_level, const std::string& in_namespaceFilter)
    : m_level(in_level),
      m_namespaceFilter(in_namespaceFilter),
      m_locale(Support::QuarnSettingReader::GetDriverLocale())
{
    // A level passed in code is held to the range from off to trace and aborts outside it, whereas
    // text from the settings is clamped or read as off.
    if ((in_level < Support::LOG_OFF) || (in_level > Support::LOG_TRACE))
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                             "(\"Invalid Log Level\", (in_logLevel >= LOG_MIN) && (in_logLevel <= LOG_MAX))");
    }
    PublishLogLevel(m_level);
}

DSILogger::~DSILogger() = default;

quarn_string DSILogger::GetLocale() { return m_locale; }
// While lines are dropped this answers off, though m_level keeps the configured value, so the old
// level returns as soon as the flag is cleared.
Support::LogLevel DSILogger::GetLogLevel() { return AreLinesDropped() ? Support::LOG_OFF : m_level; }
void DSILogger::SetLocale(const quarn_string& in_locale) { m_locale = in_locale; }
void DSILogger::SetLogLevel(Support::LogLevel in_level)
{
    m_level = in_level;
    // Publishes the combined level, not in_level: raising the level of a logger whose lines are
    // dropped must not make callers start building lines.
    PublishLogLevel(GetLogLevel());
}

void DSILogger::SetLinesDropped(bool in_dropped)
{
    // Relaxed order is enough because the flag guards no other data; a thread that sees the change
    // late merely handles a line by the old state.
    m_linesDropped.store(in_dropped, std::memory_order_relaxed);
    PublishLogLevel(GetLogLevel());
}
void DSILogger::SetLogNamespace(const std::string& in_namespaceFilter) { m_namespaceFilter = in_namespaceFilter; }

// Higher numbers are more detailed, so a level of 3 (warning) lets 2 (error) through and stops 4
// (info). An empty filter accepts every namespace, even a null one.
bool DSILogger::ShouldWrite(Support::LogLevel in_level, const char* in_namespace) const
{
    if ((m_level < in_level) || AreLinesDropped())
    {
        return false;
    }
    if (m_namespaceFilter.empty())
    {
        return true;
    }
    // The filter is a case-sensitive prefix, not a whole name: "Ab::C" also accepts "Ab::Cd". A
    // null namespace cannot match a filter that is set.
    return (nullptr != in_namespace) && (0 == strncmp(in_namespace, m_namespaceFilter.c_str(), m_namespaceFilter.size()));
}

// One body for the six printf-style operations.
#define QUARN_DSI_LOGGER_OPERATION(Name, Level)                                                         \
    void DSILogger::Name(const char* in_namespace, const char* in_className, const char* in_functionName, \
                         const char* in_format, ...)                                                     \
    {                                                                                                    \
        if (!ShouldWrite(Level, in_namespace))                                                           \
        {                                                                                                \
            return;                                                                                      \
        }                                                                                                \
        va_list args;                                                                                    \
        va_start(args, in_format);                                                                       \
        LogLine(Level, in_namespace, in_className, in_functionName, in_format, args);                    \
        va_end(args);                                                                                    \
    }

// Each use defines one variadic method with its level fixed. The argument list is opened only
// after the test, so a rejected line costs little more than the comparison.
QUARN_DSI_LOGGER_OPERATION(LogFatal, Support::LOG_FATAL)
QUARN_DSI_LOGGER_OPERATION(LogError, Support::LOG_ERROR)
QUARN_DSI_LOGGER_OPERATION(LogWarning, Support::LOG_WARNING)
QUARN_DSI_LOGGER_OPERATION(LogInfo, Support::LOG_INFO)
QUARN_DSI_LOGGER_OPERATION(LogDebug, Support::LOG_DEBUG)
QUARN_DSI_LOGGER_OPERATION(LogTrace, Support::LOG_TRACE)
#undef QUARN_DSI_LOGGER_OPERATION

void DSILogger::WriteLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                          const char* in_functionName, const char* in_format, ...)
{
    // No level or filter test is made here, so callers do it first. The list belongs to this call
    // and must not be kept by LogLine beyond its return.
    va_list args;
    va_start(args, in_format);
    LogLine(in_level, in_namespace, in_className, in_functionName, in_format, args);
    va_end(args);
}

void DSILogger::LogFunctionEntrance(const char* in_namespace, const char* in_className, const char* in_functionName)
{
    if (ShouldWrite(Support::LOG_TRACE, in_namespace))
    {
        WriteLine(Support::LOG_TRACE, in_namespace, in_className, in_functionName, "%s", "+++++ enter +++++");
    }
}

void DSILogger::LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const Support::ErrorException& in_exception)
{
    // Tested before the message is looked up and converted, which would be wasted work for a line
    // nobody wants.
    if (!ShouldWrite(Support::LOG_ERROR, in_namespace))
    {
        return;
    }
    quarn_wstring text;
    // Message lookup goes through the driver's message source. When there is no driver instance,
    // as an error may be logged without one, the exception's own text is used; an instance without
    // a source aborts.
    if (nullptr != DSIDriverSingleton::GetInstance())
    {
        Support::IMessageSource* source = DSIDriverSingleton::GetMessageSource();
        if (nullptr == source)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "msgSource");
        }
        text = in_exception.GetMessageText(source, m_locale);
    }
    else
    {
        text = in_exception.ToString();
    }
    quarn_string narrow;
    text.GetAsAnsiString(narrow);
    // The text goes in as an argument of "%s", since a message may itself contain percent signs
    // that must not be read as conversions.
    WriteLine(Support::LOG_ERROR, in_namespace, in_className, in_functionName, "%s", narrow.c_str());
}

// Tries names and single digits first, without regard to case, then a general number. "LOG_DEBUG",
// "debug" and "5" all give level 5; empty text, negative numbers and text the converter rejects by
// throwing give off.
Support::LogLevel DSILogger::ParseLogLevel(const std::string& in_text)
{
    using namespace LoggerDetail;
    // The position in both tables is the numeric value of the level, so their order must match the
    // enumeration.
    static const char* const words[] = {"Off", "Fatal", "Error", "Warning", "Info", "Debug", "Trace"};
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6"};
    const char* text = in_text.c_str();
    size_t length = in_text.size();
    // The prefix is skipped only when something follows it. The later number conversion still
    // reads the whole text, prefix included.
    if ((length > 4) && (0 == strncasecmp(text, "LOG_", 4)))
    {
        text += 4;
        length -= 4;
    }
    for (int level = 0; level <= 6; ++level)
    {
        if (EqualsIgnoringCase(text, length, words[level]) || EqualsIgnoringCase(text, length, digits[level]))
        {
            return static_cast<Support::LogLevel>(level);
        }
    }
    if (in_text.empty())
    {
        return Support::LOG_OFF;
    }
    try
    {
        const quarn_int32 value = Support::NumberConverter::ConvertStringToInt32(in_text);
        if (value < 0)
        {
            return Support::LOG_OFF;
        }
        // Numbers above the range mean the most detail, so 9 becomes trace.
        return (value > 6) ? Support::LOG_TRACE : static_cast<Support::LogLevel>(value);
    }
    catch (...)
    {
        return Support::LOG_OFF;
    }
}

// Narrows the text and leaves all rules to the other overload, so both accept the same spellings.
Support::LogLevel DSILogger::ParseLogLevel(const quarn_wstring& in_text)
{
    quarn_string narrow;
    in_text.GetAsAnsiString(narrow);
    return ParseLogLevel(narrow);
}

const char* DSILogger::GetLogLevelName(int in_level)
{
    // Every name is padded to five characters, like the fallback below, so the column after it
    // lines up.
    static const char* const names[] = {"OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};
    return ((in_level >= 0) && (in_level <= 6)) ? names[in_level] : "UNKWN";
}

std::string DSILogger::TimeStamp(bool in_withMilliseconds)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Not the C library's localtime_r: its lock, held by a thread at a fork,
    // would keep the child's first line waiting for ever.
    struct tm local;
    quarn_localtime(now.tv_sec, &local);
    char text[64];
    const size_t length = strftime(text, sizeof(text), "%b %d %H:%M:%S", &local);
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified.
    QUARN_ASSERT(0 != length);
    std::string stamp(text, length);
    if (in_withMilliseconds)
    {
        char millis[8];
        // Integer division cuts microseconds down to milliseconds, and the zero padding keeps
        // three digits: 45678 becomes ".045". The largest result, ".999", needs 5 bytes with its
        // terminator.
        snprintf(millis, sizeof(millis), ".%03d", static_cast<int>(now.tv_usec / 1000));
        stamp += millis;
    }
    return stamp;
}

unsigned long DSILogger::ThreadId()
{
    return static_cast<unsigned long>(::gettid());
}

// Doubles each percent sign because the line is later used as a format: "a%d" is stored as "a%%d"
// and printed as "a%d". A null pointer adds nothing.
void DSILogger::AppendEscaped(std::string& io_line, const char* in_text)
{
    for (const char* c = (nullptr == in_text) ? "" : in_text; '\0' != *c; ++c)
    {
        io_line.push_back(*c);
        if ('%' == *c)
        {
            io_line.push_back('%');
        }
    }
}

// Appends time, level, thread id and the qualified name, ending in a colon and a blank, as in
// "INFO  4242 Ns::Cls::Fn: " after the time. Existing text in io_line is kept. Only the three
// names need escaping, as they come from the caller.
void DSILogger::AppendLinePrefix(std::string& io_line, bool in_withMilliseconds, Support::LogLevel in_level,
                                 const char* in_namespace, const char* in_className, const char* in_functionName)
{
    io_line += TimeStamp(in_withMilliseconds);
    io_line += ' ';
    io_line += GetLogLevelName(in_level);
    io_line += ' ';
    io_line += std::to_string(ThreadId());
    io_line += ' ';
    AppendEscaped(io_line, in_namespace);
    io_line += "::";
    AppendEscaped(io_line, in_className);
    io_line += "::";
    AppendEscaped(io_line, in_functionName);
    io_line += ": ";
}
}
}
