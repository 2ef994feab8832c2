// ETNot: the three-valued negation of a condition (UNKNOWN stays UNKNOWN).
#pragma once

#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETNot : public ETUnaryExprT<ETBooleanExpr, ETBooleanExpr, Support::AutoPtr<ETBooleanExpr>>
    {
    public:
        /// A null operand throws the invalid-argument error.
        explicit ETNot(Support::AutoPtr<ETBooleanExpr> in_operand);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_NOT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNot"); }

        ETBoolean Evaluate() override { return !m_operand->Evaluate(); }
    };
}
}
