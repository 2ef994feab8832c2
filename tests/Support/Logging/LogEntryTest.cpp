// The log and trace entry: what reaches the logger and the trace at each
// level, that a message going nowhere is never formatted, the level tables,
// and the logging of the exception in flight.

#include <gtest/gtest.h>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Tools/TracedProcess.h"
#include "quarn_trace.h"

#include <cstdarg>
#include <printf.h>

namespace QuarnLogEntryTest {

using namespace Quarn::Support;

// A conversion "%Q" that counts how often it is formatted: observable proof
// of whether a message was formatted at all.
int g_formatCount = 0;

// Handler that printf calls for each "%Q". It must return the number of characters written, 3 for
// "<Q>", or -1 on an error; the value of the argument is not used.
int PrintCounted(FILE* io_stream, const struct printf_info*, const void* const*)
{
    ++g_formatCount;
    return std::fputs("<Q>", io_stream) >= 0 ? 3 : -1;
}

// Tells printf that "%Q" consumes one int. in_count is the room in out_types, so the type is
// stored only if there is a slot for it, while the answer stays 1 either way.
int CountedArgInfo(const struct printf_info*, size_t in_count, int* out_types, int*)
{
    if (in_count > 0)
    {
        out_types[0] = PA_INT;
    }
    return 1;
}

void RegisterCountedConversion()
{
    // The registration holds for the whole process, so a function-local static performs it once,
    // however many tests ask for it.
    static const bool s_registered = (0 == register_printf_specifier('Q', &PrintCounted, &CountedArgInfo));
    ASSERT_TRUE(s_registered);
}

// A format the compiler cannot check, so that "%Q" passes -Wformat.
const char* CountedFormat()
{
    // Static, so that the returned pointer outlives the call.
    static std::string s_format = "value %Q";
    return s_format.c_str();
}

// One call as the logger saw it. m_names is "namespace/class/function"; m_format is the format
// string as received and m_text the result of applying it. Function entrances leave both empty,
// and exceptions leave m_format empty.
struct LoggedCall
{
    std::string m_operation;
    std::string m_names;
    std::string m_format;
    std::string m_text;
};

// Keeps the calls in order of arrival and filters nothing itself, so whatever appears in m_calls
// was let through by the code under test. It does not publish its level, which forces that code to
// ask GetLogLevel.
class RecordingLogger : public ILogger
{
public:
    explicit RecordingLogger(LogLevel in_level) : m_level(in_level) {}

