// Calls that must end: a body run on a thread of its own within a time
// limit, and two calls run against each other, each body called in a loop
// on a thread of its own, both at once, to show that two code paths that
// take the same locks take them in one order.  Paths that take them in
// opposite orders deadlock within a few rounds; a deadlock cannot be undone,
// so the watch ends the whole test program with a message once the time is
// up.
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
    /// Runs the body on a thread of its own and waits for it; past the limit
    /// the test program ends, naming what did not finish.
    inline void RunWithin(const char* in_what, const std::function<void()>& in_body,
                          std::chrono::seconds in_limit = std::chrono::seconds(60))
    {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::thread runner([&] {
            in_body();
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            finished.notify_all();
        });
        std::unique_lock<std::mutex> guard(lock);
        if (!finished.wait_for(guard, in_limit, [&] { return done; }))
        {
            std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", in_what,
                         static_cast<long long>(in_limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
        guard.unlock();
        runner.join();
    }

    inline void RunAgainstEachOther(const char* in_what, int in_rounds, const std::function<void()>& in_first,
                                    const std::function<void()>& in_second,
                                    std::chrono::seconds in_limit = std::chrono::seconds(60))
    {
        RunWithin(
            in_what,
            [&] {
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
                };
                std::thread first(loop, std::cref(in_first));
                std::thread second(loop, std::cref(in_second));
                go.store(true);
                first.join();
                second.join();
            },
            in_limit);
    }
}
