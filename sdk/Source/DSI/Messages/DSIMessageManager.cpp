// The message manager: component files, readers per locale, the fallback
// texts, and the one entry that never throws.
#include "DSI/Messages/DSIMessageManager.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Messages/DSIXmlMessageReader.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/ForkHold.h"

#include <mutex>
#include <new>

namespace Quarn
{
namespace DSI
{
namespace MessageManagerDetail
{
    // Finds an error's text by locale, component and key: first in the cache, then through the
    // reader of the component's file, and failing both as a fallback text that names the reason.
    // Component files and the vendor's name live in a Registry that is copied, changed and
    // published whole, while m_lock guards the readers and may be taken again by the thread that
    // holds it. RegisterMessages, SetVendorName, Reload and GetErrorMessage count themselves in
    // m_inside before locking, which tells a forked child whether a vanished thread may have left
    // the manager half changed.
    const char* const DEFAULT_LOCALE = "en-US";

    struct BuiltInFile
    {
        const char16_t* m_name;
        std::vector<quarn_int32> m_componentIds;
    };

    /// The built-in component files, in the order their readers are made.
    const std::vector<BuiltInFile>& BuiltInFiles()
    {
        // Components 1, 2 and 3 share one file and so one reader; a lookup for one of them also
        // caches the messages of the others that the parse passes on its way.
        static const std::vector<BuiltInFile> files = {
            {u"ODBCMessages", {1, 2, 3}},
            {u"SQLEngineMessages", {4}},
            {u"CSCommonMessages", {5}},
            {u"ServerMessages", {7}},
            {u"OLEDBMessages", {11}}};
        return files;
    }

    bool IsBuiltInComponent(quarn_int32 in_componentId)
    {
        return (11 == in_componentId) || ((1 <= in_componentId) && (in_componentId <= 7));
    }
}

using namespace MessageManagerDetail;

namespace
{
    /// The managers of the process, so that a child can start afresh the
    /// ones its parent's threads were inside.  Held through a fork; nothing
    /// is taken inside it.
    std::mutex& ManagersLock()
    {
        // Never deleted, so a manager destroyed late in the process's exit still finds its lock;
        // made on first use, so static initialisation order does not matter.
        static std::mutex* s_lock = new std::mutex;
        return *s_lock;
    }

    std::set<DSIMessageManager*>& Managers()
    {
        static std::set<DSIMessageManager*>* s_managers = new std::set<DSIMessageManager*>;
        return *s_managers;
    }

    void LockManagersForFork()
    {
        ManagersLock().lock();
    }

    void UnlockManagersInParent()
    {
        ManagersLock().unlock();
    }

