// AEDeMorgansProcessor: negations pushed down to the predicates.
//
// The walks dispatch on the node kind themselves and reach every child by
// index, so value expressions and sub-queries are searched too. A negated
// predicate's own operands are searched before the NOT goes above it, so a
// NOT inside a sub-query of a negated EXISTS is processed like any other.
#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"

#include <sqlext.h>

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AENot.h"
#include "SQLEngine/AETree/AEOr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using FilterPtr = Support::AutoPtr<AEBooleanExpr>;

    bool IsApproximateNumeric(Support::SqlTypeMetadata* in_type)
    {
        quarn_int16 type = in_type->GetSqlType();
        return in_type->IsApproximateNumericType() || (SQL_REAL == type) || (SQL_FLOAT == type) || (SQL_DOUBLE == type);
    }

    /// The base of the three walks: a dispatch on the kinds they handle,
    /// every other node to DefaultVisit.
    class AEDeMorganVisitorBase : public AENodeVisitor
    {
    public:
        void Dispatch(AENode* in_node)
        {
            switch (in_node->GetNodeType())
            {
                case AE_NT_BX_AND:
                    VisitAnd(in_node->GetAsBooleanExpr()->GetAsAnd());
                    break;
                case AE_NT_BX_OR:
                    VisitOr(in_node->GetAsBooleanExpr()->GetAsOr());
                    break;
                case AE_NT_BX_NOT:
                    VisitNot(in_node->GetAsBooleanExpr()->GetAsNot());
                    break;
                case AE_NT_BX_COMPARISON:
                    VisitComparison(in_node->GetAsBooleanExpr()->GetAsComparison());
                    break;
                default:
                    DefaultVisit(in_node);
                    break;
            }
        }

        void VisitAnd(AEAnd* in_node) override { DefaultVisit(in_node); }
        void VisitOr(AEOr* in_node) override { DefaultVisit(in_node); }
        void VisitNot(AENot* in_node) override { DefaultVisit(in_node); }
        void VisitComparison(AEComparison* in_node) override { DefaultVisit(in_node); }

        /// Every child in index order. A visit may replace the child it was
        /// given, so each index is read afresh.
        void VisitChildren(AENode* in_node)
        {
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                if (AENode* child = in_node->GetChild(i))
                {
                    Dispatch(child);
                }
            }
        }

        void DefaultVisit(AENode* in_node) override { VisitChildren(in_node); }
    };

    class AEDoubleNegationVisitor : public AEDeMorganVisitorBase
    {
    public:
        void VisitNot(AENot* in_node) override
        {
            AEBooleanExpr* operand = in_node->GetOperand();
            if (AE_NT_BX_NOT == operand->GetNodeType())
            {
                FilterPtr inner = operand->GetAsNot()->TakeOperand();
                AEBooleanExpr* kept = inner.Get();
                AETreeManipulator::FindAndReplaceFilter(in_node, std::move(inner));
                Dispatch(kept);
                return;
            }
            Dispatch(operand);
        }
    };

    class AENotFinderVisitor;

    class AENegateVisitor : public AEDeMorganVisitorBase
    {
    public:
        AENegateVisitor(AENotFinderVisitor* in_finder, DSIExtDataEngineContext* in_context)
            : m_finder(in_finder), m_context(in_context)
        {
        }

        void VisitAnd(AEAnd* in_node) override;
        void VisitOr(AEOr* in_node) override;
        void VisitNot(AENot* in_node) override;
        void VisitComparison(AEComparison* in_node) override;
        void DefaultVisit(AENode* in_node) override;

    private:
        AENotFinderVisitor* m_finder;
        [[maybe_unused]] DSIExtDataEngineContext* m_context;
    };

    class AENotFinderVisitor : public AEDeMorganVisitorBase
    {
    public:
        explicit AENotFinderVisitor(DSIExtDataEngineContext* in_context) : m_negate(this, in_context) {}

        void VisitAnd(AEAnd* in_node) override
        {
            Dispatch(in_node->GetRightOperand());
            Dispatch(in_node->GetLeftOperand());
        }

        void VisitOr(AEOr* in_node) override
        {
            Dispatch(in_node->GetRightOperand());
            Dispatch(in_node->GetLeftOperand());
        }

        void VisitNot(AENot* in_node) override
        {
            m_negate.Dispatch(in_node->GetOperand());
            FilterPtr negated = in_node->TakeOperand();
            AETreeManipulator::FindAndReplaceFilter(in_node, std::move(negated));
        }

    private:
        AENegateVisitor m_negate;
    };

    void AENegateVisitor::VisitAnd(AEAnd* in_node)
    {
        Dispatch(in_node->GetLeftOperand());
        Dispatch(in_node->GetRightOperand());
        FilterPtr left = in_node->TakeLeftOperand();
        FilterPtr right = in_node->TakeRightOperand();
        AETreeManipulator::FindAndReplaceFilter(in_node, FilterPtr(new AEOr(std::move(left), std::move(right))));
    }

    void AENegateVisitor::VisitOr(AEOr* in_node)
    {
        Dispatch(in_node->GetLeftOperand());
        Dispatch(in_node->GetRightOperand());
        FilterPtr left = in_node->TakeLeftOperand();
        FilterPtr right = in_node->TakeRightOperand();
        AETreeManipulator::FindAndReplaceFilter(in_node, FilterPtr(new AEAnd(std::move(left), std::move(right))));
    }

    void AENegateVisitor::VisitNot(AENot* in_node)
    {
        FilterPtr operand = in_node->TakeOperand();
        AEBooleanExpr* kept = operand.Get();
        AETreeManipulator::FindAndReplaceFilter(in_node, std::move(operand));
        m_finder->Dispatch(kept);
    }

    void AENegateVisitor::VisitComparison(AEComparison* in_node)
    {
        QUARN_ASSERT(in_node->GetMetadata());
        m_finder->VisitChildren(in_node);
        if (IsApproximateNumeric(in_node->GetMetadata()))
        {
            AETreeManipulator::AddNotAbove(in_node);
            return;
        }
        in_node->Negate();
    }

    void AENegateVisitor::DefaultVisit(AENode* in_node)
    {
        if (!in_node->IsBooleanExpr())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_finder->VisitChildren(in_node);
        AETreeManipulator::AddNotAbove(in_node->GetAsBooleanExpr());
    }
}

    AEDeMorgansProcessor::AEDeMorgansProcessor(DSIExtDataEngineContext* in_context, AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        AEDoubleNegationVisitor doubleNegation;
        doubleNegation.Dispatch(io_node);
        AENotFinderVisitor finder(in_context);
        finder.Dispatch(io_node);
    }
}
}
