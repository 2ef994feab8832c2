// AEInsertionTableBuilder: one row value list per VALUES row.
#include "SQLEngine/AEBuilder/AEInsertionTableBuilder.h"

#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Builds the table of a VALUES clause by turning each child of the parse node into a row value
    // list and handing the rows, with the column descriptions given here, to one AEInsertionTable.
    // The descriptions are owned by the builder until then, so one builder can produce one table.
    AEInsertionTableBuilder::AEInsertionTableBuilder(Support::SharedPtr<AEQueryScope> in_queryScope,
                                                     Support::AutoPtr<DSI::IColumns> in_columns)
        : AEBuilderBaseT(std::move(in_queryScope)), m_columns(std::move(in_columns))
    {
    }

    void AEInsertionTableBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_TABLE_VALUE_LIST == in_node.GetNonTerminalType());
        if (m_columns.IsNull())
        {
            // The descriptions went to an earlier build.
            QR_THROW_INVALID_OPERATION("VisitNonTerminalParseNode");
        }
        std::vector<Support::AutoPtr<AEValueList>> rows;
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            AERowValueListBuilder builder(GetQueryScope());
            // Rows keep their written order; a node without children gives an empty vector, which
            // is not refused here.
            rows.push_back(builder.Build(in_node.GetChild(i)));
        }
        // Empties m_columns, which is what the check at the top detects on a second build.
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(new AEInsertionTable(std::move(m_columns), rows));
    }
}
}
