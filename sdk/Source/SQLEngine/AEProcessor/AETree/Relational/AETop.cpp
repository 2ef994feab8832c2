// AETop: TOP, LIMIT and PERCENT.
#include "SQLEngine/AETree/Relational/AETop.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include <utility>

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Both absent, or both present and equivalent.
    bool TopExprsEquivalent(const AEValueExpr* in_left, const AEValueExpr* in_right)
    {
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            return in_left == in_right;
        }
        return in_left->IsEquivalent(in_right);
    }
}

    AETop::AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValueExpr,
                 Support::SharedPtr<AEValueExpr> in_topValueExpr)
        : AEUnaryRelationalExpr(std::move(in_operand)),
          m_skipValueExpr(std::move(in_skipValueExpr)),
          m_topValueExpr(std::move(in_topValueExpr)),
          m_isPercent(false)
    {
        if (m_skipValueExpr.IsNull() || m_topValueExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_skipValueExpr->SetParent(this);
        m_topValueExpr->SetParent(this);
    }

    AETop::AETop(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValueExpr,
                 bool in_isPercent)
        : AEUnaryRelationalExpr(std::move(in_operand)), m_topValueExpr(std::move(in_topValueExpr)), m_isPercent(in_isPercent)
    {
        if (m_topValueExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_topValueExpr->SetParent(this);
    }

    AETop::AETop(const AETop& in_other) : AEUnaryRelationalExpr(in_other), m_isPercent(in_other.m_isPercent)
    {
        if (!in_other.m_skipValueExpr.IsNull())
        {
            m_skipValueExpr.Reset(in_other.m_skipValueExpr->Clone());
        }
        m_topValueExpr.Reset(in_other.m_topValueExpr->Clone());
        if (!m_skipValueExpr.IsNull())
        {
            m_skipValueExpr->SetParent(this);
        }
        m_topValueExpr->SetParent(this);
    }

    AETop::~AETop()
    {
        m_topValueExpr.Reset();
        m_skipValueExpr.Reset();
    }

    void AETop::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitTop(this); }

    AETop* AETop::Clone() const { return new AETop(*this); }

    quarn_wstring AETop::GetLogString() const { return quarn_wstring(u"AETop"); }

    bool AETop::IsEqual(const AENode* in_another) const
    {
        if (!AENode::IsEqual(in_another))
        {
            return false;
        }
        const AETop* other = static_cast<const AETop*>(in_another);
        return (m_isPercent == other->m_isPercent) && TopExprsEquivalent(m_topValueExpr.Get(), other->m_topValueExpr.Get()) &&
               TopExprsEquivalent(m_skipValueExpr.Get(), other->m_skipValueExpr.Get());
    }

    quarn_uint16 AETop::GetColumnCount() { return GetPresentOperand()->GetColumnCount(); }

    DSI::IColumn* AETop::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return GetOperand()->GetColumn(in_column);
    }

    Support::SharedPtr<AEValueExpr> AETop::ReplaceTopValueExpr(Support::SharedPtr<AEValueExpr> in_expr)
    {
        if (in_expr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_expr->SetParent(this);
        std::swap(m_topValueExpr, in_expr);
        return in_expr;
    }

    Support::SharedPtr<AEValueExpr> AETop::ReplaceSkipValueExpr(Support::SharedPtr<AEValueExpr> in_expr)
    {
        if (in_expr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_expr->SetParent(this);
        std::swap(m_skipValueExpr, in_expr);
        return in_expr;
    }
}
}
