// AERelationalExprBuilder: builds query expressions (query blocks, set operations, sorted selects, WITH clauses, native queries) into relational
// expressions in a query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AERelationalExprBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// With in_newScope the query gets a child scope of its own.
        AERelationalExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_newScope)
            : AEBuilderBaseT(std::move(in_queryScope)), m_newScope(in_newScope)
        {
        }

        /// The query's rows are only tested for existence (EXISTS): a query
        /// block built directly here in a scope of its own is told so.
        void SetRowsTestedForExistenceOnly() { m_rowsTestedForExistenceOnly = true; }

        /// Whether the built query refers to columns of enclosing scopes.
        bool IsCorrelated() const { return m_isCorrelated; }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildSelectStatement(PSNonTerminalParseNode& in_node);
        void BuildSortedSelectStatement(PSNonTerminalParseNode& in_node);
        void BuildNativeQuery(PSNonTerminalParseNode& in_node);
        void BuildCommonTableExprScope(PSNonTerminalParseNode& in_node);

        /// The scope of the query built directly here: a child scope with the
        /// new-scope flag, else the builder's own.
        Support::SharedPtr<AEQueryScope> ScopeForQuery() const;

        bool m_newScope;
        bool m_isCorrelated = false;
        bool m_rowsTestedForExistenceOnly = false;
    };
}
}
