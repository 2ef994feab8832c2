// The algebra builder's entry: the algebraic statement of a parse tree, built
// with the data engine that prepares it, and the statement builder that
// dispatches a statement node by its kind to the builder of its family.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"

#include <memory>

namespace Quarn
{
namespace SQLEngine
{
    class AEQueryScope;
    class AEStatement;
    class DSIExtDataSource;
    class PSParseNode;

    /// The statement of the parse tree's root; raises the builder's errors,
    /// or "SqlEngineStageNotAvailable" where the builder is not part of the
    /// build.
    std::shared_ptr<AEStatement> BuildAEStatement(PSParseNode* in_root, DSIExtDataSource* in_dataEngine);

    class AEStatementBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEStatementBuilder(DSIExtDataSource* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// Gives every unnamed result column of the set operations of the
        /// statement the scope's next generated name (EXPR_1, EXPR_2, ...), as
        /// name and label.
        static void NameUnnamedSetOperationColumns(AEStatement* in_statement, AEQueryScope& in_scope);

    private:
        void BuildDdl(PSNonTerminalParseNode& in_node);
        void BuildDml(PSNonTerminalParseNode& in_node);
        void BuildQuery(PSNonTerminalParseNode& in_node);
        void BuildProcedure(PSNonTerminalParseNode& in_node);
        void BuildTableValueListQuery(PSNonTerminalParseNode& in_node);
    };
}
}
