// File maps and row lists of the tools library: the view format with its
// end-offset tables as bytes in the file, views growing and closing, rows
// found by view and by row number, the limits, a failed growth leaving the
// list unusable, and views far into a large file that do not wrap.
#include "filemap.h"
#include "rowlist.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Quarn;

namespace
{
    /// An unlinked temporary file.
    class TempFile
    {
    public:
        // The name is removed at once, so the file disappears with its last descriptor or mapping
        // even if the test crashes. mkstemp writes into the name, which is why it is an array and
        // not a literal.
        TempFile()
        {
            char name[] = "/tmp/rowlist-test-XXXXXX";
            m_fd = ::mkstemp(name);
            EXPECT_LE(0, m_fd);
            ::unlink(name);
        }
        ~TempFile() { ::close(m_fd); }

        int Fd() const { return m_fd; }

        // Asks the system each time, because the file grows behind this object's back through the
        // map.
        uint64_t Size() const
        {
            struct stat status{};
            ::fstat(m_fd, &status);
            return static_cast<uint64_t>(status.st_size);
        }

        // Reads with pread, not through a mapping, so a match proves that the bytes have reached
        // the file. The number is taken in host byte order, and a read past the end fails the
        // check on the count.
        uint32_t U32At(uint64_t in_offset) const
        {
            uint32_t value = 0;
            EXPECT_EQ(4, ::pread(m_fd, &value, 4, static_cast<off_t>(in_offset)));
            return value;
        }

        std::string BytesAt(uint64_t in_offset, size_t in_length) const
        {
            std::string bytes(in_length, '\0');
            EXPECT_EQ(static_cast<ssize_t>(in_length), ::pread(m_fd, bytes.data(), in_length, static_cast<off_t>(in_offset)));
            return bytes;
        }

    private:
        int m_fd = -1;
    };

    struct MapDeleter
    {
        void operator()(filemap* in_map) const { filemap_destroy(in_map); }
    };
    using MapPtr = std::unique_ptr<filemap, MapDeleter>;

    /// A row list of in_chunk bytes per view over a fresh file.
    struct Fixture
    {
        // The members are built in declaration order and destroyed in reverse: the map needs the
        // open file and the list needs the map, so m_file, m_map and m_list must stay in this
        // order.
        explicit Fixture(uint32_t in_chunk = 4096, uint64_t in_minSize = 65536) :
            m_map(filemap_create_fd(m_file.Fd(), in_minSize)), m_list(m_map.get(), in_chunk)
        {
        }

        void Append(const std::string& in_row)
        {
            // The returned room is filled at once, because a later Alloc can remap the view and
            // leave the pointer stale.
            unsigned char* room = m_list.Alloc(static_cast<uint32_t>(in_row.size()));
            if (!in_row.empty())
            {
                std::memcpy(room, in_row.data(), in_row.size());
            }
        }

        // The number counts within the current view, not within the whole list; View or MoveToRow
        // must have chosen the view before. The bytes are copied, so the result survives a change
        // of view.
        std::string Row(uint32_t in_row)
        {
            uint32_t length = 0;
            const unsigned char* bytes = m_list.Val(in_row, length);
            return std::string(reinterpret_cast<const char*>(bytes), length);
        }

        TempFile m_file;
        MapPtr m_map;
        RowList m_list;
    };

    // The pattern repeats every 13 bytes. No power of two is a multiple of 13, so data displaced
    // by a page or an alignment step does not compare equal.
    std::string Filled(size_t in_length, char in_seed)
    {
        std::string row(in_length, ' ');
        for (size_t i = 0; i < in_length; ++i)
        {
            row[i] = static_cast<char>(in_seed + (i % 13));
        }
        return row;
    }

