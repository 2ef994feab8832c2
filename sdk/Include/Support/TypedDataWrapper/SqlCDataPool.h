// SqlCDataPool: recycles application-buffer objects for the statements of a
// connection (or of the process) under a lock.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlCDataPool
    {
    public:
        /// Null means the process-wide C description factory.
        explicit SqlCDataPool(SqlCTypeMetadataFactory* in_factory = nullptr);

        SqlCDataPool(const SqlCDataPool&) = delete;
        SqlCDataPool& operator=(const SqlCDataPool&) = delete;

        /// A pooled object reset for the code, or a new one; the caller owns
        /// it until it gives it back. Objects are made and reset outside the
        /// lock, so a failure leaves the pool unchanged.
        AutoPtr<SqlCData> Acquire(quarn_int16 in_cType);

        /// Gives an object back; a null object is a programming error.
        void Release(AutoPtr<SqlCData> in_data);

        /// The number of free objects (for tests and logs).
        quarn_size_t GetFreeCount();

    private:
        std::vector<AutoPtr<SqlCData>> m_freeList;
        CriticalSection m_lock;
        SqlCTypeMetadataFactory* m_factory;
    };
}
}
