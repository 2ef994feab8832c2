// AEUnaryExprT: node classes with one operand. The child count stays 1 while
// the operand is taken out; GetChild then answers null.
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
    template <typename Base, typename Operand, typename Ptr>
    class AEUnaryExprT : public Base
    {
    public:
        quarn_uint32 GetChildCount() const override { return 1; }

        const AENode* GetChild(quarn_uint32 in_index) const override
        {
            if (0 != in_index)
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            return detail::NodePtrGet(m_operand);
        }

        AENode* GetChild(quarn_uint32 in_index) override
        {
            if (0 != in_index)
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            return detail::NodePtrGet(m_operand);
        }

        void CollectChildPointers(std::vector<AENode*>& io_pointers) override
        {
            io_pointers.push_back(detail::NodePtrGet(m_operand));
        }

        Operand* GetOperand() const { return detail::NodePtrGet(m_operand); }

        virtual void SetOperand(Ptr in_operand) { detail::AttachToPlace(this, m_operand, std::move(in_operand), "SetOperand"); }

        virtual Ptr TakeOperand() { return detail::TakeFromPlace(m_operand, "TakeOperand"); }

        /// Takes the operand out, installs the new one and hands the old one
        /// out; an empty place refuses before anything changes. Classes whose
        /// other members depend on the operand override this one.
        virtual Ptr ReplaceNode(Ptr in_operand)
        {
            Ptr old = TakeOperand();
            SetOperand(std::move(in_operand));
            return old;
        }

        /// The same operation as ReplaceNode, under the name the relational
        /// rewrites use.
        Ptr ReplaceOperand(Ptr in_operand) { return ReplaceNode(std::move(in_operand)); }

    protected:
        /// An empty place, for nodes that attach their operand later.
        AEUnaryExprT() = default;

        explicit AEUnaryExprT(Ptr in_operand) : m_operand(std::move(in_operand))
        {
            if (nullptr == detail::NodePtrGet(m_operand))
            {
                AE_TEMPLATE_INVALID_ARGUMENT();
            }
            detail::NodePtrGet(m_operand)->SetParent(this);
        }

        /// Copies the base part only; the subclass clones the operand.
        AEUnaryExprT(const AEUnaryExprT& in_other) : Base(in_other) {}

        Ptr m_operand;
    };
}
}
