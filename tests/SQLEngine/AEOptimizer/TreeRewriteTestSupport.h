// Fixtures for the tests of the tree rewrites and the optimizer passes:
// trees built directly from nodes over fake tables, and a compact rendering
// of a tree ("J(S(a;a.x=1),b;a.k=b.k)") to compare shapes against.
#pragma once

#include "AETree/AETreeTestSupport.h"

#include <string>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"

namespace QuarnTreeRewriteTest
{
    using namespace QuarnAETreeTest;
    using BoolPtr = Support::AutoPtr<AEBooleanExpr>;
    using RelPtr = Support::AutoPtr<AERelationalExpr>;

    // Turns a tree into compact text by recursion. Relations, statements and conditions are
    // handled in Render; columns, literals and value lists go to RenderValue, which calls only
    // itself, so the two cannot loop. Tests build trees with the TreeFixture helpers, then compare
    // the text for shape and use ParentsConsistent for the parent links, which the text does not
    // show.
    std::string Render(const AENode* in_node);

    // Only the text of a literal is printed, not its literal type, so a tree comparison does not
    // check that type.
    inline std::string RenderValue(const AENode* in_node)
    {
        if (nullptr == in_node)
        {
            return "<null>";
        }
        // The cast lets a const node reach the accessors used below; the renderer only reads
        // through the pointer.
        AENode* node = const_cast<AENode*>(in_node);
        switch (node->GetNodeType())
        {
            case AE_NT_VX_COLUMN:
            {
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                quarn_wstring table;
                quarn_wstring name;
                column->GetNamedRelationalExpr()->GetTableName(table);
                column->GetName(name);
                return Narrow(table) + "." + Narrow(name);
            }
            case AE_NT_VX_LITERAL:
                return Narrow(node->GetAsValueExpr()->GetAsLiteral()->GetLiteralValue());
            case AE_NT_VALUELIST:
            {
                std::string text;
                for (quarn_uint32 i = 0; i < node->GetChildCount(); ++i)
                {
                    // The comma goes before each item but the first. Values 1 and 2 give "1,2",
                    // and a single value stands bare, which is why a comparison of two one-item
                    // lists reads "a.x=1". An empty list gives an empty string.
                    text += (0 == i ? "" : ",") + RenderValue(node->GetChild(i));
                }
                return text;
            }
            default:
                // Other value nodes show just their log string. Their children are not visited, so
                // a difference below such a node is visible only if the log string mentions it.
                return Narrow(node->GetLogString());
        }
    }

