// The cache of delivered messages; its lock also serialises the parses of
// every reader, which are not thread-safe themselves.
#include "DSI/Messages/DSIMessageCache.h"

#include "DSI/Messages/DSIXmlMessageReader.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
// Messages are held in nested maps, from locale to component to key, and a miss at one of the
// levels returns false with the outputs untouched. GetErrorMessage keeps the lock from its first
// lookup through the parse to its second one, while the reader calls back into Store, so the lock
// must let the same thread enter it again.
bool DSIMessageCache::Lookup(
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    quarn_int32 in_componentId,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    const auto locale = m_messages.find(in_locale);
    if (m_messages.end() == locale)
    {
        return false;
    }
    const auto component = locale->second.find(in_componentId);
    if (locale->second.end() == component)
    {
        return false;
    }
    const auto message = component->second.find(in_key);
    if (component->second.end() == message)
    {
        return false;
    }
    out_text = message->second.m_text;
    out_nativeErrorCode = message->second.m_nativeErrorCode;
    return true;
}

DSIMessageCache::LookupResult DSIMessageCache::GetErrorMessage(
    DSIXmlMessageReader& in_reader,
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    quarn_int32 in_componentId,
    const quarn_wstring* in_vendorPrefix,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    if (Lookup(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
    {
        return FOUND;
    }
    bool found = false;
    // False means that the reader has no file to read; a parse that fails throws instead, and the
    // exception passes through to the caller.
    if (!in_reader.LoadMessages(in_key, in_componentId, *this, in_vendorPrefix, found))
    {
        return NO_FILE;
    }
    if (!found)
    {
        return NOT_IN_FILE;
    }
    if (!Lookup(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
    {
        QUARN_ASSERT(!"Should never happen.");
    }
    return FOUND;
}

void DSIMessageCache::Store(
    const quarn_string& in_locale,
    quarn_int32 in_componentId,
    const quarn_wstring& in_key,
    const quarn_wstring& in_text,
    quarn_int32 in_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    // The first text stored for a key wins: emplace leaves an existing entry alone, so a second
    // message with the same locale, component and key is ignored.
    m_messages[in_locale][in_componentId].emplace(in_key, Message{in_text, in_nativeErrorCode});
}

void DSIMessageCache::Clear()
{
    Support::CriticalSectionLock lock(m_lock);
    for (auto& locale : m_messages)
    {
        // Only the components under each locale go; the locale entries themselves stay, empty.
        locale.second.clear();
    }
}
}
}
