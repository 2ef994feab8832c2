// ETUnaryExprT: the base of every execution-tree node over one value or
// condition operand (NOT, the negation, the conversion node, the one-argument
// functions, EXISTS). Open, Close, Reset, IsOpen and IsConstant pass to the
// operand (a relational operand, which opens with a context, is opened by the
// derived node);
// the holder is Support::SharedPtr for a shared value node, Support::AutoPtr
// for an owned one.
#pragma once

#include <utility>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename Base, typename OperandT, typename Holder>
    class ETUnaryExprT : public Base
    {
    public:
        /// A null operand throws the invalid-argument error.
        explicit ETUnaryExprT(Holder in_operand) : m_operand(std::move(in_operand))
        {
            if (m_operand.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }

        ~ETUnaryExprT() override = default;

        quarn_size_t GetChildCount() const override { return 1; }

        /// 0 the operand; any other index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override
        {
            if (0 != in_index)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            return m_operand.Get();
        }

        void Open() override { if constexpr (requires(OperandT* p) { p->Open(); }) { m_operand->Open(); } }
        void Close() override { m_operand->Close(); }
        void Reset() override { m_operand->Reset(); }
        bool IsOpen() const override { return m_operand->IsOpen(); }
        bool IsConstant() const override { return m_operand->IsConstant(); }

        OperandT* GetOperand() const { return m_operand.Get(); }

    protected:
        Holder m_operand;
    };
}
}
