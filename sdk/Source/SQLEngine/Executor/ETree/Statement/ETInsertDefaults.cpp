// The INSERT ... DEFAULT VALUES statement nodes and their visits.
#include "SQLEngine/ETree/Statement/ETInsertDefaults.h"

#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        ETDoInsertDefaults::Args InsertDefaultsArgs(Support::AutoPtr<ETTable> in_table, bool in_coalesce,
                                                    std::vector<quarn_uint16> in_requestedColumns)
        {
            ETDoInsertDefaults::Args args;
            args.m_tableOperand = std::move(in_table);
            args.m_coalesceParameterSets = in_coalesce;
            args.m_requestedColumns = std::move(in_requestedColumns);
            return args;
        }
    }

    ETInsertDefaults::ETInsertDefaults(DSIExtExecutorContext* in_context, Support::AutoPtr<ETTable> in_table) :
        ETDMLStatementWrapper(in_context, InsertDefaultsArgs(std::move(in_table), true, {}))
    {
    }

    void ETInsertDefaults::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitInsertDefaults(this);
    }

    ETInsertDefaultsModifiedRows::ETInsertDefaultsModifiedRows(DSIExtExecutorContext* in_context,
                                                               Support::AutoPtr<ETTable> in_table,
                                                               AEValueList* in_modifiedRowsColumns,
                                                               bool in_coalesce) :
        ETDMLModifiedRowsStatementWrapper(
            in_context, InsertDefaultsArgs(std::move(in_table), in_coalesce,
                                           AEModifiedRows::ColumnsToIndices(in_modifiedRowsColumns)))
    {
    }

    void ETInsertDefaultsModifiedRows::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitInsertDefaultsModifiedRows(this);
    }
}
}
