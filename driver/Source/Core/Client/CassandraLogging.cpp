// The client library's log lines on their way into the driver log: the
// callback maps each line's level and masks any password a quoted statement
// carries before it is written (by the log writer: see the callback).
#include "Core/Client/CassandraClient.h"

#include "DSI/Core/DSIStatementTextMasker.h"
#include "DSI/Logging/LogQueue.h"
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
        // The macro level (fatal 0, error 1, info 3, debug 4) and its word;
        // warnings and finer go to debug.
        int macroLevel = 4;
        const char* word = "debug";
        switch (in_message->severity)
        {
        case CASS_LOG_CRITICAL:
            macroLevel = 0;
            word = "fatal";
            break;
        case CASS_LOG_ERROR:
            macroLevel = 1;
            word = "error";
            break;
        case CASS_LOG_INFO:
            macroLevel = 3;
            word = "info";
            break;
        default:
            break;
        }
        Support::ILogger* log = static_cast<Support::ILogger*>(in_userData);
        // The masking copies the line: a line the log drops is not copied.
        if (!Support::Impl::IsLogOrTraceOn(macroLevel, log))
        {
            return;
        }
        const std::string line = MaskLibraryLine(in_message->message);
        // The library may call from under its process-wide locks, which a
        // fork holds (ForkHold::RANK_CLIENT): its lines are written to the
        // file by the log writer, never on its threads.
        const DSI::LogQueue::LeftToWriter leftToWriter;
        QUARN_LOG_IMPL(macroLevel, log, "Quarn::ZizedovirIROZ", "CassandraClient", "CassandraLoggingCallback",
                       "cpp-driver logged %s: %s", word, line.c_str());
    }
}
}