    inline std::string Render(const AENode* in_node)
    {
        // A missing child becomes visible text instead of a crash, so a comparison of shapes also
        // shows where an operand or condition is absent.
        if (nullptr == in_node)
        {
            return "<null>";
        }
        AENode* node = const_cast<AENode*>(in_node);
        // Indexed by the numeric value of the comparison type, so the order here must follow the
        // enumerators of QRComparisonType; Eq prints "=" only while QR_COMP_EQ is 0.
        static const char* const s_ops[] = {"=", "<>", ">", ">=", "<", "<="};
        // Indexed by the numeric value of the join type in the same way. The join type with value
        // 0 adds no letter and prints as a plain "J(".
        static const char* const s_joins[] = {"", "L", "R", "F"};
        switch (node->GetNodeType())
        {
            case AE_NT_RX_TABLE:
            {
                quarn_wstring name;
                node->GetAsRelationalExpr()->GetAsNamedRelationalExpr()->GetTableName(name);
                return Narrow(name);
            }
            case AE_NT_RX_CROSSJOIN:
                return "X(" + Render(node->GetChild(0)) + "," + Render(node->GetChild(1)) + ")";
            case AE_NT_RX_JOIN:
            {
                AEJoin* join = node->GetAsRelationalExpr()->GetAsJoin();
                // Starting from std::string is needed because two character pointers cannot be
                // added. With join type 1, tables a and b and an equality on k, the result is
                // "JL(a,b;a.k=b.k)".
                return std::string("J") + s_joins[join->GetJoinType()] + "(" + Render(join->GetLeftOperand()) + "," +
                       Render(join->GetRightOperand()) + ";" + Render(join->GetJoinCond()) + ")";
            }
            case AE_NT_RX_SELECT:
                return "S(" + Render(node->GetChild(0)) + ";" + Render(node->GetChild(1)) + ")";
            case AE_NT_RX_PROJECT:
                // The projected values are left out, so two projections over the same operand
                // print alike. A test that cares about the columns must check them separately.
                return "P(" + Render(node->GetChild(0)) + ")";
            case AE_NT_RX_DISTINCT:
                return "D(" + Render(node->GetChild(0)) + ")";
            case AE_NT_RX_AGGREGATE:
                // Grouping and aggregate lists are left out as well; only the input relation
                // shows.
                return "A(" + Render(node->GetAsRelationalExpr()->GetAsUnaryRelationalExpr()->GetOperand()) + ")";
            case AE_NT_RX_SUBQUERY:
                return "SQ(" + Render(node->GetChild(0)) + ")";
            case AE_NT_STMT_QUERY:
                return "Query(" + Render(node->GetChild(0)) + ")";
            case AE_NT_BX_AND:
                // The parentheses are unconditional, so the nesting stays visible: "((p AND q) AND
                // r)" and "(p AND (q AND r))" are different results even though they mean the
                // same.
                return "(" + Render(node->GetChild(0)) + " AND " + Render(node->GetChild(1)) + ")";
            case AE_NT_BX_OR:
                return "(" + Render(node->GetChild(0)) + " OR " + Render(node->GetChild(1)) + ")";
            case AE_NT_BX_NOT:
                // No parentheses are added here, because an AND or OR below brings its own.
                return "NOT " + Render(node->GetChild(0));
            case AE_NT_BX_BOOLEANTRUE:
                return "TRUE";
            case AE_NT_BX_COMPARISON:
            {
                AEComparison* comparison = node->GetAsBooleanExpr()->GetAsComparison();
                return RenderValue(comparison->GetLeftOperand()) + s_ops[comparison->GetComparisonType()] +
                       RenderValue(comparison->GetRightOperand());
            }
            case AE_NT_BX_NULL:
                return RenderValue(node->GetChild(0)) + " IS NULL";
            case AE_NT_BX_LIKE:
                // Just the first two children are printed, so an escape given to Like does not
                // appear in the text.
                return RenderValue(node->GetChild(0)) + " LIKE " + RenderValue(node->GetChild(1));
            case AE_NT_BX_IN:
                // The right side may be a relation or a list of values, and each needs its own
                // renderer. A list of 1 and 2 gives "a.x IN (1,2)".
                return RenderValue(node->GetChild(0)) + " IN (" +
                       (node->GetChild(1)->IsRelationalExpr() ? Render(node->GetChild(1)) : RenderValue(node->GetChild(1))) +
                       ")";
            case AE_NT_BX_EXISTS:
                return "EXISTS(" + Render(node->GetChild(0)) + ")";
            default:
                return node->IsValueExpr() ? RenderValue(node) : Narrow(node->GetLogString());
        }
    }

    /// Every child's parent link names its parent, down the whole tree.
    inline ::testing::AssertionResult ParentsConsistent(AENode* in_root)
    {
        for (quarn_uint32 i = 0; i < in_root->GetChildCount(); ++i)
        {
            AENode* child = in_root->GetChild(i);
            // Empty child slots are allowed and have no parent link to check.
            if (nullptr == child)
            {
                continue;
            }
            // The links are compared by address. The root's own parent is not checked, so the
            // function can also be used on a subtree.
            if (child->GetParent() != in_root)
            {
                return ::testing::AssertionFailure() << "wrong parent under " << Render(in_root) << ": " << Render(child);
            }
            ::testing::AssertionResult below = ParentsConsistent(child);
            // The first mismatch found depth first ends the walk, and its message is handed up
            // unchanged.
            if (!below)
            {
                return below;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Helpers that build on other nodes take them over by move. A test that needs a table after it
    // has gone into a tree keeps the raw pointer from Table, which is valid only as long as the
    // tree that owns the table.
    class TreeFixture : public ::testing::Test
    {
    public:
        /// A table reference named in_name with INTEGER columns k, x, y.
        RelPtr Table(const char16_t* in_name, AETable** out_table,
                     const std::vector<std::u16string>& in_columns = {u"k", u"x", u"y"})
        {
            RelPtr table = TableRef(in_columns, in_name);
            *out_table = table->GetAsTable();
            return table;
        }

        // The column is chosen by its position in the list given to Table, not by name. Two calls
        // for the same column make two separate nodes.
        SharedPtr<AEValueExpr> Col(AETable* in_table, quarn_uint16 in_column)
        {
            return SharedPtr<AEValueExpr>(new AEColumn(in_table, in_column));
        }

        // The number is passed as its characters; the literal type is what separates this node
        // from one made by Text with the same characters.
        SharedPtr<AEValueExpr> Int(const char16_t* in_text)
        {
            return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_USINT, quarn_wstring(in_text), false, false));
        }

        SharedPtr<AEValueExpr> Text(const char16_t* in_text)
        {
            return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_CHAR_STR, quarn_wstring(in_text), false, false));
        }

