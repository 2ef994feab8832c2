// Sub-queries: the relation cache reads its operand once and replays the rows
// (long values whole, NULLs kept) after every Reset; the sub-query wrapper
// runs a correlated operand again on Reset and supplies NULLs off its rows;
// a sub-query used as a value gives its one value, NULL, or the error of a
// second row at the moment its mode says.
#include "../ETPredicateTestSupport.h"

#include <atomic>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"
#include "Support/AutoPtr.h"

namespace QuarnETreeTest
{
namespace
{
    /// One column of the type, for the cache's column list.
    Support::AutoPtr<DSI::DSIResultSetColumns> ColumnsOf(Support::SqlTypeMetadata* in_type)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
            Support::AutoPtr<Support::SqlTypeMetadata>(in_type->Clone()),
            Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        return columns;
    }

    /// Rows of VARCHAR cells that deliver themselves in pieces as a long
    /// column does: at most m_piece bytes per call, from the request's offset.
    class PiecewiseRows : public ScriptedRows
    {
    public:
        using ScriptedRows::ScriptedRows;
        bool RetrieveData(quarn_uint16, ETDataRequest& io_request) override
        {
            ++m_retrieves;
            const Bytes& cell = m_rows.at(static_cast<std::size_t>(m_position));
            if (!cell)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            const std::size_t offset = std::min<std::size_t>(static_cast<std::size_t>(io_request.GetOffset()), cell->size());
            std::size_t length = cell->size() - offset;
            const bool cut = (io_request.GetMaxSize() >= 0) && (length > static_cast<std::size_t>(io_request.GetMaxSize()));
            length = cut ? static_cast<std::size_t>(io_request.GetMaxSize()) : length;
            PutValue(io_request.GetSqlData(), cell->substr(offset, length));
            return cut;
        }
    };

    /// Rows that start again from the first when opened again, as a table does.
    class RerunnableRows : public ScriptedRows
    {
    public:
        using ScriptedRows::ScriptedRows;
        static Support::AutoPtr<ETRelationalExpr> Make(std::vector<Bytes> in_rows, RerunnableRows** out_stub)
        {
            *out_stub = new RerunnableRows(std::move(in_rows));
            return Support::AutoPtr<ETRelationalExpr>(*out_stub);
        }
        void Open(const Context& in_context) override
        {
            ScriptedRows::Open(in_context);
            m_position = -1;
        }
    };

    /// Rows that cancel the statement when the reader moves to row m_cancelAt.
    class CancelingRows : public ScriptedRows
    {
    public:
        CancelingRows(std::vector<Bytes> in_rows, std::atomic<bool>* in_flag, int in_cancelAt) :
            ScriptedRows(std::move(in_rows)), m_flag(in_flag), m_cancelAt(in_cancelAt)
        {
        }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override
        {
            const bool moved = ScriptedRows::DoMove(in_request);
            if (m_moves == m_cancelAt)
            {
                *m_flag = true;
            }
            return moved;
        }

    private:
        std::atomic<bool>* m_flag;
        int m_cancelAt;
    };

