// ObjectWithHandle: the base of every object that an ODBC handle names
// (environment, connection, statement, descriptor).  The handle starts as
// SQL_INVALID_HANDLE and is set once, when the object is registered with the
// driver; a subclass may react to it through the after-set hook.
//
// Every entry point that works on the object counts itself in while it runs
// (the driver's handle look-up does it, see HandleUse), so that freeing the
// object, or disconnecting the connection that owns it, can tell that
// another thread is inside a call on it.  Freeing first retires the object:
// from then on a look-up no longer finds it, and the handle answers
// SQL_INVALID_HANDLE until the object is gone.  Both are changed only under
// the driver's handle lock.  A look-up that takes no lock may still read a
// removed object's counts, so the memory of a deleted object is freed only
// once no such look-up runs (CallSlots::Retire).
//
// The short per-value call (SQLGetData) of the one thread that uses the
// object so does not count: its thread's slot names the object for the
// call instead (HandleMap::UseBrief), which costs no atomic read-modify-write
// on every value, and a free looks for the object in the slots.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#include <sql.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class ObjectWithHandle
    {
    public:
        virtual ~ObjectWithHandle() = default;

        /// The global allocation; its memory is freed through the delete below.
        static void* operator new(std::size_t in_size);

        /// Queues the memory, to be freed once no handle look-up may read it.
        static void operator delete(void* in_memory);

        SQLHANDLE GetHandle() const { return m_handle; }

        /// Stores the value; SQL_INVALID_HANDLE is a program error.
        void SetHandle(SQLHANDLE in_handle);

        /// A call starts or ends on the object.
        void BeginCall() { m_calls.fetch_add(1); }
        void EndCall() { m_calls.fetch_sub(1); }

        /// In a forked child, where no call of the parent's threads runs on.
        void ForgetCalls() { m_calls.store(0); }

        /// The calls running on the object now, but the uncounted short ones.
        quarn_int32 GetCallCount() const { return m_calls.load(); }

        /// Whether the thread of in_slot (its call slot) may use the object
        /// without counting its call: only the one thread whose use came
        /// first, recorded behind a full fence, so that a free that finds no
        /// such thread needs no look at the other threads' slots.
        bool AdmitsBriefUse(const void* in_slot)
        {
            const void* user = m_briefUser.load(std::memory_order_relaxed);
            return (user == in_slot) || ((nullptr == user) && TakeBriefUse(in_slot));
        }

        /// The slot of the thread that may be inside an uncounted call on the object, null for none.
        const void* GetBriefUser() const { return m_briefUser.load(); }

        /// True while an asynchronous call still runs on the object on a worker.
        virtual bool RunsTask() { return false; }

        /// True while a call that may last (an execution, a fetch, a catalog
        /// call, a task) runs on the object: a free does not wait for it.
        virtual bool RunsLongCall() { return RunsTask(); }

        bool IsRetired() const { return m_retired.load(); }
        void SetRetired(bool in_retired) { m_retired.store(in_retired); }

    protected:
        ObjectWithHandle() = default;

        /// Called after the handle is set.
        virtual void OnHandleSet() {}

    private:
        bool TakeBriefUse(const void* in_slot);

        SQLHANDLE m_handle = reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE));
        std::atomic<quarn_int32> m_calls{0};
        std::atomic<bool> m_retired{false};
        std::atomic<const void*> m_briefUser{nullptr};
    };
}
}
