// PSIdentifierParseNode: an identifier as the scanner delivers it, and whether it was written quoted.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSIdentifierParseNode : public PSParseNode
    {
    public:
        PSIdentifierParseNode(const quarn_wstring& in_identifier, bool in_isQuoted);
        quarn_wstring GetLogString() const override;
        bool IsQuoted() const override { return m_isQuoted; }
        PSDataType GetDataType() const override { return PS_DT_IDENTIFIER; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        bool m_isQuoted;
    };
}
}
