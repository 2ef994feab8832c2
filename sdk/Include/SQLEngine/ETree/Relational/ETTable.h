// ETTable: the leaf that reads one data-store table (ETCachedTable is the
// variant for tables without bookmarks of their own).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnsView;
}
namespace SQLEngine
{
    class DSIExtExecutorContext;

    class ETTable : public ETRelationalExpr
    {
    public:
        /// Retains the table; a null table throws the invalid-argument error.
        /// An outer-join operand delivers NULL for every column while it
        /// stands on no row.
        ETTable(Support::SharedPtr<DSIExtSimpleResultSet> in_table, bool in_outerJoin);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// A leaf: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// "ETTable: " and catalog.schema.table as the table names itself.
        quarn_wstring GetLogString() const override;

        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override;

        bool IsUpdatableRelationalExpr() const override { return true; }
        ETTable* GetAsTable() override { return this; }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        // The writes of INSERT, UPDATE and DELETE, forwarded to the table.
        virtual void AppendRow();
        virtual void DeleteRow();
        virtual void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result);
        virtual void OnFinishRowUpdate();
        virtual void OnStartDMLBatch(quarn_int32 in_kind,
                                     quarn_signed_native in_rowCount,
                                     const std::vector<quarn_uint16>& in_requestedColumns);
        virtual void OnStartRowUpdate();

        /// The table's held writes (DSIExtResultSet::HasUnsentChanges,
        /// GetDroppedChangeCount and IsLastDropOutcomeUnknown).
        bool HasUnsentChanges() const;
        quarn_uint64 GetDroppedChangeCount() const;
        bool IsLastDropOutcomeUnknown() const;
        /// The table's answers row by row (DSIExtResultSet::GetFinishedRowCount,
        /// GetWriteFirstRow, GetLastDropFirstRow, GetRowOutcomeReportCount and
        /// GetLastRowOutcomes).
        quarn_uint64 GetFinishedRowCount() const;
        quarn_uint64 GetWriteFirstRow() const;
        quarn_uint64 GetLastDropFirstRow() const;
        quarn_uint64 GetRowOutcomeReportCount() const;
        const std::vector<DSIExtRowOutcome>& GetLastRowOutcomes() const;

        /// A default write carries no value; any other write carries one.
        virtual bool WriteData(quarn_uint16 in_column,
                               Support::SqlData* in_sqlData,
                               quarn_signed_native in_offset,
                               bool in_isDefault);

        DSIExtSimpleResultSet* GetTable() const { return m_deiTable.Get(); }
        bool IsOuterJoin() const { return m_isOuterJoin; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

        /// The outer-join NULL row: true (and the request made NULL) while an
        /// outer-join operand stands on no row.
        bool RetrieveNullRow(quarn_uint16 in_column, ETDataRequest& io_request);

        Support::SharedPtr<DSIExtSimpleResultSet> m_deiTable;
        bool m_isOuterJoin;
        bool m_hasCurrentRow;
        bool m_isOpen;
    };
}
}
