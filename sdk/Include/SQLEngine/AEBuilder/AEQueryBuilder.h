// AEQueryBuilder: builds queries into statements over the
// data engine that prepares them.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEQueryBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEQueryBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
