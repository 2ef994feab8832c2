// Character comparison nodes: both operands always retrieved, NULL in both
// modes, the encoding's collator chosen by the comparison factory for every
// character type, and the creator's refusals.
#include "ETPredicateTestSupport.h"

#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETCharComparison.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"

namespace QuarnETreeTest
{
namespace
{
    // Runs character comparison nodes against scripted operands and checks their three-valued
    // answers, retrieval counts and refusals. Some tests go through
    // `ETComparisonFactory::MakeNewComparison`, which picks the collator itself; others call
    // `CreateCharComparison` directly and pass one in. `Compare` covers the factory path in one
    // call and returns the result of a single evaluation. Scripted operands belong to the node, so
    // tests that inspect them keep raw pointers which are valid only while the node, or another
    // shared reference, lives.
    class ETCharComparisonTest : public PredicateTest
    {
    protected:
        /// Through the comparison factory, as the materializer builds it.
        ETBoolean Compare(quarn_int16 in_type, QRComparisonType in_op, Bytes in_left, Bytes in_right,
                          bool in_emptyIsNull = false)
        {
            // The node receives only a raw pointer to the metadata, so `type` is declared first
            // and is destroyed after the node.
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            Support::AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewComparison(
                in_op, type.Get(), &m_collationMetadata, ScriptedValue::Make(std::move(in_left)),
                ScriptedValue::Make(std::move(in_right)), &m_functorFactory, in_emptyIsNull);
            return node->Evaluate();
        }

        // A plain factory with nothing overridden, so the character types reach the collator
        // comparison; `ASuppliedComparisonStillComesFirst` shows the other path.
        DSIExtCustomFunctorFactory m_functorFactory;
    };

    TEST_F(ETCharComparisonTest, BothOperandsAreAlwaysRetrieved)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
        ScriptedValue* left = nullptr;
        ScriptedValue* right = nullptr;
        Support::AutoPtr<ETComparison> node =
            CreateCharComparison(QR_COMP_EQ, type.Get(), ScriptedValue::Make(NUL, &left), ScriptedValue::Make("a", &right),
                                 Collator(Support::ENC_UTF8), false);
        // A NULL left operand already settles the answer as unknown, so the counts below prove
        // that the right one was read all the same; stopping early would leave its count at 0.
        EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
        EXPECT_EQ(1, left->m_retrieves);
        EXPECT_EQ(1, right->m_retrieves);

        // An error of the right operand surfaces even after a NULL left value.
        right->m_fails = true;
        EXPECT_THROW(node->Evaluate(), std::runtime_error);
    }