    std::vector<Bytes> ReadAll(ETRelationalExpr& io_relation, Support::SqlTypeMetadata* in_type)
    {
        ETDataRequest request(in_type, false);
        request.SetMaxSize(-1);
        std::vector<Bytes> rows;
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        while (io_relation.Move(next))
        {
            request.GetSqlData()->SetNull(false);
            io_relation.RetrieveData(0, request);
            const Support::SqlData* data = request.GetSqlData();
            rows.push_back(data->IsNull() ? NUL
                                          : Bytes(std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength())));
        }
        return rows;
    }

    class ETSubQueryTest : public PredicateTest
    {
    protected:
        Support::AutoPtr<Support::SqlTypeMetadata> m_int = Type(SQL_INTEGER);
        Support::AutoPtr<Support::SqlTypeMetadata> m_text = Type(SQL_VARCHAR);
        MemScopeManager m_scope{std::vector<MemManagerConsumer*>(), std::vector<Support::AutoPtr<MemScopeManager>>()};
    };

    TEST_F(ETSubQueryTest, TheCacheReadsItsOperandOnceAndReplaysTheRowsUntilClosed)
    {
        ScriptedRows* rows = nullptr;
        ETRelationalCache cache(ScriptedRows::Make({Int(1), NUL, Int(3)}, &rows), ColumnsOf(m_int.Get()), nullptr, false);
        EXPECT_FALSE(cache.IsOpen());
        cache.Open(ETRelationalExpr::Context::WithRowLimit(DSI::DSI_FORWARD_ONLY, 1));
        // The operand is read whole, whatever limit the reader has.
        EXPECT_EQ(1, rows->m_opens);
        EXPECT_FALSE(rows->m_context.HasRowLimit());
        EXPECT_EQ(3, rows->m_retrieves);
        quarn_uint64 count = 0;
        ASSERT_TRUE(cache.GetRowCount(count));
        EXPECT_EQ(3u, count);

        const std::vector<Bytes> expected{Int(1), NUL, Int(3)};
        EXPECT_EQ(expected, ReadAll(cache, m_int.Get()));
        cache.Reset();
        EXPECT_EQ(expected, ReadAll(cache, m_int.Get()));
        // A later Open (an EXISTS opened again) keeps the rows too.
        cache.Open(ETRelationalExpr::Context());
        EXPECT_EQ(expected, ReadAll(cache, m_int.Get()));
        EXPECT_EQ(1, rows->m_opens);
        EXPECT_EQ(3, rows->m_retrieves);

        // After Close the next Open reads the operand again.
        cache.Close();
        EXPECT_FALSE(cache.IsOpen());
        EXPECT_FALSE(cache.GetRowCount(count));
        rows->m_rows = {Int(7)};
        cache.Open(ETRelationalExpr::Context());
        EXPECT_EQ(2, rows->m_opens);
        EXPECT_EQ(std::vector<Bytes>{Int(7)}, ReadAll(cache, m_int.Get()));
    }

    TEST_F(ETSubQueryTest, TheFirstMoveAfterResetGoesToTheFirstRowWhateverIsAsked)
    {
        ETRelationalCache cache(ScriptedRows::Make({Int(1), Int(2), Int(3)}), ColumnsOf(m_int.Get()), nullptr, false);
        cache.Open(ETRelationalExpr::Context());
        ETDataRequest request(m_int.Get(), false);
        ETMoveRequest absolute;
        absolute.m_direction = 4;
        absolute.m_offset = 2;
        // An absolute move of a rewound cache lands on the first row.
        ASSERT_TRUE(cache.Move(absolute));
        cache.RetrieveData(0, request);
        EXPECT_EQ(1, *static_cast<int*>(request.GetSqlData()->GetBuffer()));
        ASSERT_TRUE(cache.Move(absolute));
        cache.RetrieveData(0, request);
        EXPECT_EQ(3, *static_cast<int*>(request.GetSqlData()->GetBuffer()));
        absolute.m_offset = 3;
        EXPECT_FALSE(cache.Move(absolute));
        // Off the rows a read is refused, not served from a stale row.
        EXPECT_EQ("RetrieveData", RefusedOperation([&] { cache.RetrieveData(0, request); }));
    }

    TEST_F(ETSubQueryTest, LongValuesAreCachedWholeAndReadBackInPieces)
    {
        const std::string longText(200000, 'x');
        PiecewiseRows* rows = new PiecewiseRows({Bytes(longText + "end"), Bytes(std::string()), NUL});
        ETRelationalCache cache(Support::AutoPtr<ETRelationalExpr>(rows), ColumnsOf(m_text.Get()), nullptr, false);
        cache.Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<Bytes>{Bytes(longText + "end"), Bytes(std::string()), NUL}), ReadAll(cache, m_text.Get()));

        cache.Reset();
        ETDataRequest request(m_text.Get(), false);
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        ASSERT_TRUE(cache.Move(next));
        request.SetOffset(static_cast<quarn_int64>(longText.size()) - 2);
        request.SetMaxSize(3);
        EXPECT_TRUE(cache.RetrieveData(0, request));
        EXPECT_EQ("xxe", std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()), 3));
        request.SetOffset(static_cast<quarn_int64>(longText.size()) + 1);
        EXPECT_FALSE(cache.RetrieveData(0, request));
        EXPECT_EQ("nd", std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                    request.GetSqlData()->GetLength()));
    }

    TEST_F(ETSubQueryTest, ACanceledStatementStopsTheFillAtARowBoundary)
    {
        // The statement is canceled while the second row is read: the fill
        // the cache runs ends before the third, with the rows read so far.
        std::atomic<bool> canceled{false};
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = ColumnsOf(m_int.Get());
        ETStandaloneMemoryContext context;
        Support::AutoPtr<ETTemporaryTable> table = ETRelationalRetriever::CreateTable(
            nullptr, &context, columns.Get(), nullptr, false, 16384, 4, 1, true);
        CancelingRows rows({Int(1), Int(2), Int(3)}, &canceled, 2);
        rows.Open(ETRelationalExpr::Context());
        EXPECT_THROW(ETRelationalRetriever::RetrieveAll(columns.Get(), &rows, table.Get(), &canceled),
                     QRSqlEngineException);
        EXPECT_EQ(2, rows.m_moves);
        EXPECT_EQ(2u, table->GetRowCount());
        canceled = false;
        ETRelationalRetriever::RetrieveAll(columns.Get(), &rows, table.Get(), &canceled);
        EXPECT_EQ(3u, table->GetRowCount());
        table.Reset();
        DSI::MemoryManager::GetInstance()->CleanupMemoryRecords(&context);
    }

    TEST_F(ETSubQueryTest, ANullSupplyingSubQueryReadsNullOffItsRows)
    {
        ETSubQuery subQuery(ScriptedRows::Make({Int(5)}), false, true, false, nullptr);
        subQuery.Open(ETRelationalExpr::Context());
        ETDataRequest request(m_int.Get(), false);
        // Before the first row, and after the last, every column reads NULL.
        request.GetSqlData()->SetNull(false);
        EXPECT_FALSE(subQuery.RetrieveData(0, request));
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        EXPECT_FALSE(subQuery.MarkCell(0));
        EXPECT_THROW(subQuery.RetrieveData(1, request), QRInvalidArgumentException);
        EXPECT_EQ(std::vector<Bytes>{Int(5)}, ReadAll(subQuery, m_int.Get()));
        request.GetSqlData()->SetNull(false);
        subQuery.RetrieveData(0, request);
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        EXPECT_FALSE(subQuery.IsOffsetSupported());
    }

    TEST_F(ETSubQueryTest, AScopedSubQueryRunsItsOperandAgainOnEveryReset)
    {
        RerunnableRows* rows = nullptr;
        ETSubQuery subQuery(RerunnableRows::Make({Int(1), Int(2)}, &rows), true, false, false, &m_scope);
        // The whole operand subtree is marked for repeated opening.
        EXPECT_TRUE(rows->IsMarked());
        // Open leaves the operand for the first Reset; the node counts as open.
        subQuery.Open(ETRelationalExpr::Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
        EXPECT_EQ(0, rows->m_opens);
        EXPECT_TRUE(subQuery.IsOpen());
        for (int run = 1; run <= 3; ++run)
        {
            subQuery.Reset();
            EXPECT_EQ(run, rows->m_opens);
            EXPECT_EQ(run - 1, rows->m_closes);
            EXPECT_EQ((std::vector<Bytes>{Int(1), Int(2)}), ReadAll(subQuery, m_int.Get()));
        }
        subQuery.Close();
        EXPECT_EQ(3, rows->m_closes);

        // A move before any Reset runs the operand rather than failing.
        ETSubQuery unreset(RerunnableRows::Make({Int(4)}, &rows), true, false, false, &m_scope);
        unreset.Open(ETRelationalExpr::Context());
        EXPECT_EQ(std::vector<Bytes>{Int(4)}, ReadAll(unreset, m_int.Get()));

        // Open-now opens at Open, as a derived table in FROM is read.
        ETSubQuery openNow(RerunnableRows::Make({Int(6)}, &rows), true, false, true, &m_scope);
        openNow.Open(ETRelationalExpr::Context());
        EXPECT_EQ(1, rows->m_opens);
    }

    TEST_F(ETSubQueryTest, AValueSubQueryGivesItsValueNullOrTheErrorOfASecondRow)
    {
        struct Case
        {
            std::vector<Bytes> m_rows;
            Bytes m_expected;
            bool m_fails;
        };
        const Case cases[] = {{{Int(42)}, Int(42), false}, {{}, NUL, false}, {{NUL}, NUL, false}, {{Int(1), Int(2)}, NUL, true}};
        for (const Case& test : cases)
        {
            ScriptedRows* rows = nullptr;
            ETValueSubQuery value(ScriptedRows::Make(test.m_rows, &rows), m_int.Get(), false, nullptr);
            if (test.m_fails)
            {
                // Uncorrelated, the second row fails the Open, before any outer row.
                EXPECT_THROW(value.Open(), QRSqlErrorException);
                continue;
            }
            value.Open();
            ETDataRequest request(m_int.Get(), false);
            for (int row = 0; row < 3; ++row)
            {
                request.GetSqlData()->SetNull(false);
                EXPECT_FALSE(value.RetrieveData(request));
                ASSERT_EQ(!test.m_expected, request.GetSqlData()->IsNull());
                if (test.m_expected)
                {
                    EXPECT_EQ(*test.m_expected, std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()), 4));
                }
            }
            // Computed once per Open, not per row.
            EXPECT_EQ(1, rows->m_opens);
            EXPECT_FALSE(value.MarkCell());
        }
    }

    TEST_F(ETSubQueryTest, ACorrelatedValueSubQueryRunsForEveryRowAndIsNeverConstant)
    {
        RerunnableRows* rows = nullptr;
        ETValueSubQuery value(RerunnableRows::Make({Int(1)}, &rows), m_int.Get(), true, &m_scope);
        EXPECT_TRUE(rows->IsMarked());
        EXPECT_FALSE(value.IsConstant());
        value.Open();
        EXPECT_EQ(0, rows->m_opens);
        ETDataRequest request(m_int.Get(), false);
        request.SetMaxSize(-1);
        for (int row = 1; row <= 3; ++row)
        {
            // What the outer row changed shows in the next run.
            rows->m_rows = {Int(row * 10)};
            value.RetrieveData(request);
            EXPECT_EQ(row * 10, *static_cast<int*>(request.GetSqlData()->GetBuffer()));
            EXPECT_EQ(row, rows->m_opens);
        }
        rows->m_rows = {};
        request.GetSqlData()->SetNull(false);
        value.RetrieveData(request);
        EXPECT_TRUE(request.GetSqlData()->IsNull());
        // The outer row whose sub-query has two rows fails at its retrieval.
        rows->m_rows = {Int(1), Int(2)};
        EXPECT_THROW(value.RetrieveData(request), QRSqlErrorException);
        value.Close();
        EXPECT_FALSE(rows->IsOpen());
    }

    TEST_F(ETSubQueryTest, AnUncorrelatedLongValueIsFetchedInParts)
    {
        PiecewiseRows* rows = new PiecewiseRows({Bytes(std::string("abcdefgh"))});
        ETValueSubQuery value(Support::AutoPtr<ETRelationalExpr>(rows), m_text.Get(), false, nullptr);
        value.Open();
        ETDataRequest request(m_text.Get(), false);
        std::string read;
        request.SetMaxSize(3);
        for (quarn_int64 offset = 0;; offset += 3)
        {
            request.SetOffset(offset);
            const bool more = value.RetrieveData(request);
            read.append(static_cast<const char*>(request.GetSqlData()->GetBuffer()), request.GetSqlData()->GetLength());
            if (!more)
            {
                break;
            }
        }
        EXPECT_EQ("abcdefgh", read);
    }
}
}
