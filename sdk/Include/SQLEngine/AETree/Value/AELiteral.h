// AELiteral: a literal written in a statement. Its SQL type, precision, scale
// and length follow from its kind and text; it can be re-typed for a target.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AELiteral : public AETerminalExprT<AEValueExpr>
    {
    public:
        AELiteral(PSLiteralType in_literalType, const quarn_wstring& in_value, bool in_isWideChar, bool in_isUnsigned);

        ~AELiteral() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AELiteral* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }
        quarn_wstring GetLogString() const override;
        bool IsEqual(const AENode* in_another) const override;

        AE_OVERRIDE_DOWNCAST(Literal)

        /// The SQL type of a literal of the kind and text; the outputs start at 0.
        static quarn_int16 GetSqlTypeForLiteral(
            PSLiteralType in_literalType,
            const quarn_wstring& in_value,
            quarn_int16& out_precision,
            quarn_int16& out_scale,
            bool in_isWideChar,
            bool in_isUnsigned = false);

        /// Re-types the literal for a target type.
        void UpdateSqlType(quarn_int16 in_sqlType);

        /// Sets the type and builds its metadata.
        void UpdateSqlType(quarn_int16 in_sqlType, quarn_int16 in_scale, quarn_int16 in_precision);

        bool IsEqualComprehensive(const AELiteral* in_another) const;

        const quarn_wstring& GetLiteralValue() const { return m_value; }
        PSLiteralType GetLiteralType() const { return m_literalType; }
        quarn_int16 GetSqlType() const { return m_sqlType; }
        bool IsUnsigned() const { return m_isUnsigned; }

    private:
        AELiteral(const AELiteral& in_other);

        PSLiteralType m_literalType;
        quarn_wstring m_value;
        quarn_int16 m_sqlType = 0;
        bool m_isUnsigned;
    };
}
}
