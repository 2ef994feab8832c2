// The DELETE ... WHERE statement nodes and their visits.
#include "SQLEngine/ETree/Statement/ETSearchedDelete.h"

#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        ETDoSearchedDelete::Args DeleteArgs(Support::AutoPtr<ETTable> in_table,
                                            Support::AutoPtr<ETBooleanExpr> in_condition,
                                            Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                            const std::atomic<bool>* in_cancelFlag,
                                            bool in_coalesce,
                                            std::vector<quarn_uint16> in_requestedColumns)
        {
            ETDoSearchedDelete::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_condition = std::move(in_condition);
            args.m_memoryManager = std::move(in_memoryManager);
            args.m_cancelFlag = in_cancelFlag;
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requestedColumns);
            return args;
        }
    }

    ETSearchedDelete::ETSearchedDelete(DSIExtExecutorContext* in_context,
                                       Support::AutoPtr<ETTable> in_table,
                                       Support::AutoPtr<ETBooleanExpr> in_condition,
                                       Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                       const std::atomic<bool>* in_cancelFlag) :
        ETDMLStatementWrapper(in_context, DeleteArgs(std::move(in_table), std::move(in_condition),
                                                     std::move(in_memoryManager), in_cancelFlag, true, {}))
    {
    }

    void ETSearchedDelete::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitSearchedDelete(this);
    }

    ETSearchedDeleteModifiedRows::ETSearchedDeleteModifiedRows(DSIExtExecutorContext* in_context,
                                                               Support::AutoPtr<ETTable> in_table,
                                                               Support::AutoPtr<ETBooleanExpr> in_condition,
                                                               Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                                               const std::atomic<bool>* in_cancelFlag,
                                                               AEValueList* in_modifiedRowsColumns,
                                                               bool in_coalesce) :
        ETDMLModifiedRowsStatementWrapper(
            in_context, DeleteArgs(std::move(in_table), std::move(in_condition), std::move(in_memoryManager),
                                   in_cancelFlag, in_coalesce, AEModifiedRows::ColumnsToIndices(in_modifiedRowsColumns)))
    {
    }

    void ETSearchedDeleteModifiedRows::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitSearchedDeleteModifiedRows(this);
    }
}
}
