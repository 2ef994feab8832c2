// AEValueExprComposer: the values of an aggregating block rewritten over its
// grouping expressions and aggregates.
#include "SQLEngine/AEBuilder/AEValueExprComposer.h"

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
        // Rewrites a value of an aggregating block in place so that it reads grouping expressions
        // and aggregates through proxy columns. Compose sends the node to a visitor method, which
        // leaves its answer in m_composedValueExpr: a proxy obtained from the query scope, or the
        // node itself once its parts are rewritten. That member holds one result at a time, so
        // operands, clauses and lists go to further composers on the same scope, as ComposeNested
        // does. A column that neither matches a grouping expression nor carries the column
        // reference flag ends the walk with an exception.
        Support::SharedPtr<AEValueExpr> ComposeNested(AEValueExpr* in_expr, const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            AEValueExprComposer composer(in_scope);
            return composer.Compose(in_expr);
        }
    }

    AEValueExprComposer::AEValueExprComposer(Support::SharedPtr<AEQueryScope> in_queryScope)
        : m_queryScope(std::move(in_queryScope))
    {
        // The parameter has been moved from by now, so the check has to read the member; the
        // visitor methods use the scope without testing it again.
        QUARN_ASSERT(!m_queryScope.IsNull() && "!in_queryScope.IsNull()");
    }

    AEValueExprComposer::~AEValueExprComposer() = default;

    Support::SharedPtr<AEValueExpr> AEValueExprComposer::Compose(AEValueExpr* in_valueExpr,
                                                                 Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        AEValueExprComposer composer(std::move(in_queryScope));
        return composer.Compose(in_valueExpr);
    }

    void AEValueExprComposer::Compose(AEValueList* in_valueList, Support::SharedPtr<AEQueryScope> in_queryScope)
    {
        QUARN_ASSERT(in_valueList && "in_valueList");
        // An empty list is refused with an exception, not passed through, so a caller with
        // optional arguments must find out first whether there are any.
        if (0 == in_valueList->GetChildCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEValueExprComposer composer(std::move(in_queryScope));
        // One composer can serve the whole list because Compose empties its slot at the start of
        // each call. For the list [a, 5] with a grouped, a is replaced by its proxy, while 5 comes
        // back as the same pointer and is left in place.
        ValueExprRewrite::RewriteElements(in_valueList, [&composer](AEValueExpr* in_element)
                                          { return composer.Compose(in_element); });
    }

    Support::SharedPtr<AEValueExpr> AEValueExprComposer::Compose(AEValueExpr* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // The slot must be empty before the visit, since Keep and CreateEquivalent assert that
        // nothing has been stored yet.
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>();
        in_node->AcceptVisitor(*this);
        // A visitor method has to store a result or throw; returning with an empty slot is a
        // programming error.
        QUARN_ASSERT(!m_composedValueExpr.IsNull() && "!m_composedValueExpr.IsNull()");
        Support::SharedPtr<AEValueExpr> result = std::move(m_composedValueExpr);
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>();
        return result;
    }

    bool AEValueExprComposer::CreateEquivalent(AEValueExpr* in_valueExpr)
    {
        QUARN_ASSERT(in_valueExpr && "in_valueExpr");
        AEQueryScope* scope = AESemantics::FindUniqueQueryScope(in_valueExpr, false);
        // Only an expression that resolves to exactly this block's scope is looked up among its
        // grouping expressions. No scope, or another one, means no match, and the caller goes on
        // to the parts.
        if ((nullptr == scope) || (scope != m_queryScope.Get()))
        {
            return false;
        }
        QUARN_ASSERT(m_composedValueExpr.IsNull() && "m_composedValueExpr.IsNull()");
        // A null proxy means that the block does not group by this expression. The slot then stays
        // null, so a caller that gets false can still call Keep.
        Support::SharedPtr<AEProxyColumn> proxy = m_queryScope->ProxyGroupingExpr(in_valueExpr);
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
        return !m_composedValueExpr.IsNull();
    }

    void AEValueExprComposer::Keep(AEValueExpr* in_node)
    {
        QUARN_ASSERT(m_composedValueExpr.IsNull() && "m_composedValueExpr.IsNull()");
        // The parent still holds this node, and a second SharedPtr is made from the raw pointer,
        // which works only with a reference count kept in the node itself. Getting the same
        // pointer back tells the caller that nothing has to be replaced.
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>(in_node);
    }

    void AEValueExprComposer::ComposeBinary(AEValueExpr* in_node)
    {
        // The whole node is tried before its operands because a grouping expression can be larger
        // than a column. With GROUP BY a + b, the value (a + b) * 2 does not match as a product,
        // but its left operand does and becomes a proxy, and 2 is kept. Going straight down to the
        // columns would reject a, which is not grouped by itself.
        if (CreateEquivalent(in_node))
        {
            return;
        }
        ValueExprRewrite::RewriteBinaryOperands(
            static_cast<AEBinaryValueExprBase*>(in_node),
            [this](AEValueExpr* in_operand, Support::SharedPtr<AEValueExpr>& out_replacement) {
                // The probe catches the match in its own slot, so the slot of this composer is
                // still empty for the Keep at the end.
                AEValueExprComposer probe(m_queryScope);
                if (!probe.CreateEquivalent(in_operand))
                {
                    return false;
                }
                out_replacement = std::move(probe.m_composedValueExpr);
                return true;
            },
            [this](AEValueExpr* in_operand) { return ComposeNested(in_operand, m_queryScope); });
        Keep(in_node);
    }

    void AEValueExprComposer::ComposeUnary(AEValueExpr* in_node)
    {
        // The node itself is not tried here: VisitNegate has done so before calling, and
        // VisitRename leaves it out, so that just the value under the name is matched.
        ValueExprRewrite::RewriteUnaryOperand(static_cast<AEUnaryValueExprBase*>(in_node),
                                              [this](AEValueExpr* in_operand)
                                              { return ComposeNested(in_operand, m_queryScope); });
        Keep(in_node);
    }

    void AEValueExprComposer::ComposeAggregate(AEValueExpr* in_node)
    {
        AEQueryScope* scope = AESemantics::FindUniqueQueryScope(in_node, true);
        // An aggregate for which no scope is found counts as this block's own. One that resolves
        // to another block is an internal logic error, not an SQL error for the user.
        if ((nullptr != scope) && (scope != m_queryScope.Get()))
        {
            QR_THROW_LOGIC_ERROR();
        }
        // The operand is not composed, because an aggregate is computed from the rows before
        // grouping: SUM(c) is valid although c is not grouped.
        Support::SharedPtr<AEProxyColumn> proxy = m_queryScope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(in_node));
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    void AEValueExprComposer::VisitColumn(AEColumn* in_node)
    {
        if (in_node->GetColumnRefFlag())
        {
            Keep(in_node);
            return;
        }
        // A column has no parts to fall back on, so a failed match raises the non-grouping error
        // at once.
        if (!CreateEquivalent(in_node))
        {
            ValueExprRewrite::RaiseNonGrouping(AEUtils::GetQColString(in_node));
        }
    }

    void AEValueExprComposer::VisitAggrFunction(AEAggrFunction* in_node) { ComposeAggregate(in_node); }
    void AEValueExprComposer::VisitCustomAggregateFn(AECustomAggregateFn* in_node) { ComposeAggregate(in_node); }

    void AEValueExprComposer::VisitCountStarAggrFunction(AECountStarAggrFunction* in_node)
    {
        Support::SharedPtr<AEProxyColumn> proxy = m_queryScope->AddAggrFunction(Support::SharedPtr<AEValueExpr>(in_node));
        m_composedValueExpr = Support::SharedPtr<AEValueExpr>(proxy.Get());
    }

    void AEValueExprComposer::VisitAdd(AEAdd* in_node) { ComposeBinary(in_node); }
    void AEValueExprComposer::VisitSubtract(AESubtract* in_node) { ComposeBinary(in_node); }
    void AEValueExprComposer::VisitMultiply(AEMultiply* in_node) { ComposeBinary(in_node); }
    void AEValueExprComposer::VisitDivide(AEDivide* in_node) { ComposeBinary(in_node); }

    void AEValueExprComposer::VisitNegate(AENegate* in_node)
    {
        if (!CreateEquivalent(in_node))
        {
            ComposeUnary(in_node);
        }
    }

    void AEValueExprComposer::VisitRename(AERename* in_node) { ComposeUnary(in_node); }

    void AEValueExprComposer::VisitScalarFn(AEScalarFn* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // A call may come without an argument list and is then kept as it is.
        if (nullptr != in_node->GetArguments())
        {
            Compose(in_node->GetArguments(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprComposer::VisitCustomScalarFn(AECustomScalarFn* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        if (nullptr != in_node->GetArguments())
        {
            Compose(in_node->GetArguments(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprComposer::VisitNativeValueExpr(AENativeValueExpr* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        if (in_node->HasParameters())
        {
            Compose(in_node->GetParamList(), m_queryScope);
        }
        Keep(in_node);
    }

    void AEValueExprComposer::VisitBooleanValue(AEBooleanValueExpr* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        AEBooleanExprProcessor::Process(in_node->GetBooleanExpr(), m_queryScope);
        Keep(in_node);
    }

    void AEValueExprComposer::VisitSearchedCase(AESearchedCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        Compose(in_node->GetWhenClauseList(), m_queryScope);
        if (in_node->HasElseClause())
        {
            // The composed clause is held in a local before the old one is taken out. If it came
            // back unchanged, this reference keeps it alive between TakeElseClause and
            // SetElseClause.
            Support::SharedPtr<AEValueExpr> composed = ComposeNested(in_node->GetElseClause(), m_queryScope);
            in_node->TakeElseClause();
            in_node->SetElseClause(std::move(composed));
        }
        Keep(in_node);
    }

    void AEValueExprComposer::VisitSearchedWhenClause(AESearchedWhenClause* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        // The condition is rewritten in place and gives back no value; only the THEN value on the
        // right can be exchanged for another node.
        AEBooleanExprProcessor::Process(in_node->GetLeftOperand(), m_queryScope);
        Support::SharedPtr<AEValueExpr> then = ComposeNested(in_node->GetRightOperand(), m_queryScope);
        in_node->TakeRightOperand();
        in_node->SetRightOperand(std::move(then));
        Keep(in_node);
    }

    void AEValueExprComposer::VisitSimpleCase(AESimpleCase* in_node)
    {
        if (CreateEquivalent(in_node))
        {
            return;
        }
        Support::SharedPtr<AEValueExpr> operand = ComposeNested(in_node->GetCaseOperand(), m_queryScope);
        in_node->TakeCaseOperand();
        in_node->SetCaseOperand(std::move(operand));
        Compose(in_node->GetWhenClauseList(), m_queryScope);
        if (in_node->HasElseClause())
        {
            Support::SharedPtr<AEValueExpr> composed = ComposeNested(in_node->GetElseClause(), m_queryScope);
            in_node->TakeElseClause();
            in_node->SetElseClause(std::move(composed));
        }
        Keep(in_node);
    }

    // This clause has a value on both sides, so it goes through the two-operand path although it
    // is not arithmetic.
    void AEValueExprComposer::VisitSimpleWhenClause(AESimpleWhenClause* in_node) { ComposeBinary(in_node); }

    void AEValueExprComposer::VisitLiteral(AELiteral* in_node) { Keep(in_node); }
    void AEValueExprComposer::VisitIntervalLiteral(AEIntervalLiteral* in_node) { Keep(in_node); }
    void AEValueExprComposer::VisitNull(AENull* in_node) { Keep(in_node); }
    void AEValueExprComposer::VisitParameter(AEParameter* in_node) { Keep(in_node); }
    void AEValueExprComposer::VisitProxyColumn(AEProxyColumn* in_node) { Keep(in_node); }
    // The sub-query is kept without walking into it.
    void AEValueExprComposer::VisitValueSubQuery(AEValueSubQuery* in_node) { Keep(in_node); }

    void AEValueExprComposer::DefaultVisit(AENode* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        // A node kind without a visitor method of its own ends here and is refused, so a new kind
        // of value needs a method before an aggregating block can use it.
        ValueExprRewrite::RaiseNonGrouping(in_node->GetLogString());
    }
}
}
