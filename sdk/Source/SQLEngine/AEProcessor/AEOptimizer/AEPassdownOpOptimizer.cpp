// The passdown pass.
#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"

#include <utility>

#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/AEInsert.h"
#include "SQLEngine/AETree/AEQuery.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    AEPassdownOpOptimizer::AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(m_opHandlerFactory);
    }

    void AEPassdownOpOptimizer::Optimize(AENode* io_node)
    {
        QUARN_ASSERT(io_node);
        QUARN_ASSERT(m_opHandlerFactory);
        switch (io_node->GetNodeType())
        {
            case AE_NT_STMT_INSERT:
            {
                AEInsert* io_insertNode = io_node->GetAsStatement()->GetAsInsert();
                QUARN_ASSERT(io_insertNode);
                Support::AutoPtr<AERelationalExpr> result =
                    AERelationalExprHandler(m_opHandlerFactory).Passdown(io_insertNode->GetRightOperand());
                if (!result.IsNull())
                {
                    Support::AutoPtr<AERelationalExpr> old = io_insertNode->TakeRightOperand();
                    io_insertNode->SetRightOperand(std::move(result));
                }
                break;
            }
            case AE_NT_STMT_QUERY:
            {
                AEQuery* query = io_node->GetAsStatement()->GetAsQuery();
                QUARN_ASSERT(query);
                AEQueryOperation* operand = query->GetOperand();
                if ((nullptr == operand) || !operand->IsRelationalExpr())
                {
                    break;
                }
                Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(m_opHandlerFactory).Passdown(operand);
                if (!result.IsNull())
                {
                    Support::AutoPtr<AEQueryOperation> old = query->TakeOperand();
                    query->SetOperand(std::move(result));
                }
                break;
            }
            default:
                // DDL, INSERT DEFAULT VALUES, MERGE, procedure calls and the
                // rest have nothing to pass down.
                break;
        }
    }
}
}
