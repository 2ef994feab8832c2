// AEBinaryRelationalExpr: the two-input relational base.
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    bool EitherInputIsColumnNotFound(const QRSqlErrorException& in_error)
    {
        return in_error.GetLocalizableDiagnostic().GetMessageKey() ==
               quarn_wstring(QRSqlError::GetRecord(QR_ERR_COLUMN_NOT_FOUND).m_messageKey);
    }
}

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

    bool AEBinaryRelationalExpr::FindQColumnInEitherInput(
        AERelationalExpr* in_left,
        AERelationalExpr* in_right,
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
            leftClaims = in_left->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, io_columnInfo);
        }
        catch (const QRSqlErrorException& e)
        {
            // The qualifier names the left input, which lacks the column; when
            // both inputs answer to that qualifier the right one may have it.
            if (!EitherInputIsColumnNotFound(e))
            {
                throw;
            }
            AEColumnInfo probe(io_columnInfo);
            bool rightClaims = false;
            try
            {
                rightClaims = in_right->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, probe);
            }
            catch (const QRSqlErrorException& rightError)
            {
                if (!EitherInputIsColumnNotFound(rightError))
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
            return in_right->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, io_columnInfo);
        }
        // The left input claims the name. Were the right one to claim it too,
        // settling on the left would read the wrong input's column unseen.
        AEColumnInfo probe(io_columnInfo);
        bool rightClaims = false;
        try
        {
            rightClaims = in_right->FindQColumn(in_qColName, in_unquotedCaseSensitive, in_quotedCaseSensitive, probe);
        }
        catch (const QRSqlErrorException& e)
        {
            // A qualifier that matches the right input without naming one of
            // its columns leaves the left input's claim standing.
            if (!EitherInputIsColumnNotFound(e))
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
