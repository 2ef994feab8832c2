// A one-way signal between test threads: opened once, waited for by any
// number of threads, before or after it opens.
#pragma once

#include <condition_variable>
#include <mutex>

namespace QuarnTest
{
    class Latch
    {
    public:
        void Open()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
            m_changed.notify_all();
        }

        void Wait()
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [this] { return m_open; });
        }

    private:
        std::mutex m_lock;
        std::condition_variable m_changed;
        bool m_open = false;
    };
}
