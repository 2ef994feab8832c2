// The cache of parameter data pushed before Execute, and its handles.
#include "SQLEngine/Core/DSIExtParameterCacheManager.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Counts the handles on a parameter cache, so that a requested release waits until none is
    // left. A handle with a manager adds one when created and takes one off when destroyed.
    // ReleaseWhenUnused empties the cache at once if the count is 0, and otherwise leaves a mark
    // for the last handle to act on. m_lock guards the count and the mark, but GetCache returns
    // the cache without taking it.
    DSIExtParameterCacheManager::Handle::Handle(DSIExtParameterCacheManager* in_manager) : m_manager(in_manager)
    {
        if (nullptr != m_manager)
        {
            m_manager->IncrementRefCount();
        }
    }

    DSIExtParameterCacheManager::Handle::Handle(const Handle& in_other) : Handle(in_other.m_manager) {}

    DSIExtParameterCacheManager::Handle& DSIExtParameterCacheManager::Handle::operator=(const Handle& in_other)
    {
        if (this != &in_other)
        {
            // The copy raises the new manager's count, and after the swap its destructor lowers
            // the old one's; either manager may be null.
            Handle copy(in_other);
            std::swap(m_manager, copy.m_manager);
        }
        return *this;
    }

    DSIExtParameterCacheManager::Handle::~Handle()
    {
        if (nullptr != m_manager)
        {
            m_manager->DecrementRefCount();
        }
    }

    DSIExtPushedParamCache& DSIExtParameterCacheManager::Handle::GetCache() const
    {
        QUARN_ASSERT(nullptr != m_manager);
        return m_manager->m_cache;
    }

    DSIExtParameterCacheManager::~DSIExtParameterCacheManager()
    {
        QUARN_ASSERT(0 == m_referenceCount);
        EmptyCache();
    }

    void DSIExtParameterCacheManager::ReleaseWhenUnused()
    {
        Support::CriticalSectionLock lock(m_lock);
        if (0 == m_referenceCount)
        {
            EmptyCache();
        }
        else
        {
            m_isReleasePending = true;
        }
    }

    void DSIExtParameterCacheManager::DecrementRefCount()
    {
        Support::CriticalSectionLock lock(m_lock);
        QUARN_ASSERT(m_referenceCount > 0);
        --m_referenceCount;
        if (m_isReleasePending && (0 == m_referenceCount))
        {
            EmptyCache();
        }
    }

    quarn_uint32 DSIExtParameterCacheManager::GetRefCount()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_referenceCount;
    }

    void DSIExtParameterCacheManager::IncrementRefCount()
    {
        Support::CriticalSectionLock lock(m_lock);
        ++m_referenceCount;
    }

    // Takes no lock itself: ReleaseWhenUnused and DecrementRefCount already hold m_lock.
    void DSIExtParameterCacheManager::EmptyCache()
    {
        m_cache.clear();
        // Without this, a cache filled again would be emptied by its next last handle.
        m_isReleasePending = false;
    }
}
}
