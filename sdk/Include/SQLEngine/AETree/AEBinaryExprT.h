// AEBinaryExprT: node classes with a left and a right operand. The child count
// stays 2 while an operand is taken out; GetChild then answers null there.
//
// A family of binary nodes (the logical operators, the arithmetic ones) is
// copied with CopyOperandsOf: nested nodes of the same family are copied in
// a loop rather than by one Clone inside another, so a generated chain of ten
// thousand terms copies on any thread's stack. A logical or arithmetic chain
// is destroyed in a loop too (Support::ReleaseOperands).
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"
#include "Support/OperandRelease.h"

namespace Quarn
{
namespace SQLEngine
{
    class AERelationalExpr;

    template <typename Base, typename Left, typename Right, typename LeftPtr, typename RightPtr>
    class AEBinaryExprT : public Base
    {
    public:
        ~AEBinaryExprT() override
        {
            // A logical or arithmetic chain lets go of its operands in a loop;
            // the other families keep their members' order of destruction.
            if constexpr (std::is_same_v<Left, Base> && std::is_same_v<Right, Base> &&
                          !std::is_base_of_v<AERelationalExpr, Base>)
            {
                Support::ReleaseOperands(m_leftOperand, m_rightOperand);
            }
        }

        quarn_uint32 GetChildCount() const override { return 2; }

        const AENode* GetChild(quarn_uint32 in_index) const override
        {
            return const_cast<AEBinaryExprT*>(this)->GetChild(in_index);
        }

        AENode* GetChild(quarn_uint32 in_index) override
        {
            if (0 == in_index)
            {
                return detail::NodePtrGet(m_leftOperand);
            }
            if (1 == in_index)
            {
                return detail::NodePtrGet(m_rightOperand);
            }
            AE_TEMPLATE_INVALID_ARGUMENT();
        }

        void CollectChildPointers(std::vector<AENode*>& io_pointers) override
        {
            io_pointers.push_back(detail::NodePtrGet(m_leftOperand));
            io_pointers.push_back(detail::NodePtrGet(m_rightOperand));
        }

        Left* GetLeftOperand() const { return detail::NodePtrGet(m_leftOperand); }
        Right* GetRightOperand() const { return detail::NodePtrGet(m_rightOperand); }

        void SetLeftOperand(LeftPtr in_operand) { Set(m_leftOperand, std::move(in_operand), "SetLeftOperand"); }
        void SetRightOperand(RightPtr in_operand) { Set(m_rightOperand, std::move(in_operand), "SetRightOperand"); }
        LeftPtr TakeLeftOperand() { return Take(m_leftOperand, "TakeLeftOperand"); }
        RightPtr TakeRightOperand() { return Take(m_rightOperand, "TakeRightOperand"); }

    protected:
        AEBinaryExprT(LeftPtr in_left, RightPtr in_right)
            : m_leftOperand(std::move(in_left)), m_rightOperand(std::move(in_right))
        {
            if ((nullptr == detail::NodePtrGet(m_leftOperand)) || (nullptr == detail::NodePtrGet(m_rightOperand)))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            detail::NodePtrGet(m_leftOperand)->SetParent(this);
            detail::NodePtrGet(m_rightOperand)->SetParent(this);
        }

        /// Copies the base part only; the subclass clones the operands.
        AEBinaryExprT(const AEBinaryExprT& in_other) : Base(in_other) {}

        /// For the copy constructor of TFamily (a class derived from this
        /// one): true when the copy is one step of CopyOperandsOf, which
        /// fills its operands itself; the request is consumed.
        static bool TakeOperandlessCopyRequest()
        {
            const bool requested = s_operandlessCopy;
            s_operandlessCopy = false;
            return requested;
        }

        /// Fills the operands of this copy of in_other (made without them),
        /// going down nested TFamily nodes with a list instead of recursion.
        template <typename TFamily>
        void CopyOperandsOf(const TFamily& in_other)
        {
            std::vector<std::pair<const TFamily*, TFamily*>> pending{{&in_other, static_cast<TFamily*>(this)}};
            while (!pending.empty())
            {
                const auto [source, copy] = pending.back();
                pending.pop_back();
                copy->m_leftOperand = CopyOperand<TFamily, LeftPtr>(source->GetLeftOperand(), pending);
                detail::NodePtrGet(copy->m_leftOperand)->SetParent(copy);
                copy->m_rightOperand = CopyOperand<TFamily, RightPtr>(source->GetRightOperand(), pending);
                detail::NodePtrGet(copy->m_rightOperand)->SetParent(copy);
            }
        }

        LeftPtr m_leftOperand;
        RightPtr m_rightOperand;

    private:
        /// A node of the family is copied without its operands and queued;
        /// any other operand is cloned whole.
        template <typename TFamily, typename P, typename TOperand>
        static P CopyOperand(const TOperand* in_operand, std::vector<std::pair<const TFamily*, TFamily*>>& io_pending)
        {
            const TFamily* nested = dynamic_cast<const TFamily*>(in_operand);
            if (nullptr == nested)
            {
                return P(in_operand->Clone());
            }
            s_operandlessCopy = true;
            P copy;
            try
            {
                copy = P(nested->Clone());
            }
            catch (...)
            {
                s_operandlessCopy = false;
                throw;
            }
            s_operandlessCopy = false;
            io_pending.emplace_back(nested, dynamic_cast<TFamily*>(detail::NodePtrGet(copy)));
            return copy;
        }

        static inline thread_local bool s_operandlessCopy = false;

        template <typename P>
        void Set(P& io_slot, P in_operand, const char* in_name)
        {
            detail::AttachToPlace(this, io_slot, std::move(in_operand), in_name);
        }

        template <typename P>
        P Take(P& io_slot, const char* in_name)
        {
            return detail::TakeFromPlace(io_slot, in_name);
        }
    };
}
}
