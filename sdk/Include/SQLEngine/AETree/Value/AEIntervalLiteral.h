// AEIntervalLiteral: an interval literal (INTERVAL '3-2' YEAR TO MONTH). The
// text stays as written; it is parsed only when the literal is executed.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEIntervalLiteral : public AETerminalExprT<AEValueExpr>
    {
    public:
        /// in_literalType is one of the parser's interval literal kinds (11
        /// to 23); an empty text or another kind is an invalid argument, a
        /// precision the interval cannot take the type's own error.
        AEIntervalLiteral(PSLiteralType in_literalType, const quarn_wstring& in_literalValue,
                          quarn_uint32 in_leadingPrecision, quarn_int16 in_fractionalPrecision);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEIntervalLiteral* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_INTERVALLITERAL; }
        quarn_wstring GetLogString() const override;

        /// Another interval literal of the same kind and the same text as written.
        bool IsEqual(const AENode* in_another) const override;
        bool IsEqualComprehensive(const AEIntervalLiteral* in_another) const;

        AE_OVERRIDE_DOWNCAST(IntervalLiteral)

        quarn_unsigned_native GetColumnSize() override;

        PSLiteralType GetLiteralType() const { return m_literalType; }
        const quarn_wstring& GetLiteralValue() const { return m_literalValue; }

        /// The interval SQL type of a literal kind.
        static quarn_int16 GetSqlTypeForLiteral(PSLiteralType in_literalType);

    private:
        AEIntervalLiteral(const AEIntervalLiteral& in_other) = default;

        PSLiteralType m_literalType;
        quarn_wstring m_literalValue;
    };
}
}
