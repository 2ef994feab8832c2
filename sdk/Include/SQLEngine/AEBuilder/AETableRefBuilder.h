// The builders of the table parts of a FROM clause and of DML targets: a table
// name becomes a table of the data source or a reference to a common table
// expression; a table reference becomes a table, a derived table, a PIVOT,
// UNPIVOT or joined table, with its correlation name and column aliases, and
// is registered with the query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;

    class AETableNameBuilder : public AEBuilderBaseT<AENamedRelationalExpr, Support::AutoPtr<AENamedRelationalExpr>>
    {
    public:
        /// With in_doNotAdd the table is not added to the scope (a correlation
        /// name follows, under which it is added later).  "InvalidArgument"
        /// for a null scope.
        AETableNameBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_doNotAdd);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        DSIExtDataEngineContext* m_context;
        bool m_doNotAdd;
    };

    class AETableRefBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AETableRefBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        void BuildTableReference(PSNonTerminalParseNode& in_node);
        void AddCorrName(PSParseNode* in_node);
    };

    /// The aliases of a column-name list, in order.
    std::vector<Support::quarn_wstring> GetRenamedColumnNames(PSParseNode* in_node);
}
}
