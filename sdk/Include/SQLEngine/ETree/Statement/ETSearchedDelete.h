// ETSearchedDelete and ETSearchedDeleteModifiedRows: the statement nodes of
// DELETE ... WHERE, over the executor ETDoSearchedDelete.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/ETDoSearchedDelete.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class ETSearchedDelete : public ETDMLStatementWrapper<ETDoSearchedDelete>
    {
    public:
        /// The arguments are those of ETDoSearchedDelete; in_context takes the
        /// error of an end that the destructor cannot throw (it may be null).
        ETSearchedDelete(DSIExtExecutorContext* in_context,
                         Support::AutoPtr<ETTable> in_table,
                         Support::AutoPtr<ETBooleanExpr> in_condition,
                         Support::AutoPtr<ETMemoryManager> in_memoryManager,
                         const std::atomic<bool>* in_cancelFlag);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_DELETE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedDelete"); }
    };

    class ETSearchedDeleteModifiedRows : public ETDMLModifiedRowsStatementWrapper<ETDoSearchedDelete>
    {
    public:
        /// The arguments of ETSearchedDelete, then the columns of the rows to
        /// hand back (column references to the target table) and the coalesce flag.
        ETSearchedDeleteModifiedRows(DSIExtExecutorContext* in_context,
                                     Support::AutoPtr<ETTable> in_table,
                                     Support::AutoPtr<ETBooleanExpr> in_condition,
                                     Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                     const std::atomic<bool>* in_cancelFlag,
                                     AEValueList* in_modifiedRowsColumns,
                                     bool in_coalesce);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_DELETE_MODIFIED_ROWS; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedDeleteModifiedRows"); }
    };
}
}
