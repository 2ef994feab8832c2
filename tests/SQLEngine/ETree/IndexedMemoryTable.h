// A memory table (MemoryTable.h) with indexes: each index is a sorted map
// from the values of its key columns to row numbers, built when it is
// opened; a seek walks the map and keeps the entries the seek condition
// admits, in key order. Table bookmarks are row numbers. An index answers
// the columns it is declared to include and counts its seeks, rewinds and
// moves, so tests can tell a re-seek from a rewind. A table one of whose
// indexes gives table bookmarks has bookmarks itself (the row number, eight
// bytes) and reads rows by them, so it can follow a bookmark source; it
// notes the bookmarks it reached and how far the index moves had gone when
// the first row was written.
#pragma once

#include "MemoryTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SQLEngine/Core/DSIExtColumnCondition.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtSeekCondition.h"
#include "SQLEngine/ETree/IBookmarkComparator.h"
#include "Support/AutoPtr.h"

namespace QuarnSqlRunTest
{
    using Key = std::vector<Cell>;

    /// What a fake index declares.
    struct FakeIndexSpec
    {
        // OpenIndex copies this name into m_lastOpened, so a test can see which index was opened
        // last.
        std::u16string m_name;
        /// Table column numbers, most significant first.
        std::vector<quarn_uint16> m_keyColumns;
        /// Table column numbers whose values the index holds.
        std::set<quarn_uint16> m_included;
        /// The condition kinds the index takes on the key column after its equalities.
        quarn_uint32 m_conditions = DSIEXT_CONDITION_NOT_NULL | DSIEXT_CONDITION_RANGE | DSIEXT_CONDITION_IN_SET |
                                    DSIEXT_CONDITION_PREFIX;
        // One answer for every key position: SupportsNullKeySeek ignores the position it is asked
        // about.
        bool m_nullSeek = false;
        bool m_partialKey = true;
        // Set on a single spec, this gives the whole table bookmarks and makes that index hand out
        // a RowNumberComparator.
        bool m_tableBookmarks = false;
        // Only declares the order; Seek does not sort by row number. Matches come in key order,
        // and row numbers ascend just within one full key: keys 1, 2, 1 in rows 0, 1, 2 are walked
        // as rows 0, 2, 1.
        bool m_sortedBookmarks = false;
        bool m_usable = true;
        /// The index keeps its bookmark order while its key is updated.
        bool m_keepsBookmarkOrder = false;
        // The three usage numbers are handed to the engine unchanged; the fake itself never reads
        // them.
        quarn_uint32 m_updateUsage = 1;
        quarn_uint32 m_upsertUsage = 0;
        quarn_uint32 m_deleteUsage = 1;
    };

    // Answers the engine's questions about an index from its own copy of the spec. The key column
    // list and the column map are built once in the constructor, because their getters return
    // references that must stay valid as long as this object.
    class FakeIndexMetadata : public DSIExtIndexMetadata
    {
    public:
        // Every column number in the spec must exist in in_columns, since each key column is
        // looked up there.
        FakeIndexMetadata(const FakeIndexSpec& in_spec, DSI::IColumns* in_columns) : m_spec(in_spec)
        {
            for (quarn_uint16 column : in_spec.m_keyColumns)
            {
                m_keyColumns.emplace_back(in_columns->GetColumn(column), DSIEXT_SORT_ASCENDING);
            }
            for (quarn_uint16 column : in_spec.m_included)
            {
                // The map is the identity: a column has the same number in the index as in the
                // table. FakeIndex::RetrieveData relies on this when it passes its position
                // straight to the table.
                m_columnMap[column] = column;
            }
        }

        DSIExtIndexMetadata* GetSeekMetadata() override { return this; }
        const std::vector<DSIExtIndexColumn>& GetIndexColumns() override { return m_keyColumns; }
        quarn_wstring GetName() override { return quarn_wstring(m_spec.m_name.c_str()); }
        quarn_int16 GetType() override { return 0; }
        bool IsPrimaryKey() override { return false; }
        bool IsUnique() override { return false; }
        bool IsSeekable() override { return true; }
        bool SupportsNullKeySeek(quarn_uint16) override { return m_spec.m_nullSeek; }
        bool CanProduceTableBookmarks() override { return m_spec.m_tableBookmarks; }
        const std::map<quarn_uint16, quarn_uint16>& GetColumnMap() override { return m_columnMap; }
        bool SupportsColumnCondition(DSIExtColumnConditionKind in_kind, quarn_uint16) override
        {
            // The kinds are bits of one mask. With only DSIEXT_CONDITION_RANGE set, asking for
            // DSIEXT_CONDITION_IN_SET gives 0 and the answer is false. The column position plays
            // no part.
            return 0 != (m_spec.m_conditions & static_cast<quarn_uint32>(in_kind));
        }
        bool CanProduceSortedBookmarks() override { return m_spec.m_sortedBookmarks; }
        bool SupportsPartialKeySeek() override { return m_spec.m_partialKey; }
        quarn_uint32 GetUpdateSupport() override { return m_spec.m_updateUsage; }
        quarn_uint32 GetUpsertSupport() override { return m_spec.m_upsertUsage; }
        quarn_uint32 GetDeleteSupport() override { return m_spec.m_deleteUsage; }
        const std::set<quarn_uint16>& GetIncludedColumns() override { return m_spec.m_included; }
        bool IsUsable() override { return m_spec.m_usable; }
        bool KeepsBookmarkOrder() override { return m_spec.m_keepsBookmarkOrder; }

