// DISTINCT aggregates over the distinct values of a group, which count
// against the memory budget.
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"

#include <algorithm>
#include <cstring>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnFactory.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// What the ordered map spends on one value beside its key's and its
        /// value's bytes: the tree node and the two strings.
        constexpr quarn_uint64 DISTINCT_VALUE_OVERHEAD = sizeof(void*) * 4 + 2 * sizeof(std::string);

        /// The row-block size and the resident blocks of the table.
        constexpr quarn_uint64 DISTINCT_TABLE_BLOCK_SIZE = 16384;
        constexpr quarn_uint32 DISTINCT_TABLE_BLOCKS = 8;

        /// The flag of a store that no statement cancels.
        const std::atomic<bool> s_neverCanceled{false};

        /// The declared size of a column of the table: room for the longest
        /// cell gathered and some more; a longer one is kept whole all the same.
        quarn_uint32 DeclaredSize(quarn_uint32 in_longest)
        {
            // Summed in 64 bits so that a very long cell cannot wrap the result. A longest cell of
            // 100 gives 100 + 25 + 8 = 133; from 3194 on the result stays at 4000. The 8 keeps the
            // size above zero when only empty cells were seen.
            const quarn_uint64 size = static_cast<quarn_uint64>(in_longest) + in_longest / 4 + 8;
            return static_cast<quarn_uint32>((size < 4000) ? size : 4000);
        }

        void AddBinaryColumn(DSI::DSIResultSetColumns& io_columns, const char16_t* in_name, quarn_uint32 in_size)
        {
            // The size is set on both the type and the column description, and the two must agree.
            // Both are then moved into the new column, so neither may be used after AddColumn.
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    SQL_VARBINARY));
            type->SetLengthOrIntervalPrecision(in_size);
            Support::AutoPtr<DSI::DSIColumnMetadata> description(new DSI::DSIColumnMetadata());
            description->m_name = quarn_wstring(in_name);
            description->m_columnLength = in_size;
            io_columns.AddColumn(
                Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(description))));
        }

        // Loads a reusable cell with one string. The length is set before the buffer is fetched,
        // because the copy writes that many bytes into it.
        void SetBytes(Support::SqlData& io_data, const std::string& in_bytes)
        {
            io_data.SetNull(false);
            io_data.SetLength(static_cast<quarn_uint32>(in_bytes.size()));
            // An empty string becomes a cell of length 0 that is not null; with nothing to copy,
            // the buffer pointer is not touched.
            if (!in_bytes.empty())
            {
                std::memcpy(io_data.GetBuffer(), in_bytes.data(), in_bytes.size());
            }
        }
    }

    // A null cancel flag is replaced by one that stays false, so the table is handed a valid
    // pointer in either case. A null memory context is accepted too, but then Add never spills and
    // the values stay in the map whatever the limit.
    ETDistinctValueStore::ETDistinctValueStore(Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                                               Support::AutoPtr<Support::RightTrimmer> in_trimmer,
                                               DSI::IMemoryContext* in_memoryContext,
                                               DSI::MemoryManager* in_memoryManager,
                                               const std::atomic<bool>* in_cancelFlag, quarn_uint64 in_memoryLimit) :
        m_sortKeyGetter(std::move(in_sortKeyGetter)),
        m_trimmer(std::move(in_trimmer)),
        m_reservation(in_memoryContext, in_memoryManager),
        m_memoryContext(in_memoryContext),
        m_memoryManager(in_memoryManager),
        m_cancelFlag((nullptr == in_cancelFlag) ? &s_neverCanceled : in_cancelFlag),
        m_memoryLimit(in_memoryLimit),
        m_longestKey(0),
        m_longestValue(0)
    {
    }

    ETDistinctValueStore::~ETDistinctValueStore()
    {
        // The table describes its cells by the columns: it goes first.
        m_table.Reset();
    }

    // Builds a comparison key for the value, looks it up in the map and inserts the pair if the
    // key is new. Callers leave out NULLs, since a null cell has no form here. The bytes are
    // copied, so the caller may reuse its buffer at once.
    void ETDistinctValueStore::Add(const void* in_bytes, quarn_uint32 in_length, bool in_isApproximate)
    {
        static const char s_empty = 0;
        if (!m_trimmer.IsNull() && (0 != in_length))
        {
            // Values equal but for trailing blanks are one value; the first
            // one seen is the one kept.
            const Support::RightTrimResult trimmed =
                m_trimmer->RightTrim(static_cast<const quarn_uint8*>(in_bytes), in_length);
            // The trimmed bytes are used for the key and are also what is stored. A value of
            // blanks alone may shrink to length 0, and then shares the empty key with the empty
            // string.
            in_bytes = trimmed.first;
            in_length = trimmed.second;
        }
        const char* bytes = (0 == in_length) ? &s_empty : static_cast<const char*>(in_bytes);
        // Without a sort key getter the raw bytes are the key, so equality is bytewise. An empty
        // value takes this path as well and gets the empty key.
        if (m_sortKeyGetter.IsNull() || (0 == in_length))
        {
            m_key.assign(bytes, in_length);
            // The two zeros compare equal but differ in their sign bit, so their raw bytes would
            // make two keys. Only the key is normalised: if -0 comes first, -0 is the value kept.
            if (in_isApproximate)
            {
                // -0 and 0 are one value.
                if ((sizeof(double) == in_length) && (0.0 == *reinterpret_cast<const double*>(bytes)))
                {
                    const double zero = 0.0;
                    m_key.assign(reinterpret_cast<const char*>(&zero), sizeof(zero));
                }
                else if ((sizeof(float) == in_length) && (0.0f == *reinterpret_cast<const float*>(bytes)))
                {
                    const float zero = 0.0f;
                    m_key.assign(reinterpret_cast<const char*>(&zero), sizeof(zero));
                }
            }
        }
        else
        {
            // The first call gives the room to reserve, the second the length really written.
            // m_key is reused between calls, so without the final resize bytes of an earlier key
            // could trail this one and make equal values differ.
            const quarn_size_t length = m_sortKeyGetter->GetSortKeyLength(bytes, in_length);
            m_key.resize(length);
            m_key.resize(m_sortKeyGetter->GetSortKey(bytes, in_length, reinterpret_cast<quarn_uint8*>(m_key.data()), length));
        }
        // One descent serves both purposes: it finds an equal key, or else the position used as
        // the insertion hint below.
        auto at = m_values.lower_bound(m_key);
        if ((m_values.end() != at) && (at->first == m_key))
        {
            return;
        }
        // With 8-byte pointers and 32-byte strings the overhead is 32 + 64 = 96, so a 10-byte
        // value with a 10-byte key costs 116.
        const quarn_uint64 cost = DISTINCT_VALUE_OVERHEAD + m_key.size() + in_length;
        // Under a limit of 1000 with 950 held, a cost of 116 makes 1066 and spills. With an empty
        // map a spill would free nothing, so a single value larger than the limit is still taken
        // in.
        if ((nullptr != m_memoryContext) && !m_values.empty() && (m_reservation.GetHeld() + cost > m_memoryLimit))
        {
            // The values gathered go to the table, which tells an equal
            // value apart again when it is read.
            Spill();
            // Spilling cleared the map and invalidated the iterator; the end is a valid hint for
            // an empty map.
            at = m_values.end();
        }
        // Charged before the insertion, so the map is unchanged if the reservation throws.
        m_reservation.Take(cost);
        m_values.emplace_hint(at, m_key, std::string(bytes, in_length));
        // These maxima survive a spill and are cleared only by Reset; MakeTable sizes the columns
        // from them.
        m_longestKey = std::max(m_longestKey, static_cast<quarn_uint32>(m_key.size()));
        m_longestValue = std::max(m_longestValue, in_length);
    }

    // Returns the store to its state after construction, ready for the next group. The table and
    // the two cells go before the columns whose metadata they were made from.
    void ETDistinctValueStore::Reset()
    {
        m_values.clear();
        m_reservation.Clear();
        m_table.Reset();
        m_keyData.Reset();
        m_valueData.Reset();
        m_columns.Reset();
        m_longestKey = 0;
        m_longestValue = 0;
    }

    // Runs at the first spill, once the maxima reflect real values. The table information takes a
    // plain pointer to m_columns, which therefore has to outlive the table.
    void ETDistinctValueStore::MakeTable()
    {
        m_columns = Support::MakeAutoPtr<DSI::DSIResultSetColumns>(true);
        AddBinaryColumn(*m_columns, u"DISTINCT_KEY", DeclaredSize(m_longestKey));
        AddBinaryColumn(*m_columns, u"DISTINCT_VALUE", DeclaredSize(m_longestValue));
        Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
            nullptr, m_memoryContext, false, m_columns.Get(), static_cast<ETRelationalExpr*>(nullptr), false,
            m_memoryManager));
        // Sorting by the key column alone is enough to bring equal keys together; the value column
        // is just carried along.
        AESortSpec byKey;
        byKey.m_column = 0;
        byKey.m_isAscending = true;
        m_table = Support::MakeAutoPtr<ETSortedTemporaryTable>(m_memoryContext, ETSortSpecs{byKey}, std::move(info), nullptr,
                                                           DISTINCT_TABLE_BLOCK_SIZE, DISTINCT_TABLE_BLOCKS, m_cancelFlag,
                                                           nullptr, 0, false, m_memoryManager);
        Support::SqlDataFactory factory;
        m_keyData = factory.CreateNewSqlData(m_columns->GetColumn(0)->GetMetadata());
        m_valueData = factory.CreateNewSqlData(m_columns->GetColumn(1)->GetMetadata());
    }

    // Moves the map's content into the table and gives back its memory. A key can reach the table
    // more than once: a value spilled earlier is no longer in the map, so when it turns up again
    // it is added and spilled again.
    void ETDistinctValueStore::Spill()
    {
        if (!m_table)
        {
            MakeTable();
        }
        for (const auto& entry : m_values)
        {
            m_table->AppendRow();
            SetBytes(*m_keyData, entry.first);
            m_table->WriteData(0, m_keyData.Get(), 0);
            SetBytes(*m_valueData, entry.second);
            m_table->WriteData(1, m_valueData.Get(), 0);
        }
        m_values.clear();
        m_reservation.Clear();
    }

    // Calls the visitor once per distinct value, in key order, from the map or from the table. The
    // pointer passed is not null even for an empty value, and holds only during the call, as the
    // table path reuses one cell.
    void ETDistinctValueStore::ForEachValue(const std::function<void(const void*, quarn_uint32)>& in_visit)
    {
        static const char s_empty = 0;
        if (!m_table)
        {
            for (const auto& entry : m_values)
            {
                in_visit(entry.second.empty() ? &s_empty : entry.second.data(),
                         static_cast<quarn_uint32>(entry.second.size()));
            }
            return;
        }
        // The values still in the map may repeat keys already in the table, so they join it before
        // sorting.
        Spill();
        if (!m_table->IsSorted())
        {
            m_table->Sort();
        }
        // Rows with the same key are stepped over as one: keys a, a, b yield a, b.
        m_table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_DISTINCT);
        while (m_table->Move(DSI::DSI_DIR_NEXT, 1))
        {
            m_valueData->SetNull(false);
            m_table->RetrieveData(quarn_uint16(1), m_valueData.Get(), quarn_signed_native(0),
                                  static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
            const void* bytes = m_valueData->GetBuffer();
            in_visit(((nullptr == bytes) || (0 == m_valueData->GetLength())) ? &s_empty : bytes,
                     m_valueData->GetLength());
        }
    }

    namespace
    {
        /// The trimmer of the argument's encoding when it is character data.
        Support::AutoPtr<Support::RightTrimmer> CharacterTrimmer(const ETHashAggregateFn* in_function)
        {
            Support::AutoPtr<Support::RightTrimmer> trimmer;
            const Support::SqlTypeMetadata* type = (nullptr == in_function) ? nullptr : in_function->GetArgumentMetadata();
            // For other types the trimmer stays null and Add leaves the bytes alone, so a number
            // or binary value ending in a blank's byte is not cut short.
            if ((nullptr != type) && type->IsAnyCharacterType())
            {
                Support::RightTrimmer::Create(trimmer, type->GetEncoding());
            }
            return trimmer;
        }
    }

    /// The value node through which the kept values reach the function.
    class ETDistinctAggregateFn::Feed final : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_OPERATION("GetChild"); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDistinctValue"); }
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        bool RetrieveData(ETDataRequest& io_request) override
        {
            // The updater pulls its argument through here, so m_value and m_length must be set
            // before each Update of the state.
            return io_request.SatisfyWith(m_value, m_length);
        }

        const void* m_value = nullptr;
        quarn_uint32 m_length = 0;
    };

    // The trimmer is built from m_function, as in_function has already been moved from; m_function
    // must therefore be declared before m_distinctValues. It may still be null at that point,
    // which CharacterTrimmer allows for, because the arguments are checked only in the body.
    ETDistinctAggregateFn::ETDistinctAggregateFn(Support::AutoPtr<ETHashAggregateFn> in_function,
                                                 Support::SharedPtr<ETValueExpr> in_operand,
                                                 Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                                                 const std::atomic<bool>* in_cancelFlag,
                                                 DSI::IMemoryContext* in_memoryContext) :
        m_function(std::move(in_function)),
        m_operand(std::move(in_operand)),
        m_distinctValues(std::move(in_sortKeyGetter), CharacterTrimmer(m_function.Get()), in_memoryContext, nullptr,
                         in_cancelFlag),
        m_feed(new Feed()),
        m_cancelFlag(in_cancelFlag),
        m_hasCachedValue(false)
    {
        Support::SharedPtr<ETValueExpr> feed(m_feed);
        if (!m_function || m_operand.IsNull() || (nullptr == m_function->GetArgumentMetadata()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_request = Support::MakeAutoPtr<ETDataRequest>(m_function->GetArgumentMetadata(), false);
        m_request->SetMaxSize(-1);
        m_stateManager.Reset(m_function->CreateStateManager());
        m_stateUpdater.Reset(m_function->CreateStateUpdater(feed));
        // Allocated as 64-bit words for alignment and zeroed, rounded up with one word to spare: a
        // state of 12 bytes gets 19 / 8 + 1 = 3 words, and a size of 0 still gets one.
        m_state.Reset(new quarn_uint64[(m_function->GetStateSize() + 7) / 8 + 1]());
        m_stateManager->InitializeState(m_state.Get());
    }

    ETDistinctAggregateFn::~ETDistinctAggregateFn()
    {
        m_stateUpdater.Reset();
        m_stateManager.Reset();
    }

    void ETDistinctAggregateFn::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDistinctAggrFn(this);
    }

    ETNode* ETDistinctAggregateFn::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETDistinctAggregateFn::GetLogString() const
    {
        return quarn_wstring(u"ETDistinctAggregateFn: ") + m_function->GetLogString();
    }

    void ETDistinctAggregateFn::Close()
    {
        m_operand->Close();
        Reset();
    }

    // Needed between groups: once a result has been read, Update asserts until this clears the
    // cached flag.
    void ETDistinctAggregateFn::Reset()
    {
        m_distinctValues.Reset();
        m_stateManager->ResetState(m_allocator, m_state.Get());
        m_hasCachedValue = false;
    }

    // Only gathers the operand's value for the current row; the wrapped function does not run
    // until the result is asked for.
    void ETDistinctAggregateFn::Update()
    {
        QUARN_ASSERT(!m_hasCachedValue);
        Support::SqlData* data = m_request->GetSqlData();
        // The request is reused for each row, so the null mark and offset left by the previous row
        // are cleared first.
        data->SetNull(false);
        m_request->SetOffset(0);
        m_operand->RetrieveData(*m_request);
        // NULLs do not take part: 3, NULL, 3, 5 leaves 3 and 5, and a sum over them gives 8.
        if (!data->IsNull())
        {
            m_distinctValues.Add(data->GetBuffer(), data->GetLength(),
                                 data->GetMetadata()->IsApproximateNumericType());
        }
    }

    // The first call after a Reset runs the wrapped function over the distinct values; later calls
    // read the finished state again without another pass.
    bool ETDistinctAggregateFn::RetrieveData(ETDataRequest& io_request)
    {
        if (!m_hasCachedValue)
        {
            if (nullptr != m_cancelFlag)
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            // If an earlier pass threw midway, the flag is still false and the state half filled;
            // starting afresh keeps values from being counted twice.
            m_stateManager->ResetState(m_allocator, m_state.Get());
            m_distinctValues.ForEachValue([this](const void* in_value, quarn_uint32 in_length) {
                m_feed->m_value = in_value;
                m_feed->m_length = in_length;
                m_stateUpdater->Update(m_allocator, m_state.Get());
            });
            // The pointer refers to memory of the store, which may change or go away after the
            // pass.
            m_feed->m_value = nullptr;
            m_hasCachedValue = true;
        }
        m_stateManager->RetrieveDataFromState(m_allocator, io_request, m_state.Get());
        return false;
    }
}
}
