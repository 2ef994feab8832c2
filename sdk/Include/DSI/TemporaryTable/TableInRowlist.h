// TableInRowlist: a temporary table whose rows live in a row list over a
// memory-mapped swap file instead of in row blocks.  Each row is encoded with
// the tools library's row form; rows are appended one at a time and grouped
// into views of about the chunk size, and a view is the unit in which the
// table is read back: a reader decodes all rows of one view into cell
// references.  Long-data columns keep only a prefix in the row; the rest comes
// from the long-data cache table or again from the source, which a derived
// table supplies.
//
// The mapped file cannot be encrypted: while swap files are to be encrypted
// the table refuses to be made (IsAvailable), and its user keeps its rows in
// an encrypted temporary table instead.
#pragma once

#include "DSI/TemporaryTable/TemporaryTable.h"
#include "Support/AutoPtr.h"

#include <exception>
#include <vector>

namespace Quarn
{
    struct filemap;
    struct rowform;
    class RowList;

namespace Support
{
    class SwapFile;
}

namespace DSI
{
    class TableInRowlist : public ITemporaryTable
    {
    public:
        /// The file map never covers less.
        static constexpr quarn_uint64 FILE_MAP_MINIMUM_SIZE = 8388608;

        /// False while swap files are to be encrypted (EncryptSwapFile 1).
        static bool IsAvailable();

        /// Makes the swap file, its file map and the row list; "RowListTableEncrypted"
        /// while IsAvailable is false, "FileMapCreationError" naming the file
        /// when the map cannot be made.  With in_noCopy the cells written
        /// refer to the caller's buffers until the row is committed.
        TableInRowlist(Support::AutoPtr<TemporaryTableInfo> in_info, quarn_uint32 in_chunkSize, bool in_noCopy);
        ~TableInRowlist() override;

        /// The info's columns that are stored, in order (empty: column 0); the
        /// long-data key column follows when the info has a key buffer.
        void InitializeColumns(const std::vector<quarn_uint16>& in_columnMap);

        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, IBulkBindings* in_bindings) override;
        void CloseCursor() override;
        using IResult::RetrieveData;
        /// in_column is a stored column.
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        IColumns* GetSelectColumns() override;
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        void AppendRow() override;
        /// in_column is a stored column, or the key column (the stored count)
        /// when there is one; returns false.
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) override;

        /// Encodes the row whose cells were written into the open view; true
        /// when the row closed the view (it reached the chunk size).
        bool CommitRow();

        /// The last committed row closed a view.
        bool LastRowClosedView() const { return m_viewClosed; }

        /// Makes the view current and loads its rows into the reader; their
        /// number, or -1 when there is no such view.
        quarn_int64 View(quarn_uint64 in_view);

        /// Closes the open view.
        void Flush();

        /// Closed views plus the open one, and those of them that hold rows.
        quarn_uint64 GetViewCount();
        quarn_uint64 GetNonEmptyViewCount();

        /// Makes row in_row of the loaded view the current row; false when the
        /// view has no such row.
        bool SetRowInView(quarn_uint32 in_row);

        quarn_uint16 GetStoredColumnCount() const { return static_cast<quarn_uint16>(m_columnMap.size()); }
        TemporaryTableInfo& GetInfo() { return *m_info; }

        /// The name of the mapped swap file.
        const quarn_wstring& GetFileName() const;

    protected:
        /// Long data beyond the prefix without a long-data cache table, after
        /// the row's key was read into the info's key buffer.
        virtual bool RetrieveDataFromSource(quarn_uint16 in_column, Support::SqlData* io_data,
                                            quarn_signed_native in_offset, quarn_unsigned_native in_maxSize) = 0;

        /// After the prefix of a non-null long value was written (at any offset).
        virtual void CacheLongData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) = 0;

        /// The last row whose long-data key was written; -1 at first.
        quarn_int64 m_keyRow;
        /// A read moved the long-data cache table to a bookmark.
        bool m_cacheTablePositioned;
        /// The long-data cache table's bookmark of its row for the row being written.
        std::vector<quarn_uint8> m_bookmarkBuffer;

    private:
        class Reader;
        class Writer;

        bool IsLongDataColumn(quarn_uint16 in_column) const;
        bool CopyCell(quarn_uint16 in_column, const void* in_cell, quarn_int64 in_length, Support::SqlData* io_target,
                      quarn_signed_native in_offset, quarn_signed_native in_maxSize) const;
        bool MovetoRow(quarn_uint64 in_row);
        /// Runs a row-list step, reporting a failed growth of the file as its own failure.
        template <typename Step>
        auto Guarded(Step in_step) -> decltype(in_step());
        static bool GrowFile(void* in_table, quarn_uint64 in_newSize);

        Support::AutoPtr<TemporaryTableInfo> m_info;
        quarn_uint64 m_currentRow;
        bool m_viewClosed;
        Support::AutoPtr<Support::SwapFile> m_memMappedFile;
        filemap* m_fileMap;
        rowform* m_rowForm;
        Support::AutoPtr<RowList> m_rowList;
        bool m_started;
        quarn_uint32 m_chunkSize;
        /// The info's column of each stored column.
        std::vector<quarn_uint16> m_columnMap;
        /// Per stored column: 1 for character, wide-character and binary
        /// columns, plus 2 for long-data columns.
        std::vector<quarn_uint8> m_variableLength;
        Support::AutoPtr<Reader> m_reader;
        Support::AutoPtr<Writer> m_writer;
        bool m_noCopy;
        /// What stopped the file from growing, thrown in place of the row list's failure.
        std::exception_ptr m_growFailure;
    };
}
}
