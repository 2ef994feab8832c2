// The row-list table: rows encoded with the row form into a row list over a
// mapped swap file, read back view by view through a reader of decoded cells.
//
// The file grows through the swap file's own Extend, so its bytes count
// against the swap-disk limit like those of every other spill file.  A cell
// reference of the reader points into the mapped view: whatever may move or
// grow the mapping (committing a row, viewing another view, clearing) drops
// the reader's cells, and reading them again needs a View or a Move.
#include "DSI/TemporaryTable/TableInRowlist.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "DSI/TemporaryTable/MoveRowCursor.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "buf.h"
#include "filemap.h"
#include "quarn_trace.h"
#include "rowform.h"
#include "rowlist.h"

#include <cerrno>
#include <limits>
#include <new>
#include <stdexcept>

namespace Quarn
{
namespace DSI
{
namespace
{
    // Marks an unknown row range in the reader. It is the largest 64-bit value, so it must never
    // be used as a real row index.
    constexpr quarn_uint64 NO_ROW = std::numeric_limits<quarn_uint64>::max();

    // NULL is told apart from an empty value by its length: -1 here, while an empty string has
    // length 0. Readers therefore test for a negative length as well as for a null pointer.
    rowval NullCell()
    {
        return rowval{nullptr, -1};
    }

    /// The folder of the engine's work files, else the swap folder.
    Support::AutoPtr<Support::SwapFile> MakeSwapFile()
    {
        Support::ILogger* log = DSIDriverSingleton::GetDriverLog();
        if (nullptr != DSIDriverSingleton::GetInstance())
        {
            const quarn_wstring folder = DSIDriverSingleton::GetChilbertFilePath();
            if (0 != folder.GetLength())
            {
                return Support::MakeAutoPtr<Support::SwapFile>(folder, log);
            }
        }
        return Support::MakeAutoPtr<Support::SwapFile>(log);
    }
}

    // ---- reader -----------------------------------------------------------------

    /// The decoded cells of the loaded view, row-major.
    class TableInRowlist::Reader
    {
    public:
        // The column count comes from the row form, so it includes the key column when
        // InitializeColumns added one. That is why Cell can be asked for the index one past the
        // stored columns.
        Reader(RowList& in_rowList, rowform* in_rowForm) :
            m_rowList(in_rowList), m_rowForm(in_rowForm), m_columnCount(rowform_colcount(in_rowForm))
        {
        }

        /// Decodes the n rows of the current view.
        void Load(quarn_uint32 in_rows)
        {
            // Cells lie row after row: with 3 columns, column 1 of row 2 is at index 2 * 3 + 1 =
            // 7. The cast to size_t comes first so that the product is not computed in 32 bits.
            m_cells.resize(static_cast<size_t>(in_rows) * m_columnCount);
            m_loadedRows = in_rows;
            for (quarn_uint32 r = 0; r < in_rows; ++r)
            {
                quarn_uint32 length = 0;
                const unsigned char* row = m_rowList.Val(r, length);
                // Only the cell descriptors are filled here. Their data pointers refer to the
                // encoded row in the view, so they last no longer than the view's mapping.
                rowform_get_all(m_rowForm, m_cells.data() + static_cast<size_t>(r) * m_columnCount, row);
            }
        }

        /// Forgets the loaded view: its cells may point at bytes no longer mapped.
        void Forget()
        {
            // m_currentRow is left as it is. Setting the loaded row count to zero is enough to
            // make HasRow false, whatever the old position was.
            m_cells.clear();
            m_loadedRows = 0;
            m_firstRow = NO_ROW;
            m_lastRow = NO_ROW;
        }

        /// View: the rows are loaded; the range stays unknown so that a
        /// later MovetoRow loads again.
        quarn_int64 View(quarn_uint64 in_view)
        {
            // The check comes before Forget, so a view number out of range returns -1 and leaves
            // the view loaded before it readable.
            if (in_view >= m_rowList.Count())
            {
                return -1;
            }
            Forget();
            // The cells are dropped before the row list changes views. If View throws, the reader
            // is then empty and holds no pointers into the earlier mapping.
            m_rowList.View(in_view);
            const quarn_uint32 rows = m_rowList.Rows();
            Load(rows);
            return rows;
        }