    // A view is a header of two 32-bit numbers (size, row count), the rows, each starting on a
    // multiple of 8, and on closing a table with one 32-bit end offset per row.
    TEST(RowListTest, ViewFormatInTheFile)
    {
        Fixture f;
        f.Append("AAAAA");
        f.Append("BBBBBBBBBBBB");
        f.Append("CCC");
        // The rows end at byte 35 and three table entries take 12 more. LastViewSize already
        // includes the table, although it is not written until Flush.
        EXPECT_EQ(35u + 12u, f.m_list.LastViewSize());
        // Rows at view bytes 8, 16 and 32; the header is in the file already.
        EXPECT_EQ("AAAAA", f.m_file.BytesAt(8, 5));
        EXPECT_EQ("BBBBBBBBBBBB", f.m_file.BytesAt(16, 12));
        EXPECT_EQ("CCC", f.m_file.BytesAt(32, 3));
        EXPECT_EQ(35u, f.m_file.U32At(0));
        EXPECT_EQ(3u, f.m_file.U32At(4));

        f.m_list.Flush();
        EXPECT_EQ(47u, f.m_file.U32At(0));  // the padding byte at 35 is not counted
        // End offsets count from the first row at view byte 8: the rows end at 13, 28 and 35,
        // which gives 5, 20 and 27. The table itself begins at 35 rounded up to 36.
        EXPECT_EQ(5u, f.m_file.U32At(36));
        EXPECT_EQ(20u, f.m_file.U32At(40));
        EXPECT_EQ(27u, f.m_file.U32At(44));
        // The next view starts at 48 and is current and empty.
        EXPECT_EQ(1u, f.m_list.CurrentView());
        // A fresh view already has a valid header: its size of 8 covers just the header, and the
        // row count is 0.
        EXPECT_EQ(8u, f.m_file.U32At(48));
        EXPECT_EQ(0u, f.m_file.U32At(52));
        f.Append("DD");
        EXPECT_EQ("DD", f.m_file.BytesAt(56, 2));

        // Goes back to the closed view, whose rows must now be found through the table alone.
        f.m_list.View(0);
        ASSERT_EQ(3u, f.m_list.Rows());
        EXPECT_EQ("AAAAA", f.Row(0));
        EXPECT_EQ("BBBBBBBBBBBB", f.Row(1));
        EXPECT_EQ("CCC", f.Row(2));
    }

    // Starts are not stored; they follow from the previous end rounded up to 8. Row 3 starts at 27
    // rounded up to 32 and ends at 32, so its length is 0.
    TEST(RowListTest, EmptyRowsTakeNoBytes)
    {
        Fixture f;
        f.Append("AAAAA");
        f.Append("BBBBBBBBBBBB");
        f.Append("CCC");
        f.Append("");
        f.Append("E");
        f.m_list.Flush();
        // The empty row would start at byte 40: its end offset is 32; "E" then starts there too.
        const uint32_t size = f.m_file.U32At(0);
        EXPECT_EQ(5u, f.m_file.U32At(4));
        // "E" ends at view byte 41 and five entries add 20. The table starts at 44, the next
        // multiple of 4, so rows 3 and 4 have their entries at 56 and 60.
        EXPECT_EQ(41u + 20u, size);
        EXPECT_EQ(32u, f.m_file.U32At(44 + 12));
        EXPECT_EQ(33u, f.m_file.U32At(44 + 16));
        f.m_list.View(0);
        EXPECT_EQ("", f.Row(3));
        EXPECT_EQ("E", f.Row(4));
    }

    TEST(RowListTest, RowLimitsAndGrowingView)
    {
        Fixture f(4096);
        f.Append("first");
        // The view is remapped to 2 MiB for the largest row; the first row stays in place.
        const std::string big = Filled(ROWLIST_MAX_ROW_LENGTH, 'a');
        f.Append(big);
        EXPECT_EQ("first", f.m_file.BytesAt(8, 5));
        EXPECT_EQ(big.substr(0, 64), f.m_file.BytesAt(16, 64));
        EXPECT_THROW(f.m_list.Alloc(ROWLIST_MAX_ROW_LENGTH + 1), std::runtime_error);
        // A refused row leaves the list usable.
        f.Append("last");
        f.m_list.Flush();
        f.m_list.View(0);
        ASSERT_EQ(3u, f.m_list.Rows());
        EXPECT_EQ("first", f.Row(0));
        EXPECT_EQ(big, f.Row(1));
        EXPECT_EQ("last", f.Row(2));
    }

