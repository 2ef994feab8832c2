// The pool of application-buffer objects.
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    // Keeps released buffer objects in a free list and hands them out again, reset to the
    // requested C type. The lock guards only the list; objects are built and reset outside it. A
    // null factory selects the process-wide one.
    SqlCDataPool::SqlCDataPool(SqlCTypeMetadataFactory* in_factory) :
        m_factory((nullptr != in_factory) ? in_factory : GetProcessSqlCTypeMetadataFactory())
    {
    }

    AutoPtr<SqlCData> SqlCDataPool::Acquire(quarn_int16 in_cType)
    {
        AutoPtr<SqlCData> taken;
        {
            CriticalSectionLock lock(m_lock);
            if (!m_freeList.empty())
            {
                taken = std::move(m_freeList.back());
                m_freeList.pop_back();
            }
        }
        // An empty list is no failure: a new object is built, which needs no Reset.
        if (!taken)
        {
            return MakeAutoPtr<SqlCData>(m_factory, in_cType);
        }
        try
        {
            taken->Reset(in_cType);
        }
        catch (...)
        {
            // Back to the list as it was, so a failed reset loses nothing.
            Release(std::move(taken));
            throw;
        }
        return taken;
    }

    // The object must not be null: Acquire would take an empty entry for an empty list.
    void SqlCDataPool::Release(AutoPtr<SqlCData> in_data)
    {
        QUARN_ASSERT(in_data);
        CriticalSectionLock lock(m_lock);
        m_freeList.push_back(std::move(in_data));
    }

    // The count may be out of date once the lock is released.
    quarn_size_t SqlCDataPool::GetFreeCount()
    {
        CriticalSectionLock lock(m_lock);
        return m_freeList.size();
    }
}
}
