// AEDmlStatementBuilder: builds DML statements (INSERT, UPDATE, DELETE, MERGE, UPSERT and their return escapes) into statements over the
// data engine that prepares them.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDmlStatementBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEDmlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
