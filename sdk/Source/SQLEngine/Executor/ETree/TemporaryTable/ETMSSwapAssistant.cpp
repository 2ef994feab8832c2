// ETMSSwapAssistant: resident blocks by first row, the block limit, and the
// choice of the block to give up.
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"

#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // A null manager stands for the shared instance. It is resolved at each use, so
    // m_memoryManager may stay null for the whole life of the assistant and is copied as such by
    // Clone.
    DSI::MemoryManager* ManagerOrProcess(DSI::MemoryManager* in_memoryManager)
    {
        return (nullptr != in_memoryManager) ? in_memoryManager : DSI::MemoryManager::GetInstance();
    }
}

    ETMSSwapAssistant::ETMSSwapAssistant(quarn_uint64 in_blockLimit, DSI::MemoryManager* in_memoryManager) :
        m_blockLimit(in_blockLimit),
        m_mrfBlockRowStart(NO_BLOCK),
        m_memoryManager(in_memoryManager)
    {
        // A limit of 0 means no limit, as CanAllocateBlock shows; 1 is refused, so a real limit
        // starts at 2.
        if (1 == in_blockLimit)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETMSSwapAssistant::~ETMSSwapAssistant() = default;

    quarn_uint64 ETMSSwapAssistant::GetBlockLimit(quarn_uint64 in_blockCount, DSI::MemoryManager* in_memoryManager)
    {
        return ManagerOrProcess(in_memoryManager)->GetBlockLimit(in_blockCount);
    }

    void ETMSSwapAssistant::AddBlock(DSI::RowBlock* in_block)
    {
        QUARN_ASSERT(in_block);
        // Catches more than an equal first row: with rows 0 to 99 resident, a block starting at 50
        // is refused too, because FindBlock looks for the block that covers the row.
        if (nullptr != FindBlock(in_block->GetStartRowNum()))
        {
            QR_THROW_INVALID_OPERATION("AddBlock");
        }
        // Enters as not swappable, so ReleaseBlock can't pick it before it has been marked
        // finished.
        m_residentBlocks[in_block->GetStartRowNum()] = std::make_pair(in_block, false);
    }

    bool ETMSSwapAssistant::CanAllocateBlock(const DSI::RowBlockProperties& in_properties)
    {
        // Memory is checked first and can refuse a block even when the limit is 0 or not yet
        // reached.
        if (!ManagerOrProcess(m_memoryManager)->IsMemoryAvailable(in_properties.GetBlockMemorySize()))
        {
            return false;
        }
        return (0 == m_blockLimit) || (m_residentBlocks.size() < m_blockLimit);
    }

    Support::AutoPtr<DSI::ISwapAssistant> ETMSSwapAssistant::Clone()
    {
        // Copies the settings only; the clone starts without resident blocks.
        return Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(m_blockLimit, m_memoryManager));
    }

    // Walks the live map in order of first row. The iterator holds positions in that map, so
    // removing the block it stands on, or calling Reset, invalidates it.
    Support::AutoPtr<DSI::IRowBlockIterator> ETMSSwapAssistant::CreateBlockIterator()
    {
        return Support::AutoPtr<DSI::IRowBlockIterator>(
            new ETMSBlockIterator(m_residentBlocks.cbegin(), m_residentBlocks.cend()));
    }

    // A lookup with a side effect: a block that is found counts as in use again. With blocks of
    // 100 rows at 0 and 100, row 150 steps back to the block at 100 and is found (50 < 100), while
    // row 250 gives 150 and returns null.
    DSI::RowBlock* ETMSSwapAssistant::FindBlock(quarn_uint64 in_rowNumber)
    {
        BlockMap::iterator found = m_residentBlocks.upper_bound(in_rowNumber);
        // Either there are no blocks or the row lies before the first one, so there is nothing to
        // step back to.
        if (m_residentBlocks.begin() == found)
        {
            return nullptr;
        }
        --found;
        DSI::RowBlock* block = found->second.first;
        // Can't wrap below zero, since the block stepped back to starts at or before the row.
        if (in_rowNumber - found->first >= block->GetNumRows())
        {
            return nullptr;
        }
        found->second.second = false;
        // The remembered block must be swappable. If the mark stayed after the flag was cleared,
        // the next ReleaseBlock would abort.
        if (found->first == m_mrfBlockRowStart)
        {
            m_mrfBlockRowStart = NO_BLOCK;
        }
        return block;
    }

    void ETMSSwapAssistant::MarkFinished(DSI::RowBlock* in_block)
    {
        QUARN_ASSERT(in_block);
        BlockMap::iterator found = m_residentBlocks.find(in_block->GetStartRowNum());
        // A block that isn't resident is ignored, and finishing the same block twice doesn't make
        // it the most recent again.
        if ((m_residentBlocks.end() != found) && !found->second.second)
        {
            found->second.second = true;
            m_mrfBlockRowStart = found->first;
        }
    }

    void ETMSSwapAssistant::OnFinishAppending(DSI::RowBlock* in_block)
    {
        MarkFinished(in_block);
    }

    void ETMSSwapAssistant::OnFinishRetrieving(DSI::RowBlock* in_block)
    {
        MarkFinished(in_block);
    }

    // Gives up the block finished last, or else the swappable one with the lowest first row. The
    // block leaves the map and is handed to the caller; null means all are in use.
    DSI::RowBlock* ETMSSwapAssistant::ReleaseBlock()
    {
        if (NO_BLOCK != m_mrfBlockRowStart)
        {
            BlockMap::iterator found = m_residentBlocks.find(m_mrfBlockRowStart);
            if (m_residentBlocks.end() == found)
            {
                // The remembered row must name a resident, swappable block. A breach means the
                // bookkeeping is broken, so the process stops instead of giving up the wrong
                // block.
                Support::quarn_abort(__func__, __FILE__, __LINE__,
                                     "Could not find block for m_mrfBlockRowStart=%llu. m_residentBlocks=%s",
                                     static_cast<unsigned long long>(m_mrfBlockRowStart),
                                     GetResidentBlocksText().c_str());
            }
            if (!found->second.second)
            {
                Support::quarn_abort(__func__, __FILE__, __LINE__, "Block for m_mrfBlockRowStart=%llu isn't swappable!",
                                     static_cast<unsigned long long>(m_mrfBlockRowStart));
            }
            DSI::RowBlock* block = found->second.first;
            m_residentBlocks.erase(found);
            m_mrfBlockRowStart = NO_BLOCK;
            return block;
        }
        // Only one finished block is remembered. Once it is released or used again, blocks
        // finished earlier are found here by their flags.
        for (BlockMap::iterator it = m_residentBlocks.begin(); it != m_residentBlocks.end(); ++it)
        {
            if (it->second.second)
            {
                DSI::RowBlock* block = it->second.first;
                m_residentBlocks.erase(it);
                return block;
            }
        }
        QUARN_TRACE(1, "No resident blocks are swappable! m_residentBlocks=%s", GetResidentBlocksText().c_str());
        return nullptr;
    }

    void ETMSSwapAssistant::Reset()
    {
        // Forgets the blocks without deleting them.
        m_residentBlocks.clear();
        m_mrfBlockRowStart = NO_BLOCK;
    }

    // For the abort and trace messages, for example "{0 -> Swappable, 100 -> Not-Swappable}".
    std::string ETMSSwapAssistant::GetResidentBlocksText() const
    {
        std::string text("{");
        for (BlockMap::const_iterator it = m_residentBlocks.begin(); it != m_residentBlocks.end(); ++it)
        {
            if (m_residentBlocks.begin() != it)
            {
                text += ", ";
            }
            text += std::to_string(it->first);
            text += it->second.second ? " -> Swappable" : " -> Not-Swappable";
        }
        text += "}";
        return text;
    }

    ETMSBlockIterator::ETMSBlockIterator(ETMSSwapAssistant::BlockMap::const_iterator in_begin,
                                         ETMSSwapAssistant::BlockMap::const_iterator in_end) :
        m_current(in_begin),
        m_end(in_end)
    {
    }

    // Returns null once the end is reached. Unlike FindBlock it leaves the swappable flags alone.
    DSI::RowBlock* ETMSBlockIterator::Next()
    {
        if (!HasMore())
        {
            return nullptr;
        }
        DSI::RowBlock* block = m_current->second.first;
        ++m_current;
        return block;
    }
}
}