    // Rows are numbered through all views. MoveToRow makes the view holding the row current,
    // returns the number of that view's first row and stores that of its last one.
    TEST(RowListTest, RowNumbersAcrossViews)
    {
        Fixture f;
        for (int i = 0; i < 10; ++i)
        {
            f.Append("v0-" + std::to_string(i));
        }
        f.m_list.Flush();
        for (int i = 0; i < 15; ++i)
        {
            f.Append("v1-" + std::to_string(i));
        }
        f.m_list.Flush();
        // Each Flush opens a new view, so the third one exists but is empty: it counts in Count
        // and not in NonEmptyCount.
        EXPECT_EQ(3u, f.m_list.Count());
        EXPECT_EQ(2u, f.m_list.NonEmptyCount());
        EXPECT_EQ(25u, f.m_list.RowCount());

        struct Case
        {
            uint64_t m_row;
            int64_t m_first;
            uint64_t m_last;
            uint64_t m_view;
        };
        // The borders of both views, then a step back to row 3 from the later view. Row 24 lies in
        // view 1, which starts at 10, so it is row 14 there and reads "v1-14".
        const Case cases[] = {{0, 0, 9, 0}, {9, 0, 9, 0}, {10, 10, 24, 1}, {24, 10, 24, 1}, {3, 0, 9, 0}};
        for (const Case& c : cases)
        {
            uint64_t last = 0;
            EXPECT_EQ(c.m_first, f.m_list.MoveToRow(c.m_row, last)) << c.m_row;
            EXPECT_EQ(c.m_last, last) << c.m_row;
            EXPECT_EQ(c.m_view, f.m_list.CurrentView()) << c.m_row;
            EXPECT_EQ(((0 == c.m_view) ? "v0-" : "v1-") + std::to_string(c.m_row - static_cast<uint64_t>(c.m_first)),
                      f.Row(static_cast<uint32_t>(c.m_row - static_cast<uint64_t>(c.m_first))));
        }
        // Preset to a value no view could give, to show that a failed search leaves the output
        // untouched. Row 25 is one past the last.
        uint64_t last = 99;
        EXPECT_EQ(-1, f.m_list.MoveToRow(25, last));
        EXPECT_EQ(99u, last);
        // A closed view current: the counts stay those of the whole list.
        EXPECT_EQ(2u, f.m_list.NonEmptyCount());
        EXPECT_EQ(25u, f.m_list.RowCount());
    }

    // Rows of a view not yet closed have no table in the file, but must be found and counted just
    // the same.
    TEST(RowListTest, RowsOfTheOpenView)
    {
        Fixture f;
        for (int i = 0; i < 5; ++i)
        {
            f.Append(std::to_string(i));
        }
        uint64_t last = 0;
        EXPECT_EQ(0, f.m_list.MoveToRow(4, last));
        EXPECT_EQ(4u, last);
        EXPECT_EQ(-1, f.m_list.MoveToRow(5, last));
        EXPECT_EQ(1u, f.m_list.NonEmptyCount());

        // After a closed view, the open view's rows are still found by number.
        f.m_list.Flush();
        f.Append("open");
        EXPECT_EQ(6u, f.m_list.RowCount());
        // The closed view holds rows 0 to 4, so the row appended after it is number 5 in the list
        // and number 0 in its view.
        EXPECT_EQ(5, f.m_list.MoveToRow(5, last));
        EXPECT_EQ(5u, last);
        EXPECT_EQ("open", f.Row(0));
    }