        const FakeIndexSpec& GetSpec() const { return m_spec; }

    private:
        FakeIndexSpec m_spec;
        std::vector<DSIExtIndexColumn> m_keyColumns;
        std::map<quarn_uint16, quarn_uint16> m_columnMap;
    };

    /// What a fake index was asked, summed over every index a table opened.
    struct IndexCounters
    {
        // Raised by the FakeIndex constructor, not by its Open, which does nothing.
        int m_opens = 0;
        int m_seeks = 0;
        int m_restarts = 0;
        // Counts calls of MoveNext, including the one that finds the end: walking 3 matches to the
        // end adds 4.
        quarn_int64 m_moves = 0;
    };

    using IndexEntries = std::multimap<Key, quarn_int64>;

    /// Table bookmarks of the fake: row numbers, compared as numbers.
    class RowNumberComparator : public IBookmarkComparator
    {
    public:
        // Both sides must point at eight bytes; the lengths passed in are ignored. Comparing as
        // numbers matters: on a little-endian machine a bytewise comparison would put row 256
        // before row 1.
        quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
        {
            quarn_int64 left = 0;
            quarn_int64 right = 0;
            // Copied rather than cast, because a bookmark may lie at an address that is not
            // aligned for a 64-bit number.
            std::memcpy(&left, in_left, sizeof(left));
            std::memcpy(&right, in_right, sizeof(right));
            // Compared instead of subtracted, as a 64-bit difference may not fit the 32-bit
            // result.
            return (left < right) ? -1 : ((right < left) ? 1 : 0);
        }
        quarn_uint16 GetBookmarkLength() override { return sizeof(quarn_int64); }
        bool CanOrderBookmarks() override { return true; }

        // One instance serves all indexes, which works because the comparator has no state.
        // Callers must not delete it.
        static RowNumberComparator* Get()
        {
            static RowNumberComparator s_comparator;
            return &s_comparator;
        }
    };

    /// The entries of an index over the rows: key values to row number.
    inline IndexEntries MakeIndexEntries(const std::vector<Row>& in_rows, const std::vector<quarn_uint16>& in_keyColumns)
    {
        IndexEntries entries;
        for (size_t row = 0; row < in_rows.size(); ++row)
        {
            Key key;
            for (quarn_uint16 column : in_keyColumns)
            {
                // Values go in by key significance, not by table position: with key columns {2, 0}
                // a row (7, 8, 9) gets the key {9, 7}. The subscripts are unchecked, so each
                // column number must lie within the row.
                key.push_back(in_rows[row][column]);
            }
            // The multimap keeps equal keys in the order they were inserted, so duplicates come
            // out by ascending row number.
            entries.emplace(std::move(key), static_cast<quarn_int64>(row));
        }
        return entries;
    }

    // A cursor over row numbers: Seek collects the matching rows, MoveNext steps through them and
    // RetrieveData reads the current one from the table. The table, metadata, counters and entries
    // are borrowed and must outlive the index.
    class FakeIndex : public DSIExtIndex
    {
    public:
        FakeIndex(MemoryTable* in_table, FakeIndexMetadata* in_metadata, const IndexEntries& in_entries,
                  IndexCounters* io_counters) :
            m_table(in_table),
            m_metadata(in_metadata),
            m_counters(io_counters),
            m_entries(in_entries)
        {
            ++m_counters->m_opens;
        }

