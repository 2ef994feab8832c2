// Row lists over file maps: rows appended in place into the open view,
// views closed with their end-offset tables, and views mapped again for
// reading by view number or by row number.
#include "rowlist.h"

#include "TAbort.h"
#include "filemap.h"
#include "quarn_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace Quarn
{
    // Stores rows in a chain of views over one file map, of which only the last is open for
    // appending. rowlist_alloc reserves room there and notes the row's end in memory;
    // rowlist_flush writes those ends behind the rows, closes the view and opens the next.
    // rowlist_view and rowlist_move_to_row change the current view, and rowlist_val reads by row
    // number within it. Appending again requires the open view to be current. A failed mapping
    // leaves m_view null, and functions guarded by CheckValid then throw. RowList turns error
    // returns into exceptions.
    struct rowlist
    {
        // Borrowed: rowlist_destroy does not touch it, so it must outlive the use of the list.
        filemap* m_map = nullptr;
        /// The chunk size: mapping length of a fresh view.
        uint32_t m_defaultViewSize = 0;
        /// Bytes mapped for the current view.
        uint64_t m_currViewSize = 0;
        /// For each closed view: the file offset of its end and the rows of
        /// it and of every earlier view; the open view's entry is 0.
        uint64_t* m_viewEnds = nullptr;
        uint64_t* m_cumRows = nullptr;
        // Number of entries in both m_viewEnds and m_cumRows.
        uint64_t m_capacity = 0;
        // Closed views plus the open one, so at least 1 once Reset has run.
        uint64_t m_viewCount = 0;
        uint64_t m_viewNo = 0;
        /// Header of the current view; null marks the list as not valid.
        unsigned char* m_view = nullptr;
        /// The end offsets of the current view: in the view when it is
        /// closed, the in-memory table for the open view.
        const unsigned char* m_endTable = nullptr;
        // Owned here and reused after a flush or clear; m_memCapacity counts its entries.
        uint32_t* m_memTable = nullptr;
        uint32_t m_memCapacity = 0;
        /// The open view's header, kept here as well as in the file.
        uint32_t m_openSize = 0;
        uint32_t m_openRows = 0;
    };

namespace
{
    constexpr uint32_t HEADER_SIZE = 8;
    constexpr uint64_t VIEW_GROWTH = 1048576;
    constexpr uint64_t INITIAL_VIEWS = 16;
    constexpr uint32_t MAX_END_TABLE = 1073741823u;

    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    uint64_t Up8(uint64_t in_value) { return (in_value + 7) & ~static_cast<uint64_t>(7); }
    uint64_t Up4(uint64_t in_value) { return (in_value + 3) & ~static_cast<uint64_t>(3); }

    uint32_t Load32(const unsigned char* in_at)
    {
        uint32_t value = 0;
        std::memcpy(&value, in_at, sizeof(value));
        return value;
    }

    void Store32(unsigned char* in_at, uint32_t in_value)
    {
        std::memcpy(in_at, &in_value, sizeof(in_value));
    }

    // Guards against use after a failed mapping or table growth. rowlist_clear is guarded as well,
    // so such a list cannot be revived, only destroyed.
    void CheckValid(const rowlist* my, const char* in_operation)
    {
        if (nullptr == my->m_view)
        {
            throw std::runtime_error(std::string(in_operation) + ": rowlist is not valid!");
        }
    }

    // The open view is the last one. Its size and row count live in m_openSize and m_openRows even
    // while a closed view is current.
    bool IsOpenCurrent(const rowlist* my) { return my->m_viewNo + 1 == my->m_viewCount; }

    // Each view starts at the next multiple of 8 after the previous end: an end of 27 puts the
    // next view at 32.
    uint64_t ViewOffset(const rowlist* my, uint64_t in_view)
    {
        return (0 == in_view) ? 0 : Up8(my->m_viewEnds[in_view - 1]);
    }

    uint64_t ClosedRows(const rowlist* my)
    {
        // Index m_viewCount - 2 is the last closed view, whose cumulative count covers all closed
        // ones.
        return (my->m_viewCount > 1) ? my->m_cumRows[my->m_viewCount - 2] : 0;
    }

    // Stores the result even when it is null, which is what marks the list as not valid.
    // m_currViewSize changes only on success.
    bool Map(rowlist* my, uint64_t in_offset, uint64_t in_length)
    {
        unsigned char* view = filemap_view(my->m_map, in_offset, in_length);
        my->m_view = view;
        if (nullptr == view)
        {
            return false;
        }
        my->m_currViewSize = in_length;
        return true;
    }

    void WriteOpenHeader(rowlist* my)
    {
        Store32(my->m_view, my->m_openSize);
        Store32(my->m_view + 4, my->m_openRows);
    }

    // If the second realloc fails, the first array is merely larger than m_capacity says, and both
    // pointers can still be freed.
    bool GrowViewArrays(rowlist* my)
    {
        const uint64_t capacity = my->m_capacity * 2;
        void* ends = std::realloc(my->m_viewEnds, capacity * sizeof(uint64_t));
        if (nullptr == ends)
        {
            return false;
        }
        my->m_viewEnds = static_cast<uint64_t*>(ends);
        void* rows = std::realloc(my->m_cumRows, capacity * sizeof(uint64_t));
        if (nullptr == rows)
        {
            return false;
        }
        my->m_cumRows = static_cast<uint64_t*>(rows);
        std::fill(my->m_viewEnds + my->m_capacity, my->m_viewEnds + capacity, 0);
        std::fill(my->m_cumRows + my->m_capacity, my->m_cumRows + capacity, 0);
        my->m_capacity = capacity;
        return true;
    }

    // Keeps m_memTable and the possibly enlarged m_defaultViewSize, and starts over at file offset
    // 0 with one empty open view.
    int Reset(rowlist* my)
    {
        my->m_viewCount = 1;
        my->m_viewNo = 0;
        my->m_openSize = HEADER_SIZE;
        my->m_openRows = 0;
        std::fill(my->m_viewEnds, my->m_viewEnds + my->m_capacity, 0);
        std::fill(my->m_cumRows, my->m_cumRows + my->m_capacity, 0);
        if (!Map(my, 0, my->m_defaultViewSize))
        {
            return -1;
        }
        my->m_endTable = reinterpret_cast<const unsigned char*>(my->m_memTable);
        WriteOpenHeader(my);
        return 0;
    }
}

    rowlist* rowlist_create(filemap* in_fileMap, uint32_t in_chunkSize)
    {
        if (0 == in_chunkSize)
        {
            QUARN_TRACE(1, "viewChunkSize cannot be 0");
            errno = EINVAL;
            return nullptr;
        }
        rowlist* my = new (std::nothrow) rowlist();
        if (nullptr != my)
        {
            my->m_viewEnds = static_cast<uint64_t*>(std::calloc(INITIAL_VIEWS, sizeof(uint64_t)));
            my->m_cumRows = static_cast<uint64_t*>(std::calloc(INITIAL_VIEWS, sizeof(uint64_t)));
        }
        if ((nullptr == my) || (nullptr == my->m_viewEnds) || (nullptr == my->m_cumRows))
        {
            rowlist_destroy(my);
            errno = ENOMEM;
            return nullptr;
        }
        my->m_map = in_fileMap;
        my->m_defaultViewSize = in_chunkSize;
        my->m_capacity = INITIAL_VIEWS;
        if (0 != Reset(my))
        {
            // Saves the error of the failed mapping, as the clean-up may overwrite errno.
            const int error = errno;
            rowlist_destroy(my);
            errno = error;
            return nullptr;
        }
        return my;
    }

    void rowlist_destroy(rowlist* my)
    {
        if (nullptr == my)
        {
            return;
        }
        std::free(my->m_viewEnds);
        std::free(my->m_cumRows);
        std::free(my->m_memTable);
        delete my;
    }

    int rowlist_clear(rowlist* my)
    {
        CheckValid(my, "rowlist_clear");
        return Reset(my);
    }

    // Returns room for one row, which the caller fills in. A null result from the row, length or
    // total size limits leaves the list valid and unchanged in content; one from failed memory or
    // mapping makes it invalid.
    unsigned char* rowlist_alloc(rowlist* my, uint32_t in_length)
    {
        CheckValid(my, "rowlist_alloc");
        TASSERT(IsOpenCurrent(my));
        if (my->m_openRows >= ROWLIST_MAX_ROWS_PER_VIEW)
        {
            QUARN_TRACE(1, "Too many rows.");
            return nullptr;
        }
        if (in_length > ROWLIST_MAX_ROW_LENGTH)
        {
            QUARN_TRACE(1, "Too much data: CurrBytes=%u newBytes=%u", my->m_openSize, in_length);
            return nullptr;
        }
        if (my->m_openRows == my->m_memCapacity)
        {
            // Doubling from 1 gives powers of two, so the last capacity accepted is 536870912; the
            // next, 1073741824, exceeds MAX_END_TABLE.
            const uint32_t capacity = (0 == my->m_memCapacity) ? 1 : my->m_memCapacity * 2;
            void* table = (capacity > MAX_END_TABLE) ? nullptr : std::realloc(my->m_memTable, capacity * sizeof(uint32_t));
            if (nullptr == table)
            {
                errno = ENOMEM;
                my->m_view = nullptr;
                return nullptr;
            }
            my->m_memTable = static_cast<uint32_t*>(table);
            my->m_memCapacity = capacity;
            // realloc may have moved the table, so the read pointer must follow it.
            my->m_endTable = reinterpret_cast<const unsigned char*>(my->m_memTable);
        }
        const uint64_t start = Up8(my->m_openSize);
        const uint64_t end = Up4(start + in_length);
        // Counts the end table with an entry for the new row, so that rowlist_flush finds room for
        // it later. With m_openSize 13, one row present and 3 new bytes: start 16, end 20, needed
        // 28.
        const uint64_t needed = end + 4 * (static_cast<uint64_t>(my->m_openRows) + 1);
        if (needed > UINT32_MAX)
        {
            QUARN_TRACE(1, "Too much data: CurrBytes=%u newBytes=%u", my->m_openSize, in_length);
            return nullptr;
        }
        if (needed > my->m_currViewSize)
        {
            QUARN_TRACE(2, "_curr_view_size: %llu  _max_view_size: %u  newRequiredSize: %llu",
                        static_cast<unsigned long long>(my->m_currViewSize), my->m_defaultViewSize,
                        static_cast<unsigned long long>(needed));
            // Rounds up to whole growth steps: 1048577 bytes needed maps 2097152. The open view is
            // mapped again at the same offset, only longer.
            const uint64_t length = (needed + VIEW_GROWTH - 1) / VIEW_GROWTH * VIEW_GROWTH;
            if (!Map(my, ViewOffset(my, my->m_viewNo), length))
            {
                return nullptr;
            }
            if (length > my->m_defaultViewSize)
            {
                // Later open views start at the larger size. The cap matters because a need of
                // 4294967295 rounds up to 4294967296, which no longer fits 32 bits.
                my->m_defaultViewSize = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
            }
        }
        // Recorded only after the mapping succeeded. Ends count from behind the header: a first
        // row of 5 bytes stores 5, a second of 3 bytes starts at 16 and stores 11.
        my->m_memTable[my->m_openRows] = static_cast<uint32_t>(start - HEADER_SIZE + in_length);
        ++my->m_openRows;
        my->m_openSize = static_cast<uint32_t>(start + in_length);
        WriteOpenHeader(my);
        // Taken from m_view at this point, since the mapping above may have replaced it.
        return my->m_view + start;
    }

    int rowlist_flush(rowlist* my)
    {
        CheckValid(my, "rowlist_flush");
        TASSERT(IsOpenCurrent(my));
        // Done before anything is written, because the new open view needs an entry of its own.
        if ((my->m_viewCount == my->m_capacity) && !GrowViewArrays(my))
        {
            errno = ENOMEM;
            my->m_view = nullptr;
            return -1;
        }
        const uint64_t tableAt = Up4(my->m_openSize);
        const uint64_t tableBytes = 4 * static_cast<uint64_t>(my->m_openRows);
        TASSERT(tableAt + tableBytes <= my->m_currViewSize);
        if (0 != tableBytes)
        {
            std::memcpy(my->m_view + tableAt, my->m_memTable, tableBytes);
        }
        // The size now includes the table but not the padding before it: 19 bytes with 2 rows put
        // the table at 20 and give a size of 27.
        my->m_openSize = static_cast<uint32_t>(my->m_openSize + tableBytes);
        WriteOpenHeader(my);
        const uint64_t closed = my->m_viewNo;
        my->m_viewEnds[closed] = ViewOffset(my, closed) + my->m_openSize;
        my->m_cumRows[closed] = ((0 == closed) ? 0 : my->m_cumRows[closed - 1]) + my->m_openRows;
        ++my->m_viewCount;
        // The open view's entry must be 0; rowlist_rowcount asserts it.
        my->m_cumRows[my->m_viewCount - 1] = 0;
        my->m_openSize = HEADER_SIZE;
        my->m_openRows = 0;
        // The open counters are reset before this call, because rowlist_view sizes the new mapping
        // from them.
        if (0 != rowlist_view(my, my->m_viewCount - 1))
        {
            return -1;
        }
        WriteOpenHeader(my);
        return 0;
    }

    int rowlist_view(rowlist* my, uint64_t in_view)
    {
        CheckValid(my, "rowlist_view");
        TASSERT(in_view < my->m_viewCount);
        const uint64_t offset = ViewOffset(my, in_view);
        // Must come before IsOpenCurrent, which compares m_viewNo.
        my->m_viewNo = in_view;
        if (IsOpenCurrent(my))
        {
            // Maps at least the rows present and their future table, even if rowlist_set_view_size
            // chose a smaller size meanwhile.
            const uint64_t extent = Up4(my->m_openSize) + 4 * static_cast<uint64_t>(my->m_openRows);
            if (!Map(my, offset, std::max<uint64_t>(my->m_defaultViewSize, extent)))
            {
                return -1;
            }
            my->m_endTable = reinterpret_cast<const unsigned char*>(my->m_memTable);
            return 0;
        }
        if (!Map(my, offset, my->m_viewEnds[in_view] - offset))
        {
            return -1;
        }
        const uint32_t size = Load32(my->m_view);
        const uint32_t rows = Load32(my->m_view + 4);
        // Finds the table from the end backwards: size 27 with 2 rows gives 28 - 8 = 20, the place
        // where rowlist_flush put it.
        my->m_endTable = my->m_view + (Up4(size) - 4 * static_cast<uint64_t>(rows));
        return 0;
    }

    const unsigned char* rowlist_val(rowlist* my, uint32_t in_row, uint32_t* out_length)
    {
        CheckValid(my, "rowlist_val");
        TASSERT(in_row < rowlist_rows(my));
        // A row starts at the previous end rounded up to 8, as in rowlist_alloc. With ends 5 and
        // 11, row 1 starts at 8 and has 11 - 8 = 3 bytes; the header is itself 8 bytes, so rows
        // stay 8-aligned within the view.
        const uint32_t start = (0 == in_row) ? 0 : static_cast<uint32_t>(Up8(Load32(my->m_endTable + 4 * (in_row - 1))));
        *out_length = Load32(my->m_endTable + 4 * in_row) - start;
        return my->m_view + HEADER_SIZE + start;
    }

    uint32_t rowlist_rows(rowlist* my)
    {
        CheckValid(my, "rowlist_rows");
        // Rows of the current view only; a closed view reports the count in its header.
        return IsOpenCurrent(my) ? my->m_openRows : Load32(my->m_view + 4);
    }

    uint64_t rowlist_count(rowlist* my)
    {
        CheckValid(my, "rowlist_count");
        return my->m_viewCount;
    }

    uint64_t rowlist_nonempty_count(rowlist* my)
    {
        CheckValid(my, "rowlist_nonempty_count");
        // Leaves out the open view while it has no rows: two closed views and an empty open one
        // give 2.
        return (0 == my->m_openRows) ? my->m_viewCount - 1 : my->m_viewCount;
    }

    uint64_t rowlist_rowcount(rowlist* my)
    {
        CheckValid(my, "rowlist_rowcount");
        TASSERT(0 == my->m_cumRows[my->m_viewCount - 1]);
        return ClosedRows(my) + my->m_openRows;
    }

    // Makes the view holding a list-wide row number current and returns the number of its first
    // row, with the last in out_last. Returns -1 when the row does not exist, with the current
    // view unchanged, and -2 when mapping fails.
    int64_t rowlist_move_to_row(rowlist* my, uint64_t in_row, uint64_t* out_last)
    {
        CheckValid(my, "rowlist_move_to_row");
        const uint64_t closed = my->m_viewCount - 1;
        // Finds the first view whose cumulative count exceeds in_row. Counts 3, 3, 8 and row 3
        // give view 2 with rows 3 to 7; the view without rows is passed over.
        const uint64_t* found = std::upper_bound(my->m_cumRows, my->m_cumRows + closed, in_row);
        uint64_t view = static_cast<uint64_t>(found - my->m_cumRows);
        uint64_t first = 0;
        uint64_t last = 0;
        if (view < closed)
        {
            first = (0 == view) ? 0 : my->m_cumRows[view - 1];
            last = my->m_cumRows[view] - 1;
        }
        else
        {
            // Rows of the open view are found as well.
            first = ClosedRows(my);
            if (in_row >= first + my->m_openRows)
            {
                return -1;
            }
            view = closed;
            last = first + my->m_openRows - 1;
        }
        // A view that is already current is not mapped again.
        if ((view != my->m_viewNo) && (0 != rowlist_view(my, view)))
        {
            return -2;
        }
        *out_last = last;
        return static_cast<int64_t>(first);
    }

    uint64_t rowlist_last_view_size(rowlist* my)
    {
        CheckValid(my, "rowlist_last_view_size");
        if (IsOpenCurrent(my))
        {
            // The open view's table is still in memory, so its bytes are added; a closed view's
            // header size already includes them.
            return my->m_openSize + 4 * static_cast<uint64_t>(my->m_openRows);
        }
        return Load32(my->m_view);
    }

    void rowlist_set_view_size(rowlist* my, uint32_t in_size)
    {
        CheckValid(my, "rowlist_set_view_size");
        // Maps nothing itself; the value counts from the next time an open view is mapped.
        my->m_defaultViewSize = in_size;
    }

    uint64_t rowlist_current_view(rowlist* my)
    {
        CheckValid(my, "rowlist_current_view");
        return my->m_viewNo;
    }

    // ---- RowList ------------------------------------------------------------

    RowList::RowList(filemap* in_fileMap, uint32_t in_chunkSize) : m_list(nullptr)
    {
        TASSERT(nullptr != in_fileMap);
        m_list = rowlist_create(in_fileMap, in_chunkSize);
        if (nullptr == m_list)
        {
            // m_list is null here, so nothing leaks although the destructor does not run after a
            // throwing constructor.
            QTOOLS_THROW(std::runtime_error("rowlist_create() failed"));
        }
    }

    RowList::~RowList()
    {
        rowlist_destroy(m_list);
    }

    unsigned char* RowList::Alloc(uint32_t in_length)
    {
        unsigned char* room = rowlist_alloc(m_list, in_length);
        if (nullptr == room)
        {
            QTOOLS_THROW(std::runtime_error("rowlist_alloc() failed"));
        }
        return room;
    }

    void RowList::Flush()
    {
        if (0 != rowlist_flush(m_list))
        {
            QTOOLS_THROW(std::runtime_error("rowlist_flush() failed"));
        }
    }

    void RowList::Clear()
    {
        if (0 != rowlist_clear(m_list))
        {
            QTOOLS_THROW(std::runtime_error("rowlist_clear() failed"));
        }
    }

    void RowList::View(uint64_t in_view)
    {
        if (0 != rowlist_view(m_list, in_view))
        {
            QTOOLS_THROW(std::runtime_error("rowlist_view() failed"));
        }
    }

    int64_t RowList::MoveToRow(uint64_t in_row, uint64_t& out_last)
    {
        const int64_t first = rowlist_move_to_row(m_list, in_row, &out_last);
        // -1 is passed on as the normal answer for a row past the end; only the mapping failure -2
        // throws.
        if (first < -1)
        {
            QTOOLS_THROW(std::runtime_error("rowlist_move_to_row() failed"));
        }
        return first;
    }
}
