// Joins: the column numbering across both inputs, data requests routed to the
// owning input, name resolution (an ambiguous name raises), the inputs that
// execution rescans, the condition's life cycle, and equality by join type.
#include "AETreeTestSupport.h"

#include <sql.h>

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"

namespace QuarnAETreeTest
{
namespace
{
    // Builds the name that FindQColumn is asked for. An empty in_table stands for a column written
    // without a qualifier, and an empty in_column makes the malformed name that one test expects
    // to be refused.
    AEQColumnName JoinName(const char16_t* in_table, const char16_t* in_column)
    {
        AEQColumnName name;
        name.m_table = quarn_wstring(in_table);
        name.m_column = quarn_wstring(in_column);
        return name;
    }

    // GoogleTest makes a new fixture object for each test, so the guard is in place before the
    // body builds its first node and goes away only after the body's locals are destroyed.
    class AEJoinTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Join columns are numbered from zero, left input first. With three left columns, numbers 0 to
    // 2 belong to the left and 3 to 4 to the right, where the input's own number is the join's
    // number minus 3.
    TEST_F(AEJoinTest, ColumnsAreTheLeftInputsThenTheRightInputs)
    {
        FakeTable* left = nullptr;
        FakeTable* right = nullptr;
        // The join takes over both tables, so left and right are only borrowed pointers for
        // looking inside them and are valid no longer than the join.
        AEJoin join(AE_LEFT_OUTER_JOIN, TableRef({u"a", u"b", u"c"}, u"l", &left), TableRef({u"d", u"e"}, u"r", &right),
                    Condition());
        ASSERT_EQ(5, join.GetColumnCount());
        // Join column 3 is the right input's column 3 - 3 = 0. The pointers are compared, so the
        // join must hand out the input's own column object and not a copy.
        EXPECT_EQ(join.GetRightOperand()->GetColumn(0), join.GetColumn(3));
        EXPECT_EQ(join.GetLeftOperand()->GetColumn(2), join.GetColumn(2));
        // The five columns end at number 4, so 5 is the first number past the end.
        EXPECT_THROW(join.GetColumn(5), QRInvalidArgumentException);

        // Request 4 must arrive at the right input as 4 - 3 = 1, and request 0 at the left input
        // unchanged. A size of 1 on each side shows that neither request also reached the other
        // input.
        join.SetDataNeeded(4, true);
        join.SetDataNeeded(0, true);
        EXPECT_EQ(1u, right->m_needed.size());
        EXPECT_TRUE(right->m_needed[1]);
        EXPECT_EQ(1u, left->m_needed.size());
        EXPECT_TRUE(left->m_needed[0]);

        EXPECT_EQ("AEJoin: AE_LEFT_OUTER_JOIN", Narrow(join.GetLogString()));
        EXPECT_TRUE(join.IsBinaryRelationalExpr());
        EXPECT_EQ(&join, join.GetAsBinaryRelationalExpr());
        EXPECT_EQ(&join, join.GetAsJoin());
        std::vector<AENode*> pointers;
        // Only the two operands are collected. The condition is missing from the list although it
        // is a child of the join as well, at index 2.
        join.CollectChildPointers(pointers);
        EXPECT_EQ(std::vector<AENode*>({join.GetLeftOperand(), join.GetRightOperand()}), pointers);
        EXPECT_THROW(join.GetChild(3), QRInvalidArgumentException);
    }

