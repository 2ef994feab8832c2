// LIKE predicates: which operand types are accepted (character data as it is,
// other data only when the data engine converts it to CHAR), the type the
// match is made in, the coercion handler's say, the escape character as a
// third child, and deep copies.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include <set>

#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    /// Conversions into CHAR only from the codes given; every other pair of
    /// distinct codes refused. It records what it was asked.
    class LikeConversions : public DSIExtSupportedConversions
    {
    public:
        // The set names the source types that may become CHAR. An empty set refuses every
        // conversion except that of a type to itself.
        explicit LikeConversions(std::set<quarn_int16> in_toChar) : m_toChar(std::move(in_toChar)) {}

        bool IsSupportedConversion(quarn_int16 in_source, quarn_int16 in_target) override
        {
            // The source is noted before the answer is worked out, so refused requests are on
            // record too, in the order in which they came.
            m_asked.push_back(in_source);
            // With SQL_INTEGER in the set, INTEGER to CHAR is accepted while INTEGER to VARCHAR is
            // refused.
            return (in_source == in_target) || ((SQL_CHAR == in_target) && (0 < m_toChar.count(in_source)));
        }

        std::set<quarn_int16> m_toChar;
        std::vector<quarn_int16> m_asked;
    };

    /// A handler that answers LIKE with LONGVARCHAR and records the escape description.
    class LikeHandler : public ICoercionHandler
    {
    public:
        // The answer does not depend on the operands, so a LONGVARCHAR result from two VARCHAR
        // operands can only come from this handler.
        TypePtr CoerceLikeType(const Type*, const Type*, quarn_uint32 in_valueSize, quarn_uint32) override
        {
            m_valueSize = in_valueSize;
            return TypePtr(NewType(SQL_LONGVARCHAR));
        }
        // The escape description is read without a null check, so the caller has to supply one
        // even for a LIKE without an escape character. The value written to io_result is a mark
        // that the test looks for afterwards.
        void CoerceLikeColumnMetadata(const Column*, const Column*, const Column* in_escape, Column* io_result) override
        {
            m_escapeName = in_escape->m_name;
            io_result->m_searchable = 3;
        }
        quarn_uint32 m_valueSize = 0;
        quarn_wstring m_escapeName;
    };

    // A context whose provider holds the two test hooks. The provider owns them, and the tests
    // keep plain pointers to read what was recorded.
    class LikeContext : public FakeContext
    {
    public:
        // With the default arguments no data is convertible to CHAR and no special handler takes
        // part.
        explicit LikeContext(std::set<quarn_int16> in_toChar = {}, Support::AutoPtr<ICoercionHandler> in_handler = nullptr)
        {
            auto conversions = Support::MakeAutoPtr<LikeConversions>(std::move(in_toChar));
            // The plain pointer has to be taken before the move below, which leaves the local
            // owner empty.
            m_conversions = conversions.Get();
            // If the test gives no handler, a plain ICoercionHandler takes its place, so the
            // provider gets a handler object either way.
            m_provider = Support::MakeAutoPtr<CustomBehaviorProvider>(
                in_handler ? std::move(in_handler) : Support::MakeAutoPtr<ICoercionHandler>(), std::move(conversions));
        }

        CustomBehaviorProvider* GetCustomBehaviorProvider() override { return m_provider.Get(); }

        // Not owned: it points into m_provider and is valid only as long as that is.
        LikeConversions* m_conversions;
        Support::AutoPtr<CustomBehaviorProvider> m_provider;
    };

    // Makes an operand of the given type. Typed also yields a plain pointer to the concrete node,
    // which is needed to fill in the name and length before the node is handed out as a general
    // value expression.
    SharedPtr<AEValueExpr> LikeOperand(quarn_int16 in_type, const char16_t* in_name = u"v", quarn_uint32 in_length = 10)
    {
        TestValue* value = nullptr;
        SharedPtr<AEValueExpr> node = Typed(in_type, &value, in_length);
        value->Description().m_name = quarn_wstring(in_name);
        value->Description().m_columnLength = in_length;
        return node;
    }

    class AELikePredicateTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Each row gives the two operand types, the conversions the engine offers, the expected error
    // if there is one, and the exact list of conversions that may be asked for.
    TEST_F(AELikePredicateTest, OperandTypesAndTheTypeOfTheMatch)
    {
        struct Case
        {
            quarn_int16 m_value;
            quarn_int16 m_pattern;
            std::set<quarn_int16> m_toChar;
            const char* m_errorKey;              // null: accepted
            std::vector<quarn_int16> m_asked;    // the conversions asked, in order
        };
        // Rows with two character operands expect no request at all. INTEGER LIKE VARCHAR asks
        // once about INTEGER and is then accepted or refused according to the set.
        const Case cases[] = {
            {SQL_VARCHAR, SQL_VARCHAR, {}, nullptr, {}},
            {SQL_WCHAR, SQL_CHAR, {}, nullptr, {}},
            {SQL_WLONGVARCHAR, SQL_VARCHAR, {}, nullptr, {}},
            {SQL_INTEGER, SQL_VARCHAR, {SQL_INTEGER}, nullptr, {SQL_INTEGER}},
            {SQL_VARCHAR, SQL_TYPE_DATE, {SQL_TYPE_DATE}, nullptr, {SQL_TYPE_DATE}},
            {SQL_INTEGER, SQL_VARCHAR, {}, "LikePredicateRequiresCharTypes", {SQL_INTEGER}},
            // The value is examined first; the pattern's conversion is not asked.
            {SQL_DOUBLE, SQL_BIGINT, {}, "LikePredicateRequiresCharTypes", {SQL_DOUBLE}},
            {SQL_VARCHAR, SQL_BIGINT, {}, "LikePredicateRequiresCharTypes", {SQL_BIGINT}},
            // A binary operand that the engine does not convert.
            {SQL_VARBINARY, SQL_VARCHAR, {}, "LikePredicateRequiresCharTypes", {SQL_VARBINARY}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.m_value << " LIKE " << c.m_pattern);
            // A fresh context for each case starts with an empty record, so requests from an
            // earlier row cannot leak into this one.
            LikeContext context(c.m_toChar);
            // Each call builds a whole predicate and so repeats the conversion requests. Either
            // branch below calls it once only, or the recorded list would be doubled.
            auto make = [&] {
                return AELikePredicate(&context, LikeOperand(c.m_value), LikeOperand(c.m_pattern), SharedPtr<AEValueExpr>());
            };
            if (nullptr == c.m_errorKey)
            {
                AELikePredicate like = make();
                ASSERT_NE(nullptr, like.GetMetadata());
                // Data that is not character data is matched as CHAR.
                const quarn_int16 value = c.m_toChar.count(c.m_value) ? SQL_CHAR : c.m_value;
                const quarn_int16 pattern = c.m_toChar.count(c.m_pattern) ? SQL_CHAR : c.m_pattern;
                // The expected type comes from the lookup table with the types after conversion.
                // INTEGER LIKE VARCHAR, with INTEGER convertible, is looked up as CHAR with
                // VARCHAR.
                EXPECT_EQ(AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, value, true, pattern, true),
                          like.GetMetadata()->GetSqlType());
                EXPECT_TRUE(like.IsPredicate());
                EXPECT_EQ(AE_NT_BX_LIKE, like.GetNodeType());
            }
            else
            {
                EXPECT_EQ(c.m_errorKey, Narrow(SqlErrorKeyOf([&] { make(); })));
            }
            // Checked for refused operands as well, since a refusal must come after the question
            // and not instead of it.
            EXPECT_EQ(c.m_asked, context.m_conversions->m_asked);
        }
    }
    // Uses the default handler, so the results are those of the ordinary rules and serve as a
    // contrast to the test with a handler of its own.
    TEST_F(AELikePredicateTest, VarcharAgainstVarcharIsMatchedAsVarcharAndMergesTheDescriptions)
    {
        LikeContext context;
        TestValue* value = nullptr;
        SharedPtr<AEValueExpr> valueNode = Typed(SQL_VARCHAR, &value, 20);
        value->Description().m_name = quarn_wstring(u"name");
        // The value says 0 and the pattern 1, so a merged result of 1 cannot have been copied from
        // the value alone.
        value->Description().m_nullable = 0;
        TestValue* pattern = nullptr;
        SharedPtr<AEValueExpr> patternNode = Typed(SQL_VARCHAR, &pattern, 5);
        pattern->Description().m_nullable = 1;
        AELikePredicate like(&context, valueNode, patternNode, SharedPtr<AEValueExpr>());
        EXPECT_EQ(SQL_VARCHAR, like.GetMetadata()->GetSqlType());
        // The value's description, made nullable by the pattern.
        EXPECT_EQ("name", Narrow(like.GetColumnMetadata()->m_name));
        EXPECT_EQ(1, like.GetColumnMetadata()->m_nullable);
        EXPECT_EQ("AELikePredicate", Narrow(like.GetLogString()));
        EXPECT_EQ(&like, like.GetAsLikePredicate());
        // The predicate shares the nodes it was given and does not copy them: the test's own
        // handles see the new parent.
        EXPECT_EQ(&like, valueNode->GetParent());
        EXPECT_EQ(&like, patternNode->GetParent());
    }

    TEST_F(AELikePredicateTest, TheHandlerDecidesFirstAndSeesTheEscapeDescription)
    {
        auto handler = Support::MakeAutoPtr<LikeHandler>();
        // Taken before the handler moves into the context, because the test reads the recorded
        // values through it later.
        LikeHandler* hooks = handler.Get();
        LikeContext context({}, std::move(handler));
        // The value's length of 12 differs from the pattern's default of 10, so the size the hook
        // records shows which operand it was taken from.
        AELikePredicate like(&context, LikeOperand(SQL_VARCHAR, u"v", 12), LikeOperand(SQL_VARCHAR),
                             LikeOperand(SQL_CHAR, u"esc", 1));
        // Two VARCHAR operands give VARCHAR under the ordinary rules, so this type shows that the
        // handler's answer took precedence.
        EXPECT_EQ(SQL_LONGVARCHAR, like.GetMetadata()->GetSqlType());
        EXPECT_EQ(3, like.GetColumnMetadata()->m_searchable);
        EXPECT_EQ("esc", Narrow(hooks->m_escapeName));
        EXPECT_EQ(12u, hooks->m_valueSize);

        // Without an escape character the hook gets a fresh, unnamed description.
        AELikePredicate plain(&context, LikeOperand(SQL_VARCHAR), LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>());
        // The first predicate left "esc" here. An empty name therefore also shows that the hook
        // ran again for the second one.
        EXPECT_EQ(0u, hooks->m_escapeName.GetLength());
    }

    // Value, pattern and context are required, and only the escape character may be null.
    TEST_F(AELikePredicateTest, BadArgumentsLeaveNoNode)
    {
        LikeContext context;
        EXPECT_THROW(AELikePredicate(&context, SharedPtr<AEValueExpr>(), LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>()),
                     QRInvalidArgumentException);
        EXPECT_THROW(AELikePredicate(&context, LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>(), SharedPtr<AEValueExpr>()),
                     QRInvalidArgumentException);
        EXPECT_THROW(AELikePredicate(nullptr, LikeOperand(SQL_VARCHAR), LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>()),
                     QRInvalidArgumentException);
        // An untyped operand is refused rather than read.
        SharedPtr<AEValueExpr> untyped(new TestValue());
        // This operand has no type set, so it gets a different exception from a missing operand:
        // the object exists but is not in a state to be used.
        EXPECT_THROW(AELikePredicate(&context, untyped, LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>()),
                     QRInvalidOperationException);
        // Only the test's own handle is left, so the failed constructor has given back its share
        // of the node.
        EXPECT_EQ(1u, untyped->GetRefCount());
    }

    // Unlike a join's condition, an absent escape character takes up no child index: the count is
    // 2 without it and 3 with it.
    TEST_F(AELikePredicateTest, TheEscapeCharacterIsAThirdChildThatCanBeTakenAndSetAgain)
    {
        LikeContext context;
        AELikePredicate like(&context, LikeOperand(SQL_VARCHAR), LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>());
        EXPECT_FALSE(like.HasEscapeCharacter());
        EXPECT_EQ(2u, like.GetChildCount());
        EXPECT_THROW(like.GetChild(2), QRInvalidArgumentException);
        // With no escape character there is nothing to take, and a null one cannot be set.
        // Removing it is the job of TakeEscapeCharacter.
        EXPECT_THROW(like.TakeEscapeCharacter(), QRInvalidOperationException);
        EXPECT_THROW(like.SetEscapeCharacter(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);

        SharedPtr<AEValueExpr> first = LikeOperand(SQL_CHAR, u"first", 1);
        like.SetEscapeCharacter(first);
        EXPECT_EQ(3u, like.GetChildCount());
        EXPECT_EQ(first.Get(), like.GetChild(2));
        EXPECT_EQ(&like, first->GetParent());
        // Setting a second escape character while one is present is refused, and the first must
        // still be in place afterwards.
        EXPECT_EQ("SetEscapeCharacter",
                  Narrow(ParametersOf<QRInvalidOperationException>([&] { like.SetEscapeCharacter(LikeOperand(SQL_CHAR)); })
                             .at(0)));
        EXPECT_EQ(first.Get(), like.GetEscapeCharacter());
        EXPECT_THROW(like.GetChild(3), QRInvalidArgumentException);

        // Only the value and the pattern are collected.
        std::vector<AENode*> pointers;
        // The collected list is shorter than GetChildCount, which is 3 at this point, so the two
        // cannot be used in place of each other.
        like.CollectChildPointers(pointers);
        EXPECT_EQ((std::vector<AENode*>{like.GetChild(0), like.GetChild(1)}), pointers);

        SharedPtr<AEValueExpr> taken = like.TakeEscapeCharacter();
        // The very node that was set comes back, not a copy, and its place closes up again.
        EXPECT_EQ(first.Get(), taken.Get());
        EXPECT_FALSE(like.HasEscapeCharacter());
        EXPECT_EQ(2u, like.GetChildCount());
        // Replacing an escape character takes two steps, first take and then set.
        like.SetEscapeCharacter(LikeOperand(SQL_CHAR, u"second", 1));
        EXPECT_TRUE(like.HasEscapeCharacter());
    }

    TEST_F(AELikePredicateTest, CopiesAreDeepAndTheEscapeCharacterTakesPartInEquivalence)
    {
        LikeContext context;
        AELikePredicate withEscape(&context, LikeOperand(SQL_VARCHAR), LikeOperand(SQL_VARCHAR), LikeOperand(SQL_CHAR));
        AELikePredicate without(&context, LikeOperand(SQL_VARCHAR), LikeOperand(SQL_VARCHAR), SharedPtr<AEValueExpr>());
        // Asked in both directions, because a comparison that walked only its own children could
        // miss the extra child on the other side.
        EXPECT_FALSE(withEscape.IsEquivalent(&without));
        EXPECT_FALSE(without.IsEquivalent(&withEscape));

        Support::AutoPtr<AELikePredicate> copy(withEscape.Clone());
        ASSERT_EQ(3u, copy->GetChildCount());
        // Each child of the copy, the escape character included, must be a new node whose parent
        // is the copy.
        for (quarn_uint32 i = 0; i < 3; ++i)
        {
            EXPECT_NE(withEscape.GetChild(i), copy->GetChild(i));
            EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
        }
        EXPECT_TRUE(copy->IsEquivalent(&withEscape));
        // The type description is copied as well: a separate object with the same SQL type.
        EXPECT_NE(withEscape.GetMetadata(), copy->GetMetadata());
        EXPECT_EQ(withEscape.GetMetadata()->GetSqlType(), copy->GetMetadata()->GetSqlType());
        Support::AutoPtr<AELikePredicate> plainCopy(without.Clone());
        // Copying a predicate without an escape character must not produce an empty third child.
        EXPECT_EQ(2u, plainCopy->GetChildCount());
    }
}
}