        // Makes an absolute row current and loads its view only if the row lies outside the loaded
        // range, so stepping through neighbouring rows decodes each view once. Returns false, with
        // nothing loaded, when the row list does not find the row.
        bool MovetoRow(quarn_uint64 in_row)
        {
            // This range is trusted without asking the row list again. Code that makes another
            // view current must therefore call Forget, or a row of the old range would be served
            // from stale cells.
            if ((NO_ROW == m_firstRow) || (in_row < m_firstRow) || (in_row > m_lastRow))
            {
                Forget();
                quarn_uint64 last = 0;
                const quarn_int64 first = m_rowList.MoveToRow(in_row, last);
                if (first < 0)
                {
                    return false;
                }
                m_firstRow = static_cast<quarn_uint64>(first);
                m_lastRow = last;
                // Both ends of the range are inclusive, hence the + 1. If row 120 lies in a view
                // of rows 100 to 149, 50 rows are loaded and m_currentRow becomes 20; a later move
                // to row 130 loads nothing.
                Load(static_cast<quarn_uint32>(last - m_firstRow + 1));
            }
            m_currentRow = in_row - m_firstRow;
            return true;
        }

        // Takes an index relative to the loaded view, not to the table. A refused index leaves the
        // current row unchanged.
        bool SetRow(quarn_uint32 in_row)
        {
            if (in_row >= m_loadedRows)
            {
                return false;
            }
            m_currentRow = in_row;
            return true;
        }

        bool HasRow() const { return m_currentRow < m_loadedRows; }

        // Does no range check: the caller must have seen HasRow return true and must pass a column
        // below the row form's count. The reference is into m_cells and dies with the next Load or
        // Forget.
        const rowval& Cell(quarn_uint16 in_column) const
        {
            return m_cells[static_cast<size_t>(m_currentRow) * m_columnCount + in_column];
        }

    private:
        RowList& m_rowList;
        rowform* m_rowForm;
        quarn_uint32 m_columnCount;
        std::vector<rowval> m_cells;
        quarn_uint32 m_loadedRows = 0;
        quarn_uint64 m_currentRow = 0;
        quarn_uint64 m_firstRow = NO_ROW;
        quarn_uint64 m_lastRow = NO_ROW;
    };

    // ---- writer -----------------------------------------------------------------

    /// The cells of the row being built, encoded into the open view at commit.
    class TableInRowlist::Writer
    {
    public:
        Writer(rowform* in_rowForm, RowList& in_rowList, quarn_uint32 in_chunkSize, bool in_noCopy) :
            m_rowForm(in_rowForm),
            m_rowList(in_rowList),
            m_cells(rowform_colcount(in_rowForm), NullCell()),
            m_chunkSize(in_chunkSize),
            m_noCopy(in_noCopy)
        {
            // Staging is needed only when values are copied. In no-copy mode m_staged stays empty,
            // which is why every use of it is behind a test of m_noCopy.
            if (!m_noCopy)
            {
                m_staging.reserve(128);
                m_staged.assign(m_cells.size(), Staged{0, -1});
            }
        }

        // Records one cell of the pending row; nothing reaches the row list before Commit. A
        // column that is not set stays NULL, because ClearCells resets every cell after each
        // commit.
        void Set(quarn_uint16 in_column, Support::SqlData* in_value, quarn_uint32 in_length)
        {
            if (in_value->IsNull())
            {
                m_cells[in_column] = NullCell();
                if (!m_noCopy)
                {
                    m_staged[in_column] = Staged{0, -1};
                }
                return;
            }
            const unsigned char* bytes = static_cast<const unsigned char*>(in_value->GetBuffer());
            if (m_noCopy)
            {
                // In no-copy mode only the caller's pointer is kept. The buffer must stay valid
                // and unchanged until Commit, and each column of the row needs a buffer of its
                // own.
                m_cells[in_column] = rowval{bytes, static_cast<int64_t>(in_length)};
                return;
            }
            // An offset is kept instead of a pointer, because the insert below may reallocate
            // m_staging and move the bytes of the columns set earlier. With 10 bytes already
            // staged, a 4-byte value gets offset 10 and length 4.
            m_staged[in_column] = Staged{m_staging.size(), static_cast<int64_t>(in_length)};
            m_staging.insert(m_staging.end(), bytes, bytes + in_length);
        }

