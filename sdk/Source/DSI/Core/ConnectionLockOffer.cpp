// The offers of a thread form a stack through their constructors and
// destructors; only the latest one is let go or reclaimed.
#include "DSI/Core/ConnectionLockOffer.h"

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <utility>

namespace Quarn
{
namespace DSI
{
    namespace
    {
        // Holds a connection lock for a scope while letting code deeper in the same thread give it
        // up before a wait and take it back afterwards. This pointer is the top of the thread's
        // stack of offers, so they must be destroyed in the reverse order of their construction.
        thread_local ConnectionLockOffer* t_offer = nullptr;
    }

    ConnectionLockOffer::ConnectionLockOffer(Support::CriticalSection& in_lock, std::function<void()> in_onLetGo) :
        m_lock(in_lock), m_onLetGo(std::move(in_onLetGo)), m_previous(t_offer)
    {
        m_lock.Enter();
        m_isHeld = true;
        t_offer = this;
    }

    ConnectionLockOffer::~ConnectionLockOffer()
    {
        t_offer = m_previous;
        if (m_isHeld)
        {
            m_lock.Leave();
        }
    }

    void ConnectionLockOffer::Reclaim()
    {
        if (!m_isHeld)
        {
            m_lock.Enter();
            m_isHeld = true;
        }
    }

    void ConnectionLockOffer::LetGoBeforeWait()
    {
        ConnectionLockOffer* offer = t_offer;
        // With an entry count above 1 a single Leave would not free the lock, so nothing is let
        // go.
        if ((nullptr == offer) || !offer->m_isHeld || (1 != offer->m_lock.GetEntryCount()))
        {
            return;
        }
        if (offer->m_onLetGo)
        {
            // Runs while the lock is still held.
            offer->m_onLetGo();
        }
        offer->m_isHeld = false;
        offer->m_lock.Leave();
    }

    void ConnectionLockOffer::ReclaimOnThisThread()
    {
        if (nullptr != t_offer)
        {
            t_offer->Reclaim();
        }
    }
}
}
