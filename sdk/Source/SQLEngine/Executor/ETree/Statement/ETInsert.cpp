// The INSERT statement nodes: the executor's argument record built from the
// node's arguments, and the visits.
#include "SQLEngine/ETree/Statement/ETInsert.h"

#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        ETDoInsert::Args InsertArgs(Support::AutoPtr<ETTable> in_table,
                                    Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                    Support::AutoPtr<ETValueList> in_insertColumns,
                                    Support::AutoPtr<ETRelationalExpr> in_source,
                                    Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                    const std::atomic<bool>* in_cancelFlag,
                                    bool in_coalesce,
                                    std::vector<quarn_uint16> in_requestedColumns)
        {
            ETDoInsert::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_tableColumns = std::move(in_tableColumns);
            args.m_insertColumns = std::move(in_insertColumns);
            args.m_relExprOperand = std::move(in_source);
            args.m_memoryManager = std::move(in_memoryManager);
            args.m_cancelFlag = in_cancelFlag;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requestedColumns);
            return args;
        }
    }

    ETInsert::ETInsert(DSIExtExecutorContext* in_context,
                       Support::AutoPtr<ETTable> in_table,
                       Support::AutoPtr<DSI::IColumns> in_tableColumns,
                       Support::AutoPtr<ETValueList> in_insertColumns,
                       Support::AutoPtr<ETRelationalExpr> in_source,
                       Support::AutoPtr<ETMemoryManager> in_memoryManager,
                       const std::atomic<bool>* in_cancelFlag) :
        ETDMLStatementWrapper(in_context,
                              InsertArgs(std::move(in_table), std::move(in_tableColumns), std::move(in_insertColumns),
                                         std::move(in_source), std::move(in_memoryManager), in_cancelFlag, true, {}))
    {
    }

    void ETInsert::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitInsert(this);
    }

    ETInsertModifiedRows::ETInsertModifiedRows(DSIExtExecutorContext* in_context,
                                               Support::AutoPtr<ETTable> in_table,
                                               Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                               Support::AutoPtr<ETValueList> in_insertColumns,
                                               Support::AutoPtr<ETRelationalExpr> in_source,
                                               Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                               const std::atomic<bool>* in_cancelFlag,
                                               AEValueList* in_modifiedRowsColumns,
                                               bool in_coalesce) :
        ETDMLModifiedRowsStatementWrapper(
            in_context, InsertArgs(std::move(in_table), std::move(in_tableColumns), std::move(in_insertColumns),
                                   std::move(in_source), std::move(in_memoryManager), in_cancelFlag, in_coalesce,
                                   AEModifiedRows::ColumnsToIndices(in_modifiedRowsColumns)))
    {
    }

    void ETInsertModifiedRows::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitInsertModifiedRows(this);
    }
}
}
