// AENativeValueExprBuilder: builds a native value (text in the data source's
// own language with a declared result column) into a native value node over
// the data engine's native object.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AENativeValueExprBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
    {
    public:
        explicit AENativeValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
            : AEBuilderBaseT(std::move(in_queryScope))
        {
        }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildNativeValueExpr(PSNonTerminalParseNode& in_node);
    };
}
}
