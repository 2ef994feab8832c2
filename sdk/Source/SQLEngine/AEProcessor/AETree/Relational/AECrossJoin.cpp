// AECrossJoin: the Cartesian product of two inputs.
#include "SQLEngine/AETree/AECrossJoin.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/AEColumnInfo.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    bool CrossJoinIsColumnNotFound(const QRSqlErrorException& in_error)
    {
        return in_error.GetLocalizableDiagnostic().GetMessageKey() ==
               quarn_wstring(QRSqlError::GetRecord(QR_ERR_COLUMN_NOT_FOUND).m_messageKey);
    }
}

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
        if (0 == in_qColName.m_column.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        bool leftClaims = false;
        try
        {
            leftClaims = GetPresentLeft()->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, io_columnInfo);
        }
        catch (const QRSqlErrorException& e)
        {
            // The qualifier names the left input, which lacks the column; when
            // both inputs answer to that qualifier the right one may have it.
            if (!CrossJoinIsColumnNotFound(e))
            {
                throw;
            }
            AEColumnInfo probe(io_columnInfo);
            bool rightClaims = false;
            try
            {
                rightClaims = GetPresentRight()->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, probe);
            }
            catch (const QRSqlErrorException& rightError)
            {
                if (!CrossJoinIsColumnNotFound(rightError))
                {
                    throw;
                }
            }
            if (!rightClaims)
            {
                throw;
            }
            io_columnInfo = probe;
            return true;
        }
        if (!leftClaims)
        {
            return GetPresentRight()->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, io_columnInfo);
        }
        // The left input claims the name. Were the right one to claim it too,
        // settling on the left would read the wrong input's column unseen.
        AEColumnInfo probe(io_columnInfo);
        bool rightClaims = false;
        try
        {
            rightClaims = GetPresentRight()->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, probe);
        }
        catch (const QRSqlErrorException& e)
        {
            // A qualifier that matches the right input without naming one of
            // its columns leaves the left input's claim standing.
            if (!CrossJoinIsColumnNotFound(e))
            {
                throw;
            }
        }
        if (rightClaims)
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_NON_UNIQUE_COL_REF,
                Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(in_qColName)).GetParameters()));
        }
        return true;
    }
}
}
