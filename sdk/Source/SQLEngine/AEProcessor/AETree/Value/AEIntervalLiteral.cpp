// AEIntervalLiteral: interval literals, their types, sizes and log texts.
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    struct IntervalLiteralKind
    {
        PSLiteralType m_literalType;
        quarn_int16 m_sqlType;
        const char16_t* m_text;
    };

    // In the parser's order of the literal kinds.
    const IntervalLiteralKind s_intervalKinds[] = {
        {PS_LITERAL_INTERVAL_YEAR, SQL_INTERVAL_YEAR, u"Year Interval"},
        {PS_LITERAL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, u"Year-Month Interval"},
        {PS_LITERAL_INTERVAL_MONTH, SQL_INTERVAL_MONTH, u"Month Interval"},
        {PS_LITERAL_INTERVAL_DAY, SQL_INTERVAL_DAY, u"Day Interval"},
        {PS_LITERAL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR, u"Day-Hour Interval"},
        {PS_LITERAL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, u"Day-Minute Interval"},
        {PS_LITERAL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, u"Day-Second Interval"},
        {PS_LITERAL_INTERVAL_HOUR, SQL_INTERVAL_HOUR, u"Hour Interval"},
        {PS_LITERAL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE, u"Hour-Minute Interval"},
        {PS_LITERAL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, u"Hour-Second Interval"},
        {PS_LITERAL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE, u"Minute Interval"},
        {PS_LITERAL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND, u"Minute-Second Interval"},
        {PS_LITERAL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, u"Second Interval"},
    };

    const IntervalLiteralKind& IntervalKindOf(PSLiteralType in_literalType)
    {
        for (const IntervalLiteralKind& kind : s_intervalKinds)
        {
            if (kind.m_literalType == in_literalType)
            {
                return kind;
            }
        }
        QR_THROW_INVALID_ARGUMENT();
    }
}

    AEIntervalLiteral::AEIntervalLiteral(PSLiteralType in_literalType, const quarn_wstring& in_literalValue,
                                         quarn_uint32 in_leadingPrecision, quarn_int16 in_fractionalPrecision)
        : m_literalType(in_literalType), m_literalValue(in_literalValue)
    {
        if (0 == m_literalValue.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int16 sqlType = GetSqlTypeForLiteral(m_literalType);
        m_typeMetadata.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            sqlType, false, Support::TDW_BUFFER_OWNED));
        m_typeMetadata->SetLengthOrIntervalPrecision(in_leadingPrecision);
        m_typeMetadata->SetPrecision(in_fractionalPrecision);
        m_colMetadata->m_collatingCoercibility = 0;
    }

    quarn_int16 AEIntervalLiteral::GetSqlTypeForLiteral(PSLiteralType in_literalType)
    {
        return IntervalKindOf(in_literalType).m_sqlType;
    }

    void AEIntervalLiteral::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitIntervalLiteral(this); }

    AEIntervalLiteral* AEIntervalLiteral::Clone() const { return new AEIntervalLiteral(*this); }

    quarn_wstring AEIntervalLiteral::GetLogString() const
    {
        return quarn_wstring(u"AEIntervalLiteral: ") + m_literalValue + quarn_wstring(u"; ") +
               quarn_wstring(IntervalKindOf(m_literalType).m_text);
    }

    bool AEIntervalLiteral::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_INTERVALLITERAL != in_another->GetNodeType())
        {
            return false;
        }
        return IsEqualComprehensive(
            const_cast<AENode*>(in_another)->GetAsValueExpr()->GetAsIntervalLiteral());
    }

    bool AEIntervalLiteral::IsEqualComprehensive(const AEIntervalLiteral* in_another) const
    {
        QUARN_ASSERT(in_another);
        return (m_literalType == in_another->m_literalType) && (PS_LITERAL_INTERVAL_YEAR <= m_literalType) &&
               (PS_LITERAL_INTERVAL_SECOND >= m_literalType) && (m_literalValue == in_another->m_literalValue);
    }

    quarn_unsigned_native AEIntervalLiteral::GetColumnSize()
    {
        IntervalKindOf(m_literalType);
        return m_typeMetadata->GetColumnSize(m_colMetadata->m_columnLength);
    }
}
}
