// Dynamic parameters: construction, bound input while offered for passdown,
// equality, and the types inferred from where a marker stands.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "DSI/Core/DSIConnProperties.h"
#include "ETree/SmallStackSupport.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <cstring>

namespace QuarnAETreeTest
{
namespace
{
    /// A statement over one relation, for its parameter data.
    class AEParameterDataStatement : public AEStatement
    {
    public:
        // Takes over the operand and makes this statement its parent. The parent is set through
        // m_operand because in_operand has already been moved from, and the operand must not be
        // null.
        explicit AEParameterDataStatement(Support::AutoPtr<AERelationalExpr> in_operand) : m_operand(std::move(in_operand))
        {
            m_operand->SetParent(this);
        }
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        // Gives no copy, so this statement can't stand in where a caller uses the result of Clone.
        AEParameterDataStatement* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_STMT_QUERY; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"AEParameterDataStatement"); }
        quarn_uint32 GetChildCount() const override { return 1; }
        // The index is ignored: with a child count of 1, index 0 is the one a caller may ask for,
        // and both overloads answer with the operand.
        const AENode* GetChild(quarn_uint32) const override { return m_operand.Get(); }
        AENode* GetChild(quarn_uint32) override { return m_operand.Get(); }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override
        {
            // Built on the first call and shared by all instances, so the returned reference stays
            // valid after the call.
            static const DSI::ExecutedSQLInfo info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_NONE);
            return info;
        }

    private:
        // Owned here, so the relation lives as long as the statement that it names as its parent.
        Support::AutoPtr<AERelationalExpr> m_operand;
    };

    // Each test gets a fresh factory guard and context. Tests that need other connection or engine
    // properties make a context of their own instead of changing this one.
    class AEParameterTest : public ::testing::Test
    {
    protected:
        // Makes an ordinary marker, not a default-value one, on the fixture's context. The context
        // is a member, so it outlives the markers that a test body holds.
        SharedPtr<AEValueExpr> Marker(quarn_uint16 in_index)
        {
            return SharedPtr<AEValueExpr>(new AEParameter(in_index, false, &m_context));
        }

        static AEParameter* AsParameter(const SharedPtr<AEValueExpr>& in_value)
        {
            return in_value->GetAsParameter();
        }

        // Declared before the context, so it is set up first and torn down last.
        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };

    TEST_F(AEParameterTest, ConstructionBindingAndEquality)
    {
        // Index 0 is refused, and the reserved default-value index is refused unless the second
        // argument is true. The flag and the index are separate: an ordinary index may carry the
        // flag as well, as the parameter data test does with index 4.
        EXPECT_THROW(AEParameter(0, false, &m_context), QRInvalidArgumentException);
        EXPECT_THROW(AEParameter(AE_DEFAULT_VALUE_MARKER_INDEX, false, &m_context), QRInvalidArgumentException);
        AEParameter defaultMarker(AE_DEFAULT_VALUE_MARKER_INDEX, true, &m_context);
        EXPECT_TRUE(defaultMarker.IsDefaultValueMarker());
        EXPECT_TRUE(defaultMarker.UseDefaultValue());

        AEParameter parameter(3, false, &m_context);
        EXPECT_TRUE(parameter.ContainsParameter());
        EXPECT_EQ(0, parameter.GetCollatingCoercibility());
        EXPECT_EQ(1, parameter.GetNullable());
        EXPECT_EQ("AEParameter", Narrow(parameter.GetLogString()));
        // Starts at -1 so that the 0 expected below proves that GetInputData writes the length
        // even when nothing is bound.
        quarn_int32 length = -1;
        EXPECT_EQ(nullptr, parameter.GetInputData(length));
        EXPECT_EQ(0, length);

        // While the tree is offered for passdown no value can be read.
        int marker = 0;
        // The address of a plain int serves as a recognisable pointer. This test compares it and
        // never reads a value through it, so it must not be passed to code that uses the data.
        parameter.SetInputData(reinterpret_cast<Support::SqlData*>(&marker), 4);
        parameter.SetIsVariable(true);
        EXPECT_EQ("CannotQueryParameterValueDuringPassdown",
                  Narrow(SqlErrorKeyOf([&] { parameter.GetInputData(length); })));
        EXPECT_EQ("CannotQueryParameterValueDuringPassdown", Narrow(SqlErrorKeyOf([&] { parameter.UseDefaultValue(); })));
        // Leaving the variable state brings back the same pointer and the length 4, so the binding
        // outlives the time in which reading it throws.
        parameter.SetIsVariable(false);
        EXPECT_EQ(reinterpret_cast<Support::SqlData*>(&marker), parameter.GetInputData(length));
        EXPECT_EQ(4, length);

        // This one has no bound input while the first has, and they are still equal: the binding
        // doesn't count, but the index does (3 against 4).
        AEParameter same(3, false, &m_context);
        AEParameter other(4, false, &m_context);
        EXPECT_TRUE(parameter.IsEqual(&same));
        EXPECT_FALSE(parameter.IsEqual(&other));
        // Clone returns a raw pointer that the caller owns, hence the AutoPtr around it.
        Support::AutoPtr<AEParameter> copy(parameter.Clone());
        EXPECT_TRUE(parameter.IsEqual(copy.Get()));
        EXPECT_EQ(3u, copy->GetIndex());

        // Metadata set by hand can't be empty. A null pointer is rejected instead of clearing the
        // type.
        EXPECT_THROW(parameter.SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata>()), QRInvalidArgumentException);
        Support::AutoPtr<Support::SqlTypeMetadata> described(NewType(SQL_VARCHAR));
        // The length has to be set before the move, since the parameter owns the metadata
        // afterwards. The column size then follows it: 30.
        described->SetLengthOrIntervalPrecision(30);
        parameter.SetMetadata(std::move(described));
        EXPECT_EQ(SQL_VARCHAR, parameter.GetMetadata()->GetSqlType());
        EXPECT_EQ(30u, parameter.GetColumnSize());
    }

    TEST_F(AEParameterTest, ComparedMarkersTakeTheOtherSidesTypeWidenedOnRequest)
    {
        // (sibling type, its length, widen property, longest literal, length, octet length)
        struct Case
        {
            quarn_int16 m_type;
            quarn_uint32 m_length;
            bool m_widen;
            quarn_uint32 m_longest;
            quarn_uint32 m_expectedLength;
            // Octets count bytes, not characters: a SQL_WVARCHAR of 10 takes 20, and one widened
            // to 4000 takes 8000, while SQL_VARCHAR has equal numbers.
            quarn_uint32 m_expectedOctets;
        };
        const Case cases[] = {
            {SQL_VARCHAR, 10, false, 4000, 10, 10},
            {SQL_VARCHAR, 10, true, 4000, 4000, 4000},
            {SQL_WVARCHAR, 10, false, 4000, 10, 20},
            {SQL_WVARCHAR, 10, true, 4000, 4000, 8000},
            {SQL_VARBINARY, 16, true, 4000, 16, 16},
        };
        for (const Case& c : cases)
        {
            // A context for each row keeps the properties of one row out of the next. It is
            // declared before the marker, so it is destroyed after it.
            FakeContext context;
            context.SetNumber(DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN, c.m_longest);
            // Shorter on purpose than the 16 of the SQL_VARBINARY row. That row asks for widening
            // and still expects 16, so a smaller limit must not shorten the marker.
            context.SetNumber(DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN, 8);
            if (c.m_widen)
            {
                context.SetEngineText(DSIEXT_DATAENGINE_USE_MAX_LITERAL_LENGTHS, u"Y");
            }
            SharedPtr<AEValueExpr> marker(new AEParameter(1, false, &context));
            // Placing the marker in the comparison gives it a sibling. The type is worked out from
            // there when GetMetadata is called, so the tree has to be built first.
            TestBinary comparison(marker, Typed(c.m_type, nullptr, c.m_length), AE_NT_BX_COMPARISON);
            Support::SqlTypeMetadata* type = marker->GetMetadata();
            EXPECT_EQ(c.m_type, type->GetSqlType());
            EXPECT_EQ(c.m_expectedLength, type->GetLengthOrIntervalPrecision()) << c.m_type << " " << c.m_widen;
            EXPECT_EQ(c.m_expectedOctets, type->GetOctetLength()) << c.m_type << " " << c.m_widen;
        }
    }

    TEST_F(AEParameterTest, MarkersBesideCharacterValuesAreDescribedAsLongAsATextColumn)
    {
        // (sibling type, its length, the engine's text length, type, length)
        struct Case
        {
            quarn_int16 m_type;
            quarn_uint32 m_length;
            quarn_uint32 m_textLength;
            quarn_int16 m_expectedType;
            quarn_uint32 m_expectedLength;
        };
        const Case cases[] = {
            // A literal's fixed length becomes the variable-length type of a
            // text column's size.
            {SQL_WCHAR, 4, 4000, SQL_WVARCHAR, 4000},
            {SQL_CHAR, 1, 4000, SQL_VARCHAR, 4000},
            {SQL_WVARCHAR, 20, 4000, SQL_WVARCHAR, 4000},
            // Longer than a text column: its own length.
            {SQL_WVARCHAR, 5000, 4000, SQL_WVARCHAR, 5000},
            // No length from the engine: the value's own type.
            {SQL_WCHAR, 4, 0, SQL_WCHAR, 4},
            // Not text: as it is.
            {SQL_VARBINARY, 16, 4000, SQL_VARBINARY, 16},
            {SQL_INTEGER, 10, 4000, SQL_INTEGER, 10},
        };
        for (const Case& c : cases)
        {
            FakeContext context;
            // For character siblings the larger of the two lengths wins: 4 against 4000 gives
            // 4000, and 5000 against 4000 stays 5000. A value of 0 turns the rule off, and then
            // the fixed-length type is kept too.
            context.SetEngineNumber(DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH, c.m_textLength);
            SharedPtr<AEValueExpr> marker(new AEParameter(1, false, &context));
            TestBinary comparison(marker, Typed(c.m_type, nullptr, c.m_length), AE_NT_BX_COMPARISON);
            Support::SqlTypeMetadata* type = marker->GetMetadata();
            EXPECT_EQ(c.m_expectedType, type->GetSqlType()) << c.m_type << " " << c.m_length;
            // The length is checked for character and binary types only, so the 10 expected in the
            // SQL_INTEGER row is never compared.
            if (type->IsCharacterOrBinaryType())
            {
                EXPECT_EQ(c.m_expectedLength, type->GetLengthOrIntervalPrecision()) << c.m_type << " " << c.m_length;
                // The column size must agree with the length in the metadata, as callers may ask
                // the marker for either.
                EXPECT_EQ(c.m_expectedLength, marker->GetColumnSize()) << c.m_type << " " << c.m_length;
            }
        }
    }

    TEST_F(AEParameterTest, SiblingsAreFoundByThePlaceOfTheMarker)
    {
        // Values of a type of their own, unlike the NULL keyword.
        auto column = [](quarn_int16 in_type) {
            // Typed hands out the raw node through its second argument. The shared pointer owns
            // it, so node is used only while value is alive.
            TestValue* node = nullptr;
            SharedPtr<AEValueExpr> value = Typed(in_type, &node);
            // Without this the node would count as the NULL keyword, whose type is passed over
            // when a list is searched.
            node->SetNodeType(AE_NT_VX_COLUMN);
            return value;
        };
        // IN list beside a column: the column's type.
        SharedPtr<AEValueExpr> inList = Marker(1);
        TestNode in(AE_NT_BX_IN);
        // Both sides offer a type here. The neighbour in the marker's own list comes before the
        // tested value, so SQL_SMALLINT wins over SQL_INTEGER.
        in.Add(Arguments({Typed(SQL_INTEGER)})).Add(Arguments({inList, column(SQL_SMALLINT)}));
        EXPECT_EQ(SQL_SMALLINT, inList->GetMetadata()->GetSqlType());

        // The NULL keyword beside it gives it none: the tested value's type.
        SharedPtr<AEValueExpr> besideNull = Marker(11);
        TestNode inWithNull(AE_NT_BX_IN);
        // SQL_WVARCHAR stands right beside the marker but is skipped, and the search goes on to
        // the left side of the IN.
        inWithNull.Add(Arguments({column(SQL_BIGINT)})).Add(Arguments({Typed(SQL_WVARCHAR), besideNull}));
        EXPECT_EQ(SQL_BIGINT, besideNull->GetMetadata()->GetSqlType());

        // IN against markers only: nothing to take, INTEGER.
        SharedPtr<AEValueExpr> left = Marker(2);
        SharedPtr<AEValueExpr> right = Marker(3);
        TestNode onlyMarkers(AE_NT_BX_IN);
        // Each marker is the other's only source, so the search has to end in the default instead
        // of asking the two in turn.
        onlyMarkers.Add(Arguments({left})).Add(Arguments({right}));
        EXPECT_EQ(SQL_INTEGER, left->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_INTEGER, right->GetMetadata()->GetSqlType());

        // A comparison of a marker list with a column list finds the column
        // through the other list.
        SharedPtr<AEValueExpr> compared = Marker(4);
        TestNode comparison(AE_NT_BX_COMPARISON);
        comparison.Add(Arguments({compared})).Add(Arguments({column(SQL_DOUBLE)}));
        EXPECT_EQ(SQL_DOUBLE, compared->GetMetadata()->GetSqlType());

        // Select lists are not scanned.
        SharedPtr<AEValueExpr> selected = Marker(5);
        TestNode project(AE_NT_RX_PROJECT);
        // SQL_DOUBLE is a direct neighbour, yet the marker gets the default: the columns of a
        // select list are independent of each other.
        project.Add(Arguments({Typed(SQL_DOUBLE), selected}));
        EXPECT_EQ(SQL_INTEGER, selected->GetMetadata()->GetSqlType());

        // A negated marker added to a decimal: through the negation.
        SharedPtr<AEValueExpr> negated = Marker(6);
        // The marker's parent is the unary node, which has no other operand, so the search must
        // climb one level to meet the decimal.
        TestBinary sum(Value<TestUnary>(negated), Typed(SQL_DECIMAL));
        EXPECT_EQ(SQL_DECIMAL, negated->GetMetadata()->GetSqlType());

        // Added to another marker: nothing to take.
        SharedPtr<AEValueExpr> paired = Marker(7);
        TestBinary pair(paired, Marker(8));
        EXPECT_EQ(SQL_INTEGER, paired->GetMetadata()->GetSqlType());

        // The value of a SET clause takes the column's type.
        SharedPtr<AEValueExpr> assigned = Marker(9);
        TestNode setClause(AE_NT_SETCLAUSE);
        // The order matters: the column is the first child and the assigned value the second.
        setClause.Add(Typed(SQL_BIGINT)).Add(assigned);
        EXPECT_EQ(SQL_BIGINT, assigned->GetMetadata()->GetSqlType());

        // A place no rule knows is an invalid tree.
        SharedPtr<AEValueExpr> stray = Marker(10);
        TestNode join(AE_NT_RX_JOIN);
        join.Add(stray);
        // Adding the marker to the join doesn't throw. The place is judged only when the type is
        // asked for.
        EXPECT_THROW(stray->GetMetadata(), AEInvalidAetException);
    }

    TEST_F(AEParameterTest, AMarkerUnderTenThousandSignsTakesItsTypeOnAQuarterMebibyteStack)
    {
        // A quarter mebibyte is 262144 bytes, about 26 for each of the 10000 signs, which is too
        // little for a call frame per sign. The trees are local to the lambda, so taking them down
        // has to fit on this stack as well.
        QuarnETreeTest::RunOnSmallStack(
            [&] {
                // - - ... - ? + DECIMAL: the marker's type is found above the
                // signs, and the signs answer with the marker's type.  A
                // call a sign overflows this stack where calls in tail
                // position stay calls (the sanitizer builds).
                SharedPtr<AEValueExpr> marker = Marker(1);
                // The marker is kept apart from the growing chain, so that both its ends can be
                // asked: marker at the bottom, signs at the top.
                SharedPtr<AEValueExpr> signs = marker;
                for (int i = 0; i < 10000; ++i)
                {
                    signs = SharedPtr<AEValueExpr>(new AENegate(signs));
                }
                TestBinary sum(signs, Typed(SQL_DECIMAL));
                EXPECT_EQ(SQL_DECIMAL, marker->GetMetadata()->GetSqlType());
                EXPECT_EQ(SQL_DECIMAL, signs->GetMetadata()->GetSqlType());
                EXPECT_EQ(marker->GetColumnMetadata(), signs->GetColumnMetadata());
                // Signs with nothing above them: the marker's default type.
                SharedPtr<AEValueExpr> alone = Marker(2);
                SharedPtr<AEValueExpr> top = alone;
                for (int i = 0; i < 10000; ++i)
                {
                    top = SharedPtr<AEValueExpr>(new AENegate(top));
                }
                // Only the top is asked, and nobody has asked the marker before. The request goes
                // down through all the signs, and the search for a type goes back up past them
                // without finding one.
                EXPECT_EQ(SQL_INTEGER, top->GetMetadata()->GetSqlType());
            },
            QuarnETreeTest::QUARTER_MEBIBYTE);
    }

    TEST_F(AEParameterTest, FunctionArgumentsTakeTheDeclaredArgumentTypes)
    {
        SharedPtr<AEValueExpr> second = Marker(1);
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> column;
        AESqlTypeMetadataList args;
        args.emplace_back(NewType(SQL_DOUBLE));
        args.emplace_back(NewType(SQL_REAL));
        // The marker is the second argument, so it takes the second declared type, SQL_REAL.
        // Neither the SQL_INTEGER beside it nor the SQL_DOUBLE result has a say.
        AEScalarFn atan2(quarn_wstring(u"ATAN2"), QR_FN_ATAN2, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_DOUBLE)),
                         std::move(column), Arguments({Typed(SQL_INTEGER), second}), args);
        EXPECT_EQ(SQL_REAL, second->GetMetadata()->GetSqlType());

        // More arguments than declared types: a broken tree, not a guess.
        SharedPtr<AEValueExpr> surplus = Marker(2);
        AESqlTypeMetadataList one;
        one.emplace_back(NewType(SQL_DOUBLE));
        // Two arguments meet one declared type. The constructor accepts this, and the mismatch
        // comes out when the surplus marker looks for a type at its position.
        AEScalarFn short1(quarn_wstring(u"ABS"), QR_FN_ABS, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_DOUBLE)),
                          Support::AutoPtr<DSI::DSIColumnMetadata>(), Arguments({Typed(SQL_DOUBLE), surplus}), one);
        EXPECT_THROW(surplus->GetMetadata(), QRLogicErrorException);
    }

    TEST_F(AEParameterTest, TopCountsAreRowCountsOrFractions)
    {
        struct Case
        {
            bool m_percent;
            quarn_int16 m_type;
        };
        for (const Case& c : {Case{false, SQL_BIGINT}, Case{true, SQL_DOUBLE}})
        {
            SharedPtr<AEValueExpr> count = Marker(1);
            AETop top(TableRef({u"a"}), count, c.m_percent);
            EXPECT_EQ(c.m_type, count->GetMetadata()->GetSqlType());
            // A row count can't be negative, so its SQL_BIGINT is unsigned, while the SQL_DOUBLE
            // of a percentage is not.
            EXPECT_EQ(!c.m_percent, count->GetMetadata()->IsUnsigned());
        }
        // The skip of a TOP ... SKIP is a row count too.
        SharedPtr<AEValueExpr> skip = Marker(1);
        // A value in third place instead of the percent flag selects the constructor whose second
        // argument is the skip.
        AETop skipping(TableRef({u"a"}), skip, Marker(2));
        EXPECT_EQ(SQL_BIGINT, skip->GetMetadata()->GetSqlType());
    }

    TEST_F(AEParameterTest, ParameterDataCopiesTheBoundValuesBytes)
    {
        AEParameterDataStatement statement(TableRef({u"a"}));
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(SQL_INTEGER));
        Support::AutoPtr<Support::SqlData> value = factory.CreateNewSqlData(type.Get());
        // Four different bytes, so a lost or swapped byte shows up in the comparison.
        const quarn_int32 number = 0x01020304;
        std::memcpy(value->GetBuffer(), &number, sizeof(number));

        AEParameter parameter(1, false, &m_context);
        // The parameter gets a plain pointer and value keeps the ownership. It is bound to two
        // more parameters below and has to outlive their use.
        parameter.SetInputData(value.Get(), 4);
        parameter.SetSourceValue(9);
        SharedPtr<ETParameterData> data = statement.GetOrCreateParameterData(&parameter);
        // An ASSERT, because the memcpy below reads four bytes from this buffer and must not run
        // if there are fewer.
        ASSERT_EQ(4u, data->GetData().size());
        quarn_int32 copied = 0;
        std::memcpy(&copied, data->GetData().data(), sizeof(copied));
        EXPECT_EQ(number, copied);
        EXPECT_EQ(9, data->GetSourceValue());
        EXPECT_FALSE(data->IsNull());

        // A length beyond the value's own bytes is cut to them; a null value
        // or no value gives null data.
        AEParameter longer(2, false, &m_context);
        // The SQL_INTEGER value holds 4 bytes, so copying the stated 1000 would read past its
        // buffer. Every case uses a new parameter with its own index, so none can be given the
        // data made for an earlier one.
        longer.SetInputData(value.Get(), 1000);
        EXPECT_EQ(4u, statement.GetOrCreateParameterData(&longer)->GetData().size());
        // Changes the value shared by the parameters above, so it must come after the checks that
        // expect data.
        value->SetNull(true);
        AEParameter nullValue(3, false, &m_context);
        nullValue.SetInputData(value.Get(), 4);
        EXPECT_TRUE(statement.GetOrCreateParameterData(&nullValue)->IsNull());
        // Nothing is bound here, but the default-value flag is set. The data has to carry both
        // facts: null, and use the default.
        AEParameter unbound(4, true, &m_context);
        SharedPtr<ETParameterData> none = statement.GetOrCreateParameterData(&unbound);
        EXPECT_TRUE(none->IsNull());
        EXPECT_TRUE(none->UseDefaultValue());
        EXPECT_THROW(statement.GetOrCreateParameterData(static_cast<AEParameter*>(nullptr)), QRInvalidArgumentException);
    }
}
}
