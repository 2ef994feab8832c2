// AEQuinaryExprT: node classes with five operands.
#pragma once

#include "SQLEngine/AETree/AEOperandsExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    // Gives the five positions held by AEOperandsExprT names and plain pointer types. Each operand
    // has two template types: the class its getter points to, and the pointer type in which it is
    // handed in and out. First to Fifth stand for positions 0 to 4 in getters, setters and take
    // methods alike, so the three groups must keep one numbering.
    template <typename Base, typename First, typename Second, typename Third, typename Fourth, typename Fifth,
              typename FirstPtr, typename SecondPtr, typename ThirdPtr, typename FourthPtr, typename FifthPtr>
    class AEQuinaryExprT : public AEOperandsExprT<Base, FirstPtr, SecondPtr, ThirdPtr, FourthPtr, FifthPtr>
    {
        using Places = AEOperandsExprT<Base, FirstPtr, SecondPtr, ThirdPtr, FourthPtr, FifthPtr>;

    public:
        // The base depends on the template parameters, so without this-> the name would not be
        // looked up there, and without template the < would read as less-than.
        First* GetFirstOperand() const { return this->template Operand<0>(); }
        Second* GetSecondOperand() const { return this->template Operand<1>(); }
        Third* GetThirdOperand() const { return this->template Operand<2>(); }
        Fourth* GetFourthOperand() const { return this->template Operand<3>(); }
        Fifth* GetFifthOperand() const { return this->template Operand<4>(); }

        // The pointer arrives by value and is moved on, so a caller holding a move-only pointer
        // gives it up here.
        void SetFirstOperand(FirstPtr in_operand) { this->template SetOperandAt<0>(std::move(in_operand), "SetFirstOperand"); }
        void SetSecondOperand(SecondPtr in_operand) { this->template SetOperandAt<1>(std::move(in_operand), "SetSecondOperand"); }
        void SetThirdOperand(ThirdPtr in_operand) { this->template SetOperandAt<2>(std::move(in_operand), "SetThirdOperand"); }
        void SetFourthOperand(FourthPtr in_operand) { this->template SetOperandAt<3>(std::move(in_operand), "SetFourthOperand"); }
        void SetFifthOperand(FifthPtr in_operand) { this->template SetOperandAt<4>(std::move(in_operand), "SetFifthOperand"); }

        FirstPtr TakeFirstOperand() { return this->template TakeOperandAt<0>("TakeFirstOperand"); }
        SecondPtr TakeSecondOperand() { return this->template TakeOperandAt<1>("TakeSecondOperand"); }
        ThirdPtr TakeThirdOperand() { return this->template TakeOperandAt<2>("TakeThirdOperand"); }
        FourthPtr TakeFourthOperand() { return this->template TakeOperandAt<3>("TakeFourthOperand"); }
        FifthPtr TakeFifthOperand() { return this->template TakeOperandAt<4>("TakeFifthOperand"); }

    protected:
        // Argument order is position order: where two operands share a pointer type, swapping them
        // still compiles and exchanges the operands.
        AEQuinaryExprT(FirstPtr in_first, SecondPtr in_second, ThirdPtr in_third, FourthPtr in_fourth, FifthPtr in_fifth)
            : Places(std::move(in_first), std::move(in_second), std::move(in_third), std::move(in_fourth),
                     std::move(in_fifth))
        {
        }

        // This class has no data members of its own, so the base's copy constructor decides all
        // that is copied.
        AEQuinaryExprT(const AEQuinaryExprT& in_other) : Places(in_other) {}
    };
}
}
