// The few calls of the system log that the event-log logger needs, kept
// apart because <syslog.h> defines macros (LOG_INFO, LOG_WARNING, ...) that
// collide with the names of the log levels.
#pragma once

#include <string>

namespace Quarn
{
namespace DSI
{
namespace SystemLog
{
    void Open();
    void Close();
    /// The priority of an event level: 1 critical, 2 error, 3 warning, else informational.
    int PriorityOf(int in_eventLevel);
    /// Whether the system log's mask takes the priority.
    bool Takes(int in_priority);
    /// One event, sent without waiting; dropped (and counted) when the
    /// log does not take it at once.
    void Write(int in_priority, const char* in_text);
    /// The events the log did not take.
    unsigned long Dropped();
    /// The log's socket (empty: /dev/log); for tests.
    void UseSocket(const std::string& in_path);
}
}
}
