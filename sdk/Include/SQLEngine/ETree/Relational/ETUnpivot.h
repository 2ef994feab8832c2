// ETUnpivot: UNPIVOT, which turns columns into rows. For each operand row it
// delivers one row per group definition, in IN-list order: pass-through
// columns are the operand's, measure columns read the group's operand
// columns, unpivot columns carry the group's labels. Every such row is
// delivered (INCLUDE NULLS); ETUnpivotNoNull drops the rows with a NULL
// measure. The columns it answers for are its own, not the operand's.
// A bookmark is the operand's followed by the 16-bit group number, so a
// return to a bookmark finds the group's values again.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETUnpivotGroupDefinition.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETUnpivot : public ETRelationalExpr
    {
    public:
        /// The kind of an output column (the values of the algebraic node's kinds).
        enum ColumnKind : quarn_int32
        {
            PASS_THROUGH_COLUMN = 0,
            MEASURE_COLUMN = 1,
            UNPIVOT_COLUMN = 2
        };

        /// Per output column its kind and its retrieval index (the operand
        /// column of a pass-through column, the position among the group's
        /// operand columns of a measure, among its labels of an unpivot
        /// column), and the output columns' descriptions. A null operand,
        /// list or columns, no group, lists of other lengths than the
        /// columns, an unknown kind, or an index past what it names throws
        /// the invalid-argument error.
        ETUnpivot(Support::AutoPtr<ETRelationalExpr> in_operand,
                  Support::AutoPtr<ETUnpivotGroupDefinitionList> in_groupDefinitions,
                  const std::vector<quarn_int32>& in_columnKinds,
                  const std::vector<quarn_uint16>& in_retrievalColumnMapping,
                  Support::AutoPtr<DSI::IColumns> in_columns);
        ~ETUnpivot() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_UNPIVOT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETUnpivot"); }

        /// The operand only: the group definitions are not children.
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// The operand with the context's cursor type and no row limit, then
        /// the label values.
        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override { return m_operand->IsOpen(); }

        /// Back to the operand's first row and the first group.
        void Reset() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override { return m_unpivotColumns.Get(); }
        quarn_uint16 GetColumnCount() const override;

        /// The operand's for a pass-through column; true for the others.
        bool GetDataNeeded(quarn_uint16 in_column) override;

        /// The operand's count times the number of groups, when both are
        /// known and the product fits 64 bits.
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return false; }

        /// Past the columns the invalid-argument error.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        /// 0 when the operand has none (or one too long to carry the group).
        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }
        ETUnpivotGroupDefinitionList* GetGroupDefinitions() const { return m_groupDefinitions.Get(); }
        quarn_int16 GetCurrentGroup() const { return m_currentGroup; }
        quarn_int32 GetColumnKind(quarn_uint16 in_column) const { return m_columnTypes.at(in_column); }

    protected:
        /// The next group of the operand row, else the operand's next row
        /// with the first group. Only forward moves are made.
        bool DoMove(const ETMoveRequest& in_request) override;

        Support::AutoPtr<ETRelationalExpr> m_operand;
        Support::AutoPtr<ETUnpivotGroupDefinitionList> m_groupDefinitions;
        std::vector<quarn_int32> m_columnTypes;
        std::vector<quarn_uint16> m_retrievalColumnMapping;
        Support::AutoPtr<DSI::IColumns> m_unpivotColumns;
        quarn_int16 m_groupCount;
        quarn_int16 m_currentGroup;
        /// The definition of m_currentGroup (null before the first row), so
        /// that a read of a row finds it without a search.
        ETUnpivotGroupDefinition* m_currentDefinition;

    private:
        void SetCurrentGroup(quarn_int16 in_group);
    };
}
}
