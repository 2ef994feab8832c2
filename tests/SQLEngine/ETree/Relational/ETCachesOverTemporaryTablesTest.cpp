// The caches over executor temporary tables: the relation cache and the
// cache of a cached table swap their blocks out under a budget far below
// their rows, replay the same rows after every Reset, and give their memory
// back when they go.
#include <gtest/gtest.h>

#include <memory>

#include "RelationalTestSupport.h"
#include "../MemManager/MemoryContextTestSupport.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/ETree/ETSubQuery.h"
#include "SQLEngine/ETree/ETTable.h"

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
}
