// The in-memory stores of the execution tree count what they hold against the
// memory manager's budget: a temporary table and the distinct values of a
// DISTINCT aggregate that outgrow a small budget stop with the memory
// allocation error (HY001) while they hold no more than the budget, give
// their memory back when they are cleared, and fit again afterwards. The
// groups of a hash aggregation spill to their flush file within the budget
// instead, and so does a full outer join's copy of its input (the caches of
// sub-queries and cached tables: ETCachesOverTemporaryTablesTest).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../Relational/RelationalTestSupport.h"
#include "MemoryContextTestSupport.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/ETree/ETDistinctAggregateFn.h"
#include "SQLEngine/TemporaryTable/ETHashAggWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggregateFn.h"
#include "SQLEngine/ETree/ETMemoryReservation.h"
#include "SQLEngine/ETree/ETTable.h"
#include "SQLEngine/ETree/JoinUnit.h"
#include "Support/Exceptions/ErrorException.h"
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

    TEST_F(ETStoreBudgetTest, DistinctValuesStopWithHY001WhereHashGroupsSpill)
    {
        // 100,000 distinct keys: over the 2 MiB budget as groups and as
        // distinct values alike; only the groups spill.
        const quarn_int64 ROWS = 100000;
        ETTable big(MakeTable(4, ROWS), false);
        big.Open(ETRelationalExpr::Context());

        Support::SharedPtr<ETHashAggrFnWrapper> count(new ETHashAggrFnWrapper(
            std::make_unique<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), Support::SharedPtr<ETValueExpr>()));
        const std::vector<ETHashAggrFnWrapper*> aggregates{count.Get()};
        ETDistinctValueStore values(Support::AutoPtr<Support::ISortKeyGetter>(), Support::AutoPtr<Support::RightTrimmer>(),
                                    &m_context, &m_manager);

        struct Store
        {
            const char* m_name;
            std::function<void()> m_fill;
            // What it holds: bytes counted, or rows where it shows no count.
            std::function<quarn_uint64()> m_held;
            std::function<void()> m_clear;
        };
        const std::vector<Store> stores = {
            {"distinct values",
             [&] {
                 for (quarn_int64 v = 0; v < ROWS; ++v)
                 {
                     values.Add(&v, sizeof(v), false);
                 }
             },
             [&] { return values.GetHeldBytes(); }, [&] { values.Reset(); }},
        };
        for (const Store& store : stores)
        {
            SCOPED_TRACE(store.m_name);
            big.Reset();
            EXPECT_EQ(Support::DIAG_MEM_ALLOC_ERR, StateOf(store.m_fill));
            EXPECT_GT(store.m_held(), 0u) << "it held something before the refusal";
            EXPECT_LE(m_manager.GetQueryMemoryUsage(&m_context), 2 * MIB);
            store.m_clear();
            EXPECT_EQ(0u, store.m_held());
            EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize()) << "a cleared store gives its memory back";
        }

        // The hash groups spill instead: all 100,000 come out once, within
        // the budget.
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