        void Open() override {}
        // A MoveNext after this finds no match and returns false until the next Seek.
        void Close() override { m_matches.clear(); }
        void DeleteRow() override {}
        IBookmarkOrdering* GetBookmarkOrdering() override { return nullptr; }
        DSIExtIndexMetadata* GetMetadata() override { return m_metadata; }
        void OnFinishDMLBatch(Quarn::Support::AutoPtr<DSI::IResult>&) override {}
        void OnFinishRowUpdate() override {}
        void OnStartDMLBatch(quarn_int32, quarn_signed_native, const std::vector<quarn_uint16>&) override {}
        void OnStartRowUpdate() override {}
        bool WriteData(quarn_uint16, Support::SqlData*, quarn_signed_native, bool) override { return false; }
        bool ProducesSortedBookmarks() override { return m_metadata->GetSpec().m_sortedBookmarks; }
        IBookmarkComparator* GetBookmarkComparator() override
        {
            return m_metadata->GetSpec().m_tableBookmarks ? RowNumberComparator::Get() : nullptr;
        }

        bool MoveNext() override
        {
            // Counted before the test for the end, so a failing move is counted as well.
            ++m_counters->m_moves;
            if (m_next >= m_matches.size())
            {
                // Cleared at the end so that the last row's bookmark is not taken for a current
                // one.
                m_tableBookmark = nullptr;
                return false;
            }
            m_current = m_matches[m_next++];
            // The bookmark points into this object, and the next successful move overwrites it in
            // place. A caller that needs it for longer must copy the eight bytes.
            m_tableBookmark = reinterpret_cast<const quarn_uint8*>(&m_current);
            return true;
        }

        void RestartSeek() override
        {
            // The matches of the last Seek are kept and only the position goes back, so a rewind
            // evaluates no condition and leaves m_seeks alone.
            ++m_counters->m_restarts;
            m_next = 0;
        }

        void Seek(DSIExtSeekCondition* in_condition) override
        {
            ++m_counters->m_seeks;
            m_matches.clear();
            m_next = 0;
            // No condition means a full scan: every entry matches, in key order.
            if (nullptr == in_condition)
            {
                for (const auto& [key, row] : m_entries)
                {
                    m_matches.push_back(row);
                }
                return;
            }
            // The entries of the equality values are one run of the map.
            Key prefix;
            const std::vector<DSIExtKeySegment>& segments = in_condition->GetSegments();
            for (quarn_uint16 i = 0; i < segments.size(); ++i)
            {
                prefix.push_back(Decode(i, segments[i]));
            }
            // A shorter key sorts before the longer ones it begins, so lower_bound lands on the
            // first entry of the run. With keys {3,1}, {5,2}, {5,9}, {7,0} and prefix {5} the walk
            // starts at {5,2} and stops at {7,0}. An empty prefix walks the whole map.
            for (auto it = m_entries.lower_bound(prefix); it != m_entries.end(); ++it)
            {
                // Reads as many key values as the prefix has, so a condition must not have more
                // segments than the index has key columns.
                if (!std::equal(prefix.begin(), prefix.end(), it->first.begin()))
                {
                    break;
                }
                // A refused entry does not end the walk, since a later one may still match: for
                // the set {1, 3} the key 2 is refused and 3 is admitted.
                if (Admits(*in_condition, it->first))
                {
                    m_matches.push_back(it->second);
                }
            }
        }

        bool RetrieveData(quarn_uint16 in_position, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_signed_native in_maxSize) override
        {
            // Reads the row of the last successful MoveNext, so one must have succeeded first;
            // until then m_current is -1.
            return m_table->RetrieveAt(m_current, in_position, io_data, in_offset,
                                       static_cast<quarn_unsigned_native>(in_maxSize));
        }

    private:
        /// A key value in the column's representation, as a cell.
        Cell Decode(quarn_uint16 in_keyPosition, const DSIExtKeySegment& in_segment) const
        {
            // A segment without data stands for null, which a cell holds as std::monostate.
            if (nullptr == in_segment.m_data)
            {
                return std::monostate();
            }
            // Turns the position in the key into a table column, whose type decides how the bytes
            // are read: with key columns {4, 1}, position 1 means table column 1.
            const quarn_uint16 column = m_metadata->GetSpec().m_keyColumns.at(in_keyPosition);
            const char* bytes = static_cast<const char*>(in_segment.m_data);
            // Cells are variants, and two of them are equal only if they hold the same
            // alternative. That is why the integer widths all become quarn_int64 and all texts
            // become std::u16string.
            switch (m_table->GetColumnTypes().at(column))
            {
                case SQL_BIT:
                case SQL_TINYINT:
                    return quarn_int64(*reinterpret_cast<const quarn_int8*>(bytes));
                case SQL_SMALLINT:
                    return quarn_int64(*reinterpret_cast<const quarn_int16*>(bytes));
                case SQL_INTEGER:
                    return quarn_int64(*reinterpret_cast<const quarn_int32*>(bytes));
                case SQL_BIGINT:
                    return *reinterpret_cast<const quarn_int64*>(bytes);
                case SQL_DOUBLE:
                case SQL_FLOAT:
                    return *reinterpret_cast<const double*>(bytes);
                case SQL_WVARCHAR:
                case SQL_WCHAR:
                    // The length is in bytes and a code unit takes two: a length of 6 gives 3
                    // units.
                    return std::u16string(reinterpret_cast<const char16_t*>(bytes), in_segment.m_length / 2);
                default:
                {
                    // Any type not listed above is read as UTF-8 text, so a further fixed-size key
                    // type needs a case of its own.
                    const quarn_wstring wide(bytes, static_cast<quarn_int32>(in_segment.m_length), Support::ENC_UTF8);
                    return std::u16string(wide.GetConstBuffer(), static_cast<size_t>(wide.GetLength()));
                }
            }
        }

