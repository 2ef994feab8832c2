// AETableRefListBuilder: the comma-separated table references of a FROM
// clause become one relational expression, a left-deep chain of cross joins
// in the order written; each reference is registered with the query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETableRefListBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
