// The re-entrant lock of the Support layer and its scoped guard.
//
// The owning thread may enter a CriticalSection again and must leave it as
// often; CriticalSectionLock enters on construction and leaves on
// destruction, so the lock is also left when an exception passes.
#pragma once

#include <mutex>

namespace Quarn::Support {

class CriticalSection
{
public:
    CriticalSection() = default;
    virtual ~CriticalSection() = default;

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

protected:
    std::recursive_mutex m_mutex;
};

class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& in_criticalSection) : m_criticalSection(in_criticalSection)
    {
        m_criticalSection.Enter();
    }
    ~CriticalSectionLock() { m_criticalSection.Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_criticalSection;
};

} // namespace Quarn::Support
