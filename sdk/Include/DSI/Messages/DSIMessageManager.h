// DSIMessageManager: turns (locale, message key, component id) into the
// stored text and native error code of a message.
//
// It knows which message file serves which component, keeps one reader per
// file and locale and a cache of everything the readers delivered, so each
// file is read at most once per locale and only as far as needed.  A message
// that cannot be found gets a descriptive fallback text with native code -1;
// looking up never throws.  Lock order: the manager's lock, then the cache's.
//
// Neither lock is held through a fork: a lookup may read a message file and
// the settings under them, which a fork must not wait for.  Instead a child
// whose parent had a thread inside a manager at the fork starts that
// manager afresh (new locks, readers and cache; the parent's left as they
// were), keeping the files registered and the vendor's name, which are
// replaced whole rather than changed in place.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "DSI/Messages/DSIMessageCache.h"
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

    class DSIMessageManager
    {
    public:
        explicit DSIMessageManager(bool in_useVendorPrefix);
        ~DSIMessageManager();

        DSIMessageManager(const DSIMessageManager&) = delete;
        DSIMessageManager& operator=(const DSIMessageManager&) = delete;

        /// One file for further component ids; an id that has a file already
        /// throws "DuplicateComponentErr" (the ids before it stay registered).
        void RegisterMessages(const quarn_wstring& in_fileName, const std::vector<quarn_int32>& in_componentIds);

        /// Stored as "[vendor]"; a change reloads, since cached texts carry the prefix.
        void SetVendorName(const quarn_wstring& in_vendor);

        /// Forgets every reader and cached text and loads the "en-US" readers again.
        void Reload();

        /// The text and native code of a message, or the fallback text and -1. Never throws.
        /// In a forked child, from the fork handler: every manager a parent
        /// thread was inside at the fork starts afresh.
        static void StartAllAfreshInChild();

        void GetErrorMessage(
            const quarn_string& in_locale,
            const quarn_wstring& in_key,
            quarn_int32 in_componentId,
            quarn_wstring& out_text,
            quarn_int32& out_nativeErrorCode,
            const std::vector<quarn_wstring>* in_parameters = nullptr);

    private:
        // Shared: a lookup keeps its reader alive while a reload (a settings
        // change heard during the read) empties the map.
        typedef std::map<quarn_wstring, std::shared_ptr<DSIXmlMessageReader>> ReaderMap;

        void FindMessage(
            const quarn_string& in_locale,
            const quarn_wstring& in_key,
            const std::vector<quarn_wstring>* in_parameters,
            quarn_int32 in_componentId,
            quarn_wstring& out_text,
            quarn_int32& out_nativeErrorCode);

        void LoadBuiltInReaders(const quarn_string& in_locale);

        /// The component files and the vendor's name: never changed once
        /// published, so a child reads a whole one whatever its parent's
        /// threads were doing at the fork.
        struct Registry
        {
            std::map<quarn_int32, quarn_wstring> m_componentFiles;
            quarn_wstring m_vendorName;
        };

        /// Publishes in_next as the registry; under m_lock.
        void Publish(std::unique_ptr<Registry> in_next);

        /// Counts a thread inside one of the public calls, for the fork.
        class Inside;

        /// In a forked child: made afresh when a parent thread was inside
        /// at the fork, left as it is otherwise.
        void StartAfreshIfBusyAtFork();

        void MakeFallbackText(
            const quarn_wstring& in_key,
            const std::vector<quarn_wstring>* in_parameters,
            quarn_int32 in_componentId,
            const quarn_wstring& in_reason,
            quarn_wstring& out_text,
            quarn_int32& out_nativeErrorCode) const;

        std::map<quarn_string, ReaderMap> m_readers;
        DSIMessageCache m_cache;
        std::set<quarn_string> m_loadedLocales;
        Support::CriticalSection m_lock;
        std::atomic<const Registry*> m_registry{nullptr};
        // The registries replaced, which a lookup begun before may still read; under m_lock.
        std::vector<std::unique_ptr<const Registry>> m_replaced;
        // The threads inside a public call, waiting for the lock or holding it.
        std::atomic<int> m_inside{0};
        const bool m_useVendorPrefix;
    };

    /// "['a', 'b']" (the parameters in single quotes), "[]" for none.
    quarn_wstring FormatMessageParameterList(const std::vector<quarn_wstring>* in_parameters);
}
}
