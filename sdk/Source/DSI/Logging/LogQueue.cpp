// The log files' queues and their writer; see LogQueue.h.
//
// One lock of the process guards every queue's lines and the writer's state
// (ForkHold::RANK_LOG_QUEUES): held for an append or a batch's hand-over,
// never across a write.  A queue's lines are written by one thread at a time
// (m_draining): whoever takes the queue's lines writes them in order, and a
// line appended meanwhile waits for that thread's next batch.
//
// At a fork the child keeps no line of its parent's (the parent writes
// them).  A file that a thread of the parent was writing at that moment may
// have its handler's lock held and bytes of the parent's in its stream: the
// child frees the one and drops the others (FileHandler::ResetInChild), and
// writes its own lines to the file it shares with its parent.
//
// The writer is joined when the library is unloaded or the process ends
// (StopWriter): no thread of the library runs its code after that.  A
// writer that ends because it had nothing to do lets a process whose own
// threads all ended end.
#include "DSI/Logging/LogQueue.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <new>
#include <optional>

#include <pthread.h>

#include "DSI/Logging/ETWLogger.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ForkHold.h"

namespace Quarn
{
namespace DSI
{
struct LogQueueDetail
{
    // How long the writer waits for lines before it ends.
    static constexpr std::chrono::milliseconds IDLE{200};
    // The batches the thread that logged writes before it leaves the rest to
    // the writer: a thread that logs is not held up for ever by the lines of
    // others that keep coming.
    static constexpr int ROUNDS_HERE = 4;
    // The lines a queue holds before a thread that may wait waits for its
    // writer to take them: lines come no faster than the file takes them,
    // and the queue never grows beyond this but for the lines of threads
    // that must not wait.
    static constexpr size_t BOUND = 8192;

    struct State
    {
        std::mutex m_lock;
        std::condition_variable m_work;
        std::condition_variable m_drained;
        std::vector<LogQueue*> m_all;
        // Queues for the writer, each with a reference of its own.
        std::deque<LogQueue*> m_pending;
        bool m_running = false;
        bool m_joinable = false;
        pthread_t m_thread{};
    };

    // Never destroyed: a line may be logged from an exit handler.
    static State& TheState()
    {
        static State* s_state = new State;
        return *s_state;
    }

    static std::atomic<bool> s_stopped;

    /// The process's lock, counted as held by this thread while it is.
    class Locked
    {
    public:
        Locked() : m_lock(TheState().m_lock) { m_held.emplace(); }
        ~Locked()
        {
            if (m_lock.owns_lock())
            {
                m_lock.unlock();
            }
        }
        void unlock()
        {
            m_lock.unlock();
            m_held.reset();
        }
        void lock()
        {
            m_lock.lock();
            m_held.emplace();
        }
        std::unique_lock<std::mutex>& Lock() { return m_lock; }

    private:
        std::unique_lock<std::mutex> m_lock;
        std::optional<Support::ForkHold::Held> m_held;
    };

    enum class Where
    {
        // This thread, now.
        HERE,
        // This thread, once it let go of the locks a fork holds.
        AT_RELEASE,
        // The writer.
        WRITER
    };

    static Where WhereToWrite()
    {
        // A line logged while this thread writes a batch (the announcement
        // of a failed file, say) waits for no batch: it may be this one.
        if (t_writing)
        {
            return Where::WRITER;
        }
        if (s_stopped.load(std::memory_order_acquire))
        {
            return Where::HERE;
        }
        if (0 != t_leftToWriter)
        {
            return Where::WRITER;
        }
        return (0 == Support::ForkHold::HeldOnThisThread()) ? Where::HERE : Where::AT_RELEASE;
    }

    static thread_local int t_leftToWriter;
    static thread_local bool t_writing;
    // The queues this thread writes once it holds no lock a fork holds,
    // each with a reference of its own.  Plain values: a thread's own
    // destructors would keep the library loaded after its unload until the
    // thread ends.
    static constexpr int DEFERRED = 8;
    static thread_local LogQueue* t_deferred[DEFERRED];
    static thread_local int t_deferredCount;

