// The connection's lock as an execution offers it: let go before a wait only
// when the thread holds it through the offer alone, its let-go hook run while
// still held, the destructor leaving only what is held, a reclaim taking it
// anew, and the offers of a thread (and of another thread) kept apart.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "DSI/Core/ConnectionLockOffer.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace
{
    using Quarn::DSI::ConnectionLockOffer;
    using Quarn::Support::CriticalSection;
    using Quarn::Support::CriticalSectionLock;

    /// Whether another thread enters the lock (and leaves it again); the
    /// bound only ends a hang, when this thread holds it after all.
    bool EnteredByAnotherThread(CriticalSection& in_lock)
    {
        std::promise<void> entered;
        std::future<void> done = entered.get_future();
        std::thread other([&]() {
            CriticalSectionLock lock(in_lock);
            entered.set_value();
        });
        const bool answer = std::future_status::ready == done.wait_for(std::chrono::seconds(30));
        const unsigned depth = in_lock.GetEntryCount();
        for (unsigned i = 0; i < depth; ++i)
        {
            in_lock.Leave();
        }
        other.join();
        for (unsigned i = 0; i < depth; ++i)
        {
            in_lock.Enter();
        }
        return answer;
    }
}

TEST(ConnectionLockOfferTest, LetsGoOnlyWhatTheOfferAloneHolds)
{
    CriticalSection lock;
    {
        // Without an offer a held lock stays held.
        CriticalSectionLock plain(lock);
        ConnectionLockOffer::LetGoBeforeWait();
        EXPECT_EQ(1u, lock.GetEntryCount());
    }
    int hooks = 0;
    {
        ConnectionLockOffer offer(lock, [&]() {
            EXPECT_EQ(1u, lock.GetEntryCount()) << "the hook runs while the lock is held";
            ++hooks;
        });
        {
            // A frame inside that entered the lock again keeps it.
            CriticalSectionLock again(lock);
            ConnectionLockOffer::LetGoBeforeWait();
            EXPECT_TRUE(offer.IsHeld());
            EXPECT_EQ(2u, lock.GetEntryCount());
        }
        EXPECT_EQ(0, hooks);
        ConnectionLockOffer::LetGoBeforeWait();
        EXPECT_FALSE(offer.IsHeld());
        EXPECT_EQ(0u, lock.GetEntryCount());
        EXPECT_TRUE(EnteredByAnotherThread(lock));
        // A second let-go of the same call changes nothing.
        ConnectionLockOffer::LetGoBeforeWait();
        EXPECT_EQ(1, hooks);
        ConnectionLockOffer::ReclaimOnThisThread();
        EXPECT_TRUE(offer.IsHeld());
        EXPECT_EQ(1u, lock.GetEntryCount());
    }
    // The destructor left what the reclaim took, and only that.
    EXPECT_EQ(0u, lock.GetEntryCount());
    EXPECT_TRUE(EnteredByAnotherThread(lock));
    {
        ConnectionLockOffer offer(lock);
        ConnectionLockOffer::LetGoBeforeWait();
    }
    EXPECT_EQ(0u, lock.GetEntryCount());
    EXPECT_TRUE(EnteredByAnotherThread(lock));
}

TEST(ConnectionLockOfferTest, OffersOfAThreadStackAndOtherThreadsKeepTheirs)
{
    CriticalSection outerLock;
    CriticalSection innerLock;
    ConnectionLockOffer outer(outerLock);
    {
        ConnectionLockOffer inner(innerLock);
        // Another thread has no offer: its let-go leaves this thread's locks.
        std::thread([]() { ConnectionLockOffer::LetGoBeforeWait(); }).join();
        EXPECT_TRUE(inner.IsHeld());
        ConnectionLockOffer::LetGoBeforeWait();
        EXPECT_FALSE(inner.IsHeld());
        EXPECT_TRUE(outer.IsHeld());
    }
    // The outer offer is this thread's again once the inner one is gone.
    ConnectionLockOffer::LetGoBeforeWait();
    EXPECT_FALSE(outer.IsHeld());
    EXPECT_EQ(0u, outerLock.GetEntryCount());
    EXPECT_EQ(0u, innerLock.GetEntryCount());
}
