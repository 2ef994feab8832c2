// ALL and ANY against a subquery: three-valued answers over empty,
// NULL-bearing and deciding rows, one pass per evaluation from the first row,
// the character forms in both NULL treatments, and the factory's type table
// and refusals.
#include "ETPredicateTestSupport.h"

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"

namespace QuarnETreeTest
{
namespace
{
    // Checks quantified comparisons built by the factory over scripted operands, so that a test
    // can count the moves, fetches and resets behind an answer as well as read the answer itself.
    // Make builds and opens a node and also hands out pointers to its two operands, through which
    // a test changes values, plants a failing row or reads the counters; Evaluate is the short
    // form for tests that need the answer alone. The integer tests come first, then the character
    // forms, then the choice of node by type, the open state and the refused arguments.
    class ETQuantifiedComparisonTest : public PredicateTest
    {
    protected:
        // The node under test with its two operands. The raw pointers are borrowed: the operands
        // were handed to the factory along with the node, so m_left and m_rows may be used only
        // while m_node is alive.
        struct Made
        {
            Support::AutoPtr<ETBooleanExpr> m_node;
            ScriptedValue* m_left = nullptr;
            ScriptedRows* m_rows = nullptr;
        };

        // Builds the node through the factory and opens it, so the caller can evaluate at once.
        // The type description dies when this returns, which means the node has to take what it
        // needs from it while it is being made.
        Made Make(QRQuantifier in_quantifier, QRComparisonType in_op, quarn_int16 in_type, Bytes in_left,
                  std::vector<Bytes> in_rows, bool in_emptyIsNull = false, bool in_unsigned = false)
        {
            Made made;
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type, in_unsigned);
            made.m_node = ETComparisonFactory::MakeNewQuantifiedComparison(
                in_quantifier, in_op, type.Get(), &m_collationMetadata, ScriptedValue::Make(std::move(in_left), &made.m_left),
                ScriptedRows::Make(std::move(in_rows), &made.m_rows), in_emptyIsNull);
            made.m_node->Open();
            return made;
        }

        // The temporary Made lives until the end of the full expression, so the node and its
        // operands still exist while Evaluate runs on them.
        ETBoolean Evaluate(QRQuantifier in_quantifier, QRComparisonType in_op, quarn_int16 in_type, Bytes in_left,
                           std::vector<Bytes> in_rows, bool in_emptyIsNull = false, bool in_unsigned = false)
        {
            return Make(in_quantifier, in_op, in_type, std::move(in_left), std::move(in_rows), in_emptyIsNull, in_unsigned)
                .m_node->Evaluate();
        }
    };

    constexpr QRQuantifier ALL = QR_QUANTIFIER_ALL;
    constexpr QRQuantifier ANY = QR_QUANTIFIER_ANY;

