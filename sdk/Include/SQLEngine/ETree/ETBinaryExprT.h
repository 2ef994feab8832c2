// ETBinaryExprT: the base of every execution-tree node over two operands (the
// comparisons, LIKE, AND and OR, the arithmetic operators, and the predicates
// over a value and a sub-query). The holders say how each operand is kept:
// Support::SharedPtr for shared value nodes, Support::AutoPtr for owned ones.
#pragma once

#include <type_traits>
#include <utility>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/OperandRelease.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRelationalExpr;

    template <typename Base, typename LeftT, typename RightT, typename LeftHolder, typename RightHolder = LeftHolder>
    class ETBinaryExprT : public Base
    {
    public:
        /// A null operand throws the invalid-argument error; an operand
        /// given is then released again, so nothing leaks.
        ETBinaryExprT(LeftHolder in_leftOperand, RightHolder in_rightOperand) :
            m_leftOperand(std::move(in_leftOperand)), m_rightOperand(std::move(in_rightOperand))
        {
            if (m_leftOperand.IsNull() || m_rightOperand.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }

        /// A logical or arithmetic chain lets go of its operands in a loop, so
        /// ten thousand operators are destroyed on any thread's stack; the
        /// other families free their members in reverse order, the right
        /// operand and then the left.
        ~ETBinaryExprT() override
        {
            if constexpr (std::is_same_v<LeftT, Base> && std::is_same_v<RightT, Base> &&
                          !std::is_base_of_v<ETRelationalExpr, Base>)
            {
                Support::ReleaseOperands(m_leftOperand, m_rightOperand);
            }
        }

        quarn_size_t GetChildCount() const override { return 2; }

        /// 0 the left operand, 1 the right one, as plain pointers; any other
        /// index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override
        {
            if (0 == in_index)
            {
                return m_leftOperand.Get();
            }
            if (1 == in_index)
            {
                return m_rightOperand.Get();
            }
            QR_THROW_INVALID_ARGUMENT();
        }

        LeftT* GetLeftOperand() const { return m_leftOperand.Get(); }
        RightT* GetRightOperand() const { return m_rightOperand.Get(); }

    protected:
        LeftHolder m_leftOperand;
        RightHolder m_rightOperand;
    };
}
}
