// AEValueExprRewriterT: the walk of a value expression that rewrites it over
// the grouping expressions and aggregates of aggregating blocks, and the rule
// it runs with for a block's own values and for a sub-query's references to
// enclosing blocks.
#include "SQLEngine/AEBuilder/AEValueExprRewriter.h"

#include "AEValueExprRewriteWalk.h"

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseExprBase.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Rewrites a value expression in place over the grouping expressions and aggregates of
    // aggregating blocks. Rewrite dispatches to a visitor method, which leaves a proxy column or
    // the node itself in m_rewritten. The walk through operators, calls and CASE is shared, while
    // TRule decides which scope may match and what becomes of columns, aggregates and proxy
    // columns: OWN_BLOCK looks in the block's own scope, ENCLOSING_BLOCKS in the scopes around a
    // sub-query. Since m_rewritten holds one result at a time, parts are given to further
    // rewriters with the same scope and rule.
    template <typename TRule>
    AEValueExprRewriterT<TRule>::AEValueExprRewriterT(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    template <typename TRule>
    AEValueExprRewriterT<TRule>::~AEValueExprRewriterT() = default;

    template <typename TRule>
    Support::SharedPtr<AEValueExpr> AEValueExprRewriterT<TRule>::Rewrite(AEValueExpr* in_valueExpr,
                                                                         Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        // Inside the template the bare class name means this instantiation, so the new rewriter
        // follows the same rule.
        AEValueExprRewriterT rewriter(std::move(in_queryScope));
        return rewriter.Rewrite(in_valueExpr);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::Rewrite(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueList && "in_valueList");
        // An empty list is an invalid argument, so RewriteCall passes on a list only when there is
        // one, and null stands for none.
        if (0 == in_valueList->GetChildCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEValueExprRewriterT rewriter(std::move(in_queryScope));
        // Reusing one rewriter is possible because Rewrite clears m_rewritten on entry and moves
        // the result out before returning.
        ValueExprRewrite::RewriteElements(in_valueList, [&rewriter](AEValueExpr* in_element)
                                          { return rewriter.Rewrite(in_element); });
    }

    template <typename TRule>
    Support::SharedPtr<AEValueExpr> AEValueExprRewriterT<TRule>::Rewrite(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        m_rewritten = Support::SharedPtr<AEValueExpr>();
        in_node->AcceptVisitor(*this);
        // A visitor method stores a proxy, keeps the node or throws. Coming back with nothing
        // stored means that a visitor forgot one of these.
        QUARN_ASSERT(!m_rewritten.IsNull() && "!m_rewritten.IsNull()");
        Support::SharedPtr<AEValueExpr> result = std::move(m_rewritten);
        m_rewritten = Support::SharedPtr<AEValueExpr>();
        return result;
    }

    template <typename TRule>
    Support::SharedPtr<AEValueExpr> AEValueExprRewriterT<TRule>::Equivalent(AEValueExpr* in_valueExpr) const
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        // This form has to search the expression for its scope. RewriteOperands has the scopes of
        // a chain already and calls EquivalentIn directly.
        return EquivalentIn(in_valueExpr, AESemantics::FindUniqueQueryScope(in_valueExpr, false));
    }

    template <typename TRule>
    Support::SharedPtr<AEValueExpr> AEValueExprRewriterT<TRule>::EquivalentIn(AEValueExpr* in_valueExpr,
                                                                              AEQueryScope* in_found) const
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        AEQueryScope* found = in_found;
        // The enclosing-block rule dereferences the scope it is given, so null is sorted out
        // before the rule is asked.
        AEQueryScope* scope = (nullptr == found) ? nullptr : TRule::MatchScope(found, m_queryScope.Get());
        if (nullptr == scope)
        {
            return Support::SharedPtr<AEValueExpr>();
        }
        // A null proxy is passed on as a null result, so callers see the same answer whether the
        // scope did not qualify or the block has no such grouping expression.
        Support::SharedPtr<AEProxyColumn> proxy = scope->ProxyGroupingExpr(in_valueExpr);
        return Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    template <typename TRule>
    bool AEValueExprRewriterT<TRule>::CreateEquivalent(AEValueExpr* in_valueExpr)
    {
        // Equivalent leaves m_rewritten alone, and the slot is filled only on a match. After false
        // it is still empty, as the Keep that usually follows requires.
        Support::SharedPtr<AEValueExpr> equivalent = Equivalent(in_valueExpr);
        if (equivalent.IsNull())
        {
            return false;
        }
        QUARN_ASSERT(m_rewritten.IsNull() && "m_rewritten.IsNull()");
        m_rewritten = std::move(equivalent);
        return true;
    }

    template <typename TRule>
    Support::SharedPtr<AEValueExpr> AEValueExprRewriterT<TRule>::RewriteNested(AEValueExpr* in_valueExpr) const
    {
        // The nested rewriter has its own m_rewritten, so this can be called in the middle of a
        // visit without touching the result of this one.
        AEValueExprRewriterT nested(m_queryScope);
        return nested.Rewrite(in_valueExpr);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::Keep(AEValueExpr* in_node)
    {
        QUARN_ASSERT(m_rewritten.IsNull() && "m_rewritten.IsNull()");
        // Wrapping a raw pointer that the tree already owns relies on a reference count inside the
        // node. The unchanged pointer is also the sign for the walk that there is nothing to
        // replace.
        m_rewritten = Support::SharedPtr<AEValueExpr>(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::RewriteBinary(AEValueExpr* in_node)
    {
        // With GROUP BY a * b, the value a * b is replaced whole and its operands are not visited.
        // Visiting them first would raise an error for a, which is not grouped on its own.
        if (!CreateEquivalent(in_node))
        {
            RewriteOperands(in_node);
        }
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::RewriteOperands(AEValueExpr* in_node)
    {
        // The scopes of every link of the chain, found at once: an operand
        // offered whole is not walked again for them. The links are looked
        // up before anything under them is rewritten.
        const std::unordered_map<const AENode*, AEQueryScope*> scopes =
            AESemantics::FindUniqueQueryScopes(in_node, [](const AENode* in_candidate) {
                // The cast is valid only after IsValueExpr has said yes, so the order of the tests
                // matters. IsWalkedNode is also the test by which the walk picks the operands it
                // offers whole; if the two came to differ, operands would fall back to a search
                // each.
                return in_candidate->IsValueExpr() &&
                       ValueExprRewrite::IsWalkedNode(static_cast<const AEValueExpr*>(in_candidate));
            });
        // For ((a + b) + c) + d the walk offers (a + b) + c, then a + b, and gives a, b, c and d
        // to RewriteNested in that order. Searching for the scope at each offer would go through
        // the rest of the chain every time, so the cost would grow with the square of its length.
        ValueExprRewrite::RewriteOperands(
            in_node,
            [this, &scopes](AEValueExpr* in_operand, Support::SharedPtr<AEValueExpr>& out_replacement) {
                const auto found = scopes.find(in_operand);
                // A link present in the map with a null scope is a final answer, no match, and is
                // not searched again. Just a link absent from the map gets a search of its own.
                Support::SharedPtr<AEValueExpr> equivalent =
                    (scopes.end() == found) ? Equivalent(in_operand) : EquivalentIn(in_operand, found->second);
                if (equivalent.IsNull())
                {
                    // Declining makes the walk enter the operand on its own stack. Calling
                    // RewriteNested for it instead would use native stack for each level of a long
                    // chain.
                    return false;
                }
                out_replacement = std::move(equivalent);
                return true;
            },
            [this](AEValueExpr* in_operand) { return RewriteNested(in_operand); });
        // The top node is not replaced here: RewriteBinary and VisitNegate have already tried it
        // whole, and VisitRename leaves that out on purpose of keeping the name.
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::RewriteCall(AEValueExpr* in_node, AEValueList* in_arguments)
    {
        // With GROUP BY f(a), the call f(a) is replaced as a whole, and a alone need not be
        // grouped. For f(a) + a the second a would still be refused.
        if (CreateEquivalent(in_node))
        {
            return;
        }
        if (nullptr != in_arguments)
        {
            Rewrite(in_arguments, m_queryScope);
        }
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::RewriteElseClause(AECaseExprBase* in_node)
    {
        if (in_node->HasElseClause())
        {
            // RewriteNested returns before the clause is taken out, so an exception leaves the
            // CASE node with its clause attached. The local also keeps an unchanged clause alive
            // while it is detached.
            Support::SharedPtr<AEValueExpr> rewritten = RewriteNested(in_node->GetElseClause());
            in_node->TakeElseClause();
            in_node->SetElseClause(std::move(rewritten));
        }
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitColumn(AEColumn* in_node)
    {
        // The rule receives the rewriter itself because it has to leave its answer there, through
        // Keep, CreateEquivalent or m_rewritten.
        TRule::Column(*this, in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitAggrFunction(AEAggrFunction* in_node)
    {
        TRule::Aggregate(*this, in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitCustomAggregateFn(AECustomAggregateFn* in_node)
    {
        TRule::Aggregate(*this, in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node)
    {
        TRule::CountStar(*this, in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitProxyColumn(AEProxyColumn* in_node)
    {
        TRule::ProxyColumn(*this, in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitAdd(AEAdd* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitSubtract(AESubtract* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitMultiply(AEMultiply* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitDivide(AEDivide* in_node)
    {
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitNegate(AENegate* in_node)
    {
        // A sign may be part of a grouping expression, so -a is tried before a. RewriteOperands
        // then handles the single operand with the same walk as the binary operators.
        if (!CreateEquivalent(in_node))
        {
            RewriteOperands(in_node);
        }
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitRename(AERename* in_node)
    {
        // With GROUP BY a, the value a AS x stays a rename and only its operand becomes the proxy,
        // so the name x is not lost.
        RewriteOperands(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitScalarFn(AEScalarFn* in_node)
    {
        RewriteCall(in_node, in_node->GetArguments());
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitCustomScalarFn(AECustomScalarFn* in_node)
    {
        RewriteCall(in_node, in_node->GetArguments());
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitNativeValueExpr(AENativeValueExpr* in_node)
    {
        // Null tells RewriteCall to skip the list, whereas an empty list would make Rewrite throw.
        RewriteCall(in_node, in_node->HasParameters() ? in_node->GetParamList() : nullptr);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitBooleanValue(AEBooleanValueExpr* in_node)
    {
        // The choice is made at compile time from the rule. Where a Boolean value cannot be a
        // grouping expression, it is not tried whole, and the assertion checks that the condition
        // is its single child.
        if constexpr (TRule::BOOLEAN_VALUE_MAY_BE_GROUPED)
        {
            if (CreateEquivalent(in_node))
            {
                return;
            }
        }
        else
        {
            QUARN_ASSERT((1 == in_node->GetChildCount()) && "1 == in_node->GetChildCount()");
        }
        // The condition is rewritten under the same rule and scope and gives back no node, so the
        // Boolean value around it is kept.
        AEBooleanExprRewriterT<TRule>::Rewrite(in_node->GetBooleanExpr(), m_queryScope);
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitSearchedCase(AESearchedCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // Each WHEN clause is an element of a value list and returns to its own visitor method,
        // which may replace it or change it in place.
        Rewrite(in_node->GetWhenClauseList(), m_queryScope);
        RewriteElseClause(in_node);
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        AEBooleanExprRewriterT<TRule>::Rewrite(in_node->GetLeftOperand(), m_queryScope);
        // Only the THEN value is taken and set again; the condition on the left was changed in
        // place. The value is rewritten before it is detached, so a failure leaves the clause
        // complete.
        Support::SharedPtr<AEValueExpr> then = RewriteNested(in_node->GetRightOperand());
        in_node->TakeRightOperand();
        in_node->SetRightOperand(std::move(then));
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitSimpleCase(AESimpleCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // With GROUP BY a, CASE a WHEN 1 THEN 2 END gets a proxy as its operand, while the clause
        // keeps both literals and the CASE node itself stays.
        Support::SharedPtr<AEValueExpr> operand = RewriteNested(in_node->GetCaseOperand());
        in_node->TakeCaseOperand();
        in_node->SetCaseOperand(std::move(operand));
        Rewrite(in_node->GetWhenClauseList(), m_queryScope);
        RewriteElseClause(in_node);
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitSimpleWhenClause(AESimpleWhenClause* in_node)
    {
        // The compared value and the result are both plain values, so the clause is handled like a
        // binary operator. It is not a walked node, though, so one met as an operand would go to
        // RewriteNested.
        RewriteBinary(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitLiteral(AELiteral* in_node)
    {
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitIntervalLiteral(AEIntervalLiteral* in_node)
    {
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitNull(AENull* in_node)
    {
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitParameter(AEParameter* in_node)
    {
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::VisitValueSubQuery(AEValueSubQuery* in_node)
    {
        // The walk stops at the sub-query node and does not rewrite what is inside it.
        Keep(in_node);
    }

    template <typename TRule>
    void AEValueExprRewriterT<TRule>::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // Kinds of node without a visitor method are reported as non-grouping, with their log text
        // in the message. A new kind of value has to be given a method here first.
        ValueExprRewrite::RaiseNonGrouping(in_node->GetLogString());
    }

    // ---------------------------------------------------------------- the rules

    namespace
    {
        /// An enclosing scope whose aggregated rows the reference must be
        /// computed from: building HAVING, or an aggregating select list.
        bool IsGroupedEnclosingScope(const AEQueryScope& in_scope)
        {
            // A select list may start to aggregate after some of its sub-queries have been
            // processed, so false is not final for that clause; Column takes care of this by
            // recording such references.
            return (AE_QS_HAVING == in_scope.GetCurrentClause()) ||
                   ((AE_QS_SELECT_LIST == in_scope.GetCurrentClause()) && in_scope.HasAggregation());
        }
    }

    template <AEGroupingTarget TTarget>
    AEQueryScope* AEGroupingRuleT<TTarget>::MatchScope(AEQueryScope* in_found, AEQueryScope* in_own)
    {
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            // Scopes are compared by identity, so an expression of any other block, enclosing or
            // not, is no match for the own-block rule.
            return (in_found == in_own) ? in_own : nullptr;
        }
        else
        {
            // The scope found is returned, not the own one, so that the grouping expressions
            // searched are those of the query the expression refers to. The caller must pass a
            // scope that is not null.
            return ((in_found != in_own) && IsGroupedEnclosingScope(*in_found)) ? in_found : nullptr;
        }
    }

    template <AEGroupingTarget TTarget>
    void AEGroupingRuleT<TTarget>::Column(Rewriter& io_rewriter, AEColumn* in_node)
    {
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            // The flag is tested before any matching, so such a column is kept even when it is not
            // a grouping expression.
            if (in_node->GetColumnRefFlag())
            {
                io_rewriter.Keep(in_node);
                return;
            }
            // A column cannot be split further, so no match here means that its value is not
            // defined for a group.
            if (!io_rewriter.CreateEquivalent(in_node))
            {
                ValueExprRewrite::RaiseNonGrouping(AEUtils::GetQColString(in_node));
            }
        }
        else
        {
            AEQueryScope* resolved = in_node->GetQueryScopeResolved().Get();
            QUARN_ASSERT(resolved && "qsResolved");
            AEQueryScope* own = io_rewriter.m_queryScope.Get();
            // The column stays as it is when it belongs to the sub-query or when the enclosing
            // block still works on single rows.
            if ((resolved == own) || !IsGroupedEnclosingScope(*resolved))
            {
                // Of the enclosing columns kept here, just those from a select list are recorded.
                // In a clause such as WHERE the rows are not grouped, so there is nothing to check
                // later.
                if ((resolved != own) && (AE_QS_SELECT_LIST == resolved->GetCurrentClause()))
                {
                    // Not aggregating yet: remembered, so that the enclosing
                    // block can refuse it if its select list turns out to
                    // aggregate.
                    QUARN_ASSERT(!resolved->HasAggregation() && "!qsResolved->HasAggregation()");
                    resolved->RegisterSelListSubQueryColRef(in_node);
                }
                io_rewriter.Keep(in_node);
                return;
            }
            // The scope of the column is known and has passed the test above, so the proxy is
            // asked for directly without the search that CreateEquivalent makes.
            Support::SharedPtr<AEProxyColumn> proxy = resolved->ProxyGroupingExpr(in_node);
            if (proxy.IsNull())
            {
                ValueExprRewrite::RaiseNonGrouping(AEUtils::GetQColString(in_node));
            }
            io_rewriter.m_rewritten = Support::SharedPtr<AEValueExpr>(proxy.Get());
        }
    }

    template <AEGroupingTarget TTarget>
    void AEGroupingRuleT<TTarget>::Aggregate(Rewriter& io_rewriter, AEValueExpr* in_node)
    {
        AEQueryScope* own = io_rewriter.m_queryScope.Get();
        AEQueryScope* scope = nullptr;
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            scope = AESemantics::FindUniqueQueryScope(in_node, true);
            // Finding no scope is allowed and falls through to the own block. Another scope is an
            // internal error, because this rule can add aggregates to its own block only.
            if ((nullptr != scope) && (scope != own))
            {
                QR_THROW_LOGIC_ERROR();
            }
            scope = own;
        }
        else
        {
            // The columns under the aggregate decide where it is computed: in a sub-query over u,
            // SUM(t.a) belongs to the query over t. The cast requires an aggregate with one
            // operand; COUNT(*) has its own method.
            scope = AESemantics::FindUniqueQueryScope(static_cast<AEUnaryValueExprBase*>(in_node)->GetOperand(), true);
            if ((nullptr == scope) || (scope == own))
            {
                // The sub-query's own aggregate: its own grouping composition
                // deals with it.
                io_rewriter.Keep(in_node);
                return;
            }
            // A select list does not have to be aggregating yet, as this aggregate is about to be
            // added to it. Other clauses of the enclosing query are not expected here.
            QUARN_ASSERT(((AE_QS_HAVING == scope->GetCurrentClause()) || (AE_QS_SELECT_LIST == scope->GetCurrentClause())) &&
                         "(AE_QS_HAVING == qsResolved->GetCurrentClause()) || (AE_QS_SELECT_LIST == qsResolved->GetCurrentClause())");
        }
        // Both rules arrive with scope set to the block that computes the aggregate. The operand
        // is not rewritten, since it is evaluated on the rows before grouping, where ungrouped
        // columns are still available.
        Support::SharedPtr<AEProxyColumn> proxy = scope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(in_node));
        io_rewriter.m_rewritten = Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    template <AEGroupingTarget TTarget>
    void AEGroupingRuleT<TTarget>::CountStar(Rewriter& io_rewriter, AECountStarAggrFunction* in_node)
    {
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            // The count has no operand to resolve, so it is added to the own block without the
            // scope check made in Aggregate.
            Support::SharedPtr<AEProxyColumn> proxy =
                io_rewriter.m_queryScope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(in_node));
            io_rewriter.m_rewritten = Support::SharedPtr<AEValueExpr>(proxy.Get());
        }
        else
        {
            // Nothing in the count refers to an enclosing block, so it is left to the sub-query.
            io_rewriter.Keep(in_node);
        }
    }

    template <AEGroupingTarget TTarget>
    void AEGroupingRuleT<TTarget>::ProxyColumn(Rewriter& io_rewriter, AEProxyColumn* in_node)
    {
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            // A proxy already stands for a value of the aggregated rows, so it must not be matched
            // again.
            io_rewriter.Keep(in_node);
        }
        else
        {
            // Not a value of the enclosing blocks.
            io_rewriter.DefaultVisit(in_node);
        }
    }

    template <AEGroupingTarget TTarget>
    void AEGroupingRuleT<TTarget>::NotACondition(AENode* in_node)
    {
        if constexpr (AEGroupingTarget::OWN_BLOCK == TTarget)
        {
            // The own-block rule treats this as an invalid call, while the enclosing rule below
            // reports the node as an SQL error. Neither branch returns normally.
            QR_THROW_INVALID_OPERATION("DefaultVisit");
        }
        else
        {
            QUARN_ASSERT(in_node && "in_node");
            ValueExprRewrite::RaiseNonGrouping(in_node->GetLogString());
        }
    }

    // The template bodies are in this source, so other sources can link only against what is
    // instantiated here. A further target or rule needs its own line.
    template struct AEGroupingRuleT<AEGroupingTarget::OWN_BLOCK>;
    template struct AEGroupingRuleT<AEGroupingTarget::ENCLOSING_BLOCKS>;
    template class AEValueExprRewriterT<AEGroupingRule>;
    template class AEValueExprRewriterT<AEOuterRefRule>;
}
}
