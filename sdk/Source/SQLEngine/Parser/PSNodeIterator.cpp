// The child iterator's walk over one node.
#include "SQLEngine/Parser/PSNodeIterator.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
// Walks the children of one borrowed node in index order. The child count is read afresh at each
// step, so children appended during the walk are visited too.
PSNodeIterator::PSNodeIterator(PSParseNode* in_node) : m_index(0), m_node(in_node)
{
    if (nullptr == in_node)
    {
        QR_THROW_INVALID_ARGUMENT();
    }
}

bool PSNodeIterator::HasMore() const
{
    return m_index < m_node->GetChildCount();
}

PSParseNode* PSNodeIterator::GetNext()
{
    if (!HasMore())
    {
        QR_THROW_INVALID_OPERATION("GetNext");
    }
    return m_node->GetChild(m_index++);
}
}
}
