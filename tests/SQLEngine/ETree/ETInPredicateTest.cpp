// IN over a subquery: typed and character forms, empty and NULL-bearing rows,
// the first match ending the scan, correlated rows, and the forms the factory
// builds or refuses.
#include "ETPredicateTestSupport.h"

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETInPredicate.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

namespace QuarnETreeTest
{
namespace
{
    /// A supplied equality: UNKNOWN when either side is NULL.
    class NullAwareEquality : public ETComparisonFunctor
    {
    public:
        // Compares the first sizeof(int) bytes of both buffers whatever the column type, so the
        // tests that use it feed Int values only, even for SQL_VARBINARY.
        ETBoolean operator()() override
        {
            // Counted before the NULL check, so a pair that ends in UNKNOWN counts as a call too;
            // the tests read this to see which pairs reached the comparison.
            ++m_calls;
            const Support::SqlData* left = m_leftRequest->GetSqlData();
            const Support::SqlData* right = m_rightRequest->GetSqlData();
            if (left->IsNull() || right->IsNull())
            {
                return ET_UNKNOWN;
            }
            return (0 == std::memcmp(left->GetBuffer(), right->GetBuffer(), sizeof(int))) ? ET_TRUE : ET_FALSE;
        }
        int m_calls = 0;
    };

    // Hands out a NullAwareEquality whatever the type, which puts the node on the supplied
    // comparison instead of a built-in one.
    class Supplying : public DSIExtCustomFunctorFactory
    {
    public:
        void CreateComparisonFunctor(Support::AutoPtr<ETComparisonFunctor>& out_functor, QRComparisonType in_compType,
                                     const Support::SqlTypeMetadata*, const DSI::DSIColumnMetadata*) override
        {
            EXPECT_EQ(QR_COMP_EQ, in_compType);
            // Ownership goes to out_functor; the raw pointer stays behind so that a test can read
            // the call count.
            m_made = new NullAwareEquality();
            out_functor.Reset(m_made);
        }
        // The functor of the latest creation only. It is not owned here, so read it only while the
        // node built with it is alive.
        NullAwareEquality* m_made = nullptr;
    };

    class ETInPredicateTest : public PredicateTest
    {
    protected:
        // The node owns both operands. The raw pointers let a test change values and read counters
        // between evaluations, and are good only as long as m_node is.
        struct Made
        {
            Support::AutoPtr<ETBooleanExpr> m_node;
            ScriptedValue* m_left = nullptr;
            ScriptedRows* m_rows = nullptr;
        };

        // Builds the node through the factory under test and opens it, so a test can evaluate at
        // once. A null in_factory means the fixture's default one, which supplies no comparison of
        // its own.
        Made Make(quarn_int16 in_type, Bytes in_left, std::vector<Bytes> in_rows, bool in_emptyIsNull = false,
                  DSIExtCustomFunctorFactory* in_factory = nullptr, bool in_unsigned = false)
        {
            Made made;
            // This metadata is gone when Make returns, while the node is evaluated afterwards.
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            made.m_node = ETComparisonFactory::MakeNewInPredicate(
                type.Get(), &m_collationMetadata, ScriptedValue::Make(std::move(in_left), &made.m_left),
                ScriptedRows::Make(std::move(in_rows), &made.m_rows), in_factory ? in_factory : &m_defaultFactory,
                in_emptyIsNull);
            made.m_node->Open();
            return made;
        }

        // For tests that need only the answer: the temporary Made lives to the end of the full
        // expression, so the node is still there during Evaluate.
        ETBoolean In(quarn_int16 in_type, Bytes in_left, std::vector<Bytes> in_rows, bool in_emptyIsNull = false)
        {
            return Make(in_type, std::move(in_left), std::move(in_rows), in_emptyIsNull).m_node->Evaluate();
        }

        // A fixture member rather than a local of Make, so it outlives the nodes of a test.
        DSIExtCustomFunctorFactory m_defaultFactory;
    };

