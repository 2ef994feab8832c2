// The parse-tree model: node texts and kinds, children, walks, clones and
// the failures of wrong-kind access.
#include "ParserTestConnection.h"

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSParseNodeVisitor.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

namespace
{
using namespace QuarnParserTest;
using namespace Quarn::SQLEngine;

/// Nodes of a test, owned together as a collection owns them.
struct Nodes
{
    // The collection holds the node from its creation, so a tree built from the returned pointers
    // needs no release of its own. The nodes live on the heap, so the pointers stay good when the
    // collection grows.
    template <typename T, typename... Args>
    T* Make(Args&&... in_args)
    {
        m_nodes.emplace_back(new T(std::forward<Args>(in_args)...));
        return static_cast<T*>(m_nodes.back().Get());
    }
    PSParseNodeCollection m_nodes;
};

quarn_wstring W(const char16_t* in_text)
{
    return quarn_wstring(in_text);
}

TEST(PSParseNodeTest, LogStringsAndTexts)
{
    Nodes n;
    struct Case
    {
        PSParseNode* m_node;
        const char* m_log;
        const char* m_text;
    };
    // The log string names the kind of node and its value, the plain text reads like SQL.
    // Non-terminals without a word of their own fall back to their enum name, as PS_NT_INTERSECT
    // does. A parameter prints "?" and shows its number only in the log. An interval literal logs
    // its value and type name, which is empty for a type that is not an interval; its precisions,
    // 9 and 9, appear in neither text.
    const Case cases[] = {
        {n.Make<PSNonTerminalParseNode>(PS_NT_DATE_LITERAL_STR), "PS_NT_DATE_LITERAL_STR", "PS_NT_DATE_LITERAL_STR"},
        {n.Make<PSNonTerminalParseNode>(PS_NT_SELECT_STATEMENT), "PS_NT_SELECT_STATEMENT", "SELECT"},
        {n.Make<PSNonTerminalParseNode>(PS_NT_INTERSECT), "PS_NT_INTERSECT", "PS_NT_INTERSECT"},
        {n.Make<PSNonTerminalParseNode>(PS_NT_CONCAT_SIGN), "PS_NT_CONCAT_SIGN", "+"},
        {n.Make<PSNonTerminalParseNode>(PS_NT_OUTER_JOIN), "PS_NT_OUTER_JOIN", "RIGHT OUTER JOIN"},
        {n.Make<PSNonTerminalParseNode>(PS_NT_CYCLE_CLAUSE), "PS_NT_CYCLE_CLAUSE", "PS_NT_CYCLE_CLAUSE"},
        {n.Make<PSIdentifierParseNode>(W(u"caf\u00e9"), true), "PS_DT_IDENTIFIER: caf\xC3\xA9", "caf\xC3\xA9"},
        {n.Make<PSNullParseNode>(), "PS_DT_NULL", "NULL"},
        {n.Make<PSFlagParseNode>(PS_NT_SET_QUANTIFIER, PS_FLAG_DISTINCT), "PS_DT_FLAG: DISTINCT", "DISTINCT"},
        {n.Make<PSFlagParseNode>(PS_NT_VALUE, PS_FLAG_RETURN_VALUE), "PS_DT_FLAG: ? = ", "? = "},
        {n.Make<PSFlagParseNode>(PS_NT_VALUE, PS_FLAG_USER), "PS_DT_FLAG: USER", "USER"},
        {n.Make<PSScalarOrAggrFnParseNode>(W(u"UCASE")), "PS_DT_SCALARORAGGRFN: UCASE", "UCASE"},
        {n.Make<PSLiteralParseNode>(W(u"'it''s'"), PS_LITERAL_CHAR_STR), "PS_DT_LITERAL: 'it''s'", "'it''s'"},
        {n.Make<PSParameterParseNode>(3, false), "PS_DT_PARAMETER: 3", "?"},
        {n.Make<PSParameterParseNode>(0xFFFF, true), "PS_DT_PARAMETER: 65535", "?"},
        {n.Make<PSIntervalLiteralParseNode>(PS_LITERAL_INTERVAL_DAY_TO_HOUR, W(u"-1 2"), 9, 9),
         "PS_DT_INTERVAL_LITERAL: -1 2; Day-Hour Interval", "-1 2"},
        {n.Make<PSIntervalLiteralParseNode>(PS_LITERAL_DATE, W(u"x"), 9, 9), "PS_DT_INTERVAL_LITERAL: x; ", "x"},
        {n.Make<PSIntervalDataTypeParseNode>(PS_INTERVAL_MINUTE_TO_SECOND, 5, 3),
         "PS_DT_INTERVAL_DATATYPE: INTERVAL MINUTE(5) TO SECOND(3); ", "INTERVAL MINUTE(5) TO SECOND(3)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_log, Narrow(c.m_node->GetLogString()));
        EXPECT_EQ(c.m_text, Narrow(c.m_node->ToString()));
    }
}

TEST(PSParseNodeTest, IntervalDataTypeTexts)
{
    struct Case
    {
        PSIntervalDataType m_kind;
        quarn_uint32 m_leading;
        quarn_uint32 m_fractional;
        const char* m_text;
        const char* m_typeName;
        quarn_int16 m_sqlType;
    };
    // The leading precision follows the first field. The fractional one is printed only when the
    // range ends in SECOND: DAY TO SECOND with 2 and 6 gives DAY(2) TO SECOND(6), while YEAR with
    // 4 and 6 drops the 6. The type name carries no precision.
    const Case cases[] = {
        {PS_INTERVAL_YEAR, 4, 6, "INTERVAL YEAR(4)", "INTERVAL YEAR", 101},
        {PS_INTERVAL_YEAR_TO_MONTH, 2, 6, "INTERVAL YEAR(2) TO MONTH", "INTERVAL YEAR TO MONTH", 107},
        {PS_INTERVAL_DAY_TO_SECOND, 2, 6, "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL DAY TO SECOND", 110},
        {PS_INTERVAL_HOUR_TO_MINUTE, 3, 1, "INTERVAL HOUR(3) TO MINUTE", "INTERVAL HOUR TO MINUTE", 111},
        // SECOND alone shows both precisions, so none is lost in print.
        {PS_INTERVAL_SECOND, 5, 2, "INTERVAL SECOND(5,2)", "INTERVAL SECOND", 106},
        {PS_INTERVAL_MINUTE_TO_SECOND, 5, 3, "INTERVAL MINUTE(5) TO SECOND(3)", "INTERVAL MINUTE TO SECOND", 113},
    };
    for (const Case& c : cases)
    {
        PSIntervalDataTypeParseNode node(c.m_kind, c.m_leading, c.m_fractional);
        EXPECT_EQ(c.m_text, Narrow(node.ToString()));
        EXPECT_EQ(c.m_typeName, Narrow(node.GetTypeName()));
        EXPECT_EQ(c.m_sqlType, node.GetSqlType());
        EXPECT_EQ(c.m_kind, node.GetIntervalDataType());
    }
    // The interval literal types run in the kinds' order.
    static_assert(int(PS_LITERAL_INTERVAL_YEAR) + int(PS_INTERVAL_YEAR) == PS_LITERAL_INTERVAL_YEAR);
    // A literal type is PS_LITERAL_INTERVAL_YEAR plus the kind. The check above forces
    // PS_INTERVAL_YEAR to be 0; this one and the next pin two later kinds. A kind inserted before
    // one of them in just one of the two enums stops the build.
    static_assert(int(PS_LITERAL_INTERVAL_YEAR) + int(PS_INTERVAL_DAY_TO_SECOND) == PS_LITERAL_INTERVAL_DAY_TO_SECOND);
    static_assert(int(PS_LITERAL_INTERVAL_YEAR) + int(PS_INTERVAL_SECOND) == PS_LITERAL_INTERVAL_SECOND);
}

TEST(PSParseNodeTest, WrongKindAccessFails)
{
    Nodes n;
    PSParseNode* literal = n.Make<PSLiteralParseNode>(W(u"1"), PS_LITERAL_USINT);
    try
    {
        // The accessor can be called through the base node, so this compiles for any kind and the
        // mismatch shows only at run time, as an exception.
        literal->GetFlagValue();
        FAIL();
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        EXPECT_EQ("InvalidOperation", KeyOf(e));
        const std::vector<std::string> parameters = ParametersOf(e);
        // ASSERT ends the test here, because indexing a shorter vector below would be undefined
        // behaviour. The third parameter is counted but not compared.
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("GetFlagValue", parameters[0]);
        // Internal errors name their source relative to the repository.
        EXPECT_EQ("sdk/Source/SQLEngine/Parser/PSParseNode.cpp", parameters[1]);
    }
    const auto keyOf = [](auto in_call) {
        try
        {
            in_call();
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            return KeyOf(e);
        }
        // The lambda's return type is deduced and both returns must agree on it, so the text is
        // made a std::string like the key.
        return std::string("no error");
    };
    PSParseNode* parent = n.Make<PSNonTerminalParseNode>(PS_NT_SELECT_LIST);
    parent->AddChild(literal);
    // The parent has one child, so index 1 is the first one out of range. Reading a child of a
    // leaf is the same range error, as a leaf has none. Adding a child to a leaf is an
    // InvalidOperation instead, because the kind of node does not allow it.
    EXPECT_EQ("InvalidArgument", keyOf([&] { parent->GetChild(1); }));
    EXPECT_EQ("InvalidArgument", keyOf([&] { literal->GetChild(0); }));
    EXPECT_EQ("InvalidArgument", keyOf([&] { parent->AddChild(nullptr); }));
    // SetChild replaces a child that exists and does not append, so an index equal to the child
    // count fails.
    EXPECT_EQ("InvalidArgument", keyOf([&] { parent->SetChild(1, literal); }));
    EXPECT_EQ("InvalidOperation", keyOf([&] { literal->AddChild(parent); }));
    EXPECT_EQ("InvalidOperation", keyOf([&] { literal->GetNonTerminalType(); }));
    EXPECT_EQ("InvalidOperation", keyOf([&] { literal->GetAsNonTerminalParseNode(); }));
    EXPECT_EQ("InvalidOperation", keyOf([&] { literal->GetIntervalDataType(); }));
    EXPECT_EQ("InvalidOperation", keyOf([&] { n.Make<PSNullParseNode>()->GetLiteralType(); }));
    // TakeChild reports a bad index with std::out_of_range and not with the InvalidArgument of
    // GetChild and SetChild, so the type is checked here.
    EXPECT_THROW(parent->TakeChild(5), std::out_of_range);

    // Flags without a word fail in both texts; the PERCENT marker of TOP
    // has one, so that a logged TOP ... PERCENT tree prints.
    EXPECT_EQ(u"PERCENT", n.Make<PSFlagParseNode>(PS_NT_TOP_PERCENT_OPT, PS_FLAG_PERCENT)->ToString());
    PSParseNode* cascade = n.Make<PSFlagParseNode>(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE);
    EXPECT_EQ("InvalidArgument", keyOf([&] { cascade->ToString(); }));
    EXPECT_EQ("InvalidArgument", keyOf([&] { cascade->GetLogString(); }));
    EXPECT_EQ("InvalidArgument", keyOf([&] { n.Make<PSFlagParseNode>(PS_NT_VALUE, PSFlagType(27))->ToString(); }));
}

TEST(PSParseNodeTest, ChildrenAreAddedReplacedAndTaken)
{
    Nodes n;
    PSParseNode* source = n.Make<PSNonTerminalParseNode>(PS_NT_COLUMN_NAME_LIST);
    PSParseNode* a = n.Make<PSIdentifierParseNode>(W(u"a"), false);
    PSParseNode* b = n.Make<PSIdentifierParseNode>(W(u"b"), false);
    source->AddChild(n.Make<PSNullParseNode>())->AddChild(a)->AddChild(b);

    PSParseNode* target = n.Make<PSNonTerminalParseNode>(PS_NT_COLUMN_NAME_LIST);
    // AddChildren appends the source's children but leaves out null nodes: three children in the
    // source give two here. It returns the target, so calls can be chained.
    EXPECT_EQ(target, target->AddChildren(source));
    ASSERT_EQ(2u, target->GetChildCount());
    EXPECT_EQ(a, target->GetChild(0));
    EXPECT_EQ(b, target->GetChild(1));
    // The source keeps its children, so a and b now hang under two parents. That works because the
    // collection owns the nodes and a parent only points to them.
    EXPECT_EQ(3u, source->GetChildCount());

    target->SetChild(0, b);
    EXPECT_EQ(b, target->GetChild(0));
    // TakeChild cuts the link, hands the node back and shortens the list. The node still belongs
    // to n here, so the result must not go into an owning pointer as well.
    EXPECT_EQ(b, target->TakeChild(1));
    EXPECT_EQ(1u, target->GetChildCount());
    EXPECT_EQ(target, target->GetAsNonTerminalParseNode());
}

/// Root(A(A1, A2), B).
struct SmallTree
{
    SmallTree()
    {
        m_root = m_nodes.Make<PSNonTerminalParseNode>(PS_NT_SELECT_STATEMENT);
        m_a = m_nodes.Make<PSNonTerminalParseNode>(PS_NT_SELECT_LIST);
        m_a1 = m_nodes.Make<PSIdentifierParseNode>(W(u"a1"), false);
        m_a2 = m_nodes.Make<PSLiteralParseNode>(W(u"2"), PS_LITERAL_USINT);
        m_b = m_nodes.Make<PSNullParseNode>();
        m_a->AddChild(m_a1)->AddChild(m_a2);
        m_root->AddChild(m_a)->AddChild(m_b);
    }
    // Owns the nodes behind the pointers below, which are valid as long as this struct lives.
    Nodes m_nodes;
    PSParseNode* m_root;
    PSParseNode* m_a;
    PSParseNode* m_a1;
    PSParseNode* m_a2;
    PSParseNode* m_b;
};

TEST(PSParseNodeTest, WalksInPreOrder)
{
    SmallTree tree;
    // The walk yields a node before its children and finishes a subtree before the next sibling:
    // Root, A, A1, A2, B.
    PSTreeWalker walker(tree.m_root);
    std::vector<PSParseNode*> seen;
    while (walker.HasMore())
    {
        seen.push_back(walker.GetNext());
    }
    EXPECT_EQ((std::vector<PSParseNode*>{tree.m_root, tree.m_a, tree.m_a1, tree.m_a2, tree.m_b}), seen);
    // Past the end GetNext throws instead of returning null, so a loop has to ask HasMore first.
    EXPECT_THROW(walker.GetNext(), QRInvalidOperationException);

    PSTreeWalker leafWalker(tree.m_a1);
    EXPECT_EQ(tree.m_a1, leafWalker.GetNext());
    EXPECT_FALSE(leafWalker.HasMore());
    EXPECT_THROW(PSTreeWalker(nullptr), QRInvalidArgumentException);

    // Unlike the walker, this iterator starts with the first child and does not yield A itself.
    PSNodeIterator children = tree.m_a->GetChildIterator();
    EXPECT_EQ(tree.m_a1, children.GetNext());
    EXPECT_EQ(tree.m_a2, children.GetNext());
    EXPECT_FALSE(children.HasMore());
    EXPECT_THROW(children.GetNext(), QRInvalidOperationException);
    EXPECT_THROW(PSNodeIterator(nullptr), QRInvalidArgumentException);
}

TEST(PSParseNodeTest, VisitorsReachTheNodesOwnOperation)
{
    // Each operation leaves a mark of its own, so the string shows both which operation a node
    // reached and in what order.
    struct Recorder : PSParseNodeVisitor
    {
        void VisitNonTerminalParseNode(PSNonTerminalParseNode&) override { m_seen += "N"; }
        void VisitNullParseNode(PSNullParseNode&) override { m_seen += "0"; }
        void VisitFlagParseNode(PSFlagParseNode&) override { m_seen += "F"; }
        void VisitIdentifierParseNode(PSIdentifierParseNode&) override { m_seen += "I"; }
        void VisitParameterParseNode(PSParameterParseNode&) override { m_seen += "?"; }
        void VisitLiteralParseNode(PSLiteralParseNode&) override { m_seen += "L"; }
        void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode&) override { m_seen += "i"; }
        void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode&) override { m_seen += "d"; }
        void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode&) override { m_seen += "S"; }
        std::string m_seen;
    };
    Nodes n;
    // One node of each kind, held by base pointers, so the loop shows that AcceptVisitor chooses
    // the operation by the node's real type.
    PSParseNode* nodes[] = {
        n.Make<PSNonTerminalParseNode>(PS_NT_AND),
        n.Make<PSNullParseNode>(),
        n.Make<PSFlagParseNode>(PS_NT_SET_QUANTIFIER, PS_FLAG_ALL),
        n.Make<PSIdentifierParseNode>(W(u"x"), false),
        n.Make<PSParameterParseNode>(1, false),
        n.Make<PSLiteralParseNode>(W(u"1"), PS_LITERAL_USINT),
        n.Make<PSIntervalLiteralParseNode>(PS_LITERAL_INTERVAL_DAY, W(u"1"), 2, 6),
        n.Make<PSIntervalDataTypeParseNode>(PS_INTERVAL_DAY, 2, 6),
        n.Make<PSScalarOrAggrFnParseNode>(W(u"ABS")),
    };
    Recorder recorder;
    for (PSParseNode* node : nodes)
    {
        node->AcceptVisitor(recorder);
    }
    // The interval literal must leave "i" and not "L": it has an operation of its own and is not
    // visited as a plain literal.
    EXPECT_EQ("N0FI?LidS", recorder.m_seen);
}

