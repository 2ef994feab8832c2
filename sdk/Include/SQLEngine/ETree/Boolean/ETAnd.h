// ETAnd: the three-valued AND of two conditions; the right one is evaluated
// only when the left one leaves the answer open.
#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETAnd
        : public ETBinaryExprT<ETBooleanExpr, ETBooleanExpr, ETBooleanExpr, Support::AutoPtr<ETBooleanExpr>>
    {
    public:
        /// A null operand throws the invalid-argument error.
        ETAnd(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_AND; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETAnd"); }

        // Left operand first, then the right one.
        void Open() override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        ETBoolean Evaluate() override;

        /// TRUE only when both are: the right operand is asked only when the
        /// left one is TRUE, and each is asked in the same TRUE-only way.
        bool IsTrue() override;
    };
}
}