    // One info object serves all the lookups, and each successful one overwrites the table and
    // column number left by the one before.
    TEST_F(AEJoinTest, NamesResolveInTheOneInputThatClaimsThem)
    {
        // The overlap is deliberate: both inputs have id, only the left has a and only the right
        // has b.
        AEJoin join(AE_INNER_JOIN, TableRef({u"id", u"a"}, u"l"), TableRef({u"id", u"b"}, u"r"), Condition());
        // The anchor table is not part of the join, so a check on the table found cannot pass
        // merely because info still holds its starting value.
        AETable anchor(MakeTable({u"q"}));
        AEColumnInfo info(&anchor, QR_INVALID_COLUMN_NUMBER);

        // The qualifier names the right input: the left one declines.
        ASSERT_TRUE(join.FindQColumn(JoinName(u"r", u"id"), false, false, info));
        EXPECT_EQ(join.GetRightOperand(), info.GetNamedRelationalExpr());
        EXPECT_EQ(0, info.GetColNum());
        // Without a qualifier both inputs are searched. The number reported is the position within
        // the table found, here 1, and not the join's own number for b, which is 2 + 1 = 3.
        ASSERT_TRUE(join.FindQColumn(JoinName(u"", u"b"), false, false, info));
        EXPECT_EQ(join.GetRightOperand(), info.GetNamedRelationalExpr());
        EXPECT_EQ(1, info.GetColNum());
        // Column names match without regard to case: ID finds the column id.
        ASSERT_TRUE(join.FindQColumn(JoinName(u"l", u"ID"), false, false, info));
        EXPECT_EQ(join.GetLeftOperand(), info.GetNamedRelationalExpr());
        // An unqualified name that neither input has gives false and no exception, unlike the
        // qualified miss further down.
        EXPECT_FALSE(join.FindQColumn(JoinName(u"", u"zz"), false, false, info));

        // A name both inputs have is ambiguous, not the left input's.
        const std::vector<quarn_wstring> parameters =
            ParametersOf<QRSqlErrorException>([&] { join.FindQColumn(JoinName(u"", u"id"), false, false, info); });
        // The error carries one parameter, the bare column name.
        ASSERT_EQ(1u, parameters.size());
        EXPECT_EQ("id", Narrow(parameters[0]));
        // Both helpers run the lookup themselves, so this is a second failing lookup on the same
        // join, and it must fail in the same way.
        EXPECT_EQ("NonUniqueColRef", Narrow(SqlErrorKeyOf([&] { join.FindQColumn(JoinName(u"", u"id"), false, false, info); })));

        // An unknown column under a qualifier that names an input is that input's error.
        EXPECT_THROW(join.FindQColumn(JoinName(u"l", u"zz"), false, false, info), QRSqlErrorException);
        // An empty column name is a mistake of the caller and not of the SQL text, hence the
        // different exception type.
        EXPECT_THROW(join.FindQColumn(JoinName(u"l", u""), false, false, info), QRInvalidArgumentException);
    }

    // When both inputs answer to a qualifier, the join has to ask both before it decides: two hits
    // are an ambiguity, one hit is the answer, and no hit is an error.
    TEST_F(AEJoinTest, AQualifierMatchingBothInputsIsAmbiguousOnlyWhenBothHaveTheColumn)
    {
        // A self-join without correlation names: both inputs answer to "t".
        AEJoin join(AE_INNER_JOIN, TableRef({u"id", u"a"}, u"t"), TableRef({u"id", u"b"}, u"t"), Condition());
        AETable anchor(MakeTable({u"q"}));
        AEColumnInfo info(&anchor, QR_INVALID_COLUMN_NUMBER);
        EXPECT_EQ("NonUniqueColRef", Narrow(SqlErrorKeyOf([&] { join.FindQColumn(JoinName(u"t", u"id"), false, false, info); })));
        // Only the left input has a, at position 1, so the shared qualifier alone does not make
        // the name ambiguous.
        ASSERT_TRUE(join.FindQColumn(JoinName(u"t", u"a"), false, false, info));
        EXPECT_EQ(join.GetLeftOperand(), info.GetNamedRelationalExpr());
        EXPECT_EQ(1, info.GetColNum());
        // Only the right input has b: the left input's miss must not end the lookup.
        ASSERT_TRUE(join.FindQColumn(JoinName(u"t", u"b"), false, false, info));
        EXPECT_EQ(join.GetRightOperand(), info.GetNamedRelationalExpr());
        EXPECT_EQ(1, info.GetColNum());
        // Once both inputs have missed, the qualified lookup ends in an exception instead of
        // false.
        EXPECT_EQ("ColumnNotFound", Narrow(SqlErrorKeyOf([&] { join.FindQColumn(JoinName(u"t", u"zz"), false, false, info); })));

        // Nested joins report an ambiguity from either depth.
        AEJoin outer(AE_INNER_JOIN, TableRef({u"x"}, u"o"), Support::AutoPtr<AERelationalExpr>(join.Clone()), Condition());
        // The clash lies wholly inside the nested right operand, since the left table has only x.
        // The outer join must pass the error on and not treat it as a miss.
        EXPECT_EQ("NonUniqueColRef", Narrow(SqlErrorKeyOf([&] { outer.FindQColumn(JoinName(u"", u"id"), false, false, info); })));
        ASSERT_TRUE(outer.FindQColumn(JoinName(u"", u"x"), false, false, info));
        ASSERT_TRUE(outer.FindQColumn(JoinName(u"t", u"b"), false, false, info));
        // The outer join holds a clone, so the table found is the clone's right table and not the
        // one below the first join.
        EXPECT_EQ(outer.GetRightOperand()->GetAsJoin()->GetRightOperand(), info.GetNamedRelationalExpr());
    }

