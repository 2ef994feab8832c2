// The set-operation passdown.
#include "SQLEngine/AEOptimizer/AEPassdownSetOperations.h"

#include <utility>

#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Passdown/DSIExtOperatorHandlers.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Hands UNION, EXCEPT and INTERSECT to the data engine through one shared routine; the
        // three classes differ just in the factory method that supplies the handler. Both operands
        // must already be tables, so the caller passes them down first. No handler or no result
        // set gives an empty pointer, and the set operation then stays in the tree. Otherwise the
        // caller receives a new table to put in its place, built from the result set and the left
        // operand.
        Support::AutoPtr<AERelationalExpr> PassdownSetOperation(AESetOperationExpr* in_node,
                                                                Support::AutoPtr<DSIExtOperatorHandler> in_handler,
                                                                const char* in_creator)
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(in_node->GetLeftOperand());
            QUARN_ASSERT(in_node->GetRightOperand());
            QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetLeftOperand()->GetNodeType());
            QUARN_ASSERT(AE_NT_RX_TABLE == in_node->GetRightOperand()->GetNodeType());
            if (in_handler.IsNull())
            {
                return {};
            }
            // A handler made for another kind of operator is an error and not a refusal, so it
            // throws with the name of the factory method that returned it.
            auto* handler = dynamic_cast<DSIExtAbstractSetOperationHandler*>(in_handler.Get());
            if (nullptr == handler)
            {
                QR_THROW_INVALID_OPERATION(in_creator);
            }
            Support::SharedPtr<DSIExtResultSet> resultSet = handler->Passdown(in_node);
            if (resultSet.IsNull())
            {
                return {};
            }
            AETable* left = in_node->GetLeftOperand()->GetAsTable();
            // The new table starts with a default sort info: no order of the left operand is
            // carried over to the combined rows.
            return Support::AutoPtr<AERelationalExpr>(new AETable(resultSet, left, AETableSortInfo()));
        }
    }

    AEPassdownUnion::AEPassdownUnion(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(in_opHandlerFactory);
    }

    Support::AutoPtr<AERelationalExpr> AEPassdownUnion::Passdown(AEUnion* in_node)
    {
        QUARN_ASSERT(in_node);
        // The new handler is passed by value, so the shared routine owns it and releases it when
        // it returns.
        return PassdownSetOperation(in_node, m_opHandlerFactory->CreateUnionHandler(), "CreateUnionHandler");
    }

    AEPassdownExcept::AEPassdownExcept(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(in_opHandlerFactory);
    }

    Support::AutoPtr<AERelationalExpr> AEPassdownExcept::Passdown(AEExcept* in_node)
    {
        QUARN_ASSERT(in_node);
        // The string is used just for the exception text and must match the factory method called
        // beside it.
        return PassdownSetOperation(in_node, m_opHandlerFactory->CreateExceptHandler(), "CreateExceptHandler");
    }

    AEPassdownIntersect::AEPassdownIntersect(DSIExtOperationHandlerFactory* in_opHandlerFactory)
        : m_opHandlerFactory(in_opHandlerFactory)
    {
        QUARN_ASSERT(in_opHandlerFactory);
    }

    Support::AutoPtr<AERelationalExpr> AEPassdownIntersect::Passdown(AEIntersect* in_node)
    {
        QUARN_ASSERT(in_node);
        return PassdownSetOperation(in_node, m_opHandlerFactory->CreateIntersectHandler(), "CreateIntersectHandler");
    }
}
}
