// ISwapAssistant: the policy behind a swap manager.  It knows the resident
// blocks of one table by their row ranges, says whether the table may grow
// by one more block, and chooses the block to give up when memory is spent;
// the swap manager only carries those choices out.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class RowBlock;
    class RowBlockProperties;

    /// Walks the blocks an assistant knows; null past the last.
    class IRowBlockIterator
    {
    public:
        virtual ~IRowBlockIterator() = default;
        virtual RowBlock* Next() = 0;
    };

    class ISwapAssistant
    {
    public:
        virtual ~ISwapAssistant() = default;

        /// The block has taken its first row, or was read back from the device.
        virtual void AddBlock(RowBlock* in_block) = 0;

        /// False forbids the manager to grow by one block.
        virtual bool CanAllocateBlock(const RowBlockProperties& in_properties) = 0;

        /// An independent assistant of the same kind and settings.
        virtual Support::AutoPtr<ISwapAssistant> Clone() = 0;

        virtual quarn_uint64 GetBlockCount() = 0;
        virtual Support::AutoPtr<IRowBlockIterator> CreateBlockIterator() = 0;

        /// A resident block whose rows hold the row, else null.
        virtual RowBlock* FindBlock(quarn_uint64 in_rowNumber) = 0;

        /// Appending to the block is over.
        virtual void OnFinishAppending(RowBlock* in_block) = 0;

        /// Reading from the block is over; it may be given up again.
        virtual void OnFinishRetrieving(RowBlock* in_block) = 0;

        /// A resident block the manager may write out and reuse, which the
        /// assistant forgets; null when none can be given up.
        virtual RowBlock* ReleaseBlock() = 0;

        /// Forgets every block.
        virtual void Reset() = 0;
    };
}
}
