// The UPDATE and UPSERT statement nodes and their visits.
#include "SQLEngine/ETree/Statement/ETSearchedUpdate.h"

#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        ETDoSearchedUpdate::Args UpdateArgs(Support::AutoPtr<ETTable> in_table,
                                            Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                            Support::AutoPtr<ETSetClauseList> in_setClauses,
                                            Support::AutoPtr<ETBooleanExpr> in_condition,
                                            Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                            const std::atomic<bool>* in_cancelFlag,
                                            bool in_isUpsert,
                                            bool in_coalesce,
                                            std::vector<quarn_uint16> in_requestedColumns)
        {
            ETDoSearchedUpdate::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_tableColumns = std::move(in_tableColumns);
            args.m_setClauses = std::move(in_setClauses);
            args.m_condition = std::move(in_condition);
            args.m_memoryManager = std::move(in_memoryManager);
            args.m_cancelFlag = in_cancelFlag;
            args.m_isUpsert = in_isUpsert;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requestedColumns);
            return args;
        }
    }

    ETSearchedUpdate::ETSearchedUpdate(DSIExtExecutorContext* in_context,
                                       Support::AutoPtr<ETTable> in_table,
                                       Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                       Support::AutoPtr<ETSetClauseList> in_setClauses,
                                       Support::AutoPtr<ETBooleanExpr> in_condition,
                                       Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                       const std::atomic<bool>* in_cancelFlag,
                                       bool in_isUpsert) :
        ETDMLStatementWrapper(in_context,
                              UpdateArgs(std::move(in_table), std::move(in_tableColumns), std::move(in_setClauses),
                                         std::move(in_condition), std::move(in_memoryManager), in_cancelFlag,
                                         in_isUpsert, true, {}))
    {
    }

    void ETSearchedUpdate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitSearchedUpdate(this);
    }

    ETSearchedUpdateModifiedRows::ETSearchedUpdateModifiedRows(DSIExtExecutorContext* in_context,
                                                               Support::AutoPtr<ETTable> in_table,
                                                               Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                                               Support::AutoPtr<ETSetClauseList> in_setClauses,
                                                               Support::AutoPtr<ETBooleanExpr> in_condition,
                                                               Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                                               const std::atomic<bool>* in_cancelFlag,
                                                               AEValueList* in_modifiedRowsColumns,
                                                               bool in_coalesce,
                                                               bool in_isUpsert) :
        ETDMLModifiedRowsStatementWrapper(
            in_context, UpdateArgs(std::move(in_table), std::move(in_tableColumns), std::move(in_setClauses),
                                   std::move(in_condition), std::move(in_memoryManager), in_cancelFlag, in_isUpsert,
                                   in_coalesce, AEModifiedRows::ColumnsToIndices(in_modifiedRowsColumns)))
    {
    }

    void ETSearchedUpdateModifiedRows::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitSearchedUpdateModifiedRows(this);
    }
}
}
