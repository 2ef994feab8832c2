// ETCreateTableAsSelectStatement: CREATE TABLE ... AS a query. At execution it
// checks that the table does not exist, has the data engine begin the table
// with a writer, runs the query and copies every row into the writer, long
// values in pieces of the data chunk size; the writer is finished after the
// last row. A failure deletes the writer unfinished. The statement's cancel
// flag is read before the first row and after every row.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Statement/ETDdlStatements.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtTableWriter;

    class ETCreateTableAsSelectStatement : public ETDdlStatement
    {
    public:
        /// A null context is a failed consistency check; a null table definition,
        /// query or memory manager throws the invalid-argument error. The
        /// query's columns must be the definition's, one for one and of
        /// equal types (failed consistency checks otherwise). The cancel flag
        /// may be null (no cancel).
        ETCreateTableAsSelectStatement(DSIExtDataEngineContext* in_context,
                                       Support::SharedPtr<TableSpecification> in_specification,
                                       Support::AutoPtr<ETRelationalExpr> in_query,
                                       Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                       const std::atomic<bool>* in_cancelFlag);

        ~ETCreateTableAsSelectStatement() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CREATE_TABLE_STATEMENT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCreateTableAsSelectStatement"); }

        /// The rows the last execution copied.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = m_rowCount;
            return true;
        }

        TableSpecification* GetTableSpecification() const { return m_tableSpecification.Get(); }
        ETRelationalExpr* GetQuery() const { return m_relExp.Get(); }

    protected:
        void DoExecuteCurrentParamSet() override;

    private:
        /// Copies the rows of the open query into the writer.
        void Insert(DSIExtTableWriter& io_writer);

        DSIExtDataEngineContext* m_deContext;
        Support::SharedPtr<TableSpecification> m_tableSpecification;
        Support::AutoPtr<ETRelationalExpr> m_relExp;
        /// One per column, reused for every row.
        std::vector<Support::AutoPtr<ETDataRequest>> m_dataRequests;
        quarn_uint64 m_rowCount = 0;
        const std::atomic<bool>* m_cancelFlag;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
    };
}
}