    TEST(RowListTest, ManyViewsOfRandomRowsReadBackAfterClear)
    {
        Fixture f(16384);
        // A fixed seed makes a failure repeatable. The generator is not reseeded for the second
        // pass, so that pass gets other lengths.
        std::mt19937 random(7);
        for (int pass = 0; pass < 2; ++pass)
        {
            std::vector<std::string> rows;
            std::vector<uint64_t> viewOf;
            uint64_t view = 0;
            for (int i = 0; i < 3000; ++i)
            {
                // Lengths run from 0 to 299, so empty rows are included. The pass number shifts
                // the letters, so that bytes left over from before Clear would be noticed.
                rows.push_back(Filled(random() % 300, static_cast<char>('a' + pass + (i % 7))));
                f.Append(rows.back());
                // Noted before the size check below: the row that takes a view over the limit
                // still belongs to that view.
                viewOf.push_back(view);
                if (f.m_list.LastViewSize() >= 16384)
                {
                    f.m_list.SetViewSize(16384);
                    f.m_list.Flush();
                    ++view;
                }
            }
            f.m_list.Flush();
            ASSERT_LT(16u, view);  // the views outgrow the arrays' first capacity
            EXPECT_EQ(rows.size(), f.m_list.RowCount());
            for (size_t i = 0; i < rows.size(); i += 7)
            {
                uint64_t last = 0;
                const int64_t first = f.m_list.MoveToRow(i, last);
                ASSERT_LE(0, first);
                EXPECT_EQ(viewOf[i], f.m_list.CurrentView());
                EXPECT_EQ(rows[i], f.Row(static_cast<uint32_t>(i - static_cast<uint64_t>(first))));
            }
            // Clear leaves one empty view, as in a new list, and the second pass fills the same
            // list and file again.
            f.m_list.Clear();
            EXPECT_EQ(0u, f.m_list.RowCount());
            EXPECT_EQ(1u, f.m_list.Count());
        }
    }

    // The C function reports the error by null and errno; the RowList class turns the same failure
    // into an exception.
    TEST(RowListTest, CreateRefusesChunkSizeZero)
    {
        TempFile file;
        MapPtr map(filemap_create_fd(file.Fd(), 65536));
        errno = 0;
        EXPECT_EQ(nullptr, rowlist_create(map.get(), 0));
        EXPECT_EQ(EINVAL, errno);
        EXPECT_THROW(RowList(map.get(), 0), std::runtime_error);
        EXPECT_EQ(nullptr, filemap_create_fd(-1, 65536));
    }

    // A growth hook gets its context and the wanted file size; returning false means that the file
    // could not be grown.
    bool RefuseGrowth(void*, uint64_t)
    {
        return false;
    }

    bool CountedGrowth(void* in_context, uint64_t in_size)
    {
        // The cast back from void* must name exactly the type whose address is handed to
        // filemap_create_fd, since the compiler cannot check it.
        std::pair<int, std::vector<uint64_t>>& seen = *static_cast<std::pair<int, std::vector<uint64_t>>*>(in_context);
        seen.second.push_back(in_size);
        // With a hook in place the hook does the resizing itself; the map only learns whether it
        // worked.
        return 0 == ::ftruncate(seen.first, static_cast<off_t>(in_size));
    }

    TEST(RowListTest, FailedGrowthLeavesTheListNotValid)
    {
        TempFile file;
        // The file has the minimum size beforehand, so creating the map needs no growth and the
        // refusing hook does not get in the way yet.
        ASSERT_EQ(0, ::ftruncate(file.Fd(), 65536));
        MapPtr map(filemap_create_fd(file.Fd(), 65536, &RefuseGrowth, nullptr));
        ASSERT_NE(nullptr, map);
        RowList list(map.get(), 65536);
        list.Alloc(100);
        // 70000 bytes go beyond the 65536 of the file, so the hook is asked and refuses. Unlike a
        // row over the length limit, this makes the list unusable for good.
        EXPECT_THROW(list.Alloc(70000), std::runtime_error);
        // Written out because EXPECT_THROW checks the type only, and the message has to be
        // compared as well.
        try
        {
            list.Rows();
            ADD_FAILURE() << "no throw";
        }
        catch (const std::runtime_error& in_error)
        {
            EXPECT_STREQ("rowlist_rows: rowlist is not valid!", in_error.what());
        }
    }

