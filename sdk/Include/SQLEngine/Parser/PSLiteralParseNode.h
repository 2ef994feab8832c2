// PSLiteralParseNode: a literal's text as the scanner delivered it (a string keeps its quotes).
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSLiteralParseNode : public PSParseNode
    {
    public:
        PSLiteralParseNode(const quarn_wstring& in_text, PSLiteralType in_literalType);
        PSLiteralType GetLiteralType() const override { return m_literalType; }
        quarn_wstring GetLogString() const override;
        PSDataType GetDataType() const override { return PS_DT_LITERAL; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        PSLiteralType m_literalType;
    };
}
}
