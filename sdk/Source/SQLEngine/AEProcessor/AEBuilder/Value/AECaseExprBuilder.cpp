// AECaseExprBuilder and AEWhenClauseListBuilder: the CASE forms of the
// statement become CASE nodes; IF, NULLIF and COALESCE become searched CASE.
#include "SQLEngine/AEBuilder/AECaseExprBuilder.h"

#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
namespace CaseBuild
{
    // Builds CASE nodes from parse nodes, and expresses IF, NULLIF and COALESCE as searched CASE
    // so that later stages meet just two node kinds. AECaseExprBuilder picks a method by parse
    // node kind; that method builds its parts through the small CaseBuild helpers, gathers the
    // WHEN clauses in a value list and leaves the finished node in m_nodePtr. For the two written
    // CASE forms AEWhenClauseListBuilder makes that list, while the rewrites fill it themselves.
    // Where result types have to be settled for parameter markers, that happens while the list is
    // still owned here, before it is moved into the CASE node. All helpers need a query scope with
    // a data engine.
    DSIExtDataEngineContext* CaseContextOf(const Support::SharedPtr<AEQueryScope>& in_scope)
    {
        QUARN_ASSERT(!in_scope.IsNull() && (nullptr != in_scope->GetDataEngine()));
        DSIExtDataEngineContext* context = in_scope->GetDataEngine()->GetContext().Get();
        QUARN_ASSERT(context);
        return context;
    }

    // The handler is passed to each CASE node built here. It is a plain pointer obtained from the
    // context's behaviour provider, so nothing in this builder releases it.
    ICoercionHandler* CaseHandlerOf(const Support::SharedPtr<AEQueryScope>& in_scope)
    {
        return CaseContextOf(in_scope)->GetCustomBehaviorProvider()->GetCoercionHandler();
    }

    // Each call uses a builder of its own, so calling twice on one parse node gives two separate
    // trees. The rewrites that need a value both in a test and as a result depend on this.
    Support::SharedPtr<AEValueExpr> BuildValue(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
    {
        AEValueExprBuilder builder(in_scope);
        return builder.Build(in_node);
    }

    // The condition comes back with a single owner and is moved straight into its WHEN clause.
    Support::AutoPtr<AEBooleanExpr> BuildCondition(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
    {
        AEBooleanExprBuilder builder(in_scope);
        return builder.Build(in_node);
    }

    // Comparisons and NULL tests take their operands as row lists, even for a single value, so
    // NULLIF and COALESCE operands come through here rather than through BuildValue.
    Support::AutoPtr<AEValueList> BuildRowList(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node && (PS_NT_ROW_VALUE_LIST == in_node->GetNonTerminalType()));
        AERowValueListBuilder builder(in_scope);
        return builder.Build(in_node);
    }

    /// The value of a row value list's first element, built once more: the
    /// rewrites keep it apart from the copy inside their test.
    Support::SharedPtr<AEValueExpr> BuildFirstOfRow(const Support::SharedPtr<AEQueryScope>& in_scope, PSParseNode* in_row)
    {
        // Only the first element is read; an empty row would have no value to return.
        QUARN_ASSERT(in_row && (0 < in_row->GetChildCount()));
        return BuildValue(in_scope, in_row->GetChild(0));
    }
}

    using namespace CaseBuild;

