// The event-log logger over syslog.  The registration state (count,
// identifier) changes only under one process lock, held through a fork; a
// logger refused for its identifier leaves the count as it was.  Logging
// itself takes no lock but the system log's (SystemLog.cpp), and never waits
// on it.
#include "DSI/Logging/ETWLogger.h"

#include <atomic>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Logging/SystemLog.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace EventLogDetail
{
    struct Registration
    {
        Support::CriticalSection m_lock;
        quarn_uint32 m_count = 0;
        Support::QuarnGuid m_providerId{};
        bool m_registered = false;
        std::atomic<ETWLogger::EventWriter> m_writer{nullptr};
        // The folders whose unwritable logs were announced.
        std::set<std::string> m_announcedFolders;
    };

    Registration& EventLogState()
    {
        static Registration* state = new Registration();
        return *state;
    }

    // A child's first logger registers too: the lock goes through a fork
    // free of the threads the child does not have.
    Support::CriticalSection& RegistrationLock()
    {
        return EventLogState().m_lock;
    }

    __attribute__((constructor)) void AddRegistrationForkHandlers()
    {
        Support::ForkHold::AddLock<&RegistrationLock>(Support::ForkHold::RANK_EVENT_LOG);
    }

    std::string GuidText(const Support::QuarnGuid& in_guid)
    {
        char text[40];
        snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", in_guid.Data1, in_guid.Data2,
                 in_guid.Data3, in_guid.Data4[0], in_guid.Data4[1], in_guid.Data4[2], in_guid.Data4[3],
                 in_guid.Data4[4], in_guid.Data4[5], in_guid.Data4[6], in_guid.Data4[7]);
        return text;
    }

    /// The event level of a log level: 1 critical, 2 error, 3 warning, 4 informational.
    int EventLevel(Support::LogLevel in_level)
    {
        switch (in_level)
        {
            case Support::LOG_FATAL: return 1;
            case Support::LOG_ERROR: return 2;
            case Support::LOG_WARNING: return 3;
            default: return 4;
        }
    }
}

using namespace EventLogDetail;

ETWLogger::ETWLogger(const Support::QuarnGuid& in_providerId)
    : DSILogger(), m_messagePrefix("00000000-0000-0000-0000-000000000000:")
{
    Registration& state = EventLogState();
    Support::CriticalSectionLock lock(state.m_lock);
    if (QUARN_UINT32_MAX == state.m_count)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "g_loggerCount < QUARN_UINT32_MAX");
    }
    if (0 != state.m_count)
    {
        if (0 != memcmp(&in_providerId, &state.m_providerId, sizeof(in_providerId)))
        {
            const std::string given = GuidText(in_providerId);
            const std::string registered = GuidText(state.m_providerId);
            throw std::runtime_error("Quarn::DSI::ETWLogger(): Publisher GUID (" + given
                                     + ") not equal to the GUID used to create the first instance of ETWLogger ("
                                     + registered + "), which called EventRegister");
        }
        ++state.m_count;
        return;
    }
    QUARN_ASSERT(!state.m_registered);
    SystemLog::Open();
    state.m_registered = true;
    state.m_providerId = in_providerId;
    state.m_count = 1;
}

ETWLogger::~ETWLogger()
{
    Registration& state = EventLogState();
    Support::CriticalSectionLock lock(state.m_lock);
    if (0 == state.m_count)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "g_loggerCount");
    }
    --state.m_count;
    if ((0 == state.m_count) && state.m_registered)
    {
        SystemLog::Close();
        state.m_registered = false;
    }
}

void ETWLogger::SetEventWriter(EventWriter in_writer)
{
    EventLogState().m_writer.store(in_writer);
}

void ETWLogger::SetSystemLogSocket(const std::string& in_path)
{
    SystemLog::UseSocket(in_path);
}

unsigned long ETWLogger::GetDroppedEventCount()
{
    return SystemLog::Dropped();
}

void ETWLogger::WriteEvent(int in_priority, const char* in_text)
{
    if (EventWriter writer = EventLogState().m_writer.load())
    {
        writer(in_priority, in_text);
    }
    else
    {
        SystemLog::Write(in_priority, in_text);
    }
}

void ETWLogger::AnnounceUnwritableLog(const std::string& in_path, const std::string& in_reason)
{
    // The folder is what is wrong: every log of the process that lives there
    // fails for the same reason, and one event says so.
    const size_t cut = in_path.find_last_of('/');
    const std::string folder = (std::string::npos == cut) ? std::string(".") : in_path.substr(0, cut + 1);
    {
        Registration& state = EventLogState();
        Support::CriticalSectionLock lock(state.m_lock);
        if (!state.m_announcedFolders.insert(folder).second)
        {
            return;
        }
    }
    const std::string text =
        "The ODBC driver's log file " + in_path + " cannot be written (" + in_reason + "): its lines are dropped.";
    WriteEvent(ToSyslogPriority(3), text.c_str());
}

quarn_uint32 ETWLogger::GetLoggerCount()
{
    Registration& state = EventLogState();
    Support::CriticalSectionLock lock(state.m_lock);
    return state.m_count;
}

int ETWLogger::ToSyslogPriority(int in_eventLevel)
{
    return SystemLog::PriorityOf(in_eventLevel);
}

void ETWLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                        const char* in_functionName, const char* in_format, va_list in_args)
{
    // "%b %d %H:%M:%S thread ns::class::method " then the message; the level
    // travels as the event's priority.
    std::string prefix = TimeStamp(false) + " " + std::to_string(ThreadId()) + " ";
    prefix += (nullptr == in_namespace) ? "" : in_namespace;
    prefix += "::";
    prefix += (nullptr == in_className) ? "" : in_className;
    prefix += "::";
    prefix += (nullptr == in_functionName) ? "" : in_functionName;
    prefix += " ";

    va_list measure;
    va_copy(measure, in_args);
    const int length = vsnprintf(nullptr, 0, in_format, measure);
    va_end(measure);
    std::vector<char> message(static_cast<size_t>((length < 0) ? 0 : length) + 1);
    vsnprintf(message.data(), message.size(), in_format, in_args);

    const std::string line = prefix + message.data();
    const int priority = ToSyslogPriority(EventLevel(in_level));
    const std::string event = m_messagePrefix + line;
    // The enable rule: the system log takes the priority (its mask).
    if (SystemLog::Takes(priority))
    {
        WriteEvent(priority, event.c_str());
        return;
    }
    Support::Impl::Trace(Support::ToTR4CELevel(GetLogLevel()), in_functionName, "<Unknown>", 0, "%s%s",
                         m_messagePrefix.c_str(), line.c_str());
}
}
}
