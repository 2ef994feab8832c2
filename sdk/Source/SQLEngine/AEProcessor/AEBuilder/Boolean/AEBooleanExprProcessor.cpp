// AEBooleanExprProcessor: every value operand of a condition composed over
// the block's aggregation.
#include "SQLEngine/AEBuilder/AEValueExprComposer.h"

#include "AEConditionOperandWalk.h"

#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AEExistsPredicate.h"
#include "SQLEngine/AETree/AEInPredicate.h"
#include "SQLEngine/AETree/AELikePredicate.h"
#include "SQLEngine/AETree/AENot.h"
#include "SQLEngine/AETree/AEOr.h"
#include "SQLEngine/AETree/AEQuantifiedComparison.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Walks a condition tree and has AEValueExprComposer compose the value operands of its
        // predicates against one query scope. The static entry wraps the scope in a short-lived
        // processor, and visitor dispatch on the tree then drives it. AND and OR go to the
        // connective walk, NOT steps down to its operand, and the predicate visits pass their node
        // to the shared operand walk, which calls back into the adapter below. The scope must not
        // be null.
        struct ComposingRewriter
        {
            static Support::SharedPtr<AEValueExpr> Apply(AEValueExpr* in_expr,
                                                         Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                return AEValueExprComposer::Compose(in_expr, std::move(in_queryScope));
            }

            static void Apply(AEValueList* in_list, Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                AEValueExprComposer::Compose(in_list, std::move(in_queryScope));
            }
        };

        using ComposingOperands = ConditionOperands::Rewrite<ComposingRewriter>;
    }

    AEBooleanExprProcessor::AEBooleanExprProcessor(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        // Tests the member, because the parameter has already been moved from by the time the body
        // runs.
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEBooleanExprProcessor::~AEBooleanExprProcessor() = default;

    void AEBooleanExprProcessor::Process(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_boolExpr && "in_boolExpr");
        AEBooleanExprProcessor processor(std::move(in_queryScope));
        processor.Process(in_boolExpr);
    }

    void AEBooleanExprProcessor::Process(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // The node's own type picks the Visit method, so the same call serves connectives and
        // predicates.
        in_node->AcceptVisitor(*this);
    }

    void AEBooleanExprProcessor::ProcessBinary(AEBinaryBooleanExprBase* in_node)
    {
        ConditionOperands::WalkConnectives(in_node, *this);
    }

    void AEBooleanExprProcessor::VisitAnd(AEAnd* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprProcessor::VisitOr(AEOr* in_node) { ProcessBinary(in_node); }

    // Recurses directly, so each nested NOT costs native stack.
    void AEBooleanExprProcessor::VisitNot(AENot* in_node) { Process(in_node->GetOperand()); }

    void AEBooleanExprProcessor::VisitComparison(AEComparison* in_node)
    {
        ComposingOperands::Comparison(in_node, m_queryScope);
    }

    void AEBooleanExprProcessor::VisitInPredicate(AEInPredicate* in_node)
    {
        // A right operand that is a value list is composed too; any other kind, such as a
        // sub-query, is left as it is.
        ComposingOperands::InPredicate(in_node, m_queryScope);
    }

    void AEBooleanExprProcessor::VisitLikePredicate(AELikePredicate* in_node)
    {
        // These operands are single values, so what the composer returns is set back into the
        // node, the escape character only if there is one.
        ComposingOperands::LikePredicate(in_node, m_queryScope);
    }

    void AEBooleanExprProcessor::VisitNullPredicate(AENullPredicate* in_node)
    {
        ComposingOperands::NullPredicate(in_node, m_queryScope);
    }

    void AEBooleanExprProcessor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        // Only the left operand is composed; the sub-query on the right is not entered.
        ComposingOperands::QuantifiedComparison(in_node, m_queryScope);
    }

    // The sub-query is left alone, and the node is accepted without an error.
    void AEBooleanExprProcessor::VisitExistsPredicate(AEExistsPredicate*) {}

    void AEBooleanExprProcessor::DefaultVisit(AENode*)
    {
        // A node that is no condition raises an error and is not silently skipped.
        QR_THROW_INVALID_OPERATION("DefaultVisit");
    }
}
}
