// The hash map of aggregations with variable-length states: their memory,
// their runs and their merger.
#include "SQLEngine/ETree/TemporaryTable/ETHashMapVarLengAggState.h"

#include <cstring>

#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedHashMapMerger.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
    ETHashMapVarLengAggState::ETHashMapVarLengAggState(const rowform* in_rowForm, quarn_uint32 in_alignment,
                                                       const std::vector<quarn_uint32>& in_varLengColumns,
                                                       Support::AutoPtr<ETHashMapEntryMerger> in_entryMerger,
                                                       ETAggStateAllocator* in_allocator,
                                                       DSI::IMemoryContext* in_requester,
                                                       DSI::MemoryManager* in_manager) :
        ETHashMap(in_rowForm, in_alignment, std::move(in_entryMerger), in_allocator, in_requester, in_manager),
        m_varLengColumns(in_varLengColumns),
        m_flushRequested(false),
        m_stateToken(0),
        m_stateLimit(INITIAL_STATE_LIMIT)
    {
        QUARN_ASSERT(nullptr != m_allocator);
        m_stateToken = DSI::MemoryManager::GetUniqueMemoryToken();
        try
        {
            // The states' first allowance is needed to fold any row: waited for.
            AllocateNeeded(m_stateToken, INITIAL_STATE_LIMIT);
        }
        catch (...)
        {
            Manager()->ReleaseMemoryToken(m_stateToken);
            throw;
        }
        m_allocator->SetAllocationListener(this, m_stateLimit);
    }

    ETHashMapVarLengAggState::~ETHashMapVarLengAggState()
    {
        // The states go with their memory.
        m_merger.Reset();
        m_allocator->SetAllocationListener(nullptr, 0);
        Manager()->ReleaseMemoryToken(m_stateToken);
    }

    quarn_uint64 ETHashMapVarLengAggState::Require(quarn_uint64 in_extra)
    {
        const quarn_uint64 limit = GrowSize(m_stateLimit, in_extra, 0.1, Manager()->GetAvailableMemory(), QUARN_UINT64_MAX);
        if (limit <= m_stateLimit)
        {
            if (limit < m_stateLimit + in_extra)
            {
                // Over a tenth of what is left: spill at the next row.
                m_flushRequested = true;
            }
            return m_stateLimit;
        }
        if (!Manager()->TryAllocateBlocks(Requester(), m_stateToken, limit - m_stateLimit))
        {
            m_flushRequested = true;
            return m_stateLimit;
        }
        m_stateLimit = limit;
        return m_stateLimit;
    }

    void ETHashMapVarLengAggState::TriggerFlush()
    {
        if (!m_flushRequested)
        {
            return;
        }
        QUARN_TRACE(1, "VAR flush ElementCount: %u, buffer size: %llu", m_entryCount,
                    static_cast<unsigned long long>(m_stateLimit));
        if (0 != m_entryCount)
        {
            FlushToRun();
            ResetEntries();
        }
        OnEntriesFlushed();
    }

    void ETHashMapVarLengAggState::OnEntriesFlushed()
    {
        // Every state is in the run now.
        m_flushRequested = false;
        m_allocator->SetAllocationListener(this, m_stateLimit);
    }

    void ETHashMapVarLengAggState::FlushToRun()
    {
        Support::IFile& file = FlushFile();
        SortEntries();
        const quarn_uint64 start = static_cast<quarn_uint64>(file.GetPosition());
        std::vector<quarn_uint8> pending;
        auto append = [&pending](const void* in_bytes, quarn_size_t in_size) {
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_bytes);
            pending.insert(pending.end(), bytes, bytes + in_size);
        };
        std::vector<quarn_uint64> handles(m_varLengColumns.size());
        std::vector<quarn_uint32> sizes(m_varLengColumns.size());
        for (const Bucket& bucket : m_buckets)
        {
            const quarn_uint8* row = RowAt(bucket.m_offset);
            const quarn_uint32 rowLength = static_cast<quarn_uint32>(RowLength(m_rowForm, row));
            quarn_uint64 recordLength = 8 + static_cast<quarn_uint64>(rowLength);
            for (quarn_size_t c = 0; c < m_varLengColumns.size(); ++c)
            {
                const rowval reference = rowform_get(m_rowForm, row, m_varLengColumns[c]);
                QUARN_ASSERT(reference.leng >= static_cast<int64_t>(sizeof(quarn_uint64)));
                std::memcpy(&handles[c], reference.data, sizeof(quarn_uint64));
                sizes[c] = (0 == handles[c]) ? NO_STORAGE : m_allocator->GetAllocationSize(handles[c]);
                recordLength += 4 + ((NO_STORAGE == sizes[c]) ? 0 : sizes[c]);
            }
            if (recordLength > QUARN_UINT32_MAX)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
            }
            const quarn_uint32 length32 = static_cast<quarn_uint32>(recordLength);
            append(&length32, 4);
            append(&bucket.m_hash, 4);
            append(&rowLength, 4);
            append(row, rowLength);
            for (quarn_size_t c = 0; c < m_varLengColumns.size(); ++c)
            {
                append(&sizes[c], 4);
                if ((NO_STORAGE != sizes[c]) && (0 != sizes[c]))
                {
                    append(m_allocator->GetAllocation(handles[c]), sizes[c]);
                }
            }
            WritePending(pending, false);
        }
        WritePending(pending, true);
        EndRun(start);
        m_flushRequested = false;
    }

    void ETHashMapVarLengAggState::GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator)
    {
        if (!IsFlushed())
        {
            out_allocator = m_allocator;
        }
        ETHashMap::GetRow(out_values, out_allocator);
    }

    void ETHashMapVarLengAggState::CreateMerger()
    {
        FreeRowBuffer();
        m_merger.Reset();
        m_allocator->SetAllocationListener(nullptr, 0);
        m_merger = Support::MakeAutoPtr<ETSortedHashMapMergerVarLengAggState>(
            m_rowForm, m_alignment, m_averageRecordLength, m_runs, m_entryMerger.Get(), m_flushFile.Get(),
            GetReservedBytes(), m_stateLimit, m_varLengColumns, m_allocator, CancelFlag());
    }
}
}
