// The groups of a hash aggregation: key encoding, folding rows into their
// group's entry in the hash map, and reading the groups back.
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"

#include <algorithm>
#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapVarLengAggState.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Groups the operand's rows by their key columns and folds the rows into aggregate states. The
    // first MoveToNextRow drains the operand through BuildGroups; for each row
    // FillEntryValsForCurrRow encodes the keys into m_keyBuffer, finds or inserts the group in
    // m_hashMap and lets the updaters change its states. MoveToNextRow then steps through the map,
    // and RetrieveData reads the current group from m_entryRow. An entry holds the encoded key,
    // the states and then the key values, while callers number the key columns first. Create
    // chooses between two subclasses that differ in their map and in the allocator used for
    // reading states.
    constexpr quarn_uint8 Null_Flag = 0;
    // A flag byte precedes the bytes of a key column, so null, empty and other values of one
    // column differ: null is stored as 0 alone, an empty string as 2 alone, and a non-empty value
    // as 1 followed by its bytes.
    constexpr quarn_uint8 NonNullNonEmpty_Flag = 1;
    constexpr quarn_uint8 NonNullEmpty_Flag = 2;

    // Lets the constructor check the pointer inside its initializer list. The result refers to the
    // caller's vector, whose address the wrapper stores, so that vector must outlive the wrapper.
    const std::vector<ETHashAggrFnWrapper*>& Checked(const std::vector<ETHashAggrFnWrapper*>* in_functions)
    {
        QUARN_ASSERT(in_functions);
        return *in_functions;
    }

    bool AnyVariableLength(const std::vector<ETHashAggrFnWrapper*>& in_functions)
    {
        return std::any_of(in_functions.begin(), in_functions.end(), [](const ETHashAggrFnWrapper* in_wrapper) {
            return in_wrapper->GetHashAggrFn()->HasVariableLengthState();
        });
    }
}

    Support::AutoPtr<ETHashAggWrapper> ETHashAggWrapper::Create(
        quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt, DSI::IColumns* in_columns,
        DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
        const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions, DSI::IMemoryContext* in_memoryContext,
        DSI::MemoryManager* in_memoryManager)
    {
        // One aggregate with a variable-length state is enough to move all aggregates of the query
        // to the variable-length map.
        if (AnyVariableLength(Checked(in_aggregateFunctions)))
        {
            return Support::MakeAutoPtr<ETHashAggWrapperVarLengAggState>(in_keyColumnCnt, in_aggregateColumnCnt, in_columns,
                                                                     in_context, in_operand, in_aggregateFunctions,
                                                                     in_memoryContext, in_memoryManager);
        }
        return Support::MakeAutoPtr<ETHashAggWrapperFixedLengAggState>(in_keyColumnCnt, in_aggregateColumnCnt, in_columns,
                                                                   in_context, in_operand, in_aggregateFunctions,
                                                                   in_memoryContext, in_memoryManager);
    }

    ETHashAggWrapper::ETHashAggWrapper(quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt,
                                       DSI::IColumns* in_columns, DSIExtDataEngineContext* in_context,
                                       ETRelationalExpr* in_operand,
                                       const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions,
                                       DSI::IMemoryContext* in_memoryContext, DSI::MemoryManager* in_memoryManager) :
        m_columns(in_columns),
        m_aggregateColumnCnt(in_aggregateColumnCnt),
        m_aggregateFunctions(&Checked(in_aggregateFunctions)),
        m_maxAlignment(1),
        m_rowAllocator(nullptr),
        m_keyColumnCnt(in_keyColumnCnt),
        m_operand(in_operand),
        m_isHashMapBuilt(false),
        m_memoryContext(ETMemoryReservation::ContextFor(in_memoryContext, in_context)),
        m_memoryManager(in_memoryManager)
    {
        QUARN_ASSERT(m_columns);
        QUARN_ASSERT(m_operand);
        QUARN_ASSERT(m_columns->GetColumnCount() >= m_keyColumnCnt);
        QUARN_ASSERT(m_aggregateFunctions->size() == m_aggregateColumnCnt);

        // With 2 key columns and 3 aggregates this gives 6 columns: 0 for the encoded key, 1 to 3
        // for the states, 4 and 5 for the key values.
        const quarn_uint32 columnCount = 1u + m_aggregateColumnCnt + m_keyColumnCnt;
        // One shorter than an entry, since the map takes the encoded key as a separate argument.
        m_insertValues.assign(columnCount - 1, rowval{nullptr, -1});
        m_entryPayloads.assign(columnCount, rowval{nullptr, -1});
        m_entryRow.assign(columnCount, rowval{nullptr, -1});

        // Key bytes, the states at their own alignment, the key values.
        std::vector<quarn_uint8> alignments(columnCount, 1);
        for (quarn_uint16 a = 0; a < m_aggregateColumnCnt; ++a)
        {
            ETHashAggrFnWrapper* wrapper = (*m_aggregateFunctions)[a];
            const quarn_uint32 alignment = wrapper->GetHashAggrFn()->GetStateAlignment();
            // The value is narrowed to one byte below, and the map accepts no row alignment above
            // 16.
            QUARN_ASSERT((0 != alignment) && (alignment <= 16));
            alignments[1 + a] = static_cast<quarn_uint8>(alignment);
            // A row has to start at the strictest alignment of its states, so the map is given the
            // maximum.
            m_maxAlignment = std::max(m_maxAlignment, alignment);
            // New groups start from the bytes at GetState(). The pointer is stored once here and
            // read at later insertions, so it must stay valid for the life of the wrapper.
            m_insertValues[a] = rowval{wrapper->GetState(), static_cast<int64_t>(wrapper->GetHashAggrFn()->GetStateSize())};
        }
        m_rowForm.reset(rowform_create(columnCount, alignments.data()));
        if (!m_rowForm)
        {
            QUARN_THROW(std::runtime_error("RowForm::RowForm:(): Invalid argument(s)."));
        }

        DSIExtSortKeyGetterFactory fallback;
        DSIExtSortKeyGetterFactory* factory = &fallback;
        // The context, its services and their factory may each be absent; the default factory then
        // takes over.
        if ((nullptr != in_context) && (nullptr != in_context->GetEngineServices()) &&
            (nullptr != in_context->GetEngineServices()->GetSortKeyGetterFactory()))
        {
            factory = in_context->GetEngineServices()->GetSortKeyGetterFactory();
        }
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            // A type without sort keys groups by its bytes.
            m_sortKeyGetters.push_back(factory->CreateSortKeyGetter(m_columns->GetColumn(j)));
        }
        m_keyBuffer.reserve(256);
    }

    ETHashAggWrapper::~ETHashAggWrapper()
    {
        // The map refers to the row form and the allocator.
        m_hashMap.Reset();
    }

    Support::AutoPtr<ETHashMapEntryMerger> ETHashAggWrapper::MakeEntryMerger()
    {
        return Support::MakeAutoPtr<ETHashMapEntryMerger>(m_aggregateFunctions, &m_allocator);
    }

    void ETHashAggWrapper::BuildGroups()
    {
        std::vector<Support::AutoPtr<ETDataRequest>> requests;
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            requests.push_back(Support::MakeAutoPtr<ETDataRequest>(m_columns->GetColumn(j)->GetMetadata(), false));
            // Key values are fetched whole, because a shortened value could put different keys
            // into one group.
            requests.back()->SetMaxSize(-1);
        }
        // Runs before the first row is fetched, so that the updaters' requests are set up by then.
        PrepareAggregateDataRequests();
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        // A long input can be canceled between rows.
        constexpr quarn_uint32 CANCEL_POLL_ROWS = 1024;
        quarn_uint32 rows = 0;
        while (m_operand->Move(next))
        {
            FillEntryValsForCurrRow(requests);
            // The row counter advances only when a cancel flag is set, and the flag is then looked
            // at on rows 1024, 2048 and so on.
            if ((nullptr != m_cancelFlag) && (0 == (++rows % CANCEL_POLL_ROWS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
        }
    }

    // Adds the operand's current row to its group. Whether the group is found or inserted,
    // m_entryPayloads ends up pointing into the map's own row, so the updaters at the end change
    // the stored states in place.
    void ETHashAggWrapper::FillEntryValsForCurrRow(std::vector<Support::AutoPtr<ETDataRequest>>& io_requests)
    {
        m_keyBuffer.clear();
        for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
        {
            ETDataRequest& request = *io_requests[j];
            Support::SqlData* data = request.GetSqlData();
            // The request object is reused from row to row, so the null mark and offset of the
            // previous row are cleared before the fetch.
            data->SetNull(false);
            request.SetOffset(0);
            m_operand->RetrieveData(j, request);
            if (data->IsNull())
            {
                m_keyBuffer.push_back(Null_Flag);
                continue;
            }
            const quarn_uint32 length = data->GetLength();
            if (0 == length)
            {
                // A length of zero is expected only from character and binary types.
                QUARN_ASSERT(data->GetMetadata()->IsCharacterOrBinaryType());
                m_keyBuffer.push_back(NonNullEmpty_Flag);
                continue;
            }
            m_keyBuffer.push_back(NonNullNonEmpty_Flag);
            Support::ISortKeyGetter* getter = m_sortKeyGetters[j].Get();
            // Kept as an index, not a pointer, because the resize below may move the buffer.
            const quarn_size_t start = m_keyBuffer.size();
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(data->GetBuffer());
            if (nullptr == getter)
            {
                // Without a getter, values are equal only when their bytes are.
                m_keyBuffer.insert(m_keyBuffer.end(), bytes, bytes + length);
                continue;
            }
            const quarn_size_t keyLength = getter->GetSortKeyLength(bytes, length);
            m_keyBuffer.resize(start + keyLength);
            const quarn_size_t written = getter->GetSortKey(bytes, length, m_keyBuffer.data() + start, keyLength);
            QUARN_ASSERT(written <= keyLength);
            // GetSortKeyLength is used as an upper bound. If it reports 12 and GetSortKey writes
            // 9, the last 3 bytes are cut, as they would otherwise become part of the key and
            // split the group.
            m_keyBuffer.resize(start + written);
        }
        // Checked before the length is narrowed to 32 bits.
        if (m_keyBuffer.size() > static_cast<quarn_size_t>(QUARN_INT32_MAX))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
        }
        const quarn_uint32 keyLength = static_cast<quarn_uint32>(m_keyBuffer.size());
        static const quarn_uint8 s_noKey = 0;
        // The buffer is empty only when there are no key columns, since a column adds at least its
        // flag. All rows then share the zero-length key and form one group, and the map still gets
        // a non-null pointer.
        const quarn_uint8* key = m_keyBuffer.empty() ? &s_noKey : m_keyBuffer.data();
        if (!m_hashMap->GetPayloads(key, keyLength, m_entryPayloads))
        {
            // A new group keeps the key values of its first row.
            for (quarn_uint16 j = 0; j < m_keyColumnCnt; ++j)
            {
                const Support::SqlData* data = io_requests[j]->GetSqlData();
                rowval& value = m_insertValues[m_aggregateColumnCnt + j];
                // Only borrowed from the request, which the next row overwrites; the insertion
                // below copies the bytes into the map's row.
                value.data = data->IsNull() ? nullptr : static_cast<const unsigned char*>(data->GetBuffer());
                // Length -1 stands for null and 0 for an empty value, the distinction RetrieveData
                // relies on.
                value.leng = data->IsNull() ? -1 : static_cast<int64_t>(data->GetLength());
            }
            // The lookup has just missed, so this inserts. It may grow or flush the row buffer,
            // which is why m_entryPayloads is filled again from the stored row.
            m_hashMap->InsertOrMerge(key, keyLength, m_insertValues, m_entryPayloads);
        }
        // Entry column 0 is the encoded key, so the state of aggregate a is found at a + 1.
        for (quarn_size_t a = 0; a < m_aggregateFunctions->size(); ++a)
        {
            (*m_aggregateFunctions)[a]->GetStateUpdater()->Update(
                m_allocator, const_cast<unsigned char*>(m_entryPayloads[a + 1].data));
        }
    }

    bool ETHashAggWrapper::MoveToNextRow()
    {
        if (!m_isHashMapBuilt)
        {
            // The whole input is consumed before the first group can be returned, since any later
            // row may still change it.
            BuildGroups();
            m_isHashMapBuilt = true;
        }
        if (!m_hashMap->MoveToNextRow())
        {
            return false;
        }
        m_hashMap->GetRow(m_entryRow, m_rowAllocator);
        return true;
    }

    bool ETHashAggWrapper::RetrieveAggregateFrom(IAggStateAllocator& in_allocator, quarn_uint16 in_column,
                                                 ETDataRequest& io_request)
    {
        // Translates the caller's numbering to the entry's: with 2 key columns, column 3 is
        // aggregate 1, whose state is in entry column 2.
        const quarn_size_t a = in_column - m_keyColumnCnt;
        return (*m_aggregateFunctions)[a]->GetStateManager()->RetrieveDataFromState(in_allocator, io_request,
                                                                                      m_entryRow[a + 1].data);
    }

    bool ETHashAggWrapper::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT(in_column < (m_keyColumnCnt + m_aggregateColumnCnt));
        if (in_column >= m_keyColumnCnt)
        {
            return RetrieveAggregateData(in_column, io_request);
        }
        // Key values follow the states: with 3 aggregates, key column 1 is at entry column 5.
        const rowval& value = m_entryRow[1 + m_aggregateColumnCnt + in_column];
        if (value.leng < 0)
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        // Gives an empty value a valid address, whatever pointer the row holds for zero bytes.
        static const char s_empty = 0;
        return io_request.SatisfyWith((0 == value.leng) ? &s_empty : reinterpret_cast<const char*>(value.data),
                                      static_cast<quarn_uint32>(value.leng));
    }

    void ETHashAggWrapper::Reset()
    {
        // The next MoveToNextRow will read the operand again; this method does not reposition the
        // operand.
        m_isHashMapBuilt = false;
        m_rowAllocator = nullptr;
        // The states go first; the map then sets the allocator up again.
        m_allocator.SetAllocationListener(nullptr, 0);
        m_hashMap->Reset();
    }

    ETHashAggWrapperFixedLengAggState::ETHashAggWrapperFixedLengAggState(
        quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt, DSI::IColumns* in_columns,
        DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
        const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions, DSI::IMemoryContext* in_memoryContext,
        DSI::MemoryManager* in_memoryManager) :
        ETHashAggWrapper(in_keyColumnCnt, in_aggregateColumnCnt, in_columns, in_context, in_operand,
                         in_aggregateFunctions, in_memoryContext, in_memoryManager)
    {
        // Built here and not in the base initializer list, because the row form and m_maxAlignment
        // are worked out in the base constructor's body.
        m_hashMap = Support::MakeAutoPtr<ETHashMapFixedLengAggState>(m_rowForm.get(), m_maxAlignment, MakeEntryMerger(),
                                                                 &m_allocator, m_memoryContext, m_memoryManager);
    }

    bool ETHashAggWrapperFixedLengAggState::RetrieveAggregateData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        // States are read against the wrapper's own allocator, whichever row is current.
        return RetrieveAggregateFrom(m_allocator, in_column, io_request);
    }

    ETHashAggWrapperVarLengAggState::ETHashAggWrapperVarLengAggState(
        quarn_uint16 in_keyColumnCnt, quarn_uint16 in_aggregateColumnCnt, DSI::IColumns* in_columns,
        DSIExtDataEngineContext* in_context, ETRelationalExpr* in_operand,
        const std::vector<ETHashAggrFnWrapper*>* in_aggregateFunctions, DSI::IMemoryContext* in_memoryContext,
        DSI::MemoryManager* in_memoryManager) :
        ETHashAggWrapper(in_keyColumnCnt, in_aggregateColumnCnt, in_columns, in_context, in_operand,
                         in_aggregateFunctions, in_memoryContext, in_memoryManager)
    {
        std::vector<quarn_uint32> varLengColumns;
        for (quarn_uint16 a = 0; a < m_aggregateColumnCnt; ++a)
        {
            if ((*m_aggregateFunctions)[a]->GetHashAggrFn()->HasVariableLengthState())
            {
                // Recorded as entry columns: if aggregates 0 and 2 have variable-length states,
                // the list is 1 and 3.
                varLengColumns.push_back(a + 1u);
            }
        }
        m_hashMap = Support::MakeAutoPtr<ETHashMapVarLengAggState>(m_rowForm.get(), m_maxAlignment, varLengColumns,
                                                               MakeEntryMerger(), &m_allocator, m_memoryContext,
                                                               m_memoryManager);
    }

    void ETHashAggWrapperVarLengAggState::FillEntryValsForCurrRow(std::vector<Support::AutoPtr<ETDataRequest>>& io_requests)
    {
        ETHashAggWrapper::FillEntryValsForCurrRow(io_requests);
        // No entry values are held here: the map may spill.
        static_cast<ETHashMapVarLengAggState&>(*m_hashMap).TriggerFlush();
    }

    bool ETHashAggWrapperVarLengAggState::RetrieveAggregateData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        // The allocator belongs to the current row and is delivered by the map's GetRow, so a row
        // must have been read first.
        QUARN_ASSERT(nullptr != m_rowAllocator);
        return RetrieveAggregateFrom(*m_rowAllocator, in_column, io_request);
    }

    void ETHashAggWrapperVarLengAggState::PrepareAggregateDataRequests()
    {
        for (ETHashAggrFnWrapper* wrapper : *m_aggregateFunctions)
        {
            ETDataRequest* request = wrapper->GetStateUpdater()->GetRequest();
            // An updater may have no request, and requests of fixed-length functions keep the
            // settings they have.
            if (wrapper->GetHashAggrFn()->HasVariableLengthState() && (nullptr != request))
            {
                // Whole values.
                request->SetOffset(0);
                request->SetMaxSize(-1);
            }
        }
    }
}
}
