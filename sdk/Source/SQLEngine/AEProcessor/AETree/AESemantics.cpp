// AESemantics: the SQL rules checked while the algebraic tree is built.
#include "SQLEngine/AETree/AESemantics.h"

#include <sqlext.h>

#include <vector>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Declared noreturn so that a function with a result, such as CheckAggrFnColRefs, can end in a
    // call to it.
    [[noreturn]] void SemanticsRaise(QRSqlErrorType in_type)
    {
        QR_THROW(QRSqlErrorException(in_type));
    }

    [[noreturn]] void SemanticsRaise(QRSqlErrorType in_type, const quarn_wstring& in_parameter)
    {
        QR_THROW(QRSqlErrorException(in_type, Support::LocalizableStringVecBuilder(1).AddParameter(in_parameter).GetParameters()));
    }

    /// The value kinds that may be sorted when their column face says so.
    bool SemanticsIsSortableExprKind(AENodeType in_type)
    {
        // Columns are not listed because CheckSortKey decides them earlier, with an error that
        // names the column. A kind missing from this list is refused as a sort key, so a new
        // sortable node kind has to be added here.
        switch (in_type)
        {
            case AE_NT_VX_ADD:
            case AE_NT_VX_AGGR_FN:
            case AE_NT_VX_BOOLEANVALUE:
            case AE_NT_VX_CAST_FN:
            case AE_NT_VX_COUNTSTAR:
            case AE_NT_VX_CUSTOM_AGGR_FN:
            case AE_NT_VX_CUSTOM_SCALAR_FN:
            case AE_NT_VX_DIVIDE:
            case AE_NT_VX_INTERVALLITERAL:
            case AE_NT_VX_LITERAL:
            case AE_NT_VX_MULTIPLY:
            case AE_NT_VX_NATIVE:
            case AE_NT_VX_NEGATE:
            case AE_NT_VX_NULL:
            case AE_NT_VX_SCALAR_FN:
            case AE_NT_VX_SEARCHEDCASE:
            case AE_NT_VX_SIMPLECASE:
            case AE_NT_VX_SUBQUERY:
            case AE_NT_VX_SUBTRACT:
                return true;
            default:
                return false;
        }
    }

    /// The SQL type of one output column of a relation.
    quarn_int16 SemanticsColumnType(AERelationalExpr* in_relation, quarn_uint16 in_column)
    {
        return in_relation->GetColumn(in_column)->GetMetadata()->GetSqlType();
    }
}

    // Covers both the relational and the value form. The scope searches below use it to recognise
    // where another query block begins.
    bool IsSubQuery(AENode* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const AENodeType type = in_node->GetNodeType();
        return (AE_NT_RX_SUBQUERY == type) || (AE_NT_VX_SUBQUERY == type);
    }

    // Returns the one scope that the columns and proxy columns under in_expr belong to. Null means
    // that there are none or, when in_throwIfSeveral is false, that there are several; the caller
    // cannot tell these apart. In SUM(t.a + u.b) there is one scope if t and u stand in the same
    // FROM, and there are two if u belongs to an enclosing block.
    AEQueryScope* AESemantics::FindUniqueQueryScope(AENode* in_expr, bool in_throwIfSeveral)
    {
        if (nullptr == in_expr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEQueryScope* found = nullptr;
        AETreeWalker walker(in_expr);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            if (IsSubQuery(node))
            {
                // Its columns belong to another query block.
                walker.SkipCurSubTree();
                continue;
            }
            AEQueryScope* scope = nullptr;
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                if (!column->HasQueryScopeResolved())
                {
                    // A PIVOT's grouping column: it belongs to the block that
                    // groups by it, whichever the other columns name.
                    continue;
                }
                scope = column->GetQueryScopeResolved().Get();
            }
            else if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
            {
                scope = node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScopeResolved();
            }
            else
            {
                continue;
            }
            // A column or proxy that claims a resolved scope must have one; null here is a broken
            // tree, not a user error.
            if (nullptr == scope)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            if (nullptr == found)
            {
                found = scope;
            }
            else if (found != scope)
            {
                if (in_throwIfSeveral)
                {
                    SemanticsRaise(QR_ERR_MULTI_COLS_IN_AGGR_FN);
                }
                return nullptr;
            }
        }
        return found;
    }

    // Gives, for each node in_wanted accepts, the answer FindUniqueQueryScope would give without
    // throwing for several scopes, but in one pass over the tree instead of one walk per node.
    // Null again means none or several. Sub-queries below the root and everything inside them get
    // no entry, and in_wanted is not asked about them. The keys are plain pointers into the tree.
    std::unordered_map<const AENode*, AEQueryScope*> AESemantics::FindUniqueQueryScopes(AENode* in_root,
                                                                                       bool (*in_wanted)(const AENode*))
    {
        if ((nullptr == in_root) || (nullptr == in_wanted))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // What the columns under a node come to: none, one scope, several.
        struct Found
        {
            AEQueryScope* m_scope = nullptr;
            // Kept apart from a null m_scope, which also means none: otherwise a later sibling
            // with one scope would turn several back into one. While this is set, m_scope is null.
            bool m_several = false;

            // None changes nothing and several is final. None with A gives A, A with A stays A, A
            // with B gives several, and several with A remains several.
            void Add(const Found& in_other)
            {
                if (m_several || in_other.m_several)
                {
                    m_several = true;
                    m_scope = nullptr;
                }
                else if (nullptr == m_scope)
                {
                    m_scope = in_other.m_scope;
                }
                else if ((nullptr != in_other.m_scope) && (in_other.m_scope != m_scope))
                {
                    m_several = true;
                    m_scope = nullptr;
                }
            }
        };
        // One node on the path from the root: m_next is the child to visit next, and m_found is
        // the node's own scope merged with those of the children finished so far.
        struct Frame
        {
            AENode* m_node;
            quarn_uint32 m_next;
            Found m_found;
        };
        // What a node contributes by itself, without its children. A column whose scope is not
        // resolved counts as none, as it does in FindUniqueQueryScope.
        auto own = [](AENode* in_node) {
            Found found;
            AEQueryScope* scope = nullptr;
            if (AE_NT_VX_COLUMN == in_node->GetNodeType())
            {
                AEColumn* column = in_node->GetAsValueExpr()->GetAsColumn();
                if (!column->HasQueryScopeResolved())
                {
                    return found;
                }
                scope = column->GetQueryScopeResolved().Get();
            }
            else if (AE_NT_VX_PROXYCOLUMN == in_node->GetNodeType())
            {
                scope = in_node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScopeResolved();
            }
            else
            {
                return found;
            }
            if (nullptr == scope)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            found.m_scope = scope;
            return found;
        };

        std::unordered_map<const AENode*, AEQueryScope*> scopes;
        // The loop below tests only children for being sub-queries, so a root that is one is
        // answered here, without looking inside.
        if (IsSubQuery(in_root))
        {
            if (in_wanted(in_root))
            {
                scopes.emplace(in_root, nullptr);
            }
            return scopes;
        }
        // An explicit stack replaces recursion, so a very deep expression does not use up the call
        // stack.
        std::vector<Frame> stack{Frame{in_root, 0, own(in_root)}};
        while (!stack.empty())
        {
            // This refers into the vector and is invalid after a push or a pop. That is why m_next
            // is advanced before the push, and why the finished frame is copied before the pop.
            Frame& top = stack.back();
            if (top.m_next < top.m_node->GetChildCount())
            {
                AENode* child = top.m_node->GetChild(top.m_next++);
                // Its columns belong to another query block.
                if ((nullptr != child) && !IsSubQuery(child))
                {
                    stack.push_back(Frame{child, 0, own(child)});
                }
                continue;
            }
            const Frame done = top;
            stack.pop_back();
            if (in_wanted(done.m_node))
            {
                // The node's children have all been merged by now, so its result is final.
                scopes.emplace(done.m_node, done.m_found.m_scope);
            }
            if (!stack.empty())
            {
                stack.back().m_found.Add(done.m_found);
            }
        }
        return scopes;
    }

    // Decides which block an aggregate belongs to and whether it may stand there. It returns that
    // block's scope, or null when the aggregate names no column, as in SUM(1); the rules of the
    // current block then apply. Both scopes must have their current clause set, since the decision
    // rests on it.
    AEQueryScope* AESemantics::CheckAggrFnColRefs(AENode* in_expr, AEQueryScope* in_curQs)
    {
        if ((nullptr == in_expr) || (nullptr == in_curQs))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Done before any clause is looked at, so an argument that mixes columns of several blocks
        // is reported as that, wherever it stands.
        AEQueryScope* scope = FindUniqueQueryScope(in_expr, true);
        const AEQueryScopeClause clause = in_curQs->GetCurrentClause();
        // Refused even when the columns belong to an enclosing block, so this comes before the two
        // cases are separated.
        if (AE_QS_GROUP_BY == clause)
        {
            SemanticsRaise(QR_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY);
        }
        // The aggregate is computed by the current block itself, after its rows are joined and
        // filtered, so ON and WHERE cannot use it.
        if ((nullptr == scope) || (in_curQs == scope))
        {
            if (AE_QS_FROM == clause)
            {
                SemanticsRaise(QR_ERR_AGGR_FN_IN_ON);
            }
            if (AE_QS_WHERE == clause)
            {
                SemanticsRaise(QR_ERR_AGGR_FN_IN_WHERE);
            }
            return scope;
        }
        // An outer reference: the aggregate belongs to the enclosing block,
        // which must be where aggregates may stand.
        const AEQueryScopeClause outerClause = scope->GetCurrentClause();
        // This has to precede the ON and WHERE tests below. In a sub-query that stands in the
        // outer HAVING, WHERE x = SUM(o.y) is allowed: the outer block computes the sum, although
        // the inner clause is WHERE. The PIVOT test looks at the current block's clause, not the
        // outer one's.
        if ((AE_QS_HAVING == outerClause) || (AE_QS_SELECT_LIST == outerClause) || (AE_QS_PIVOT == clause))
        {
            return scope;
        }
        // The outer block is in a clause that takes no aggregates; the error names the inner
        // clause when that is ON or WHERE.
        if (AE_QS_FROM == clause)
        {
            SemanticsRaise(QR_ERR_AGGR_FN_IN_ON);
        }
        if (AE_QS_WHERE == clause)
        {
            SemanticsRaise(QR_ERR_AGGR_FN_IN_WHERE);
        }
        SemanticsRaise(QR_ERR_AGGR_FN_NOT_IN_SELLIST_HAVING);
    }

    // Null gives false here, whereas most checks in this class throw for it. The tree is searched
    // once for each kind, and the first hit ends the search.
    bool AESemantics::ContainsAggrFnOrSubQuery(AENode* in_node)
    {
        if (nullptr == in_node)
        {
            return false;
        }
        for (AENodeType type : {AE_NT_VX_AGGR_FN, AE_NT_VX_COUNTSTAR, AE_NT_VX_SUBQUERY, AE_NT_RX_SUBQUERY,
                                AE_NT_VX_CUSTOM_AGGR_FN})
        {
            if (nullptr != AEUtils::FindFirstNodeOfType(in_node, type))
            {
                return true;
            }
        }
        return false;
    }

    // Reduces the key to the expression it really sorts by, first from a position to the
    // select-list item and then from a rename to its operand, and judges that. in_key is a
    // by-value pointer, so replacing it does not affect the caller.
    void AESemantics::CheckSortKey(AEValueList* in_selectList, Support::SharedPtr<AEValueExpr> in_key)
    {
        if ((nullptr == in_selectList) || (nullptr == in_key.Get()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // An unsigned integer literal is a position: ORDER BY 2 means the second select-list item.
        // Other literals are judged as ordinary expressions.
        const bool byPosition = (AE_NT_VX_LITERAL == in_key->GetNodeType()) &&
                                (PS_LITERAL_USINT == in_key->GetAsLiteral()->GetLiteralType());
        if (byPosition)
        {
            quarn_uint32 position = 0;
            try
            {
                position = Support::NumberConverter::ConvertWStringToUInt32(in_key->GetAsLiteral()->GetLiteralValue());
            }
            catch (const Support::ErrorException&)
            {
                // A position beyond 32 bits is out of range like any other.
                SemanticsRaise(QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
            }
            // Positions count from 1. With three items, 1 to 3 pass and 0 and 4 are refused;
            // position 3 then takes child 2. Zero must be caught here, because subtracting 1 from
            // it would wrap round to a huge index.
            if ((0 == position) || (position > in_selectList->GetChildCount()))
            {
                SemanticsRaise(QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
            }
            in_key = Support::SharedPtr<AEValueExpr>(in_selectList->GetChild(position - 1)->GetAsValueExpr());
        }
        // An alias is judged by the expression it names. Just one level is unwrapped, and a rename
        // without a child is left to fail as an expression.
        if ((AE_NT_VX_RENAME == in_key->GetNodeType()) && (0 < in_key->GetChildCount()))
        {
            in_key = Support::SharedPtr<AEValueExpr>(in_key->GetChild(0)->GetAsValueExpr());
        }
        // Read only after both replacements, while byPosition still describes the key as it was
        // written; the marker case below needs both.
        const AENodeType type = in_key->GetNodeType();
        if ((AE_NT_VX_PARAMETER == type) && byPosition)
        {
            // The position of a marker in the select list sorts by its value,
            // as the position of a literal does; a marker written into the
            // sort key itself is refused before this.
            return;
        }
        if (AE_NT_VX_COLUMN == type)
        {
            if (!in_key->GetFourthFlag())
            {
                SemanticsRaise(QR_ERR_INVALID_ORDER_BY_COLUMN, AEUtils::GetQColString(in_key.Get()));
            }
            return;
        }
        // Both conditions are needed: the kind must be in the sortable list and the expression
        // itself must carry the flag.
        if (!SemanticsIsSortableExprKind(type) || !in_key->GetFourthFlag())
        {
            SemanticsRaise(QR_ERR_INVALID_ORDER_BY_EXPR);
        }
    }

namespace
{
    /// The kind of a node that decides it alone (see DetermineExprType);
    /// false for a node whose kind its children give.
    bool ExprTypeOfLeaf(AENode* in_node, AEQueryScope* in_groupingScope, AEColumn*& out_column, quarn_int32& out_kind)
    {
        // Kind 1 is an aggregate, -1 a reference to the grouping scope, and 0 anything that does
        // not matter to grouping. The opposite signs are what CombineExprTypes uses to detect a
        // conflict.
        switch (in_node->GetNodeType())
        {
            case AE_NT_RX_SUBQUERY:
            case AE_NT_VX_LITERAL:
            case AE_NT_VX_SUBQUERY:
                out_kind = 0;
                return true;
            // Not looking into the argument is the point: the column in SUM(a) must not count as a
            // bare reference beside the aggregate.
            case AE_NT_VX_AGGR_FN:
            case AE_NT_VX_COUNTSTAR:
            case AE_NT_VX_CUSTOM_AGGR_FN:
                out_kind = 1;
                return true;
            case AE_NT_VX_COLUMN:
            {
                AEColumn* column = in_node->GetAsValueExpr()->GetAsColumn();
                out_column = column;
                if (column->GetQueryScopeResolved().Get() == in_groupingScope)
                {
                    out_kind = -1;
                    return true;
                }
                // A column of another block is constant for this grouping, so it is neutral, and
                // it must not be named in a later error.
                out_column = nullptr;
                out_kind = 0;
                return true;
            }
            // out_column is left as it was, since a proxy has no column to report.
            case AE_NT_VX_PROXYCOLUMN:
                out_kind =
                    (in_node->GetAsValueExpr()->GetAsProxyColumn()->GetQueryScopeResolved() == in_groupingScope) ? -1 : 0;
                return true;
            default:
                return false;
        }
    }

    /// Adds a child's kind to its parent's so far.
    void CombineExprTypes(quarn_int32& io_result, quarn_int32 in_kind, AEColumn* in_column)
    {
        // Neutral children leave the result alone, the first other kind sets it, and the same kind
        // again changes nothing. In SUM(a) + b the result becomes 1, then b brings -1, and 1
        // equals -(-1), so the error is raised.
        if (0 == in_kind)
        {
            return;
        }
        if (0 == io_result)
        {
            io_result = in_kind;
        }
        else if (io_result == -in_kind)
        {
            // The grouped reference may be a proxy column, or the recorded
            // column may have been cleared by a later sibling: the error is
            // raised all the same, naming the column when one is known.
            SemanticsRaise(QR_ERR_NON_GROUPING_COL,
                           (nullptr != in_column) ? AEUtils::GetQColString(in_column) : quarn_wstring());
        }
    }
}

    // Returns 1 if the expression contains aggregates, -1 if it contains references to
    // in_groupingScope, and 0 if neither; having both raises an error. Columns of enclosing blocks
    // and sub-queries count as neither. out_column is written only when a column is met, not on
    // entry, so the caller has to initialise it.
    quarn_int32 AESemantics::DetermineExprType(AENode* in_node, AEQueryScope* in_groupingScope, AEColumn*& out_column)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        quarn_int32 kind = 0;
        if (ExprTypeOfLeaf(in_node, in_groupingScope, out_column, kind))
        {
            return kind;
        }
        // The children are taken in order, each subtree whole before the next,
        // with a list of the nodes on the way down instead of recursion: a
        // chain of ten thousand operators takes no more stack than one.
        struct Level
        {
            AENode* m_node;
            quarn_uint32 m_next;
            quarn_int32 m_result;
        };
        std::vector<Level> levels{{in_node, 0, 0}};
        for (;;)
        {
            // Refers into the vector, so it must not be used after the push or the pop below; the
            // result is saved in kind before the pop.
            Level& level = levels.back();
            if (level.m_next < level.m_node->GetChildCount())
            {
                AENode* child = level.m_node->GetChild(level.m_next++);
                if (nullptr == child)
                {
                    continue;
                }
                if (ExprTypeOfLeaf(child, in_groupingScope, out_column, kind))
                {
                    CombineExprTypes(level.m_result, kind, out_column);
                }
                else
                {
                    levels.push_back({child, 0, 0});
                }
                continue;
            }
            kind = level.m_result;
            levels.pop_back();
            if (levels.empty())
            {
                return kind;
            }
            // A finished subtree counts in its parent like a single leaf. In (a + 1) * SUM(b) the
            // addition comes to -1 and is combined into the product; SUM(b) then brings 1, and the
            // error is raised there.
            CombineExprTypes(levels.back().m_result, kind, out_column);
        }
    }

    // in_clause serves only as the clause name in the error text. Null children are skipped, but a
    // null list is an invalid argument.
    void AESemantics::RejectDynParamsInList(PSParseNode* in_list, const quarn_wstring& in_clause)
    {
        if (nullptr == in_list)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // In the parse tree a marker is found as an identifier token whose text is a question
        // mark.
        const quarn_wstring marker(u"?");
        for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
        {
            PSParseNode* child = in_list->GetChild(i);
            if ((nullptr != child) && (nullptr != AEUtils::FindParseNode(child, PS_DT_IDENTIFIER, marker)))
            {
                SemanticsRaise(QR_ERR_DYN_PARAM_NOT_ALLOWED, in_clause);
            }
        }
    }

    // Tests for SQL_LONGVARBINARY alone; the long character types pass.
    void AESemantics::RejectLongVarBinInValExpr(AEValueExpr* in_expr)
    {
        if (nullptr == in_expr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (SQL_LONGVARBINARY == in_expr->GetMetadata()->GetSqlType())
        {
            SemanticsRaise(QR_ERR_LOB_IN_GROUP_BY_OR_ORDER_BY);
        }
    }

    // Accepts just the two sub-query node kinds; any other node is a caller's mistake, not a user
    // error.
    void AESemantics::RejectSQWithMultiExprs(AENode* in_sqNode)
    {
        if (nullptr == in_sqNode)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AERelationalExpr* relation = nullptr;
        // The value form wraps its relation as child 0, while the relational form is itself the
        // relation whose columns are counted.
        if (AE_NT_VX_SUBQUERY == in_sqNode->GetNodeType())
        {
            relation = in_sqNode->GetChild(0)->GetAsRelationalExpr();
        }
        else if (AE_NT_RX_SUBQUERY == in_sqNode->GetNodeType())
        {
            relation = in_sqNode->GetAsRelationalExpr();
        }
        else
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (1 != relation->GetColumnCount())
        {
            SemanticsRaise(QR_ERR_MULTI_EXPR_IN_SUB_QUERY);
        }
    }

    // Returns normally when the two SQL types may be compared by the predicate in_kind. Swapping
    // the two types does not change the outcome.
    void AESemantics::ValidatePredicateOperands(quarn_int16 in_leftType, quarn_int16 in_rightType, quarn_int32 in_kind,
                                                bool in_binaryComparable)
    {
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        // LIKE needs character data, narrow or wide, on both sides; one of each is accepted.
        if (PS_NT_LIKE == in_kind)
        {
            for (quarn_int16 type : {in_leftType, in_rightType})
            {
                if (!types->IsCharacterType(type) && !types->IsWideCharacterType(type))
                {
                    SemanticsRaise(QR_ERR_LIKE_PRED_NEEDS_CHAR_TYPE);
                }
            }
        }
        const bool leftBinary = types->IsBinaryType(in_leftType);
        const bool rightBinary = types->IsBinaryType(in_rightType);
        // Two binary operands pass only if in_binaryComparable is set. A binary operand beside any
        // other type is refused regardless, so SQL_VARBINARY against SQL_INTEGER raises the error
        // even with the flag on.
        if ((leftBinary || rightBinary) && !(in_binaryComparable && leftBinary && rightBinary))
        {
            SemanticsRaise(QR_ERR_COMP_BIN_TYPES_NOT_SUPPORTED);
        }
    }

    // Columns are paired by position, not by name. in_nonJoinType is the operation's name and
    // appears only in the error texts.
    void AESemantics::ValidateSetOpSelLists(
        DSIExtSupportedConversions* in_conversions,
        AERelationalExpr* in_left,
        AERelationalExpr* in_right,
        const quarn_wstring& in_nonJoinType)
    {
        if ((nullptr == in_conversions) || (nullptr == in_left) || (nullptr == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 count = in_left->GetColumnCount();
        // Checked before the loop, which uses one index for both sides and would otherwise run
        // past the shorter one.
        if (count != in_right->GetColumnCount())
        {
            SemanticsRaise(QR_ERR_INVALID_NUM_COLUMNS_SET, in_nonJoinType);
        }
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            const quarn_int16 left = SemanticsColumnType(in_left, i);
            const quarn_int16 right = SemanticsColumnType(in_right, i);
            // Asked in one direction, from the left type to the right one. The first pair without
            // a conversion ends the check, so later mismatches are not reported.
            if (!in_conversions->IsSupportedConversion(left, right))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INCOMP_COL_TYPE_FOR_SET,
                                             Support::LocalizableStringVecBuilder(3)
                                                 .AddParameter(in_nonJoinType)
                                                 .AddParameter(types->GetStringForSqlType(left))
                                                 .AddParameter(types->GetStringForSqlType(right))
                                                 .GetParameters()));
            }
        }
    }

    // There is no result to test: returning means yes and an exception means no. Nodes other than
    // an aggregate pass at once.
    void AESemantics::CanDynParamInferType(AENode* in_node)
    {
        if (nullptr == in_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (AE_NT_RX_AGGREGATE != in_node->GetNodeType())
        {
            return;
        }
        AEValueList* list = in_node->GetAsRelationalExpr()->GetAsAggregate()->GetAggregateList();
        const quarn_uint32 count = list->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            // Looks only at the list items themselves. A bare marker is refused because nothing
            // beside it gives it a type; one inside a larger expression, such as ? + 1, is not
            // caught here.
            if (AE_NT_VX_PARAMETER == list->GetChild(i)->GetNodeType())
            {
                SemanticsRaise(QR_ERR_DYN_PARAM_NOT_ALLOWED, quarn_wstring(u"GROUP BY"));
            }
        }
    }

    void AESemantics::ValidateSortNode(AESort* in_sort)
    {
        if ((nullptr == in_sort) || (nullptr == in_sort->GetOperand()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 count = in_sort->GetOperand()->GetColumnCount();
        for (const AESortSpec& spec : in_sort->GetSortSpecs())
        {
            // Sort specifications count columns from 0, unlike the positions written in ORDER BY
            // that CheckSortKey reads. With three columns, 0 to 2 pass and 3 is refused; over a
            // relation without columns, every specification is refused.
            if (spec.m_column >= count)
            {
                SemanticsRaise(QR_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE);
            }
        }
    }
}
}
