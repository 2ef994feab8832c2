// AETreeWalker: the pre-order walk with its own stack of child iterators.
#include "SQLEngine/AETree/AETreeWalker.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // The root is the first node returned, at level 0, as the stack is still empty.
    AETreeWalker::AETreeWalker(AENode* in_root) : m_nextNode(in_root)
    {
        if (nullptr == in_root)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Works one node ahead. The node's child iterator must be pushed before FindNext, so that
    // children precede siblings: R with children A(B) and C gives R, A, B, C.
    AENode* AETreeWalker::GetNext()
    {
        if (nullptr == m_nextNode)
        {
            QR_THROW_INVALID_OPERATION("GetNext");
        }
        m_currentNode = m_nextNode;
        if (0 != m_currentNode->GetChildCount())
        {
            m_iteratorStack.push_back(m_currentNode->GetChildIterator());
        }
        FindNext();
        return m_currentNode;
    }

    // Each iterator on the stack belongs to an ancestor of the next node, so the stack's size is
    // its depth.
    quarn_uint32 AETreeWalker::GetNextLevel() const
    {
        if (nullptr == m_nextNode)
        {
            QR_THROW_INVALID_OPERATION("GetNextLevel");
        }
        return static_cast<quarn_uint32>(m_iteratorStack.size());
    }

    // Since the walk is one node ahead, the first child may already be chosen. Dropping the
    // iterator and then searching again passes over it. For a leaf nothing changes.
    void AETreeWalker::SkipCurSubTree()
    {
        if (nullptr == m_currentNode)
        {
            QR_THROW_INVALID_OPERATION("SkipCurSubTree");
        }
        if (!m_iteratorStack.empty() && (m_iteratorStack.back().GetNode() == m_currentNode))
        {
            m_iteratorStack.pop_back();
        }
        if ((nullptr != m_nextNode) && (m_nextNode->GetParent() == m_currentNode))
        {
            FindNext();
        }
    }

    void AETreeWalker::FindNext()
    {
        m_nextNode = nullptr;
        while (!m_iteratorStack.empty())
        {
            AENodeIterator& top = m_iteratorStack.back();
            if (top.HasMore())
            {
                AENode* child = top.GetNext();
                // Null children are passed over.
                if (nullptr != child)
                {
                    m_nextNode = child;
                    return;
                }
            }
            else
            {
                m_iteratorStack.pop_back();
            }
        }
    }
}
}
