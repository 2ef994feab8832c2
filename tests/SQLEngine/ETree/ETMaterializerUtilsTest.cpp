// Whether a value needs a conversion to the type its reader expects; conjunct splitting, filters handed to an operand's container, and where a
// relation's columns start in the row of the joins above it.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::Condition;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TestCondition;
    using QuarnAETreeTest::TypeFactoryGuard;

    // Takes both operands over, so nested calls build a tree of whatever shape the test needs: the
    // left argument becomes the left child, which fixes the order in which conjuncts should come
    // out.
    Support::AutoPtr<AEBooleanExpr> And(Support::AutoPtr<AEBooleanExpr> in_left, Support::AutoPtr<AEBooleanExpr> in_right)
    {
        return Support::AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
    }

    // Reads the tag behind each filter in list order. The static_cast holds only while every
    // condition is a TestCondition; a list containing an AEOr must be checked by pointer instead,
    // as the splitting test does for its disjunction.
    std::vector<int> TagsOf(const std::vector<Support::AutoPtr<ETPushDownFilter>>& in_filters)
    {
        std::vector<int> tags;
        for (const Support::AutoPtr<ETPushDownFilter>& filter : in_filters)
        {
            tags.push_back(static_cast<TestCondition*>(filter->GetCondition())->m_tag);
        }
        return tags;
    }

    // Owns every type a test builds, so tests can pass raw pointers around until the fixture ends.
    // Growing the vector moves the owning pointers, not the metadata they point to, so earlier
    // results of Type stay valid.
    class ETTypesMatchTest : public ::testing::Test
    {
    protected:
        /// A type of the code with the length (or leading precision), precision and scale given where not negative.
        Support::SqlTypeMetadata* Type(quarn_int16 in_sqlType, quarn_int64 in_length = -1, quarn_int16 in_precision = -1,
                              quarn_int16 in_scale = -1)
        {
            m_types.emplace_back(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_sqlType));
            Support::SqlTypeMetadata* type = m_types.back().Get();
            // A negative argument leaves the field as the factory set it, while zero is written.
            // Type(SQL_DECIMAL, -1, 10, 2) thus touches only precision and scale.
            if (in_length >= 0)
            {
                // For an interval this field holds the leading precision:
                // Type(SQL_INTERVAL_DAY_TO_SECOND, 5, 3) sets a leading precision of 5 here and a
                // fractional precision of 3 below.
                type->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(in_length));
            }
            if (in_precision >= 0)
            {
                type->SetPrecision(in_precision);
            }
            if (in_scale >= 0)
            {
                type->SetScale(in_scale);
            }
            return type;
        }

        // Declared ahead of m_types so that it is destroyed after them: members go in reverse
        // order, and the types are released while the guard still stands.
        TypeFactoryGuard m_factory;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_types;
    };

    // Each mismatching row varies one attribute and keeps the rest equal, so a failure points at
    // the field that was missed or wrongly compared. The CHAR(20) and CHAR(10) pair appears twice
    // to show that the flag alone turns the answer.
    TEST_F(ETTypesMatchTest, EachKindComparesTheFieldsThatChangeItsValues)
    {
        // Built ahead of the table because Type has no parameter for an encoding or a custom
        // subcode. All three are VARCHAR(10), so only the attribute set afterwards can cause a
        // mismatch.
        Support::SqlTypeMetadata* utf8 = Type(SQL_VARCHAR, 10);
        Support::SqlTypeMetadata* utf16 = Type(SQL_VARCHAR, 10);
        utf16->SetEncoding(Support::ENC_UTF16_LE);
        Support::SqlTypeMetadata* customA = Type(SQL_VARCHAR, 10);
        customA->SetCustomTypeSubcode(7);

        struct Case
        {
            const char* m_name;
            Support::SqlTypeMetadata* m_target;
            Support::SqlTypeMetadata* m_source;
            // Passed on as the last argument of TypesMatch. It matters for character types; the
            // BINARY(8) and BINARY(4) row sets it to false and still expects a mismatch.
            bool m_compareLengths;
            bool m_match;
        };
        // Target and source come from separate Type calls even where they are alike, so a match
        // has to come from comparing fields and cannot come from comparing addresses.
        const Case cases[] = {
            {"CHAR(20) from CHAR(10), lengths compared", Type(SQL_CHAR, 20), Type(SQL_CHAR, 10), true, false},
            {"CHAR(20) from CHAR(10), lengths not compared", Type(SQL_CHAR, 20), Type(SQL_CHAR, 10), false, true},
            {"same character type", Type(SQL_WVARCHAR, 30), Type(SQL_WVARCHAR, 30), true, true},
            {"character encodings differ", utf8, utf16, false, false},
            {"custom subcodes differ", customA, Type(SQL_VARCHAR, 10), false, false},
            {"type codes differ", Type(SQL_INTEGER), Type(SQL_BIGINT), true, false},
            {"binary lengths count always", Type(SQL_BINARY, 8), Type(SQL_BINARY, 4), false, false},
            {"same binary length", Type(SQL_VARBINARY, 8), Type(SQL_VARBINARY, 8), false, true},
            {"DECIMAL(12,2) from DECIMAL(10,2)", Type(SQL_DECIMAL, -1, 12, 2), Type(SQL_DECIMAL, -1, 10, 2), false,
             false},
            {"DECIMAL(10,3) from DECIMAL(10,2)", Type(SQL_DECIMAL, -1, 10, 3), Type(SQL_DECIMAL, -1, 10, 2), false,
             false},
            {"DECIMAL(10,2) from DECIMAL(10,2)", Type(SQL_DECIMAL, -1, 10, 2), Type(SQL_DECIMAL, -1, 10, 2), true,
             true},
            {"TIMESTAMP(6) from TIMESTAMP(3)", Type(SQL_TYPE_TIMESTAMP, -1, 6), Type(SQL_TYPE_TIMESTAMP, -1, 3), false,
             false},
            {"TIMESTAMP(3) from TIMESTAMP(3)", Type(SQL_TYPE_TIMESTAMP, -1, 3), Type(SQL_TYPE_TIMESTAMP, -1, 3), false,
             true},
            {"interval leading precisions differ", Type(SQL_INTERVAL_DAY_TO_SECOND, 5, 3),
             Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), false, false},
            {"interval fractional precisions differ", Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 6),
             Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), false, false},
            {"same interval", Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), false,
             true},
            {"same integer", Type(SQL_INTEGER), Type(SQL_INTEGER), true, true},
        };
        for (const Case& test : cases)
        {
            // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
            // name in the message tells which one broke.
            EXPECT_EQ(test.m_match, ETMaterializerUtils::TypesMatch(test.m_target, test.m_source, test.m_compareLengths))
                << test.m_name;
        }
    }

    // The stricter check has no flag to leave lengths out. CHAR-like types that need no conversion
    // between them can therefore still be unequal here, as VARCHAR(20) and VARCHAR(10) are.
    TEST_F(ETTypesMatchTest, EqualMetadataHasEveryFieldEqualLengthsIncluded)
    {
        // As in the table above, attributes that Type cannot set are changed on types built
        // beforehand; each is then paired with a plain type of the same code and length.
        Support::SqlTypeMetadata* utf16 = Type(SQL_VARCHAR, 10);
        utf16->SetEncoding(Support::ENC_UTF16_LE);
        Support::SqlTypeMetadata* custom = Type(SQL_VARCHAR, 10);
        custom->SetCustomTypeCode(3);
        Support::SqlTypeMetadata* unsignedInt = Type(SQL_INTEGER);
        unsignedInt->SetUnsigned(true);
        struct Case
        {
            const char* m_name;
            Support::SqlTypeMetadata* m_first;
            Support::SqlTypeMetadata* m_second;
            bool m_equal;
        };
        const Case cases[] = {
            {"same VARCHAR(10)", Type(SQL_VARCHAR, 10), Type(SQL_VARCHAR, 10), true},
            // The lengths count where a conversion check may leave them out.
            {"character lengths differ", Type(SQL_VARCHAR, 20), Type(SQL_VARCHAR, 10), false},
            {"encodings differ", utf16, Type(SQL_VARCHAR, 10), false},
            {"custom type codes differ", custom, Type(SQL_VARCHAR, 10), false},
            {"signedness differs", unsignedInt, Type(SQL_INTEGER), false},
            {"scales differ", Type(SQL_DECIMAL, -1, 10, 3), Type(SQL_DECIMAL, -1, 10, 2), false},
            {"precisions differ", Type(SQL_TYPE_TIMESTAMP, -1, 6), Type(SQL_TYPE_TIMESTAMP, -1, 3), false},
            {"type codes differ", Type(SQL_INTEGER), Type(SQL_SMALLINT), false},
            {"same interval", Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), Type(SQL_INTERVAL_DAY_TO_SECOND, 2, 3), true},
        };
        for (const Case& test : cases)
        {
            EXPECT_EQ(test.m_equal, ETMaterializerUtils::IsMetadataEqual(test.m_first, test.m_second)) << test.m_name;
            // Asked again with the arguments swapped, since equality has to be symmetric; a check
            // that looked at an attribute on one side only could pass in one order and fail in the
            // other.
            EXPECT_EQ(test.m_equal, ETMaterializerUtils::IsMetadataEqual(test.m_second, test.m_first)) << test.m_name;
        }
    }

    /// An algebraic value of a given type.
    class TypedValue : public QuarnAETreeTest::TestValue
    {
    public:
        // Borrows the type without owning it, so the metadata must outlive the value. In these
        // tests the fixture's m_types keeps it alive.
        explicit TypedValue(Support::SqlTypeMetadata* in_type) : m_type(in_type) {}
        Support::SqlTypeMetadata* GetMetadata() override { return m_type; }

    private:
        Support::SqlTypeMetadata* m_type;
    };

    /// A materialized value that does nothing.
    class ValueStub : public ETValueExpr
    {
    public:
        // Presents itself as a literal to visitors and in GetNodeType, which lets a test tell an
        // untouched value from one wrapped in an ET_NT_CONVERT node.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ValueStub"); }
        void Close() override {}
        bool IsOpen() const override { return false; }
        void Open() override {}
        // Delivers no data: the tests look at the shape of the tree and at the types on the
        // conversion node, not at converted values.
        bool RetrieveData(ETDataRequest&) override { return false; }
    };

    // Drops what is posted. Its use is its address, which the tests compare with the listener
    // stored in a conversion node.
    class SilentListener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override {}
    };

    // Runs the same CHAR(10) value and CHAR(20) column through both settings of the length flag,
    // so the flag is the one thing that can make the conversion appear.
    TEST_F(ETTypesMatchTest, AConversionGoesAboveTheValueOnlyWhenTheTypesDiffer)
    {
        SilentListener listener;
        Support::SqlTypeMetadata* column = Type(SQL_CHAR, 20);
        TypedValue shorter(Type(SQL_CHAR, 10));

        // Lengths not compared (a comparison, a hash key): the value stays as it is.
        ValueStub* stub = new ValueStub();
        // Takes ownership of the stub, while the raw pointer is kept to recognise it later. The
        // pointer stays usable after the conversion is added because the new node holds the stub
        // as its operand.
        Support::AutoPtr<ETValueExpr> value(stub);
        // The owning pointer is passed as an in-out argument: it either keeps its value or ends up
        // holding a conversion node with the old value beneath it.
        ETMaterializerUtils::AddConversionNode(&shorter, column, value, &listener, false, nullptr);
        EXPECT_EQ(stub, value.Get());

        // Lengths compared (a SET value, an INSERT source): converted from the value's type to the column's.
        ETMaterializerUtils::AddConversionNode(&shorter, column, value, &listener, true, nullptr);
        // ASSERT stops the test here if no conversion was added, since the cast on the next line
        // is valid only for an ETConvert.
        ASSERT_EQ(ET_NT_CONVERT, value->GetNodeType());
        ETConvert* convert = static_cast<ETConvert*>(value.Get());
        EXPECT_EQ(stub, convert->GetOperand());
        EXPECT_EQ(stub, convert->GetChild(0));
        // Guards the direction of the conversion: the column's 20 must be the target and the
        // value's 10 the source. Swapped arguments would still give a convert node, but with these
        // two numbers reversed.
        EXPECT_EQ(20u, convert->GetTargetType()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(10u, convert->GetSourceType()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(&listener, convert->GetWarningListener());
        EXPECT_NO_THROW(convert->Open());
    }

    /// A NULL of a given type, as an IN list value.
    class TypedNull : public AENull
    {
    public:
        // Pairs a NULL with a chosen type, because whether a list value is converted is decided by
        // its metadata. The type is borrowed and has to outlive the node.
        explicit TypedNull(Support::SqlTypeMetadata* in_type) : m_type(in_type) {}
        Support::SqlTypeMetadata* GetMetadata() override { return m_type; }

    private:
        Support::SqlTypeMetadata* m_type;
    };

    // Adds no behaviour; it exists so that an executor context can be constructed around an engine
    // context.
    class UtilsEngineContext : public DSIExtDataEngineContext
    {
    public:
        UtilsEngineContext() = default;
    };

    class ListenedExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit ListenedExecutorContext(Support::IWarningListener* in_listener) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(new UtilsEngineContext()), nullptr, nullptr)
        {
            // Installed during construction, so any materializer given this context already finds
            // a listener there to hand to the conversions it adds.
            SetWarningListener(in_listener);
        }
    };

    /// Materializes every NULL as a stub value and nothing else.
    class NullMaterializer : public ETMaterializer
    {
    public:
        explicit NullMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

// Each of the three macros turns a name and a node class into one override. The list macros below
// apply them to a whole family of methods, so the class becomes concrete without spelling every
// method out.
#define QUARN_TEST_BOOLEAN(Name, AEClass) \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override { return {}; }
#define QUARN_TEST_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer*) override { return {}; }
// Creates a fresh stub on every call, as the caller takes ownership of the result and each
// comparison in a chain needs a value of its own.
#define QUARN_TEST_VALUE(Name, AEClass) \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override { return Support::AutoPtr<ETValueExpr>(new ValueStub()); }
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_TEST_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_TEST_VALUE)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_RELATIONAL
#undef QUARN_TEST_VALUE

        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override { return {}; }
        // Like the unpivot method above, this takes no push-down container, so the relational
        // macro with its two parameters does not fit and the override is written by hand.
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override { return {}; }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }
    };

    /// "operand = value": keeps the converted value and its position in the list.
    class Equality : public ETBooleanExpr
    {
    public:
        // Takes the value over. The position is supplied by the caller and records when the
        // comparison was made, so a test can detect values that were lost, repeated or reordered.
        Equality(Support::AutoPtr<ETValueExpr> in_right, int in_position) :
            m_right(std::move(in_right)), m_position(in_position)
        {
        }
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        // Anything that is not ET_NT_OR counts as a leaf for CollectLeaves, which then casts it to
        // this class.
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t) const override { return m_right.Get(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Equality"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        ETBoolean Evaluate() override { return ET_FALSE; }

        // Public, as is the position, so that tests can inspect the converted value and its place
        // directly.
        Support::AutoPtr<ETValueExpr> m_right;
        int m_position;
    };

    // An OR node that keeps both sides reachable through GetChild. It is never evaluated for a
    // meaningful result; CollectLeaves walks it to learn the order of the leaves and the depth.
    class Disjunction : public ETBooleanExpr
    {
    public:
        Disjunction(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) :
            m_left(std::move(in_left)), m_right(std::move(in_right))
        {
        }
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitOr(this); }
        ETNodeType GetNodeType() const override { return ET_NT_OR; }
        quarn_size_t GetChildCount() const override { return 2; }
        // Index 0 is the left side and any other index gives the right, so walking child 0 before
        // child 1 visits the comparisons from left to right.
        ETNode* GetChild(quarn_size_t in_index) const override { return 0 == in_index ? m_left.Get() : m_right.Get(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Disjunction"); }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Open() override {}
        ETBoolean Evaluate() override { return ET_FALSE; }

        Support::AutoPtr<ETBooleanExpr> m_left;
        Support::AutoPtr<ETBooleanExpr> m_right;
    };

    /// The comparisons at the leaves, left to right, and the tree's depth.
    void CollectLeaves(ETNode* in_node, std::vector<Equality*>& io_leaves, int in_depth, int& io_maxDepth)
    {
        // Depth counts the edges from the root, which callers pass in as 0. A lone comparison has
        // depth 0, and four leaves under a balanced tree have depth 2.
        io_maxDepth = std::max(io_maxDepth, in_depth);
        if (ET_NT_OR == in_node->GetNodeType())
        {
            // The left subtree is finished before the right one starts; the order of io_leaves,
            // and with it the position checks, depends on that.
            CollectLeaves(in_node->GetChild(0), io_leaves, in_depth + 1, io_maxDepth);
            CollectLeaves(in_node->GetChild(1), io_leaves, in_depth + 1, io_maxDepth);
            return;
        }
        // The cast relies on every node other than an OR having been made by the comparison
        // callback in Chain, which creates Equality nodes.
        io_leaves.push_back(static_cast<Equality*>(in_node));
    }

    class ETChainOrComparisonsTest : public ETTypesMatchTest
    {
    protected:
        // Calls ChainOrComparisons with two callbacks: the first wraps one already converted value
        // in a comparison, the second joins two subtrees. Both take ownership of what they
        // receive.
        Support::AutoPtr<ETBooleanExpr> Chain(AEValueList& in_list, Support::SqlTypeMetadata* in_coerced)
        {
            // Captured by reference and raised once per comparison built, so m_position numbers
            // the comparisons in order of creation. Each call to Chain starts again from 0.
            int position = 0;
            return ETMaterializerUtils::ChainOrComparisons(
                &m_materializer, &in_list, in_coerced,
                [&position](Support::AutoPtr<ETValueExpr> in_value)
                { return Support::AutoPtr<ETBooleanExpr>(new Equality(std::move(in_value), position++)); },
                [](Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right)
                { return Support::AutoPtr<ETBooleanExpr>(new Disjunction(std::move(in_left), std::move(in_right))); });
        }

        // The order of these three members matters: the context is given the listener's address
        // and the materializer the context's, so each is constructed after what it points to and
        // destroyed before it.
        SilentListener m_listener;
        ListenedExecutorContext m_context{&m_listener};
        NullMaterializer m_materializer{&m_context};
    };

    TEST_F(ETChainOrComparisonsTest, ValuesAreConvertedToTheComparisonTypeAndJoinedInListOrder)
    {
        Support::SqlTypeMetadata* coerced = Type(SQL_BIGINT);
        // An empty list has no comparison to return, so the result is a null pointer that a caller
        // must check for.
        AEValueList empty;
        EXPECT_TRUE(Chain(empty, coerced).IsNull());

        // A single value needs no OR around it: the comparison itself comes back as the root.
        AEValueList one;
        one.AddNode(Support::SharedPtr<AEValueExpr>(new TypedNull(Type(SQL_BIGINT))));
        Support::AutoPtr<ETBooleanExpr> single = Chain(one, coerced);
        ASSERT_EQ(ET_NT_COMPARISON, single->GetNodeType());
        EXPECT_EQ(ET_NT_LITERAL, static_cast<Equality*>(single.Get())->m_right->GetNodeType()) << "same type: no conversion";

        // An INTEGER among BIGINTs is converted; the leaves keep the list's order.
        AEValueList four;
        // The odd type sits at index 1, away from both ends, so a conversion applied to the wrong
        // value shows up in the loop below.
        for (quarn_int16 type : {SQL_BIGINT, SQL_INTEGER, SQL_BIGINT, SQL_BIGINT})
        {
            four.AddNode(Support::SharedPtr<AEValueExpr>(new TypedNull(Type(type))));
        }
        Support::AutoPtr<ETBooleanExpr> chain = Chain(four, coerced);
        std::vector<Equality*> leaves;
        int depth = 0;
        CollectLeaves(chain.Get(), leaves, 0, depth);
        ASSERT_EQ(4u, leaves.size());
        // Tells a balanced tree from a chain: joining pairs gives ((0, 1), (2, 3)) with depth 2,
        // whereas adding one value at a time would give depth 3.
        EXPECT_EQ(2, depth);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(i, leaves[i]->m_position);
            EXPECT_EQ(1 == i ? ET_NT_CONVERT : ET_NT_LITERAL, leaves[i]->m_right->GetNodeType()) << i;
        }
        // Safe to cast only for leaf 1, the INTEGER value; the other leaves hold plain stubs.
        const ETConvert* convert = static_cast<const ETConvert*>(leaves[1]->m_right.Get());
        EXPECT_EQ(SQL_BIGINT, convert->GetTargetType()->GetSqlType());
        EXPECT_EQ(SQL_INTEGER, convert->GetSourceType()->GetSqlType());
        EXPECT_EQ(m_context.GetWarningListener(), convert->GetWarningListener()) << "the statement's listener";
    }

    // Checks three things on a long list: that building it ends, that no value is dropped or
    // repeated, and that the tree stays shallow enough for recursive walks such as CollectLeaves.
    TEST_F(ETChainOrComparisonsTest, AListBeyondSixteenBitsEndsWithEveryValueOnce)
    {
        // 70,000 values: a 16-bit count would wrap and never end; the tree
        // stays about as deep as the logarithm of the count.
        Support::SqlTypeMetadata* coerced = Type(SQL_BIGINT);
        AEValueList list;
        for (int i = 0; i < 70000; ++i)
        {
            // Every NULL shares the comparison type, so no conversion nodes are added and the test
            // is about the count alone.
            list.AddNode(Support::SharedPtr<AEValueExpr>(new TypedNull(coerced)));
        }
        Support::AutoPtr<ETBooleanExpr> chain = Chain(list, coerced);
        std::vector<Equality*> leaves;
        int depth = 0;
        CollectLeaves(chain.Get(), leaves, 0, depth);
        ASSERT_EQ(70000u, leaves.size());
        EXPECT_EQ(69999, leaves.back()->m_position);
        // A binary tree of depth 16 has at most 65,536 leaves, too few for 70,000; depth 17 allows
        // 131,072. The bound is therefore the least depth that can hold the list.
        EXPECT_LE(depth, 17);
    }

    // Nests ANDs on both sides so that the order cannot come out right by following one side only,
    // then covers a condition that must not be split and a chain far deeper than usual.
    TEST(ETMaterializerUtilsTest, ConjunctsComeOutLeftToRightAndOtherConditionsStayWhole)
    {
        // (1 AND 2) AND ((3 AND 4) AND 5): the conjuncts of both sides, in order.
        Support::AutoPtr<AEBooleanExpr> tree =
            And(And(Condition(1), Condition(2)), And(And(Condition(3), Condition(4)), Condition(5)));
        std::vector<Support::AutoPtr<ETPushDownFilter>> filters;
        ETMaterializerUtils::SplitFilterForPushDown(tree.Get(), filters);
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators between its arguments.
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), TagsOf(filters));
        for (const Support::AutoPtr<ETPushDownFilter>& filter : filters)
        {
            // A filter starts out as not pushed down; splitting merely lists the candidates.
            EXPECT_FALSE(filter->IsPushedDown());
        }

        // An OR is one conjunct, however many ANDs lie under it; the list is appended to.
        Support::AutoPtr<AEBooleanExpr> disjunction(new AEOr(And(Condition(6), Condition(7)), Condition(8)));
        ETMaterializerUtils::SplitFilterForPushDown(disjunction.Get(), filters);
        // Five conjuncts from the first call plus the whole OR make six: the AND of 6 and 7
        // beneath it must not be taken apart, since its parts need not hold when 8 does.
        ASSERT_EQ(6u, filters.size());
        // Compared by address, which shows that the filter refers to the node inside the tree and
        // not to a copy. The tree must therefore stay alive as long as its filters are used.
        EXPECT_EQ(disjunction.Get(), filters.back()->GetCondition());

        // A long chain does not recurse once per conjunct.
        Support::AutoPtr<AEBooleanExpr> chain = Condition(0);
        // Each round puts the chain so far on the left, so tag 0 ends up deepest and tag 1999 is
        // the right child of the root. Left-to-right order still requires 0 first.
        for (int tag = 1; tag < 2000; ++tag)
        {
            chain = And(std::move(chain), Condition(tag));
        }
        std::vector<Support::AutoPtr<ETPushDownFilter>> many;
        ETMaterializerUtils::SplitFilterForPushDown(chain.Get(), many);
        ASSERT_EQ(2000u, many.size());
        EXPECT_EQ(0, TagsOf(many).front());
        EXPECT_EQ(1999, TagsOf(many).back());
    }

    TEST(ETMaterializerUtilsTest, AChildInheritsTheParentsFiltersButNotItsSort)
    {
        // The filters and the sort are locals that the containers refer to by pointer, so they are
        // declared before the containers that use them.
        ETPushDownFilter first(AnyCondition());
        ETPushDownFilter second(AnyCondition());
        ETPushDownContainer parent(nullptr);
        parent.AddFilter(&first);
        parent.AddFilter(&second);
        AESortSpec key;
        key.m_column = 0;
        ETPushDownSort sort({key}, false, false);
        parent.SetSort(&sort);

        // Naming the parent does not by itself bring its filters in. The child's own filter, added
        // next, is expected ahead of the parent's two, which arrive with the InheritFilters call.
        ETPushDownContainer child(&parent);
        ETPushDownFilter own(AnyCondition());
        child.AddFilter(&own);
        ETMaterializerUtils::InheritFilters(&parent, &child);
        EXPECT_EQ((std::vector<ETPushDownFilter*>{&own, &first, &second}), child.GetFilters());
        // The parent does have a sort at this point, so null here shows that it was left behind
        // and not that there was nothing to inherit.
        EXPECT_EQ(nullptr, child.GetSort());

        ETPushDownContainer orphan(nullptr);
        // A null parent is accepted and adds nothing, so the topmost operand needs no special
        // case.
        ETMaterializerUtils::InheritFilters(nullptr, &orphan);
        EXPECT_TRUE(orphan.GetFilters().empty());
    }

    class ETRelationColumnOffsetTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(ETRelationColumnOffsetTest, OffsetsCountTheLeftOperandsPassedThroughJoinsAndSelections)
    {
        // join(select(cross(a[3], b[2])), c[4]) and d[1] elsewhere.
        RelationStub etA;
        // The stubs stand for materialized relations and are told apart by address alone. They are
        // declared before the algebraic nodes that point to them, so they outlive those nodes.
        RelationStub etB;
        RelationStub etC;
        RelationStub etJoin;
        RelationStub etElsewhere;
        Support::AutoPtr<AERelationalExpr> a = TableRef({u"a1", u"a2", u"a3"}, u"a");
        Support::AutoPtr<AERelationalExpr> b = TableRef({u"b1", u"b2"}, u"b");
        Support::AutoPtr<AERelationalExpr> c = TableRef({u"c1", u"c2", u"c3", u"c4"}, u"c");
        // Links each table to its stub. The search is given a materialized relation, and these
        // links are what let it recognise the matching algebraic node.
        a->SetMaterializedRelationalExpr(&etA);
        b->SetMaterializedRelationalExpr(&etB);
        c->SetMaterializedRelationalExpr(&etC);
        Support::AutoPtr<AERelationalExpr> cross(new AECrossJoin(std::move(a), std::move(b)));
        Support::AutoPtr<AERelationalExpr> select(new AESelect(std::move(cross), Condition()));
        AEJoin join(AE_INNER_JOIN, std::move(select), std::move(c), Condition());

        struct Case
        {
            const char* m_name;
            const ETRelationalExpr* m_target;
            // The offset is both input and output: this is the value before the call, and m_offset
            // below is the one expected after it.
            quarn_uint16 m_start;
            bool m_found;
            quarn_uint16 m_offset;
        };
        // The row of the outer join is a's three columns, b's two, then c's four. So b starts at 3
        // and c at 3 + 2 = 5, or at 7 + 5 = 12 when the search begins at 7; the selection adds no
        // columns.
        const Case cases[] = {
            {"leftmost", &etA, 0, true, 0},
            {"right of the inner join, under the selection", &etB, 0, true, 3},
            {"right of the outer join", &etC, 0, true, 5},
            {"an offset given in grows", &etC, 7, true, 12},
            {"not under the node: offset unchanged", &etElsewhere, 4, false, 4},
            {"no target", nullptr, 0, false, 0},
        };
        for (const Case& test : cases)
        {
            // A fresh copy for each row, because the call writes to it. On a miss it must still
            // hold the start value, even though the search has passed over all nine columns.
            quarn_uint16 offset = test.m_start;
            EXPECT_EQ(test.m_found, ETMaterializerUtils::GetRelationColumnOffset(&join, test.m_target, offset))
                << test.m_name;
            EXPECT_EQ(test.m_offset, offset) << test.m_name;
        }

        // The join itself, once materialized, is found at its own start.
        join.SetMaterializedRelationalExpr(&etJoin);
        // A nonzero start shows that a match at the root adds nothing, neither the width of the
        // join nor a reset to 0.
        quarn_uint16 offset = 2;
        EXPECT_TRUE(ETMaterializerUtils::GetRelationColumnOffset(&join, &etJoin, offset));
        EXPECT_EQ(2, offset);
    }

    TEST_F(ETRelationColumnOffsetTest, ColumnsOfTheJoinedRelationsReadThroughTheJoinAtTheirRowPosition)
    {
        RelationStub etA;
        RelationStub etB;
        RelationStub etD;
        RelationStub etJoin;
        Support::AutoPtr<AERelationalExpr> a = TableRef({u"a1", u"a2", u"a3"}, u"a");
        Support::AutoPtr<AERelationalExpr> b = TableRef({u"b1", u"b2"}, u"b");
        Support::AutoPtr<AERelationalExpr> d = TableRef({u"d1"}, u"d");
        a->SetMaterializedRelationalExpr(&etA);
        b->SetMaterializedRelationalExpr(&etB);
        d->SetMaterializedRelationalExpr(&etD);
        // Fetched before a and b are moved into the join, which leaves those two pointers empty.
        // The tables themselves live on inside the join, so the named pointers stay valid.
        AENamedRelationalExpr* namedA = a->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* namedB = b->GetAsNamedRelationalExpr();
        AENamedRelationalExpr* namedD = d->GetAsNamedRelationalExpr();
        AECrossJoin join(std::move(a), std::move(b));

        // Hands the column back twice: as a shared pointer that the tree will own, and as a raw
        // pointer for the checks. The raw one is good as long as the root holds the column.
        auto column = [](AENamedRelationalExpr* in_relation, quarn_uint16 in_number, AEColumn** out_column)
        {
            *out_column = new AEColumn(in_relation, in_number);
            return Support::SharedPtr<AEValueExpr>(*out_column);
        };
        AEColumn* a2 = nullptr;
        AEColumn* b2 = nullptr;
        AEColumn* d1 = nullptr;
        AEColumn* throughB = nullptr;
        AEColumn* skipped = nullptr;
        QuarnAETreeTest::TestNode root(AE_NT_VALUELIST);
        // Column numbers count from 0, so a2 and b2 are number 1 in their tables and d1 is number
        // 0.
        root.Add(column(namedA, 1, &a2)).Add(column(namedB, 1, &b2)).Add(column(namedD, 0, &d1));
        // A column bound to d that an earlier step made read through b's node.
        root.Add(column(namedD, 0, &throughB));
        // The name still leads to d, which is outside the join, but the row is read from b's node.
        // The update must go by the node being read, or this column would be missed.
        throughB->SetMaterializedRelationalExpr(&etB, &etB);
        throughB->SetColumnNum(0);
        root.Add(column(namedB, 0, &skipped));

        // Redirects the columns below the root that read from a relation under the join. The
        // second argument names the node to leave alone, the last the node to read from
        // afterwards.
        ETMaterializerUtils::UpdateColRefs(&root, skipped, &join, &etJoin);

        EXPECT_EQ(&etJoin, a2->GetMaterializedRelationalExpr());
        // The new number is the relation's start in the joined row plus the old number: 0 + 1 for
        // a2, 3 + 1 = 4 for b2 and 3 + 0 = 3 for the column read through b.
        EXPECT_EQ(1, a2->GetColumnNum());
        EXPECT_EQ(&etJoin, b2->GetMaterializedRelationalExpr());
        EXPECT_EQ(4, b2->GetColumnNum()) << "after a's three columns";
        EXPECT_EQ(&etJoin, throughB->GetMaterializedRelationalExpr());
        EXPECT_EQ(3, throughB->GetColumnNum());
        EXPECT_EQ(nullptr, d1->GetMaterializedRelationalExpr()) << "d is not under the join";
        EXPECT_EQ(0, d1->GetColumnNum());
        // Belongs to b, so without the skip it would have been moved to position 3 of the join; a
        // null node shows that it was passed over.
        EXPECT_EQ(nullptr, skipped->GetMaterializedRelationalExpr()) << "under the node to skip";
    }
}
}