    quarn_string GetLocale() override { return "en-US"; }
    LogLevel GetLogLevel() override
    {
        // Lets a test prove that the logger was, or was not, asked for its level.
        ++m_levelQueries;
        return m_level;
    }
    void SetLocale(const quarn_string&) override {}
    void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

// Stamps out one variadic override per operation. #name turns the method's name into the recorded
// operation, so a message sent to the wrong method shows up by name.
#define QUARN_TEST_LOG_OPERATION(name)                                                        \
    void name(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_format, ...) override \
    {                                                                                         \
        va_list args;                                                                         \
        va_start(args, in_format);                                                            \
        Record(#name, in_ns, in_cls, in_fn, in_format, args);                                 \
        va_end(args);                                                                         \
    }
    QUARN_TEST_LOG_OPERATION(LogDebug)
    QUARN_TEST_LOG_OPERATION(LogError)
    QUARN_TEST_LOG_OPERATION(LogFatal)
    QUARN_TEST_LOG_OPERATION(LogInfo)
    QUARN_TEST_LOG_OPERATION(LogTrace)
    QUARN_TEST_LOG_OPERATION(LogWarning)
#undef QUARN_TEST_LOG_OPERATION

    void LogError(const char* in_ns, const char* in_cls, const char* in_fn, const ErrorException& in_exception) override
    {
        // Recorded under a name of its own, so a test can tell this overload from the LogError
        // that takes a format.
        m_calls.push_back({ "LogError(exception)", Names(in_ns, in_cls, in_fn), "",
                            in_exception.ToString().GetAsAnsiString(ENC_UTF8) });
    }

    void LogFunctionEntrance(const char* in_ns, const char* in_cls, const char* in_fn) override
    {
        m_calls.push_back({ "LogFunctionEntrance", Names(in_ns, in_cls, in_fn), "", "" });
    }

    std::vector<LoggedCall> m_calls;
    int m_levelQueries = 0;

private:
    // Expects three non-null names, since a std::string cannot be built from a null pointer.
    static std::string Names(const char* in_ns, const char* in_cls, const char* in_fn)
    {
        return std::string(in_ns) + "/" + in_cls + "/" + in_fn;
    }

    void Record(const char* in_operation, const char* in_ns, const char* in_cls, const char* in_fn,
                const char* in_format, va_list in_args)
    {
        // Longer text is cut to 511 characters and a terminator. vsnprintf uses up in_args, so it
        // can be formatted just once here.
        char text[512];
        std::vsnprintf(text, sizeof(text), in_format, in_args);
        m_calls.push_back({ in_operation, Names(in_ns, in_cls, in_fn), in_format, text });
    }

    LogLevel m_level;
};

TEST(LogEntry, LoggerAtErrorNeverFormatsAWarning)
{
    RegisterCountedConversion();
    g_formatCount = 0;
    RecordingLogger logger(LOG_ERROR);

    // A warning is less severe than LOG_ERROR: the level is asked for once and the message
    // dropped. The count of 0 also relies on the process not tracing warnings, because a traced
    // message is formatted too.
    QUARN_LOG_WARNING(&logger, "Quarn::Test", "Class", "Method", CountedFormat(), 1);
    EXPECT_EQ(0, g_formatCount);
    EXPECT_TRUE(logger.m_calls.empty());
    EXPECT_EQ(1, logger.m_levelQueries);

    QUARN_LOG_ERROR(&logger, "Quarn::Test", "Class", "Method", CountedFormat(), 1);
    EXPECT_EQ(1, g_formatCount);
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("LogError", logger.m_calls[0].m_operation);
    EXPECT_EQ("Quarn::Test/Class/Method", logger.m_calls[0].m_names);
    // The entry formats the message itself and hands over the finished text under "%s". That keeps
    // the count at 1, and a percent sign in the text is not interpreted a second time.
    EXPECT_EQ("%s", logger.m_calls[0].m_format);
    EXPECT_EQ("value <Q>", logger.m_calls[0].m_text);
}

// A logger that publishes its level: a disabled message is dropped inline,
// without asking the logger and without evaluating its arguments.
class PublishingLogger : public RecordingLogger
{
public:
    // The level is published here and again in SetLogLevel. Both are needed: the inline check
    // reads the published value, and would go on using the old one after a change.
    explicit PublishingLogger(LogLevel in_level) : RecordingLogger(in_level) { PublishLogLevel(in_level); }
    void SetLogLevel(LogLevel in_level) override
    {
        RecordingLogger::SetLogLevel(in_level);
        PublishLogLevel(in_level);
    }
};

TEST(LogEntry, APublishedLevelDropsDisabledMessagesWithoutACall)
{
    PublishingLogger logger(LOG_ERROR);
    int evaluated = 0;
    // Returns how often it has been called, so the text "1" further down also proves that the
    // dropped messages never called it.
    auto argument = [&evaluated] { return ++evaluated; };
    QUARN_LOG_DEBUG(&logger, "Quarn::Test", "Class", "Method", "%d", argument());
    QUARN_LOG_TRACE(&logger, "Quarn::Test", "Class", "Method", "%d", argument());
    EXPECT_EQ(0, logger.m_levelQueries);
    EXPECT_EQ(0, evaluated);
    EXPECT_TRUE(logger.m_calls.empty());

    QUARN_LOG_ERROR(&logger, "Quarn::Test", "Class", "Method", "%d", argument());
    EXPECT_EQ(1, evaluated);
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("1", logger.m_calls[0].m_text);

    // Raising the level publishes it anew, so the same debug call that was dropped above now gets
    // through.
    logger.SetLogLevel(LOG_DEBUG);
    QUARN_LOG_DEBUG(&logger, "Quarn::Test", "Class", "Method", "%d", argument());
    EXPECT_EQ(2u, logger.m_calls.size());

    // Without a published level every message still asks the logger.
    RecordingLogger silent(LOG_OFF);
    QUARN_LOG_DEBUG(&silent, "Quarn::Test", "Class", "Method", "%d", 1);
    EXPECT_EQ(1, silent.m_levelQueries);
}

TEST(LogEntry, EachMacroLevelReachesItsOperation)
{
    RecordingLogger logger(LOG_TRACE);
    // Calls the function behind the macros, since the level comes from a loop variable. Level 6,
    // the function entrance, takes no message and is sent by its own macro afterwards.
    for (int level = 0; level <= 5; ++level)
    {
        Impl::LogAndOrTr4ce(&logger, level, false, __FILE__, "N", "C", "F", __LINE__, "level %d", level);
    }
    QUARN_LOG_FUNCTION_ENTRANCE(&logger, "N", "C", "F");
    // The index is the macro level, so the position in m_calls gives the expected operation.
    const char* const operations[] = { "LogFatal", "LogError", "LogWarning", "LogInfo",
                                       "LogDebug", "LogTrace", "LogFunctionEntrance" };
    ASSERT_EQ(7u, logger.m_calls.size());
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_EQ(operations[level], logger.m_calls[level].m_operation);
        EXPECT_EQ("N/C/F", logger.m_calls[level].m_names);
    }
    EXPECT_EQ("level 4", logger.m_calls[4].m_text);

