// ETTreeWalker: every node of an execution tree in pre-order, depth first,
// children in child order, with the depth of each node. ETTreeLogVisitor:
// writes one debug line per node, indented four spaces per level.
#pragma once

#include <deque>

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace SQLEngine
{
    class ETTreeWalker
    {
    public:
        /// A null root throws the invalid-argument error.
        explicit ETTreeWalker(ETNode* in_root);

        bool HasMore() const { return nullptr != m_current; }

        /// The depth of the node GetNext returns next (the root has 0);
        /// after the walk throws "GetNextLevel".
        quarn_uint32 GetNextLevel() const;

        /// After the walk throws "GetNext".
        ETNode* GetNext();

    private:
        /// One iterator per open level, not one per node.
        std::deque<ETNodeIterator> m_stack;
        ETNode* m_current;
    };

    class ETTreeLogVisitor : public ETNodeVisitor
    {
    public:
        /// The logger is borrowed.
        explicit ETTreeLogVisitor(Support::ILogger* in_log) : m_log(in_log), m_depth(0) {}

        void SetDepth(quarn_uint32 in_depth) { m_depth = in_depth; }

        /// Writes the indented log string and the node's address at debug level.
        void DefaultVisit(ETNode* in_node) override;

    private:
        Support::ILogger* m_log;
        quarn_uint32 m_depth;
    };
}
}
