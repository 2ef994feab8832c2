// ETRelationalExpr: the base of the relational operators: the refusing
// downcasts, the row limit a parent passes down, moves that honour the cancel
// flag and the listeners told when a cached subtree must be read again.
#include "SQLEngine/ETree/ETRelationalExpr.h"

#include "SQLEngine/ETree/ETNode.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

#include <algorithm>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Supplies what the relational operators share. Move wraps the operator's own DoMove and
    // afterwards marks the registered listeners invalid, while TryDisableCaching and MarkSubtree
    // carry a request down the tree. The column getters and downcasts throw here, so an operator
    // that supports one has to override it.
    quarn_uint64 ETRelationalExpr::Context::GetRowLimit() const
    {
        // Asking for a limit that was not set is a caller's error; it is not answered with zero or
        // with a value meaning unlimited.
        if (!m_hasRowLimit)
        {
            QR_THROW_INVALID_OPERATION("GetRowLimit");
        }
        return m_rowLimit;
    }

    // The base has nothing to disable in itself and only passes the request to its relational
    // children. Value children are skipped, so a relational node beneath one of them is not
    // reached from here.
    void ETRelationalExpr::TryDisableCaching()
    {
        const quarn_size_t count = GetChildCount();
        for (quarn_size_t i = 0; i < count; ++i)
        {
            ETNode* child = GetChild(i);
            if ((nullptr != child) && child->IsRelationalExpr())
            {
                static_cast<ETRelationalExpr*>(child)->TryDisableCaching();
            }
        }
    }

    // Throws where a null might be expected, so callers must know the node's kind before they ask.
    ETTable* ETRelationalExpr::GetAsTable() { QR_THROW_INVALID_OPERATION("GetAsTable"); }
    ETUpdatableRelationalExpr* ETRelationalExpr::GetAsUpdatableRelationalExpr()
    {
        QR_THROW_INVALID_OPERATION("GetAsUpdatableRelationalExpr");
    }
    ETJoin* ETRelationalExpr::GetAsJoin() { QR_THROW_INVALID_OPERATION("GetAsJoin"); }
    DSI::IColumn* ETRelationalExpr::GetColumn(quarn_uint16) { QR_THROW_INVALID_OPERATION("GetColumn"); }
    DSI::IColumns* ETRelationalExpr::GetColumns() { QR_THROW_INVALID_OPERATION("GetColumns"); }

    // Answers by node type alone: the listed join kinds give true and everything else false, so a
    // new join kind gives false until it is listed.
    bool ETRelationalExpr::DescribesColumns() const
    {
        switch (GetNodeType())
        {
            case ET_NT_JOIN_FIRST_KIND:
            case ET_NT_JOIN_SECOND_KIND:
            case ET_NT_JOIN_THIRD_KIND:
            case ET_NT_JOIN_FOURTH_KIND:
            case ET_NT_JOIN_FIFTH_KIND:
            case ET_NT_JOIN_SIXTH_KIND:
            case ET_NT_JOIN_SEVENTH_KIND:
            case ET_NT_JOIN_EIGHTH_KIND:
                return true;
            default:
                break;
        }
        return false;
    }

    void ETRelationalExpr::MarkSubtree()
    {
        // A marked node was reached by an earlier walk that also covered what lay below it, so the
        // walk is not repeated. Nodes attached below it since then stay unmarked.
        if (m_isMarked)
        {
            return;
        }
        // Pre-order over the subtree, this node first; an explicit stack so a
        // deep tree costs no native stack.
        std::vector<ETNodeIterator> pending;
        m_isMarked = true;
        pending.push_back(GetChildIterator());
        while (!pending.empty())
        {
            // This level is finished; the walk resumes with the parent's iterator, which kept its
            // place.
            if (!pending.back().HasMore())
            {
                pending.pop_back();
                continue;
            }
            ETNode* child = pending.back().GetNext();
            if (nullptr == child)
            {
                continue;
            }
            // Value nodes carry no mark but are still descended into below, so that relational
            // nodes underneath them are marked too.
            if (child->IsRelationalExpr())
            {
                static_cast<ETRelationalExpr*>(child)->m_isMarked = true;
            }
            pending.push_back(child->GetChildIterator());
        }
    }

    bool ETRelationalExpr::Move(const ETMoveRequest& in_request)
    {
        const bool moved = DoMove(in_request);
        // Listeners are told after the move whether or not it found a row. If DoMove throws, they
        // are not told.
        if (!m_listeners.empty())
        {
            NotifyCacheInvalidationListeners();
        }
        return moved;
    }

    void ETRelationalExpr::RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener)
    {
        if (nullptr == in_listener)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A listener registered twice is kept once. The pointers are borrowed, so a listener must
        // outlive the moves of this node.
        if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), in_listener))
        {
            m_listeners.push_back(in_listener);
        }
    }

    void ETRelationalExpr::NotifyCacheInvalidationListeners()
    {
        for (ETCacheInvalidationListener* listener : m_listeners)
        {
            QUARN_ASSERT(listener);
            listener->SetInvalid(true);
        }
    }
}
}
