// The correlated probe under a selection: the rows of the outer values' hash
// only, the table read once over many outer rows, a NULL outer value, the
// row filter, the pass kept when a key fails, and the rows filed again after
// the Close of a table that keeps no cache, and the filed rows' bytes under
// a memory budget. (The tests' memory cache keeps no NULL flags: NULL inner
// keys are checked end to end.)
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIHasherFactory.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "ETree/MemManager/MemoryContextTestSupport.h"
#include "RelationalTestSupport.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Relational/ETCorrelatedProbe.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace QuarnRelationalTest
{
namespace
{
    /// Column 0: row % 4; column 1: the row.
    class KeyedTable final : public FakeTable
    {
    public:
        explicit KeyedTable(quarn_int64 in_rows) : FakeTable(2, in_rows) {}

        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            ++m_retrievals;
            *static_cast<quarn_int64*>(io_data->GetBuffer()) = (0 == in_column) ? (m_row % 4) : m_row;
            io_data->SetNull(false);
            return false;
        }
    };

    /// An outer value the test sets between runs.
    class OuterValue final : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"OuterValue"); }
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (m_fails)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_ARITHMETIC_OVERFLOW_ERROR));
            }
            *static_cast<quarn_int64*>(io_request.GetSqlData()->GetBuffer()) = m_value;
            io_request.GetSqlData()->SetNull(m_isNull);
            return false;
        }

        quarn_int64 m_value = 0;
        bool m_isNull = false;
        bool m_fails = false;
    };

    class ETCorrelatedProbeTest : public ::testing::Test
    {
    protected:
        ETCorrelatedProbeTest() : m_caches(3), m_type(TypeFactoryGuard::NewType(SQL_BIGINT)) {}

        /// The selection "c0 = outer [AND c1 >= in_minimum]" over the probe;
        /// the filter, when asked, also goes to the probe.
        void Build(quarn_int64 in_rows, bool in_mark, quarn_int64 in_minimum = -1,
                   DSI::MemoryManager* in_memory = nullptr)
        {
            m_data.Reset(new KeyedTable(in_rows));
            ETCachedTable* table = new ETCachedTable(nullptr, m_data, false, false);
            m_outer = new OuterValue();
            Support::SharedPtr<ETValueExpr> outer(m_outer);
            auto column = [table](quarn_uint16 in_column) {
                return Support::SharedPtr<ETValueExpr>(new ETColumnRef(table, in_column, false));
            };
            Support::AutoPtr<ETBooleanExpr> condition = ETComparisonFactory::MakeNewComparison(
                QR_COMP_EQ, m_type.Get(), &m_column, column(0), outer, &m_functors, false);
            Support::AutoPtr<ETBooleanExpr> filter;
            if (in_minimum >= 0)
            {
                filter = ETComparisonFactory::MakeNewComparison(QR_COMP_GE, m_type.Get(), &m_column, column(1),
                                                                FixedValue::BigInt(in_minimum), &m_functors, false);
            }
            Support::AutoPtr<ETValueList> innerKeys(new ETValueList());
            innerKeys->AppendNode(column(0));
            Support::AutoPtr<ETValueList> outerKeys(new ETValueList());
            outerKeys->AppendNode(outer);
            std::vector<ETCorrelatedProbe::Key> keys(1);
            keys[0].m_type.Reset(m_type->Clone());
            DSI::DSIColumn hashed(Support::AutoPtr<Support::SqlTypeMetadata>(m_type->Clone()),
                                  Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()));
            DSI::DSIHasherFactory::CreateHasher(keys[0].m_hasher, &hashed, 5);
            m_probe = new ETCorrelatedProbe(Support::AutoPtr<ETCachedTable>(table), std::move(innerKeys),
                                            std::move(outerKeys), std::move(keys), std::move(filter), nullptr,
                                            in_memory, (nullptr == in_memory) ? nullptr : &m_memoryContext);
            m_select.Reset(new ETSelect(Support::AutoPtr<ETRelationalExpr>(m_probe), std::move(condition), nullptr));
            if (in_mark)
            {
                m_select->MarkSubtree();
            }
        }

        /// One run of the sub-query for the outer value: column 1 of its rows.
        std::vector<quarn_int64> Run(quarn_int64 in_value, bool in_isNull = false)
        {
            m_outer->m_value = in_value;
            m_outer->m_isNull = in_isNull;
            m_select->Open(ETRelationalExpr::Context(1));
            std::vector<quarn_int64> rows = ReadColumn(*m_select, 1);
            m_select->Close();
            return rows;
        }

        TypeFactoryGuard m_types;
        CacheFactoryGuard m_caches;
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        DSI::DSIColumnMetadata m_column;
        DSIExtCustomFunctorFactory m_functors;
        QuarnMemoryTest::TestContext m_memoryContext;
        Support::SharedPtr<KeyedTable> m_data;
        OuterValue* m_outer = nullptr;
        ETCorrelatedProbe* m_probe = nullptr;
        Support::AutoPtr<ETRelationalExpr> m_select;
    };

    TEST_F(ETCorrelatedProbeTest, EachRunDeliversTheRowsOfItsKeyFromOneReadOfTheTable)
    {
        Build(20, true);
        EXPECT_EQ((std::vector<quarn_int64>{2, 6, 10, 14, 18}), Run(2));
        EXPECT_TRUE(m_probe->IsIndexed());
        EXPECT_EQ(20u, m_probe->GetIndexedRowCount());
        const quarn_int64 moves = m_data->m_moves;
        EXPECT_EQ((std::vector<quarn_int64>{0, 4, 8, 12, 16}), Run(0));
        EXPECT_EQ((std::vector<quarn_int64>{3, 7, 11, 15, 19}), Run(3));
        EXPECT_EQ((std::vector<quarn_int64>{}), Run(7));
        // A NULL outer value equals nothing: no row is delivered at all.
        const quarn_uint64 delivered = m_probe->GetDeliveredRowCount();
        EXPECT_EQ((std::vector<quarn_int64>{}), Run(1, true));
        EXPECT_EQ(delivered, m_probe->GetDeliveredRowCount());
        EXPECT_EQ((std::vector<quarn_int64>{1, 5, 9, 13, 17}), Run(1));
        // The later runs read the cache, not the data store.
        EXPECT_EQ(moves, m_data->m_moves);
        // Every delivered row was one of its key (no pass over the others).
        EXPECT_EQ(20u, m_probe->GetDeliveredRowCount());
    }

    TEST_F(ETCorrelatedProbeTest, TheFilterKeepsRowsThatFailItOutOfTheIndex)
    {
        Build(20, true, 10);
        EXPECT_EQ((std::vector<quarn_int64>{10, 14, 18}), Run(2));
        EXPECT_EQ((std::vector<quarn_int64>{11, 15, 19}), Run(3));
        EXPECT_EQ(10u, m_probe->GetIndexedRowCount());
        EXPECT_EQ(6u, m_probe->GetDeliveredRowCount());
    }

    TEST_F(ETCorrelatedProbeTest, AnOuterValueThatFailsLeavesThatRunToThePassAndItsError)
    {
        Build(20, true);
        EXPECT_EQ((std::vector<quarn_int64>{2, 6, 10, 14, 18}), Run(2));
        m_outer->m_fails = true;
        // The selection's own comparison meets the failure on its first row.
        EXPECT_THROW(Run(2), QRSqlErrorException);
        m_select->Close();
        m_outer->m_fails = false;
        EXPECT_EQ((std::vector<quarn_int64>{0, 4, 8, 12, 16}), Run(0));
        EXPECT_TRUE(m_probe->IsIndexed());
    }

    TEST_F(ETCorrelatedProbeTest, ATableThatDropsItsRowsAtCloseIsFiledAgain)
    {
        Build(20, false);
        EXPECT_EQ((std::vector<quarn_int64>{2, 6, 10, 14, 18}), Run(2));
        const quarn_int64 moves = m_data->m_moves;
        EXPECT_FALSE(m_probe->IsIndexed());
        EXPECT_EQ((std::vector<quarn_int64>{3, 7, 11, 15, 19}), Run(3));
        EXPECT_GT(m_data->m_moves, moves);
    }

    TEST_F(ETCorrelatedProbeTest, ARefusedBudgetKeepsThePassAndAGrantedOneIsGivenBack)
    {
        {
            // Less than one step of the reservation: nothing is filed, and
            // the pass gives the same rows.
            DSI::MemoryManager tight(QuarnMemoryTest::BudgetOf(1024));
            Build(3000, true, -1, &tight);
            EXPECT_EQ(750u, Run(2).size());
            EXPECT_FALSE(m_probe->IsIndexed());
            const std::vector<quarn_int64> rows = Run(3);
            ASSERT_EQ(750u, rows.size());
            EXPECT_EQ((std::vector<quarn_int64>{3, 7, 11}), std::vector<quarn_int64>(rows.begin(), rows.begin() + 3));
            EXPECT_EQ(0u, tight.GetAllocatedMemorySize());
            m_select.Reset();
        }
        DSI::MemoryManager roomy(QuarnMemoryTest::BudgetOf(64 * 1024 * 1024));
        Build(3000, true, -1, &roomy);
        EXPECT_EQ(750u, Run(1).size());
        EXPECT_TRUE(m_probe->IsIndexed());
        EXPECT_GT(roomy.GetAllocatedMemorySize(), 0u);
        m_select.Reset();
        EXPECT_EQ(0u, roomy.GetAllocatedMemorySize());
        // A table that keeps no cache past its Close takes the filed rows with it.
        Build(3000, false, -1, &roomy);
        EXPECT_EQ(750u, Run(1).size());
        EXPECT_FALSE(m_probe->IsIndexed());
        EXPECT_EQ(0u, roomy.GetAllocatedMemorySize());
        m_select.Reset();
    }
}
}
