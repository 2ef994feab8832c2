// PSParameterParseNode: the n-th ? marker of a statement (counted from 1), or an argument left out
// of a procedure call (index 0xFFFF, default).
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParameterParseNode : public PSParseNode
    {
    public:
        PSParameterParseNode(quarn_uint16 in_index, bool in_isDefault);
        quarn_wstring GetLogString() const override;
        const quarn_wstring& ToString() const override;
        virtual quarn_uint16 GetParameterIndex() const { return m_index; }
        virtual bool IsDefault() const { return m_isDefault; }
        PSDataType GetDataType() const override { return PS_DT_PARAMETER; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        quarn_uint16 m_index;
        bool m_isDefault;
    };
}
}