    // Exactly one input is marked in each case: the left one for a right outer join, the right one
    // for the other three types.
    TEST_F(AEJoinTest, TheRescannedInputDependsOnTheJoinType)
    {
        struct Case
        {
            AEJoinType m_type;
            bool m_leftRescanned;
        };
        for (const Case& c : {Case{AE_INNER_JOIN, false}, Case{AE_LEFT_OUTER_JOIN, false}, Case{AE_RIGHT_OUTER_JOIN, true},
                              Case{AE_FULL_OUTER_JOIN, false}})
        {
            // The left input is a select over a table, so the test can see whether the mark
            // travels further down than the join's direct operand.
            Support::AutoPtr<AERelationalExpr> leftInput(new AESelect(TableRef({u"a"}), Condition()));
            AEJoin join(c.m_type, std::move(leftInput), TableRef({u"b"}), Condition());
            join.MarkRepeatedlyScannedInputs();
            EXPECT_EQ(c.m_leftRescanned, join.GetLeftOperand()->IsRepeatedlyScanned()) << c.m_type;
            // The table below the select must carry the same mark as the select, because scanning
            // the select again scans its input again.
            EXPECT_EQ(c.m_leftRescanned, join.GetLeftOperand()->GetChild(0)->GetAsRelationalExpr()->IsRepeatedlyScanned());
            EXPECT_EQ(!c.m_leftRescanned, join.GetRightOperand()->IsRepeatedlyScanned()) << c.m_type;
            // Marking starts at the inputs. The join itself runs once here and stays unmarked.
            EXPECT_FALSE(join.IsRepeatedlyScanned());
        }
    }