TEST(PSParseNodeTest, CloneCopiesEveryLevel)
{
    SmallTree tree;
    tree.m_root->SetString(W(u"kept"));
    Quarn::Support::AutoPtr<PSParseNode> copy = tree.m_root->Clone();
    ASSERT_NE(tree.m_root, copy.Get());
    EXPECT_EQ(PS_NT_SELECT_STATEMENT, copy->GetNonTerminalType());
    ASSERT_EQ(2u, copy->GetChildCount());
    PSParseNode* copyA = copy->GetChild(0);
    // Different addresses at both levels show a deep copy. If the copy shared A with the source,
    // releasing it would also release a node that the source's collection owns.
    EXPECT_NE(tree.m_a, copyA);
    ASSERT_EQ(2u, copyA->GetChildCount());
    EXPECT_NE(tree.m_a1, copyA->GetChild(0));
    EXPECT_EQ("a1", Narrow(copyA->GetChild(0)->ToString()));
    EXPECT_EQ(PS_LITERAL_USINT, copyA->GetChild(1)->GetLiteralType());
    EXPECT_EQ(PS_DT_NULL, copy->GetChild(1)->GetDataType());

    // Changing the copy leaves the source alone.
    Quarn::Support::AutoPtr<PSParseNode> taken(copyA->TakeChild(0));
    // The pointer taken now owns the cut-off leaf and releases it at the end of the test;
    // DestroyTree below no longer reaches it through the copy.
    EXPECT_EQ(1u, copyA->GetChildCount());
    EXPECT_EQ(2u, tree.m_a->GetChildCount());
    EXPECT_EQ(tree.m_a1, tree.m_a->GetChild(0));

    Nodes leaves;
    // These kinds carry more than a text. The log string compared in the loop shows the parameter
    // number, the flag and the data type's precisions. It does not show the quoting, which is
    // compared separately, nor the interval literal's precisions 3 and 4.
    PSParseNode* sources[] = {
        leaves.Make<PSIdentifierParseNode>(W(u"q"), true),
        leaves.Make<PSParameterParseNode>(7, false),
        leaves.Make<PSIntervalLiteralParseNode>(PS_LITERAL_INTERVAL_SECOND, W(u"1.5"), 3, 4),
        leaves.Make<PSIntervalDataTypeParseNode>(PS_INTERVAL_HOUR_TO_SECOND, 3, 2),
        leaves.Make<PSFlagParseNode>(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC),
    };
    for (PSParseNode* source : sources)
    {
        Quarn::Support::AutoPtr<PSParseNode> leafCopy = source->Clone();
        EXPECT_EQ(Narrow(source->GetLogString()), Narrow(leafCopy->GetLogString()));
        EXPECT_EQ(source->IsQuoted(), leafCopy->IsQuoted());
    }
    // A clone belongs to no collection, so its holder must release the whole tree. It is handed
    // over by move, and copy and copyA must not be used afterwards.
    PSParseNode::DestroyTree(std::move(copy));
}

