// StatisticsResultAdapter: the statistics result of a catalog call, as one
// host application needs it: its tenth column (ASC_OR_DESC) always reads as
// NULL; everything else is the wrapped result's.
#pragma once

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ODBC
{
    // Wraps another result and stands in for it wherever a DSI::IResult is read. Calls go straight
    // to the wrapped object, apart from the two RetrieveData overloads, which are where a single
    // column's value can be replaced. The adapter holds no row position, fetch size or flags
    // itself, so moving, fetching and closing act on the wrapped result's state.
    class StatisticsResultAdapter : public DSI::IResult
    {
    public:
        /// The column (from 0) read as NULL.
        static constexpr quarn_uint16 NULL_COLUMN = 9;

        // Takes ownership of in_result, which must not be null: the forwarding methods dereference
        // it without a check.
        explicit StatisticsResultAdapter(Support::AutoPtr<DSI::IResult> in_result) : m_result(std::move(in_result)) {}

        /// Whether the host application is the one that needs the adapter.
        static bool IsNeededByHost();

        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override
        {
            return m_result->BulkFetch(in_rowsetSize, in_bindings);
        }
        void CloseCursor() override { m_result->CloseCursor(); }
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override
        {
            return m_result->SetDataNeeded(in_column, in_needed);
        }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_result->GetDataNeeded(in_column); }
        // Both overloads are overridden because a caller picks one by the type of its offset; if
        // one merely forwarded, column index 9 would show its stored value through that path.
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void MarkCell(const void* in_cellMark) override { m_result->MarkCell(in_cellMark); }
        DSI::DSIResultType GetResultType() override { return m_result->GetResultType(); }
        bool HasRowCount() override { return m_result->HasRowCount(); }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override { return m_result->TryGetRowCount(out_rowCount); }
        quarn_unsigned_native GetRowCount() override { return m_result->GetRowCount(); }
        // The column list is the wrapped result's own, so the tenth column keeps its described
        // name and type; only its value differs.
        DSI::IColumns* GetSelectColumns() override { return m_result->GetSelectColumns(); }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) override
        {
            return m_result->IsBulkFetchSupported(in_columns);
        }
        void SetCursorType(quarn_int32 in_cursorType) override { m_result->SetCursorType(in_cursorType); }
        void SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize) override
        {
            m_result->SetFetchRowsetSize(in_rowsetSize);
        }
        // The position moves in the wrapped result, and later value reads depend on it.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override
        {
            return m_result->Move(in_direction, in_offset);
        }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return m_result->GetExecutedSQLInfo(); }

    private:
        Support::AutoPtr<DSI::IResult> m_result;
    };
}
}
