// AEBinaryRelationalExpr: the two-input relational base.
#include "SQLEngine/AETree/AEBinaryRelationalExpr.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AEBinaryRelationalExpr::AEBinaryRelationalExpr(Support::AutoPtr<AERelationalExpr> in_left,
                                                   Support::AutoPtr<AERelationalExpr> in_right)
        : AEBinaryRelationalExprBase(std::move(in_left), std::move(in_right))
    {
    }

    AEBinaryRelationalExpr::AEBinaryRelationalExpr(const AEBinaryRelationalExpr& in_other)
        : AEBinaryRelationalExprBase(in_other)
    {
        if ((nullptr == in_other.GetLeftOperand()) || (nullptr == in_other.GetRightOperand()))
        {
            AE_THROW_INVALID_AET();
        }
        m_leftOperand = Support::AutoPtr<AERelationalExpr>(in_other.GetLeftOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand = Support::AutoPtr<AERelationalExpr>(in_other.GetRightOperand()->Clone());
        m_rightOperand->SetParent(this);
    }
}
}