    /// Under the lock.
    static void Defer(LogQueue& io_queue)
    {
        for (int i = 0; i < t_deferredCount; ++i)
        {
            if (t_deferred[i] == &io_queue)
            {
                return;
            }
        }
        if (DEFERRED == t_deferredCount)
        {
            // More logs than this thread keeps: the writer takes this one.
            Schedule(io_queue);
            return;
        }
        io_queue.Retain();
        t_deferred[t_deferredCount++] = &io_queue;
        Support::ForkHold::WhenNoneHeld(&WriteDeferred);
    }

    static void WriteDeferred()
    {
        while (t_deferredCount > 0)
        {
            LogQueue* const queue = t_deferred[--t_deferredCount];
            try
            {
                queue->WriteQueued();
            }
            catch (...)
            {
                // Left for the queue's next line, or its owner's end.
            }
            queue->Release();
        }
    }

    /// Under the lock, for a thread that may wait (Where::HERE): waits while
    /// another thread writes a full queue.
    static void WaitForRoom(LogQueue& io_queue, Locked& io_lock)
    {
        if (!io_queue.m_draining || (io_queue.m_lines.size() < BOUND))
        {
            return;
        }
        // The wait is a cancellation point (CancellationHold.h).
        const Support::CancellationHold cancellation;
        TheState().m_drained.wait(io_lock.Lock(), [&io_queue] {
            return !io_queue.m_draining || (io_queue.m_lines.size() < BOUND) || io_queue.HasFailed();
        });
    }

    /// Under the lock: the queue's lines go where this thread's do.
    static void Hand(LogQueue& io_queue, Locked& io_lock, Where in_where, int in_rounds)
    {
        switch (in_where)
        {
            case Where::HERE:
                io_queue.m_draining = true;
                Drain(io_queue, io_lock, in_rounds);
                break;
            case Where::AT_RELEASE:
                Defer(io_queue);
                break;
            case Where::WRITER:
                Schedule(io_queue);
                break;
        }
    }

    static void* RunWriter(void*)
    {
        State& state = TheState();
        Locked lock;
        for (;;)
        {
            if (state.m_pending.empty())
            {
                if (s_stopped.load(std::memory_order_acquire))
                {
                    break;
                }
                // The wait itself lets go of the lock, and of nothing else.
                state.m_work.wait_for(lock.Lock(), IDLE, [&state] {
                    return !state.m_pending.empty() || s_stopped.load(std::memory_order_acquire);
                });
                if (state.m_pending.empty())
                {
                    break;
                }
            }
            LogQueue* queue = state.m_pending.front();
            state.m_pending.pop_front();
            queue->m_pending = false;
            if (!queue->m_draining)
            {
                queue->m_draining = true;
                Drain(*queue, lock, 0);
            }
            // The last reference ends the queue, which takes the lock.
            lock.unlock();
            queue->Release();
            lock.lock();
        }
        state.m_running = false;
        return nullptr;
    }

    /// Under the lock: the queue goes to the writer, started when it does not run.
    static void Schedule(LogQueue& io_queue)
    {
        State& state = TheState();
        if (!io_queue.m_pending)
        {
            io_queue.m_pending = true;
            io_queue.Retain();
            state.m_pending.push_back(&io_queue);
        }
        if (state.m_running || s_stopped.load(std::memory_order_acquire))
        {
            state.m_work.notify_one();
            return;
        }
        if (state.m_joinable)
        {
            // It ended its loop and let go of the lock, for good: only its
            // return is left.
            ::pthread_join(state.m_thread, nullptr);
            state.m_joinable = false;
        }
        // No signal of the application's is ever delivered to the writer.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        const int created = ::pthread_create(&state.m_thread, nullptr, &RunWriter, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // Without a writer the lines wait for the next one, or for the end.
        state.m_running = (0 == created);
        state.m_joinable = (0 == created);
    }

