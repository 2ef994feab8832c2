// AENodeVisitor: the default of every visit operation.
#include "SQLEngine/AETree/AENodeVisitor.h"

#include <type_traits>

#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The node classes of the families that are not written yet are only
    // declared here, so no node of theirs can reach a visitor; their defaults
    // pass the node on once the class is complete where this file is built.
    // Every node class that exists must be included above: a class left
    // incomplete here would reach DefaultVisit as a null node.
    template <typename T, typename = void>
    struct VisitorNodeIsComplete : std::false_type
    {
    };

    // Chosen when sizeof(T) is well formed, which holds only for a class whose definition has been
    // seen; for a class merely declared the substitution fails quietly and the primary template
    // answers false. The answer for a class must be the same wherever this file asks for it, so
    // its definition has to come before the first use, as the includes at the top ensure.
    template <typename T>
    struct VisitorNodeIsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type
    {
    };

    // Turns a pointer to a concrete node class into the AENode pointer DefaultVisit takes. T is
    // deduced from the argument, so the choice between converting and giving null is made for each
    // class at compile time and costs nothing at run time.
    template <typename T>
    AENode* VisitorAsNode(T* in_node)
    {
        // This has to be if constexpr inside a template: the branch not taken is never
        // instantiated, so the conversion below is not compiled for a class that is only declared.
        // With a plain if, both branches would have to compile for each class.
        if constexpr (VisitorNodeIsComplete<T>::value)
        {
            // An implicit conversion to the base, with no cast, so the compiler checks that a
            // complete T really derives from AENode and adjusts the address if the base needs it.
            // A null argument stays null.
            return in_node;
        }
        else
        {
            (void)in_node;
            // Without the definition the compiler does not know that T has AENode as a base, so
            // there is no checked conversion to make, and the argument is dropped.
            return nullptr;
        }
    }

    // The same choice as VisitorAsNode, but one level lower: the result is still a scalar
    // function, so it can be given to VisitScalarFn and not straight to DefaultVisit.
    template <typename T>
    AEScalarFn* VisitorAsScalarFn(T* in_node)
    {
        // Both classes must be complete. The definition of T is needed to see its bases, and
        // AEScalarFn is tested too so that the conversion is compiled only when the target is also
        // defined.
        if constexpr (VisitorNodeIsComplete<T>::value && VisitorNodeIsComplete<AEScalarFn>::value)
        {
            return in_node;
        }
        else
        {
            (void)in_node;
            return nullptr;
        }
    }
}

    // The pattern of nearly all the defaults below: convert the pointer, then leave the node to
    // DefaultVisit. A visitor therefore replaces the operations it cares about, and replaces
    // DefaultVisit when it wants one answer for the rest.
    void AENodeVisitor::VisitAnd(AEAnd* in_node)
    {
        // Passing in_node directly would compile only where AEAnd is complete; the helper keeps
        // the same line usable for each node class, defined or only declared.
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitBooleanTrue(AEBooleanTrue* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Separate from VisitBooleanTrue: neither default leads to the other, so a visitor that
    // handles one of them still gets DefaultVisit for the other.
    void AENodeVisitor::VisitBooleanValue(AEBooleanValueExpr* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // The one default that does not go straight to DefaultVisit. A cast is first offered as a
    // scalar function, so a visitor that replaces only VisitScalarFn receives casts there too.
    // With neither replaced, the path is VisitCastFn, VisitScalarFn, DefaultVisit, and the last
    // one throws. A visitor that must tell casts from other scalar functions has to replace this
    // operation as well.
    void AENodeVisitor::VisitCastFn(AECastFn* in_node)
    {
        VisitScalarFn(VisitorAsScalarFn(in_node));
    }

    void AENodeVisitor::VisitComparison(AEComparison* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitExistsPredicate(AEExistsPredicate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitInPredicate(AEInPredicate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitLikePredicate(AELikePredicate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Only the node itself is passed on. No default here goes down into children, so a visitor
    // that needs a whole subtree must do the walking in its own operations.
    void AENodeVisitor::VisitModifiedRows(AEModifiedRows* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNot(AENot* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNullPredicate(AENullPredicate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitOr(AEOr* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Does not fall back to VisitComparison; handling plain comparisons leaves the quantified ones
    // with DefaultVisit.
    void AENodeVisitor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitAggregate(AEAggregate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCommonTableExpr(AECommonTableExpr* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCommonTableExprScope(AECommonTableExprScope* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Not treated as a kind of join: a visitor that replaces VisitJoin must replace this one too
    // if it is to accept cross joins.
    void AENodeVisitor::VisitCrossJoin(AECrossJoin* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDistinct(AEDistinct* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDummyTable(AEDummyTable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Except, intersect and union have no common step before DefaultVisit, so a visitor that
    // treats set operations alike has to replace all three.
    void AENodeVisitor::VisitExcept(AEExcept* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitIntersect(AEIntersect* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitJoin(AEJoin* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitPivot(AEPivot* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitPivotColumn(AEPivotColumn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // The list arrives as one node. Its columns are not handed to VisitPivotColumn from here.
    void AENodeVisitor::VisitPivotColumnList(AEPivotColumnList* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitProject(AEProject* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSelect(AESelect* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSubQuery(AESubQuery* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitTable(AETable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitTableConstructor(AETableConstructor* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitTop(AETop* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Goes to neither VisitTop nor VisitSort, although both exist; a visitor that supports those
    // two still rejects this node unless it replaces this operation or DefaultVisit.
    void AENodeVisitor::VisitTopNSort(AETopNSort* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitUnion(AEUnion* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitAlterTable(AEAlterTable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCreateIndex(AECreateIndex* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCreateTable(AECreateTable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Independent of VisitCreateTable, so code that handles table creation there does not see this
    // statement.
    void AENodeVisitor::VisitCreateTableAsSelect(AECreateTableAsSelect* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCreateView(AECreateView* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDropIndex(AEDropIndex* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDropTable(AEDropTable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDropView(AEDropView* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitGrant(AEGrant* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitInsert(AEInsert* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Does not pass through VisitInsert; the two insert forms are handled apart.
    void AENodeVisitor::VisitInsertDefaults(AEInsertDefaults* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNativeRelationalExpr(AENativeRelationalExpr* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNativeValueExpr(AENativeValueExpr* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitMerge(AEMerge* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitProcedure(AEProcedure* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitQuery(AEQuery* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitRevoke(AERevoke* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSearchedDelete(AESearchedDelete* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSearchedUpdate(AESearchedUpdate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Reaches neither VisitSearchedUpdate nor VisitInsert. A visitor meant to catch each statement
    // that changes rows must name this one separately.
    void AENodeVisitor::VisitSearchedUpsert(AESearchedUpsert* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSetClause(AESetClause* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Does not step through the clauses: VisitSetClause is not called from here, and the list node
    // is passed on once, however many clauses it holds.
    void AENodeVisitor::VisitSetClauseList(AESetClauseList* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitWithClause(AEWithClause* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSetCatalog(AESetCatalog* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSetSchema(AESetSchema* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Add, subtract, multiply and divide each go to DefaultVisit on their own, with no shared
    // operation for binary arithmetic.
    void AENodeVisitor::VisitAdd(AEAdd* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitAggrFunction(AEAggrFunction* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitColumn(AEColumn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Does not fall back to VisitAggrFunction. A visitor that gathers aggregates has to replace
    // this operation and VisitCustomAggregateFn besides that one.
    void AENodeVisitor::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitCustomAggregateFn(AECustomAggregateFn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Unlike VisitCastFn, this default does not go through VisitScalarFn, so replacing
    // VisitScalarFn alone does not catch custom functions.
    void AENodeVisitor::VisitCustomScalarFn(AECustomScalarFn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Handles an AEDefault node, one node class among the others. It is not the common fallback,
    // which is DefaultVisit.
    void AENodeVisitor::VisitDefault(AEDefault* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitDivide(AEDivide* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitLiteral(AELiteral* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Kept apart from VisitLiteral: a visitor that reads literals there does not receive interval
    // literals.
    void AENodeVisitor::VisitIntervalLiteral(AEIntervalLiteral* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitMultiply(AEMultiply* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNegate(AENegate* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitNull(AENull* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitParameter(AEParameter* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitProcedureCall(AEProcedureCall* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Does not lead to VisitColumn, so a visitor that collects column references must decide about
    // proxy columns separately.
    void AENodeVisitor::VisitProxyColumn(AEProxyColumn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitRename(AERename* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Has two sources: scalar function nodes visited directly, and casts passed on by VisitCastFn.
    // A replacement must be ready for both.
    void AENodeVisitor::VisitScalarFn(AEScalarFn* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSearchedCase(AESearchedCase* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSimpleCase(AESimpleCase* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSimpleWhenClause(AESimpleWhenClause* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSubtract(AESubtract* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // Separate from VisitSubQuery, which takes the relational node class; replacing one leaves the
    // other at its default.
    void AENodeVisitor::VisitValueSubQuery(AEValueSubQuery* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitValueList(AEValueList* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitSort(AESort* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitInsertionTable(AEInsertionTable* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitUnpivot(AEUnpivot* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitUnpivotGroupDefinition(AEUnpivotGroupDefinition* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    void AENodeVisitor::VisitUnpivotGroupDefinitionList(AEUnpivotGroupDefinitionList* in_node)
    {
        DefaultVisit(VisitorAsNode(in_node));
    }

    // The end of each default path. It refuses the node, so a visitor that has forgotten a node
    // class fails at the first such node and does not skip it silently. A replacement gets only
    // the AENode pointer and must ask the node, for example through GetNodeType, which class it
    // is.
    void AENodeVisitor::DefaultVisit(AENode*)
    {
        // The pointer is not read, so even a null one ends in this exception. The name given is
        // that of this operation, not of the node's class; which class was refused shows only in
        // the Visit operation that made the call.
        QR_THROW_INVALID_OPERATION("DefaultVisit");
    }
}
}