    // The columns of an input that an outer join pads with NULLs are
    // nullable whatever their table says, also below a nested join; the
    // other input's columns, and the tables themselves, keep their own.
    TEST_F(AEJoinTest, ColumnsOfAnInputPaddedWithNullsAreNullable)
    {
        // A left outer join pads the right input, a right outer join the left, a full outer join
        // both and an inner join neither.
        struct Case
        {
            AEJoinType m_type;
            bool m_leftPadded;
            bool m_rightPadded;
        };
        for (const Case& c : {Case{AE_INNER_JOIN, false, false}, Case{AE_LEFT_OUTER_JOIN, false, true},
                              Case{AE_RIGHT_OUTER_JOIN, true, false}, Case{AE_FULL_OUTER_JOIN, true, true}})
        {
            FakeTable* left = nullptr;
            FakeTable* right = nullptr;
            FakeTable* other = nullptr;
            // The nested join is an inner join and pads nothing itself. If its table r turns
            // nullable, that can only be the work of the join above it.
            Support::AutoPtr<AERelationalExpr> nested(
                new AEJoin(AE_INNER_JOIN, TableRef({u"b"}, u"r", &right), TableRef({u"c"}, u"q", &other), Condition()));
            AEJoin join(c.m_type, TableRef({u"a"}, u"l", &left), std::move(nested), Condition());
            // All three columns start as not nullable, so an answer of SQL_NULLABLE has to come
            // from the join type.
            for (FakeTable* table : {left, right, other})
            {
                table->GetSelectColumns()->GetColumn(0)->GetColumnMetadata()->m_nullable = SQL_NO_NULLS;
            }
            // The columns refer to tables that already stand in the tree below the join, so the
            // join type can bear on what they answer.
            AEColumn leftColumn(join.GetLeftOperand()->GetAsNamedRelationalExpr(), 0);
            AEColumn rightColumn(join.GetRightOperand()->GetAsJoin()->GetLeftOperand()->GetAsNamedRelationalExpr(), 0);
            const quarn_int32 leftExpected = c.m_leftPadded ? SQL_NULLABLE : SQL_NO_NULLS;
            const quarn_int32 rightExpected = c.m_rightPadded ? SQL_NULLABLE : SQL_NO_NULLS;
            EXPECT_EQ(leftExpected, leftColumn.IsNullable()) << c.m_type;
            // The nullability can be asked directly or read from the column's metadata, and the
            // two ways must agree.
            EXPECT_EQ(leftExpected, leftColumn.GetColumnMetadata()->m_nullable) << c.m_type;
            EXPECT_EQ(rightExpected, rightColumn.IsNullable()) << c.m_type;
            EXPECT_EQ(rightExpected, rightColumn.GetColumnMetadata()->m_nullable) << c.m_type;
            // Reading the metadata a second time must give the same answer as the first time.
            EXPECT_EQ(rightExpected, rightColumn.GetColumnMetadata()->m_nullable) << "asked again";
            // The table's own column still says SQL_NO_NULLS. Writing the padded answer into the
            // table's metadata would change it for every other user of that table.
            EXPECT_EQ(SQL_NO_NULLS, left->GetSelectColumns()->GetColumn(0)->IsNullable());
            EXPECT_EQ(SQL_NO_NULLS, right->GetSelectColumns()->GetColumn(0)->IsNullable());
        }
    }

    // A join may be built without a condition and completed later. Until then it counts as
    // unfinished, and SetJoinCond and TakeJoinCond each work only from the matching state.
    TEST_F(AEJoinTest, ConditionIsAttachedLaterAndTakenOut)
    {
        AEJoin join(AE_INNER_JOIN, TableRef({u"a"}), TableRef({u"b"}));
        // The condition's place counts as a child even while it is empty, so code that walks the
        // children must expect null at index 2.
        EXPECT_EQ(3u, join.GetChildCount());
        EXPECT_EQ(nullptr, join.GetChild(2));
        // An unfinished join can be neither validated nor copied.
        EXPECT_THROW(join.Validate(), AEInvalidAetException);
        EXPECT_THROW(join.Clone(), AEInvalidAetException);
        EXPECT_THROW(join.SetJoinCond(Support::AutoPtr<AEBooleanExpr>()), QRInvalidArgumentException);

        join.SetJoinCond(Condition(4));
        EXPECT_EQ(&join, join.GetJoinCond()->GetParent());
        join.Validate();
        // A second condition is refused and does not replace the first. The exception's first
        // parameter names the refused operation.
        EXPECT_EQ("SetJoinCond", Narrow(ParametersOf<QRInvalidOperationException>([&] { join.SetJoinCond(Condition()); }).at(0)));

        Support::AutoPtr<AEBooleanExpr> taken = join.TakeJoinCond();
        EXPECT_EQ(4, static_cast<TestCondition*>(taken.Get())->m_tag);
        // Taking the condition hands over ownership but leaves its parent pointer on the join, so
        // that pointer must not be followed once the join is gone.
        EXPECT_EQ(&join, taken->GetParent());
        // The place is empty after the first call, so taking again is refused.
        EXPECT_EQ("TakeJoinCond", Narrow(ParametersOf<QRInvalidOperationException>([&] { join.TakeJoinCond(); }).at(0)));
    }