TEST(PSParseNodeTest, DeepChainsCloneWithoutRecursion)
{
    // a+b+c+... nests as deep as it is long; copying and releasing it must
    // not use the native stack per level.
    Nodes n;
    PSParseNode* chain = n.Make<PSIdentifierParseNode>(W(u"a"), false);
    // Each turn makes the chain so far the left child of a new plus, so the tree gains one level
    // per turn while the right side stays a single leaf.
    for (int i = 0; i < 200000; ++i)
    {
        PSParseNode* plus = n.Make<PSNonTerminalParseNode>(PS_NT_BINARY_PLUS_SIGN);
        plus->AddChild(chain)->AddChild(n.Make<PSIdentifierParseNode>(W(u"b"), false));
        chain = plus;
    }
    // The first identifier has height 1 and each of the 200000 plus nodes adds 1. HeightOf has to
    // cope with this depth as well.
    EXPECT_EQ(200001u, PSNonTerminalParseNode::HeightOf(*chain));
    Quarn::Support::AutoPtr<PSParseNode> copy = chain->Clone();
    EXPECT_EQ(200001u, PSNonTerminalParseNode::HeightOf(*copy));
    PSParseNode::DestroyTree(std::move(copy));
}

TEST(PSParseNodeTest, RootTakesTheCollection)
{
    PSParseNodeCollection collection;
    collection.emplace_back(new PSNullParseNode());
    collection.emplace_back(new PSNonTerminalParseNode(PS_NT_SELECT_STATEMENT));
    // A null entry is accepted but does not count as a node, so three entries give a node count of
    // 2.
    collection.emplace_back(nullptr);
    // The root may stand anywhere in the collection. Its address is read now, because the
    // constructor below leaves the collection empty.
    PSParseNode* root = collection[1].Get();
    PSRootParseNode result(*root, collection);
    EXPECT_EQ(root, result.GetRootNode());
    EXPECT_EQ(2u, result.GetNodeCount());
    EXPECT_TRUE(collection.empty());
}

TEST(PSParseNodeDeathTest, RootOutsideTheCollectionEndsTheProcess)
{
    PSParseNodeCollection collection;
    collection.emplace_back(new PSNullParseNode());
    PSNullParseNode stranger;
    // A root that is not in the collection ends the process with an assertion instead of an
    // exception that could be caught. gtest runs the statement in a child process and matches the
    // text against what that process writes to stderr.
    EXPECT_DEATH(PSRootParseNode(stranger, collection), "Assertion Failed");
}
}
