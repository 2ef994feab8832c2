// AEJoin: the explicit join.
#include "SQLEngine/AETree/Relational/AEJoin.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const char16_t* JoinTypeText(AEJoinType in_joinType)
    {
        switch (in_joinType)
        {
            case AE_INNER_JOIN: return u"AE_INNER_JOIN";
            case AE_LEFT_OUTER_JOIN: return u"AE_LEFT_OUTER_JOIN";
            case AE_RIGHT_OUTER_JOIN: return u"AE_RIGHT_OUTER_JOIN";
            case AE_FULL_OUTER_JOIN: return u"AE_FULL_OUTER_JOIN";
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }
}

    AEJoin::AEJoin(AEJoinType in_joinType, Support::AutoPtr<AERelationalExpr> in_left,
                   Support::AutoPtr<AERelationalExpr> in_right)
        : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right)), m_joinType(in_joinType)
    {
        if (in_joinType > AE_FULL_OUTER_JOIN)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AEJoin::AEJoin(AEJoinType in_joinType, Support::AutoPtr<AERelationalExpr> in_left,
                   Support::AutoPtr<AERelationalExpr> in_right, Support::AutoPtr<AEBooleanExpr> in_joinCond)
        : AEJoin(in_joinType, std::move(in_left), std::move(in_right))
    {
        if (in_joinCond.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_joinCond = std::move(in_joinCond);
        m_joinCond->SetParent(this);
    }

    AEJoin::AEJoin(const AEJoin& in_other) : AEBinaryRelationalExpr(in_other), m_joinType(in_other.m_joinType)
    {
        // A join is cloned only while complete.
        if (in_other.m_joinCond.IsNull())
        {
            AE_THROW_INVALID_AET();
        }
        m_joinCond.Reset(in_other.m_joinCond->Clone());
        m_joinCond->SetParent(this);
    }

    AEJoin::~AEJoin()
    {
        // The condition goes before the inputs it refers to.
        m_joinCond.Reset();
    }

    void AEJoin::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitJoin(this); }

    AEJoin* AEJoin::Clone() const { return new AEJoin(*this); }

    quarn_wstring AEJoin::GetLogString() const { return quarn_wstring(u"AEJoin: ") + quarn_wstring(JoinTypeText(m_joinType)); }

    const AENode* AEJoin::GetChild(quarn_uint32 in_index) const { return const_cast<AEJoin*>(this)->GetChild(in_index); }

    AENode* AEJoin::GetChild(quarn_uint32 in_index)
    {
        switch (in_index)
        {
            case 0: return GetLeftOperand();
            case 1: return GetRightOperand();
            case 2: return m_joinCond.Get();
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AEJoin::Validate()
    {
        if ((nullptr == GetLeftOperand()) || (nullptr == GetRightOperand()) || m_joinCond.IsNull())
        {
            AE_THROW_INVALID_AET();
        }
        AENode::Validate();
    }

    bool AEJoin::IsEqual(const AENode* in_another) const
    {
        return AENode::IsEqual(in_another) && (static_cast<const AEJoin*>(in_another)->m_joinType == m_joinType);
    }

    AERelationalExpr* AEJoin::GetPresentLeft() const
    {
        if (nullptr == GetLeftOperand())
        {
            AE_THROW_INVALID_AET();
        }
        return GetLeftOperand();
    }

    AERelationalExpr* AEJoin::GetPresentRight() const
    {
        if (nullptr == GetRightOperand())
        {
            AE_THROW_INVALID_AET();
        }
        return GetRightOperand();
    }

    quarn_uint16 AEJoin::GetColumnCount()
    {
        const quarn_uint32 count = static_cast<quarn_uint32>(GetPresentLeft()->GetColumnCount()) + GetPresentRight()->GetColumnCount();
        return ToColumnCount(count);
    }

    DSI::IColumn* AEJoin::GetColumn(quarn_uint16 in_column)
    {
        const quarn_uint16 leftCount = GetPresentLeft()->GetColumnCount();
        if (in_column < leftCount)
        {
            return GetLeftOperand()->GetColumn(in_column);
        }
        const quarn_uint32 total = static_cast<quarn_uint32>(leftCount) + GetPresentRight()->GetColumnCount();
        if (in_column < total)
        {
            return GetRightOperand()->GetColumn(static_cast<quarn_uint16>(in_column - leftCount));
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void AEJoin::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        const quarn_uint16 leftCount = GetPresentLeft()->GetColumnCount();
        if (in_column < leftCount)
        {
            GetLeftOperand()->SetDataNeeded(in_column, in_isNeeded);
        }
        else
        {
            GetPresentRight()->SetDataNeeded(static_cast<quarn_uint16>(in_column - leftCount), in_isNeeded);
        }
    }

    void AEJoin::MarkRepeatedlyScannedInputs()
    {
        if (AE_RIGHT_OUTER_JOIN == m_joinType)
        {
            GetPresentLeft()->SetIsRepeatedlyScanned(true);
        }
        else
        {
            GetPresentRight()->SetIsRepeatedlyScanned(true);
        }
    }

    bool AEJoin::FindQColumn(
        const AEQColumnName& in_qColName,
        bool in_unquotedCaseSensitive,
        bool in_quotedCaseSensitive,
        AEColumnInfo& io_columnInfo)
    {
        return FindQColumnInEitherInput(GetPresentLeft(), GetPresentRight(), in_qColName, in_unquotedCaseSensitive,
                                        in_quotedCaseSensitive, io_columnInfo);
    }

    void AEJoin::SetJoinCond(Support::AutoPtr<AEBooleanExpr> in_joinCond)
    {
        detail::AttachToPlace(this, m_joinCond, std::move(in_joinCond), "SetJoinCond");
    }

    Support::AutoPtr<AEBooleanExpr> AEJoin::TakeJoinCond() { return detail::TakeFromPlace(m_joinCond, "TakeJoinCond"); }
}
}