        // Tests one whole key: first the equalities on the leading columns, then the optional
        // condition on the column right after them.
        bool Admits(const DSIExtSeekCondition& in_condition, const Key& in_key) const
        {
            const std::vector<DSIExtKeySegment>& segments = in_condition.GetSegments();
            for (quarn_uint16 i = 0; i < segments.size(); ++i)
            {
                // Two nulls compare equal here, so a null segment finds the entries whose key
                // value is null.
                if (!(in_key.at(i) == Decode(i, segments[i])))
                {
                    return false;
                }
            }
            if (!in_condition.HasLastColumnCondition())
            {
                return true;
            }
            // With two equality segments the condition applies to key position 2. The index must
            // have that column, otherwise at() throws.
            const quarn_uint16 last = static_cast<quarn_uint16>(segments.size());
            const Cell& value = in_key.at(last);
            // Null satisfies no condition on the last column. This must come before the range
            // test, because variants of different alternatives still have an order and a null
            // could fall inside a range.
            if (std::holds_alternative<std::monostate>(value))
            {
                return false;
            }
            DSIExtColumnCondition* condition = const_cast<DSIExtSeekCondition&>(in_condition).GetLastColumnCondition();
            if (DSIEXT_CONDITION_RANGE == condition->GetKind())
            {
                const DSIExtColumnRangeCondition* range = condition->GetAsColumnRange();
                if (DSIEXT_BOUND_NONE != range->GetMinimumType())
                {
                    const Cell bound = Decode(last, range->GetMinimum()->GetSegment());
                    // For a minimum of 10 the value 9 is always refused, 10 only if the bound is
                    // exclusive, and 11 never. The maximum below mirrors this.
                    if ((value < bound) || ((DSIEXT_BOUND_EXCLUSIVE == range->GetMinimumType()) && (value == bound)))
                    {
                        return false;
                    }
                }
                if (DSIEXT_BOUND_NONE != range->GetMaximumType())
                {
                    const Cell bound = Decode(last, range->GetMaximum()->GetSegment());
                    if ((bound < value) || ((DSIEXT_BOUND_EXCLUSIVE == range->GetMaximumType()) && (value == bound)))
                    {
                        return false;
                    }
                }
                return true;
            }
            if (DSIEXT_CONDITION_IN_SET == condition->GetKind())
            {
                const DSIExtColumnInSetCondition* inSet = condition->GetAsColumnInSet();
                for (const DSIExtKeySegment& member : inSet->GetSegments())
                {
                    // A null member matches nothing, since null values were refused above.
                    if (value == Decode(last, member))
                    {
                        return true;
                    }
                }
                return false;
            }
            if (DSIEXT_CONDITION_PREFIX == condition->GetKind())
            {
                const DSIExtColumnPrefixCondition* prefix = condition->GetAsColumnPrefix();
                const std::u16string wanted(prefix->GetPrefix().GetConstBuffer(),
                                            static_cast<size_t>(prefix->GetPrefix().GetLength()));
                const std::u16string* text = std::get_if<std::u16string>(&value);
                // Compares only the first wanted.size() code units, exactly and with regard to
                // case. A text shorter than the prefix is refused, an empty prefix admits every
                // text, and a value that is not text is refused.
                return (nullptr != text) && (0 == text->compare(0, wanted.size(), wanted));
            }
            // DSIEXT_CONDITION_NOT_NULL ends here: the null test above was all it needed.
            return true;
        }

