// PSNullParseNode: the placeholder of an omitted optional part, so that children keep fixed
// positions.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSNullParseNode : public PSParseNode
    {
    public:
        PSNullParseNode() = default;
        quarn_wstring GetLogString() const override;
        const quarn_wstring& ToString() const override;
        PSDataType GetDataType() const override { return PS_DT_NULL; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;
    };
}
}
