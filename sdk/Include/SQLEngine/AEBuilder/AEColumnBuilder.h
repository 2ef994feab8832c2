// AEColumnBuilder: a column reference of the parse tree (a bare identifier or
// a qualified reference) becomes a column node bound to the table and column
// its query scope resolves it to.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;

    class AEColumnBuilder : public AEBuilderBaseT<AEColumn, Support::SharedPtr<AEColumn>>
    {
    public:
        explicit AEColumnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(std::move(in_queryScope)) {}

        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override;
        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

        /// The four parts of a column reference, catalog and schema adjusted
        /// to what the connection supports (no default catalog is filled in).
        static void GetQualifiedColumnName(DSIExtDataEngineContext* in_context, PSParseNode* in_node,
                                           AEQColumnName& out_name);

    private:
        void Resolve(const AEQColumnName& in_name);
    };
}
}
