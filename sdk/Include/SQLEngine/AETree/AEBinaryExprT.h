// AEBinaryExprT: node classes with a left and a right operand. The child count
// stays 2 while an operand is taken out; GetChild then answers null there.
#pragma once

#include <utility>
#include <vector>

#include "SQLEngine/AETree/AENodePtr.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename Base, typename Left, typename Right, typename LeftPtr, typename RightPtr>
    class AEBinaryExprT : public Base
    {
    public:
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

        LeftPtr m_leftOperand;
        RightPtr m_rightOperand;

    private:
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