    TEST_F(ETInPredicateTest, TypedFormOverEmptyNullAndMatchingRows)
    {
        // With no rows there is nothing to compare, so the answer is FALSE even for a NULL left
        // value, not UNKNOWN.
        EXPECT_EQ(ET_FALSE, In(SQL_INTEGER, Int(1), {}));
        EXPECT_EQ(ET_FALSE, In(SQL_INTEGER, NUL, {}));
        // A NULL row is only remembered: a later match still gives TRUE, and UNKNOWN comes out
        // only when the rows end without one, as in the next case.
        EXPECT_EQ(ET_TRUE, In(SQL_INTEGER, Int(3), {NUL, Int(3)}));
        EXPECT_EQ(ET_UNKNOWN, In(SQL_INTEGER, Int(3), {NUL, Int(4)}));
        EXPECT_EQ(ET_FALSE, In(SQL_INTEGER, Int(3), {Int(1), Int(4)}));

        Made nullLeft = Make(SQL_INTEGER, NUL, {Int(1), Int(2)});
        EXPECT_EQ(ET_UNKNOWN, nullLeft.m_node->Evaluate());
        // A NULL left value can give only FALSE (no rows) or UNKNOWN (at least one), so a single
        // move settles it and no row value is fetched.
        EXPECT_EQ(1, nullLeft.m_rows->m_moves);
        EXPECT_EQ(0, nullLeft.m_rows->m_retrieves);
    }

    TEST_F(ETInPredicateTest, AMatchEndsTheScanAndEachEvaluationStartsAgain)
    {
        Made made = Make(SQL_INTEGER, Int(1), {Int(1), Int(2)});
        // The second row is set to fail, so a scan that went on past the match in the first row
        // would not return TRUE.
        made.m_rows->m_failingRow = 1;
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        EXPECT_EQ(1, made.m_rows->m_moves);
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        // The counters run on over both evaluations: one move each makes 2, and one reset each
        // makes 2, so the rows are rewound for the first evaluation as well.
        EXPECT_EQ(2, made.m_rows->m_moves);
        EXPECT_EQ(2, made.m_rows->m_resets);

        // A correlated subquery, evaluated for two outer rows.
        made.m_rows->m_failingRow = -2;
        // The rows change under an open node, with no Close or Open between. Left value 1 finds
        // nothing in 5 and 6; once it is 6, the second row matches.
        made.m_rows->m_rows = {Int(5), Int(6)};
        EXPECT_EQ(ET_FALSE, made.m_node->Evaluate());
        made.m_left->m_value = Int(6);
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        // Covers the moves of all four evaluations: the node only steps forward, so it asks
        // nothing more of a subquery than a rewind and a next row.
        for (const ETMoveRequest& request : made.m_rows->m_requests)
        {
            EXPECT_EQ(DSI::DSI_DIR_NEXT, request.m_direction);
            EXPECT_EQ(0, request.m_offset);
        }
    }

    TEST_F(ETInPredicateTest, ElementTypesFollowTheCoercedType)
    {
        // Equality of DOUBLE is exact, as for =: one step apart is unequal.
        EXPECT_EQ(ET_FALSE, In(SQL_DOUBLE, ValueBytes(1.0), {ValueBytes(1.0 + 2.220446049250313e-16)}));
        EXPECT_EQ(ET_FALSE, In(SQL_REAL, ValueBytes(1.0f), {ValueBytes(1.0f + 1.1920928955078125e-07f)}));
        // The two zeros differ in their sign bit yet are equal, so the typed form must compare
        // numbers and not bytes.
        EXPECT_EQ(ET_TRUE, In(SQL_DOUBLE, ValueBytes(-0.0), {ValueBytes(0.0)}));
        EXPECT_EQ(ET_FALSE, In(SQL_DOUBLE, ValueBytes(1.0), {ValueBytes(1.001)}));
        // The type is signed here, so the row's 64 set bits read as -1 and equal the left value.
        EXPECT_EQ(ET_TRUE, In(SQL_BIGINT, ValueBytes<quarn_int64>(-1), {ValueBytes<quarn_uint64>(~0ull)}));
        EXPECT_EQ(ET_TRUE, In(SQL_BIT, ValueBytes<quarn_uint8>(1), {ValueBytes<quarn_uint8>(1)}));

        // Both intervals hold 5 and differ only in IsNegative, so a comparison that looked at
        // Value alone would wrongly match them.
        Support::TDWSingleFieldInterval positive;
        positive.Value = 5;
        Support::TDWSingleFieldInterval negative = positive;
        negative.IsNegative = true;
        EXPECT_EQ(ET_FALSE, In(SQL_INTERVAL_DAY, ValueBytes(positive), {ValueBytes(negative)}));
        EXPECT_EQ(ET_TRUE, In(SQL_INTERVAL_DAY, ValueBytes(negative), {ValueBytes(positive), ValueBytes(negative)}));
    }

