// The caches over executor temporary tables: the relation cache and the
// cache of a cached table swap their blocks out under a budget far below
// their rows, replay the same rows after every Reset, and give their memory
// back when they go.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "RelationalTestSupport.h"
#include "../MemManager/MemoryContextTestSupport.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETTemporaryTableCache.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace QuarnRelationalCacheTest
{
namespace
{
    using namespace QuarnRelationalTest;

    const quarn_uint64 MIB = 1048576ULL;

    Support::AutoPtr<DSI::DSIResultSetColumns> CopyOf(DSI::IColumns* in_columns)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 i = 0; i < in_columns->GetColumnCount(); ++i)
        {
            DSI::IColumn* column = in_columns->GetColumn(i);
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(column->GetMetadata()->Clone()),
                Support::AutoPtr<DSI::DSIColumnMetadata>(column->GetColumnMetadata()->Clone()))));
        }
        return columns;
    }

    /// Reads every row of the cache from its start; false at the first
    /// value that is not row * 10 + column, or a row count other than in_rows.
    bool ReplaysTheTable(ETRelationalCache& io_cache, quarn_int64 in_rows, quarn_uint16 in_columns)
    {
        std::vector<ETDataRequest> requests;
        for (quarn_uint16 c = 0; c < in_columns; ++c)
        {
            requests.emplace_back(io_cache.GetColumn(c)->GetMetadata(), false);
        }
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        quarn_int64 row = 0;
        for (; io_cache.Move(next); ++row)
        {
            for (quarn_uint16 c = 0; c < in_columns; ++c)
            {
                io_cache.RetrieveData(c, requests[c]);
                if (requests[c].GetSqlData()->IsNull() || (BigIntOf(requests[c].GetSqlData()) != row * 10 + c))
                {
                    ADD_FAILURE() << "row " << row << " column " << c;
                    return false;
                }
            }
        }
        EXPECT_EQ(in_rows, row);
        return in_rows == row;
    }
}

TEST(ETCachesOverTemporaryTablesTest, ACacheOverASmallBudgetSwapsOutAndReplaysTheSameRowsAfterEveryReset)
{
    TypeFactoryGuard types;
    // 100,000 rows of 4 BIGINT columns take some 4.8 MiB in raw rows.
    const quarn_int64 ROWS = 100000;
    for (const bool compress : {false, true})
    {
        SCOPED_TRACE(compress);
        DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(2 * MIB));
        Support::SharedPtr<FakeTable> table = MakeTable(4, ROWS);
        Support::AutoPtr<ETRelationalExpr> operand(new ETTable(table, false));
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = CopyOf(operand->GetColumns());
        {
            ETRelationalCache cache(std::move(operand), std::move(columns), nullptr, compress, &manager);
            cache.Open(ETRelationalExpr::Context());
            quarn_uint64 count = 0;
            ASSERT_TRUE(cache.GetRowCount(count));
            EXPECT_EQ(static_cast<quarn_uint64>(ROWS), count);
            EXPECT_LE(manager.GetAllocatedMemorySize(), 2 * MIB);
            EXPECT_TRUE(ReplaysTheTable(cache, ROWS, 4));
            const quarn_int64 retrievals = table->m_retrievals;
            for (int pass = 0; pass < 2; ++pass)
            {
                cache.Reset();
                EXPECT_TRUE(ReplaysTheTable(cache, ROWS, 4)) << pass;
            }
            // The replays come from the cache, not from the table.
            EXPECT_EQ(retrievals, table->m_retrievals);
            EXPECT_LE(manager.GetAllocatedMemorySize(), 2 * MIB);

            // Closed, the next Open reads the table again.
            cache.Close();
            cache.Open(ETRelationalExpr::Context());
            EXPECT_TRUE(ReplaysTheTable(cache, ROWS, 4));
            EXPECT_GT(table->m_retrievals, retrievals);
        }
        EXPECT_EQ(0u, manager.GetAllocatedMemorySize()) << "a cache gone gives its memory back";
    }
}

namespace
{
    /// A table that cancels the statement when it is moved to row m_cancelAt.
    class CancelingTable : public QuarnRelationalTest::FakeTable
    {
    public:
        CancelingTable(quarn_uint16 in_columns, quarn_int64 in_rows, std::atomic<bool>* in_flag, quarn_int64 in_cancelAt) :
            FakeTable(in_columns, in_rows), m_flag(in_flag), m_cancelAt(in_cancelAt)
        {
        }

    protected:
        bool MoveToNextRow() override
        {
            const bool moved = FakeTable::MoveToNextRow();
            if (m_moves == m_cancelAt)
            {
                *m_flag = true;
            }
            return moved;
        }

