// AEInsertionTableBuilder: the VALUES rows of an INSERT become an insertion
// table over the columns the rows go into.
#pragma once

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEInsertionTableBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// Owns the column descriptions until the build hands them to the node.
        AEInsertionTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, Support::AutoPtr<DSI::IColumns> in_columns);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        Support::AutoPtr<DSI::IColumns> m_columns;
    };
}
}
