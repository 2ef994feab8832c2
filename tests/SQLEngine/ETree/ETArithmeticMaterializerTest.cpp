// Arithmetic over table columns, materialized from the algebraic tree and
// evaluated row by row; a query whose select list is a ten-thousand-term sum
// is prepared, materialized, run and destroyed on a thread with a quarter of
// the 1 MiB stack of the pool threads.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"
#include "Relational/RelationalTestSupport.h"
#include "SmallStackSupport.h"

#include <functional>

#include "DSI/Client/DSIResults.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Results/ETResultSetFactory.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;

    // Drops the diagnostics posted to it, so a warning raised while a row is computed has a
    // receiver and changes nothing in the result.
    class SilentListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override {}
    };

    // The executor context behind the materializer. It takes a raw context and wraps it in a
    // SharedPtr, so the caller gives up ownership by constructing it.
    class ArithmeticExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit ArithmeticExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
            // The listener is registered by address, which is why it is a member here and not a
            // temporary: it has to exist for as long as rows are being evaluated.
            SetWarningListener(&m_listener);
        }

    private:
        SilentListener m_listener;
    };

    // Builds small algebraic expressions over a fake table and turns them into executable nodes.
    // Evaluate needs an expression whose columns belong to the table passed with it, since the
    // rows it steps through are that table's.
    class ETArithmeticMaterializerTest : public ::testing::Test
    {
    protected:
        /// A table of three BIGINT columns and three rows (row r, column c holds r * 10 + c).
        AutoPtr<AETable> NewTable()
        {
            // The arguments are columns, then rows. The square 3 by 3 table hides that order; the
            // five-column table without rows further down, built with (5, 0), shows it.
            SharedPtr<QuarnRelationalTest::FakeTable> table(new QuarnRelationalTest::FakeTable(3, 3));
            // A second SharedPtr is made from the raw pointer while the first still holds the
            // table, which works because the reference count lives in the object itself.
            return AutoPtr<AETable>(new AETable(SharedPtr<DSIExtResultSet>(table.Get())));
        }

        ICoercionHandler* Handler() { return m_context->GetCustomBehaviorProvider()->GetCoercionHandler(); }

        // Makes a new column node per call, so two uses of one column are two nodes. The node is
        // given the table as a raw pointer, and the callers keep that table alive while the
        // expression is in use.
        static SharedPtr<AEValueExpr> Column(AETable* in_table, quarn_uint16 in_column)
        {
            return SharedPtr<AEValueExpr>(new AEColumn(in_table, in_column));
        }

        /// The values of the expression's node over every row of the table
        /// (read once), as doubles or as BIGINT values.
        std::vector<double> Evaluate(AETable* in_table, AEValueExpr* in_expression)
        {
            // The relation is materialized before the value: the column nodes of the value read
            // the row on which this relation stands. Both must come from the same materializer.
            AutoPtr<ETRelationalExpr> relation = m_materializer.MaterializeRelationalExpr(in_table, nullptr);
            AutoPtr<ETValueExpr> value = m_materializer.MaterializeValueExpr(in_expression);
            // The relation is opened before the value that reads from it, and the two are closed
            // in the reverse order below.
            relation->Open(ETRelationalExpr::Context());
            value->Open();
            const quarn_int16 sqlType = in_expression->GetMetadata()->GetSqlType();
            AutoPtr<Support::SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(sqlType));
            ETDataRequest request(type.Get(), false);
            request.SetMaxSize(-1);
            std::vector<double> values;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (relation->Move(next))
            {
                // One request serves all the rows, so a NULL flag left by one row would still
                // stand at the next. It is cleared before the value is fetched.
                request.GetSqlData()->SetNull(false);
                value->RetrieveData(request);
                const void* buffer = request.GetSqlData()->GetBuffer();
                // Anything but SQL_DOUBLE is read as a 64-bit integer, so an expression passed
                // here must be DOUBLE or BIGINT; another type would be misread. The BIGINT results
                // in these tests are small enough to be exact as doubles.
                values.push_back((SQL_DOUBLE == sqlType) ? *static_cast<const double*>(buffer)
                                                          : static_cast<double>(*static_cast<const quarn_int64*>(buffer)));
            }
            value->Close();
            relation->Close();
            return values;
        }

        // The member order matters. The guard comes first, so it is set up before the contexts and
        // the materializer and torn down after them; each later member is initialized from the one
        // before it.
        QuarnRelationalTest::TypeFactoryGuard m_factory;
        // Not deleted by the fixture: m_executor puts this pointer into a SharedPtr, which owns it
        // from then on.
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        ArithmeticExecutorContext m_executor{m_context};
        ETQuarnMaterializer m_materializer{&m_executor};
    };

    TEST_F(ETArithmeticMaterializerTest, EachOperatorOverColumnsComputesItsRowValues)
    {
        // (c1 * c2 - c0) / c1 + -c2; the product and the difference of
        // integers are exact BIGINTs, their quotient a DOUBLE, to which the
        // BIGINT negation is converted.
        AutoPtr<AETable> table = NewTable();
        AETable* t = table.Get();
        // Row 1 holds 10, 11 and 12: the product is 132, the difference 122, the quotient 122 / 11
        // = 11.09..., and adding -12 gives about -0.91. Row 0 gives (2 - 0) / 1 - 2 = 0.
        SharedPtr<AEValueExpr> product(new AEMultiply(Handler(), Column(t, 1), Column(t, 2)));
        SharedPtr<AEValueExpr> difference(new AESubtract(Handler(), product, Column(t, 0)));
        SharedPtr<AEValueExpr> quotient(new AEDivide(Handler(), difference, Column(t, 1)));
        SharedPtr<AEValueExpr> negated(new AENegate(Column(t, 2)));
        EXPECT_EQ(SQL_BIGINT, negated->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_BIGINT, difference->GetMetadata()->GetSqlType());
        AEAdd sum(Handler(), quotient, negated);
        // An assertion, since Evaluate picks how to read the buffer from this type and the
        // expected values below are doubles.
        ASSERT_EQ(SQL_DOUBLE, sum.GetMetadata()->GetSqlType());
        std::vector<double> expected;
        for (double r = 0; r < 3; ++r)
        {
            const double c0 = 10 * r, c1 = c0 + 1, c2 = c0 + 2;
            expected.push_back((c1 * c2 - c0) / c1 + -c2);
        }
        // Compared without a tolerance. The integer steps are exact in both computations, so the
        // division and the addition round alike.
        EXPECT_EQ(expected, Evaluate(t, &sum));

        // Evaluate runs its table to the end and closes it, so each evaluation in this test gets a
        // table of its own.
        AutoPtr<AETable> other = NewTable();
        AENegate alone(Column(other.Get(), 2));
        EXPECT_EQ((std::vector<double>{-2, -12, -22}), Evaluate(other.Get(), &alone));

        // Division by a zero column value (row 0's c0) is the statement's error.
        AutoPtr<AETable> third = NewTable();
        // Row 0 has c1 = 1 and c0 = 0, so the first fetch already fails. Building and
        // materializing the division succeed, because the divisor is not known until then.
        AEDivide byZero(Handler(), Column(third.Get(), 1), Column(third.Get(), 0));
        EXPECT_EQ("DivisionByZero", [&] {
            try
            {
                Evaluate(third.Get(), &byZero);
            }
            catch (const QRSqlErrorException& e)
            {
                return e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
            }
            // Reached when nothing was thrown. The empty string differs from the expected key, so
            // a missing error fails the test.
            return std::string();
        }());
    }

    TEST_F(ETArithmeticMaterializerTest, OperandsAreConvertedOnlyWhereTheirTypesDifferFromTheTarget)
    {
        // Columns a NUMERIC(10,2), b DECIMAL(5,4), i INTEGER, d DOUBLE, t DATE.
        SharedPtr<QuarnRelationalTest::FakeTable> source(new QuarnRelationalTest::FakeTable(5, 0));
        const struct
        {
            quarn_int16 m_type;
            quarn_int16 m_precision;
            quarn_int16 m_scale;
        } types[] = {{SQL_NUMERIC, 10, 2}, {SQL_DECIMAL, 5, 4}, {SQL_INTEGER, 10, 0}, {SQL_DOUBLE, 15, 0},
                     {SQL_TYPE_DATE, 10, 0}};
        // The column types are changed in place before the AETable is built over the source, so
        // the expressions below see these types and not those of the fake table.
        for (quarn_uint16 c = 0; c < 5; ++c)
        {
            Support::SqlTypeMetadata* type = source->GetSelectColumns()->GetColumn(c)->GetMetadata();
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->SetupStandardMetadata(
                type, types[c].m_type, false, Support::TDW_BUFFER_OWNED);
            if (SQL_NUMERIC == types[c].m_type || SQL_DECIMAL == types[c].m_type)
            {
                // Set after the standard setup of the type, so that these figures are the ones
                // that stand. For the other three types the figures in the list are not applied.
                type->SetPrecision(types[c].m_precision);
                type->SetScale(types[c].m_scale);
            }
        }
        AETable table(SharedPtr<DSIExtResultSet>(source.Get()));
        // Never opened or moved, as only the shape of the nodes is examined. It is materialized
        // and kept so that the column nodes below have a relation to refer to.
        AutoPtr<ETRelationalExpr> relation = m_materializer.MaterializeRelationalExpr(&table, nullptr);
        AETable* t = &table;

        // NUMERIC(10,2) + DECIMAL(5,4) is DECIMAL: the left operand becomes
        // DECIMAL(10,2), the right one already is DECIMAL(5,4).
        AEAdd exact(Handler(), Column(t, 0), Column(t, 1));
        ASSERT_EQ(SQL_DECIMAL, exact.GetMetadata()->GetSqlType());
        AutoPtr<ETValueExpr> exactNode = m_materializer.MaterializeValueExpr(&exact);
        EXPECT_EQ(ET_NT_ADD, exactNode->GetNodeType());
        EXPECT_EQ(ET_NT_CONVERT, exactNode->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_COLUMN_REF, exactNode->GetChild(1)->GetNodeType());

        // INTEGER * DOUBLE: the INTEGER side is converted to the result's DOUBLE.
        AEMultiply mixed(Handler(), Column(t, 2), Column(t, 3));
        ASSERT_EQ(SQL_DOUBLE, mixed.GetMetadata()->GetSqlType());
        AutoPtr<ETValueExpr> mixedNode = m_materializer.MaterializeValueExpr(&mixed);
        EXPECT_EQ(ET_NT_MULTIPLY, mixedNode->GetNodeType());
        EXPECT_EQ(ET_NT_CONVERT, mixedNode->GetChild(0)->GetNodeType());

        // INTEGER + DATE keeps both types; the date becomes the first operand.
        AEAdd moved(Handler(), Column(t, 2), Column(t, 4));
        ASSERT_EQ(SQL_TYPE_DATE, moved.GetMetadata()->GetSqlType());
        EXPECT_FALSE(moved.ShouldConvertOperands());
        AutoPtr<ETValueExpr> movedNode = m_materializer.MaterializeValueExpr(&moved);
        // Has to hold before the cast in the next line, which would be undefined on a node of
        // another class. Column 4 is the date, written second and found first.
        ASSERT_EQ(ET_NT_COLUMN_REF, movedNode->GetChild(0)->GetNodeType());
        EXPECT_EQ(4, static_cast<ETColumnRef*>(movedNode->GetChild(0))->GetColumn());

        // DATE * INTEGER has no node: the statement's error.
        EXPECT_THROW(
            {
                AEMultiply refused(Handler(), Column(t, 4), Column(t, 2));
                m_materializer.MaterializeValueExpr(&refused);
            },
            QRSqlErrorException);
    }

    TEST_F(ETArithmeticMaterializerTest, ArithmeticIsNoLongerRefusedWhenAStatementIsPrepared)
    {
        AutoPtr<AETable> table = NewTable();
        // The tree for c0 + -c1, so the check meets a binary operator and a negation in one pass.
        AEAdd sum(Handler(), Column(table.Get(), 0), SharedPtr<AEValueExpr>(new AENegate(Column(table.Get(), 1))));
        EXPECT_NO_THROW(ETQuarnMaterializer::CheckExecutable(&sum));
        EXPECT_THROW(ETArithmeticExprMaterializer(nullptr), QRInvalidArgumentException);
        ETArithmeticExprMaterializer arithmetic(&m_materializer);
        // The null is given a type so that the call names its overload: a binary node with an
        // operator here, a negation below.
        EXPECT_THROW(arithmetic.Materialize(static_cast<AEBinaryValueExpr*>(nullptr), QR_ARITH_ADDITION),
                     QRInvalidArgumentException);
        EXPECT_THROW(arithmetic.Materialize(static_cast<AENegate*>(nullptr)), QRInvalidArgumentException);
    }

    TEST_F(ETArithmeticMaterializerTest, ATenThousandTermSumRunsAsAQueryOnAQuarterMebibyteStack)
    {
        m_context->SetEngineText(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"N");
        // The tree is built, run and released inside the lambda, so its destruction is tested on
        // the small stack too. At 262,144 bytes for about 10,000 levels there are some 26 bytes
        // per level, too few for a native frame at each.
        RunOnSmallStack([&] {
            AutoPtr<AETable> table = NewTable();
            AETable* t = table.Get();
            // c0 + c1 + c1 + ... (9,999 additions), with one negation in the middle.
            SharedPtr<AEValueExpr> chain = Column(t, 0);
            for (int i = 1; i < 10000; ++i)
            {
                SharedPtr<AEValueExpr> term = Column(t, 1);
                if (5000 == i)
                {
                    term = SharedPtr<AEValueExpr>(new AENegate(term));
                }
                // The sum so far becomes the left operand, so the tree is a chain leaning left,
                // 9,999 additions deep, and not a balanced tree.
                chain = SharedPtr<AEValueExpr>(new AEAdd(Handler(), chain, term));
            }
            AutoPtr<AEValueList> list(new AEValueList());
            list->AddNode(chain);
            // Leaves the list as the holder of the tree. The local variable was declared before
            // the query and would be destroyed after it, when the table to which the column nodes
            // point is already gone.
            chain.Reset();
            AEQuery query(AutoPtr<AEQueryOperation>(new AEProject(std::move(table), std::move(list))));
            ETQuarnMaterializer::CheckExecutable(&query);

            ETResultSetFactory factory(&query, &m_executor, false, false);
            AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
            execution->ExecuteCurrentParameterSet(1, std::vector<DSI::IParameterSource*>{}, {}, nullptr);
            DSI::DSIResults results;
            // Takes over the execution, which must have run its parameter set before this call.
            // The local pointer is not to be used afterwards.
            factory.MakeResults(std::move(execution), nullptr, results);
            ASSERT_EQ(1u, results.GetCount());
            DSI::IResult* result = results.GetCurrentResult();
            result->SetCursorType(DSI::DSI_FORWARD_ONLY);
            Support::SqlDataFactory data;
            // A sum of integers is an exact BIGINT.
            AutoPtr<Support::SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(SQL_BIGINT));
            AutoPtr<Support::SqlData> value = data.CreateNewSqlData(type.Get());
            std::vector<quarn_int64> values;
            while (result->Move(DSI::DSI_DIR_NEXT, 0))
            {
                result->RetrieveData(0, value.Get(), quarn_uint64(0), quarn_unsigned_native(8));
                // The value was created as BIGINT, which is what makes reading its buffer as a
                // 64-bit integer valid.
                values.push_back(*static_cast<const quarn_int64*>(value->GetBuffer()));
            }
            result->CloseCursor();
            // Row r: 10r + 9,998 (10r + 1) - (10r + 1) = 10r + 9,997 (10r + 1).
            std::vector<quarn_int64> expected;
            for (quarn_int64 r = 0; r < 3; ++r)
            {
                // Row 1 is 10 + 9,997 * 11 = 109,977. One negated term costs two: it is missing
                // from the additions and is subtracted as well.
                expected.push_back(10 * r + 9997 * (10 * r + 1));
            }
            EXPECT_EQ(expected, values);
        }, QUARTER_MEBIBYTE);
    }
}
}