        /// Encodes the row into the open view; true when it closed the view.
        bool Commit()
        {
            if (!m_noCopy)
            {
                // The staging buffer no longer grows for this row, so the offsets can now be
                // turned into pointers. These are valid until ClearCells.
                for (size_t c = 0; c < m_cells.size(); ++c)
                {
                    m_cells[c] = (m_staged[c].m_length < 0)
                                     ? NullCell()
                                     : rowval{m_staging.data() + m_staged[c].m_offset, m_staged[c].m_length};
                }
            }
            // The exact encoded size is needed first, since Alloc reserves that many bytes in the
            // open view and rowform_put then fills them.
            const size_t size = rowform_size(m_rowForm, m_cells.data());
            // An oversized row is refused before Alloc, so the row list is untouched. The pending
            // cells are not cleared on this path.
            if (size > ROWLIST_MAX_ROW_LENGTH)
            {
                QUARN_TRACE(1, "Too much data: CurrBytes=%u newBytes=%llu", 0u, static_cast<unsigned long long>(size));
                throw std::runtime_error("rowlist_alloc() failed");
            }
            // This may grow the file and so run GrowFile. The returned pointer is used at once,
            // before anything else can move the mapping.
            unsigned char* room = m_rowList.Alloc(static_cast<quarn_uint32>(size));
            const rowval destination{room, static_cast<int64_t>(size)};
            rowform_put(m_rowForm, m_cells.data(), &destination);
            ClearCells();
            ++m_rows;
            // A view is closed only after the row that takes it to the chunk size, so it may end
            // up larger than that. With a chunk size of 1000 and a view of 950 bytes, a 100-byte
            // row still goes in and closes the view at 1050 or more.
            if (m_rowList.LastViewSize() >= m_chunkSize)
            {
                m_rowList.SetViewSize(m_chunkSize);
                m_rowList.Flush();
                return true;
            }
            return false;
        }

        // Sets the pending row back to all NULL. Clearing m_staging keeps its capacity, so the
        // following rows seldom need to allocate.
        void ClearCells()
        {
            std::fill(m_cells.begin(), m_cells.end(), NullCell());
            if (!m_noCopy)
            {
                m_staging.clear();
                std::fill(m_staged.begin(), m_staged.end(), Staged{0, -1});
            }
        }

        void Clear()
        {
            m_rowList.Clear();
            ClearCells();
            m_rows = 0;
        }

        // Closes the open view whatever its size, with the same two calls that Commit makes once
        // the chunk size is reached.
        void CloseView()
        {
            m_rowList.SetViewSize(m_chunkSize);
            m_rowList.Flush();
        }

    private:
        struct Staged
        {
            size_t m_offset;
            int64_t m_length;
        };

        rowform* m_rowForm;
        RowList& m_rowList;
        std::vector<rowval> m_cells;
        quarn_uint32 m_chunkSize;
        bool m_noCopy;
        std::vector<unsigned char> m_staging;
        std::vector<Staged> m_staged;
        quarn_uint64 m_rows = 0;
    };

    // ---- table ------------------------------------------------------------------

    bool TableInRowlist::IsAvailable()
    {
        // Rows are written straight through a mapping of the file's descriptor, so this table is
        // offered only while swap-file encryption is off. The constructor repeats the test and
        // throws.
        return !FileFactory::IsSwapFileEncryptionOn();
    }

    // Callback of the file map, which passes back the table given to filemap_create_fd. False
    // means that the file could not grow; the cause, if one was thrown, waits in m_growFailure for
    // Guarded or the constructor.
    bool TableInRowlist::GrowFile(void* in_table, quarn_uint64 in_newSize)
    {
        TableInRowlist& table = *static_cast<TableInRowlist*>(in_table);
        // Nothing may be thrown through the row list: the failure is kept
        // and thrown once the row list has reported it.
        try
        {
            const quarn_uint64 current = table.m_memMappedFile->GetReservedSize();
            // A request that the reserved size already covers succeeds without touching the file.
            if (in_newSize <= current)
            {
                return true;
            }
            return table.m_memMappedFile->Extend(static_cast<quarn_int64>(in_newSize)) >= 0;
        }
        catch (...)
        {
            table.m_growFailure = std::current_exception();
            return false;
        }
    }

    // Runs a step that may grow the file and restores the real cause of a failure. The row list
    // reports a refused growth as a plain runtime_error; if GrowFile kept an exception, such as
    // one about the disk limit, that one is thrown in its place. Exceptions of other types pass
    // through unchanged.
    template <typename Step>
    auto TableInRowlist::Guarded(Step in_step) -> decltype(in_step())
    {
        try
        {
            return in_step();
        }
        catch (const std::runtime_error&)
        {
            if (m_growFailure)
            {
                std::exception_ptr failure = m_growFailure;
                // Cleared before the rethrow, so that a later, unrelated runtime_error is not
                // reported with this old cause.
                m_growFailure = nullptr;
                std::rethrow_exception(failure);
            }
            throw;
        }
    }

