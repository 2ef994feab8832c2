// AEBooleanExprOuterRefProcessor: every value operand of a sub-query's
// condition checked for references to enclosing queries that aggregate.
#include "SQLEngine/AEBuilder/AEValueExprOuterRefProcessor.h"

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
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Walks a finished condition and passes the value operands of its predicates to
        // AEValueExprOuterRefProcessor, along with one query scope. The static Process creates a
        // processor for a single walk; the member Process dispatches on the node, AND and OR go
        // through WalkConnectives, and NOT leads back to Process. This struct is the adapter that
        // lets the shared operand walk call the value processor, for a single expression or a
        // whole list. A node kind without a visit of its own ends in an error.
        struct OuterRefRewriter
        {
            static Support::SharedPtr<AEValueExpr> Apply(AEValueExpr* in_expr,
                                                         Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                return AEValueExprOuterRefProcessor::Process(in_expr, std::move(in_queryScope));
            }

            static void Apply(AEValueList* in_list, Support::SharedPtr<AEQueryScope> in_queryScope)
            {
                AEValueExprOuterRefProcessor::Process(in_list, std::move(in_queryScope));
            }
        };

        using OuterRefOperands = ConditionOperands::Rewrite<OuterRefRewriter>;
    }

    AEBooleanExprOuterRefProcessor::AEBooleanExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        // Checks the member, because the parameter has already been moved from.
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEBooleanExprOuterRefProcessor::~AEBooleanExprOuterRefProcessor() = default;

    // The processor lives only for this call, and the expression remains the caller's.
    void AEBooleanExprOuterRefProcessor::Process(AEBooleanExpr* in_boolExpr, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_boolExpr && "in_boolExpr");
        AEBooleanExprOuterRefProcessor processor(std::move(in_queryScope));
        processor.Process(in_boolExpr);
    }

    void AEBooleanExprOuterRefProcessor::Process(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        in_node->AcceptVisitor(*this);
    }

    void AEBooleanExprOuterRefProcessor::ProcessBinary(AEBinaryBooleanExprBase* in_node)
    {
        // The walker receives this processor along with the node, since the predicates below the
        // connectives need its visits.
        ConditionOperands::WalkConnectives(in_node, *this);
    }

    void AEBooleanExprOuterRefProcessor::VisitAnd(AEAnd* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprOuterRefProcessor::VisitOr(AEOr* in_node) { ProcessBinary(in_node); }

    void AEBooleanExprOuterRefProcessor::VisitNot(AENot* in_node)
    {
        // The operand is dispatched afresh, so it may be a predicate, a connective or another NOT.
        Process(in_node->GetOperand());
    }

    void AEBooleanExprOuterRefProcessor::VisitComparison(AEComparison* in_node)
    {
        // The scope is passed without being moved, here and in the other predicate visits, because
        // the same processor needs it for the next predicate.
        OuterRefOperands::Comparison(in_node, m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitInPredicate(AEInPredicate* in_node)
    {
        OuterRefOperands::InPredicate(in_node, m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitLikePredicate(AELikePredicate* in_node)
    {
        OuterRefOperands::LikePredicate(in_node, m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitNullPredicate(AENullPredicate* in_node)
    {
        OuterRefOperands::NullPredicate(in_node, m_queryScope);
    }

    void AEBooleanExprOuterRefProcessor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        OuterRefOperands::QuantifiedComparison(in_node, m_queryScope);
    }

    // Deliberately empty: the predicate is accepted instead of reaching the error in DefaultVisit,
    // and its sub-query is not entered from here.
    void AEBooleanExprOuterRefProcessor::VisitExistsPredicate(AEExistsPredicate*) {}

    // Reports an unexpected node as a non-grouping column error, with the node's log string as the
    // message's one parameter.
    void AEBooleanExprOuterRefProcessor::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        QR_THROW(QRSqlErrorException(QR_ERR_NON_GROUPING_COL,
                                     Support::LocalizableStringVecBuilder(1).AddParameter(in_node->GetLogString()).GetParameters()));
    }
}
}
