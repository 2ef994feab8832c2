// Ready-made bases of results: DSISimpleResultSet keeps the row position and
// data-needed flags of a forward-only result set and refuses what such a
// cursor cannot do; DSIRowCountResult is a result with a row count only, and
// DSISimpleRowCountResult holds one count.
#pragma once

#include "DSI/Core/IResult.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSISimpleResultSet : public IResult
    {
    public:
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        using IResult::RetrieveData;
        void MarkCell(const void* in_cellMark) override;
        DSIResultType GetResultType() override { return RESULT_SET; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native) override {}

        /// Only DSI_DIR_NEXT; the offset is ignored.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    protected:
        DSISimpleResultSet() = default;

        virtual void DoCloseCursor() = 0;

        /// Raises "FuncNotSupported"; a result set with bulk fetch overrides it.
        virtual quarn_unsigned_native DoBulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings);

        virtual bool MoveToNextRow() = 0;

        /// Zero-based; 0 on the first row.
        quarn_uint32 GetCurrentRow() const { return m_currentRow; }

    private:
        void Advance();

        bool m_started = false;
        quarn_uint32 m_currentRow = 0;
        std::vector<quarn_uint8> m_dataNeededColumns;
    };

    class DSIRowCountResult : public IResult
    {
    public:
        /// Every cursor and data operation raises
        /// "CannotPerformCursorOrDataRetrievalOperationOnRowCountResult".
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        using IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void MarkCell(const void* in_cellMark) override;
        DSIResultType GetResultType() override { return ROW_COUNT; }
        IColumns* GetSelectColumns() override { return nullptr; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
    };

    class DSISimpleRowCountResult : public DSIRowCountResult
    {
    public:
        /// 4294967295 (all bits set) means the count is unknown.
        static constexpr quarn_unsigned_native UNKNOWN_ROW_COUNT = 0xFFFFFFFFu;

        explicit DSISimpleRowCountResult(quarn_unsigned_native in_rowCount);

        bool HasRowCount() override { return m_isKnown; }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;

        /// Stores both; returns in_isKnown.
        virtual bool SetRowCount(quarn_uint64 in_rowCount, bool in_isKnown);

        virtual bool SetRowCount(quarn_unsigned_native in_rowCount);

    private:
        quarn_uint64 m_rowCount;
        bool m_isKnown;
    };
}
}
