// Comparisons: the three-valued NOT, the comparison node's operand protocol
// (nulls, the skipped right operand, the polymorphic functor), the typed
// functors of every value type, and the comparison factory's type table and
// refusals.
#include "ETValueTestSupport.h"

#include <cmath>
#include <limits>
#include <typeindex>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETEQFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETGTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLEFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETLTFunctorT.h"
#include "SQLEngine/ETree/ComparisonAlgorithms/ETNEFunctorT.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;

    /// Answers what the test sets, and records the null flags it saw.
    class RecordingFunctor : public ETComparisonFunctor
    {
    public:
        // The constructor sets the answer alone. The requests that the call operator reads belong
        // to the base class and must be bound before the first call.
        explicit RecordingFunctor(ETBoolean in_answer) : m_answer(in_answer) {}
        ETBoolean operator()() override
        {
            ++m_calls;
            // Both flags are overwritten on every call while the counter adds up, so after several
            // evaluations the flags describe the last one.
            m_sawLeftNull = m_leftRequest->GetSqlData()->IsNull();
            m_sawRightNull = m_rightRequest->GetSqlData()->IsNull();
            return m_answer;
        }
        // Public and changeable on purpose of use: a test that keeps the raw pointer can alter the
        // answer between two evaluations of the same node.
        ETBoolean m_answer;
        int m_calls = 0;
        bool m_sawLeftNull = false;
        bool m_sawRightNull = false;
    };

    /// Supplies a functor when asked to, and counts the questions.
    class CountingFunctorFactory : public DSIExtCustomFunctorFactory
    {
    public:
        // When nothing is supplied, out_functor is left as it came in, and the comparison factory
        // goes on to its own type table.
        void CreateComparisonFunctor(AutoPtr<ETComparisonFunctor>& out_functor, QRComparisonType,
                                     const Support::SqlTypeMetadata*, const DSI::DSIColumnMetadata*) override
        {
            // Counted before the decision to supply, so a question that is declined counts as
            // well. Tests use this to tell whether the factory got as far as asking.
            ++m_calls;
            if (m_supply)
            {
                // FALSE is a telling answer over null operands: the typed nodes answer UNKNOWN
                // there, so FALSE can come only from this functor.
                out_functor.Reset(new RecordingFunctor(ET_FALSE));
            }
        }
        bool m_supply = false;
        int m_calls = 0;
    };

    // GoogleTest builds a new fixture for each test, so the counter starts at 0 and m_supply at
    // false in every one of them.
    class ETComparisonTest : public TypeFactoryFixture
    {
    protected:
        // Builds a node through the factory, with the fixture's collation and functor factory. The
        // metadata is owned by a local and is gone when this returns, while the node is evaluated
        // later, so a node that kept that pointer would read freed memory.
        AutoPtr<ETBooleanExpr> Make(QRComparisonType in_op, quarn_int16 in_type, bool in_unsigned,
                                    SharedPtr<ETValueExpr> in_left, SharedPtr<ETValueExpr> in_right)
        {
            AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            return ETComparisonFactory::MakeNewComparison(in_op, type.Get(), &m_collation, std::move(in_left),
                                                          std::move(in_right), &m_functors, false);
        }

        // Evaluates one comparison on a temporary node. T and the SQL type are chosen separately:
        // quarn_int8(-1) can be fed to an unsigned SQL_TINYINT, where its byte 0xFF counts as 255.
        template <typename T>
        ETBoolean Compare(QRComparisonType in_op, quarn_int16 in_type, bool in_unsigned, const T& in_left,
                          const T& in_right)
        {
            return Make(in_op, in_type, in_unsigned, ValueFeed::Of(in_left), ValueFeed::Of(in_right))->Evaluate();
        }

        // Handed to the factory by address. As a fixture member it outlives the nodes that a test
        // body holds in its locals.
        DSI::DSIColumnMetadata m_collation;
        CountingFunctorFactory m_functors;
    };

    TEST_F(ETComparisonTest, NotSwapsTrueAndFalseAndKeepsUnknown)
    {
        EXPECT_EQ(ET_FALSE, !ET_TRUE);
        EXPECT_EQ(ET_TRUE, !ET_FALSE);
        EXPECT_EQ(ET_UNKNOWN, !ET_UNKNOWN);
        // TRUE has the value 0, so an ETBoolean must be compared with the enumerators. Converted
        // to a plain bool, TRUE would come out as false.
        EXPECT_EQ(0, static_cast<int>(ET_TRUE));
    }

    TEST_F(ETComparisonTest, NullOperandsAnswerUnknownAndANullLeftSkipsTheRight)
    {
        struct Case
        {
            bool m_leftNull;
            bool m_rightNull;
            // How often one evaluation may read the right operand: 0 when the left is null,
            // because the result is already UNKNOWN, and 1 when the left has a value and the right
            // must be looked at.
            int m_rightRetrieves;
        };
        for (const Case& c : { Case{ true, false, 0 }, Case{ false, true, 1 }, Case{ true, true, 0 } })
        {
            // These raw pointers only observe the feeds. The shared pointers l and r keep them
            // alive until the end of the iteration, past the last check.
            ValueFeed* left = nullptr;
            ValueFeed* right = nullptr;
            SharedPtr<ETValueExpr> l = c.m_leftNull ? ValueFeed::Null(&left) : ValueFeed::Of(quarn_int32(1), &left);
            SharedPtr<ETValueExpr> r = c.m_rightNull ? ValueFeed::Null(&right) : ValueFeed::Of(quarn_int32(1), &right);
            AutoPtr<ETBooleanExpr> node = Make(QR_COMP_EQ, SQL_INTEGER, false, l, r);
            EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
            EXPECT_EQ(1, left->m_retrieves);
            EXPECT_EQ(c.m_rightRetrieves, right->m_retrieves);
        }
    }

    TEST_F(ETComparisonTest, ANullRowDoesNotLeaveTheNextRowNull)
    {
        // The node stays the same and its left operand changes under it, as it does from row to
        // row in a scan.
        ValueFeed* left = nullptr;
        AutoPtr<ETBooleanExpr> node =
            Make(QR_COMP_EQ, SQL_INTEGER, false, ValueFeed::Null(&left), ValueFeed::Of(quarn_int32(7)));
        EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
        // The feed now holds 7, equal to the right side. If the null mark of the first evaluation
        // stayed in the node's request, the second answer would be UNKNOWN again and not TRUE.
        left->Set(quarn_int32(7));
        EXPECT_EQ(ET_TRUE, node->Evaluate());
    }

    TEST_F(ETComparisonTest, APolymorphicFunctorDecidesAlsoOverNulls)
    {
        AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
        // The node takes ownership through the AutoPtr below. The raw pointer remains usable
        // because the node lives on the stack until the test ends.
        RecordingFunctor* functor = new RecordingFunctor(ET_UNKNOWN);
        ValueFeed* right = nullptr;
        // Built directly and not through the factory, so that the test holds the very functor the
        // node calls.
        ETComparison node(QR_COMP_LT, type.Get(), ValueFeed::Null(), ValueFeed::Of(quarn_int32(3), &right),
                          AutoPtr<ETComparisonFunctor>(functor));
        EXPECT_EQ(ET_UNKNOWN, node.Evaluate());
        EXPECT_EQ(1, functor->m_calls);
        EXPECT_TRUE(functor->m_sawLeftNull);
        EXPECT_FALSE(functor->m_sawRightNull);
        // The right operand is read although the left is null, unlike in a typed node: the functor
        // has to see both sides before it can decide.
        EXPECT_EQ(1, right->m_retrieves);
        // UNKNOWN over a null could also have come from the node itself. With the answer changed
        // to FALSE and the left still null, the result shows that the node passes the functor's
        // answer on untouched.
        functor->m_answer = ET_FALSE;
        EXPECT_EQ(ET_FALSE, node.Evaluate());
    }

    TEST_F(ETComparisonTest, NodeShapeAndOperandProtocol)
    {
        ValueFeed* left = nullptr;
        ValueFeed* right = nullptr;
        AutoPtr<ETBooleanExpr> node =
            Make(QR_COMP_GE, SQL_INTEGER, false, ValueFeed::Of(quarn_int32(1), &left), ValueFeed::Of(quarn_int32(1), &right));
        EXPECT_EQ(ET_NT_COMPARISON, node->GetNodeType());
        EXPECT_EQ("ETComparison: GE", node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
        // The children are the operand objects themselves, compared by address: left at 0, right
        // at 1. Any index beyond these must throw.
        EXPECT_EQ(left, node->GetChild(0));
        EXPECT_EQ(right, node->GetChild(1));
        EXPECT_THROW(node->GetChild(2), QRInvalidArgumentException);
        EXPECT_FALSE(node->IsValueExpr());

        // The three calls must reach the operands. The counters are checked on the right one, the
        // side that a short-circuit would leave out.
        node->Open();
        node->Reset();
        node->Close();
        EXPECT_EQ(1, right->m_opens);
        EXPECT_EQ(1, right->m_resets);
        EXPECT_EQ(1, right->m_closes);

        // A closed left operand settles the question, so the right one must not be asked. Its call
        // counter staying at 0 proves the short-circuit, which the result alone would not.
        left->m_open = false;
        EXPECT_FALSE(node->IsOpen());
        EXPECT_EQ(0, right->m_isOpenCalls);
        left->m_open = true;
        EXPECT_TRUE(node->IsOpen());

        // The same short-circuit for constness: the left feed is not constant by default, so the
        // node answers false without asking the right.
        EXPECT_FALSE(node->IsConstant());
        EXPECT_EQ(0, right->m_isConstantCalls);
        // Both sides must be constant before the node is, and here the right operand does get its
        // say.
        left->m_constant = right->m_constant = true;
        EXPECT_TRUE(node->IsConstant());

        AutoPtr<ETBooleanExpr> ne =
            Make(QR_COMP_NE, SQL_INTEGER, false, ValueFeed::Of(quarn_int32(1)), ValueFeed::Of(quarn_int32(1)));
        EXPECT_EQ("ETComparison: NE", ne->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
    }

    TEST_F(ETComparisonTest, ANullOperandThrowsAndReleasesTheOtherOne)
    {
        SharedPtr<ETValueExpr> left = ValueFeed::Of(quarn_int32(1));
        // The baseline for the checks below: the local variable is the sole owner. Were the count
        // different here, the later comparisons with 1 would prove nothing, hence ASSERT.
        ASSERT_EQ(1u, static_cast<ValueFeed*>(left.Get())->GetRefCount());
        AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
        // The constructor receives a copy of left and then throws over the empty right operand.
        // The copy has to be released during unwinding, so the count must be back at 1 afterwards.
        EXPECT_THROW(ETComparisonT<ETEQFunctorT<quarn_int32>>(QR_COMP_EQ, type.Get(), left, SharedPtr<ETValueExpr>()),
                     QRInvalidArgumentException);
        EXPECT_EQ(1u, static_cast<ValueFeed*>(left.Get())->GetRefCount());

        // The factory refuses before it asks the data engine, even one that
        // would supply a functor.
        m_functors.m_supply = true;
        // The empty operand is on the left this time, so that both positions are covered between
        // the constructor and the factory.
        EXPECT_THROW(Make(QR_COMP_EQ, SQL_INTEGER, false, SharedPtr<ETValueExpr>(), left), QRInvalidArgumentException);
        // Calls the factory itself, since Make always passes metadata and could not produce the
        // null pointer.
        EXPECT_THROW(ETComparisonFactory::MakeNewComparison(QR_COMP_EQ, nullptr, &m_collation, left, left,
                                                            &m_functors, false),
                     QRInvalidArgumentException);
        // A count of 0 after both refusals shows that the arguments are checked before the functor
        // factory is called.
        EXPECT_EQ(0, m_functors.m_calls);
        EXPECT_EQ(1u, static_cast<ValueFeed*>(left.Get())->GetRefCount());
    }

    // ---- typed functors ----

    TEST_F(ETComparisonTest, IntegersCompareWithTheSignednessOfTheirType)
    {
        // The same bits, read signed and unsigned: -1 < 1 but 0xFF.. > 1.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_TINYINT, false, quarn_int8(-1), quarn_int8(1)));
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_LT, SQL_TINYINT, true, quarn_int8(-1), quarn_int8(1)));
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_SMALLINT, false, quarn_int16(-1), quarn_int16(1)));
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_LT, SQL_SMALLINT, true, quarn_int16(-1), quarn_int16(1)));
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_INTEGER, false, quarn_int32(-1), quarn_int32(1)));
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_LT, SQL_INTEGER, true, quarn_int32(-1), quarn_int32(1)));
        // At 64 bits the pair is -1 and 0: signed, -1 is the smaller; unsigned, the same bits are
        // the largest value and cannot be below 0.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_BIGINT, false, quarn_int64(-1), quarn_int64(0)));
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_LT, SQL_BIGINT, true, quarn_int64(-1), quarn_int64(0)));
        // 200 > 100 unsigned; the same byte signed is -56.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_GT, SQL_TINYINT, true, quarn_uint8(200), quarn_uint8(100)));
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_GT, SQL_TINYINT, false, quarn_uint8(200), quarn_uint8(100)));
        // BIT is unsigned whatever the flag says.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_GT, SQL_BIT, false, quarn_uint8(0xFF), quarn_uint8(1)));
        // Equality does not depend on signedness: 200 and 100 become -56 and 100 when signed, and
        // the first still equals itself and differs from the second.
        for (bool isUnsigned : { false, true })
        {
            EXPECT_EQ(ET_TRUE, Compare(QR_COMP_EQ, SQL_TINYINT, isUnsigned, quarn_uint8(200), quarn_uint8(200)));
            EXPECT_EQ(ET_TRUE, Compare(QR_COMP_NE, SQL_TINYINT, isUnsigned, quarn_uint8(200), quarn_uint8(100)));
        }
    }

    TEST_F(ETComparisonTest, EveryOperatorOnEqualLessAndGreaterPairs)
    {
        // {EQ, NE, GT, GE, LT, LE} for (1,1), (1,2), (2,1).
        const ETBoolean expected[3][6] = {
            { ET_TRUE, ET_FALSE, ET_FALSE, ET_TRUE, ET_FALSE, ET_TRUE },
            { ET_FALSE, ET_TRUE, ET_FALSE, ET_FALSE, ET_TRUE, ET_TRUE },
            { ET_FALSE, ET_TRUE, ET_TRUE, ET_TRUE, ET_FALSE, ET_FALSE },
        };
        // Row p here belongs to row p of the expected table. For p = 1 the pair is 1 and 2, so NE,
        // LT and LE hold and the other three do not.
        const int pairs[3][2] = { { 1, 1 }, { 1, 2 }, { 2, 1 } };
        for (int p = 0; p < 3; ++p)
        {
            for (int op = 0; op < 6; ++op)
            {
                // The loop index becomes the operator, which ties the column order of the table to
                // the enumerator values 0 to 5. Reordering the enumeration would break this test.
                const QRComparisonType type = static_cast<QRComparisonType>(op);
                EXPECT_EQ(expected[p][op], Compare(type, SQL_INTEGER, false, quarn_int32(pairs[p][0]),
                                                   quarn_int32(pairs[p][1])))
                    << "int pair " << p << " op " << op;
                EXPECT_EQ(expected[p][op], Compare(type, SQL_DOUBLE, false, double(pairs[p][0]), double(pairs[p][1])))
                    << "double pair " << p << " op " << op;
                // The pair is used as the day of the month, so the dates agree in year and month
                // and the last field has to decide.
                EXPECT_EQ(expected[p][op], Compare(type, SQL_TYPE_DATE, false, Support::TDWDate(2020, 1, pairs[p][0]),
                                                   Support::TDWDate(2020, 1, pairs[p][1])))
                    << "date pair " << p << " op " << op;
            }
        }
    }

    TEST_F(ETComparisonTest, ApproximateEqualityIsExactAndInequalityIsItsNegation)
    {
        // One notion of equality, the one DISTINCT and GROUP BY keep too: no
        // tolerance, so that = agrees with < and with the groups.
        const double eps = std::numeric_limits<double>::epsilon();
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        struct Case
        {
            double m_left;
            double m_right;
            bool m_equal;
        };
        const Case cases[] = {
            { 1.0, 1.0, true },
            { 1.0, 1.0 + eps, false },      // one step apart
            { 87.0, 87.00000000000001, false },
            { 1e300, 1e300 * (1 + eps), false },
            { 1e-20, 0.0, false },
            { 0.0, -0.0, true },
            { inf, inf, true },
            { inf, -inf, false },
            { inf, 1e308, false },
            { nan, nan, true },             // NaNs group together, as in DISTINCT
            { nan, -nan, true },
            { nan, 1.0, false },
        };
        // Every pair goes through =, <> and = with the sides swapped, so the table needs no
        // mirrored entries.
        for (const Case& c : cases)
        {
            const ETBoolean eq = Compare(QR_COMP_EQ, SQL_DOUBLE, false, c.m_left, c.m_right);
            const ETBoolean ne = Compare(QR_COMP_NE, SQL_DOUBLE, false, c.m_left, c.m_right);
            EXPECT_EQ(c.m_equal ? ET_TRUE : ET_FALSE, eq) << c.m_left << " = " << c.m_right;
            // The three-valued NOT would let UNKNOWN match UNKNOWN, but eq has just been checked
            // to be TRUE or FALSE, so this demands the opposite answer.
            EXPECT_EQ(!eq, ne) << c.m_left << " <> " << c.m_right;
            EXPECT_EQ(eq, Compare(QR_COMP_EQ, SQL_DOUBLE, false, c.m_right, c.m_left)) << "swapped";
        }
        // The same neighbour and signed-zero cases in single precision, which SQL_REAL compares
        // with a functor of its own.
        const float feps = std::numeric_limits<float>::epsilon();
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_EQ, SQL_REAL, false, 1.0f, 1.0f + feps));
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_NE, SQL_REAL, false, 1.0f + feps, 1.0f));
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_EQ, SQL_REAL, false, -0.0f, 0.0f));

        // The orderings are exact IEEE comparisons.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_GE, SQL_DOUBLE, false, 0.0, -0.0));
        // The two zeros are equal, so GE holds and GT does not, in line with the equality table
        // above.
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_GT, SQL_DOUBLE, false, 0.0, -0.0));
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_DOUBLE, false, 1.0, 1.0 + eps));
        // Runs over GT, GE, LT and LE, which are consecutive in the enumeration. Against 1.0 a NaN
        // satisfies none of them, and not EQ either, which leaves NE as the one operator that
        // holds.
        for (int op = QR_COMP_GT; op <= QR_COMP_LE; ++op)
        {
            EXPECT_EQ(ET_FALSE, Compare(static_cast<QRComparisonType>(op), SQL_DOUBLE, false, nan, 1.0));
            // Puts the NaN on the right and uses SQL_FLOAT, which is compared as a double just
            // like SQL_DOUBLE.
            EXPECT_EQ(ET_FALSE, Compare(static_cast<QRComparisonType>(op), SQL_FLOAT, false, 1.0, nan));
        }
    }

    TEST_F(ETComparisonTest, ValueStructuresCompareByTheirOwnOrder)
    {
        using Support::TDWExactNumericType;
        // Exact numerics by value, whatever the scale.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_EQ, SQL_NUMERIC, false, TDWExactNumericType(quarn_int16(150), 2),
                                   TDWExactNumericType(quarn_int16(15), 1)));
        // A zero equals a zero however it was built: the further arguments 3 and -1 must not make
        // a difference.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_EQ, SQL_DECIMAL, false, TDWExactNumericType(quarn_uint32(0), quarn_int16(3), quarn_int16(-1)),
                                   TDWExactNumericType(quarn_int32(0))));
        // -2 against -15 at scale 1, which is -1.5. By value -2 is the smaller; comparing the
        // unscaled digits -2 and -15 would give the reverse.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_DECIMAL, false, TDWExactNumericType(quarn_int32(-2)),
                                   TDWExactNumericType(quarn_int16(-15), 1)));
        // Years are signed.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_DATE, false, Support::TDWDate(-1, 1, 1), Support::TDWDate(1, 1, 1)));
        // Timestamps equal but for the fraction order by it.
        Support::TDWTimestamp early(2020, 5, 6, 7, 8, 9, 100);
        Support::TDWTimestamp late(2020, 5, 6, 7, 8, 9, 200);
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_TYPE_TIMESTAMP, false, early, late));
        // Asked through the other timestamp code, which leads to the same value type. A difference
        // in the fraction is enough to make the two unequal.
        EXPECT_EQ(ET_FALSE, Compare(QR_COMP_EQ, SQL_TIMESTAMP, false, early, late));
        // Intervals: the sign first, negative magnitudes reversed, -0 below 0.
        using Support::TDWSingleFieldInterval;
        // -5 against 3: the sign decides, although the magnitude 5 is larger than 3.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_INTERVAL_DAY, false, TDWSingleFieldInterval(5, true),
                                   TDWSingleFieldInterval(3, false)));
        // -5 against -3: both are negative, so the larger magnitude is the smaller value.
        EXPECT_EQ(ET_TRUE, Compare(QR_COMP_LT, SQL_INTERVAL_DAY, false, TDWSingleFieldInterval(5, true),
                                   TDWSingleFieldInterval(3, true)));
        // GUIDs that differ only in the validity flag are neither equal nor ordered.
        Support::TDWGuid valid(quarn_wstring(u"01234567-89AB-CDEF-0123-456789ABCDEF"), true);
        ASSERT_TRUE(valid.IsValid());
        Support::TDWGuid notValid;
        // Gives an object whose flag says not valid. Its value is replaced below, so the text
        // itself does not matter.
        notValid.Set(quarn_wstring(u"not a guid"), false);
        ASSERT_FALSE(notValid.IsValid());
        std::memcpy(static_cast<void*>(&notValid), &valid, 16); // Data1 to Data4, the flag kept
        // Checked again because the copy writes over the object's raw bytes. Had it reached the
        // flag, the two GUIDs would be equal in every respect and the loop below would test
        // something else.
        ASSERT_FALSE(notValid.IsValid());
        // In operator order, NE alone holds. GE is therefore not the negation of LT for such a
        // pair: both are FALSE.
        const ETBoolean expected[6] = { ET_FALSE, ET_TRUE, ET_FALSE, ET_FALSE, ET_FALSE, ET_FALSE };
        for (int op = 0; op < 6; ++op)
        {
            EXPECT_EQ(expected[op], Compare(static_cast<QRComparisonType>(op), SQL_GUID, false, valid, notValid))
                << "op " << op;
        }
    }

    // ---- the factory ----

    template <typename T>
    std::type_index EqNode()
    {
        // Names the node class expected for an EQ over T. Taking typeid of a type needs no object,
        // so nothing is constructed.
        return std::type_index(typeid(ETComparisonT<ETEQFunctorT<T>>));
    }

    TEST_F(ETComparisonTest, TheTypeTablePicksOneValueTypePerCode)
    {
        using namespace Support;
        struct Case
        {
            quarn_int16 m_type;
            bool m_unsigned;
            // A type_index can be copied and so can sit in a table row, which a type_info cannot.
            std::type_index m_node;
        };
        const Case cases[] = {
            { SQL_BIT, false, EqNode<quarn_uint8>() },
            { SQL_TINYINT, false, EqNode<quarn_int8>() },
            { SQL_TINYINT, true, EqNode<quarn_uint8>() },
            { SQL_SMALLINT, false, EqNode<quarn_int16>() },
            { SQL_SMALLINT, true, EqNode<quarn_uint16>() },
            { SQL_INTEGER, false, EqNode<quarn_int32>() },
            { SQL_INTEGER, true, EqNode<quarn_uint32>() },
            { SQL_BIGINT, false, EqNode<quarn_int64>() },
            { SQL_BIGINT, true, EqNode<quarn_uint64>() },
            { SQL_NUMERIC, false, EqNode<TDWExactNumericType>() },
            { SQL_DECIMAL, false, EqNode<TDWExactNumericType>() },
            { SQL_REAL, false, EqNode<quarn_double32>() },
            { SQL_FLOAT, false, EqNode<quarn_double64>() },
            { SQL_DOUBLE, false, EqNode<quarn_double64>() },
            { SQL_DATE, false, EqNode<TDWDate>() },
            { SQL_TYPE_DATE, false, EqNode<TDWDate>() },
            { SQL_TIME, false, EqNode<TDWTime>() },
            { SQL_TYPE_TIME, false, EqNode<TDWTime>() },
            { SQL_TIMESTAMP, false, EqNode<TDWTimestamp>() },
            { SQL_TYPE_TIMESTAMP, false, EqNode<TDWTimestamp>() },
            { SQL_GUID, false, EqNode<TDWGuid>() },
            { SQL_INTERVAL_YEAR, false, EqNode<TDWSingleFieldInterval>() },
            { SQL_INTERVAL_MONTH, false, EqNode<TDWSingleFieldInterval>() },
            { SQL_INTERVAL_DAY, false, EqNode<TDWSingleFieldInterval>() },
            { SQL_INTERVAL_HOUR, false, EqNode<TDWSingleFieldInterval>() },
            { SQL_INTERVAL_MINUTE, false, EqNode<TDWSingleFieldInterval>() },
            { SQL_INTERVAL_SECOND, false, EqNode<TDWSecondInterval>() },
            { SQL_INTERVAL_YEAR_TO_MONTH, false, EqNode<TDWYearMonthInterval>() },
            { SQL_INTERVAL_DAY_TO_HOUR, false, EqNode<TDWDayHourInterval>() },
            { SQL_INTERVAL_DAY_TO_MINUTE, false, EqNode<TDWDayMinuteInterval>() },
            { SQL_INTERVAL_DAY_TO_SECOND, false, EqNode<TDWDaySecondInterval>() },
            { SQL_INTERVAL_HOUR_TO_MINUTE, false, EqNode<TDWHourMinuteInterval>() },
            { SQL_INTERVAL_HOUR_TO_SECOND, false, EqNode<TDWHourSecondInterval>() },
            { SQL_INTERVAL_MINUTE_TO_SECOND, false, EqNode<TDWMinuteSecondInterval>() },
        };
        for (const Case& c : cases)
        {
            // Null operands will do for every type, because the node is inspected and not
            // evaluated.
            AutoPtr<ETBooleanExpr> node = Make(QR_COMP_EQ, c.m_type, c.m_unsigned, ValueFeed::Null(), ValueFeed::Null());
            // typeid on a reference to a polymorphic object yields its dynamic class. Applied to
            // node, it would name the smart pointer.
            ETBooleanExpr& n = *node;
            EXPECT_EQ(c.m_node, std::type_index(typeid(n))) << "type " << c.m_type << " unsigned " << c.m_unsigned;
            EXPECT_EQ(ET_NT_COMPARISON, node->GetNodeType());
        }
        // One question per node: the functor factory is asked for each type and declines, and
        // after that the table chooses the class.
        EXPECT_EQ(static_cast<int>(std::size(cases)), m_functors.m_calls);
    }

    TEST_F(ETComparisonTest, UnknownCodesAreRefusedAndTheDataEnginesFunctorComparesByteStrings)
    {
        for (quarn_int16 code : { 0, 13, 50, 90, 94, 100, -12, 114 })
        {
            // The metadata is made for a known type and given the unknown code afterwards, so that
            // creating it does not depend on that code being accepted.
            AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
            type->SetSqlType(code);
            std::vector<std::string> parameters = ParametersOf<QRSqlErrorException>([&] {
                // Goes past Make, which would build the metadata from the code itself.
                ETComparisonFactory::MakeNewComparison(QR_COMP_EQ, type.Get(), &m_collation, ValueFeed::Null(),
                                                       ValueFeed::Null(), &m_functors, false);
            });
            // ASSERT and not EXPECT, since the next check reads element 0 and must not do so on an
            // empty list.
            ASSERT_EQ(3u, parameters.size()) << code;
            EXPECT_EQ("UNKNOWN", parameters[0]) << code;
        }
        for (quarn_int16 code : { SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY })
        {
            // A functor of the data engine is taken whatever the type.
            m_functors.m_supply = true;
            AutoPtr<ETBooleanExpr> node = Make(QR_COMP_EQ, code, false, ValueFeed::Null(), ValueFeed::Null());
            ETBooleanExpr& n = *node;
            // The plain class that calls its functor polymorphically, not an instance of the
            // ETComparisonT template.
            EXPECT_EQ(std::type_index(typeid(ETComparison)), std::type_index(typeid(n)));
            // Both operands are null and the answer is still FALSE, so the supplied functor made
            // the decision.
            EXPECT_EQ(ET_FALSE, node->Evaluate());
            m_functors.m_supply = false;
        }
    }

    TEST_F(ETComparisonTest, ByteStringsCompareAsUnsignedBytesAndAPrefixFirst)
    {
        struct Case
        {
            std::string m_left;
            std::string m_right;
            // The order of left against right: negative for less, 0 for equal, positive for
            // greater. The expected answer of all six operators follows from it.
            int m_order;
        };
        // 0x7f against 0x80 tells unsigned bytes (127 < 128) from signed ones, where 0x80 is -128.
        // In the 0xff pair the first byte outweighs the length. Strings with a zero byte are given
        // a length, because the constructor would otherwise stop at the zero; the last pair
        // differs only behind it.
        const Case cases[] = {
            {"\x01", "\x01", 0},          {"\x01", "\x02", -1},       {"\x7f", "\x80", -1},
            {std::string("\xff\0", 2), "\x01", 1}, {"ab", "abc", -1},     {"", std::string(1, '\0'), -1},
            {"", "", 0},                  {std::string("a\0b", 3), std::string("a\0c", 3), -1},
        };
        // Turns the order into each operator's answer. For "ab" and "abc" the order is -1, so NE,
        // LT and LE hold and EQ, GT and GE do not.
        const std::pair<QRComparisonType, bool (*)(int)> ops[] = {
            {QR_COMP_EQ, [](int o) { return 0 == o; }}, {QR_COMP_NE, [](int o) { return 0 != o; }},
            {QR_COMP_LT, [](int o) { return o < 0; }},  {QR_COMP_LE, [](int o) { return o <= 0; }},
            {QR_COMP_GT, [](int o) { return o > 0; }},  {QR_COMP_GE, [](int o) { return o >= 0; }},
        };
        for (quarn_int16 code : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
        {
            for (const Case& c : cases)
            {
                for (const auto& [op, holds] : ops)
                {
                    const ETBoolean expected = holds(c.m_order) ? ET_TRUE : ET_FALSE;
                    // No functor is supplied in this test, so the factory's own comparison of byte
                    // strings is at work.
                    EXPECT_EQ(expected, Make(op, code, false, ValueFeed::Text(c.m_left), ValueFeed::Text(c.m_right))
                                            ->Evaluate())
                        << code << " " << static_cast<int>(op) << " " << c.m_left << " " << c.m_right;
                }
            }
            // Without a supplied functor a null on either side gives UNKNOWN, and NE does not turn
            // it into TRUE.
            EXPECT_EQ(ET_UNKNOWN, Make(QR_COMP_EQ, code, false, ValueFeed::Null(), ValueFeed::Text("a"))->Evaluate());
            EXPECT_EQ(ET_UNKNOWN, Make(QR_COMP_NE, code, false, ValueFeed::Text("a"), ValueFeed::Null())->Evaluate());
        }
    }

    TEST_F(ETComparisonTest, AnOperatorOutsideTheSixIsRefusedAfterTheEngineWasAsked)
    {
        // 6 is the first value after the six operators, which occupy 0 to 5.
        EXPECT_THROW(Make(static_cast<QRComparisonType>(6), SQL_INTEGER, false, ValueFeed::Null(), ValueFeed::Null()),
                     QRInvalidArgumentException);
        // The functor factory was asked once and declined before the operator was refused. For a
        // null operand the refusal comes earlier and the count stays at 0.
        EXPECT_EQ(1, m_functors.m_calls);
    }
}
}

