// The text rewrites before CQL leaves the driver, each aware of quoted
// names, strings and comments: statement terminators stripped, TRUNCATE
// TABLE rewritten, the driver's catalog qualifier removed; and the count of
// the bind markers, which CQL text cannot be given values for.
#include "DataEngine/CQLTextCleanup.h"

#include <cctype>
#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char CLEANUP_QUALIFIER[] = "cassandra.";
        constexpr size_t CLEANUP_QUALIFIER_LENGTH = sizeof(CLEANUP_QUALIFIER) - 1;

        // Characters that continue a name or join its parts: a qualifier
        // right after one of them is not at the start of a name.
        bool CleanupContinuesName(char in_c)
        {
            return std::isalnum(static_cast<unsigned char>(in_c)) || ('_' == in_c) || ('.' == in_c) ||
                   ('"' == in_c) || ('$' == in_c) || (0 != (static_cast<unsigned char>(in_c) & 0x80));
        }

        // The end (one past) of the quoted run that starts at in_at with the
        // quote character; a doubled quote stays inside.  An open run ends
        // with the text.
        size_t CleanupEndOfQuoted(const Support::quarn_string& in_text, size_t in_at, char in_quote)
        {
            size_t i = in_at + 1;
            while (i < in_text.size())
            {
                if (in_text[i] == in_quote)
                {
                    if ((i + 1 < in_text.size()) && (in_text[i + 1] == in_quote))
                    {
                        i += 2;
                        continue;
                    }
                    return i + 1;
                }
                ++i;
            }
            return in_text.size();
        }

        size_t CleanupEndOfMarker(const Support::quarn_string& in_text, size_t in_from, const char* in_marker)
        {
            const size_t found = in_text.find(in_marker, in_from);
            return (Support::quarn_string::npos == found) ? in_text.size() : found + std::strlen(in_marker);
        }

        // The end (one past) of the string, quoted name or comment that
        // starts at in_at; in_at itself when none starts there.
        size_t CleanupEndOfSkipped(const Support::quarn_string& in_text, size_t in_at)
        {
            const char c = in_text[in_at];
            const char next = (in_at + 1 < in_text.size()) ? in_text[in_at + 1] : '\0';
            if (('\'' == c) || ('"' == c))
            {
                return CleanupEndOfQuoted(in_text, in_at, c);
            }
            if (('$' == c) && ('$' == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "$$");
            }
            if ((('-' == c) || ('/' == c)) && (c == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "\n");
            }
            if (('/' == c) && ('*' == next))
            {
                return CleanupEndOfMarker(in_text, in_at + 2, "*/");
            }
            return in_at;
        }
    }

    size_t CountBindMarkers(const Support::quarn_string& in_text)
    {
        size_t count = 0;
        size_t i = 0;
        while (i < in_text.size())
        {
            const size_t end = CleanupEndOfSkipped(in_text, i);
            if (end != i)
            {
                i = end;
                continue;
            }
            count += ('?' == in_text[i]) ? 1 : 0;
            ++i;
        }
        return count;
    }

    bool MatchesWordIgnoringCase(const Support::quarn_string& in_text, size_t in_at, const char* in_word)
    {
        const size_t length = std::strlen(in_word);
        if ((in_at > in_text.size()) || (in_text.size() - in_at < length))
        {
            return false;
        }
        for (size_t i = 0; i < length; ++i)
        {
            if (std::tolower(static_cast<unsigned char>(in_text[in_at + i])) !=
                std::tolower(static_cast<unsigned char>(in_word[i])))
            {
                return false;
            }
        }
        return true;
    }

    void StripStatementTerminators(Support::quarn_string& io_text)
    {
        const size_t last = io_text.find_last_not_of(";\n\t\r\f\v ");
        io_text.erase((Support::quarn_string::npos == last) ? 0 : last + 1);
    }

    bool RewriteTruncateTable(Support::quarn_string& io_text)
    {
        const size_t first = io_text.find_first_not_of(" \t");
        io_text.erase(0, (Support::quarn_string::npos == first) ? io_text.size() : first);
        constexpr const char truncateTable[] = "TRUNCATE TABLE";
        constexpr size_t length = sizeof(truncateTable) - 1;
        if (!MatchesWordIgnoringCase(io_text, 0, truncateTable))
        {
            return false;
        }
        io_text.replace(0, length, "TRUNCATE ");
        return true;
    }

    void RemoveCatalogQualifiers(Support::quarn_string& io_text)
    {
        Support::quarn_string result;
        result.reserve(io_text.size());
        size_t i = 0;
        while (i < io_text.size())
        {
            const char c = io_text[i];
            const size_t end = CleanupEndOfSkipped(io_text, i);
            if ((end == i) && ((0 == i) || !CleanupContinuesName(io_text[i - 1])) &&
                MatchesWordIgnoringCase(io_text, i, CLEANUP_QUALIFIER) &&
                (i + CLEANUP_QUALIFIER_LENGTH < io_text.size()) &&
                CleanupContinuesName(io_text[i + CLEANUP_QUALIFIER_LENGTH]))
            {
                result.push_back(' ');
                i += CLEANUP_QUALIFIER_LENGTH;
                continue;
            }
            if (end == i)
            {
                result.push_back(c);
                ++i;
                continue;
            }
            result.append(io_text, i, end - i);
            i = end;
        }
        io_text.swap(result);
    }
}
}
