// AESort: ORDER BY.
#include "SQLEngine/AETree/Relational/AESort.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Orders the rows of its operand by the sort specifications it owns, and may expose only the
    // leading columns of that operand. Column requests are checked against the restricted count
    // and then passed on under the same index.
    AESort::AESort(Support::AutoPtr<AERelationalExpr> in_operand, Support::AutoPtr<AESortSpecs> in_sortSpecs,
                   quarn_uint16 in_restrictedColCount)
        : AEUnaryRelationalExpr(std::move(in_operand)),
          m_sortSpecs(std::move(in_sortSpecs)),
          m_restrictedColCount(in_restrictedColCount)
    {
        if (m_sortSpecs.IsNull() || (in_restrictedColCount > GetPresentOperand()->GetColumnCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Runs last because it is handed the node itself, whose operand and specifications must be
        // in place by then.
        AESemantics::ValidateSortNode(this);
    }

    AESort::AESort(const AESort& in_other)
        : AEUnaryRelationalExpr(in_other),
          m_sortSpecs(new AESortSpecs(*in_other.m_sortSpecs)),
          m_restrictedColCount(in_other.m_restrictedColCount)
    {
    }

    AESort::~AESort() = default;

    void AESort::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSort(this); }

    AESort* AESort::Clone() const { return new AESort(*this); }

    quarn_wstring AESort::GetLogString() const { return quarn_wstring(u"AESort"); }

    bool AESort::IsEqual(const AENode* in_another) const
    {
        // The base comparison goes first; the static_cast below relies on the other node being an
        // AESort too.
        if (!AENode::IsEqual(in_another))
        {
            return false;
        }
        const AESort* other = static_cast<const AESort*>(in_another);
        return (m_restrictedColCount == other->m_restrictedColCount) && (*m_sortSpecs == *other->m_sortSpecs);
    }

    quarn_uint16 AESort::GetColumnCount()
    {
        // Zero means no restriction. With an operand of 5 columns and a restriction of 3, the
        // count is 3 and GetColumn(3) throws, although the operand has that column.
        if (0 != m_restrictedColCount)
        {
            return m_restrictedColCount;
        }
        return GetPresentOperand()->GetColumnCount();
    }

    DSI::IColumn* AESort::GetColumn(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return GetPresentOperand()->GetColumn(in_column);
    }
}
}
