// The stores of the execution tree count what they hold against the memory
// manager's budget and spill past it: the distinct values of a DISTINCT
// aggregate go to a sorted table, told apart as in memory; the groups of a
// hash aggregation go to their flush file; a full outer join's copy of its
// input swaps blocks out (the caches of sub-queries and cached tables:
// ETCachesOverTemporaryTablesTest). Each gives its memory back when cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../Relational/RelationalTestSupport.h"
#include "MemoryContextTestSupport.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"
#include "SQLEngine/ETree/MemManager/ETMemoryReservation.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/JoinUnit.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace QuarnStoreBudgetTest
{
namespace
{
    using namespace QuarnRelationalTest;

    const quarn_uint64 MIB = 1048576ULL;

    using QuarnMemoryTest::TestContext;

    DSI::MemoryManagerSettings Budget(quarn_uint64 in_bytes)
    {
        DSI::MemoryManagerSettings settings;
        settings.m_maximumMemorySize = in_bytes;
        settings.m_lowMemoryThreshold = in_bytes;
        return settings;
    }

    /// The diagnostic state of the error the call raises (DIAG_INVALID when none).
    Support::DiagState StateOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            return e.GetDiagState();
        }
        return Support::DIAG_INVALID;
    }

    class ETStoreBudgetTest : public ::testing::Test
    {
    protected:
        void TearDown() override { m_manager.CleanupMemoryRecords(&m_context); }

        TypeFactoryGuard m_types;
        TestContext m_context;
        DSI::MemoryManager m_manager{Budget(2 * MIB)};
    };

    TEST_F(ETStoreBudgetTest, AReservationCountsInChunksAndOutsideAStatementCountsNothing)
    {
        ETMemoryReservation reservation(&m_context, &m_manager);
        reservation.Take(10);
        EXPECT_EQ(ETMemoryReservation::CHUNK_BYTES, m_manager.GetQueryMemoryUsage(&m_context));
        reservation.Take(ETMemoryReservation::CHUNK_BYTES);
        EXPECT_EQ(2 * ETMemoryReservation::CHUNK_BYTES, m_manager.GetQueryMemoryUsage(&m_context));
        // A take the budget refuses leaves the count as it was.
        EXPECT_EQ(Support::DIAG_MEM_ALLOC_ERR, StateOf([&] { reservation.Take(MIB); }));
        EXPECT_EQ(10 + ETMemoryReservation::CHUNK_BYTES, reservation.GetHeld());
        reservation.Give(ETMemoryReservation::CHUNK_BYTES);
        reservation.Take(ETMemoryReservation::CHUNK_BYTES);
        reservation.Clear();
        EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize());

        ETMemoryReservation uncounted(nullptr, &m_manager);
        uncounted.Take(100 * MIB);
        EXPECT_EQ(100 * MIB, uncounted.GetHeld());
        EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize());
    }

    std::string CaselessText(std::string in_text)
    {
        for (char& c : in_text)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return in_text;
    }

    /// Keys of ASCII text that tell no case apart, as a collation may.
    class CaselessKeys : public Support::ISortKeyGetter
    {
    public:
        quarn_size_t GetSortKey(const void* in_value, quarn_size_t in_valueLength, quarn_uint8* out_key,
                                quarn_size_t in_keyLength) override
        {
            const quarn_size_t length = std::min(in_valueLength, in_keyLength);
            for (quarn_size_t i = 0; i < length; ++i)
            {
                out_key[i] = static_cast<quarn_uint8>(std::tolower(static_cast<const unsigned char*>(in_value)[i]));
            }
            return length;
        }
        quarn_size_t GetSortKeyLength(const void*, quarn_size_t in_valueLength) override { return in_valueLength; }
    };

    /// The values the store hands over, in order, as texts.
    std::vector<std::string> ValuesOf(ETDistinctValueStore& io_store)
    {
        std::vector<std::string> out;
        io_store.ForEachValue([&](const void* in_value, quarn_uint32 in_length) {
            out.emplace_back(static_cast<const char*>(in_value), in_length);
        });
        return out;
    }

    TEST_F(ETStoreBudgetTest, DistinctValuesGoToASortedTableAndAreToldApartAsInMemory)
    {
        // A limit of one byte sends every value gathered to the table before
        // the next: the table must tell values apart exactly as the set in
        // memory does (collation keys, trailing blanks, -0 and 0), and hand
        // them over in the same order.
        const double zero = 0.0;
        const double negativeZero = -0.0;
        const double half = 0.5;
        const auto text = [](const char* in_text) { return std::string(in_text); };
        const auto number = [](const double& in_value) {
            return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
        };
        struct Case
        {
            const char* m_name;
            bool m_caseless;
            bool m_trimmed;
            bool m_approximate;
            std::vector<std::string> m_values;
            size_t m_distinct;
        };
        const std::vector<Case> cases = {
            {"collation keys", true, false, false, {text("Pear"), text("apple"), text("PEAR"), text("Apple"), text("fig")}, 3},
            {"trailing blanks", false, true, false, {text("a  "), text("a"), text(""), text("b "), text("  "), text("b")}, 3},
            {"-0 and 0", false, false, true, {number(negativeZero), number(half), number(zero), number(half)}, 2},
            {"bytes", false, false, false, {text("\xff"), text("a"), text("ab"), text("a"), text("")}, 4},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            std::vector<std::string> inMemory;
            std::vector<std::string> spilled;
            for (const quarn_uint64 limit : {ETDistinctValueStore::MEMORY_LIMIT_BYTES, quarn_uint64(1)})
            {
                Support::AutoPtr<Support::RightTrimmer> trimmer;
                if (c.m_trimmed)
                {
                    Support::RightTrimmer::Create(trimmer, Support::ENC_UTF8);
                }
                Support::AutoPtr<Support::ISortKeyGetter> keys;
                if (c.m_caseless)
                {
                    keys.Reset(new CaselessKeys());
                }
                ETDistinctValueStore store(std::move(keys), std::move(trimmer), &m_context, &m_manager, nullptr, limit);
                for (const std::string& value : c.m_values)
                {
                    store.Add(value.data(), static_cast<quarn_uint32>(value.size()), c.m_approximate);
                }
                EXPECT_EQ(1 == limit, store.IsSpilled());
                (1 == limit ? spilled : inMemory) = ValuesOf(store);
            }
            EXPECT_EQ(c.m_distinct, inMemory.size());
            EXPECT_EQ(inMemory.size(), spilled.size());
            // The value kept of equal ones may differ; their keys do not.
            for (size_t i = 0; (i < inMemory.size()) && (i < spilled.size()); ++i)
            {
                if (c.m_caseless)
                {
                    EXPECT_EQ(CaselessText(inMemory[i]), CaselessText(spilled[i])) << i;
                }
                else if (c.m_approximate)
                {
                    EXPECT_EQ(*reinterpret_cast<const double*>(inMemory[i].data()),
                              *reinterpret_cast<const double*>(spilled[i].data())) << i;
                }
                else
                {
                    EXPECT_EQ(inMemory[i], spilled[i]) << i;
                }
            }
        }
        EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize()) << "the stores give their memory back";
    }

    TEST_F(ETStoreBudgetTest, DistinctValuesAndHashGroupsSpillWithinTheBudget)
    {
        // 100,000 distinct keys: over the 2 MiB budget as groups and as
        // distinct values alike; both spill.
        const quarn_int64 ROWS = 100000;
        ETTable big(MakeTable(4, ROWS), false);
        big.Open(ETRelationalExpr::Context());

        Support::SharedPtr<ETHashAggrFnWrapper> count(new ETHashAggrFnWrapper(
            Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), Support::SharedPtr<ETValueExpr>()));
        const std::vector<ETHashAggrFnWrapper*> aggregates{count.Get()};
        {
            // Each value twice, the second time after the first went to the
            // table: all come out once, in order.
            ETDistinctValueStore values(Support::AutoPtr<Support::ISortKeyGetter>(),
                                        Support::AutoPtr<Support::RightTrimmer>(), &m_context, &m_manager);
            for (int pass = 0; pass < 2; ++pass)
            {
                for (quarn_int64 v = 0; v < ROWS; ++v)
                {
                    const quarn_int64 bigEndian = static_cast<quarn_int64>(__builtin_bswap64(static_cast<quarn_uint64>(v)));
                    values.Add(&bigEndian, sizeof(bigEndian), false);
                    ASSERT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);
                }
            }
            EXPECT_TRUE(values.IsSpilled());
            EXPECT_LE(values.GetHeldBytes(), ETDistinctValueStore::MEMORY_LIMIT_BYTES);
            quarn_int64 expected = 0;
            bool ordered = true;
            values.ForEachValue([&](const void* in_value, quarn_uint32 in_length) {
                quarn_uint64 bigEndian = 0;
                ordered = ordered && (sizeof(bigEndian) == in_length);
                std::memcpy(&bigEndian, in_value, sizeof(bigEndian));
                ordered = ordered && (expected == static_cast<quarn_int64>(__builtin_bswap64(bigEndian)));
                ++expected;
            });
            EXPECT_TRUE(ordered);
            EXPECT_EQ(ROWS, expected);
            EXPECT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);
            values.Reset();
            EXPECT_EQ(0u, values.GetHeldBytes());
            EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize()) << "a cleared store gives its memory back";
        }

        // The hash groups: all 100,000 come out once, within the budget.
        {
            big.Reset();
            ETHashAggWrapperFixedLengAggState groups(1, 1, big.GetColumns(), nullptr, &big, &aggregates, &m_context,
                                                     &m_manager);
            quarn_uint32 groupCount = 0;
            while (groups.MoveToNextRow())
            {
                ++groupCount;
                EXPECT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);
            }
            EXPECT_EQ(static_cast<quarn_uint32>(ROWS), groupCount);
            EXPECT_TRUE(groups.GetHashMap().IsFlushed());
        }
        EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize()) << "the map gives its memory back";
        big.Close();

        // 1,000 groups fit, each counted once.
        ETTable small(MakeTable(4, 1000), false);
        small.Open(ETRelationalExpr::Context());
        ETHashAggWrapperFixedLengAggState fits(1, 1, small.GetColumns(), nullptr, &small, &aggregates, &m_context, &m_manager);
        quarn_uint32 seen = 0;
        while (fits.MoveToNextRow())
        {
            ++seen;
        }
        EXPECT_EQ(1000u, seen);
        EXPECT_GT(m_manager.GetAllocatedMemorySize(), 0u);
    }

    TEST_F(ETStoreBudgetTest, AFullOuterJoinsCopyOfItsInputSpillsWithinTheBudgetAndKeepsEveryRow)
    {
        // 100,000 rows of 4 BIGINT columns, some 4.8 MB as copied rows: over
        // the 2 MiB budget, so the copy must swap blocks out to finish.
        const quarn_int64 ROWS = 100000;
        ETTable big(MakeTable(4, ROWS), false);
        {
            RelationWrapperJoinUnit copy(nullptr, nullptr, &big, true, &m_context.m_canceled, &m_context, &m_manager);
            copy.Open();
            EXPECT_EQ(static_cast<quarn_uint64>(ROWS), copy.GetCopiedRowCount());
            EXPECT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);

            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
            ETDataRequest request(type.Get(), false);
            const auto valueOf = [&](quarn_uint16 in_column) {
                copy.RetrieveData(in_column, request);
                return *static_cast<const quarn_int64*>(request.GetSqlData()->GetBuffer());
            };
            // Two passes, as a join makes them: the first matches every
            // seventh row, the second reads the rows back with their bits.
            quarn_int64 row = 0;
            for (; copy.MoveToNextRow(); ++row)
            {
                ASSERT_EQ(row * 10 + 3, valueOf(3)) << "row " << row;
                if (0 == row % 7)
                {
                    copy.Match();
                }
            }
            EXPECT_EQ(ROWS, row);
            copy.ResetRelation();
            quarn_int64 unmatched = 0;
            for (row = 0; copy.MoveToNextRow(); ++row)
            {
                ASSERT_EQ(row * 10, valueOf(0)) << "row " << row;
                ASSERT_EQ(row * 10 + 2, valueOf(2)) << "row " << row;
                ASSERT_EQ(0 != row % 7, copy.IsCurRowUnmatched()) << "row " << row;
                unmatched += copy.IsCurRowUnmatched() ? 1 : 0;
            }
            EXPECT_EQ(ROWS, row);
            EXPECT_EQ(ROWS - (ROWS + 6) / 7, unmatched);
            EXPECT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);
            copy.Close();
            EXPECT_EQ(0u, copy.GetCopiedRowCount());
        }
        EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize()) << "a closed copy gives its memory back";
    }
}
}
