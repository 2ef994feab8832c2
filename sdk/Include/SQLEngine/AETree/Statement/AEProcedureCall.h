// AEProcedureCall: the statement of a stored-procedure call; its one operand
// is the procedure node with the call's arguments.
#pragma once

#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEProcedureCallBase = AEUnaryExprT<AEStatement, AEProcedure, Support::AutoPtr<AEProcedure>>;

    class AEProcedureCall : public AEProcedureCallBase
    {
    public:
        /// "InvalidArgument" for a null procedure.
        explicit AEProcedureCall(Support::AutoPtr<AEProcedure> in_procedure);

        ~AEProcedureCall() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// A copy over a copy of the procedure, checked by the clone validator.
        AEProcedureCall* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_STMT_PROCEDURECALL; }
        quarn_wstring GetLogString() const override;

        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    private:
        AEProcedureCall(const AEProcedureCall& in_other);
    };
}
}
