// AECrossJoin: the Cartesian product of two inputs.
#include "SQLEngine/AETree/Relational/AECrossJoin.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AECrossJoin::AECrossJoin(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right)
        : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right))
    {
    }

    AECrossJoin::AECrossJoin(const AECrossJoin& in_other) : AEBinaryRelationalExpr(in_other) {}

    void AECrossJoin::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCrossJoin(this); }

    AECrossJoin* AECrossJoin::Clone() const { return new AECrossJoin(*this); }

    quarn_wstring AECrossJoin::GetLogString() const { return quarn_wstring(u"AECrossJoin"); }

    void AECrossJoin::Validate()
    {
        GetPresentLeft();
        GetPresentRight();
        AENode::Validate();
    }

    AERelationalExpr* AECrossJoin::GetPresentLeft() const
    {
        if (nullptr == GetLeftOperand())
        {
            AE_THROW_INVALID_AET();
        }
        return GetLeftOperand();
    }

    AERelationalExpr* AECrossJoin::GetPresentRight() const
    {
        if (nullptr == GetRightOperand())
        {
            AE_THROW_INVALID_AET();
        }
        return GetRightOperand();
    }

    quarn_uint16 AECrossJoin::GetColumnCount()
    {
        const quarn_uint32 count = static_cast<quarn_uint32>(GetPresentLeft()->GetColumnCount()) + GetPresentRight()->GetColumnCount();
        return ToColumnCount(count);
    }

    DSI::IColumn* AECrossJoin::GetColumn(quarn_uint16 in_column)
    {
        AERelationalExpr* left = GetPresentLeft();
        AERelationalExpr* right = GetPresentRight();
        const quarn_uint16 leftCount = left->GetColumnCount();
        if (in_column < leftCount)
        {
            return left->GetColumn(in_column);
        }
        const quarn_uint32 total = static_cast<quarn_uint32>(leftCount) + right->GetColumnCount();
        if (in_column < total)
        {
            return right->GetColumn(static_cast<quarn_uint16>(in_column - leftCount));
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void AECrossJoin::SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded)
    {
        AERelationalExpr* left = GetPresentLeft();
        AERelationalExpr* right = GetPresentRight();
        const quarn_uint16 leftCount = left->GetColumnCount();
        if (in_column < leftCount)
        {
            left->SetDataNeeded(in_column, in_isNeeded);
            return;
        }
        const quarn_uint32 total = static_cast<quarn_uint32>(leftCount) + right->GetColumnCount();
        if (in_column >= total)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        right->SetDataNeeded(static_cast<quarn_uint16>(in_column - leftCount), in_isNeeded);
    }

    void AECrossJoin::MarkRepeatedlyScannedInputs() { GetPresentRight()->SetIsRepeatedlyScanned(true); }

    bool AECrossJoin::FindQColumn(
        const AEQColumnName& in_qColName,
        bool in_unquotedCaseSensitive,
        bool in_quotedCaseSensitive,
        AEColumnInfo& io_columnInfo)
    {
        return FindQColumnInEitherInput(GetPresentLeft(), GetPresentRight(), in_qColName, in_unquotedCaseSensitive,
                                        in_quotedCaseSensitive, io_columnInfo);
    }
}
}