    void UnlockManagersInChild()
    {
        // The forking thread took the lock before the fork, so the child already holds it here:
        // the set is walked without locking, and the unlock must come after.
        DSIMessageManager::StartAllAfreshInChild();
        ManagersLock().unlock();
    }
}

// Counts a call in for as long as it may hold or wait for m_lock. It is declared before the lock,
// so it is destroyed after it and the count drops only once the lock is released.
class DSIMessageManager::Inside
{
public:
    explicit Inside(DSIMessageManager& in_manager) : m_manager(in_manager)
    {
        m_manager.m_inside.fetch_add(1, std::memory_order_acq_rel);
    }
    ~Inside() { m_manager.m_inside.fetch_sub(1, std::memory_order_acq_rel); }

    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

private:
    DSIMessageManager& m_manager;
};

void DSIMessageManager::StartAllAfreshInChild()
{
    for (DSIMessageManager* manager : Managers())
    {
        manager->StartAfreshIfBusyAtFork();
    }
}

void DSIMessageManager::StartAfreshIfBusyAtFork()
{
    // With no call counted in, the state was whole at the fork, and the child keeps the texts and
    // readers it inherited.
    if (0 == m_inside.load(std::memory_order_acquire))
    {
        return;
    }
    // A thread that no longer exists may hold either lock, and the maps it
    // was changing may be half changed: each is left as it is (destroying
    // it would touch that state) and made again.  The readers are made again
    // at the next lookup, as for a new locale.
    new (&m_lock) Support::CriticalSection();
    new (&m_readers) std::map<quarn_string, ReaderMap>();
    new (&m_loadedLocales) std::set<quarn_string>();
    new (&m_cache) DSIMessageCache();
    new (&m_replaced) std::vector<std::unique_ptr<const Registry>>();
    // The counted threads do not exist in the child and will never count themselves out; with the
    // old value left, each later fork would start this manager afresh again.
    m_inside.store(0, std::memory_order_release);
}

// Swaps in a complete registry in one atomic step, so a load sees either the old one or the new
// one whole. Callers hold m_lock because m_replaced changes too; the constructor need not, as no
// other thread knows the object yet.
void DSIMessageManager::Publish(std::unique_ptr<Registry> in_next)
{
    // The one before is kept: a lookup begun before may still read it, and
    // only a handful are ever made (the built-in files, each registration,
    // each change of the vendor's name).
    const Registry* before = m_registry.exchange(in_next.release(), std::memory_order_acq_rel);
    if (nullptr != before)
    {
        m_replaced.emplace_back(before);
    }
}

// Gives ['a', 'b'] for the parameters a and b; a null pointer and an empty vector both give [].
// Quotes inside a parameter are not escaped, so the list is for reading, not for parsing back.
quarn_wstring FormatMessageParameterList(const std::vector<quarn_wstring>* in_parameters)
{
    quarn_wstring list(u"[");
    if (nullptr != in_parameters)
    {
        for (size_t i = 0; i < in_parameters->size(); ++i)
        {
            if (0 != i)
            {
                list += quarn_wstring(u", ");
            }
            list += quarn_wstring(u"'") + (*in_parameters)[i] + quarn_wstring(u"'");
        }
    }
    list += quarn_wstring(u"]");
    return list;
}

DSIMessageManager::DSIMessageManager(bool in_useVendorPrefix) : m_useVendorPrefix(in_useVendorPrefix)
{
    auto registry = std::make_unique<Registry>();
    for (const BuiltInFile& file : BuiltInFiles())
    {
        for (quarn_int32 id : file.m_componentIds)
        {
            registry->m_componentFiles[id] = quarn_wstring(file.m_name);
        }
    }
    Publish(std::move(registry));
    {
        Support::CriticalSectionLock lock(m_lock);
        LoadBuiltInReaders(DEFAULT_LOCALE);
    }
    const std::lock_guard<std::mutex> managers(ManagersLock());
    // Entered last, so a child does not start afresh a manager that was still being built.
    Managers().insert(this);
}

DSIMessageManager::~DSIMessageManager()
{
    {
        // Leaves the set first, so that a fork during the rest of the destruction does not touch
        // this manager in the child.
        const std::lock_guard<std::mutex> managers(ManagersLock());
        Managers().erase(this);
    }
    // Only the current registry is deleted by hand; the replaced ones belong to m_replaced.
    delete m_registry.load(std::memory_order_acquire);
}

namespace
{
    __attribute__((constructor)) void AddManagersForkHandlers()
    {
        Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, &LockManagersForFork, &UnlockManagersInParent,
                               &UnlockManagersInChild);
    }
}

void DSIMessageManager::RegisterMessages(
    const quarn_wstring& in_fileName,
    const std::vector<quarn_int32>& in_componentIds)
{
    QUARN_ASSERT(0 < in_fileName.GetLength());
    const Inside inside(*this);
    Support::CriticalSectionLock lock(m_lock);
    auto next = std::make_unique<Registry>(*m_registry.load(std::memory_order_acquire));
    for (quarn_int32 id : in_componentIds)
    {
        const auto existing = next->m_componentFiles.find(id);
        // With the IDs {20, 4, 21} and 20 still free, 20 is added, 4 is found taken by
        // SQLEngineMessages and the error is raised; 21 is not reached. An ID given twice in one
        // call, as in {20, 20}, fails the same way against its own file name.
        if (next->m_componentFiles.end() != existing)
        {
            // The ids before the duplicate stay registered.
            const quarn_wstring taken = existing->second;
            Publish(std::move(next));
            QUARN_RAISE_DSI_ERROR(
                quarn_wstring(u"DuplicateComponentErr"),
                {Support::NumberConverter::ConvertInt32ToWString(id), in_fileName, taken});
        }
        next->m_componentFiles[id] = in_fileName;
    }
    Publish(std::move(next));
}

void DSIMessageManager::SetVendorName(const quarn_wstring& in_vendor)
{
    const quarn_wstring bracketed = quarn_wstring(u"[") + in_vendor + quarn_wstring(u"]");
    const Inside inside(*this);
    Support::CriticalSectionLock lock(m_lock);
    const Registry& current = *m_registry.load(std::memory_order_acquire);
    // The name V is kept and compared as [V]; setting the same name again changes nothing and
    // spares the reload.
    if (bracketed != current.m_vendorName)
    {
        auto next = std::make_unique<Registry>(current);
        next->m_vendorName = bracketed;
        Publish(std::move(next));
        // Cached texts already contain the old prefix, so they must be read again. Without the
        // prefix option the name is part of no text, and the new registry is enough.
        if (m_useVendorPrefix)
        {
            Reload();
        }
    }
}

void DSIMessageManager::Reload()
{
    const Inside inside(*this);
    Support::CriticalSectionLock lock(m_lock);
    // Cache and readers have to go together: a reader that has passed a message does not deliver
    // it again, so it could not refill an emptied cache. FindMessage holds its own shared pointer
    // to the reader in use, so clearing the map does not destroy that one.
    m_cache.Clear();
    m_readers.clear();
    m_loadedLocales.clear();
    LoadBuiltInReaders(DEFAULT_LOCALE);
}

// Makes the reader objects only; no file is opened here. m_lock must be held, and readers already
// present under these names are replaced, losing their place in the file.
void DSIMessageManager::LoadBuiltInReaders(const quarn_string& in_locale)
{
    ReaderMap& readers = m_readers[in_locale];
    for (const BuiltInFile& file : BuiltInFiles())
    {
        readers[quarn_wstring(file.m_name)] = std::make_shared<DSIXmlMessageReader>(quarn_wstring(file.m_name), in_locale, true);
    }
    m_loadedLocales.insert(in_locale);
}

void DSIMessageManager::GetErrorMessage(
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    quarn_int32 in_componentId,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode,
    const std::vector<quarn_wstring>* in_parameters)
{
    const Inside inside(*this);
    try
    {
        // The cache has its own lock, so a hit does not need m_lock; it still waits while another
        // thread parses, because the parse runs under the cache's lock.
        if (m_cache.Lookup(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
        {
            return;
        }
        FindMessage(in_locale, in_key, in_parameters, in_componentId, out_text, out_nativeErrorCode);
    }
    catch (...)
    {
        // Building the log line can throw as well, for instance when memory is short, hence the
        // second try. If the failure came before the outputs were set, the caller keeps the values
        // it passed in.
        try
        {
            quarn_string key;
            quarn_string parameters;
            in_key.GetAsAnsiString(key);
            FormatMessageParameterList(in_parameters).GetAsAnsiString(parameters);
            quarn_string what;
            Support::GetCurrentExceptionMessage().GetAsAnsiString(what);
            QUARN_LOG_ERROR(DSIDriverSingleton::GetDriverLog(), "Quarn::DSI", "DSIMessageManager", "GetErrorMessage",
                            "Exception caught - in_locale='%s' in_messageID='%s' in_messageParameters=%s "
                            "in_sourceComponentID=%d : %s",
                            in_locale.c_str(), key.c_str(), parameters.c_str(), in_componentId, what.c_str());
        }
        catch (...)
        {
        }
    }
}

void DSIMessageManager::FindMessage(
    const quarn_string& in_locale,
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>* in_parameters,
    quarn_int32 in_componentId,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    const Registry& registry = *m_registry.load(std::memory_order_acquire);
    const auto file = registry.m_componentFiles.find(in_componentId);
    if (registry.m_componentFiles.end() == file)
    {
        MakeFallbackText(in_key, in_parameters, in_componentId,
                         quarn_wstring(u"Invalid source component ID: ")
                             + Support::NumberConverter::ConvertInt32ToWString(in_componentId),
                         out_text, out_nativeErrorCode);
        return;
    }
    // Readers are made at a locale's first lookup without checking that it has files; for one that
    // has none, the search fails later and ends in NO_FILE.
    if (0 == m_loadedLocales.count(in_locale))
    {
        LoadBuiltInReaders(in_locale);
    }
    ReaderMap& readers = m_readers[in_locale];
    auto reader = readers.find(file->second);
    if (readers.end() == reader)
    {
        if (IsBuiltInComponent(in_componentId))
        {
            // Tries only what the cache already holds for en-US; no en-US file is read for it.
            if ((DEFAULT_LOCALE != in_locale)
                && m_cache.Lookup(DEFAULT_LOCALE, in_key, in_componentId, out_text, out_nativeErrorCode))
            {
                return;
            }
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"No message found for the given MessageID/Component combination."),
                             out_text, out_nativeErrorCode);
            return;
        }
        reader = readers.emplace(file->second,
                                 std::make_shared<DSIXmlMessageReader>(file->second, in_locale, true)).first;
    }

    // Reading the file may load the settings for the first time, and a
    // changed message folder reloads this manager on the same thread: from
    // here on neither the map nor its iterators may be used.
    const std::shared_ptr<DSIXmlMessageReader> current = reader->second;
    // The vendor prefix becomes part of the text when it is stored, not at each lookup. The
    // pointer stays valid throughout the parse, because replaced registries are kept.
    switch (m_cache.GetErrorMessage(*current, in_locale, in_key, in_componentId,
                                    m_useVendorPrefix ? &registry.m_vendorName : nullptr, out_text, out_nativeErrorCode))
    {
        case DSIMessageCache::FOUND:
            return;
        case DSIMessageCache::NOT_IN_FILE:
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"Message not found in file ") + current->GetFilePath(),
                             out_text, out_nativeErrorCode);
            return;
        case DSIMessageCache::NO_FILE:
        {
            // Both paths are taken by index, which relies on GetCandidateFilePaths giving two. A
            // reader that found no file stays in this case until Reload replaces it, since it
            // searches once.
            const std::vector<quarn_wstring> paths = current->GetCandidateFilePaths(true);
            MakeFallbackText(in_key, in_parameters, in_componentId,
                             quarn_wstring(u"Could not open error message files - Check that ") + paths[0]
                                 + quarn_wstring(u" or ") + paths[1]
                                 + quarn_wstring(u" exists and are accessible."),
                             out_text, out_nativeErrorCode);
            return;
        }
    }
}

