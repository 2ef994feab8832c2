// AEOperandsExprT: the fixed operand places of the three- and five-operand
// node templates. Like the binary template, the child count is the number of
// places also while an operand is taken out, and GetChild then answers null.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AETemplateChecks.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps a node's operands in a tuple and answers the child queries of AENode from it. The
    // constructor rejects a null operand, then makes the node the parent of each one; later a
    // subclass must empty a place with TakeOperandAt before it fills it with SetOperandAt. Index
    // packs turn a run-time index into compile-time tuple accesses.
    template <typename Base, typename... Ptrs>
    class AEOperandsExprT : public Base
    {
    public:
        quarn_uint32 GetChildCount() const override { return static_cast<quarn_uint32>(sizeof...(Ptrs)); }

        const AENode* GetChild(quarn_uint32 in_index) const override
        {
            return const_cast<AEOperandsExprT*>(this)->GetChild(in_index);
        }

        AENode* GetChild(quarn_uint32 in_index) override
        {
            if (in_index >= sizeof...(Ptrs))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            return ChildAt(in_index, std::index_sequence_for<Ptrs...>());
        }

        void CollectChildPointers(std::vector<AENode*>& io_pointers) override
        {
            for (quarn_uint32 i = 0; i < sizeof...(Ptrs); ++i)
            {
                // An operand taken out adds a null entry, so the entries added still line up with
                // the child indexes.
                io_pointers.push_back(GetChild(i));
            }
        }

    protected:
        explicit AEOperandsExprT(Ptrs... in_operands) : m_operands(std::move(in_operands)...)
        {
            if (HasEmptyPlace(std::index_sequence_for<Ptrs...>()))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            // Has to follow the null check, because ParentAll dereferences each operand.
            ParentAll(std::index_sequence_for<Ptrs...>());
        }

        /// Copies the base part only; the subclass clones the operands.
        AEOperandsExprT(const AEOperandsExprT& in_other) : Base(in_other) {}

        template <std::size_t I>
        auto* Operand() const
        {
            return detail::NodePtrGet(std::get<I>(m_operands));
        }

        // P must be the exact pointer type of place I, since AttachToPlace deduces it from both
        // the place and the child.
        template <std::size_t I, typename P>
        void SetOperandAt(P in_operand, const char* in_name)
        {
            detail::AttachToPlace(this, std::get<I>(m_operands), std::move(in_operand), in_name);
        }

        template <std::size_t I>
        auto TakeOperandAt(const char* in_name)
        {
            return detail::TakeFromPlace(std::get<I>(m_operands), in_name);
        }

        // Default-constructed, thus empty, in a copied node, so the subclass can fill each place
        // through SetOperandAt.
        std::tuple<Ptrs...> m_operands;

    private:
        template <std::size_t... I>
        AENode* ChildAt(quarn_uint32 in_index, std::index_sequence<I...>)
        {
            // With three operands and index 1, I = 0 yields false, I = 1 stores the operand and
            // yields true, and || skips I = 2. The true after the comma ends the search at an
            // empty place as well, leaving child null.
            AENode* child = nullptr;
            ((in_index == I ? (child = Operand<I>(), true) : false) || ...);
            return child;
        }

        template <std::size_t... I>
        bool HasEmptyPlace(std::index_sequence<I...>) const
        {
            return ((nullptr == Operand<I>()) || ...);
        }

        template <std::size_t... I>
        void ParentAll(std::index_sequence<I...>)
        {
            (Operand<I>()->SetParent(this), ...);
        }
    };
}
}
