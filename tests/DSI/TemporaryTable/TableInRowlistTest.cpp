// Row-list tables: views closing at the chunk size, reading by view and by
// row number, cells copied from the row (fixed-size values whole at any
// offset), long values split between the row's prefix and the source, the
// key column only when there is a key buffer, CloseCursor and reuse, the
// swap-disk limit, and the refusal while swap files are to be encrypted,
// with no file of the process holding the rows in clear.
#include "SwapTestSupport.h"

#include "DSI/TemporaryTable/MoveRowCursor.h"
#include "DSI/TemporaryTable/TableInRowlist.h"
#include "Support/PlatformAbstraction/SwapFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

using namespace QuarnSwapTest;

namespace QuarnTableInRowlistTest
{
    // The largest unsigned value, used as a size limit that no cell reaches: read to the end.
    constexpr quarn_unsigned_native ALL = static_cast<quarn_unsigned_native>(-1);

    /// A row-list table whose long values come back from the whole values it
    /// was given, found by the row key it writes into the key column.
    class SourcedTable : public TableInRowlist
    {
    public:
        using TableInRowlist::TableInRowlist;

        // The full values by row key, standing in for the data source, and the offset of each call
        // to it. A test reads the offsets to tell whether a cell came from the row or from the
        // source.
        std::map<quarn_uint64, std::string> m_whole;
        std::vector<quarn_int64> m_sourceOffsets;
        // Only ever goes up, also across CloseCursor, so a reused table does not hand out a key
        // twice.
        quarn_uint64 m_rowsAppended = 0;

        void AppendRow() override
        {
            // The base class goes first: if it throws, no row is counted and the next key stays
            // right.
            TableInRowlist::AppendRow();
            ++m_rowsAppended;
        }

    protected:
        bool RetrieveDataFromSource(quarn_uint16, SqlData* io_data, quarn_signed_native in_offset,
                                    quarn_unsigned_native in_maxSize) override
        {
            m_sourceOffsets.push_back(in_offset);
            quarn_uint64 key = 0;
            // Relies on the key buffer holding the key of the current row when the base class
            // calls this. An unknown key makes at() throw instead of returning a wrong value.
            std::memcpy(&key, GetInfo().m_keyBuffer->GetBuffer(), sizeof(key));
            return CopyPiece(m_whole.at(key), static_cast<size_t>(in_offset), static_cast<size_t>(in_maxSize), io_data);
        }

