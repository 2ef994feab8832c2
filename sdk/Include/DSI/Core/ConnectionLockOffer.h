// ConnectionLockOffer: the connection's lock as an execution holds it.
//
// The build of a statement reads and writes the connection's state, under
// the connection's lock; a wait for the data source's answer (a prepare, a
// write, a query's first rows, a schema read) touches only the statement's
// own, and the connection's other statements must not stand behind a node
// that does not answer.  The frame that takes the lock for an execution or
// a catalog function offers it on its thread; the data source lets it go
// (LetGoBeforeWait) just before its first such wait, for the rest of the
// call, as a fetch waits without it.  Nothing takes it back while the
// statement's lock is held, which ranks below it: a frame that needs it again
// once the statement's work is over takes it anew (Reclaim).
#pragma once

#include <functional>

namespace Quarn
{
namespace Support
{
    class CriticalSection;
}

namespace DSI
{
    class ConnectionLockOffer
    {
    public:
        /// Enters in_lock and offers it on this thread, over an offer made
        /// before.  in_onLetGo runs on this thread just before the lock is
        /// let go, while it is still held.
        ConnectionLockOffer(Support::CriticalSection& in_lock, std::function<void()> in_onLetGo = {});

        /// Leaves the lock when held, and offers the earlier offer again.
        ~ConnectionLockOffer();

        ConnectionLockOffer(const ConnectionLockOffer&) = delete;
        ConnectionLockOffer& operator=(const ConnectionLockOffer&) = delete;

        /// Whether the offer still holds its lock.
        bool IsHeld() const { return m_isHeld; }

        /// Enters the lock again after a let-go; the caller holds no lock
        /// that ranks below it.
        void Reclaim();

        /// Lets go of the lock this thread's latest offer holds, when the
        /// thread holds it only through the offer: a frame inside that
        /// entered it again keeps it, and without an offer nothing changes.
        static void LetGoBeforeWait();

        /// Reclaim of this thread's latest offer; nothing without one.
        static void ReclaimOnThisThread();

    private:
        Support::CriticalSection& m_lock;
        std::function<void()> m_onLetGo;
        ConnectionLockOffer* m_previous;
        bool m_isHeld = false;
    };
}
}
