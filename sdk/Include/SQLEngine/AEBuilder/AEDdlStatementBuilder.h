// AEDdlStatementBuilder: builds DDL statements into statements over the
// data engine that prepares them.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDdlStatementBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEDdlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