        MemoryTable* m_table;
        FakeIndexMetadata* m_metadata;
        IndexCounters* m_counters;
        // Refers to the map kept in the table's m_entries, so opening an index copies no entries.
        const IndexEntries& m_entries;
        std::vector<quarn_int64> m_matches;
        size_t m_next = 0;
        quarn_int64 m_current = -1;
    };

    /// A memory table that lists the fake indexes it was given (none: a plain
    /// table whose columns are all needed).
    class IndexedMemoryTable : public MemoryTable
    {
    public:
        IndexedMemoryTable(const char16_t* in_name, const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows,
                           const std::vector<FakeIndexSpec>& in_indexes) :
            MemoryTable(in_name, in_columns, std::move(in_rows))
        {
            // Every column is read unless the engine says otherwise, as a
            // data store's table reports before the engine narrows it.
            for (quarn_uint16 column = 0; column < in_columns.size(); ++column)
            {
                SetDataNeeded(column, true);
            }
            for (const FakeIndexSpec& spec : in_indexes)
            {
                GetIndexes()->AddIndexMetadata(Quarn::Support::MakeAutoPtr<FakeIndexMetadata>(spec, GetSelectColumns()));
                // One index with table bookmarks is enough to give them to the table, whatever the
                // other specs say.
                m_hasBookmarks = m_hasBookmarks || spec.m_tableBookmarks;
            }
        }

        quarn_uint16 GetBookmarkSize() override { return m_hasBookmarks ? sizeof(quarn_int64) : 0; }

        void GetBookmark(quarn_uint8* out_bookmark) override
        {
            const quarn_int64 row = CurrentRowIndex();
            // The caller's buffer must have room for eight bytes, the size GetBookmarkSize reports
            // for a table with bookmarks.
            std::memcpy(out_bookmark, &row, sizeof(row));
        }

        /// Rows past the end are not reached.
        bool GotoBookmark(const quarn_uint8* in_bookmark) override
        {
            quarn_int64 row = 0;
            std::memcpy(&row, in_bookmark, sizeof(row));
            // Noted before the range check, so refused bookmarks appear in the list too. A refused
            // one leaves the current row where it was.
            m_bookmarksRead.push_back(row);
            if ((row < 0) || (row >= static_cast<quarn_int64>(GetRows().size())))
            {
                return false;
            }
            SetCurrentRowIndex(row);
            return true;
        }

        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                       bool in_isDefault) override
        {
            // Counts calls, one for each value written, not rows.
            if (0 == m_writes++)
            {
                // Shows whether reading was finished before writing began. An index walk over 5
                // matches makes 6 moves: 6 here means it had been read to its end, 1 means the
                // first row was written as soon as it was found.
                m_movesAtFirstWrite = m_counters.m_moves;
            }
            return MemoryTable::WriteData(in_column, in_value, in_offset, in_isDefault);
        }

        void OpenIndex(Quarn::Support::AutoPtr<DSIExtIndex>& out_index, DSIExtIndexMetadata* in_metadata, bool in_sorted,
                       bool in_forBookmarks) override
        {
            // Stays true once any open asked for sorting or for bookmarks, even if later ones do
            // not.
            m_openedForBookmarks = m_openedForBookmarks || in_sorted || in_forBookmarks;
            // Valid because the constructor registers no other kind of metadata with this table.
            FakeIndexMetadata* metadata = static_cast<FakeIndexMetadata*>(in_metadata);
            // The rows do not change: each index's map is built once.
            IndexEntries& entries = m_entries[metadata];
            if (entries.empty())
            {
                entries = MakeIndexEntries(GetRows(), metadata->GetSpec().m_keyColumns);
            }
            // The index keeps a reference to its map. Opening further indexes is harmless, as
            // std::map does not move its elements on insertion.
            out_index = Quarn::Support::MakeAutoPtr<FakeIndex>(this, metadata, entries, &m_counters);
            m_lastOpened = metadata->GetSpec().m_name;
        }

        IndexCounters m_counters;
        std::u16string m_lastOpened;
        bool m_openedForBookmarks = false;
        /// The rows asked for by bookmark, in order.
        std::vector<quarn_int64> m_bookmarksRead;
        int m_writes = 0;
        /// The index moves made before the first write; -1 before it.
        quarn_int64 m_movesAtFirstWrite = -1;

    protected:
        // Protected, so code outside the class hierarchy can neither declare a table as a local
        // variable nor delete it directly.
        ~IndexedMemoryTable() override = default;

    private:
        // Keyed by the metadata's address, so two indexes with identical specs still have separate
        // maps.
        std::map<FakeIndexMetadata*, IndexEntries> m_entries;
        bool m_hasBookmarks = false;
    };
}
