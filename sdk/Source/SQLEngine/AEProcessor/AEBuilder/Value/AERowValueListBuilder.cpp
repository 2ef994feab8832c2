// AERowValueListBuilder: one value expression per element, in order.
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"

#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    // Fills a fresh AEValueList in m_nodePtr by running one value builder, bound to the current
    // query scope, over the children from first to last; a node without children gives an empty
    // list.
    void AERowValueListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_ROW_VALUE_LIST == in_node.GetNonTerminalType());
        m_nodePtr.Reset(new AEValueList());
        AEValueExprBuilder builder(GetQueryScope());
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            m_nodePtr->AddNode(builder.Build(in_node.GetChild(i)));
        }
    }
}
}
