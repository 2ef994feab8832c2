// The client library's log lines on their way into the driver log: the
// callback maps each line's level and masks any password a quoted statement
// carries before it is written.
#include "Core/Client/CassandraClient.h"

#include "DSI/Core/DSIStatementTextMasker.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // The library's lines may quote a statement; a statement that sets a
        // password carries it as a literal, which never reaches a log.
        std::string MaskLibraryLine(const char* in_text)
        {
            std::string text(in_text, ::strnlen(in_text, CASS_LOG_MAX_MESSAGE_SIZE));
            std::string lower(text);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (std::string::npos == lower.find("password"))
            {
                return text;
            }
            const Support::quarn_wstring wide(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8);
            return DSI::DSIStatementTextMasker::Mask(wide).GetAsAnsiString(Support::ENC_UTF8);
        }
    }

    void CassandraClient::CassandraLoggingCallback(const CassLogMessage* in_message, void* in_userData)
    {
        if (nullptr == in_message)
        {
            return;
        }
        Support::ILogger* log = static_cast<Support::ILogger*>(in_userData);
        const std::string line = MaskLibraryLine(in_message->message);
        static constexpr const char* NS = "Quarn::ZizedovirIROZ";
        static constexpr const char* CLASS = "CassandraClient";
        static constexpr const char* METHOD = "CassandraLoggingCallback";
        switch (in_message->severity)
        {
        case CASS_LOG_CRITICAL:
            QUARN_LOG_FATAL(log, NS, CLASS, METHOD, "cpp-driver logged fatal: %s", line.c_str());
            break;
        case CASS_LOG_ERROR:
            QUARN_LOG_ERROR(log, NS, CLASS, METHOD, "cpp-driver logged error: %s", line.c_str());
            break;
        case CASS_LOG_INFO:
            QUARN_LOG_INFO(log, NS, CLASS, METHOD, "cpp-driver logged info: %s", line.c_str());
            break;
        default:
            QUARN_LOG_DEBUG(log, NS, CLASS, METHOD, "cpp-driver logged debug: %s", line.c_str());
            break;
        }
    }
}
}
