// ETProcedureCall: the statement at the root of a procedure call's tree; it
// owns the procedure node.
#pragma once

#include "SQLEngine/ETree/Relational/ETProcedure.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Shared by the results read over it (a plain count: one thread at a time).
    class ETProcedureCall : public ETStatement, public Support::UnsafeSharedObject
    {
    public:
        /// A null node, or one that is not a procedure node, throws the
        /// invalid-argument error.
        explicit ETProcedureCall(Support::AutoPtr<ETRelationalExpr> in_procedure);
        ~ETProcedureCall() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_PROCEDURE_CALL; }

        /// Child 0 is the procedure node; any other index throws the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETProcedureCall"); }
        ETProcedureCall* GetAsProcedureCall() override { return this; }

        ETProcedure* GetProcedure() const;

    private:
        Support::AutoPtr<ETRelationalExpr> m_procedure;
    };
}
}
