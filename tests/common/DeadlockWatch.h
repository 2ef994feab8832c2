// Two calls run against each other: each body is called in a loop on a
// thread of its own, both at once, to show that two code paths that take
// the same locks take them in one order.  Paths that take them in opposite
// orders deadlock within a few rounds; a deadlock cannot be undone, so the
// watch ends the whole test program with a message once the time is up.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace QuarnTest
{
    inline void RunAgainstEachOther(const char* in_what, int in_rounds, const std::function<void()>& in_first,
                                    const std::function<void()>& in_second,
                                    std::chrono::seconds in_limit = std::chrono::seconds(60))
    {
        std::mutex lock;
        std::condition_variable finished;
        int done = 0;
        std::atomic<bool> go{false};
        auto loop = [&](const std::function<void()>& in_body) {
            while (!go.load())
            {
                std::this_thread::yield();
            }
            for (int i = 0; i < in_rounds; ++i)
            {
                in_body();
            }
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            finished.notify_all();
        };
        std::thread first(loop, std::cref(in_first));
        std::thread second(loop, std::cref(in_second));
        go.store(true);
        std::unique_lock<std::mutex> guard(lock);
        if (!finished.wait_for(guard, in_limit, [&] { return 2 == done; }))
        {
            std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", in_what,
                         static_cast<long long>(in_limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
        guard.unlock();
        first.join();
        second.join();
    }
}