    private:
        std::atomic<bool>* m_flag;
        quarn_int64 m_cancelAt;
    };
}

// The cached table's own cache, read part of the way and then to its end:
// a Reset pass reads the cache only, and a bookmark lands on its row.
TEST(ETCachesOverTemporaryTablesTest, ACachedTableReplaysItsRowsFromItsTemporaryTable)
{
    TypeFactoryGuard types;
    // Two BIGINT columns cached: some 87,000 rows fill a 2 MiB block.
    const quarn_int64 ROWS = 200000;
    Support::SharedPtr<FakeTable> data = MakeTable(3, ROWS);
    data->SetDataNeeded(1, false);
    ETCachedTable table(nullptr, data, false, false);
    ASSERT_TRUE(table.IsCaching());
    table.Open(ETRelationalExpr::Context());
    Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
    ETDataRequest request(type.Get(), false);
    std::vector<quarn_uint8> bookmark(4);
    for (quarn_int64 row = 0; row < 10; ++row)
    {
        ASSERT_TRUE(table.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        if (7 == row)
        {
            table.GetBookmark(bookmark.data());
        }
    }
    // Only the first block of rows was fetched.
    EXPECT_LT(data->m_moves, ROWS);
    table.Reset();
    std::vector<quarn_int64> expected;
    for (quarn_int64 row = 0; row < ROWS; ++row)
    {
        expected.push_back(row * 10 + 2);
    }
    EXPECT_EQ(expected, ReadColumn(table, 2));
    const quarn_int64 moves = data->m_moves;
    table.Reset();
    EXPECT_EQ(expected, ReadColumn(table, 2));
    EXPECT_EQ(moves, data->m_moves);
    table.GotoBookmark(bookmark.data());
    table.RetrieveData(0, request);
    EXPECT_EQ(70, BigIntOf(request.GetSqlData()));
    table.Close();
}

TEST(ETCachesOverTemporaryTablesTest, ATableCacheOverASmallBudgetSwapsOutAndStopsAtACancel)
{
    TypeFactoryGuard types;
    // The cache's blocks are 2 MiB: three of them fit the budget, 300,000
    // rows of 4 BIGINT columns (some 14 MiB) do not.
    const quarn_int64 ROWS = 300000;
    const quarn_uint64 BUDGET = 6 * MIB;
    DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(BUDGET));
    QuarnMemoryTest::TestContext context;
    Support::SharedPtr<FakeTable> data = MakeTable(4, ROWS);
    ETTable reader(data, false);
    Support::AutoPtr<DSI::DSIResultSetColumns> columns = CopyOf(reader.GetColumns());
    {
        ETTemporaryTableCache cache(nullptr, &context, columns.Get(), &reader, false, &context.m_canceled, &manager);
        for (quarn_uint16 c = 0; c < 4; ++c)
        {
            cache.SetMappedIndex(c, c);
        }
        while (cache.Fill())
        {
        }
        EXPECT_EQ(static_cast<quarn_uint64>(ROWS), cache.GetRowCount());
        EXPECT_LE(manager.GetQueryMemoryUsage(&context), BUDGET);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        Support::AutoPtr<Support::SqlData> value(Support::SqlDataFactory().CreateNewSqlData(type.Get()).Detach());
        for (const quarn_int64 row : {ROWS - 1, quarn_int64(0), ROWS / 2, quarn_int64(1)})
        {
            ASSERT_TRUE(cache.Move(4, static_cast<quarn_signed_native>(row)));
            cache.RetrieveData(3, value.Get(), 0, static_cast<quarn_unsigned_native>(-1));
            EXPECT_EQ(row * 10 + 3, BigIntOf(value.Get())) << row;
        }
        EXPECT_FALSE(cache.Move(4, static_cast<quarn_signed_native>(ROWS)));
        EXPECT_FALSE(cache.Move(4, -1));
    }
    EXPECT_EQ(0u, manager.GetQueryMemoryUsage(&context));

    // A statement canceled while a block is read stops before the next row;
    // the rows read so far stay whole.
    reader.Close();
    {
        Support::SharedPtr<CancelingTable> again(new CancelingTable(4, ROWS, &context.m_canceled, 100));
        ETTable second(again, false);
        ETTemporaryTableCache cache(nullptr, &context, columns.Get(), &second, false, &context.m_canceled, &manager);
        try
        {
            cache.Fill();
            ADD_FAILURE() << "no error";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(Support::DIAG_OPER_CANCELED, e.GetDiagState());
        }
        EXPECT_EQ(100u, cache.GetRowCount());
        EXPECT_EQ(100, again->m_moves);
        context.m_canceled = false;
        second.Close();
    }
    manager.CleanupMemoryRecords(&context);
}
}