namespace QuarnETreeTest
{
namespace
{
    /// One column of character rows, a null pointer for a NULL row.
    class TextRows : public RelationStub
    {
    public:
        explicit TextRows(std::vector<const char*> in_rows) : m_rows(std::move(in_rows)) {}
        bool IsOpen() const override { return m_isOpen; }
        void Open(const Context& in_context) override
        {
            m_isOpen = true;
            // Keeps what the opening context said about a row limit, for the test to check
            // afterwards.
            m_openedWithLimit = in_context.HasRowLimit();
        }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            EXPECT_EQ(0, in_column);
            // The test moves m_current by hand. A position outside the rows throws from at()
            // instead of reading past the end.
            const char* row = m_rows.at(m_current);
            Support::SqlData* data = io_request.GetSqlData();
            if (nullptr == row)
            {
                // A NULL is marked by the flag alone; no byte is written.
                data->SetNull(true);
                return false;
            }
            // The length is set before the buffer is asked for, so the copy goes to the buffer as
            // it stands after that change. An empty row sets length 0 and copies nothing, and the
            // null flag is not touched here.
            data->SetLength(static_cast<quarn_uint32>(std::strlen(row)));
            std::memcpy(data->GetBuffer(), row, std::strlen(row));
            return false;
        }
        std::vector<const char*> m_rows;
        quarn_size_t m_current = 0;
        bool m_isOpen = false;
        // Starts as true, so finding false later proves that Open ran and got a context without a
        // limit.
        bool m_openedWithLimit = true;
    };

