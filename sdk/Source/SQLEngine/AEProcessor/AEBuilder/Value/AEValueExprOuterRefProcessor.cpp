// AEValueExprOuterRefProcessor: references of a sub-query to an enclosing
// query that aggregates, rewritten over that query's grouping expressions and
// aggregates.
#include "SQLEngine/AEBuilder/AEValueExprOuterRefProcessor.h"

#include "AEValueExprRewriteWalk.h"

#include "SQLEngine/AETree/AEAggrFunction.h"
#include "SQLEngine/AETree/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/AEColumn.h"
#include "SQLEngine/AETree/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/AECustomAggregateFn.h"
#include "SQLEngine/AETree/AECustomScalarFn.h"
#include "SQLEngine/AETree/AEDivide.h"
#include "SQLEngine/AETree/AEIntervalLiteral.h"
#include "SQLEngine/AETree/AELiteral.h"
#include "SQLEngine/AETree/AEMultiply.h"
#include "SQLEngine/AETree/AENativeValueExpr.h"
#include "SQLEngine/AETree/AENegate.h"
#include "SQLEngine/AETree/AENull.h"
#include "SQLEngine/AETree/AEParameter.h"
#include "SQLEngine/AETree/AEProxyColumn.h"
#include "SQLEngine/AETree/AERename.h"
#include "SQLEngine/AETree/AEScalarFn.h"
#include "SQLEngine/AETree/AESearchedCase.h"
#include "SQLEngine/AETree/AESearchedWhenClause.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESimpleCase.h"
#include "SQLEngine/AETree/AESimpleWhenClause.h"
#include "SQLEngine/AETree/AESubtract.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/AEValueSubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// An enclosing scope whose aggregated rows the reference must be
        /// computed from: building HAVING, or an aggregating select list.
        bool IsGroupedEnclosingScope(const AEQueryScope& in_scope)
        {
            // HAVING counts without asking for aggregation, while a select list counts only once
            // the scope reports it. The answer for a scope can therefore change while its select
            // list is still being built, which is why VisitColumn records the columns it lets
            // through.
            return (AE_QS_HAVING == in_scope.GetCurrentClause()) ||
                   ((AE_QS_SELECT_LIST == in_scope.GetCurrentClause()) && in_scope.HasAggregation());
        }

        Support::SharedPtr<AEValueExpr> ProcessOuterNested(AEValueExpr* in_expr, const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            // A processor of its own gives the operand a separate result slot, and the slot of the
            // caller stays empty until its final Keep.
            AEValueExprOuterRefProcessor processor(in_scope);
            return processor.Process(in_expr);
        }
    }

    // The scope passed in is that of the sub-query, whose own expressions are left alone.
    // Replacements come from whichever other scope an expression resolves to, so one walk can
    // serve several enclosing queries: two levels down, one column may be proxied by the middle
    // query and another by the outermost.
    AEValueExprOuterRefProcessor::AEValueExprOuterRefProcessor(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEValueExprOuterRefProcessor::~AEValueExprOuterRefProcessor() = default;

    Support::SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::Process(AEValueExpr* in_valueExpr,
                                                                 Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        AEValueExprOuterRefProcessor processor(std::move(in_queryScope));
        return processor.Process(in_valueExpr);
    }

    void AEValueExprOuterRefProcessor::Process(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueList && "in_valueList");
        // At least one element is required; the visitor methods for calls guard only against a
        // missing list.
        if (0 == in_valueList->GetChildCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEValueExprOuterRefProcessor processor(std::move(in_queryScope));
        // Process moves each result out before the next element starts, so the elements can share
        // one processor.
        ValueExprRewrite::RewriteElements(in_valueList, [&processor](AEValueExpr* in_element)
                                          { return processor.Process(in_element); });
    }

    Support::SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::Process(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // CreateEquivalent and Keep assert an empty slot, so a processor used for several elements
        // has to be cleared before each visit.
        m_processedValExpr = Support::SharedPtr<AEValueExpr>();
        in_node->AcceptVisitor(*this);
        QUARN_ASSERT(!m_processedValExpr.IsNull() && "!m_processedValExpr.IsNull()");
        Support::SharedPtr<AEValueExpr> result = std::move(m_processedValExpr);
        m_processedValExpr = Support::SharedPtr<AEValueExpr>();
        return result;
    }

    bool AEValueExprOuterRefProcessor::CreateEquivalent(AEValueExpr* in_valueExpr)
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        AEQueryScope* scope = AESemantics::FindUniqueQueryScope(in_valueExpr, false);
        // Three cases decline: no single scope was found, the scope is the sub-query's own, or the
        // enclosing block is not working on aggregated rows. The null test has to come first
        // because the last test dereferences the scope.
        if ((nullptr == scope) || (scope == m_queryScope.Get()) || !IsGroupedEnclosingScope(*scope))
        {
            return false;
        }
        QUARN_ASSERT(m_processedValExpr.IsNull() && "m_processedValExpr.IsNull()");
        // The enclosing scope is asked, not m_queryScope, because the grouping expressions that
        // count are those of the query the reference points to.
        Support::SharedPtr<AEProxyColumn> proxy = scope->ProxyGroupingExpr(in_valueExpr);
        m_processedValExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
        return !m_processedValExpr.IsNull();
    }

    void AEValueExprOuterRefProcessor::Keep(AEValueExpr* in_node)
    {
        QUARN_ASSERT(m_processedValExpr.IsNull() && "m_processedValExpr.IsNull()");
        // Storing the node itself means no replacement; the assertion catches a visitor method
        // that answers twice.
        m_processedValExpr = Support::SharedPtr<AEValueExpr>(in_node);
    }

    void AEValueExprOuterRefProcessor::ProcessBinary(AEValueExpr* in_node)
    {
        // Suppose the enclosing query is in HAVING and groups by t.a + 1, and the sub-query over u
        // has the value (t.a + 1) * u.b. The product does not match as a whole. Its left operand
        // does and becomes a proxy of the enclosing query, while u.b resolves to the sub-query and
        // is kept.
        if (CreateEquivalent(in_node))
        {
            return;
        }
        ValueExprRewrite::RewriteBinaryOperands(
            static_cast<AEBinaryValueExprBase*>(in_node),
            [this](AEValueExpr* in_operand, Support::SharedPtr<AEValueExpr>& out_replacement) {
                // CreateEquivalent writes to a member, so the trial runs on a separate processor
                // and its result is moved out from there.
                AEValueExprOuterRefProcessor probe(m_queryScope);
                if (!probe.CreateEquivalent(in_operand))
                {
                    return false;
                }
                out_replacement = std::move(probe.m_processedValExpr);
                return true;
            },
            [this](AEValueExpr* in_operand) { return ProcessOuterNested(in_operand, m_queryScope); });
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::ProcessUnary(AEValueExpr* in_node)
    {
        ValueExprRewrite::RewriteUnaryOperand(static_cast<AEUnaryValueExprBase*>(in_node),
                                              [this](AEValueExpr* in_operand)
                                              { return ProcessOuterNested(in_operand, m_queryScope); });
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::ProcessAggregate(AEValueExpr* in_node)
    {
        AEUnaryValueExprBase* aggregate = static_cast<AEUnaryValueExprBase*>(in_node);
        // The operand is looked up, not the aggregate node, because the columns under it decide
        // which query computes the aggregate: MAX(t.a) inside a sub-query over u belongs to the
        // query over t.
        AEQueryScope* scope = AESemantics::FindUniqueQueryScope(aggregate->GetOperand(), true);
        if ((nullptr == scope) || (scope == m_queryScope.Get()))
        {
            // The sub-query's own aggregate: its own grouping composition
            // deals with it.
            Keep(in_node);
            return;
        }
        // Unlike IsGroupedEnclosingScope, this does not ask a select list to be aggregating
        // already, since the aggregate about to be added is itself aggregation. An enclosing query
        // in another clause, such as WHERE, trips the assertion.
        QUARN_ASSERT(((AE_QS_HAVING == scope->GetCurrentClause()) || (AE_QS_SELECT_LIST == scope->GetCurrentClause())) &&
                     "(AE_QS_HAVING == qsResolved->GetCurrentClause()) || (AE_QS_SELECT_LIST == qsResolved->GetCurrentClause())");
        // The aggregate is handed whole to the enclosing scope with its operand untouched, and the
        // sub-query reads the value through the proxy.
        Support::SharedPtr<AEProxyColumn> proxy = scope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(in_node));
        m_processedValExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    void AEValueExprOuterRefProcessor::VisitColumn(AEColumn* in_node)
    {
        // A column carries its scope with it, so the tree is not searched; names must have been
        // resolved before this walk.
        AEQueryScope* resolved = in_node->GetQueryScopeResolved().Get();
        QUARN_ASSERT(resolved && "qsResolved");
        if ((resolved == m_queryScope.Get()) || !IsGroupedEnclosingScope(*resolved))
        {
            // A column of an enclosing query that is in WHERE, for example, is kept without being
            // recorded, because only a select list can still turn into an aggregating one.
            if ((resolved != m_queryScope.Get()) && (AE_QS_SELECT_LIST == resolved->GetCurrentClause()))
            {
                // Not aggregating yet: remembered, so that the enclosing block
                // can refuse it if its select list turns out to aggregate.
                QUARN_ASSERT(!resolved->HasAggregation() && "!qsResolved->HasAggregation()");
                resolved->RegisterSelListSubQueryColRef(in_node);
            }
            Keep(in_node);
            return;
        }
        // From here on the enclosing block is grouped, so the column has to be one of its grouping
        // expressions. Columns inside an aggregate do not get this far, because ProcessAggregate
        // does not walk into the operand.
        Support::SharedPtr<AEProxyColumn> proxy = resolved->ProxyGroupingExpr(in_node);
        if (proxy.IsNull())
        {
            ValueExprRewrite::RaiseNonGrouping(AEUtils::GetQColString(in_node));
        }
        m_processedValExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    void AEValueExprOuterRefProcessor::VisitAggrFunction(AEAggrFunction* in_node) { ProcessAggregate(in_node); }
    void AEValueExprOuterRefProcessor::VisitCustomAggregateFn(AECustomAggregateFn* in_node) { ProcessAggregate(in_node); }
    // Without an operand there is no column to tie the count to an enclosing query, so it stays
    // with the sub-query.
    void AEValueExprOuterRefProcessor::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node) { Keep(in_node); }

    void AEValueExprOuterRefProcessor::VisitAdd(AEAdd* in_node) { ProcessBinary(in_node); }
    void AEValueExprOuterRefProcessor::VisitSubtract(AESubtract* in_node) { ProcessBinary(in_node); }
    void AEValueExprOuterRefProcessor::VisitMultiply(AEMultiply* in_node) { ProcessBinary(in_node); }
    void AEValueExprOuterRefProcessor::VisitDivide(AEDivide* in_node) { ProcessBinary(in_node); }

    void AEValueExprOuterRefProcessor::VisitNegate(AENegate* in_node)
    {
        // A negation can be a grouping expression itself, as in GROUP BY -a, so it is tried before
        // its operand.
        if (!CreateEquivalent(in_node))
        {
            ProcessUnary(in_node);
        }
    }

    // The rename is not offered as a whole; just its operand may be replaced, and the name stays
    // around it.
    void AEValueExprOuterRefProcessor::VisitRename(AERename* in_node) { ProcessUnary(in_node); }

    void AEValueExprOuterRefProcessor::VisitScalarFn(AEScalarFn* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        if (nullptr != in_node->GetArguments())
        {
            // The list overload starts a processor of its own, so the elements do not disturb the
            // slot that Keep fills below.
            Process(in_node->GetArguments(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitCustomScalarFn(AECustomScalarFn* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        if (nullptr != in_node->GetArguments())
        {
            Process(in_node->GetArguments(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitNativeValueExpr(AENativeValueExpr* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // Asking first avoids passing on an empty list, which Process would refuse.
        if (in_node->HasParameters())
        {
            Process(in_node->GetParamList(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitBooleanValue(AEBooleanValueExpr* in_node)
    {
        // Unlike the function and CASE visitors, this one does not try the whole node against the
        // grouping expressions but goes straight to the condition inside.
        QUARN_ASSERT((1 == in_node->GetChildCount()) && "1 == in_node->GetChildCount()");
        AEBooleanExprOuterRefProcessor::Process(in_node->GetBooleanExpr(), m_queryScope);
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitSearchedCase(AESearchedCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // The WHEN clauses are value nodes too, so each one comes back through Process to its own
        // visitor method.
        Process(in_node->GetWhenClauseList(), m_queryScope);
        if (in_node->HasElseClause())
        {
            Support::SharedPtr<AEValueExpr> processed = ProcessOuterNested(in_node->GetElseClause(), m_queryScope);
            in_node->TakeElseClause();
            in_node->SetElseClause(std::move(processed));
        }
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        AEBooleanExprOuterRefProcessor::Process(in_node->GetLeftOperand(), m_queryScope);
        // The THEN value is rewritten while still attached. The local then holds it across the
        // take and the set, which matters when it is the same node that was there before.
        Support::SharedPtr<AEValueExpr> then = ProcessOuterNested(in_node->GetRightOperand(), m_queryScope);
        in_node->TakeRightOperand();
        in_node->SetRightOperand(std::move(then));
        Keep(in_node);
    }

    void AEValueExprOuterRefProcessor::VisitSimpleCase(AESimpleCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // The compared operand is a single value outside the clause list, so it has to be
        // rewritten and put back separately.
        Support::SharedPtr<AEValueExpr> operand = ProcessOuterNested(in_node->GetCaseOperand(), m_queryScope);
        in_node->TakeCaseOperand();
        in_node->SetCaseOperand(std::move(operand));
        Process(in_node->GetWhenClauseList(), m_queryScope);
        if (in_node->HasElseClause())
        {
            Support::SharedPtr<AEValueExpr> processed = ProcessOuterNested(in_node->GetElseClause(), m_queryScope);
            in_node->TakeElseClause();
            in_node->SetElseClause(std::move(processed));
        }
        Keep(in_node);
    }

    // Both sides are values, the one compared and the one returned, so the two-operand path fits.
    void AEValueExprOuterRefProcessor::VisitSimpleWhenClause(AESimpleWhenClause* in_node) { ProcessBinary(in_node); }

    void AEValueExprOuterRefProcessor::VisitLiteral(AELiteral* in_node) { Keep(in_node); }
    void AEValueExprOuterRefProcessor::VisitIntervalLiteral(AEIntervalLiteral* in_node) { Keep(in_node); }
    void AEValueExprOuterRefProcessor::VisitNull(AENull* in_node) { Keep(in_node); }
    void AEValueExprOuterRefProcessor::VisitParameter(AEParameter* in_node) { Keep(in_node); }
    void AEValueExprOuterRefProcessor::VisitValueSubQuery(AEValueSubQuery* in_node) { Keep(in_node); }

    void AEValueExprOuterRefProcessor::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // This call does not return, so the empty result slot never reaches the check in Process.
        ValueExprRewrite::RaiseNonGrouping(in_node->GetLogString());
    }
}
}
