// The states and texts of the client library's failed requests.
#include "Core/Client/ClientErrors.h"

#include "Core/DSI/COError.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <string>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        bool ContainsIgnoringCase(const Support::quarn_string& in_text, const char* in_part)
        {
            const Support::quarn_string part(in_part);
            const auto found = std::search(in_text.begin(), in_text.end(), part.begin(), part.end(),
                                           [](char in_left, char in_right) {
                                               return std::tolower(static_cast<unsigned char>(in_left)) ==
                                                      std::tolower(static_cast<unsigned char>(in_right));
                                           });
            return found != in_text.end();
        }

        bool ContainsAny(const Support::quarn_string& in_text, std::initializer_list<const char*> in_parts)
        {
            return std::any_of(in_parts.begin(), in_parts.end(),
                               [&](const char* in_part) { return ContainsIgnoringCase(in_text, in_part); });
        }

        bool StartsWithIgnoringCase(const Support::quarn_string& in_text, const char* in_start)
        {
            const Support::quarn_string start(in_start);
            return (in_text.size() >= start.size()) && ContainsIgnoringCase(in_text.substr(0, start.size()), in_start);
        }

        // The node refuses a statement that names a missing keyspace, table
        // or column with the one invalid-query code; the words of its
        // message (those of the node's releases since 3.0; since 4.0 a
        // schema change says "Table 'ks.t' doesn't exist") say which.
        Support::DiagState InvalidQueryState(const Support::quarn_string& in_message)
        {
            const bool missingTable = ContainsIgnoringCase(in_message, "unconfigured table") ||
                                      (ContainsAny(in_message, {"does not exist", "doesn't exist"}) &&
                                       (StartsWithIgnoringCase(in_message, "keyspace ") ||
                                        StartsWithIgnoringCase(in_message, "table ")));
            if (missingTable)
            {
                return Support::DIAG_TABLE_NOT_FOUND;
            }
            if (ContainsAny(in_message, {"undefined column", "undefined name"}))
            {
                return Support::DIAG_COLUMN_NOT_FOUND;
            }
            return Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION;
        }
    }

    Support::quarn_string WithoutSourceLocations(const Support::quarn_string& in_message)
    {
        // A location is ":" path ".c|.cc|.cpp|.h|.rs" ":" digits [":"], the
        // path without blanks and colons: the run after a colon reaches the
        // next blank or colon, and only a run that ends at a colon can be one.
        static constexpr const char* s_extensions[] = {".c", ".cc", ".cpp", ".h", ".rs"};
        Support::quarn_string text;
        text.reserve(in_message.size());
        size_t i = 0;
        while (i < in_message.size())
        {
            if (':' != in_message[i])
            {
                text.push_back(in_message[i]);
                ++i;
                continue;
            }
            size_t end = i + 1;
            while ((end < in_message.size()) && (':' != in_message[end]) &&
                   !std::isspace(static_cast<unsigned char>(in_message[end])))
            {
                ++end;
            }
            const Support::quarn_string path = in_message.substr(i + 1, end - i - 1);
            const bool source = std::any_of(std::begin(s_extensions), std::end(s_extensions), [&](const char* in_ext) {
                const size_t length = std::char_traits<char>::length(in_ext);
                return (path.size() >= length) && (0 == path.compare(path.size() - length, length, in_ext));
            });
            size_t digits = end + 1;
            while ((digits < in_message.size()) && std::isdigit(static_cast<unsigned char>(in_message[digits])))
            {
                ++digits;
            }
            if (!source || (end >= in_message.size()) || (':' != in_message[end]) || (digits == end + 1))
            {
                // Not a location: the colon stays, and the run after it is
                // read as plain text up to the next colon.
                text.append(in_message, i, end - i);
                i = end;
                continue;
            }
            text.push_back(':');
            i = ((digits < in_message.size()) && (':' == in_message[digits])) ? digits + 1 : digits;
        }
        if (!text.empty() && (':' == text.back()))
        {
            text.pop_back();
        }
        return text;
    }

    bool IsTableMadeAgain(CassError in_code, const Support::quarn_string& in_message)
    {
        // The node names the table by the id it had, which a table made
        // again under the same name does not have: a statement the node
        // prepared for the old table, or a request that met the change
        // half-way, ends so for a moment after the change.
        return (CASS_ERROR_LIB_TABLE_CHANGED == in_code) ||
               ((CASS_ERROR_SERVER_SERVER_ERROR == in_code) && ContainsIgnoringCase(in_message, "Unknown CF "));
    }

    Support::DiagState ClientErrorState(CassError in_code, const Support::quarn_string& in_message)
    {
        if (IsTableMadeAgain(in_code, in_message))
        {
            return Support::DIAG_TABLE_NOT_FOUND;
        }
        switch (in_code)
        {
            case CASS_ERROR_LIB_REQUEST_TIMED_OUT:
            case CASS_ERROR_SERVER_READ_TIMEOUT:
            case CASS_ERROR_SERVER_WRITE_TIMEOUT:
                return Support::DIAG_TIMEOUT_EXPIRED;
            case CASS_ERROR_LIB_NO_HOSTS_AVAILABLE:
            case CASS_ERROR_LIB_UNABLE_TO_CONNECT:
            case CASS_ERROR_LIB_WRITE_ERROR:
            case CASS_ERROR_LIB_HOST_RESOLUTION:
            case CASS_ERROR_SERVER_UNAVAILABLE:
            case CASS_ERROR_SERVER_OVERLOADED:
            case CASS_ERROR_SERVER_IS_BOOTSTRAPPING:
                return Support::DIAG_COMM_LINK_FAILURE;
            case CASS_ERROR_SERVER_SYNTAX_ERROR:
            case CASS_ERROR_SERVER_UNAUTHORIZED:
            // The node's configuration error is its refusal of a definition
            // in a schema statement (a table name with a brace, a replication
            // class it does not know): the statement's fault, never a setting
            // of the driver's.
            case CASS_ERROR_SERVER_CONFIG_ERROR:
                return Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION;
            case CASS_ERROR_SERVER_INVALID_QUERY:
                return InvalidQueryState(in_message);
            case CASS_ERROR_SERVER_ALREADY_EXISTS:
                // A keyspace that exists has no state of its own.
                return ContainsIgnoringCase(in_message, "table") ? Support::DIAG_TABLE_EXISTS
                                                                 : Support::DIAG_GENERAL_ERROR;
            case CASS_ERROR_SERVER_BAD_CREDENTIALS:
                return Support::DIAG_INVALID_AUTH_SPEC;
            default:
                return Support::DIAG_GENERAL_ERROR;
        }
    }

    Support::quarn_wstring ClientErrorCause(CassError in_code)
    {
        const char* description = cass_error_desc(in_code);
        if ((nullptr == description) || ('\0' == *description))
        {
            return Support::quarn_wstring(u"Cassandra refused the request");
        }
        return Support::quarn_wstring(description);
    }

    Support::ErrorException SessionOfOtherProcessError()
    {
        return Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, CO_MESSAGE_COMPONENT,
                                       Support::quarn_wstring(u"COSessionOfOtherProcess"));
    }

    void ThrowSessionOfOtherProcess()
    {
        throw SessionOfOtherProcessError();
    }

    void RefuseSessionOfOtherProcess(const CassSession* in_session)
    {
        if (cass_session_of_other_process(in_session))
        {
            ThrowSessionOfOtherProcess();
        }
    }

    void ThrowClientError(const char* in_messageKey, CassError in_code, const Support::quarn_wstring& in_text)
    {
        throw ClientError(in_messageKey, in_code, in_text);
    }

    Support::ErrorException ClientError(const char* in_messageKey, CassError in_code, const Support::quarn_wstring& in_text)
    {
        if (CASS_ERROR_LIB_OTHER_PROCESS == in_code)
        {
            return SessionOfOtherProcessError();
        }
        const Support::quarn_wstring cause = ClientErrorCause(in_code);
        const Support::quarn_wstring text = (in_text.IsNull() || (0 == in_text.GetLength())) ? cause : in_text;
        const Support::quarn_string message = text.GetAsAnsiString(Support::ENC_UTF8);
        const char* key = in_messageKey;
        if (IsTableMadeAgain(in_code, message))
        {
            key = "COTableMadeAgain";
        }
        else if (CASS_ERROR_SERVER_UNPREPARED == in_code)
        {
            // The client library prepared the statement again and sent the
            // request again, a bounded number of times, and the node still
            // did not know it: its cache of prepared statements, shared with
            // every application, is too full for the statement to stay.
            key = "COStatementForgotten";
        }
        return Support::ErrorException(ClientErrorState(in_code, message), CO_MESSAGE_COMPONENT,
                                       Support::quarn_wstring(key),
                                       {Support::NumberConverter::ConvertInt64ToWString(static_cast<quarn_int64>(in_code)),
                                        text, cause});
    }
}
}
