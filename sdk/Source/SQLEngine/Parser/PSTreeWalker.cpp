// The pre-order walk's next step, with its explicit stack.
#include "SQLEngine/Parser/PSTreeWalker.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
PSTreeWalker::PSTreeWalker(PSParseNode* in_startNode) : m_nextNode(in_startNode)
{
    if (nullptr == in_startNode)
    {
        QR_THROW_INVALID_ARGUMENT();
    }
}

PSParseNode* PSTreeWalker::GetNext()
{
    if (nullptr == m_nextNode)
    {
        QR_THROW_INVALID_OPERATION("GetNext");
    }
    PSParseNode* result = m_nextNode;
    if (0 < result->GetChildCount())
    {
        m_stack.emplace_back(result);
    }
    // The successor is found before the current node is returned. In A(B(C), D), returning C finds
    // B spent, pops it and takes D from A. When the stack runs empty, m_nextNode stays null and
    // one more call throws.
    m_nextNode = nullptr;
    while (!m_stack.empty())
    {
        if (m_stack.back().HasMore())
        {
            m_nextNode = m_stack.back().GetNext();
            break;
        }
        m_stack.pop_back();
    }
    return result;
}
}
}
