// AEUnaryRelationalExpr: the one-input relational base.
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEUnaryRelationalExpr::AEUnaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_operand)
        : AEUnaryRelationalExprBase(std::move(in_operand))
    {
    }

    AEUnaryRelationalExpr::AEUnaryRelationalExpr(const AEUnaryRelationalExpr& in_other) : AEUnaryRelationalExprBase(in_other)
    {
        // A node is cloned only while complete; the source's input is there.
        m_operand = Support::AutoPtr<AERelationalExpr>(in_other.GetPresentOperand()->Clone());
        m_operand->SetParent(this);
    }

    AERelationalExpr* AEUnaryRelationalExpr::GetPresentOperand() const
    {
        AERelationalExpr* operand = GetOperand();
        if (nullptr == operand)
        {
            AE_THROW_INVALID_AET();
        }
        return operand;
    }

    void AEUnaryRelationalExpr::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        GetPresentOperand()->SetDataNeeded(in_column, in_isNeeded);
    }
}
}