    TEST_F(ETInPredicateTest, CharacterFormWithoutTheMode)
    {
        EXPECT_EQ(ET_UNKNOWN, In(SQL_VARCHAR, NUL, {"a"}));
        // Outside the mode an empty string is an ordinary value, and comparing it with a NULL row
        // is UNKNOWN.
        EXPECT_EQ(ET_UNKNOWN, In(SQL_VARCHAR, "", {NUL}));
        // Trailing blanks do not count, but case and leading blanks do. The wide form below drops
        // a trailing tab in the same way.
        EXPECT_EQ(ET_TRUE, In(SQL_VARCHAR, "ab", {"x", "ab  "}));
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, "ab", {"AB", " ab"}));
        EXPECT_EQ(ET_TRUE, In(SQL_WVARCHAR, Wide("ab"), {Wide("ab\t")}));
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, NUL, {}));
    }

    TEST_F(ETInPredicateTest, CharacterFormInTheModeIsNeverUnknown)
    {
        // In the mode NULL and the empty string are one value on both sides, so NULL finds "" and
        // also another NULL.
        EXPECT_EQ(ET_TRUE, In(SQL_VARCHAR, NUL, {""}, true));
        EXPECT_EQ(ET_TRUE, In(SQL_VARCHAR, NUL, {NUL}, true));
        EXPECT_EQ(ET_TRUE, In(SQL_VARCHAR, "", {"x", NUL}, true));
        // Outside the mode this would be UNKNOWN; here the NULL row is an empty string, which
        // simply differs from "a".
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, "a", {NUL}, true));
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, NUL, {"a", "b"}, true));
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, NUL, {}, true));
        // A NULL row after a value is empty, not that value again.
        EXPECT_EQ(ET_TRUE, In(SQL_VARCHAR, "", {"a", NUL}, true));
        EXPECT_EQ(ET_FALSE, In(SQL_VARCHAR, "a", {"b", NUL}, true));
        EXPECT_EQ(ET_TRUE, In(SQL_WCHAR, NUL, {Wide("a"), NUL}, true));
    }

    TEST_F(ETInPredicateTest, ASuppliedComparisonDecidesNullsItself)
    {
        Supplying factory;
        // The default factory leads to a refusal for SQL_VARBINARY, so this node exists only
        // because a comparison is supplied. It sees both rows: NULL gives UNKNOWN, 1 against 2
        // gives FALSE, and the UNKNOWN is kept.
        Made made = Make(SQL_VARBINARY, Int(2), {NUL, Int(1)}, false, &factory);
        EXPECT_EQ(ET_UNKNOWN, made.m_node->Evaluate());
        EXPECT_EQ(2, factory.m_made->m_calls);
        EXPECT_EQ(ET_NT_IN_SQ_PREDICATE, made.m_node->GetNodeType());

        // The mode is on here but changes nothing, since the functor alone judges NULLs. m_made
        // now points to this node's functor, whose count starts at 0, so 2 means one call for each
        // row.
        Made nullLeft = Make(SQL_INTEGER, NUL, {Int(1), Int(2)}, true, &factory);
        EXPECT_EQ(ET_UNKNOWN, nullLeft.m_node->Evaluate());
        EXPECT_EQ(2, factory.m_made->m_calls) << "no short cut for a NULL left value";
        // An UNKNOWN from the functor does not end the scan: the NULL row comes first and the
        // match after it still gives TRUE.
        EXPECT_EQ(ET_TRUE, Make(SQL_INTEGER, Int(1), {NUL, Int(1)}, false, &factory).m_node->Evaluate());
        EXPECT_EQ(ET_FALSE, Make(SQL_INTEGER, Int(1), {}, false, &factory).m_node->Evaluate());
    }

    TEST_F(ETInPredicateTest, EveryFormIsOneKindOfNode)
    {
        // The four nodes are the typed form, the character form without and with the mode, and the
        // supplied comparison. Code that walks the tree must not be able to tell them apart.
        Supplying factory;
        std::vector<Made> nodes;
        nodes.push_back(Make(SQL_INTEGER, Int(1), {}));
        nodes.push_back(Make(SQL_VARCHAR, "a", {}, false));
        nodes.push_back(Make(SQL_VARCHAR, "a", {}, true));
        nodes.push_back(Make(SQL_INTEGER, Int(1), {}, false, &factory));
        struct Visitor : ETNodeVisitor
        {
            void VisitInSQPredicate(ETBooleanExpr*) override { ++m_seen; }
            int m_seen = 0;
        } visitor;
        for (Made& made : nodes)
        {
            // The number is written out instead of ET_NT_IN_SQ_PREDICATE, so a shift in the
            // enumeration's values shows up here.
            EXPECT_EQ(7, made.m_node->GetNodeType());
            EXPECT_EQ("ETInSQPredicate", made.m_node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(2u, made.m_node->GetChildCount());
            EXPECT_EQ(made.m_left, made.m_node->GetChild(0));
            EXPECT_EQ(made.m_rows, made.m_node->GetChild(1));
            EXPECT_THROW(made.m_node->GetChild(2), QRInvalidArgumentException);
            made.m_node->AcceptVisitor(&visitor);
            EXPECT_TRUE(made.m_node->IsOpen());
            // The subquery must be opened without a row limit, because the match may be in its
            // last row.
            EXPECT_FALSE(made.m_rows->m_context.HasRowLimit());
            made.m_node->Close();
            EXPECT_FALSE(made.m_node->IsOpen());
        }
        EXPECT_EQ(4, visitor.m_seen);
    }

    TEST_F(ETInPredicateTest, RefusalsOfTheFactory)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        ScriptedValue* stub = nullptr;
        Support::SharedPtr<ETValueExpr> left = ScriptedValue::Make(Int(1), &stub);
        // Tries one type code with a fresh subquery. The subquery is moved into the call, and the
        // flag tells whether a refusal still destroyed it.
        auto make = [&](quarn_int16 in_type, bool* out_destroyed) {
            Support::AutoPtr<Support::SqlTypeMetadata> type = CodeType(in_type);
            ScriptedRows* rows = nullptr;
            Support::AutoPtr<ETRelationalExpr> subQuery = ScriptedRows::Make({}, &rows);
            rows->m_destroyed = out_destroyed;
            return ETComparisonFactory::MakeNewInPredicate(type.Get(), &m_collationMetadata, left, std::move(subQuery),
                                                           &m_defaultFactory, false);
        };
        for (quarn_int16 binary : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
        {
            bool destroyed = false;
            EXPECT_EQ("MakeNewInPredicate", RefusedOperation([&] { make(binary, &destroyed); }));
            EXPECT_TRUE(destroyed);
        }
        // Code 0 is refused as an SQL error and not as an invalid argument, and the first message
        // parameter carries the type's name.
        const std::vector<std::string> parameters = ParametersOf<QRSqlErrorException>([&] { make(0, nullptr); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ("UNKNOWN", parameters[0]);

        // The next three calls each leave out one argument, first the factory, then the type, then
        // the subquery, with the others valid, so the exception can come only from the missing
        // one.
        EXPECT_THROW(ETComparisonFactory::MakeNewInPredicate(integer.Get(), &m_collationMetadata, left, ScriptedRows::Make({}),
                                                             nullptr, false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETComparisonFactory::MakeNewInPredicate(nullptr, &m_collationMetadata, left, ScriptedRows::Make({}),
                                                             &m_defaultFactory, false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETComparisonFactory::MakeNewInPredicate(integer.Get(), &m_collationMetadata, left,
                                                             Support::AutoPtr<ETRelationalExpr>(), &m_defaultFactory, false),
                     QRInvalidArgumentException);
        // The left operand is shared by all the refused calls. A count of 1 means only the test's
        // own reference is left and none of them leaked one.
        EXPECT_EQ(1u, stub->GetRefCount());
    }

    class ETInVLPredicateTest : public PredicateTest
    {
    protected:
        struct Made
        {
            Support::AutoPtr<ETInVLPredicate> m_node;
            ScriptedValue* m_left = nullptr;
            std::vector<ScriptedValue*> m_values;
            NullAwareEquality* m_functor = nullptr;
        };

        // Calls the node's constructor directly, without the factory, so the comparison is the
        // counting functor. The stubs in m_values keep the order of the list, which owns them.
        Made Make(Bytes in_left, const std::vector<Bytes>& in_values)
        {
            Made made;
            Support::AutoPtr<ETValueList> list(new ETValueList());
            for (const Bytes& value : in_values)
            {
                ScriptedValue* stub = nullptr;
                list->AppendNode(ScriptedValue::Make(value, &stub));
                made.m_values.push_back(stub);
            }
            made.m_functor = new NullAwareEquality();
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
            made.m_node = Support::MakeAutoPtr<ETInVLPredicate>(type.Get(), ScriptedValue::Make(std::move(in_left), &made.m_left),
                                                            std::move(list),
                                                            Support::AutoPtr<ETComparisonFunctor>(made.m_functor));
            made.m_node->Open();
            return made;
        }

        ETBoolean In(Bytes in_left, const std::vector<Bytes>& in_values)
        {
            return Make(std::move(in_left), in_values).m_node->Evaluate();
        }
    };

    TEST_F(ETInVLPredicateTest, ThreeValuedOverTheListInItsOrder)
    {
        EXPECT_EQ(ET_UNKNOWN, In(NUL, {Int(1), Int(2)}));
        EXPECT_EQ(ET_TRUE, In(Int(1), {NUL, Int(1)}));
        EXPECT_EQ(ET_UNKNOWN, In(Int(3), {Int(1), NUL}));
        EXPECT_EQ(ET_FALSE, In(Int(3), {Int(1), Int(2)}));
        EXPECT_EQ(ET_FALSE, In(Int(3), {}));
        // As with a subquery, an empty list wins over a NULL left value: FALSE, while the NULL
        // against two values above is UNKNOWN.
        EXPECT_EQ(ET_FALSE, In(NUL, {}));

        // The values after a match are not read; the supplied comparison sees non-NULL pairs only.
        Made made = Make(Int(2), {Int(1), Int(2), Int(3)});
        // The third value fails when it is read. With left value 2 the scan ends at the second,
        // after two comparisons, so the failure stays hidden.
        made.m_values[2]->m_fails = true;
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        EXPECT_EQ(2, made.m_functor->m_calls);
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        EXPECT_EQ(0, made.m_values[2]->m_retrieves);
        // Now neither 1 nor 2 matches, the scan reaches the failing value, and its exception must
        // come out of Evaluate instead of turning into UNKNOWN or FALSE.
        made.m_left->m_value = Int(3);
        EXPECT_THROW(made.m_node->Evaluate(), std::runtime_error);
    }

    TEST_F(ETInVLPredicateTest, TheNodeAndItsValueList)
    {
        Made made = Make(Int(1), {Int(1), Int(2)});
        EXPECT_EQ(8, made.m_node->GetNodeType());
        EXPECT_EQ("ETInVLPredicate", made.m_node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
        EXPECT_EQ(2u, made.m_node->GetChildCount());
        EXPECT_EQ(made.m_left, made.m_node->GetChild(0));
        EXPECT_EQ(ET_NT_VALUE_LIST, made.m_node->GetChild(1)->GetNodeType());
        EXPECT_THROW(made.m_node->GetChild(2), QRInvalidArgumentException);
        // Open on the node has to reach the values through the list, once each.
        for (ScriptedValue* value : made.m_values)
        {
            EXPECT_EQ(1, value->m_opens);
        }
        // Only the left operand answers IsOpen.
        made.m_values[0]->m_open = false;
        EXPECT_TRUE(made.m_node->IsOpen());
        made.m_node->Reset();
        made.m_node->Close();
        // Reset and Close are passed on in the same way. The first value is closed too, although
        // its open flag was cleared above.
        for (ScriptedValue* value : made.m_values)
        {
            EXPECT_EQ(1, value->m_resets);
            EXPECT_EQ(1, value->m_closes);
        }
        EXPECT_FALSE(made.m_node->IsOpen());
        struct Visitor : ETNodeVisitor
        {
            void VisitInVLPredicate(ETBooleanExpr*) override { ++m_seen; }
            int m_seen = 0;
        } visitor;
        made.m_node->AcceptVisitor(&visitor);
        EXPECT_EQ(1, visitor.m_seen);

        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_INTEGER);
        // The left operand and the functor are valid here, so the refusal is due to the null list.
        EXPECT_THROW(ETInVLPredicate(type.Get(), ScriptedValue::Make(Int(1)), Support::AutoPtr<ETValueList>(),
                                     Support::AutoPtr<ETComparisonFunctor>(new NullAwareEquality())),
                     QRInvalidArgumentException);
    }
}
}
