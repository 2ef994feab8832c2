// AENodeListT: node classes holding an ordered list of children.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"
#include "Support/AutoPtr.h"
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
            const quarn_uint32 position = static_cast<quarn_uint32>(m_nodes.size());
            if (m_identityIndex)
            {
                m_identityIndex->emplace(detail::NodePtrGet(in_node), position);
            }
            m_nodes.push_back(std::move(in_node));
            ++m_changes;
            return position;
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
            ++m_changes;
            if (m_identityIndex)
            {
                auto found = m_identityIndex->find(detail::NodePtrGet(old));
                if ((m_identityIndex->end() != found) && (in_index == found->second))
                {
                    m_identityIndex->erase(found);
                }
                auto entry = m_identityIndex->emplace(detail::NodePtrGet(m_nodes[in_index]), in_index);
                if (!entry.second && (entry.first->second > in_index))
                {
                    entry.first->second = in_index;
                }
            }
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

        /// The position of the element that is the node itself (pointer
        /// identity, never structure). The first search builds an index of
        /// the list, which additions and replacements keep, so replacing
        /// every element of a long list one by one stays linear.
        bool FindNodeByIdentity(const AENode* in_node, quarn_uint32& out_pos) const
        {
            QUARN_ASSERT(in_node);
            if (m_identityIndex)
            {
                auto found = m_identityIndex->find(in_node);
                if ((m_identityIndex->end() != found) && (found->second < m_nodes.size()) &&
                    (detail::NodePtrGet(m_nodes[found->second]) == in_node))
                {
                    out_pos = found->second;
                    return true;
                }
            }
            // No index yet, or one that a subclass's own change to the
            // elements left behind: rebuild it from the list.
            m_identityIndex = Support::MakeAutoPtr<std::unordered_map<const AENode*, quarn_uint32>>();
            m_identityIndex->reserve(m_nodes.size());
            for (quarn_uint32 i = 0; i < m_nodes.size(); ++i)
            {
                m_identityIndex->emplace(detail::NodePtrGet(m_nodes[i]), i);
            }
            auto found = m_identityIndex->find(in_node);
            if (m_identityIndex->end() == found)
            {
                return false;
            }
            out_pos = found->second;
            return true;
        }

        /// Grows with every addition and replacement, so that what a caller
        /// worked out from the elements can be kept while it stays the same.
        quarn_uint64 GetChangeCount() const { return m_changes; }

    protected:
        AENodeListT() = default;

        /// Copies the base part only; the subclass clones the elements.
        AENodeListT(const AENodeListT& in_other) : Base(in_other) {}

        std::vector<Ptr> m_nodes;

    private:
        mutable Support::AutoPtr<std::unordered_map<const AENode*, quarn_uint32>> m_identityIndex;
        quarn_uint64 m_changes = 0;
    };
}
}
