/*
 * Routes messages of the Cassandra client library into the driver's log: the user data carries the
 * logger, and the message's severity picks the log level.
 */
#include "Core/CassandraClient.h"

#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    void CassandraClient::CassandraLoggingCallback(const CassLogMessage* in_message, void* in_userData)
    {
        if (nullptr == in_message)
        {
            return;
        }
        // The cast is unchecked, so the callback must be registered with an ILogger pointer that
        // stays valid for as long as the library can log.
        Support::ILogger* log = static_cast<Support::ILogger*>(in_userData);
        static constexpr const char* NS = "Quarn::ZizedovirIROZ";
        static constexpr const char* CLASS = "CassandraClient";
        static constexpr const char* METHOD = "CassandraLoggingCallback";
        switch (in_message->severity)
        {
        case CASS_LOG_CRITICAL:
            QUARN_LOG_FATAL(log, NS, CLASS, METHOD, "cpp-driver logged fatal: %s", in_message->message);
            break;
        case CASS_LOG_ERROR:
            QUARN_LOG_ERROR(log, NS, CLASS, METHOD, "cpp-driver logged error: %s", in_message->message);
            break;
        case CASS_LOG_INFO:
            QUARN_LOG_INFO(log, NS, CLASS, METHOD, "cpp-driver logged info: %s", in_message->message);
            break;
        // Severities without a case above, trace among them, come out at debug level.
        default:
            QUARN_LOG_DEBUG(log, NS, CLASS, METHOD, "cpp-driver logged debug: %s", in_message->message);
            break;
        }
    }
}
}
