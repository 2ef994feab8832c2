// AERowValueListBuilder: builds a row value constructor (a VALUES row, an
// operand of a comparison or of IN, a single value as a list of one) into a
// value list in a query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AERowValueListBuilder : public AEBuilderBaseT<AEValueList, Support::AutoPtr<AEValueList>>
    {
    public:
        explicit AERowValueListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope)) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
