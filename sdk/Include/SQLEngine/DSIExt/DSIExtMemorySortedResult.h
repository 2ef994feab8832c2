// DSIExtMemorySortedResult: a catalog result in the order of its sort keys.
// On the first move it reads every row of the result below into memory,
// then sorts the rows stably by the keys (ascending, NULL first; text by
// code units, integers by value) and serves them forward only.  Catalog
// results are small; a result that needs to spill uses temporary tables.
#pragma once

#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlDataFactory;
}

namespace SQLEngine
{
    /// One key: a column position of the result and its direction.
    struct DSIExtSortSpec
    {
        quarn_uint16 m_column;
        bool m_isAscending;
    };

    class DSIExtMemorySortedResult : public DSI::IResult
    {
    public:
        DSIExtMemorySortedResult(Support::AutoPtr<DSI::IResult> in_result, std::vector<DSIExtSortSpec> in_keys,
                                 Support::SqlDataFactory* in_dataFactory);
        ~DSIExtMemorySortedResult() override;

        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        using DSI::IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void MarkCell(const void* in_cellMark) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool HasRowCount() override { return false; }
        DSI::IColumns* GetSelectColumns() override;
        bool IsBulkFetchSupported(quarn_unsigned_native) override { return false; }
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        struct Cell;
        using Row = std::vector<Cell>;

    private:
        void ReadAndSort();

        Support::AutoPtr<DSI::IResult> m_result;
        std::vector<DSIExtSortSpec> m_keys;
        Support::SqlDataFactory* m_dataFactory;
        std::vector<std::unique_ptr<Row>> m_rows;
        size_t m_position = 0;
        bool m_isRead = false;
        bool m_isStarted = false;
    };
}
}
