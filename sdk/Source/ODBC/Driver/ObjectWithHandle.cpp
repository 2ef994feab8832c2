// Setting the handle of a handle object, once it is registered, and its
// retirement before it is freed.
#include "ODBC/Driver/ObjectWithHandle.h"
#include "Support/PlatformAbstraction/ForkHold.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "ODBC/Driver/CallSlots.h"
#include "ODBC/Driver/HandleMap.h"

#include "Support/QuarnAssert.h"

void* Quarn::ODBC::ObjectWithHandle::operator new(std::size_t in_size)
{
    return ::operator new(in_size);
}

void Quarn::ODBC::ObjectWithHandle::operator delete(void* in_memory)
{
    if (nullptr != in_memory)
    {
        CallSlots::Retire(in_memory, [](void* in_retired) { ::operator delete(in_retired); });
    }
}

void Quarn::ODBC::ObjectWithHandle::SetHandle(SQLHANDLE in_handle)
{
    if (reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE)) == in_handle)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "%s", "Can't set SQL_INVALID_HANDLE as handle value.");
    }
    m_handle = in_handle;
    OnHandleSet();
}

bool Quarn::ODBC::ObjectWithHandle::TakeBriefUse(const void* in_slot)
{
    const void* none = nullptr;
    if (!m_briefUser.compare_exchange_strong(none, in_slot))
    {
        return none == in_slot;
    }
    // Ordered before the thread's first use and against a free's read of
    // the user after its mark: a free that read no user is seen by the use.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return true;
}

bool Quarn::ODBC::RetireIfIdle(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects,
                               const ObjectWithHandle* in_caller, const std::vector<ObjectWithHandle*>& in_idle,
                               bool* out_long)
{
    const ::Quarn::Support::ForkHold::Held held;
    std::unique_lock<std::shared_mutex> lock(io_lock);
    const auto busy = [&](ObjectWithHandle* in_object) {
        const quarn_int32 own = (in_object == in_caller) ? 1 : 0;
        if ((in_object->GetCallCount() <= own) && !in_object->RunsTask())
        {
            return false;
        }
        if ((nullptr != out_long) && in_object->RunsLongCall())
        {
            *out_long = true;
        }
        return true;
    };
    for (ObjectWithHandle* object : in_objects)
    {
        if (object->IsRetired())
        {
            if (nullptr != out_long)
            {
                // Another free or disconnect has it: nothing to wait for.
                *out_long = true;
            }
            return false;
        }
        if (busy(object))
        {
            return false;
        }
    }
    for (ObjectWithHandle* object : in_idle)
    {
        if (busy(object))
        {
            return false;
        }
    }
    // A look-up without the lock counts its call first and reads the mark
    // after: marked first and counted after here, one of the two sees the
    // other.
    for (ObjectWithHandle* object : in_objects)
    {
        object->SetRetired(true);
    }
    // An uncounted call writes its slot and then reads the mark, with no
    // fence of its own: behind the barrier, one of the two sees the other.
    // Its thread is the object's one brief user, and none to look for when
    // that is the freeing thread, as when a thread reads and frees its own
    // statement.
    const void* own = CallSlots::Cached();
    bool barrier = false;
    const auto briefBusy = [&](ObjectWithHandle* in_object) {
        const void* user = in_object->GetBriefUser();
        if ((nullptr == user) || (own == user))
        {
            return false;
        }
        if (!barrier)
        {
            CallSlots::ProcessBarrier();
            barrier = true;
        }
        return CallSlots::IsInBriefUse(in_object);
    };
    bool busyNow = false;
    for (ObjectWithHandle* object : in_objects)
    {
        busyNow = busyNow || busy(object) || briefBusy(object);
    }
    for (ObjectWithHandle* object : in_idle)
    {
        busyNow = busyNow || busy(object) || briefBusy(object);
    }
    if (busyNow)
    {
        for (ObjectWithHandle* object : in_objects)
        {
            object->SetRetired(false);
        }
        return false;
    }
    return true;
}

void Quarn::ODBC::Reinstate(std::shared_mutex& io_lock, const std::vector<ObjectWithHandle*>& in_objects)
{
    const ::Quarn::Support::ForkHold::Held held;
    std::unique_lock<std::shared_mutex> lock(io_lock);
    for (ObjectWithHandle* object : in_objects)
    {
        object->SetRetired(false);
    }
}

bool Quarn::ODBC::RetireWithinBound(const std::function<bool(bool& out_long)>& in_retire)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (true)
    {
        bool longCall = false;
        if (in_retire(longCall))
        {
            return true;
        }
        if (longCall || (std::chrono::steady_clock::now() >= deadline))
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