    TableInRowlist::TableInRowlist(Support::AutoPtr<TemporaryTableInfo> in_info, quarn_uint32 in_chunkSize,
                                   bool in_noCopy) :
        m_keyRow(-1),
        m_cacheTablePositioned(false),
        m_info(std::move(in_info)),
        m_currentRow(0),
        m_viewClosed(false),
        m_fileMap(nullptr),
        m_rowForm(nullptr),
        m_started(false),
        m_chunkSize(in_chunkSize),
        m_noCopy(in_noCopy)
    {
        QUARN_ASSERT(!m_info.IsNull());
        if (!IsAvailable())
        {
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"RowListTableEncrypted")));
        }
        m_memMappedFile = MakeSwapFile();
        // Creating the map may already call GrowFile on this half-built object, so m_memMappedFile
        // has to be set before this line.
        m_fileMap = filemap_create_fd(m_memMappedFile->GetFD(), FILE_MAP_MINIMUM_SIZE, &GrowFile, this);
        if (nullptr == m_fileMap)
        {
            // A null map has two possible causes. A kept growth failure is the more exact one and
            // is thrown first; otherwise the error names the file.
            if (m_growFailure)
            {
                std::rethrow_exception(m_growFailure);
            }
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FileMapCreationError"),
                                     {m_memMappedFile->GetName()}));
        }
        try
        {
            m_rowList = Guarded([&] { return Support::MakeAutoPtr<RowList>(m_fileMap, in_chunkSize); });
        }
        catch (...)
        {
            // The destructor does not run for an object whose constructor throws, so the raw map
            // handle has to be released here.
            filemap_destroy(m_fileMap);
            throw;
        }
        if (!m_info->m_longDataCacheTable.IsNull())
        {
            // Sized once here, because AppendRow lets the cache table write a bookmark into this
            // buffer for each new row.
            m_bookmarkBuffer.resize(m_info->m_longDataCacheTable->GetBookmarkSize());
        }
    }

    TableInRowlist::~TableInRowlist()
    {
        // The order matters. Reader and writer hold references to the row list and the row form,
        // the row list works on the file map, and the file map works on the swap file's
        // descriptor. Each is released before what it depends on.
        m_reader.Reset();
        m_writer.Reset();
        m_rowList.Reset();
        rowform_destroy(m_rowForm);
        filemap_destroy(m_fileMap);
        m_memMappedFile.Reset();
        m_info.Reset();
    }

    const quarn_wstring& TableInRowlist::GetFileName() const
    {
        return m_memMappedFile->GetName();
    }

    // Fixes the row layout and creates the reader and writer, so it must run once, before any row
    // is written or read. The map gives the source column of each stored column: with {3, 5},
    // stored column 1 is source column 5, and a key, if there is one, becomes stored column 2.
    void TableInRowlist::InitializeColumns(const std::vector<quarn_uint16>& in_columnMap)
    {
        QUARN_ASSERT(nullptr == m_rowForm);
        static const std::vector<quarn_uint16> s_firstColumn{0};
        // An empty map still stores source column 0, so a row form has at least one column.
        const std::vector<quarn_uint16>& columnMap = in_columnMap.empty() ? s_firstColumn : in_columnMap;
        const quarn_uint16 stored = QUARN_NUMERIC_CAST(quarn_uint16, static_cast<quarn_uint32>(columnMap.size()));
        const bool hasKey = !m_info->m_keyBuffer.IsNull();
        // The key takes one more column. With 65535 stored columns the total would be 65536, which
        // no longer fits in 16 bits.
        if (hasKey && (std::numeric_limits<quarn_uint16>::max() == stored))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        std::vector<quarn_uint8> alignments;
        for (const quarn_uint16 column : columnMap)
        {
            Support::SqlTypeMetadata* metadata = m_info->m_columns->GetColumn(column)->GetMetadata();
            alignments.push_back(static_cast<quarn_uint8>(metadata->GetAlignment()));
            const bool longData = (column < m_info->m_longDataFlags.size()) && (0 != m_info->m_longDataFlags[column]);
            // Two flags share the byte: 1 for character or binary data, 2 for long data. A long
            // character column therefore holds 3. The list is indexed by stored column, whereas
            // m_longDataFlags is indexed by source column.
            m_variableLength.push_back(static_cast<quarn_uint8>((metadata->IsCharacterOrBinaryType() ? 1 : 0) |
                                                                (longData ? 2 : 0)));
        }
        if (hasKey)
        {
            Support::SqlTypeMetadata* metadata = m_info->m_keyBuffer->GetMetadata();
            alignments.push_back(static_cast<quarn_uint8>(metadata->GetAlignment()));
            // The key never gets the long-data flag: its value always lies whole in the row.
            m_variableLength.push_back(metadata->IsCharacterOrBinaryType() ? 1 : 0);
        }
        m_columnMap = columnMap;
        // Reset first, so that the tests below see an error set by rowform_create and not one left
        // by an earlier call.
        errno = 0;
        m_rowForm = rowform_create(static_cast<quarn_uint32>(alignments.size()), alignments.data());
        if (nullptr == m_rowForm)
        {
            if (ENOMEM == errno)
            {
                throw std::bad_alloc();
            }
            if (EINVAL == errno)
            {
                throw std::runtime_error("RowForm::RowForm:(): Invalid argument(s).");
            }
            QUARN_ASSERT(!"Should never happen.");
        }
        m_reader = Support::MakeAutoPtr<Reader>(*m_rowList, m_rowForm);
        m_writer = Support::MakeAutoPtr<Writer>(m_rowForm, *m_rowList, m_chunkSize, m_noCopy);
    }

    quarn_unsigned_native TableInRowlist::BulkFetch(quarn_unsigned_native, IBulkBindings*)
    {
        QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FuncNotSupported")));
    }

    // Clears the rows as well as the cursor, so the table can be filled anew with the same layout.
    // The reader has to forget its cells before the view changes beneath them.
    void TableInRowlist::CloseCursor()
    {
        QUARN_ASSERT(m_writer);
        m_currentRow = 0;
        // The next Move then starts in front of the first row again.
        m_started = false;
        m_viewClosed = false;
        m_keyRow = -1;
        m_reader->Forget();
        // The open view is the last one, with index Count() - 1. Reading may have made another
        // view current, so the open one is brought back before the writer works on the row list.
        if (m_rowList->CurrentView() + 1 != m_rowList->Count())
        {
            Guarded([&] { m_rowList->View(m_rowList->Count() - 1); });
        }
        Guarded([&] { m_writer->Clear(); });
        if (!m_info->m_longDataCacheTable.IsNull())
        {
            m_info->m_longDataCacheTable->CloseCursor();
            m_cacheTablePositioned = false;
        }
    }

    bool TableInRowlist::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        out_rowCount = m_rowList->RowCount();
        return true;
    }

    IColumns* TableInRowlist::GetSelectColumns()
    {
        return m_info->m_columns;
    }

    // Takes a stored column index. The size test also makes the key column answer false, as it
    // lies one past the map.
    bool TableInRowlist::IsLongDataColumn(quarn_uint16 in_column) const
    {
        // Read on every cell: the flag was noted with the column's type.
        return (in_column < m_columnMap.size()) && (0 != (m_variableLength[in_column] & 2));
    }

    void TableInRowlist::AppendRow()
    {
        QUARN_ASSERT(m_writer);
        m_viewClosed = false;
        if (!m_info->m_longDataCacheTable.IsNull())
        {
            LongDataCacheTable& cache = *m_info->m_longDataCacheTable;
            // The append makes the new row current again, whatever a read
            // moved the cache table to; only that row takes its values.
            cache.AppendRow();
            m_cacheTablePositioned = false;
            cache.GetBookmark(m_bookmarkBuffer.data());
        }
    }

    // Sets one cell of the row begun by AppendRow. Long data may come in parts with rising
    // offsets; any other value, and any NULL, must come whole at offset 0.
    bool TableInRowlist::WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset)
    {
        QUARN_ASSERT(m_writer && (nullptr != in_data));
        const quarn_uint16 stored = GetStoredColumnCount();
        // The key column, one past the stored columns, exists only with a key buffer.
        if ((in_column > stored) || ((in_column == stored) && m_info->m_keyBuffer.IsNull()))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        if (IsLongDataColumn(in_column) && !in_data->IsNull())
        {
            if (in_offset < 0)
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            // The row itself keeps just the start of a long value, up to the cached LOB size. With
            // a limit of 8, a first part of 20 bytes leaves 8 bytes in the row, while
            // CacheLongData is handed the whole part.
            if (0 == in_offset)
            {
                const quarn_uint32 prefix = TemporaryTable::GetMaxCachedLOBSize();
                m_writer->Set(in_column, in_data, std::min(in_data->GetLength(), prefix));
            }
            CacheLongData(in_column, in_data, in_offset);
            return false;
        }
        if (0 != in_offset)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        m_writer->Set(in_column, in_data, in_data->GetLength());
        return false;
    }

    bool TableInRowlist::CommitRow()
    {
        QUARN_ASSERT(m_writer);
        // Rows go to the open view: a reader may have made another current.
        m_reader->Forget();
        if (m_rowList->CurrentView() + 1 != m_rowList->Count())
        {
            Guarded([&] { m_rowList->View(m_rowList->Count() - 1); });
        }
        // True tells the caller that this row filled the view and closed it. If Commit throws,
        // m_viewClosed keeps the false set by AppendRow.
        m_viewClosed = Guarded([&] { return m_writer->Commit(); });
        return m_viewClosed;
    }

    // Returns the number of rows in the view, or -1 if there is no such view. SetRowInView then
    // picks the row to read.
    quarn_int64 TableInRowlist::View(quarn_uint64 in_view)
    {
        QUARN_ASSERT(m_reader);
        return Guarded([&] { return m_reader->View(in_view); });
    }

    void TableInRowlist::Flush()
    {
        QUARN_ASSERT(m_writer);
        m_reader->Forget();
        if (m_rowList->CurrentView() + 1 != m_rowList->Count())
        {
            Guarded([&] { m_rowList->View(m_rowList->Count() - 1); });
        }
        Guarded([&] { m_writer->CloseView(); });
        m_viewClosed = true;
    }

    quarn_uint64 TableInRowlist::GetViewCount()
    {
        return m_rowList->Count();
    }

    quarn_uint64 TableInRowlist::GetNonEmptyViewCount()
    {
        return m_rowList->NonEmptyCount();
    }

    bool TableInRowlist::SetRowInView(quarn_uint32 in_row)
    {
        QUARN_ASSERT(m_reader);
        return m_reader->SetRow(in_row);
    }

    // Positions the reader only. m_currentRow and m_started stay as they are, so a later relative
    // Move still counts from where the last Move left the cursor.
    bool TableInRowlist::MovetoRow(quarn_uint64 in_row)
    {
        return Guarded([&] { return m_reader->MovetoRow(in_row); });
    }

    bool TableInRowlist::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        QUARN_ASSERT(m_reader);
        quarn_int32 direction = in_direction;
        quarn_int64 offset = static_cast<quarn_int64>(in_offset);
        // Before the first move the cursor stands in front of row 0, but m_currentRow cannot
        // express -1. So next becomes first, and a relative offset is reduced by one: +3 becomes
        // +2 counted from row 0, which is row 2, the third row.
        if (!m_started)
        {
            m_started = true;
            m_currentRow = 0;
            if (TemporaryTable::DIR_NEXT == direction)
            {
                direction = TemporaryTable::DIR_FIRST;
            }
            else if ((TemporaryTable::DIR_RELATIVE == direction) && (offset > std::numeric_limits<quarn_int64>::min()))
            {
                offset -= 1;
            }
        }
        if (!MoveRowCursor(direction, offset, m_rowList->RowCount(), m_currentRow))
        {
            // With the cells dropped, RetrieveData raises an error after a failed move instead of
            // returning the previous row's values.
            m_reader->Forget();
            return false;
        }
        return MovetoRow(m_currentRow);
    }

    // Copies a decoded cell into the target and returns true if a size limit left bytes behind.
    // For a 10-byte string with limit 5, offset 4 copies 5 of the remaining 6 bytes and returns
    // true; offset 9 copies 1 byte and returns false.
    bool TableInRowlist::CopyCell(quarn_uint16 in_column, const void* in_cell, quarn_int64 in_length,
                                  Support::SqlData* io_target, quarn_signed_native in_offset,
                                  quarn_signed_native in_maxSize) const
    {
        if ((nullptr == in_cell) || (in_length < 0))
        {
            io_target->SetNull(true);
            return false;
        }
        // An offset equal to the length is allowed. For character or binary data it gives an
        // empty, non-NULL result with nothing left to read.
        if ((in_offset < 0) || (in_offset > in_length))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        io_target->SetNull(false);
        const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_cell);
        quarn_uint64 count = static_cast<quarn_uint64>(in_length);
        bool hasMore = false;
        // Offset and limit apply to character and binary data only; a value of any other type is
        // copied whole.
        if (0 != (m_variableLength[in_column] & 1))
        {
            const quarn_uint64 remaining = static_cast<quarn_uint64>(in_length - in_offset);
            count = remaining;
            if ((-1 != in_maxSize) && (in_maxSize >= 0) && (remaining > static_cast<quarn_uint64>(in_maxSize)))
            {
                count = static_cast<quarn_uint64>(in_maxSize);
                hasMore = true;
            }
            bytes += in_offset;
        }
        io_target->SetLength(static_cast<quarn_uint32>(count));
        quarn_memcpy(io_target->GetBuffer(), io_target->GetLength(), bytes, static_cast<size_t>(count));
        return hasMore;
    }

    // Reads a cell of the current row. A long value is served from its stored prefix as far as
    // that suffices, and otherwise from the cache table or the source, located by the key stored
    // in the same row.
    bool TableInRowlist::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                      quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT((nullptr != io_data) && m_reader);
        if (in_column >= GetStoredColumnCount())
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        if (!m_reader->HasRow())
        {
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"CannotAccessDataWithCursor")));
        }
        // The largest unsigned value turns into -1 here, which CopyCell takes as no limit.
        const quarn_signed_native maxSize = static_cast<quarn_signed_native>(in_maxSize);
        const rowval& cell = m_reader->Cell(in_column);
        if (!IsLongDataColumn(in_column))
        {
            return CopyCell(in_column, cell.data, cell.leng, io_data, in_offset, maxSize);
        }
        const quarn_int64 prefix = TemporaryTable::GetMaxCachedLOBSize();
        // A cell of exactly the prefix length may be a whole value or a cut one, and the row does
        // not tell which. With a prefix of 8, a 5-byte cell is complete, but an 8-byte cell has to
        // go on to the steps below.
        if ((nullptr == cell.data) || (cell.leng < 0) || (cell.leng < prefix))
        {
            // NULL, or a value short enough to lie whole in the row.
            return CopyCell(in_column, cell.data, cell.leng, io_data, in_offset, maxSize);
        }
        // The prefix alone is enough only if bytes of it remain after this read. With a prefix of
        // 8 and a limit of 4, offset 0 is answered here; offset 4 uses up the prefix, so the same
        // range is read again below, where it is known whether more follows.
        if ((in_offset < prefix) && CopyCell(in_column, cell.data, cell.leng, io_data, in_offset, maxSize))
        {
            return true;
        }
        TemporaryTableInfo& info = *m_info;
        if (info.m_keyBuffer.IsNull())
        {
            // Nothing keeps the rest: the value is reported rather than cut.
            quarn_wstring name;
            info.m_columns->GetColumn(m_columnMap[in_column])->GetName(name);
            QUARN_RAISE_DSI_ERROR(quarn_wstring(u"TempTableLongDataCut"),
                                  {name,
                                   Support::NumberConverter::ConvertUInt32ToWString(TemporaryTable::GetMaxCachedLOBSize())});
        }
        const quarn_uint16 keyColumn = GetStoredColumnCount();
        const rowval& key = m_reader->Cell(keyColumn);
        info.m_keyBuffer->SetNull(false);
        // The key buffer is shared by the whole table and is refilled from the current row each
        // time, so the lookup below finds the long data of this row and not that of the row read
        // before.
        CopyCell(keyColumn, key.data, key.leng, info.m_keyBuffer.Get(), 0,
                 static_cast<quarn_signed_native>(info.m_longDataKeyLength));
        if (info.m_longDataCacheTable.IsNull())
        {
            return RetrieveDataFromSource(in_column, io_data, in_offset, in_maxSize);
        }
        LongDataCacheTable& cache = *info.m_longDataCacheTable;
        // With a cache table, the stored key is the row's bookmark in that table. This moves the
        // cache table's own position, which AppendRow later sets back to the new row.
        cache.GotoBookmark(static_cast<const quarn_uint8*>(info.m_keyBuffer->GetBuffer()));
        m_cacheTablePositioned = true;
        return cache.RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
}
}
