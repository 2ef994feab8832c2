// ETInsert and ETInsertModifiedRows: the statement nodes of INSERT ... VALUES
// and INSERT ... SELECT, over the executor ETDoInsert. The row-count node
// always puts all parameter sets into one batch; the modified-rows node hands
// back the requested columns of the inserted rows, coalesced as it is told.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/ETDoInsert.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class ETInsert : public ETDMLStatementWrapper<ETDoInsert>
    {
    public:
        /// The arguments are those of ETDoInsert; in_context takes the error
        /// of an end that the destructor cannot throw (it may be null).
        ETInsert(DSIExtExecutorContext* in_context,
                 Support::AutoPtr<ETTable> in_table,
                 Support::AutoPtr<DSI::IColumns> in_tableColumns,
                 Support::AutoPtr<ETValueList> in_insertColumns,
                 Support::AutoPtr<ETRelationalExpr> in_source,
                 Support::AutoPtr<ETMemoryManager> in_memoryManager,
                 const std::atomic<bool>* in_cancelFlag);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INSERT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInsert"); }
    };

    class ETInsertModifiedRows : public ETDMLModifiedRowsStatementWrapper<ETDoInsert>
    {
    public:
        /// The arguments of ETInsert, then the columns of the rows to hand
        /// back (column references to the target table) and the coalesce flag.
        ETInsertModifiedRows(DSIExtExecutorContext* in_context,
                             Support::AutoPtr<ETTable> in_table,
                             Support::AutoPtr<DSI::IColumns> in_tableColumns,
                             Support::AutoPtr<ETValueList> in_insertColumns,
                             Support::AutoPtr<ETRelationalExpr> in_source,
                             Support::AutoPtr<ETMemoryManager> in_memoryManager,
                             const std::atomic<bool>* in_cancelFlag,
                             AEValueList* in_modifiedRowsColumns,
                             bool in_coalesce);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INSERT_MODIFIED_ROWS; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInsertModifiedRows"); }
    };
}
}
