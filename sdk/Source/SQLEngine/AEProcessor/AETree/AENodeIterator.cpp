// AENodeIterator: the direct children of one node.
#include "SQLEngine/AETree/AENodeIterator.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    AENodeIterator::AENodeIterator(AENode* in_node) : m_node(in_node)
    {
        if (nullptr == m_node)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    bool AENodeIterator::HasMore() const
    {
        return m_index < m_node->GetChildCount();
    }

    // Loop on HasMore and not on the result: an operand taken out leaves a null child, which comes
    // back like any other, with further children possibly behind it.
    AENode* AENodeIterator::GetNext()
    {
        if (!HasMore())
        {
            QR_THROW_INVALID_OPERATION("GetNext");
        }
        // The index moves on before GetChild runs.
        return m_node->GetChild(m_index++);
    }
}
}