    // A logger at LOG_INFO takes info but not debug.
    RecordingLogger info(LOG_INFO);
    QUARN_LOG_INFO(&info, "N", "C", "F", "i");
    QUARN_LOG_DEBUG(&info, "N", "C", "F", "d");
    // A function entrance counts as LOG_TRACE, so a logger at LOG_INFO drops it along with the
    // debug message.
    QUARN_LOG_FUNCTION_ENTRANCE(&info, "N", "C", "F");
    ASSERT_EQ(1u, info.m_calls.size());
    EXPECT_EQ("LogInfo", info.m_calls[0].m_operation);
}

TEST(LogEntry, TraceWithoutLogger)
{
    const std::string path = QuarnTestTrace::TraceFilePath("entry");
    // Text left by an earlier run could satisfy the searches below.
    QuarnTestTrace::RemoveOldFile(path + ".log");
    // The number before the colon is the trace level and the rest is the path, to which ".log" is
    // added. Level 4 lets function entrances through.
    QUARN_RUN_TRACED("4:" + path, "", {
        QUARN_LOG_DEBUG(nullptr, "N", "C", "DebugFunction", "debug %d", 7);
        QUARN_LOG_FUNCTION_ENTRANCE(nullptr, "N", "C", "EnteredFunction");
        Impl::LogAndOrTr4ce(nullptr, 1, false, __FILE__, "N", "C", "Untraced", __LINE__, "never %s", "here");
        RecordingLogger logger(LOG_FATAL);
        QUARN_LOG_WARNING(&logger, "N", "C", "WarningFunction", "warning");
        if (!logger.m_calls.empty())
        {
            // The warning must reach the trace but not the logger at LOG_FATAL. Inside the traced
            // block a wrong result is reported through the exit status.
            std::_Exit(3);
        }
    });
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    EXPECT_NE(std::string::npos, trace.find("DebugFunction:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("debug 7")) << trace;
    EXPECT_NE(std::string::npos, trace.find("EnteredFunction:")) << trace;
    EXPECT_NE(std::string::npos, trace.find("WarningFunction:")) << trace;
    // The third argument was false for this message, which keeps even an error out of a trace at
    // level 4.
    EXPECT_EQ(std::string::npos, trace.find("Untraced")) << trace;
}

TEST(LogEntry, TraceLevelDecidesWhatIsTraced)
{
    const std::string path = QuarnTestTrace::TraceFilePath("levels");
    QuarnTestTrace::RemoveOldFile(path + ".log");
    // Trace level 2 ends at warnings; info needs 3. With a null logger, ShouldLog answers for the
    // trace alone.
    QUARN_RUN_TRACED("2:" + path, "", {
        QUARN_LOG_WARNING(nullptr, "N", "C", "WarningFunction", "w");
        QUARN_LOG_INFO(nullptr, "N", "C", "InfoFunction", "i");
        if (!ShouldLog(nullptr, LOG_WARNING) || ShouldLog(nullptr, LOG_INFO))
        {
            std::_Exit(3);
        }
    });
    const std::string trace = QuarnTestTrace::ReadFile(path + ".log");
    EXPECT_NE(std::string::npos, trace.find("WarningFunction:")) << trace;
    EXPECT_EQ(std::string::npos, trace.find("InfoFunction:")) << trace;
}

TEST(LogEntry, MissingNamesEndTheProcess)
{
    // Checked when the message goes somewhere; a disabled one is dropped inline.
    RecordingLogger logger(LOG_ERROR);
    EXPECT_DEATH(QUARN_LOG_ERROR(&logger, nullptr, "C", "F", "x"),
                 "Assertion Failed: in_file && in_namespace && in_className && in_functionName && in_messageFormat");
    // 7 is one past the last macro level, 6.
    EXPECT_DEATH(Impl::LogAndOrTr4ce(nullptr, 7, true, __FILE__, "N", "C", "F", __LINE__, "x"),
                 "Invalid enum value 7");
}

TEST(LogEntry, LevelTables)
{
    // Indexed by macro level. LOG_TRACE stands twice because traces (5) and function entrances (6)
    // share it.
    const LogLevel logLevels[] = { LOG_FATAL, LOG_ERROR, LOG_WARNING, LOG_INFO, LOG_DEBUG, LOG_TRACE, LOG_TRACE };
    for (int macroLevel = 0; macroLevel <= 6; ++macroLevel)
    {
        EXPECT_EQ(logLevels[macroLevel], ToLogLevel(macroLevel)) << macroLevel;
    }
    // Indexed by LogLevel, starting at LOG_OFF. The trace has fewer steps, so fatal and error
    // share 1, and info and debug share 3.
    const int traceLevels[] = { 0, 1, 1, 2, 3, 3, 4 };
    for (int level = LOG_OFF; level <= LOG_TRACE; ++level)
    {
        EXPECT_EQ(traceLevels[level], ToTR4CELevel(static_cast<LogLevel>(level))) << level;
    }
    EXPECT_DEATH(ToLogLevel(7), "Invalid enum value 7");
    EXPECT_DEATH(ToTR4CELevel(static_cast<LogLevel>(-1)), "Invalid enum value -1");

    RecordingLogger logger(LOG_WARNING);
    EXPECT_TRUE(ShouldLog(&logger, LOG_WARNING));
    // ShouldLog is also true if the trace wants the message, so a refusal can be demanded only
    // while the trace level is 0.
    EXPECT_FALSE(ShouldLog(&logger, LOG_INFO) && (0 == Quarn::quarn_trace_level()));
    EXPECT_FALSE(ShouldLog(nullptr, LOG_OFF));
}

TEST(LogEntry, CurrentExceptionGoesToTheLogger)
{
    RecordingLogger logger(LOG_ERROR);
    try
    {
        throw ProductException(u"CaughtKey");
    }
    catch (...)
    {
        // Has to run inside the handler, because the exception in flight is gone once the catch
        // block ends.
        QUARN_LOG_CURRENT_EXCEPTION(&logger, "N", "C", "F");
    }
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("LogError(exception)", logger.m_calls[0].m_operation);
    EXPECT_NE(std::string::npos, logger.m_calls[0].m_text.find("CaughtKey"));

    RecordingLogger quiet(LOG_FATAL);
    try
    {
        // An int, so the macro also meets something that is no exception class; a logger at
        // LOG_FATAL should see nothing of it.
        throw 1;
    }
    catch (...)
    {
        QUARN_LOG_CURRENT_EXCEPTION(&quiet, "N", "C", "F");
    }
    EXPECT_TRUE(quiet.m_calls.empty() || (0 != Quarn::quarn_trace_level()));

    // A direct call reaches the logger even at LOG_FATAL, unlike the macro above. back() is
    // checked because a running trace may have let an earlier entry in.
    Impl::LogAndOrTr4ce(&quiet, 1, true, __FILE__, "N", "C", "F", __LINE__, ProductException(u"Passed"));
    ASSERT_FALSE(quiet.m_calls.empty());
    EXPECT_EQ("LogError(exception)", quiet.m_calls.back().m_operation);
}

} // namespace QuarnLogEntryTest