    /// Exposes what the sub-query comparisons derived from the base read.
    class SubQueryProbe : public ETSubQueryComparison
    {
    public:
        using ETSubQueryComparison::ETSubQueryComparison;
        // This and the next three overrides give fixed answers. The test body calls none of them;
        // it works through Fetch and the base class.
        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_IN_SQ_PREDICATE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"SubQueryProbe"); }
        ETBoolean Evaluate() override { return ET_UNKNOWN; }

        // Runs the base class's protected retrieval and returns the node's own right-hand data.
        // The next call may change what the pointer shows, so each row has to be checked before
        // the following one is fetched.
        Support::SqlData* Fetch()
        {
            RetrieveSubQueryValue();
            return m_rightData.GetSqlData();
        }
    };

    // Adds nothing to its base; it gives the sub-query tests a suite name of their own.
    class ETSubQueryComparisonTest : public TypeFactoryFixture
    {
    };

    TEST_F(ETSubQueryComparisonTest, ANullRowKeepsNothingOfTheRowBefore)
    {
        AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
        // The probe takes ownership below, and the raw pointer stays valid as long as the probe
        // does. The rows are a value, a NULL and an empty string, in the order that would expose
        // leftovers.
        TextRows* rows = new TextRows({ "abc", nullptr, "" });
        SubQueryProbe probe(type.Get(), ValueFeed::Text("abc"), AutoPtr<ETRelationalExpr>(rows));
        probe.Open();
        EXPECT_TRUE(rows->m_isOpen);
        EXPECT_FALSE(rows->m_openedWithLimit);
        EXPECT_TRUE(probe.IsOpen());

        Support::SqlData* value = probe.Fetch();
        EXPECT_FALSE(value->IsNull());
        EXPECT_EQ(3u, value->GetLength());

        // A NULL row after a value: NULL with no length left over, so an
        // empty-as-NULL comparison cannot take it for the row before.
        rows->m_current = 1;
        value = probe.Fetch();
        EXPECT_TRUE(value->IsNull());
        // TextRows sets nothing but the flag for a NULL, so the length 3 of "abc" would still be
        // there if the base class did not clear it before reading the row.
        EXPECT_EQ(0u, value->GetLength());

        rows->m_current = 2;
        value = probe.Fetch();
        // TextRows does not reset the null flag for a row with a value, so this too rests on the
        // base class clearing the data first. An empty string must remain distinct from NULL: same
        // length 0, different flag.
        EXPECT_FALSE(value->IsNull());
        EXPECT_EQ(0u, value->GetLength());

        // The relation is child 1, the place the right operand has in an ordinary comparison.
        // Without a relation the constructor must throw.
        EXPECT_EQ(rows, probe.GetChild(1));
        EXPECT_THROW(SubQueryProbe(type.Get(), ValueFeed::Text("x"), AutoPtr<ETRelationalExpr>()),
                     QRInvalidArgumentException);
    }
}
}
