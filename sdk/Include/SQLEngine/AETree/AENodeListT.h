// AENodeListT: node classes holding an ordered list of children.
#pragma once

#include <utility>
#include <vector>

#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename Base, typename T, typename Ptr>
    class AENodeListT : public Base
    {
    public:
        quarn_uint32 GetChildCount() const override { return static_cast<quarn_uint32>(m_nodes.size()); }

        const AENode* GetChild(quarn_uint32 in_index) const override
        {
            return const_cast<AENodeListT*>(this)->GetChild(in_index);
        }

        AENode* GetChild(quarn_uint32 in_index) override
        {
            if (in_index >= m_nodes.size())
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            return detail::NodePtrGet(m_nodes[in_index]);
        }

        void CollectChildPointers(std::vector<AENode*>& io_pointers) override
        {
            for (const Ptr& node : m_nodes)
            {
                io_pointers.push_back(detail::NodePtrGet(node));
            }
        }

        /// Appends the node and answers its position.
        quarn_uint32 AddNode(Ptr in_node)
        {
            if (nullptr == detail::NodePtrGet(in_node))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            detail::NodePtrGet(in_node)->SetParent(this);
            m_nodes.push_back(std::move(in_node));
            return static_cast<quarn_uint32>(m_nodes.size() - 1);
        }

        /// Puts the node at the position and hands the old one out.
        Ptr ReplaceNode(quarn_uint32 in_index, Ptr in_node)
        {
            if ((nullptr == detail::NodePtrGet(in_node)) || (in_index >= m_nodes.size()))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            detail::NodePtrGet(in_node)->SetParent(this);
            Ptr old(std::move(m_nodes[in_index]));
            m_nodes[in_index] = std::move(in_node);
            return old;
        }

        /// The first position in [in_startPos, in_endPos) whose element is
        /// equivalent to the node sought (structurally, not by identity).
        bool FindNode(const AENode* in_node, quarn_uint32 in_startPos, quarn_uint32 in_endPos, quarn_uint32& out_pos) const
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(in_endPos <= m_nodes.size());
            for (quarn_uint32 i = in_startPos; i < in_endPos; ++i)
            {
                if (detail::NodePtrGet(m_nodes[i])->IsEquivalent(in_node))
                {
                    out_pos = i;
                    return true;
                }
            }
            return false;
        }

    protected:
        AENodeListT() = default;

        /// Copies the base part only; the subclass clones the elements.
        AENodeListT(const AENodeListT& in_other) : Base(in_other) {}

        std::vector<Ptr> m_nodes;
    };
}
}
