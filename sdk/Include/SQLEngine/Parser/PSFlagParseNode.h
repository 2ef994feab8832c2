// PSFlagParseNode: a flag (DISTINCT, ASC, NOT ...) and the construct it belongs to.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSFlagParseNode : public PSParseNode
    {
    public:
        PSFlagParseNode(PSNonTerminalType in_type, PSFlagType in_flag);
        PSFlagType GetFlagValue() const override { return m_flag; }
        quarn_wstring GetLogString() const override;
        PSNonTerminalType GetNonTerminalType() const override { return m_type; }
        /// The flag's SQL word; a flag without one fails with InvalidArgument.
        const quarn_wstring& ToString() const override;
        PSDataType GetDataType() const override { return PS_DT_FLAG; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        PSFlagType m_flag;
        PSNonTerminalType m_type;
    };
}
}
