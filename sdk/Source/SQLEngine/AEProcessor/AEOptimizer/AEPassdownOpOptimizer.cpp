// The passdown pass.
#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"

#include <utility>

#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Offers the relational work of one statement to the data engine and puts what comes back into
    // the statement tree. INSERT and query statements give their operand to
    // AERelationalExprHandler and swap in the expression it returns; searched DELETE, UPDATE and
    // UPSERT go through DoPassdown, which offers only the search condition, as a filter on the
    // target table. An empty answer means that the operand stays, although nodes below it may have
    // been replaced by then. The factory is kept as a plain pointer, so it must be non-null and
    // outlive this object.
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
                // A null result is no error: the INSERT keeps its operand, and the rows are still
                // produced by the tree below it.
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
                // A query operand that is missing or is not relational has nothing the relational
                // handler could visit.
                if ((nullptr == operand) || !operand->IsRelationalExpr())
                {
                    break;
                }
                Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(m_opHandlerFactory).Passdown(operand);
                if (!result.IsNull())
                {
                    // The old operand is detached before the new one is set, and is held until the
                    // end of the block.
                    Support::AutoPtr<AEQueryOperation> old = query->TakeOperand();
                    query->SetOperand(std::move(result));
                }
                break;
            }
            case AE_NT_STMT_SEARCHEDDELETE:
            {
                AESearchedDelete* statement = io_node->GetAsStatement()->GetAsSearchedDelete();
                // A searched DELETE keeps its table as child 0 and its condition as child 1.
                DoPassdown(statement, statement->GetChild(1)->GetNodeType(), AE_NT_STMT_SEARCHEDDELETE);
                break;
            }
            case AE_NT_STMT_SEARCHEDUPDATE:
            case AE_NT_STMT_SEARCHEDUPSERT:
            {
                AERowCountStatement* statement = io_node->GetAsStatement()->GetAsRowCountStatement();
                // UPDATE and UPSERT have one more child before the condition, so it is read from
                // index 2 here and not from 1.
                DoPassdown(statement, statement->GetChild(2)->GetNodeType(), io_node->GetNodeType());
                break;
            }
            default:
                // DDL, INSERT DEFAULT VALUES, MERGE, procedure calls and the
                // rest have nothing to pass down.
                break;
        }
    }

    void AEPassdownOpOptimizer::DoPassdown(AERowCountStatement* in_node, AENodeType in_conditionType,
                                           AENodeType in_statementType)
    {
        // A condition that is TRUE selects every row, so there is no filter to offer and no
        // handler is created.
        if (AE_NT_BX_BOOLEANTRUE == in_conditionType)
        {
            return;
        }
        QUARN_ASSERT(in_node && "in_node");
        AETable* table = in_node->GetChild(0)->GetAsRelationalExpr()->GetAsTable();
        QUARN_ASSERT(table);
        Support::AutoPtr<DSIExtAbstractBooleanExprHandler> handler = m_opHandlerFactory->CreateFilterHandler(table->GetTable());
        if (handler.IsNull())
        {
            return;
        }
        const bool isDelete = (AE_NT_STMT_SEARCHEDDELETE == in_statementType);
        AESearchedDelete* deleteNode = isDelete ? in_node->GetAsSearchedDelete() : nullptr;
        // UPDATE and UPSERT share their base, which holds the condition third.
        AESearchedUpdateBase* updateNode =
            isDelete ? nullptr : static_cast<AESearchedUpdateBase*>(in_node);
        // From here the statement has no condition: the local pointer owns it, and each path below
        // has to hand one back.
        Support::AutoPtr<AEBooleanExpr> searchCond =
            isDelete ? deleteNode->TakeRightOperand() : updateNode->TakeThirdOperand();

        Support::SharedPtr<DSIExtResultSet> filterResult;
        // Both arguments are in and out: the filter may set the result, and it may leave in
        // searchCond what still has to be evaluated, or null when nothing is left.
        AEPassdownFilter(handler.Get()).Passdown(filterResult, searchCond);
        if (!filterResult.IsNull())
        {
            // The statement needs a condition node even when the data engine took all of it. TRUE
            // stands in, so each row of the filtered result qualifies.
            if (searchCond.IsNull())
            {
                searchCond.Reset(new AEBooleanTrue());
            }
            // The statement now reads and modifies the rows of the filtered result.
            table->SetTable(filterResult);
        }
        // Without a filter result the condition must have come back whole; a null one at this
        // point would leave the statement incomplete.
        QUARN_ASSERT(!searchCond.IsNull() && "!searchCond.IsNull()");
        if (isDelete)
        {
            deleteNode->SetRightOperand(std::move(searchCond));
        }
        else
        {
            updateNode->SetThirdOperand(std::move(searchCond));
        }
    }
}
}
