// The groups of a hash aggregation: key encoding, folding rows into their
// group's states, reading the groups back, and counting what they hold
// against the memory budget.
#include "SQLEngine/TemporaryTable/ETHashAggWrapper.h"

#include <cstring>

#include "DSI/DSIColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtEngineServices.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Reads the whole operand once, sorts its rows into groups by an encoded key and folds each
    // row into its group's aggregate states. The first MoveToNextRow builds all the groups before
    // it steps to the first one; RetrieveData then reads the key values or the finished states of
    // the current group. The key buffer, the state offsets and the initial state block are shared
    // by every row. Memory is charged to one reservation, new groups before they are made and
    // variable-length state after each row. Reset drops the groups so that the next MoveToNextRow
    // builds them again.
    constexpr quarn_uint8 Null_Flag = 0;
    constexpr quarn_uint8 NonNullNonEmpty_Flag = 1;
    constexpr quarn_uint8 NonNullEmpty_Flag = 2;

    /// The offset of each aggregate's state in a group's block, each at its
    /// own alignment; the block size rounded up to 8.
    quarn_uint32 LayOutStates(const std::vector<ETHashAggrFnWrapper*>& in_functions, std::vector<quarn_uint32>& out_offsets)
    {
        // Each offset is rounded up to its alignment, which works as a mask only because the
        // alignment is a power of two. A 1-byte state followed by an 8-byte one aligned to 8 gives
        // offsets 0 and 8 and a block of 16 bytes.
        quarn_uint32 offset = 0;
        for (ETHashAggrFnWrapper* wrapper : in_functions)
        {
            const ETHashAggregateFn* fn = wrapper->GetHashAggrFn();
            const quarn_uint32 alignment = fn->GetStateAlignment();
            QUARN_ASSERT((0 != alignment) && (0 == (alignment & (alignment - 1))) && (alignment <= 8));
            offset = (offset + alignment - 1) & ~(alignment - 1);
            out_offsets.push_back(offset);
            offset += fn->GetStateSize();
        }
        return (offset + 7) & ~7u;
    }

    // Member initialisers run before the constructor body, so the pointer has to be checked here,
    // ahead of LayOutStates, and not among the assertions in the body.
    const std::vector<ETHashAggrFnWrapper*>& Checked(const std::vector<ETHashAggrFnWrapper*>* in_functions)
    {
        QUARN_ASSERT(in_functions);
        return *in_functions;
    }

    /// What the hash index spends on one entry beside its key's bytes: the
    /// node (next pointer, cached hash, the key object, the entry number)
    /// and its bucket.
    constexpr quarn_uint64 GROUP_INDEX_OVERHEAD = sizeof(void*) * 3 + sizeof(std::string) + sizeof(quarn_uint64);

    /// What the allocator spends on one block beside its bytes: the tree
    /// node and the block's vector.
    constexpr quarn_uint64 STATE_BLOCK_OVERHEAD = sizeof(void*) * 4 + sizeof(std::vector<quarn_uint8>);
}

    // LayOutStates fills m_stateOffsets while m_store is being initialised, so m_stateOffsets has
    // to be constructed before m_store. The vector of functions is read through its pointer on
    // every row and indexed in step with m_stateOffsets, so it must stay unchanged as long as this
    // object is in use.
    ETHashAggWrapper::ETHashAggWrapper(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt,
                                       DSI::IColumns* in_columns, DSIExtDataEngineContext* in_context,
                                       ETRelationalExpr* in_operand,
                                       const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                       DSI::IMemoryContext* in_memoryContext, DSI::MemoryManager* in_memoryManager) :
        m_columns(in_columns),
        m_keyColumnCnt(in_keyColumnCnt),
        m_aggregateColumnCnt(in_aggregateColumnCnt),
        m_aggregateFunctions(in_aggregateFunctions),
        m_operand(in_operand),
        m_store(LayOutStates(Checked(in_aggregateFunctions), m_stateOffsets), in_keyColumnCnt),
        m_isHashMapBuilt(false),
        m_reservation(ETMemoryReservation::ContextFor(in_memoryContext, in_context), in_memoryManager)
    {
        QUARN_ASSERT(m_columns);
        QUARN_ASSERT(m_operand);
        QUARN_ASSERT(m_columns->GetColumnCount() >= m_keyColumnCnt);
        QUARN_ASSERT(m_aggregateFunctions->size() == m_aggregateColumnCnt);

        // The initial state block every new group starts from: each
        // wrapper's state as its manager initialised it.
        const quarn_size_t words = m_aggregateFunctions->empty()
                                       ? 0
                                       : (m_stateOffsets.back() + m_aggregateFunctions->back()->GetHashAggrFn()->GetStateSize() + 7) / 8;
        // Whole 64-bit words give the block the 8-byte alignment that the states may ask for. The
        // word count times 8 equals the block size LayOutStates returned, and the zero fill covers
        // the gaps between states.
        m_initialStates.assign(words, 0);
        quarn_uint8* initial = reinterpret_cast<quarn_uint8*>(m_initialStates.data());
        for (quarn_size_t a = 0; a < m_aggregateFunctions->size(); ++a)
        {
            ETHashAggrFnWrapper* wrapper = (*m_aggregateFunctions)[a];
            // Runs once per aggregate, here only. New groups are given the resulting bytes and do
            // not call InitializeState again.
            wrapper->GetStateManager()->InitializeState(initial + m_stateOffsets[a]);
        }

        DSIExtSortKeyGetterFactory fallback;
        DSIExtSortKeyGetterFactory* factory = &fallback;
        if ((nullptr != in_context) && (nullptr != in_context->GetEngineServices()) &&
            (nullptr != in_context->GetEngineServices()->GetSortKeyGetterFactory()))
        {
            // The data engine's own factory wins over the local fallback when the context offers
            // one.
            factory = in_context->GetEngineServices()->GetSortKeyGetterFactory();
        }
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            // A type without sort keys groups by its bytes.
            m_sortKeyGetters.push_back(factory->CreateSortKeyGetter(m_columns->GetColumn(j)));
        }
        m_keyBuffer.reserve(256);
    }

    ETHashAggWrapper::~ETHashAggWrapper() = default;

    // Drains the operand, one row at a time. The requests are made once and used again for each
    // row. Without key columns every row encodes to the same empty key, so all rows fall into one
    // group.
    void ETHashAggWrapper::BuildGroups()
    {
        std::vector<std::unique_ptr<ETDataRequest>> requests;
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            requests.push_back(std::make_unique<ETDataRequest>(m_columns->GetColumn(j)->GetMetadata(), false));
            requests.back()->SetMaxSize(-1);
        }
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        // A long input can be canceled between rows.
        constexpr quarn_uint32 CANCEL_POLL_ROWS = 1024;
        quarn_uint32 rows = 0;
        while (m_operand->Move(next))
        {
            FillEntryValsForCurrRow(requests);
            // Rows are counted only when there is a flag to look at; the looks then come at rows
            // 1024, 2048 and so on.
            if ((nullptr != m_cancelFlag) && (0 == (++rows % CANCEL_POLL_ROWS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
        }
    }

    // Encodes the current row's key columns into m_keyBuffer, finds or makes the group for that
    // key, then updates the group's states. Each column starts with a flag byte, so a row of NULL
    // and an empty string encodes as the bytes 0 and 2, and the two never share a group.
    void ETHashAggWrapper::FillEntryValsForCurrRow(std::vector<std::unique_ptr<ETDataRequest>>& io_requests)
    {
        m_keyBuffer.clear();
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            ETDataRequest& request = *io_requests[j];
            Support::SqlData* data = request.GetSqlData();
            // The request still carries the previous row's outcome, so the null mark and the
            // offset are set back before each read.
            data->SetNull(false);
            request.SetOffset(0);
            m_operand->RetrieveData(j, request);
            if (data->IsNull())
            {
                m_keyBuffer.push_back(static_cast<char>(Null_Flag));
                continue;
            }
            const quarn_uint32 length = data->GetLength();
            if (0 == length)
            {
                // A value of length 0 that is not NULL is expected only from character and binary
                // columns.
                QUARN_ASSERT(data->GetMetadata()->IsCharacterOrBinaryType());
                m_keyBuffer.push_back(static_cast<char>(NonNullEmpty_Flag));
                continue;
            }
            m_keyBuffer.push_back(static_cast<char>(NonNullNonEmpty_Flag));
            // The sort key stands in for the value's own bytes, so values with one sort key share
            // a group even if their bytes differ.
            Support::ISortKeyGetter* getter = m_sortKeyGetters[j].Get();
            const quarn_size_t start = m_keyBuffer.size();
            if (nullptr == getter)
            {
                m_keyBuffer.append(static_cast<const char*>(data->GetBuffer()), length);
                continue;
            }
            // This length is an upper bound. The buffer is grown to it, GetSortKey writes in
            // place, and the unused tail is cut off below, since leftover bytes would become part
            // of the key.
            const quarn_size_t keyLength = getter->GetSortKeyLength(data->GetBuffer(), length);
            m_keyBuffer.resize(start + keyLength);
            const quarn_size_t written = getter->GetSortKey(
                data->GetBuffer(), length, reinterpret_cast<quarn_uint8*>(&m_keyBuffer[start]), keyLength);
            QUARN_ASSERT(written <= keyLength);
            m_keyBuffer.resize(start + written);
        }

        // A negative number means that no group has this key yet.
        quarn_int64 entry = m_store.Find(m_keyBuffer);
        if (0 > entry)
        {
            // Counted before the group is made: a group the budget refuses
            // is not made at all.
            quarn_uint64 groupBytes = GROUP_INDEX_OVERHEAD + m_keyBuffer.size() + sizeof(std::vector<ETInMemoryAggregateStore::KeyValue>) +
                                      m_keyColumnCnt * sizeof(ETInMemoryAggregateStore::KeyValue) +
                                      m_initialStates.size() * sizeof(quarn_uint64);
            for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
            {
                const Support::SqlData* data = io_requests[j]->GetSqlData();
                // Key bytes count twice, once in the encoded key and once as kept values. Two
                // 8-byte keys encoded by their bytes add 2 * (1 + 8) = 18 and then 16.
                groupBytes += data->IsNull() ? 0 : data->GetLength();
            }
            m_reservation.Take(groupBytes);

            // A new group keeps the key values of its first row.
            entry = m_store.Insert(m_keyBuffer, reinterpret_cast<const quarn_uint8*>(m_initialStates.data()));
            std::vector<ETInMemoryAggregateStore::KeyValue>& values = m_store.GetKeyValues(static_cast<quarn_uint32>(entry));
            for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
            {
                const Support::SqlData* data = io_requests[j]->GetSqlData();
                values[j].m_isNull = data->IsNull();
                if (!data->IsNull())
                {
                    values[j].m_bytes.assign(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                }
            }
        }
        // Found and new groups both come through here, so a group's first row is folded into its
        // initial states like any later one.
        quarn_uint8* states = m_store.GetStates(static_cast<quarn_uint32>(entry));
        for (quarn_size_t a = 0; a < m_aggregateFunctions->size(); ++a)
        {
            (*m_aggregateFunctions)[a]->GetStateUpdater()->Update(m_allocator, states + m_stateOffsets[a]);
        }
        CountStateBlocks();
    }

    // Brings the reservation in line with what m_allocator holds by charging only the difference.
    // With 1000 bytes counted, a total of 1200 takes 200 more, and a later total of 900 gives 300
    // back.
    void ETHashAggWrapper::CountStateBlocks()
    {
        // Only the aggregates with variable-length states (MIN and MAX of
        // text, say) use the allocator; for the others this is one compare.
        const quarn_uint64 held = m_allocator.GetUsedBytes() + m_allocator.GetBlockCount() * STATE_BLOCK_OVERHEAD;
        if (held > m_countedStateBytes)
        {
            m_reservation.Take(held - m_countedStateBytes);
        }
        else if (held < m_countedStateBytes)
        {
            m_reservation.Give(m_countedStateBytes - held);
        }
        // Stored after the reservation has been adjusted, so that if Take throws, the old figure,
        // which matches what was really reserved, stays.
        m_countedStateBytes = held;
    }

    // The first call is the expensive one, as it reads the whole operand; later calls only step
    // through the store. The flag is raised only once BuildGroups has returned.
    bool ETHashAggWrapper::MoveToNextRow()
    {
        if (!m_isHashMapBuilt)
        {
            BuildGroups();
            m_isHashMapBuilt = true;
        }
        return m_store.MoveToNextRow();
    }

    bool ETHashAggWrapper::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        // Key columns come first, then the aggregates. With 2 keys and 3 aggregates, columns 0 and
        // 1 are keys and column 4 is aggregate 2.
        QUARN_ASSERT(in_column < (m_keyColumnCnt + m_aggregateColumnCnt));
        const quarn_uint32 entry = m_store.GetCurrentEntry();
        if (in_column >= m_keyColumnCnt)
        {
            const quarn_size_t a = in_column - m_keyColumnCnt;
            return (*m_aggregateFunctions)[a]->GetStateManager()->RetrieveDataFromState(
                m_allocator, io_request, m_store.GetStates(entry) + m_stateOffsets[a]);
        }
        const ETInMemoryAggregateStore::KeyValue& value = m_store.GetKeyValues(entry)[in_column];
        Support::SqlData* data = io_request.GetSqlData();
        if (value.m_isNull)
        {
            data->SetNull(true);
            return false;
        }
        // An empty value is handed over as a valid pointer with length 0, which keeps it apart
        // from NULL, handled above.
        static const char s_empty = 0;
        return io_request.SatisfyWith(value.m_bytes.empty() ? &s_empty : value.m_bytes.data(),
                                      static_cast<quarn_uint32>(value.m_bytes.size()));
    }

    // Drops the groups but keeps the offsets, the initial states and the sort key getters, which
    // do not depend on the rows. The operand is not moved here, so it has to be ready for reading
    // again before the next MoveToNextRow.
    void ETHashAggWrapper::Reset()
    {
        m_isHashMapBuilt = false;
        m_store.Reset();
        m_allocator.Clear();
        m_reservation.Clear();
        // Has to fall to 0 together with the reservation; otherwise the next CountStateBlocks
        // would give back bytes that are no longer reserved.
        m_countedStateBytes = 0;
    }
}
}