    /// Under the lock, with m_draining set by the caller: writes the queue
    /// until it is empty (at most in_rounds batches when that is not 0) and
    /// gives the rest to the writer.
    static void Drain(LogQueue& io_queue, Locked& io_lock, int in_rounds)
    {
        std::vector<std::string> batch;
        for (int round = 0; !io_queue.m_lines.empty(); ++round)
        {
            if ((0 != in_rounds) && (round == in_rounds) && !s_stopped.load(std::memory_order_acquire))
            {
                io_queue.m_draining = false;
                Schedule(io_queue);
                TheState().m_drained.notify_all();
                return;
            }
            batch.swap(io_queue.m_lines);
            // Room again for those that wait for it.
            TheState().m_drained.notify_all();
            io_lock.unlock();
            WriteBatch(io_queue, batch);
            batch.clear();
            io_lock.lock();
        }
        io_queue.m_draining = false;
        TheState().m_drained.notify_all();
    }

    /// Under no lock, by the queue's one drainer.
    static void WriteBatch(LogQueue& io_queue, std::vector<std::string>& io_lines)
    {
        Support::ForkHold::AssertNoneHeld("A log line's write to its file");
        if (io_queue.HasFailed())
        {
            return;
        }
        struct Writing
        {
            Writing() { t_writing = true; }
            ~Writing() { t_writing = false; }
        } const writing;
        // A write is a cancellation point; a drainer cancelled half way
        // would leave the queue taken for ever.
        const Support::CancellationHold cancellation;
        for (const std::string& line : io_lines)
        {
            bool written = false;
            try
            {
                written = io_queue.m_file->WriteText(line);
            }
            catch (...)
            {
            }
            if (written)
            {
                continue;
            }
            // The handler writes nothing more once it failed: the rest go too.
            quarn_wstring reason = io_queue.m_file->GetFailure();
            if (reason.IsNull())
            {
                reason = quarn_wstring(u"the line could not be written");
            }
            {
                Locked lock;
                io_queue.m_failure = reason;
            }
            io_queue.m_failed.store(true, std::memory_order_release);
            ETWLogger::AnnounceUnwritableLog(io_queue.m_filePath.GetAsAnsiString(Support::ENC_UTF8),
                                             reason.GetAsAnsiString(Support::ENC_UTF8));
            return;
        }
    }

    static void LockForFork() { TheState().m_lock.lock(); }

    static void UnlockInParent() { TheState().m_lock.unlock(); }

    static void UnlockInChild()
    {
        State& state = TheState();
        for (LogQueue* queue : state.m_all)
        {
            queue->m_lines.clear();
            queue->m_pending = false;
            if (queue->m_draining)
            {
                // The parent's thread was writing through it: its lock and
                // the line its stream held are the parent's.
                queue->m_file->ResetInChild();
                queue->m_draining = false;
            }
        }
        // Their references are the parent's writer's: kept, never released.
        state.m_pending.clear();
        state.m_running = false;
        state.m_joinable = false;
        // The parent's waiters are noted in the conditions: new ones.
        new (&state.m_work) std::condition_variable();
        new (&state.m_drained) std::condition_variable();
        state.m_lock.unlock();
    }
};

std::atomic<bool> LogQueueDetail::s_stopped{false};
thread_local int LogQueueDetail::t_leftToWriter = 0;
thread_local bool LogQueueDetail::t_writing = false;
thread_local LogQueue* LogQueueDetail::t_deferred[LogQueueDetail::DEFERRED];
thread_local int LogQueueDetail::t_deferredCount = 0;

namespace
{
    __attribute__((constructor)) void AddLogQueueForkHandlers()
    {
        Support::ForkHold::Add(Support::ForkHold::RANK_LOG_QUEUES, &LogQueueDetail::LockForFork,
                               &LogQueueDetail::UnlockInParent, &LogQueueDetail::UnlockInChild);
    }

