// The futex calls of the Support layer's lock and condition (internal).
// The raw calls are no cancellation points.
#pragma once

#include <atomic>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Quarn::Support::FutexDetail {

/// Sleeps while in_word holds in_value, at most in_limit (a relative time on
/// the monotonic clock; null: no limit).  Returns at once when the word
/// holds another value; a wake-up or a signal may end it early: callers
/// look again.
inline void Wait(std::atomic<int>& in_word, int in_value, const timespec* in_limit = nullptr)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&in_word), FUTEX_WAIT_PRIVATE, in_value, in_limit, nullptr, 0);
}

/// Wakes at most in_count sleepers of in_word.
inline void Wake(std::atomic<int>& in_word, int in_count)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&in_word), FUTEX_WAKE_PRIVATE, in_count, nullptr, nullptr, 0);
}

} // namespace Quarn::Support::FutexDetail