    TEST_F(ETCharComparisonTest, NodesLookLikeEveryOtherComparison)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_WCHAR);
        Support::AutoPtr<ETComparison> node = CreateCharComparison(
            QR_COMP_GE, type.Get(), ScriptedValue::Make(NUL), ScriptedValue::Make(NUL), Collator(Support::ENC_UTF16_LE), true);
        EXPECT_EQ(ET_NT_COMPARISON, node->GetNodeType());
        EXPECT_EQ("ETComparison: GE", node->GetLogString().GetAsAnsiString(Support::ENC_UTF8));
        // With NULL treated as empty, both sides are the same empty value, so GE gives true;
        // without that mode the answer would be unknown.
        EXPECT_EQ(ET_TRUE, node->Evaluate());
        struct Visitor : ETNodeVisitor
        {
            void VisitComparison(ETBooleanExpr*) override { ++m_seen; }
            int m_seen = 0;
        } visitor;
        node->AcceptVisitor(&visitor);
        EXPECT_EQ(1, visitor.m_seen);
    }

    TEST_F(ETCharComparisonTest, RefusalsOfTheCreator)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
        ScriptedValue* left = nullptr;
        Support::SharedPtr<ETValueExpr> value = ScriptedValue::Make("a", &left);
        // The value 6 is cast to the enumeration to get an operator the creator has no comparison
        // for.
        EXPECT_THROW(CreateCharComparison(static_cast<QRComparisonType>(6), type.Get(), value, value,
                                          Collator(Support::ENC_UTF8), false),
                     QRInvalidArgumentException);
        // A null collator is refused first, whatever the operator.
        const std::vector<std::string> nullCollator = ParametersOf<QRInvalidArgumentException>([&] {
            CreateCharComparison(static_cast<QRComparisonType>(6), type.Get(), value, value,
                                 Support::AutoPtr<DSI::ICollator>(), false);
        });
        const std::vector<std::string> nullCollatorValidOperator = ParametersOf<QRInvalidArgumentException>([&] {
            CreateCharComparison(QR_COMP_EQ, type.Get(), value, value, Support::AutoPtr<DSI::ICollator>(), false);
        });
        // Equal exception parameters show that the invalid operator did not change what was
        // reported: both calls were refused for the collator.
        EXPECT_EQ(nullCollatorValidOperator, nullCollator);
        EXPECT_THROW(CreateCharComparison(QR_COMP_EQ, type.Get(), Support::SharedPtr<ETValueExpr>(), value,
                                          Collator(Support::ENC_UTF8), false),
                     QRInvalidArgumentException);
        // `value` holds the one reference left, so no refused call kept its operands; a leaked
        // reference would make the count 2 or more.
        EXPECT_EQ(1u, left->GetRefCount());
    }

    TEST_F(ETCharComparisonTest, TheFactoryComparesEveryCharacterTypeInItsEncoding)
    {
        for (quarn_int16 type : {SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR})
        {
            SCOPED_TRACE(type);
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_EQ, "abc", "abc  "));
            // The order follows byte values without case folding: 'B' is 0x42 and 'a' is 0x61.
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_LT, "B", "a"));
            EXPECT_EQ(ET_UNKNOWN, Compare(type, QR_COMP_NE, NUL, "a"));
            // In this mode NULL equals the empty string, so "not equal" is a definite false, where
            // the line above gets unknown.
            EXPECT_EQ(ET_FALSE, Compare(type, QR_COMP_NE, NUL, "", true));
        }
        for (quarn_int16 type : {SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR})
        {
            SCOPED_TRACE(type);
            // By code point, not by byte: 'a' (61 00) before U+0100 (00 01),
            // 'r' (72 00) before U+5C71 (71 5C).
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_LT, Wide("a"), std::string("\x00\x01", 2)));
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_LT, Wide("r"), std::string("\x71\x5C", 2)));
            // The trailing blank and tab are dropped as whole two-byte units, which leaves "ab" on
            // both sides.
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_EQ, Wide("ab"), Wide("ab \t")));
            EXPECT_EQ(ET_TRUE, Compare(type, QR_COMP_LE, NUL, NUL, true));
        }
    }

    TEST_F(ETCharComparisonTest, ASuppliedComparisonStillComesFirst)
    {
        // Comparing "a" with "a" by collation would give true, so an unknown result can come only
        // from this functor.
        struct Answer : ETComparisonFunctor
        {
            ETBoolean operator()() override { return ET_UNKNOWN; }
        };
        struct Supplying : DSIExtCustomFunctorFactory
        {
            void CreateComparisonFunctor(Support::AutoPtr<ETComparisonFunctor>& out_functor, QRComparisonType,
                                         const Support::SqlTypeMetadata*, const DSI::DSIColumnMetadata*) override
            {
                // Ownership passes to the caller's pointer; filling it is how a factory claims the
                // comparison.
                out_functor.Reset(new Answer());
            }
        } supplying;
        Support::AutoPtr<Support::SqlTypeMetadata> type = Type(SQL_VARCHAR);
        Support::AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewComparison(
            QR_COMP_EQ, type.Get(), &m_collationMetadata, ScriptedValue::Make("a"), ScriptedValue::Make("a"), &supplying, true);
        EXPECT_EQ(ET_UNKNOWN, node->Evaluate());
    }
}
}
