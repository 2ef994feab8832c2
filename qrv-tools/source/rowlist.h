// Row lists of the tools library: an append-only list of variable-length rows
// kept in consecutive views of a file map.
//
// A view holds a header (its size and row count, 32-bit little-endian), the
// rows (each starting at a multiple of 8 from byte 8) and, once the view is
// closed, the table of the rows' end offsets (relative to byte 8, starting at
// the first multiple of 4 after the last row).  The view being written, the
// open view, keeps that table in memory.  View k+1 starts at the end of view
// k rounded up to a multiple of 8.  A row is found from the end offsets
// without scanning, and a row number by a binary search over the views'
// cumulative row counts.
//
// Failures are null or non-zero results with a low-level trace line; a row
// list whose mapping or allocation failed is not valid, and every later call
// throws std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quarn
{
    struct filemap;
    struct rowlist;

    /// Rows one view may hold, and bytes one row may take.
    constexpr uint32_t ROWLIST_MAX_ROWS_PER_VIEW = 1073741822u;
    constexpr uint32_t ROWLIST_MAX_ROW_LENGTH = 1048568u;

    /// A row list over the file map (not owned), reset to one empty open view
    /// mapped with in_chunkSize bytes.  Null with errno EINVAL for a chunk
    /// size of 0, or with the errno of the allocation or mapping that failed.
    rowlist* rowlist_create(filemap* in_fileMap, uint32_t in_chunkSize);

    /// Frees the row list (not the file map); null is accepted.
    void rowlist_destroy(rowlist* my);

    /// Starts over at offset 0 of the same file: one empty open view.  Non-zero
    /// (and the list not valid) when the view cannot be mapped.
    int rowlist_clear(rowlist* my);

    /// Room for one row of in_length bytes in the open view, which must be
    /// current; the caller writes exactly in_length bytes there.  Null for
    /// too many rows or too much data, or when the view cannot grow.
    unsigned char* rowlist_alloc(rowlist* my, uint32_t in_length);

    /// Closes the open view (writing its end-offset table) and opens the next,
    /// which becomes current.  0 on success.
    int rowlist_flush(rowlist* my);

    /// Makes the view current (in_view below rowlist_count); 0 on success.
    int rowlist_view(rowlist* my, uint64_t in_view);

    /// Row in_row (below rowlist_rows) of the current view.
    const unsigned char* rowlist_val(rowlist* my, uint32_t in_row, uint32_t* out_length);

    /// Rows of the current view.
    uint32_t rowlist_rows(rowlist* my);

    /// Closed views plus the open one.
    uint64_t rowlist_count(rowlist* my);

    /// The views that hold rows: the open view counts only when it has some.
    uint64_t rowlist_nonempty_count(rowlist* my);

    /// Rows of all views, the open one included.
    uint64_t rowlist_rowcount(rowlist* my);

    /// Makes the view holding row in_row (counted from 0 across all views)
    /// current and returns its first row number, its last through out_last;
    /// -1 when there is no such row, -2 when the view cannot be mapped.
    int64_t rowlist_move_to_row(rowlist* my, uint64_t in_row, uint64_t* out_last);

    /// The size the current view would have when closed: its bytes plus 4 per row.
    uint64_t rowlist_last_view_size(rowlist* my);

    /// Sets the default view size (the chunk size).
    void rowlist_set_view_size(rowlist* my, uint32_t in_size);

    /// Number of the current view.
    uint64_t rowlist_current_view(rowlist* my);

    /// Owner of a row list that turns its failures into std::runtime_error.
    class RowList
    {
    public:
        /// in_fileMap must be given; throws "rowlist_create() failed".
        RowList(filemap* in_fileMap, uint32_t in_chunkSize);
        ~RowList();

        RowList(const RowList&) = delete;
        RowList& operator=(const RowList&) = delete;

        /// Never null: "rowlist_alloc() failed".
        unsigned char* Alloc(uint32_t in_length);
        void Flush();
        void Clear();
        void View(uint64_t in_view);
        /// -1 for no such row; "rowlist_move_to_row() failed" for a mapping failure.
        int64_t MoveToRow(uint64_t in_row, uint64_t& out_last);

        const unsigned char* Val(uint32_t in_row, uint32_t& out_length) { return rowlist_val(m_list, in_row, &out_length); }
        uint32_t Rows() { return rowlist_rows(m_list); }
        uint64_t Count() { return rowlist_count(m_list); }
        uint64_t NonEmptyCount() { return rowlist_nonempty_count(m_list); }
        uint64_t RowCount() { return rowlist_rowcount(m_list); }
        uint64_t LastViewSize() { return rowlist_last_view_size(m_list); }
        void SetViewSize(uint32_t in_size) { rowlist_set_view_size(m_list, in_size); }
        uint64_t CurrentView() { return rowlist_current_view(m_list); }

    private:
        rowlist* m_list;
    };
}
