// AEDeMorgansProcessor: negations pushed down to the predicates.
//
// The walks keep their own stacks (a generated WHERE clause may hold
// thousands of conjuncts) and reach every child by index, so value
// expressions and sub-queries are searched too. A negated predicate's own
// operands are searched before the NOT goes above it, so a NOT inside a
// sub-query of a negated EXISTS is processed like any other.
#include "SQLEngine/AEManipulator/AEDeMorgansProcessor.h"

#include <sqlext.h>

#include <vector>

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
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

    /// Adds the children of in_node so that they come off the stack in index order.
    void PushChildren(AENode* in_node, std::vector<AENode*>& io_pending)
    {
        for (quarn_uint32 i = in_node->GetChildCount(); i > 0; --i)
        {
            if (AENode* child = in_node->GetChild(i - 1))
            {
                io_pending.push_back(child);
            }
        }
    }

    /// NOT NOT x becomes x, everywhere below the root.
    class AEDoubleNegationVisitor
    {
    public:
        void Walk(AENode* in_root)
        {
            std::vector<AENode*> pending{in_root};
            while (!pending.empty())
            {
                AENode* node = pending.back();
                pending.pop_back();
                if (AE_NT_BX_NOT != node->GetNodeType())
                {
                    PushChildren(node, pending);
                    continue;
                }
                AENot* notNode = node->GetAsBooleanExpr()->GetAsNot();
                AEBooleanExpr* operand = notNode->GetOperand();
                if (AE_NT_BX_NOT == operand->GetNodeType())
                {
                    FilterPtr inner = operand->GetAsNot()->TakeOperand();
                    AEBooleanExpr* kept = inner.Get();
                    // Both NOT nodes go; x is looked at again, as it may be a NOT.
                    AETreeManipulator::FindAndReplaceFilter(notNode, std::move(inner));
                    pending.push_back(kept);
                    continue;
                }
                pending.push_back(operand);
            }
        }
    };

    class AENotFinderVisitor;

    /// Replaces a boolean subtree in place by its negation.
    class AENegateVisitor
    {
    public:
        AENegateVisitor(AENotFinderVisitor* in_finder, DSIExtDataEngineContext* in_context)
            : m_finder(in_finder), m_context(in_context)
        {
        }

        void Negate(AEBooleanExpr* in_node);

    private:
        AENotFinderVisitor* m_finder;
        [[maybe_unused]] DSIExtDataEngineContext* m_context;
    };

    /// Finds the NOTs below a node and replaces each by the negation of its operand.
    class AENotFinderVisitor
    {
    public:
        explicit AENotFinderVisitor(DSIExtDataEngineContext* in_context) : m_negate(this, in_context) {}

        void Find(AENode* in_root)
        {
            std::vector<AENode*> pending{in_root};
            while (!pending.empty())
            {
                AENode* node = pending.back();
                pending.pop_back();
                switch (node->GetNodeType())
                {
                    case AE_NT_BX_AND:
                    case AE_NT_BX_OR:
                        // The right operand first, then the left.
                        pending.push_back(node->GetChild(0));
                        pending.push_back(node->GetChild(1));
                        break;
                    case AE_NT_BX_NOT:
                    {
                        AENot* notNode = node->GetAsBooleanExpr()->GetAsNot();
                        m_negate.Negate(notNode->GetOperand());
                        FilterPtr negated = notNode->TakeOperand();
                        AETreeManipulator::FindAndReplaceFilter(notNode, std::move(negated));
                        break;
                    }
                    default:
                        PushChildren(node, pending);
                        break;
                }
            }
        }

        void FindInChildren(AENode* in_node)
        {
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                if (AENode* child = in_node->GetChild(i))
                {
                    Find(child);
                }
            }
        }

    private:
        AENegateVisitor m_negate;
    };

    void AENegateVisitor::Negate(AEBooleanExpr* in_node)
    {
        std::vector<AENode*> pending{in_node};
        while (!pending.empty())
        {
            AENode* node = pending.back();
            pending.pop_back();
            if (!node->IsBooleanExpr())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            AEBooleanExpr* condition = node->GetAsBooleanExpr();
            switch (condition->GetNodeType())
            {
                case AE_NT_BX_AND:
                case AE_NT_BX_OR:
                {
                    // The dual of the two operands, each negated in its new place.
                    AEBinaryBooleanExpr* binary = condition->GetAsBinaryBooleanExpr();
                    FilterPtr left = binary->TakeLeftOperand();
                    FilterPtr right = binary->TakeRightOperand();
                    AEBooleanExpr* leftRaw = left.Get();
                    AEBooleanExpr* rightRaw = right.Get();
                    FilterPtr dual = (AE_NT_BX_AND == condition->GetNodeType())
                                         ? FilterPtr(new AEOr(std::move(left), std::move(right)))
                                         : FilterPtr(new AEAnd(std::move(left), std::move(right)));
                    AETreeManipulator::FindAndReplaceFilter(condition, std::move(dual));
                    pending.push_back(rightRaw);
                    pending.push_back(leftRaw);
                    break;
                }
                case AE_NT_BX_NOT:
                {
                    FilterPtr operand = condition->GetAsNot()->TakeOperand();
                    AEBooleanExpr* kept = operand.Get();
                    AETreeManipulator::FindAndReplaceFilter(condition, std::move(operand));
                    m_finder->Find(kept);
                    break;
                }
                case AE_NT_BX_COMPARISON:
                {
                    AEComparison* comparison = condition->GetAsComparison();
                    QUARN_ASSERT(comparison->GetMetadata());
                    m_finder->FindInChildren(comparison);
                    if (IsApproximateNumeric(comparison->GetMetadata()))
                    {
                        AETreeManipulator::AddNotAbove(comparison);
                    }
                    else
                    {
                        comparison->Negate();
                    }
                    break;
                }
                default:
                    m_finder->FindInChildren(condition);
                    AETreeManipulator::AddNotAbove(condition);
                    break;
            }
        }
    }
}

    AEDeMorgansProcessor::AEDeMorgansProcessor(DSIExtDataEngineContext* in_context, AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        AEDoubleNegationVisitor doubleNegation;
        doubleNegation.Walk(io_node);
        AENotFinderVisitor finder(in_context);
        finder.Find(io_node);
    }
}
}
