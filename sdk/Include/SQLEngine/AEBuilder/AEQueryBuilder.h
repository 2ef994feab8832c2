// AEQueryBuilder: builds queries into statements over the
// data engine that prepares them.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEQueryBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEQueryBuilder(DSIExtDataSource* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// A query under ORDER BY: the ORDER BY is recorded in io_queryScope,
        /// which the query block below uses itself, and the result
        /// is the sort (or the top-N sort with the query's TOP or LIMIT) over
        /// the query.
        static Support::AutoPtr<AERelationalExpr> BuildTopLevelSelectStatement(PSParseNode* in_node,
                                                                               Support::SharedPtr<AEQueryScope>& io_queryScope);
    };
}
}
