// AEUnaryValueExpr: the column face of one-operand value nodes.
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Lets a node with one operand answer column questions with its operand's answers. Most
    // getters go through GetPresentOperand, which rejects a missing operand and steps over nested
    // negations; size and type stop at the outermost negation instead, because it may report its
    // own.
    AEUnaryValueExpr::AEUnaryValueExpr(Support::SharedPtr<AEValueExpr> in_operand)
        : AEUnaryValueExprBase(std::move(in_operand))
    {
    }

    AEUnaryValueExpr::AEUnaryValueExpr(const AEUnaryValueExpr& in_other) : AEUnaryValueExprBase(in_other)
    {
        // A source without an operand is accepted here; the test keeps Clone from being called
        // through a null pointer.
        if (!in_other.m_operand.IsNull())
        {
            m_operand = Support::SharedPtr<AEValueExpr>(in_other.m_operand->Clone());
            m_operand->SetParent(this);
        }
    }

    // The tag argument selects this overload, which does not clone the operand, so whoever calls
    // it has to see to the operand of the new node.
    AEUnaryValueExpr::AEUnaryValueExpr(const AEUnaryValueExpr& in_other, WithoutOperand) : AEUnaryValueExprBase(in_other)
    {
    }

    AE_DEFINE_FAILING_DOWNCAST(AEUnaryValueExpr, Rename)

    AEValueExpr* AEUnaryValueExpr::GetPresentOperand(const char* in_operation) const
    {
        // The caller passes its own name, so the error tells which question was asked of a node
        // without an operand.
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_OPERATION(in_operation);
        }
        // A negation answers every column question with its operand's
        // answer: a nesting of them is passed in a loop, not a call a sign.
        AEValueExpr* operand = m_operand.Get();
        // For an operand written as - - c the loop goes from the outer negation to the inner one
        // and ends at c. Deep nesting therefore costs iterations, not stack depth.
        while (const AENegate* negation = dynamic_cast<const AENegate*>(operand))
        {
            operand = negation->GetOperand();
            if (nullptr == operand)
            {
                QR_THROW_INVALID_OPERATION(in_operation);
            }
        }
        return operand;
    }

    // The type and size of a negation are its own where its operand is
    // unsigned: asked of the negation (which passes nested signs itself).
    quarn_unsigned_native AEUnaryValueExpr::GetColumnSize()
    {
        // GetPresentOperand would walk past the negation and lose its size, so this test has to
        // come first.
        if (AENegate* negation = dynamic_cast<AENegate*>(m_operand.Get()))
        {
            return negation->GetColumnSize();
        }
        // The operand is no negation at this point, so the helper only adds its check for a
        // missing operand.
        return GetPresentOperand("GetColumnSize")->GetColumnSize();
    }

    quarn_int32 AEUnaryValueExpr::GetSearchable() { return GetPresentOperand("GetSearchable")->GetSearchable(); }

    Support::SqlTypeMetadata* AEUnaryValueExpr::GetMetadata()
    {
        // Same order as in GetColumnSize: a negation is asked for its own type before the general
        // path is tried.
        if (AENegate* negation = dynamic_cast<AENegate*>(m_operand.Get()))
        {
            return negation->GetMetadata();
        }
        return GetPresentOperand("GetMetadata")->GetMetadata();
    }

    DSI::DSIColumnMetadata* AEUnaryValueExpr::GetColumnMetadata()
    {
        return GetPresentOperand("GetColumnMetadata")->GetColumnMetadata();
    }

    bool AEUnaryValueExpr::IsAutoUnique() { return GetPresentOperand("IsAutoUnique")->IsAutoUnique(); }

    bool AEUnaryValueExpr::IsCaseSensitive() { return GetPresentOperand("IsCaseSensitive")->IsCaseSensitive(); }

    quarn_int32 AEUnaryValueExpr::IsNullable() { return GetPresentOperand("IsNullable")->IsNullable(); }

    quarn_int32 AEUnaryValueExpr::GetCollatingCoercibility()
    {
        return GetPresentOperand("GetCollatingCoercibility")->GetCollatingCoercibility();
    }

    Support::SharedPtr<DSI::ICollation> AEUnaryValueExpr::GetCollation()
    {
        return GetPresentOperand("GetCollation")->GetCollation();
    }
}
}