        void CacheLongData(quarn_uint16, SqlData* in_data, quarn_int32) override
        {
            // AppendRow has already counted the row being written, so its key is one less: the
            // first row has key 0, and AppendRow must have run before any cell is written.
            const quarn_uint64 row = m_rowsAppended - 1;
            m_whole[row] = std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength());
            SqlData* key = GetInfo().m_keyBuffer.Get();
            // The whole value is kept either way, but without a key buffer there is no key column,
            // and the write below would be refused as an invalid column.
            if (nullptr != key)
            {
                key->SetNull(false);
                key->SetLength(sizeof(row));
                std::memcpy(key->GetBuffer(), &row, sizeof(row));
                // The key column lies right behind the stored ones: with two columns, 0 and 1, it
                // is number 2.
                WriteData(GetStoredColumnCount(), key, 0);
            }
        }
    };

    std::string Pattern(size_t in_length, char in_seed)
    {
        std::string text(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            // A cycle of 19 characters does not line up with the offsets the tests use, so a piece
            // cut at the wrong place differs from the expected one. With seed 'A', offset 200
            // starts at 'K' and offset 300 at 'P'.
            text[i] = static_cast<char>(in_seed + (i % 19));
        }
        return text;
    }

    /// {INTEGER, VARCHAR(2000)} or, with long data, {INTEGER, LONGVARCHAR};
    /// optionally with an 8-byte key buffer.
    class Fixture
    {
    public:
        explicit Fixture(quarn_uint32 in_chunk = 65536, bool in_longData = false, bool in_keyBuffer = false,
                         bool in_noCopy = true) :
            m_columns(true)
        {
            AddColumns(m_columns, {{SQL_INTEGER}, in_longData ? ColumnSpec{SQL_LONGVARCHAR, 100000, ENC_UTF8, false, u"L"}
                                                              : ColumnSpec{SQL_VARCHAR, 2000}});
            AutoPtr<TemporaryTableInfo> info(new TemporaryTableInfo(&m_columns));
            if (in_longData)
            {
                // One flag for each column, in column order: the second one is long.
                info->m_longDataFlags = {0, 1};
            }
            if (in_keyBuffer)
            {
                m_keyType.Reset(TypeFactory().CreateNewSqlTypeMetadata(SQL_BINARY));
                // Eight bytes, the size of the unsigned row key that SourcedTable copies in and
                // out.
                m_keyType->SetLengthOrIntervalPrecision(8);
                // Detach hands the value over to the table info, which owns it from then on.
                info->m_keyBuffer.Reset(SqlDataFactory().CreateNewSqlData(m_keyType.Get()).Detach());
                info->m_longDataKeyLength = 8;
            }
            m_textType.Reset(TypeFactory().CreateNewSqlTypeMetadata(in_longData ? SQL_LONGVARCHAR : SQL_VARCHAR));
            m_textType->SetLengthOrIntervalPrecision(in_longData ? 100000 : 2000);
            m_text = SqlDataFactory().CreateNewSqlData(m_textType.Get());
            // The table takes over the info, so flags and key buffer have to be complete by this
            // point. The columns are initialized afterwards and before the first append.
            m_table.emplace(std::move(info), in_chunk, in_noCopy);
            m_table->InitializeColumns({0, 1});
        }

        /// Appends and commits one row; the commit's result.
        bool Append(quarn_int32 in_number, const std::optional<std::string>& in_text)
        {
            // With in_noCopy the table reads the cell values only at the commit, so m_values and
            // m_text must not change between WriteData and CommitRow. Committing before returning
            // is what lets the next row use the same two buffers.
            m_table->AppendRow();
            m_table->WriteData(0, m_values.Int(in_number), 0);
            // A null cell still gets length 0 and copies nothing. An empty string differs from it
            // only in this flag.
            m_text->SetNull(!in_text);
            const std::string text = in_text.value_or("");
            m_text->SetLength(static_cast<quarn_uint32>(text.size()));
            std::memcpy(m_text->GetBuffer(), text.data(), text.size());
            m_table->WriteData(1, m_text.Get(), 0);
            return m_table->CommitRow();
        }

        quarn_int32 Number()
        {
            m_table->RetrieveData(0, m_values.m_int.Get(), static_cast<quarn_signed_native>(0), ALL);
            return m_values.IntValue();
        }

        /// The more flag and the bytes of the text cell from in_offset.
        std::pair<bool, std::string> Text(quarn_signed_native in_offset = 0, quarn_unsigned_native in_maxSize = ALL)
        {
            const bool more = m_table->RetrieveData(1, m_text.Get(), in_offset, in_maxSize);
            if (m_text->IsNull())
            {
                return {more, "(null)"};
            }
            return {more, std::string(static_cast<const char*>(m_text->GetBuffer()), m_text->GetLength())};
        }

        // Declared before the table and therefore destroyed after it, since the table info points
        // to these columns.
        DSIResultSetColumns m_columns;
        AutoPtr<SqlTypeMetadata> m_keyType;
        AutoPtr<SqlTypeMetadata> m_textType;
        AutoPtr<SqlData> m_text;
        RowValues m_values;
        std::optional<SourcedTable> m_table;
    };

    TEST(TableInRowlistTest, ViewsCloseAtTheChunkSize)
    {
        Fixture f(65536);
        std::vector<quarn_int32> closing;
        for (quarn_int32 i = 0; i < 200; ++i)
        {
            // True means that this row filled the view and closed it, so closing holds the last
            // row number of each full view.
            if (f.Append(i, Pattern(990, 'a')))
            {
                closing.push_back(i);
            }
        }
        // About 65536 / (990 + row-form overhead + 4) rows per view.
        ASSERT_EQ(3u, closing.size());
        EXPECT_LE(60, closing[0]);
        EXPECT_GE(66, closing[0]);
        // Rows count from 0, so the first view has one row more than its last row number. If the
        // views closed at rows 64, 129 and 194, the counts would be 65 for the first, 130 - 65 =
        // 65 for the second and 199 - 194 = 5 for the last.
        EXPECT_EQ(closing[0] + 1, f.m_table->View(0));
        EXPECT_EQ(closing[1] - closing[0], f.m_table->View(1));
        // Includes the view still open for the rows after the third closing. A view number beyond
        // that gives -1, not an error.
        EXPECT_EQ(4u, f.m_table->GetViewCount());
        EXPECT_EQ(-1, f.m_table->View(5));
        // Closes the partly filled fourth view, after which an empty one is open in its place.
        f.m_table->Flush();
        EXPECT_TRUE(f.m_table->LastRowClosedView());
        EXPECT_EQ(-1, f.m_table->View(5));
        EXPECT_EQ(0, f.m_table->View(4));  // the empty open view
        // View also selects the view that SetRowInView then counts in, so this has to be the last
        // View call before the line below.
        EXPECT_EQ(199 - closing[2], f.m_table->View(3));
        ASSERT_TRUE(f.m_table->SetRowInView(0));
        EXPECT_EQ(closing[2] + 1, f.Number());
        quarn_uint64 rows = 0;
        EXPECT_TRUE(f.m_table->TryGetRowCount(rows));
        EXPECT_EQ(200u, rows);
    }

    TEST(TableInRowlistTest, MovesByRowNumberAcrossViews)
    {
        // The small chunk spreads 100 short rows over several views, so that moves have to cross
        // from one to another.
        Fixture f(512);
        EXPECT_FALSE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
        EXPECT_TT_THROW(f.Number(), "CannotAccessDataWithCursor");
        for (quarn_int32 i = 0; i < 100; ++i)
        {
            f.Append(i, "row " + std::to_string(i));
        }
        // Drops the first hundred rows and makes the table ready for new ones. The numbers from
        // 1000 up show that reads find only what was appended afterwards.
        f.m_table->CloseCursor();
        for (quarn_int32 i = 0; i < 100; ++i)
        {
            f.Append(1000 + i, "new " + std::to_string(i));
        }
        f.m_table->Flush();
        ASSERT_LT(2u, f.m_table->GetViewCount());

        EXPECT_TRUE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));  // the first move lands on row 0
        EXPECT_EQ(1000, f.Number());
        EXPECT_EQ((std::pair<bool, std::string>{false, "new 0"}), f.Text());
        struct Case
        {
            quarn_int32 m_direction;
            quarn_signed_native m_offset;
            bool m_moved;
            quarn_int32 m_number;
        };
        // The cases share one cursor, and each starts where the one before it ended: from row 0 to
        // 1, 77, 76, 26 (76 - 50), 99, 0 and 99 again. Their order is part of the expected
        // results.
        const Case cases[] = {
            {TemporaryTable::DIR_NEXT, 0, true, 1001},     {TemporaryTable::DIR_ABSOLUTE, 77, true, 1077},
            {TemporaryTable::DIR_PRIOR, 0, true, 1076},    {TemporaryTable::DIR_RELATIVE, -50, true, 1026},
            {TemporaryTable::DIR_LAST, 0, true, 1099},     {TemporaryTable::DIR_FIRST, 0, true, 1000},
            {TemporaryTable::DIR_RELATIVE, 99, true, 1099},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.m_moved, f.m_table->Move(c.m_direction, c.m_offset)) << (&c - cases);
            EXPECT_EQ(c.m_number, f.Number()) << (&c - cases);
        }
        // Leaving the last row puts the cursor on no row at all, so both reading a cell and a bulk
        // fetch are errors until the next move that lands.
        EXPECT_FALSE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
        EXPECT_TT_THROW(f.Number(), "CannotAccessDataWithCursor");
        EXPECT_THROW(f.m_table->BulkFetch(1, nullptr), DSIException);

        // A relative first move after CloseCursor counts from before the first row.
        f.m_table->CloseCursor();
        f.Append(7, "seven");
        f.Append(8, "eight");
        // From before the first row, -1 + 2 is row 1, which holds 8. Counted from row 0 the move
        // would go past the end of the two rows.
        EXPECT_TRUE(f.m_table->Move(TemporaryTable::DIR_RELATIVE, 2));
        EXPECT_EQ(8, f.Number());
    }

    TEST(TableInRowlistTest, AppendsAfterReadingGoToTheOpenView)
    {
        Fixture f(4096);
        quarn_int32 n = 0;
        // Stops with n as the row that closed the first view, so that view holds n + 1 rows and
        // the next append belongs to the second.
        while (!f.Append(n, Pattern(100, 'x')))
        {
            ++n;
        }
        const quarn_int64 firstView = f.m_table->View(0);
        EXPECT_EQ(n + 1, firstView);
        EXPECT_EQ(0, f.m_table->View(1));
        f.Append(500, "later");
        f.Append(501, "later still");
        EXPECT_EQ(firstView, f.m_table->View(0));
        ASSERT_TRUE(f.m_table->SetRowInView(static_cast<quarn_uint32>(n)));
        EXPECT_EQ(n, f.Number());
        // Row numbers within a view start at 0, so the count itself is already one past the end.
        EXPECT_FALSE(f.m_table->SetRowInView(static_cast<quarn_uint32>(firstView)));
        // Reading a closed view and then appending again needs no view call first.
        f.Append(502, "after a read");
        // Rows 500, 501 and 502: the last of them went to the open view although the cursor was on
        // a closed one.
        EXPECT_EQ(3, f.m_table->View(1));
        ASSERT_TRUE(f.m_table->SetRowInView(2));
        EXPECT_EQ((std::pair<bool, std::string>{false, "after a read"}), f.Text());
    }

    TEST(TableInRowlistTest, CellsAreCopiedWithOffsetsAndLimits)
    {
        for (const bool noCopy : {true, false})
        {
            Fixture f(65536, false, false, noCopy);
            f.Append(42, std::string("abcdefghij"));
            f.Append(43, std::nullopt);
            f.Append(44, std::string());
            ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_FIRST, 0));
            // The flag tells that more of the cell is left. Four of ten bytes leave six, which the
            // next read fetches from offset 4.
            EXPECT_EQ((std::pair<bool, std::string>{true, "abcd"}), f.Text(0, 4));
            EXPECT_EQ((std::pair<bool, std::string>{false, "efghij"}), f.Text(4));
            // An offset equal to the length is still valid and gives an empty rest; one more is an
            // error.
            EXPECT_EQ((std::pair<bool, std::string>{false, ""}), f.Text(10));
            EXPECT_TT_THROW(f.Text(11), "InvalidArgument");
            // A fixed-size value is whole at any offset.
            EXPECT_FALSE(f.m_table->RetrieveData(0, f.m_values.m_int.Get(), static_cast<quarn_signed_native>(4), ALL));
            EXPECT_EQ(42, f.m_values.IntValue());
            ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
            EXPECT_EQ((std::pair<bool, std::string>{false, "(null)"}), f.Text());
            ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
            EXPECT_EQ((std::pair<bool, std::string>{false, ""}), f.Text());
            // Only columns 0 and 1 exist here, and without a key buffer there is no third.
            EXPECT_TT_THROW(f.m_table->RetrieveData(2, f.m_text.Get(), static_cast<quarn_signed_native>(0), ALL),
                            "InvalidArgument");
        }
    }

    TEST(TableInRowlistTest, CopyModeKeepsTheValueAsWritten)
    {
        for (const bool noCopy : {true, false})
        {
            Fixture f(65536, false, false, noCopy);
            f.m_table->AppendRow();
            f.m_table->WriteData(0, f.m_values.Int(1), 0);
            f.m_table->WriteData(1, f.m_values.Text("before"), 0);
            // Changes the caller's buffer after the write and before the commit. The new text has
            // the same six characters in length, so the length already set still fits.
            std::memcpy(f.m_values.m_text->GetBuffer(), "AFTER!", 6);
            f.m_table->CommitRow();
            ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_FIRST, 0));
            f.m_table->RetrieveData(1, f.m_values.m_text.Get(), static_cast<quarn_signed_native>(0), ALL);
            // Without copying, the row is built from the buffer at the commit and has the later
            // text. With copying, the write took the value, and the caller was free to reuse its
            // buffer.
            EXPECT_EQ(noCopy ? "AFTER!" : "before", f.m_values.TextValue()) << noCopy;
        }
    }

    TEST(TableInRowlistTest, WritesCheckColumnAndOffset)
    {
        Fixture plain(65536);
        plain.m_table->AppendRow();
        // Cells are written whole in this table: a write at an offset other than 0 is refused.
        EXPECT_TT_THROW(plain.m_table->WriteData(0, plain.m_values.Int(1), 1), "InvalidArgument");
        // Without a key buffer there is no key column: the stored count itself is refused.
        EXPECT_TT_THROW(plain.m_table->WriteData(2, plain.m_values.Int(1), 0), "InvalidArgument");
        EXPECT_TT_THROW(plain.m_table->WriteData(3, plain.m_values.Int(1), 0), "InvalidArgument");

        Fixture keyed(65536, true, true);
        keyed.m_table->AppendRow();
        SqlData* key = keyed.m_table->GetInfo().m_keyBuffer.Get();
        key->SetNull(false);
        key->SetLength(8);
        std::memset(key->GetBuffer(), 7, 8);
        // With a key buffer, column 2 is the key column and accepts a write; the first number
        // refused moves up to 3.
        EXPECT_FALSE(keyed.m_table->WriteData(2, key, 0));
        EXPECT_TT_THROW(keyed.m_table->WriteData(3, key, 0), "InvalidArgument");
    }

    TEST(TableInRowlistTest, LongValuesSplitBetweenPrefixAndSource)
    {
        Fixture f(65536, true, true);
        const std::string whole = Pattern(1000, 'A');
        f.Append(0, whole);
        f.Append(1, Pattern(200, 'q'));
        f.Append(2, std::nullopt);
        ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_FIRST, 0));
        // The first 100 bytes lie in the row, so the source is not asked. The flag still says that
        // more remains of the 1,000.
        EXPECT_EQ((std::pair<bool, std::string>{true, whole.substr(0, 100)}), f.Text(0, 100));
        EXPECT_TRUE(f.m_table->m_sourceOffsets.empty());
        EXPECT_EQ((std::pair<bool, std::string>{false, whole.substr(300)}), f.Text(300));
        EXPECT_EQ((std::vector<quarn_int64>{300}), f.m_table->m_sourceOffsets);
        // Up to the end of the prefix the source answers for the whole value.
        EXPECT_EQ((std::pair<bool, std::string>{false, whole.substr(200)}), f.Text(200));
        EXPECT_EQ((std::vector<quarn_int64>{300, 200}), f.m_table->m_sourceOffsets);
        // A value shorter than the prefix lies whole in the row.
        ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
        EXPECT_EQ((std::pair<bool, std::string>{false, Pattern(200, 'q')}), f.Text());
        ASSERT_TRUE(f.m_table->Move(TemporaryTable::DIR_NEXT, 0));
        EXPECT_EQ((std::pair<bool, std::string>{false, "(null)"}), f.Text());
        // Still two calls: neither the short value nor the null one needed the source.
        EXPECT_EQ(2u, f.m_table->m_sourceOffsets.size());

        // Without a key buffer nothing keeps the rest: reported, not cut.
        Fixture cut(65536, true, false);
        cut.Append(0, whole);
        ASSERT_TRUE(cut.m_table->Move(TemporaryTable::DIR_FIRST, 0));
        EXPECT_EQ((std::pair<bool, std::string>{true, whole.substr(0, 100)}), cut.Text(0, 100));
        EXPECT_TT_THROW(cut.Text(300), "TempTableLongDataCut");
    }

    TEST(TableInRowlistTest, SwapDiskLimitIsReportedAsItself)
    {
        const quarn_uint64 before = SwapFile::GetSwapFileLimit();
        // Set relative to what the process uses already, so files of other tests do not shift the
        // result. The first mapping fits, and the growth after it soon does not.
        SwapFile::SetSwapFileLimit(SwapFile::GetUsedSwapDiskSize() + TableInRowlist::FILE_MAP_MINIMUM_SIZE + 1048576);
        {
            Fixture f(1048576);
            const std::string text = Pattern(1990, 'z');
            std::string key;
            for (quarn_int32 i = 0; (i < 10000) && key.empty(); ++i)
            {
                // Caught gives "(no exception)" for a row that went in; clearing the key lets the
                // loop go on. It ends at the first real error, or after 10,000 rows, about 20 MB,
                // with an empty key that fails the check.
                key = Caught([&] { f.Append(i, text); })[0];
                if ("(no exception)" == key)
                {
                    key.clear();
                }
            }
            EXPECT_EQ("SwapLimitErr", key);
        }
        // The limit holds for the whole process. It is put back after the table is gone.
        SwapFile::SetSwapFileLimit(before);
    }

    /// Whether a regular file that the process holds open contains in_marker.
    bool OpenFileHolds(const std::string& in_marker)
    {
        // On Linux this directory lists each open descriptor, so files that have been opened and
        // then unlinked are found as well.
        DIR* fds = ::opendir("/proc/self/fd");
        if (nullptr == fds)
        {
            ADD_FAILURE() << "no /proc/self/fd";
            return false;
        }
        bool found = false;
        std::vector<std::string> paths;
        while (dirent* entry = ::readdir(fds))
        {
            // The names are collected first, so the directory is closed before any of them is
            // opened. The entries for the directories themselves drop out at the test for regular
            // files.
            paths.push_back(std::string("/proc/self/fd/") + entry->d_name);
        }
        ::closedir(fds);
        for (const std::string& path : paths)
        {
            struct stat status{};
            // Files above 64 MB are passed over, because each one is read into memory whole.
            if ((0 != ::stat(path.c_str(), &status)) || !S_ISREG(status.st_mode) || (status.st_size > (64 << 20)))
            {
                continue;
            }
            // Opened anew instead of reading the descriptor found, so the check has its own handle
            // and leaves the owner's file position alone.
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0)
            {
                continue;
            }
            std::string bytes(static_cast<size_t>(status.st_size), '\0');
            const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
            ::close(fd);
            // A short read leaves zero bytes at the end of the string, which cannot match the
            // marker. An empty file gives 0 and is skipped.
            if ((got > 0) && (std::string::npos != bytes.find(in_marker)))
            {
                found = true;
            }
        }
        return found;
    }

    TEST(TableInRowlistTest, RefusedWhileSwapFilesAreEncrypted)
    {
        const std::string marker = "marker-6b1f0c2e-rows-in-clear";
        {
            // The value 0 sets the driver property explicitly to off, rather than leaving the
            // process without a driver.
            SettingsGuard guard(2, 0u);
            EXPECT_TRUE(TableInRowlist::IsAvailable());
            Fixture f(65536);
            f.Append(1, marker);
            // The check below sees rows in clear where they are.
            EXPECT_TRUE(OpenFileHolds(marker));
        }
        {
            SettingsGuard guard(2, 1u);
            EXPECT_FALSE(TableInRowlist::IsAvailable());
            // Optional, because the constructor is the call that has to fail; after the throw it
            // is still empty.
            std::optional<Fixture> f;
            EXPECT_TT_THROW(f.emplace(65536), "RowListTableEncrypted");
            // Means something only because the first table has been destroyed by now: its file,
            // still open, would hold the marker.
            EXPECT_FALSE(OpenFileHolds(marker));
        }
    }

    TEST(MoveRowCursorTest, Directions)
    {
        struct Case
        {
            quarn_int32 m_direction;
            quarn_int64 m_offset;
            quarn_uint64 m_size;
            quarn_uint64 m_current;
            bool m_result;
            quarn_uint64 m_after;
        };
        // A move outside the rows returns false and stops at the nearer end: absolute 5 of 5 rows
        // gives 4, relative -3 from row 2 gives 0. With no rows, directions 0 and 4 leave 0, while
        // 1 keeps the position; 5 and 7 are refused and change nothing. The last two cases are at
        // the edge of 64 bits: adding INT64_MAX near UINT64_MAX would wrap to a small row number,
        // and INT64_MIN has no positive counterpart to subtract.
        const Case cases[] = {
            {0, 0, 5, 3, true, 0},    {0, 0, 0, 3, false, 0},   {1, 0, 5, 0, true, 4},   {1, 0, 0, 2, false, 2},
            {2, 0, 5, 3, true, 4},    {2, 0, 5, 4, false, 4},   {3, 0, 5, 3, true, 2},   {3, 0, 5, 0, false, 0},
            {4, -1, 5, 3, false, 0},  {4, 2, 5, 0, true, 2},    {4, 5, 5, 0, false, 4},  {4, 9, 0, 0, false, 0},
            {5, 1, 5, 2, false, 2},   {6, -3, 5, 2, false, 0},  {6, -2, 5, 2, true, 0},  {6, 2, 5, 2, true, 4},
            {6, 3, 5, 2, false, 4},   {7, 1, 5, 2, false, 2},
            {6, INT64_MAX, UINT64_MAX, UINT64_MAX - 1, false, UINT64_MAX - 1},
            {6, INT64_MIN, 5, 2, false, 0},
        };
        for (const Case& c : cases)
        {
            // A copy, because the position is passed by reference and changed by the call; the
            // table of cases stays as it is.
            quarn_uint64 current = c.m_current;
            EXPECT_EQ(c.m_result, MoveRowCursor(c.m_direction, c.m_offset, c.m_size, current)) << (&c - cases);
            EXPECT_EQ(c.m_after, current) << (&c - cases);
        }
    }
}
