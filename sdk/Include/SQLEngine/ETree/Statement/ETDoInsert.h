// ETDoInsert: INSERT ... VALUES and INSERT ... SELECT, the executor of the
// INSERT statement nodes (ETInsert.h). Every row of the source relational
// expression (already converted to the target columns' types) is appended to
// the target table; a column the statement does not name is written as its
// default. Long values go in pieces of the data chunk size, each at its offset.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/Core/IColumns.h"
#include "SQLEngine/ETree/Statement/ETDMLExecutor.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDoInsert : public ETDMLExecutor
    {
    public:
        struct Args
        {
            Support::AutoPtr<ETTable> m_tableOperand;
            /// The target table's columns; the data requests point into it.
            Support::AutoPtr<DSI::IColumns> m_tableColumns;
            /// Column references to the target columns in statement order;
            /// null (or empty) when the statement names none.
            Support::AutoPtr<ETValueList> m_insertColumns;
            Support::AutoPtr<ETRelationalExpr> m_relExprOperand;
            Support::AutoPtr<ETMemoryManager> m_memoryManager;
            /// The statement's cancel flag, polled before every move of the source.
            const std::atomic<bool>* m_cancelFlag = nullptr;
            bool m_coalesceParameterSets = true;
            std::vector<quarn_uint16> m_requestedColumns;
        };

        /// A missing table, column list, source or memory manager, or a
        /// requested column out of range, throws the invalid-argument error.
        explicit ETDoInsert(Args in_args);

        /// 0 the table, 1 the source, 2 the insert-column list when there is one.
        quarn_size_t GetChildCount() const;
        ETNode* GetChild(quarn_size_t in_index) const;

        /// Opens the insert-column list and the table; when coalescing, starts
        /// the one batch for in_numParamSets runs of the source.
        void DoBeginExecution(quarn_uint32 in_numParamSets);

        /// Inserts every row of the source; the set's result when the set
        /// finished a batch of its own, else none.
        void DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result);

        /// Finishes the coalesced batch and closes the lists and the table.
        void DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result);

    private:
        /// The request of one target column and the source column that feeds it.
        struct InsertRequest
        {
            InsertRequest(Support::SqlTypeMetadata* in_metadata, quarn_uint16 in_sourceColumn) :
                m_request(in_metadata, false), m_sourceColumn(in_sourceColumn)
            {
            }

            ETDataRequest m_request;
            quarn_uint16 m_sourceColumn;
        };

        void InitDataRequests();

        /// Appends the rows of the open source.
        void Insert();

        // Freed in reverse order: memory manager, source, insert-column list,
        // column list, then (in the base) the table.
        Support::AutoPtr<DSI::IColumns> m_tableColumns;
        Support::AutoPtr<ETValueList> m_insertColumns;
        Support::AutoPtr<ETRelationalExpr> m_relExprOperand;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        /// One per table column; null where the source does not feed the column.
        std::vector<Support::AutoPtr<InsertRequest>> m_dataRequests;
        const std::atomic<bool>* m_cancelFlag;
    };
}
}
