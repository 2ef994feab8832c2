// AERelationalSlots: relational places of a parent, by identity.
#include "AERelationalSlots.h"

#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using RelPtr = Support::AutoPtr<AERelationalExpr>;
    using UnaryBase = AEUnaryExprT<AERelationalExpr, AERelationalExpr, RelPtr>;
    using NamedUnaryBase = AEUnaryExprT<AENamedRelationalExpr, AERelationalExpr, RelPtr>;

    AEBinaryRelationalExprBase* AsBinary(AENode* in_parent)
    {
        return in_parent->IsRelationalExpr() ? dynamic_cast<AEBinaryRelationalExprBase*>(in_parent) : nullptr;
    }
}

    AERelationalPlace FindRelationalPlace(AENode* in_parent, const AENode* in_child)
    {
        QUARN_ASSERT(in_parent);
        if ((nullptr == in_child) || !in_child->IsRelationalExpr())
        {
            return AERelationalPlace::NONE;
        }
        if (AEBinaryRelationalExprBase* binary = AsBinary(in_parent))
        {
            if (binary->GetLeftOperand() == in_child)
            {
                return AERelationalPlace::LEFT;
            }
            return (binary->GetRightOperand() == in_child) ? AERelationalPlace::RIGHT : AERelationalPlace::NONE;
        }
        if (UnaryBase* unary = dynamic_cast<UnaryBase*>(in_parent))
        {
            return (unary->GetOperand() == in_child) ? AERelationalPlace::OPERAND : AERelationalPlace::NONE;
        }
        if (NamedUnaryBase* named = dynamic_cast<NamedUnaryBase*>(in_parent))
        {
            return (named->GetOperand() == in_child) ? AERelationalPlace::NAMED_OPERAND : AERelationalPlace::NONE;
        }
        if (AE_NT_STMT_QUERY == in_parent->GetNodeType())
        {
            AEQuery* query = in_parent->GetAsStatement()->GetAsQuery();
            return (query->GetOperand() == in_child) ? AERelationalPlace::QUERY : AERelationalPlace::NONE;
        }
        return AERelationalPlace::NONE;
    }

    Support::AutoPtr<AERelationalExpr> TakeRelationalAt(AENode* in_parent, AERelationalPlace in_place)
    {
        switch (in_place)
        {
            case AERelationalPlace::OPERAND:
                return dynamic_cast<UnaryBase*>(in_parent)->TakeOperand();
            case AERelationalPlace::NAMED_OPERAND:
                return dynamic_cast<NamedUnaryBase*>(in_parent)->TakeOperand();
            case AERelationalPlace::LEFT:
                return AsBinary(in_parent)->TakeLeftOperand();
            case AERelationalPlace::RIGHT:
                return AsBinary(in_parent)->TakeRightOperand();
            case AERelationalPlace::QUERY:
            {
                Support::AutoPtr<AEQueryOperation> operand = in_parent->GetAsStatement()->GetAsQuery()->TakeOperand();
                QUARN_ASSERT(operand->IsRelationalExpr());
                AERelationalExpr* relational = operand->GetAsRelationalExpr();
                operand.Detach();
                return RelPtr(relational);
            }
            case AERelationalPlace::NONE:
                break;
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void SetRelationalAt(AENode* in_parent, AERelationalPlace in_place, Support::AutoPtr<AERelationalExpr> in_child)
    {
        switch (in_place)
        {
            case AERelationalPlace::OPERAND:
                dynamic_cast<UnaryBase*>(in_parent)->SetOperand(std::move(in_child));
                return;
            case AERelationalPlace::NAMED_OPERAND:
                dynamic_cast<NamedUnaryBase*>(in_parent)->SetOperand(std::move(in_child));
                return;
            case AERelationalPlace::LEFT:
                AsBinary(in_parent)->SetLeftOperand(std::move(in_child));
                return;
            case AERelationalPlace::RIGHT:
                AsBinary(in_parent)->SetRightOperand(std::move(in_child));
                return;
            case AERelationalPlace::QUERY:
                in_parent->GetAsStatement()->GetAsQuery()->SetOperand(Support::AutoPtr<AEQueryOperation>(std::move(in_child)));
                return;
            case AERelationalPlace::NONE:
                break;
        }
        QR_THROW_INVALID_ARGUMENT();
    }
}
}