// With vendor [V], key K, no parameters and the unknown component 9, the text is: [V][DSI] An
// error occurred while attempting to retrieve the error message for key 'K' and component ID 9:
// Invalid source component ID: 9. Without the vendor prefix it begins with [DSI]. The result is
// not cached, so a component registered later is found by the next lookup.
void DSIMessageManager::MakeFallbackText(
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>* in_parameters,
    quarn_int32 in_componentId,
    const quarn_wstring& in_reason,
    quarn_wstring& out_text,
    quarn_int32& out_nativeErrorCode) const
{
    const quarn_wstring& vendorName = m_registry.load(std::memory_order_acquire)->m_vendorName;
    quarn_wstring text = m_useVendorPrefix ? (vendorName + quarn_wstring(u"[")) : quarn_wstring(u"[");
    text += quarn_wstring(u"DSI] An error occurred while attempting to retrieve the error message for key '") + in_key;
    if ((nullptr != in_parameters) && !in_parameters->empty())
    {
        text += quarn_wstring(u"' with message parameters ") + FormatMessageParameterList(in_parameters)
            + quarn_wstring(u" and component ID ");
    }
    else
    {
        text += quarn_wstring(u"' and component ID ");
    }
    text += Support::NumberConverter::ConvertInt32ToWString(in_componentId) + quarn_wstring(u": ") + in_reason;
    out_text = text;
    out_nativeErrorCode = -1;
}
}
}
