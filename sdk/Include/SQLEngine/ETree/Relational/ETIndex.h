// ETIndex: reads the entries of a data-store index that satisfy a seek
// condition, which its seek-condition generator recomputes from the current
// values of its value expressions, and returns the table columns the index
// holds. Forward only. A re-seek happens only when the condition changed; an
// unchanged one rewinds the last seek, and one that can match nothing
// touches the index not at all.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETSeekConditionGenerator.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETIndex final : public ETRelationalExpr
    {
    public:
        /// Takes the index and the generator (which may be null: every entry
        /// is read); the table and the index must not be null.
        ETIndex(Support::SharedPtr<DSIExtSimpleResultSet> in_table, Support::AutoPtr<DSIExtIndex> in_index,
                Support::AutoPtr<ETSeekConditionGenerator> in_generator, bool in_outerJoin);
        ~ETIndex() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INDEX; }
        quarn_size_t GetChildCount() const override { return m_generator ? 1 : 0; }
        /// The generator; any other index is the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETIndex"); }

        /// Forward-only cursors only (else the invalid-argument error).
        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override { SeekAndReset(); }

        bool IsUpdatableRelationalExpr() const override { return true; }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        quarn_uint16 GetBookmarkSize() const override { return 0; }
        /// No bookmarks: the invalid-operation error.
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        // The writes of UPDATE and DELETE through the index.
        void AppendRow();
        void DeleteRow();
        void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result);
        void OnFinishRowUpdate();
        void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                             const std::vector<quarn_uint16>& in_requestedColumns);
        void OnStartRowUpdate();
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                       bool in_isDefault);

        /// The index column that holds a table column; a column the index
        /// does not hold is the logic error.
        quarn_uint16 GetMappedColumnIndex(quarn_uint16 in_column) const;

        /// Seeks with the generator's current condition; true when the set
        /// of positions changed.
        bool Seek();
        /// Resets the generator and seeks again (or rewinds).
        bool SeekAndReset();
        bool MoveToNextRow();

        DSIExtIndex* GetIndex() const;
        ETSeekConditionGenerator* GetGenerator() const { return m_generator.Get(); }
        DSIExtSimpleResultSet* GetTable() const { return m_table.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        bool m_isOpen = false;
        bool m_isSought = false;
        bool m_isOuterJoin;
        bool m_hasCurrentRow = false;
        bool m_isExhausted = false;
        Support::SharedPtr<DSIExtSimpleResultSet> m_table;
        Support::AutoPtr<DSIExtIndex> m_index;
        Support::AutoPtr<ETSeekConditionGenerator> m_generator;
        std::vector<quarn_uint16> m_columnMap;
    };
}
}
