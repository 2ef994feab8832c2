// ETTreeWalker and ETTreeLogVisitor: the pre-order walk keeps one child
// iterator per open level, so a deep tree costs no recursion.
#include "SQLEngine/ETree/ETTreeWalker.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace SQLEngine
{
    // Hands out the nodes of a tree in pre-order and formats them for the log. m_current is the
    // node the next GetNext will return, found in advance, and m_stack holds the child iterators
    // of its ancestors. A null m_current means that the walk is over.
    ETTreeWalker::ETTreeWalker(ETNode* in_root) : m_current(in_root)
    {
        if (nullptr == in_root)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_uint32 ETTreeWalker::GetNextLevel() const
    {
        if (nullptr == m_current)
        {
            QR_THROW_INVALID_OPERATION("GetNextLevel");
        }
        // One iterator is open per ancestor of m_current, so the root is at level 0, its children
        // at 1 and theirs at 2.
        return static_cast<quarn_uint32>(m_stack.size());
    }

    ETNode* ETTreeWalker::GetNext()
    {
        if (nullptr == m_current)
        {
            QR_THROW_INVALID_OPERATION("GetNext");
        }
        ETNode* answer = m_current;
        if (0 < answer->GetChildCount())
        {
            m_stack.emplace_back(answer);
        }
        // Stays null if no open level has a child left; a further GetNext or GetNextLevel then
        // throws.
        m_current = nullptr;
        while (!m_stack.empty())
        {
            if (m_stack.back().HasMore())
            {
                m_current = m_stack.back().GetNext();
                break;
            }
            m_stack.pop_back();
        }
        return answer;
    }

    void ETTreeLogVisitor::DefaultVisit(ETNode* in_node)
    {
        QUARN_ASSERT(in_node);
        std::string text(static_cast<size_t>(m_depth) * 4, ' ');
        Support::quarn_string narrow;
        in_node->GetLogString().GetAsAnsiStringInAppEncoding(narrow);
        text += narrow;
        // The node's text is passed as an argument, not as the format, so a percent sign in it is
        // printed as it stands.
        QUARN_LOG_DEBUG(m_log, "Quarn::SQLEngine", "ETTreeLogVisitor", "DefaultVisit", "%s (Node=%p)", text.c_str(),
                        static_cast<const void*>(in_node));
    }
}
}
