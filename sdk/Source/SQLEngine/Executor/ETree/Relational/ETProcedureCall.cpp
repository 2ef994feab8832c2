// ETProcedureCall: the statement root of a procedure call, which owns the
// procedure node.
#include "SQLEngine/ETree/Relational/ETProcedureCall.h"

#include "SQLEngine/ETree/Relational/ETProcedure.h"

#include <vector>

#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    ETProcedureCall::ETProcedureCall(Support::AutoPtr<ETRelationalExpr> in_procedure) :
        m_procedure(std::move(in_procedure))
    {
        if (m_procedure.IsNull() || (ET_NT_PROCEDURE != m_procedure->GetNodeType()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETProcedureCall::~ETProcedureCall() = default;

    void ETProcedureCall::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitProcedureCall(this);
    }

    ETNode* ETProcedureCall::GetChild(quarn_size_t in_index) const
    {
        QUARN_ASSERT(!m_procedure.IsNull() && "!m_procedure.IsNull()");
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_procedure.Get();
    }

    ETProcedure* ETProcedureCall::GetProcedure() const
    {
        QUARN_ASSERT(!m_procedure.IsNull() && "!m_procedure.IsNull()");
        return static_cast<ETProcedure*>(m_procedure.Get());
    }
}
}