    // At the library's unload or the process's end.
    __attribute__((destructor)) void StopLogWriter()
    {
        LogQueue::StopWriter();
    }
}

using Detail = LogQueueDetail;

LogQueue::LogQueue(const quarn_wstring& in_filePath, quarn_uint32 in_maxFileSize, quarn_uint32 in_maxFileCount)
    : m_filePath(in_filePath),
      m_maxFileSize(in_maxFileSize),
      m_maxFileCount(in_maxFileCount),
      m_file(new Support::FileHandler(in_filePath, in_maxFileSize, in_maxFileCount))
{
    Detail::Locked lock;
    Detail::TheState().m_all.push_back(this);
}

LogQueue::~LogQueue()
{
    Detail::Locked lock;
    std::vector<LogQueue*>& all = Detail::TheState().m_all;
    for (auto at = all.begin(); at != all.end(); ++at)
    {
        if (*at == this)
        {
            all.erase(at);
            break;
        }
    }
}

LogQueue::LeftToWriter::LeftToWriter() noexcept
{
    ++Detail::t_leftToWriter;
}

LogQueue::LeftToWriter::~LeftToWriter()
{
    --Detail::t_leftToWriter;
}

void LogQueue::Append(std::string&& in_line)
{
    const Detail::Where where = Detail::WhereToWrite();
    Detail::Locked lock;
    if (Detail::Where::HERE == where)
    {
        Detail::WaitForRoom(*this, lock);
    }
    if (HasFailed())
    {
        return;
    }
    m_lines.push_back(std::move(in_line));
    if (!m_draining)
    {
        Detail::Hand(*this, lock, where, Detail::ROUNDS_HERE);
    }
}

void LogQueue::Push(std::string&& in_line)
{
    Detail::Locked lock;
    if (!HasFailed())
    {
        m_lines.push_back(std::move(in_line));
    }
}

void LogQueue::WriteQueued()
{
    const Detail::Where where = Detail::WhereToWrite();
    Detail::Locked lock;
    if (Detail::Where::HERE == where)
    {
        Detail::WaitForRoom(*this, lock);
    }
    if (!m_draining && !m_lines.empty())
    {
        Detail::Hand(*this, lock, where, Detail::ROUNDS_HERE);
    }
}

void LogQueue::Close()
{
    const Detail::Where where = Detail::WhereToWrite();
    Detail::Locked lock;
    if (Detail::Where::HERE != where)
    {
        if (!m_draining && !m_lines.empty())
        {
            Detail::Hand(*this, lock, where, 0);
        }
        return;
    }
    // Another thread's batch first: the queue's lines go in order.  The wait
    // is a cancellation point (CancellationHold.h).
    const Support::CancellationHold cancellation;
    Detail::TheState().m_drained.wait(lock.Lock(), [this] { return !m_draining; });
    if (!m_lines.empty())
    {
        m_draining = true;
        Detail::Drain(*this, lock, 0);
    }
}

bool LogQueue::TakeFailure(quarn_wstring& out_path, quarn_wstring& out_reason)
{
    if (!HasFailed())
    {
        return false;
    }
    Detail::Locked lock;
    if (m_failureTaken)
    {
        return false;
    }
    m_failureTaken = true;
    out_path = m_filePath;
    out_reason = m_failure;
    return true;
}

void LogQueue::StopWriter()
{
    Detail::State& state = Detail::TheState();
    Detail::Locked lock;
    Detail::s_stopped.store(true, std::memory_order_release);
    state.m_work.notify_all();
    // The writer writes what it was given, then ends; when the process ends
    // from its own return (its process's last thread), it is this thread.
    if (state.m_joinable && !::pthread_equal(state.m_thread, ::pthread_self()))
    {
        const pthread_t writer = state.m_thread;
        state.m_joinable = false;
        lock.unlock();
        ::pthread_join(writer, nullptr);
        lock.lock();
    }
    // What no writer took: written here.
    while (!state.m_pending.empty())
    {
        LogQueue* queue = state.m_pending.front();
        state.m_pending.pop_front();
        queue->m_pending = false;
        if (!queue->m_draining)
        {
            queue->m_draining = true;
            Detail::Drain(*queue, lock, 0);
        }
        lock.unlock();
        queue->Release();
        lock.lock();
    }
}
}
}
