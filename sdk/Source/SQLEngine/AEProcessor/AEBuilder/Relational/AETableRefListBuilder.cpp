// AETableRefListBuilder: FROM A, B, C becomes ((A cross B) cross C).
#include "SQLEngine/AEBuilder/AETableRefListBuilder.h"

#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    AETableRefListBuilder::AETableRefListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope) : AEBuilderBaseT(in_queryScope)
    {
        if (in_queryScope.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AETableRefListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_TABLE_REFERENCE_LIST == in_node.GetNonTerminalType());
        // An empty list would leave no relation to return, so it is refused before the loop.
        if (0 == in_node.GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // One builder and one scope serve the whole list, so the tables are registered from left
        // to right.
        AETableRefBuilder builder(GetQueryScope());
        Support::AutoPtr<AERelationalExpr> result;
        for (quarn_uint32 i = 0; i < in_node.GetChildCount(); ++i)
        {
            Support::AutoPtr<AERelationalExpr> reference = builder.Build(in_node.GetChild(i));
            QUARN_ASSERT(!reference.IsNull());
            // The first reference becomes the result as it is, so a list of one yields no join.
            // From the second on, a cross join takes the result so far as its left side and the
            // new reference as its right.
            if (result.IsNull())
            {
                result = std::move(reference);
            }
            else
            {
                result = Support::AutoPtr<AERelationalExpr>(new AECrossJoin(std::move(result), std::move(reference)));
            }
        }
        m_nodePtr = std::move(result);
    }
}
}