    namespace
    {
        // Works in two passes: the first picks one type from the results that have a type of their
        // own, the second hands it to the results that a marker decides. in_else may be null when
        // there is no ELSE. in_tested holds further nodes that receive the type but have no say in
        // choosing it. Must run before the clause list is moved into its CASE node.
        void TypeMarkerResults(AEValueList* in_clauses, AEValueExpr* in_else,
                               const std::vector<AENode*>& in_tested = std::vector<AENode*>())
        {
            // A result decided by a marker under MAX, MIN or a scalar sub-query
            // was typed when it was built, before the CASE, so it stands as an
            // INTEGER; beside another result it takes that result's type, as a
            // marker alone among the results does. A marker alone is left to
            // the inference that already looks at the other results.
            std::vector<AEValueExpr*> results;
            for (quarn_uint32 i = 0; i < in_clauses->GetChildCount(); ++i)
            {
                AENode* result = in_clauses->GetChild(i)->GetChild(1);
                // In both kinds of WHEN clause child 0 is the condition or compared value and
                // child 1 is the THEN result, so one loop serves simple and searched CASE.
                if (nullptr != result)
                {
                    results.push_back(result->GetAsValueExpr());
                }
            }
            if (nullptr != in_else)
            {
                results.push_back(in_else);
            }
            // Stays null until a result with a usable type turns up, which is also how the loop
            // recognises the first candidate.
            const Support::SqlTypeMetadata* type = nullptr;
            bool besideLiteral = false;
            for (AEValueExpr* result : results)
            {
                // A marker, signed or not, has no type before the CASE it
                // stands in is built: asking it would ask that CASE.
                if ((nullptr == AEParameter::DecidingMarker(result)) && (AE_NT_VX_NULL != result->GetNodeType()) &&
                    !AEUtils::IsParameterOrNegatedParameter(result))
                {
                    // The first result decides, or among numbers the widest.
                    const int rank = AEParameter::NumericArmRank(type);
                    // A chosen type of rank 0 is final, and otherwise only a strictly higher rank
                    // replaces it. With ranks 1, 3, 3 the second result wins and the third is
                    // skipped, so a tie keeps the earlier one; with ranks 0, 3 the first stays.
                    if ((nullptr != type) && ((0 == rank) || (AEParameter::NumericArmRank(result->GetMetadata()) <= rank)))
                    {
                        continue;
                    }
                    type = result->GetMetadata();
                    // Describes the result that supplied the type, so it has to change together
                    // with type and not on its own.
                    besideLiteral = AEParameter::IsWideningLiteral(result);
                }
            }
            // Every result is a marker, is decided by one or is NULL: there is no type to hand
            // out, and the nodes stay as they were built.
            if (nullptr == type)
            {
                return;
            }
            // COALESCE tests a copy of each result for NULL: the copy is typed
            // alike, so that the marker's number is described once.
            std::vector<AENode*> typed(results.begin(), results.end());
            typed.insert(typed.end(), in_tested.begin(), in_tested.end());
            for (AENode* result : typed)
            {
                std::vector<AENode*> between;
                AEParameter* marker = AEParameter::DecidingMarker(result, &between);
                // An empty list means that the marker itself is the result, with no node between
                // them that was typed early; such a marker is left alone. The nodes in between are
                // passed on because their types were derived from the marker's and have to follow
                // it.
                if ((nullptr != marker) && !between.empty())
                {
                    marker->TakeTypeOfCounterpart(type, between, besideLiteral, true);
                }
            }
        }
    }

