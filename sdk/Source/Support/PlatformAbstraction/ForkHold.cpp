// One fork handler for the whole library, so that the parts' locks are
// taken in rank order: the order in which separate registrations would run
// follows the order the library's constructors happen to run in.
#include "Support/PlatformAbstraction/ForkHold.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include <pthread.h>

namespace Quarn::Support::ForkHold {

namespace {

struct Entry
{
    int m_rank;
    Handler m_prepare;
    Handler m_parent;
    Handler m_child;
};

constexpr std::size_t CAPACITY = 32;

// Filled while the library loads, before any thread of it runs; kept in
// rank order as entries arrive.
Entry s_entries[CAPACITY];
std::atomic<std::size_t> s_count{0};

void Prepare()
{
    const std::size_t count = s_count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (nullptr != s_entries[i].m_prepare)
        {
            s_entries[i].m_prepare();
        }
    }
}

void Parent()
{
    for (std::size_t i = s_count.load(std::memory_order_acquire); i > 0; --i)
    {
        if (nullptr != s_entries[i - 1].m_parent)
        {
            s_entries[i - 1].m_parent();
        }
    }
}

void Child()
{
    for (std::size_t i = s_count.load(std::memory_order_acquire); i > 0; --i)
    {
        if (nullptr != s_entries[i - 1].m_child)
        {
            s_entries[i - 1].m_child();
        }
    }
}

/// One lock for every such call: the libraries serialise their own anyway.
std::mutex& ForeignCallLock()
{
    static std::mutex s_lock;
    return s_lock;
}

__attribute__((constructor)) void AddForeignCallHandlers()
{
    AddLock<&ForeignCallLock>(RANK_FOREIGN_CALLS);
}

} // namespace

ForeignCall::ForeignCall()
{
    ForeignCallLock().lock();
}

ForeignCall::~ForeignCall()
{
    ForeignCallLock().unlock();
}

void Add(int in_rank, Handler in_prepare, Handler in_parent, Handler in_child)
{
    const std::size_t count = s_count.load(std::memory_order_relaxed);
    if (CAPACITY == count)
    {
        // A fixed set of parts adds itself; more than room for is a program error.
        std::abort();
    }
    if (0 == count)
    {
        ::pthread_atfork(&Prepare, &Parent, &Child);
    }
    std::size_t at = count;
    while ((at > 0) && (s_entries[at - 1].m_rank > in_rank))
    {
        s_entries[at] = s_entries[at - 1];
        --at;
    }
    s_entries[at] = Entry{in_rank, in_prepare, in_parent, in_child};
    s_count.store(count + 1, std::memory_order_release);
}

} // namespace Quarn::Support::ForkHold
