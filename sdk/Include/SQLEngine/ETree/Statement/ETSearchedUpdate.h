// ETSearchedUpdate and ETSearchedUpdateModifiedRows: the statement nodes of
// UPDATE ... SET ... WHERE and of the searched UPSERT (the upsert flag), over
// the executor ETDoSearchedUpdate.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/ETDoSearchedUpdate.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class ETSearchedUpdate : public ETDMLStatementWrapper<ETDoSearchedUpdate>
    {
    public:
        /// The arguments are those of ETDoSearchedUpdate; in_context takes the
        /// error of an end that the destructor cannot throw (it may be null).
        ETSearchedUpdate(DSIExtExecutorContext* in_context,
                         Support::AutoPtr<ETTable> in_table,
                         Support::AutoPtr<DSI::IColumns> in_tableColumns,
                         Support::AutoPtr<ETSetClauseList> in_setClauses,
                         Support::AutoPtr<ETBooleanExpr> in_condition,
                         Support::AutoPtr<ETMemoryManager> in_memoryManager,
                         const std::atomic<bool>* in_cancelFlag,
                         bool in_isUpsert);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_UPDATE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedUpdate"); }
    };

    class ETSearchedUpdateModifiedRows : public ETDMLModifiedRowsStatementWrapper<ETDoSearchedUpdate>
    {
    public:
        /// The first six arguments of ETSearchedUpdate, then the columns of
        /// the rows to hand back (column references to the target table), the
        /// coalesce flag and the upsert flag.
        ETSearchedUpdateModifiedRows(DSIExtExecutorContext* in_context,
                                     Support::AutoPtr<ETTable> in_table,
                                     Support::AutoPtr<DSI::IColumns> in_tableColumns,
                                     Support::AutoPtr<ETSetClauseList> in_setClauses,
                                     Support::AutoPtr<ETBooleanExpr> in_condition,
                                     Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                     const std::atomic<bool>* in_cancelFlag,
                                     AEValueList* in_modifiedRowsColumns,
                                     bool in_coalesce,
                                     bool in_isUpsert);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SEARCHED_UPDATE_MODIFIED_ROWS; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedUpdateModifiedRows"); }
    };
}
}