    TEST_F(ETQuantifiedComparisonTest, ThreeValuedAnswersOverIntegerRows)
    {
        struct Case
        {
            QRQuantifier m_quantifier;
            QRComparisonType m_op;
            Bytes m_left;
            std::vector<Bytes> m_rows;
            ETBoolean m_expected;
        };
        // In the first case 5 > 1 is TRUE, the NULL row is UNKNOWN and 5 > 7 is FALSE, so ALL is
        // FALSE despite the NULL before it. With 3 in place of 7 no row fails and the NULL leaves
        // UNKNOWN. ANY mirrors this, with TRUE as the deciding answer. With no rows ALL is TRUE
        // and ANY is FALSE, even when the left value is NULL.
        const Case cases[] = {
            {ALL, QR_COMP_GT, Int(5), {Int(1), NUL, Int(7)}, ET_FALSE},
            {ALL, QR_COMP_GT, Int(5), {Int(1), NUL, Int(3)}, ET_UNKNOWN},
            {ALL, QR_COMP_GT, Int(5), {Int(1), Int(3)}, ET_TRUE},
            {ANY, QR_COMP_EQ, Int(5), {NUL, Int(5)}, ET_TRUE},
            {ANY, QR_COMP_EQ, Int(5), {NUL, Int(6)}, ET_UNKNOWN},
            {ANY, QR_COMP_EQ, Int(5), {Int(6), Int(7)}, ET_FALSE},
            {ALL, QR_COMP_LE, Int(5), {}, ET_TRUE},
            {ANY, QR_COMP_LE, Int(5), {}, ET_FALSE},
            {ALL, QR_COMP_EQ, NUL, {}, ET_TRUE},
            {ANY, QR_COMP_EQ, NUL, {}, ET_FALSE},
            {ALL, QR_COMP_NE, NUL, {Int(1), Int(2)}, ET_UNKNOWN},
            {ANY, QR_COMP_NE, NUL, {Int(1), Int(2)}, ET_UNKNOWN},
            {ALL, QR_COMP_LT, Int(-3), {Int(-2), Int(0)}, ET_TRUE},
            {ANY, QR_COMP_GE, Int(-3), {Int(-2), Int(-3)}, ET_TRUE},
        };
        int index = 0;
        for (const Case& c : cases)
        {
            // The position in the table is printed with a failure, since the expectation below
            // reads the same for every case.
            SCOPED_TRACE(index++);
            EXPECT_EQ(c.m_expected, Evaluate(c.m_quantifier, c.m_op, SQL_INTEGER, c.m_left, c.m_rows));
        }
    }

    // With a NULL on the left, every integer comparison is UNKNOWN, so the row values cannot
    // matter. One move is still needed, because an empty subquery would make ALL TRUE and ANY
    // FALSE instead of UNKNOWN.
    TEST_F(ETQuantifiedComparisonTest, ANullLeftValueCostsOneStepAndNoFetch)
    {
        for (QRQuantifier quantifier : {ALL, ANY})
        {
            Made made = Make(quantifier, QR_COMP_EQ, SQL_INTEGER, NUL, {Int(1), Int(2), Int(3)});
            EXPECT_EQ(ET_UNKNOWN, made.m_node->Evaluate());
            EXPECT_EQ(1, made.m_rows->m_moves);
            EXPECT_EQ(0, made.m_rows->m_retrieves);
            EXPECT_EQ(1, made.m_left->m_retrieves);
        }
    }

    TEST_F(ETQuantifiedComparisonTest, TheDecidingRowEndsTheScan)
    {
        // 5 > ALL (9, a row that fails): FALSE at 9, the failing row never read.
        Made made = Make(ALL, QR_COMP_GT, SQL_INTEGER, Int(5), {Int(9), Int(1)});
        // Rows are numbered from zero, so this plants the failure at the second row, the one
        // holding 1.
        made.m_rows->m_failingRow = 1;
        EXPECT_EQ(ET_FALSE, made.m_node->Evaluate());
        EXPECT_EQ(1, made.m_rows->m_moves);

        // For ANY it is a TRUE row that decides: 5 < 9 ends the scan before the failing row.
        Made any = Make(ANY, QR_COMP_LT, SQL_INTEGER, Int(5), {Int(9), Int(1)});
        any.m_rows->m_failingRow = 1;
        EXPECT_EQ(ET_TRUE, any.m_node->Evaluate());

        // Without a deciding row the failure surfaces unchanged.
        Made failing = Make(ALL, QR_COMP_LT, SQL_INTEGER, Int(5), {Int(9), Int(1)});
        // Here 5 < 9 is TRUE, which does not settle ALL, so the scan has to go on to the failing
        // row.
        failing.m_rows->m_failingRow = 1;
        EXPECT_THROW(failing.m_node->Evaluate(), std::runtime_error);
    }

