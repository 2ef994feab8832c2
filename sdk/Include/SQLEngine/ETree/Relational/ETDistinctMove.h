// ETDistinctMove: one row per group of consecutive operand rows equal on the
// key columns (the operand arrives sorted on them). It serves SELECT
// DISTINCT, the distinct UNION and, through its row listener, sort-based
// grouping: every row of a group is announced to the listener while the
// operand stands on it. The key values of two consecutive rows are held in
// two row caches and compared with a row comparator.
#pragma once

#include <optional>
#include <vector>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETKeySet;

    /// Told of every operand row of a group, while the operand stands on it.
    class ETRowListener
    {
    public:
        virtual ~ETRowListener() = default;
        virtual void OnRow() = 0;
    };

    class ETDistinctMove : public ETRelationalExpr
    {
    public:
        /// The key columns describe the key values (in_keyColumns' entry i is
        /// operand column in_keyColumnNums[i]). A null operand, a null or empty
        /// key list throws the invalid-argument error. With
        /// in_guaranteedNoLOB the operand is left on the next group's first
        /// row between moves (only key columns can then be read); without it
        /// the operand is moved back onto the group's last row.
        ETDistinctMove(Support::AutoPtr<ETRelationalExpr> in_operand,
                       Support::AutoPtr<DSI::IColumns> in_keyColumns,
                       const std::vector<quarn_uint16>& in_keyColumnNums,
                       DSIExtDataEngineContext* in_context,
                       bool in_guaranteedNoLOB);
        ~ETDistinctMove() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DISTINCT_MOVE; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDistinctMove"); }

        /// Opens the operand with the cursor type and no row limit.
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override { return m_operand->IsOpen(); }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_operand->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_operand->GetColumns(); }
        quarn_uint16 GetColumnCount() const override { return m_operand->GetColumnCount(); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }

        /// Key columns from the held key values; any other column from the
        /// operand, which must stand on the row last announced.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }

        /// Always the invalid-operation error.
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        /// Not null (assertion); not owned.
        void SetRowListener(ETRowListener* in_rowListener);

        /// Operand rows in the group the last move found.
        quarn_uint32 GetGroupSize() const { return m_groupSize; }

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }

    protected:
        /// Only single steps forward (DSI_DIR_NEXT, or 6 with offset 1).
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        struct RowCache
        {
            std::optional<quarn_uint64> m_rowNum;
            ETRowComparator::Row m_values;
        };

        void InitCache();
        void InitRowComparator(DSIExtDataEngineContext* in_context);
        void FetchCurrentRowIntoCache();
        RowCache& CurrentCache() { return m_toggle ? m_cacheA : m_cacheB; }
        void Forget();

        /// One row back, onto the last row of the group just found.
        void MoveOperandBack();

        Support::AutoPtr<ETRelationalExpr> m_operand;
        ETRowListener* m_rowListener = nullptr;
        quarn_uint32 m_groupSize = 0;
        Support::AutoPtr<DSI::IColumns> m_distinctCols;
        std::vector<quarn_uint16> m_distinctColNums;

        /// Per operand column, its key position, or -1 for a column no key reads.
        std::vector<quarn_int32> m_keyPositions;
        Support::AutoPtr<ETKeySet> m_keySet;
        ETRowComparator m_comparator;
        bool m_toggle = false;
        bool m_hasMoreRows = true;
        RowCache m_cacheA;
        RowCache m_cacheB;
        std::optional<quarn_uint64> m_currRow;
        std::optional<quarn_uint64> m_rowListenerCounter;
        bool m_guaranteedNoLOB;
    };
}
}
