// ForkHold: the locks of the process that a fork must not copy held.  A fork
// copies only the forking thread: a lock that another thread holds at that
// moment stays held in the child for ever, and the state it guards may be
// half changed.  So every lock the child may still need is taken by the
// forking thread just before the fork and given back on both sides after it.
//
// The parts of the process add their handlers at a rank: before the fork
// they run lowest rank first, afterwards highest first.  A lock that is ever
// taken while another is held needs a higher rank than that one, so that the
// forking thread takes them in the order every other thread does and waits
// only for sections that end.
//
// Each rank says whether its lock may be held while its holder waits on
// something outside the process (a name server, a disk, a socket, another
// library's lock).  The lowest ranks are there for such waits: the fork
// takes them before any other, so that while it waits there it holds
// nothing another thread's call needs.  Of the others, a lock that is held
// across such a wait says so: the fork waits for that wait too, with every
// lock of a lower rank held.  A lock of a rank marked "counted" is counted
// on its thread while held (Held): while a thread holds one, it writes no
// log line to its file, and in a debug build no call into another library
// begins on it (AssertNoneHeld).
#pragma once

namespace Quarn::Support::ForkHold {

enum Rank : int
{
    /// The client library's look-ups of host names: a fork waits here, first
    /// of all, for the look-ups under way, and those that would begin
    /// meanwhile wait for the fork.  Waits outside the process (a look-up
    /// may wait on a name server as long as it likes).  No lock of a higher
    /// rank is held around a look-up: they run on the client library's own
    /// threads, which hold none.
    RANK_LOOKUPS = 40,
    /// The gate of calls into another library that takes a lock of its own
    /// (libodbcinst's profile reads, ForeignCall): a fork waits here, before
    /// it holds any other lock, for the one such call under way, and the
    /// calls that would begin meanwhile wait for the fork.  So a slow read
    /// (a settings file on a slow disk) holds up the fork alone, never the
    /// driver's other calls, and no ForeignCall is made under a lock of a
    /// higher rank.  Waits outside the process (the disk, libodbcinst's lock).
    RANK_FOREIGN_CALLS = 50,
    // The ranks below are sections inside the process, but where they say
    // that their lock is held across a wait outside it.
    /// The allocation and freeing of environments, which also starts and
    /// stops the driver.  Counted.  Waits outside the process when the
    /// driver starts: the settings' first read (RANK_SETTINGS) comes under it.
    RANK_ENVIRONMENT_ALLOCATION = 100,
    /// The driver's own lock, which its list of environments is read under.
    /// Counted; inside the process.
    RANK_DRIVER = 200,
    /// Every environment's state lock.  Counted; inside the process.
    RANK_ENVIRONMENTS = 300,
    /// The platform's own lock, which makes its shared converters.  Inside
    /// the process.
    RANK_PLATFORM = 350,
    /// The product's values, read under their lock with the settings (and
    /// so with their first read's wait on the disk).
    RANK_PRODUCT = 370,
    /// The library's location, found under the product's lock.  Inside the
    /// process (the loader's own lock).
    RANK_MODULE = 380,
    /// The driver-wide settings.  Counted.  Waits outside the process: the
    /// first read loads the driver's settings file from the disk under it.
    RANK_SETTINGS = 400,
    /// The handle maps' lock.  Counted; inside the process.
    RANK_HANDLES = 500,
    /// Locks inside which no other is taken: diagnostics, converters, the memory budget, the
    /// query time-outs' watch, the pool of asynchronous workers, and small values kept for the process.
    /// Inside the process.
    RANK_LEAVES = 600,
    /// The queue of freed memory and the barrier it closes a batch behind.
    /// Inside the process.
    RANK_RECLAMATION = 700,
    /// The client crate's process-wide state, which the layers above call
    /// into under their locks.  Taken inside the crate, so not counted: the
    /// lines the crate logs go to the log writer (LogQueue::LeftToWriter).
    /// Its look-ups of host names wait outside the process under
    /// RANK_LOOKUPS, never under these.
    RANK_CLIENT = 800,
    /// The driver's loggers, each line formatted and queued under its
    /// logger's lock whatever else its writer holds (the crate's locks
    /// too); inside it only the file's queue, the clock and the system log.
    /// Counted; inside the process: a line's write to its file comes after
    /// the lock is left, under no lock of these ranks.
    RANK_LOGS = 850,
    /// The log files' queues (LogQueue): appended to under it, from under a
    /// logger's lock.  Counted; inside the process.
    RANK_LOG_QUEUES = 855,
    /// The event log's registration (its loggers' count, the folders whose
    /// failure it announced).  Inside the process.
    RANK_EVENT_LOG = 860,
    /// The driver's calls into the C library's own locks that the C library
    /// does not free in a child: its time-zone conversions and the system
    /// log's mask.  Each is made under a lock of the driver's (LocalClock,
    /// SystemLog), so that no thread of the driver is inside one at a fork.
    /// The system log's lock is counted and also guards the driver's own
    /// socket to the log, sent to without waiting.  Waits outside the
    /// process only for the C library's read of the time-zone file, when
    /// the process first converts a time and after the zone changed.
    RANK_C_LIBRARY = 870,
    /// The list of the library's exit functions, added to whenever a static
    /// object is made, under whatever lock its maker holds.  Inside the
    /// process.
    RANK_EXIT_FUNCTIONS = 900,
};

using Handler = void (*)();

/// Marks, for as long as it lives, that its thread holds a lock a fork
/// holds and that must not be held across a wait outside the process: made
/// next to each such lock the driver's code paths take (the settings, the
/// environments, the handle maps, the loggers' queues, the system log).  The
/// count is the thread's own; a logger's line is written by the thread that
/// logs it only while the count is 0.
class Held
{
public:
    Held() noexcept;
    ~Held();

    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

/// How many Held this thread has made and not yet ended.
int HeldOnThisThread() noexcept;

/// Calls in_function on this thread as soon as it holds no Held (its last
/// Held ends before the lock it counts is taken or after it is left); one
/// function is kept, the last one given.  For work that must not wait
/// under such a lock: a logger's lines logged under one.
void WhenNoneHeld(void (*in_function)()) noexcept;

/// In a debug build: says on standard error what would wait outside the
/// process (in_what) under a held lock, and ends the process, when this
/// thread holds one.  Nothing in a release build.
void AssertNoneHeld(const char* in_what) noexcept;

/// Held around a call into another library that takes a lock of its own and
/// does nothing for a fork (libodbcinst's profile reads): a fork waits until
/// no thread is inside such a call (RANK_FOREIGN_CALLS), and one that would
/// begin while a fork waits begins after it.  Never made under a lock of
/// ForkHold's, nor inside another ForeignCall: the fork that waits for the
/// call may hold that lock already.
class ForeignCall
{
public:
    ForeignCall();
    ~ForeignCall();

    ForeignCall(const ForeignCall&) = delete;
    ForeignCall& operator=(const ForeignCall&) = delete;
};

/// Adds the handlers of one part; called while the library loads.
void Add(int in_rank, Handler in_prepare, Handler in_parent, Handler in_child);

/// Adds handlers that hold one lock through every fork: taken before it and
/// left on both sides after it.  LockOf returns the lock (a function-static
/// one is made on first use); the lock has a lock() and unlock() or an
/// Enter() and Leave().  For a lock inside which nothing takes a lock of
/// in_rank or below.
template <auto LockOf>
void AddLock(int in_rank)
{
    constexpr auto take = [] {
        auto& lock = LockOf();
        if constexpr (requires { lock.Enter(); })
        {
            lock.Enter();
        }
        else
        {
            lock.lock();
        }
    };
    constexpr auto leave = [] {
        auto& lock = LockOf();
        if constexpr (requires { lock.Leave(); })
        {
            lock.Leave();
        }
        else
        {
            lock.unlock();
        }
    };
    Add(in_rank, take, leave, leave);
}

}