        // Keeps the order of the vector; an empty vector gives a list without children, not a null
        // pointer.
        Support::AutoPtr<AEValueList> List(std::vector<SharedPtr<AEValueExpr>> in_values)
        {
            Support::AutoPtr<AEValueList> list(new AEValueList());
            for (SharedPtr<AEValueExpr>& value : in_values)
            {
                list->AddNode(value);
            }
            return list;
        }

        // A comparison holds a value list on each side, so both values are wrapped in one-item
        // lists. It needs the fixture's context, which is why this helper is not static like And
        // and Or.
        BoolPtr Cmp(QRComparisonType in_type, SharedPtr<AEValueExpr> in_left, SharedPtr<AEValueExpr> in_right)
        {
            return BoolPtr(new AEComparison(&m_context, in_type, List({in_left}), List({in_right})));
        }

        BoolPtr Eq(SharedPtr<AEValueExpr> in_left, SharedPtr<AEValueExpr> in_right)
        {
            return Cmp(QR_COMP_EQ, std::move(in_left), std::move(in_right));
        }

        static BoolPtr And(BoolPtr in_left, BoolPtr in_right) { return BoolPtr(new AEAnd(std::move(in_left), std::move(in_right))); }
        static BoolPtr Or(BoolPtr in_left, BoolPtr in_right) { return BoolPtr(new AEOr(std::move(in_left), std::move(in_right))); }
        static BoolPtr Not(BoolPtr in_operand) { return BoolPtr(new AENot(std::move(in_operand))); }
        static BoolPtr True() { return BoolPtr(new AEBooleanTrue()); }

        BoolPtr IsNull(SharedPtr<AEValueExpr> in_value) { return BoolPtr(new AENullPredicate(List({in_value}))); }

        // Leaving out the last argument passes an empty pointer, meaning there is no escape value.
        BoolPtr Like(SharedPtr<AEValueExpr> in_value, SharedPtr<AEValueExpr> in_pattern,
                     SharedPtr<AEValueExpr> in_escape = SharedPtr<AEValueExpr>())
        {
            return BoolPtr(new AELikePredicate(&m_context, in_value, in_pattern, in_escape));
        }

        static RelPtr Select(RelPtr in_operand, BoolPtr in_condition)
        {
            return RelPtr(new AESelect(std::move(in_operand), std::move(in_condition)));
        }

        static RelPtr Join(AEJoinType in_type, RelPtr in_left, RelPtr in_right, BoolPtr in_condition)
        {
            return RelPtr(new AEJoin(in_type, std::move(in_left), std::move(in_right), std::move(in_condition)));
        }

        static RelPtr Cross(RelPtr in_left, RelPtr in_right)
        {
            return RelPtr(new AECrossJoin(std::move(in_left), std::move(in_right)));
        }

        RelPtr Project(RelPtr in_operand, std::vector<SharedPtr<AEValueExpr>> in_values)
        {
            return RelPtr(new AEProject(std::move(in_operand), List(std::move(in_values))));
        }

        static Support::AutoPtr<AEQuery> Query(RelPtr in_operand)
        {
            // The inner pointer retypes the relation as the query operation the constructor
            // expects; ownership moves along and the tree is not copied.
            return Support::AutoPtr<AEQuery>(new AEQuery(Support::AutoPtr<AEQueryOperation>(std::move(in_operand))));
        }

        // Members are built in this order before the test body runs and destroyed in reverse after
        // it, so both are in place while the body's local trees are created and released.
        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };
}
