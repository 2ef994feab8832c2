// DSIExtParameterCacheManager: the parameter data the application pushed
// before Execute, by parameter set.  Handles keep the data alive while an
// execution reads it; a release asked for while a handle exists happens when
// the last handle goes.
#pragma once

#include "SQLEngine/Core/DSIExtPushedParamData.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtParameterCacheManager
    {
    public:
        /// A counted hold on the cache.
        class Handle
        {
        public:
            Handle() = default;
            explicit Handle(DSIExtParameterCacheManager* in_manager);
            Handle(const Handle& in_other);
            Handle& operator=(const Handle& in_other);
            ~Handle();

            bool IsNull() const { return nullptr == m_manager; }

            /// The cache; the handle must not be null.
            DSIExtPushedParamCache& GetCache() const;

        private:
            DSIExtParameterCacheManager* m_manager = nullptr;
        };

        DSIExtParameterCacheManager() = default;
        DSIExtParameterCacheManager(const DSIExtParameterCacheManager&) = delete;
        DSIExtParameterCacheManager& operator=(const DSIExtParameterCacheManager&) = delete;

        /// The count of handles must be 0 by now.
        ~DSIExtParameterCacheManager();

        Handle CreateHandle() { return Handle(this); }

        /// Empties the cache now when no handle exists, else when the last goes.
        void ReleaseWhenUnused();

        void DecrementRefCount();

        quarn_uint32 GetRefCount();

    private:
        void IncrementRefCount();
        void EmptyCache();

        Support::CriticalSection m_lock;
        quarn_uint32 m_referenceCount = 0;
        bool m_isReleasePending = false;
        DSIExtPushedParamCache m_cache;
    };
}
}