    // Each branch sets m_nodePtr exactly once or throws. A parse node of another kind is a
    // malformed tree, not an SQL error of the user.
    void AECaseExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(!GetQueryScope().IsNull());
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_SIMPLE_CASE:
                BuildSimpleCase(&in_node);
                return;
            case PS_NT_SEARCHED_CASE:
                BuildSearchedCase(&in_node);
                return;
            case PS_NT_IF:
                BuildIf(&in_node);
                return;
            case PS_NT_NULLIF:
                BuildNullIf(&in_node);
                return;
            case PS_NT_COALESCE:
                BuildCoalesce(&in_node);
                return;
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    // Without an ELSE the result is a null pointer, not an AENull node, and the callers pass that
    // on to the CASE node as it is. Anything present must be an ELSE clause with exactly one
    // child.
    Support::SharedPtr<AEValueExpr> AECaseExprBuilder::BuildElse(PSParseNode* in_node)
    {
        if (IsNull(in_node))
        {
            return Support::SharedPtr<AEValueExpr>();
        }
        // The data type is tested first, since the non-terminal kind is only asked of parent
        // nodes.
        if ((PS_DT_PARENT != in_node->GetDataType()) || (PS_NT_ELSE_CLAUSE != in_node->GetNonTerminalType()) ||
            (1 != in_node->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        return BuildValue(GetQueryScope(), in_node->GetChild(0));
    }

    // Expects operand, WHEN list and ELSE as children 0, 1 and 2. The ELSE slot counts even when
    // the statement has no ELSE, so the child count is 3 in both cases.
    void AECaseExprBuilder::BuildSimpleCase(PSParseNode* in_node)
    {
        if (3 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::SharedPtr<AEValueExpr> operand = BuildValue(scope, in_node->GetChild(0));
        AEWhenClauseListBuilder clauses(scope);
        Support::AutoPtr<AEValueList> list = clauses.Build(in_node->GetChild(1));
        Support::SharedPtr<AEValueExpr> otherwise = BuildElse(in_node->GetChild(2));
        // Takes plain pointers, so it has to come before the moves below, which leave list and
        // otherwise empty.
        TypeMarkerResults(list.Get(), otherwise.Get());
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AESimpleCase(std::move(operand), std::move(list), std::move(otherwise), CaseHandlerOf(scope)));
    }

    // Same course as the simple form but without an operand: the WHEN list is child 0 and the ELSE
    // slot child 1, again counted even if empty.
    void AECaseExprBuilder::BuildSearchedCase(PSParseNode* in_node)
    {
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        AEWhenClauseListBuilder clauses(scope);
        Support::AutoPtr<AEValueList> list = clauses.Build(in_node->GetChild(0));
        Support::SharedPtr<AEValueExpr> otherwise = BuildElse(in_node->GetChild(1));
        TypeMarkerResults(list.Get(), otherwise.Get());
        m_nodePtr =
            Support::SharedPtr<AEValueExpr>(new AESearchedCase(std::move(list), std::move(otherwise), CaseHandlerOf(scope)));
    }

    // IF(c, a, b) becomes CASE WHEN c THEN a ELSE b END. The ELSE is a plain expression here, not
    // an ELSE clause node, so it goes through BuildValue and not BuildElse.
    void AECaseExprBuilder::BuildIf(PSParseNode* in_node)
    {
        QUARN_ASSERT(3 == in_node->GetChildCount());
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::AutoPtr<AEBooleanExpr> condition = BuildCondition(scope, in_node->GetChild(0));
        Support::SharedPtr<AEValueExpr> then = BuildValue(scope, in_node->GetChild(1));
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Support::SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), std::move(then))));
        Support::SharedPtr<AEValueExpr> otherwise = BuildValue(scope, in_node->GetChild(2));
        m_nodePtr =
            Support::SharedPtr<AEValueExpr>(new AESearchedCase(std::move(list), std::move(otherwise), CaseHandlerOf(scope)));
    }

    // NULLIF(a, b) becomes CASE WHEN a = b THEN NULL ELSE a END. The first operand is needed
    // twice, once as a row in the comparison and once as the ELSE value, so it is built twice from
    // the same parse node. With a = 5 and b = 5 the result is NULL; with b = 7 it is 5.
    void AECaseExprBuilder::BuildNullIf(PSParseNode* in_node)
    {
        QUARN_ASSERT(2 == in_node->GetChildCount());
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        PSParseNode* first = in_node->GetChild(0);
        Support::AutoPtr<AEValueList> left = BuildRowList(scope, first);
        Support::AutoPtr<AEValueList> right = BuildRowList(scope, in_node->GetChild(1));
        // The comparison takes over both rows, so left and right are empty from here on and the
        // ELSE cannot be taken from them.
        Support::AutoPtr<AEBooleanExpr> equal(
            new AEComparison(CaseContextOf(scope), QR_COMP_EQ, std::move(left), std::move(right)));
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Support::SharedPtr<AEValueExpr>(
            new AESearchedWhenClause(std::move(equal), Support::SharedPtr<AEValueExpr>(new AENull()))));
        // The ELSE is a tree of its own; a marker in it counts once among the
        // statement's parameters (the data-engine context sees to that).
        Support::SharedPtr<AEValueExpr> otherwise = BuildFirstOfRow(scope, first);
        m_nodePtr =
            Support::SharedPtr<AEValueExpr>(new AESearchedCase(std::move(list), std::move(otherwise), CaseHandlerOf(scope)));
    }

    // COALESCE(a, b) becomes CASE WHEN a IS NOT NULL THEN a WHEN b IS NOT NULL THEN b END. The
    // clauses keep the order of the items, since the first true WHEN decides. There is no ELSE:
    // when every item is NULL no clause applies, and a CASE without ELSE then yields NULL.
    void AECaseExprBuilder::BuildCoalesce(PSParseNode* in_node)
    {
        QUARN_ASSERT(1 <= in_node->GetChildCount());
        PSParseNode* items = in_node->GetChild(0);
        QUARN_ASSERT(items && (PS_NT_COALESCE_LIST == items->GetNonTerminalType()) && (2 <= items->GetChildCount()));
        const Support::SharedPtr<AEQueryScope>& scope = GetQueryScope();
        Support::AutoPtr<AEValueList> list(new AEValueList());
        std::vector<AENode*> tested;
        for (quarn_uint32 i = 0; i < items->GetChildCount(); ++i)
        {
            PSParseNode* item = items->GetChild(i);
            Support::AutoPtr<AEValueList> row = BuildRowList(scope, item);
            if (0 < row->GetChildCount())
            {
                // The pointer must be taken now, because row is moved into the NULL predicate just
                // below. It does not own the node.
                tested.push_back(row->GetChild(0));
            }
            Support::AutoPtr<AEBooleanExpr> isNull(new AENullPredicate(std::move(row)));
            // There is no separate IS NOT NULL node in use here; the test is a NULL predicate
            // wrapped in a NOT.
            Support::AutoPtr<AEBooleanExpr> test(new AENot(std::move(isNull)));
            Support::SharedPtr<AEValueExpr> then = BuildFirstOfRow(scope, item);
            list->AddNode(Support::SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(test), std::move(then))));
        }
        // Passes the tested copies along with the clauses, so that both copies of an item decided
        // by a marker end up with the same type. The null argument stands for the absent ELSE.
        TypeMarkerResults(list.Get(), nullptr, tested);
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AESearchedCase(std::move(list), Support::SharedPtr<AEValueExpr>(), CaseHandlerOf(scope)));
    }

    // The list's own kind decides which clauses it may hold, so one CASE cannot mix simple and
    // searched WHEN clauses.
    void AEWhenClauseListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_SEARCHED_WHEN_CLAUSE_LIST:
                BuildSearchedWhenClauseList(&in_node);
                return;
            case PS_NT_SIMPLE_WHEN_CLAUSE_LIST:
                BuildSimpleWhenClauseList(&in_node);
                return;
            default:
                QR_THROW_INVALID_PARSE_TREE();
        }
    }

    namespace CaseBuild
    {
        // Rejects a clause before its children are read: it must be a parent node of the list's
        // own kind with exactly two children, the WHEN part and the THEN part. The item builders
        // rely on this and index both children directly.
        void CheckClause(PSParseNode* in_clause, PSNonTerminalType in_kind)
        {
            if ((nullptr == in_clause) || (PS_DT_PARENT != in_clause->GetDataType()) ||
                (in_kind != in_clause->GetNonTerminalType()) || (2 != in_clause->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
        }
    }

    void AEWhenClauseListBuilder::BuildSearchedWhenClauseList(PSParseNode* in_node)
    {
        QUARN_ASSERT(PS_NT_SEARCHED_WHEN_CLAUSE_LIST == in_node->GetNonTerminalType());
        // The list has to exist before the loop, since the item methods append to m_nodePtr.
        m_nodePtr.Reset(new AEValueList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            CheckClause(in_node->GetChild(i), PS_NT_SEARCHED_WHEN_CLAUSE);
            BuildSearchedWhenClauseListItem(in_node->GetChild(i));
        }
    }

    void AEWhenClauseListBuilder::BuildSimpleWhenClauseList(PSParseNode* in_node)
    {
        QUARN_ASSERT(PS_NT_SIMPLE_WHEN_CLAUSE_LIST == in_node->GetNonTerminalType());
        m_nodePtr.Reset(new AEValueList());
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            CheckClause(in_node->GetChild(i), PS_NT_SIMPLE_WHEN_CLAUSE);
            BuildSimpleWhenClauseListItem(in_node->GetChild(i));
        }
    }

    // Child 0 is built as a boolean condition. Clauses are appended in parse order, which is the
    // order in which a CASE tries them.
    void AEWhenClauseListBuilder::BuildSearchedWhenClauseListItem(PSParseNode* in_node)
    {
        QUARN_ASSERT(PS_NT_SEARCHED_WHEN_CLAUSE == in_node->GetNonTerminalType());
        Support::AutoPtr<AEBooleanExpr> condition = BuildCondition(GetQueryScope(), in_node->GetChild(0));
        Support::SharedPtr<AEValueExpr> then = BuildValue(GetQueryScope(), in_node->GetChild(1));
        QUARN_ASSERT(!condition.IsNull() && !then.IsNull());
        m_nodePtr->AddNode(Support::SharedPtr<AEValueExpr>(new AESearchedWhenClause(std::move(condition), std::move(then))));
    }

    void AEWhenClauseListBuilder::BuildSimpleWhenClauseListItem(PSParseNode* in_node)
    {
        QUARN_ASSERT(PS_NT_SIMPLE_WHEN_CLAUSE == in_node->GetNonTerminalType());
        // Here the WHEN part is a value, not a condition. The operand it is compared with is not
        // known to this builder; it belongs to the enclosing AESimpleCase.
        Support::SharedPtr<AEValueExpr> when = BuildValue(GetQueryScope(), in_node->GetChild(0));
        Support::SharedPtr<AEValueExpr> then = BuildValue(GetQueryScope(), in_node->GetChild(1));
        QUARN_ASSERT(!when.IsNull() && !then.IsNull());
        m_nodePtr->AddNode(Support::SharedPtr<AEValueExpr>(new AESimpleWhenClause(std::move(when), std::move(then))));
    }
}
}
