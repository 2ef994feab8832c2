// PSIntervalLiteralParseNode: an interval literal: its value text (quotes removed, sign in front), its
// interval literal type and its precisions.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSIntervalLiteralParseNode : public PSParseNode
    {
    public:
        // Both precisions are plain quarn_uint32, leading first, so swapped arguments still
        // compile.
        PSIntervalLiteralParseNode(
            PSLiteralType in_literalType,
            const quarn_wstring& in_value,
            quarn_uint32 in_leadingPrecision,
            quarn_uint32 in_fractionalPrecision);
        PSLiteralType GetLiteralType() const override { return m_literalType; }
        quarn_wstring GetLogString() const override;
        // The precision getters are not part of PSParseNode: code holding a base pointer must see
        // PS_DT_INTERVAL_LITERAL from GetDataType and cast down first.
        quarn_uint32 GetLeadingPrecision() const { return m_leadingPrecision; }
        quarn_uint32 GetFractionalPrecision() const { return m_fractionalPrecision; }
        PSDataType GetDataType() const override { return PS_DT_INTERVAL_LITERAL; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        // No setter changes these three fields after construction, and the inherited SetString is
        // not overridden here to bring them into line with a new text.
        PSLiteralType m_literalType;
        quarn_uint32 m_leadingPrecision;
        quarn_uint32 m_fractionalPrecision;
    };
}
}