    TEST_F(ETQuantifiedComparisonTest, EveryEvaluationStartsTheSubqueryAgain)
    {
        Made made = Make(ANY, QR_COMP_EQ, SQL_INTEGER, Int(2), {Int(1), Int(2), Int(3)});
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        // Each evaluation resets the subquery once and then stops at the second row, where 2 = 2
        // decides: two moves each, four in all. A scan resumed after the first answer would have
        // met only the 3 and returned FALSE.
        EXPECT_EQ(2, made.m_rows->m_resets);
        EXPECT_EQ(4, made.m_rows->m_moves);

        // A correlated subquery: other rows for the next outer row.
        made.m_rows->m_rows = {Int(7)};
        // The left value is still 2 and the only row is now 7, so an answer kept from the earlier
        // evaluations would show up here as TRUE.
        EXPECT_EQ(ET_FALSE, made.m_node->Evaluate());
        // Changing the left operand between evaluations shows that its value is fetched again for
        // each one: 7 = 7 now holds.
        made.m_left->m_value = Int(7);
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());

        // The subquery is walked forward one row at a time, so a relation that can only move to
        // the next row is enough for this node.
        for (const ETMoveRequest& request : made.m_rows->m_requests)
        {
            EXPECT_EQ(DSI::DSI_DIR_NEXT, request.m_direction);
            EXPECT_EQ(0, request.m_offset);
        }
        // The context scripted rows were opened with carries no row limit: how many rows are
        // needed is known only when one of them decides.
        EXPECT_FALSE(made.m_rows->m_context.HasRowLimit());
    }

    TEST_F(ETQuantifiedComparisonTest, ListenersOnTheSubqueryLearnOfEachRow)
    {
        Made made = Make(ALL, QR_COMP_GT, SQL_INTEGER, Int(5), {Int(1)});
        ETCacheInvalidationListener listener;
        // Registered on the subquery itself, as an expression that caches values computed from its
        // current row would do. The moves made on behalf of the comparison must notify it, or such
        // a cache would keep the previous row's value.
        made.m_rows->RegisterCacheInvalidationListener(&listener);
        EXPECT_EQ(ET_TRUE, made.m_node->Evaluate());
        EXPECT_TRUE(listener.IsInvalid());
    }

    TEST_F(ETQuantifiedComparisonTest, CharacterRowsWithoutTheMode)
    {
        // A NULL left value reads every row: each comparison is UNKNOWN.
        Made made = Make(ALL, QR_COMP_EQ, SQL_VARCHAR, NUL, {"a", "b"});
        // The integer form stops after one move for a NULL left value; the character form fetches
        // both rows and reaches the same UNKNOWN. Empty input still gives TRUE for ALL and FALSE
        // for ANY.
        EXPECT_EQ(ET_UNKNOWN, made.m_node->Evaluate());
        EXPECT_EQ(2, made.m_rows->m_retrieves);
        EXPECT_EQ(ET_TRUE, Evaluate(ALL, QR_COMP_EQ, SQL_VARCHAR, NUL, {}));
        EXPECT_EQ(ET_FALSE, Evaluate(ANY, QR_COMP_EQ, SQL_VARCHAR, NUL, {}));

        // Under the collation used here, a trailing space or a trailing tab does not make the row
        // differ from "ab".
        EXPECT_EQ(ET_TRUE, Evaluate(ALL, QR_COMP_EQ, SQL_VARCHAR, "ab", {"ab ", "ab\t"}));
        EXPECT_EQ(ET_UNKNOWN, Evaluate(ALL, QR_COMP_EQ, SQL_VARCHAR, "ab", {"ab", NUL}));
        // The NULL leaves the answer open, then "Ab" differs from "ab" by case and settles it as
        // FALSE.
        EXPECT_EQ(ET_FALSE, Evaluate(ALL, QR_COMP_EQ, SQL_VARCHAR, "ab", {NUL, "Ab"}));
        // "B" sorts before "a" by character code, 66 against 97, which a comparison ignoring case
        // would reverse.
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_LT, SQL_VARCHAR, "B", {NUL, "a"}));
        // The two bytes form one little-endian code unit, 0x0100, which is greater than the 0x61
        // of "a". Comparing byte by byte would see 0x61 against 0x00 and answer the other way
        // round. The explicit length is needed because the literal starts with a zero byte.
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_LT, SQL_WVARCHAR, Wide("a"), {std::string("\x00\x01", 2)}));
    }

    TEST_F(ETQuantifiedComparisonTest, CharacterRowsInTheEmptyAsNullMode)
    {
        // In this mode NULL and the empty string are the same value, so no comparison here is
        // UNKNOWN. A NULL on the left equals the "" row and differs from "a", which makes ALL
        // FALSE and ANY TRUE.
        EXPECT_EQ(ET_FALSE, Evaluate(ALL, QR_COMP_EQ, SQL_VARCHAR, NUL, {"", "a"}, true));
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_VARCHAR, NUL, {"", "a"}, true));
        // Both rows compare equal to the left value, whichever side holds the NULL, so the
        // operators that admit equality hold while NE, GT and LT below are FALSE.
        EXPECT_EQ(ET_TRUE, Evaluate(ALL, QR_COMP_GE, SQL_VARCHAR, "", {NUL, ""}, true));
        EXPECT_EQ(ET_TRUE, Evaluate(ALL, QR_COMP_LE, SQL_VARCHAR, NUL, {NUL}, true));
        EXPECT_EQ(ET_FALSE, Evaluate(ANY, QR_COMP_NE, SQL_VARCHAR, NUL, {NUL, ""}, true));
        EXPECT_EQ(ET_FALSE, Evaluate(ANY, QR_COMP_GT, SQL_VARCHAR, "", {NUL}, true));
        EXPECT_EQ(ET_FALSE, Evaluate(ANY, QR_COMP_LT, SQL_VARCHAR, NUL, {""}, true));
    }

    TEST_F(ETQuantifiedComparisonTest, ANullRowAfterAValueCountsAsEmptyInTheMode)
    {
        // The NULL row must not be read as the 'a' before it: 'a' <= '' is FALSE.
        EXPECT_EQ(ET_FALSE, Evaluate(ALL, QR_COMP_LE, SQL_VARCHAR, "a", {"a", NUL}, true));
        // The first row fails, so the answer rests on the NULL row: taken as empty it equals "".
        // Left-over bytes of the "a" would give FALSE.
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_VARCHAR, "", {"a", NUL}, true));
        // The same check for wide characters, where the left-over value would be a whole code
        // unit.
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_WVARCHAR, "", {Wide("a"), NUL}, true));
    }

    TEST_F(ETQuantifiedComparisonTest, TheFactoryPicksTheElementTypeFromTheCoercedType)
    {
        // 200 > 100 only when the byte is read unsigned.
        const Bytes high = ValueBytes<quarn_uint8>(200);
        const Bytes hundred = ValueBytes<quarn_uint8>(100);
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_GT, SQL_BIT, high, {hundred}));
        EXPECT_EQ(ET_FALSE, Evaluate(ANY, QR_COMP_GT, SQL_TINYINT, high, {hundred}));
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_GT, SQL_TINYINT, high, {hundred}, false, true));
        // As a signed value -1 is below 0. With the unsigned flag the same eight bytes read as
        // 18446744073709551615, so the next expectation turns to FALSE.
        EXPECT_EQ(ET_TRUE, Evaluate(ALL, QR_COMP_LT, SQL_BIGINT, ValueBytes<quarn_int64>(-1), {ValueBytes<quarn_int64>(0)}));
        EXPECT_EQ(ET_FALSE,
                  Evaluate(ALL, QR_COMP_LT, SQL_BIGINT, ValueBytes<quarn_int64>(-1), {ValueBytes<quarn_int64>(0)}, false, true));
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_LT, SQL_SMALLINT, ValueBytes<quarn_int16>(-2), {ValueBytes<quarn_int16>(1)}));
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_DOUBLE, ValueBytes(2.5), {ValueBytes(2.5)}));
        // SQL_FLOAT takes an eight-byte double just as SQL_DOUBLE does; SQL_REAL is the four-byte
        // one.
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_FLOAT, ValueBytes(2.5), {ValueBytes(2.5)}));
        EXPECT_EQ(ET_TRUE, Evaluate(ANY, QR_COMP_EQ, SQL_REAL, ValueBytes(2.5f), {ValueBytes(2.5f)}));

        // The node kinds and their log texts.
        struct Case
        {
            QRQuantifier m_quantifier;
            quarn_int16 m_type;
            int m_nodeType;
            const char* m_log;
        };
        // The type alone picks the node: character types, narrow or wide, give the character form,
        // while integers, dates, intervals and GUIDs give the typed form. The quantifier shows up
        // only in the log text.
        const Case cases[] = {
            {ALL, SQL_INTEGER, 13, "ETQuantifiedComparison ALL"},
            {ANY, SQL_TYPE_DATE, 13, "ETQuantifiedComparison ANY"},
            {ALL, SQL_VARCHAR, 4, "ETCharQuantifiedComparison ALL"},
            {ANY, SQL_WLONGVARCHAR, 4, "ETCharQuantifiedComparison ANY"},
            {ANY, SQL_CHAR, 4, "ETCharQuantifiedComparison ANY"},
            {ANY, SQL_LONGVARCHAR, 4, "ETCharQuantifiedComparison ANY"},
            {ANY, SQL_WCHAR, 4, "ETCharQuantifiedComparison ANY"},
            {ANY, SQL_WVARCHAR, 4, "ETCharQuantifiedComparison ANY"},
            {ALL, SQL_INTERVAL_DAY_TO_SECOND, 13, "ETQuantifiedComparison ALL"},
            {ALL, SQL_GUID, 13, "ETQuantifiedComparison ALL"},
        };
        for (const Case& c : cases)
        {
            // No rows and a NULL left value will do for every type, since these nodes are never
            // evaluated.
            Made made = Make(c.m_quantifier, QR_COMP_EQ, c.m_type, NUL, {});
            EXPECT_EQ(c.m_nodeType, made.m_node->GetNodeType());
            EXPECT_EQ(c.m_log, made.m_node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
            EXPECT_EQ(2u, made.m_node->GetChildCount());
            // The left value is child 0 and the subquery child 1, so index 2 is the first one out
            // of range.
            EXPECT_EQ(made.m_rows, made.m_node->GetChild(1));
            EXPECT_THROW(made.m_node->GetChild(2), QRInvalidArgumentException);
        }
    }

    TEST_F(ETQuantifiedComparisonTest, VisitorsAndOpenState)
    {
        // Counts the two callbacks separately, so a node that reports itself as the other form is
        // noticed.
        struct Visitor : ETNodeVisitor
        {
            void VisitQuantifiedComparison(ETBooleanExpr*) override { ++m_typed; }
            void VisitCharQuantifiedComparison(ETBooleanExpr*) override { ++m_char; }
            int m_typed = 0;
            int m_char = 0;
        } visitor;
        Made typed = Make(ALL, QR_COMP_EQ, SQL_INTEGER, Int(1), {});
        Made text = Make(ALL, QR_COMP_EQ, SQL_VARCHAR, "a", {});
        typed.m_node->AcceptVisitor(&visitor);
        text.m_node->AcceptVisitor(&visitor);
        EXPECT_EQ(1, visitor.m_typed);
        EXPECT_EQ(1, visitor.m_char);

        EXPECT_TRUE(typed.m_node->IsOpen());
        typed.m_node->Close();
        EXPECT_FALSE(typed.m_node->IsOpen());
        // Opens the left operand behind the node's back: the node may call itself open only when
        // both operands are.
        typed.m_left->m_open = true;
        EXPECT_FALSE(typed.m_node->IsOpen()) << "the subquery is closed";
        // Nothing has been evaluated on this node, so the single reset counted on each operand
        // comes from this call.
        typed.m_node->Reset();
        EXPECT_EQ(1, typed.m_left->m_resets);
        EXPECT_EQ(1, typed.m_rows->m_resets);
    }

    TEST_F(ETQuantifiedComparisonTest, RefusalsComeInTheirOrderAndLeaveNothing)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> integer = Type(SQL_INTEGER);
        // Calls the factory with a fresh subquery each time and a copy of the pointer to the left
        // value. The subquery is handed over for good, so a refused call has to destroy it, which
        // the scripted rows report through out_destroyed.
        auto make = [&](QRComparisonType in_op, quarn_int16 in_type, Support::SharedPtr<ETValueExpr> in_left,
                        bool* out_destroyed) {
            Support::AutoPtr<Support::SqlTypeMetadata> type = CodeType(in_type);
            ScriptedRows* rows = nullptr;
            Support::AutoPtr<ETRelationalExpr> subQuery = ScriptedRows::Make({}, &rows);
            rows->m_destroyed = out_destroyed;
            return ETComparisonFactory::MakeNewQuantifiedComparison(ANY, in_op, type.Get(), &m_collationMetadata,
                                                                    std::move(in_left), std::move(subQuery), false);
        };
        ScriptedValue* stub = nullptr;
        Support::SharedPtr<ETValueExpr> left = ScriptedValue::Make(Int(1), &stub);
        // Taken while the stub and the local pointer are all that exist, and compared at the end:
        // a refusal that kept the left value would leave the count higher.
        const quarn_uint32 references = stub->GetRefCount();

        for (quarn_int16 binary : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY})
        {
            bool destroyed = false;
            EXPECT_EQ("MakeNewQuantifiedComparison", RefusedOperation([&] { make(QR_COMP_EQ, binary, left, &destroyed); }));
            EXPECT_TRUE(destroyed);
        }
        // The type is tested before the operator.
        EXPECT_EQ("MakeNewQuantifiedComparison",
                  RefusedOperation([&] { make(static_cast<QRComparisonType>(6), SQL_BINARY, left, nullptr); }));
        // Type codes the factory does not know raise an SQL error naming the type as UNKNOWN,
        // unlike the binary types above, which are known but refused as an operation.
        for (quarn_int16 unknown : {0, 13, 94, 114, -12})
        {
            bool destroyed = false;
            std::vector<std::string> parameters =
                ParametersOf<QRSqlErrorException>([&] { make(QR_COMP_EQ, unknown, left, &destroyed); });
            ASSERT_FALSE(parameters.empty());
            EXPECT_EQ("UNKNOWN", parameters[0]);
            EXPECT_TRUE(destroyed);
        }
        for (int op : {6, -1})
        {
            // One type for each node form, because an invalid operator has to be refused on both
            // paths with the subquery released.
            for (quarn_int16 type : {SQL_INTEGER, SQL_VARCHAR})
            {
                bool destroyed = false;
                EXPECT_THROW(make(static_cast<QRComparisonType>(op), type, left, &destroyed), QRInvalidArgumentException);
                EXPECT_TRUE(destroyed);
            }
        }
        // A null argument is reported whatever the type.
        EXPECT_THROW(make(QR_COMP_EQ, 0, Support::SharedPtr<ETValueExpr>(), nullptr), QRInvalidArgumentException);
        EXPECT_THROW(ETComparisonFactory::MakeNewQuantifiedComparison(ANY, QR_COMP_EQ, integer.Get(), &m_collationMetadata,
                                                                      left, Support::AutoPtr<ETRelationalExpr>(), false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETComparisonFactory::MakeNewQuantifiedComparison(ANY, QR_COMP_EQ, nullptr, &m_collationMetadata, left,
                                                                      ScriptedRows::Make({}), false),
                     QRInvalidArgumentException);
        EXPECT_EQ(references, stub->GetRefCount());
    }
}
}
