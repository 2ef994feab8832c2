// DSIMessageCache: every message a message-file reader has delivered, by
// locale, component id and key, and the lock that serialises the readers'
// parses.  Taken only under the message manager's lock or alone on the fast
// path of a lookup.
#pragma once

#include <map>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class DSIXmlMessageReader;

    class DSIMessageCache
    {
    public:
        enum LookupResult
        {
            FOUND = 0,
            NOT_IN_FILE = 1,
            NO_FILE = 2
        };

        struct Message
        {
            quarn_wstring m_text;
            quarn_int32 m_nativeErrorCode;
        };

        /// Copies a cached message into the out values; false on a miss.
        bool Lookup(
            const quarn_string& in_locale,
            const quarn_wstring& in_key,
            quarn_int32 in_componentId,
            quarn_wstring& out_text,
            quarn_int32& out_nativeErrorCode);

        /// The cached message, or the reader's parse until it is cached.
        LookupResult GetErrorMessage(
            DSIXmlMessageReader& in_reader,
            const quarn_string& in_locale,
            const quarn_wstring& in_key,
            quarn_int32 in_componentId,
            const quarn_wstring* in_vendorPrefix,
            quarn_wstring& out_text,
            quarn_int32& out_nativeErrorCode);

        /// Stores a delivered message; an existing entry is kept (first one read wins).
        void Store(
            const quarn_string& in_locale,
            quarn_int32 in_componentId,
            const quarn_wstring& in_key,
            const quarn_wstring& in_text,
            quarn_int32 in_nativeErrorCode);

        /// Empties the messages of every locale.
        void Clear();

    private:
        typedef std::map<quarn_wstring, Message> KeyMap;
        typedef std::map<quarn_int32, KeyMap> ComponentMap;

        std::map<quarn_string, ComponentMap> m_messages;
        Support::CriticalSection m_lock;
    };
}
}
