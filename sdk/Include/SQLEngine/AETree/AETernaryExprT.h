// AETernaryExprT: node classes with three operands.
#pragma once

#include "SQLEngine/AETree/AEOperandsExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    // Names positions 0, 1 and 2 of AEOperandsExprT as the first, second and third operand, and
    // adds no storage. Getters give plain pointers for looking at an operand, while setters and
    // take methods use the pointer types the base stores.
    template <typename Base, typename First, typename Second, typename Third, typename FirstPtr, typename SecondPtr,
              typename ThirdPtr>
    class AETernaryExprT : public AEOperandsExprT<Base, FirstPtr, SecondPtr, ThirdPtr>
    {
        using Places = AEOperandsExprT<Base, FirstPtr, SecondPtr, ThirdPtr>;

    public:
        // A const node still hands out a non-const operand, so constness does not reach the
        // children.
        First* GetFirstOperand() const { return this->template Operand<0>(); }
        Second* GetSecondOperand() const { return this->template Operand<1>(); }
        Third* GetThirdOperand() const { return this->template Operand<2>(); }

        void SetFirstOperand(FirstPtr in_operand) { this->template SetOperandAt<0>(std::move(in_operand), "SetFirstOperand"); }
        void SetSecondOperand(SecondPtr in_operand) { this->template SetOperandAt<1>(std::move(in_operand), "SetSecondOperand"); }
        void SetThirdOperand(ThirdPtr in_operand) { this->template SetOperandAt<2>(std::move(in_operand), "SetThirdOperand"); }

        // The result has the stored pointer type, not a plain pointer, so the caller receives the
        // operand itself to keep or place elsewhere.
        FirstPtr TakeFirstOperand() { return this->template TakeOperandAt<0>("TakeFirstOperand"); }
        SecondPtr TakeSecondOperand() { return this->template TakeOperandAt<1>("TakeSecondOperand"); }
        ThirdPtr TakeThirdOperand() { return this->template TakeOperandAt<2>("TakeThirdOperand"); }

    protected:
        // Protected, so a node of this shape is built only through a subclass.
        AETernaryExprT(FirstPtr in_first, SecondPtr in_second, ThirdPtr in_third)
            : Places(std::move(in_first), std::move(in_second), std::move(in_third))
        {
        }

        AETernaryExprT(const AETernaryExprT& in_other) : Places(in_other) {}
    };
}
}