    TEST(FileMapTest, GrowsInGranulesThroughTheHookAndKeepsViews)
    {
        TempFile file;
        std::pair<int, std::vector<uint64_t>> seen{file.Fd(), {}};
        MapPtr map(filemap_create_fd(file.Fd(), 100000, &CountedGrowth, &seen));
        ASSERT_NE(nullptr, map);
        // The inner parentheses keep the preprocessor from splitting the expression at the comma
        // of the template arguments or the braces.
        EXPECT_EQ((std::vector<uint64_t>{131072}), seen.second);  // the minimum, rounded up to 64 KiB
        unsigned char* first = filemap_view(map.get(), 10, 20);
        ASSERT_NE(nullptr, first);
        std::memcpy(first, "0123456789", 10);
        // Inside the current view: the same mapping.
        EXPECT_EQ(first + 90, filemap_view(map.get(), 100, 1000));
        unsigned char* far = filemap_view(map.get(), 200000, 10);
        ASSERT_NE(nullptr, far);
        std::memcpy(far, "far", 3);
        // The view ends at 200010, and three granules reach only to 196608, so the file grows to
        // four. The request for offset 100 caused no growth.
        EXPECT_EQ((std::vector<uint64_t>{131072, 262144}), seen.second);
        EXPECT_EQ(262144u, file.Size());
        // A length of zero is refused, even at an offset inside the file.
        EXPECT_EQ(nullptr, filemap_view(map.get(), 0, 0));
        // Checked through the file and not through first, whose mapping may be gone since the far
        // view was taken.
        EXPECT_EQ("0123456789", file.BytesAt(10, 10));
        EXPECT_EQ("far", file.BytesAt(200000, 3));
    }

    TEST(FileMapTest, ViewsBeyondTwoAndFourGiBDoNotWrap)
    {
        // A sparse file: only the touched pages take room.
        TempFile file;
        MapPtr map(filemap_create_fd(file.Fd(), 65536));
        ASSERT_NE(nullptr, map);
        // The second and third views straddle 2 GiB, the third from an offset that is not
        // page-aligned, and the last lies beyond 4 GiB. Cut to 32 bits, the last offset would
        // become 65536.
        const uint64_t marks[] = {0, (2ULL << 30) - 65536, (2ULL << 30) - 8, (4ULL << 30) + 65536};
        for (size_t i = 0; i < 4; ++i)
        {
            unsigned char* at = filemap_view(map.get(), marks[i], 131072);
            ASSERT_NE(nullptr, at) << marks[i];
            const std::string mark = "mark" + std::to_string(i);
            std::memcpy(at, mark.data(), mark.size());
        }
        // The end of the last view is already a multiple of 64 KiB, so nothing is added by
        // rounding.
        EXPECT_EQ((4ULL << 30) + 65536 + 131072, file.Size());
        // Read back only after all four are written, so a wrapped offset that overwrote another
        // mark shows up.
        for (size_t i = 0; i < 4; ++i)
        {
            const unsigned char* at = filemap_view(map.get(), marks[i], 5);
            ASSERT_NE(nullptr, at);
            EXPECT_EQ("mark" + std::to_string(i), std::string(reinterpret_cast<const char*>(at), 5));
        }
        // The sum of offset and length wraps around to 5, which would look like a valid end; the
        // call must refuse it.
        EXPECT_EQ(nullptr, filemap_view(map.get(), UINT64_MAX - 4, 10));
    }
}
