// AETopNSort: sorted TOP, TOP PERCENT and skipping limits.
#include "SQLEngine/AETree/Relational/AETopNSort.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_skipValueExpr,
                           Support::SharedPtr<AEValueExpr> in_topValueExpr, Support::AutoPtr<AESortSpecs> in_sortSpecs,
                           quarn_uint16 in_restrictedColCount)
        : AESort(std::move(in_operand), std::move(in_sortSpecs), in_restrictedColCount),
          m_skipValueExpr(std::move(in_skipValueExpr)),
          m_topValueExpr(std::move(in_topValueExpr)),
          m_isPercent(false)
    {
        if (m_skipValueExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AdoptValues();
    }

    AETopNSort::AETopNSort(Support::AutoPtr<AERelationalExpr> in_operand, Support::SharedPtr<AEValueExpr> in_topValueExpr,
                           bool in_isPercent, Support::AutoPtr<AESortSpecs> in_sortSpecs,
                           quarn_uint16 in_restrictedColCount)
        : AESort(std::move(in_operand), std::move(in_sortSpecs), in_restrictedColCount),
          m_topValueExpr(std::move(in_topValueExpr)),
          m_isPercent(in_isPercent)
    {
        AdoptValues();
    }

    AETopNSort::AETopNSort(const AETopNSort& in_other) : AESort(in_other), m_isPercent(in_other.m_isPercent)
    {
        if (!in_other.m_skipValueExpr.IsNull())
        {
            m_skipValueExpr = Support::SharedPtr<AEValueExpr>(in_other.m_skipValueExpr->Clone());
        }
        m_topValueExpr = Support::SharedPtr<AEValueExpr>(in_other.m_topValueExpr->Clone());
        AdoptValues();
    }

    AETopNSort::~AETopNSort() = default;

    void AETopNSort::AdoptValues()
    {
        if (m_topValueExpr.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_topValueExpr->SetParent(this);
        if (!m_skipValueExpr.IsNull())
        {
            m_skipValueExpr->SetParent(this);
        }
    }

    void AETopNSort::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitTopNSort(this); }

    AETopNSort* AETopNSort::Clone() const { return new AETopNSort(*this); }

    quarn_wstring AETopNSort::GetLogString() const { return quarn_wstring(u"AETopNSort"); }

    bool AETopNSort::IsEqual(const AENode* in_another) const
    {
        return AESort::IsEqual(in_another) && (m_isPercent == static_cast<const AETopNSort*>(in_another)->m_isPercent);
    }

    quarn_uint32 AETopNSort::GetChildCount() const { return m_skipValueExpr.IsNull() ? 2 : 3; }

    const AENode* AETopNSort::GetChild(quarn_uint32 in_index) const
    {
        return const_cast<AETopNSort*>(this)->GetChild(in_index);
    }

    AENode* AETopNSort::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetOperand();
            case 1: return m_topValueExpr.Get();
            case 2:
                if (!m_skipValueExpr.IsNull())
                {
                    return m_skipValueExpr.Get();
                }
                break;
            default: break;
        }
        QR_THROW_INVALID_ARGUMENT();
    }
}
}
