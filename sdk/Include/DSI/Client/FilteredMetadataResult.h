// FilteredMetadataResult: the result of every catalog function.  It moves
// forward through the rows of its metadata source, skipping (when rows are
// filtered here) every row a filter rejects, and answers cells by position:
// output columns from the source by tag or as NULL, extra columns from the
// source by their own tags.
#pragma once

#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Core/IResult.h"

namespace Quarn
{
namespace DSI
{
    class FilteredMetadataResult : public IResult
    {
    public:
        /// Takes the source and the contents of both vectors (which come back
        /// empty); "MetadataSourceNotFound" without a source.
        FilteredMetadataResult(Support::AutoPtr<DSIMetadataSource> in_source,
                               DSIOutputMetadataColumnVector& io_columns, DSIMetadataFilterVector& io_filters,
                               bool in_isRowFilteringOn);
        ~FilteredMetadataResult() override;

        FilteredMetadataResult(const FilteredMetadataResult&) = delete;
        FilteredMetadataResult& operator=(const FilteredMetadataResult&) = delete;

        /// "FuncNotSupported".
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        using IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        /// "CellmarkingNotSupported".
        void MarkCell(const void* in_cellMark) override;
        DSIResultType GetResultType() override { return RESULT_SET; }
        bool HasRowCount() override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        quarn_unsigned_native GetRowCount() override;
        IColumns* GetSelectColumns() override { return m_columns.Get(); }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }

        /// Forward only: "CursorTypeNotSupported" for any other type.
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// The cell of a column whose value kind is not from the source.
        virtual bool GetDerivedMetadata(DSIOutputColumnValueKind in_valueKind, Support::SqlData* io_data,
                                        quarn_signed_native in_offset, quarn_signed_native in_maxSize);

    private:
        void Init(DSIOutputMetadataColumnVector& io_columns, DSIMetadataFilterVector& io_filters);

        Support::AutoPtr<DSIMetadataSource> m_source;
        DSIOutputMetadataColumnVector m_outputColumns;
        DSICustomMetadataColumns m_customColumns;
        DSIMetadataFilterVector m_filters;
        std::vector<quarn_uint8> m_dataNeeded;
        Support::AutoPtr<DSIMetadataColumns> m_columns;
        bool m_isRowFilteringOn;
    };
}
}