    TEST_F(AEJoinTest, ConstructionRefusals)
    {
        // The value 4 is cast in because it names no join type. The constructors with and without
        // a condition both have to check for it.
        EXPECT_THROW(AEJoin(static_cast<AEJoinType>(4), TableRef({u"a"}), TableRef({u"b"})), QRInvalidArgumentException);
        EXPECT_THROW(AEJoin(static_cast<AEJoinType>(4), TableRef({u"a"}), TableRef({u"b"}), Support::AutoPtr<AEBooleanExpr>()),
                     QRInvalidArgumentException);
        // This constructor insists on a condition. A join that gets its condition later is built
        // with the three-argument form.
        EXPECT_THROW(AEJoin(AE_INNER_JOIN, TableRef({u"a"}), TableRef({u"b"}), Support::AutoPtr<AEBooleanExpr>()),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEJoin(AE_INNER_JOIN, TableRef({u"a"}), Support::AutoPtr<AERelationalExpr>()), QRInvalidArgumentException);
    }

    TEST_F(AEJoinTest, JoinsOfDifferentTypesAreNotEquivalent)
    {
        // The tables have the same columns throughout, so the first pair differs only in join type
        // and the inner joins only in the tag of their condition.
        AEJoin inner(AE_INNER_JOIN, TableRef({u"a"}), TableRef({u"b"}), Condition(1));
        AEJoin outer(AE_LEFT_OUTER_JOIN, TableRef({u"a"}), TableRef({u"b"}), Condition(1));
        AEJoin otherCondition(AE_INNER_JOIN, TableRef({u"a"}), TableRef({u"b"}), Condition(2));
        EXPECT_FALSE(inner.IsEquivalent(&outer));
        EXPECT_FALSE(inner.IsEqual(&outer));
        EXPECT_FALSE(inner.IsEquivalent(&otherCondition));

        // The copy keeps the join type and equals its source, yet owns its condition and operands,
        // whose parent pointers must name the copy and not the original.
        Support::AutoPtr<AEJoin> copy(outer.Clone());
        EXPECT_TRUE(copy->IsEquivalent(&outer));
        EXPECT_EQ(AE_LEFT_OUTER_JOIN, copy->GetJoinType());
        EXPECT_NE(outer.GetJoinCond(), copy->GetJoinCond());
        EXPECT_EQ(copy.Get(), copy->GetJoinCond()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetRightOperand()->GetParent());
    }

    // Each input fits 16-bit numbering by itself, but together they have 80000 columns, which is
    // above 65535 and would wrap to 80000 - 65536 = 14464.
    TEST_F(AEJoinTest, JoinWiderThanTheColumnNumberingIsAnSqlError)
    {
        // 16-bit column numbers would wrap round and name the wrong columns.
        std::vector<std::u16string> names(40000, u"c");
        AEJoin join(AE_INNER_JOIN, TableRef(names, u"l"), TableRef(names, u"r"), Condition());
        // Building the join succeeded, and the error comes only when the total is asked for.
        EXPECT_EQ("MaxColumnsInSelectExceeded", Narrow(SqlErrorKeyOf([&] { join.GetColumnCount(); })));
        // A single column is still reachable: 40000 minus the 40000 left columns gives column 0 of
        // the right input.
        EXPECT_EQ(join.GetRightOperand()->GetColumn(0), join.GetColumn(40000));
    }
}
}
