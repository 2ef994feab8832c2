// Row format, row store and row hash of the tools library.
#include "RowStore.h"
#include "rowform.h"
#include "rowhash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace Quarn;

namespace
{
    // The value points into in_text and owns nothing, so the string must outlive it. The length
    // comes from strlen, which ends at the first NUL.
    rowval Text(const char* in_text)
    {
        return rowval{reinterpret_cast<const unsigned char*>(in_text), static_cast<int64_t>(std::strlen(in_text))};
    }

    // Asks rowform_size for the row's length first and gives rowform_put a target of exactly that
    // length. A target of any other length ends the process, as PutWithWrongSizeEnds shows.
    std::vector<unsigned char> Put(const rowform* in_form, const std::vector<rowval>& in_values)
    {
        std::vector<unsigned char> row(rowform_size(in_form, in_values.data()));
        const rowval dst{row.data(), static_cast<int64_t>(row.size())};
        EXPECT_EQ(row.size(), rowform_put(in_form, in_values.data(), &dst));
        return row;
    }

    // Takes non-null values only: a length of -1 would turn into a huge size_t and std::string
    // would throw.
    std::string Str(const rowval& in_value)
    {
        return std::string(reinterpret_cast<const char*>(in_value.data), static_cast<size_t>(in_value.leng));
    }

    struct FormDeleter
    {
        void operator()(rowform* in_form) const { rowform_destroy(in_form); }
    };
    using FormPtr = std::unique_ptr<rowform, FormDeleter>;
}

// The smallest layout: 4 header bytes, one table byte, then the data, so 4 + 1 + 3 = 8 bytes.
TEST(RowForm, OneColumnThreeBytes)
{
    FormPtr form(rowform_create(1, nullptr));
    ASSERT_TRUE(form);
    EXPECT_EQ(4u, rowform_header_size(form.get()));
    const std::vector<unsigned char> row = Put(form.get(), {Text("abc")});
    ASSERT_EQ(8u, row.size());
    EXPECT_EQ(0, row[0]);
    // The table holds end offsets counted from the start of the row: the data fills bytes 5 to 7,
    // so its end is 8.
    EXPECT_EQ(8, row[4]);
    EXPECT_EQ("abc", std::string(reinterpret_cast<const char*>(row.data() + 5), 3));
    EXPECT_EQ("abc", Str(rowform_get(form.get(), row.data(), 0)));
    // The last argument bounds the bytes at hand. With 0 no bound applies and the full 8 comes
    // back; 4 is less than the row needs and gives 0.
    EXPECT_EQ(8u, rowform_length(form.get(), row.data(), 0));
    EXPECT_EQ(0u, rowform_length(form.get(), row.data(), 4));
}

// Table entries are one byte wide until an end offset no longer fits in 255, then four bytes. Bit
// 0 of the first row byte tells a reader which width was used.
TEST(RowForm, OffsetWidthSwitchesAbove255)
{
    // Two columns: header 4, narrow table 2, data start 6.
    FormPtr form(rowform_create(2, nullptr));
    const std::string fits(249, 'x');  // 6 + 249 = 255: narrow
    const std::string over(250, 'y');  // 6 + 250 = 256: wide, data start 4 + 8 = 12
    // A length of -1 marks a null, which takes a table entry but no data bytes, so the row is 6 +
    // 249 = 255 bytes long.
    std::vector<unsigned char> row = Put(form.get(), {Text(fits.c_str()), rowval{nullptr, -1}});
    EXPECT_EQ(255u, row.size());
    EXPECT_EQ(0, row[0] & 1);
    EXPECT_EQ(fits, Str(rowform_get(form.get(), row.data(), 0)));
    EXPECT_EQ(-1, rowform_get(form.get(), row.data(), 1).leng);

    row = Put(form.get(), {rowval{nullptr, -1}, Text(over.c_str())});
    // The limit is judged on the narrow layout: 6 + 250 = 256 is one too many, and the wider table
    // then moves the data start from 6 to 12.
    EXPECT_EQ(12u + 250u, row.size());
    EXPECT_EQ(1, row[0] & 1);
    EXPECT_EQ(-1, rowform_get(form.get(), row.data(), 0).leng);
    EXPECT_EQ(over, Str(rowform_get(form.get(), row.data(), 1)));
    EXPECT_EQ(row.size(), rowform_length(form.get(), row.data(), row.size()));
}

// Storing the widest columns first means one rounding before the data is enough for fixed-size
// values; the columns are still addressed by their declared numbers.
TEST(RowForm, AlignedColumnsStoredWidestFirst)
{
    const uint8_t aligned[] = {1, 8, 4};
    FormPtr form(rowform_create(3, aligned));
    ASSERT_TRUE(form);
    const uint64_t wide = 0x1122334455667788ULL;
    const uint32_t mid = 0xAABBCCDD;
    // The two numbers are passed as raw bytes in host order and compared with memcmp below, so the
    // test does not depend on endianness.
    const std::vector<rowval> values = {
        Text("z"),
        rowval{reinterpret_cast<const unsigned char*>(&wide), 8},
        rowval{reinterpret_cast<const unsigned char*>(&mid), 4}};
    const std::vector<unsigned char> row = Put(form.get(), values);
    // Header 4, table 3 -> 7, rounded to 8: the 8-byte value first, then 4, then 1.
    ASSERT_EQ(8u + 13u, row.size());
    EXPECT_EQ(0, std::memcmp(row.data() + 8, &wide, 8));
    EXPECT_EQ(0, std::memcmp(row.data() + 16, &mid, 4));
    EXPECT_EQ('z', row[20]);

    std::vector<rowval> all(3, rowval{nullptr, 0});
    // Returns the row's length and fills one entry per column in declared order. The entries point
    // into the row instead of holding copies, so they live only as long as it does.
    EXPECT_EQ(row.size(), rowform_get_all(form.get(), all.data(), row.data()));
    EXPECT_EQ("z", Str(all[0]));
    EXPECT_EQ(row.data() + 8, all[1].data);
    EXPECT_EQ(row.data() + 16, all[2].data);
}

// Column 0 has the smallest alignment and is stored last, yet its null bit is bit 0: the bitmap
// goes by declared number, not by stored order.
TEST(RowForm, NullBitmapUsesColumnNumbersAndEmptyIsNotNull)
{
    const uint8_t aligned[] = {1, 8, 4};
    FormPtr form(rowform_create(3, aligned));
    const std::vector<unsigned char> row = Put(form.get(), {rowval{nullptr, -1}, rowval{nullptr, 0}, Text("abcd")});
    EXPECT_EQ(0x01, row[1]);
    EXPECT_EQ(-1, rowform_get(form.get(), row.data(), 0).leng);
    const rowval empty = rowform_get(form.get(), row.data(), 1);
    EXPECT_EQ(0, empty.leng);
    // An empty value has length 0 and a real position. It comes first in stored order, so it sits
    // at the data start, 4 + 3 rounded up to 8, and "abcd" starts at the same byte.
    EXPECT_EQ(row.data() + 8, empty.data);
    EXPECT_EQ("abcd", Str(rowform_get(form.get(), row.data(), 2)));

    const unsigned char* marker = reinterpret_cast<const unsigned char*>("keep");
    // The preset pointer and length show which fields get written: for a null column the length
    // becomes -1 and the data pointer is left as it was, so callers must test the length first.
    std::vector<rowval> all(3, rowval{marker, 7});
    rowform_get_all(form.get(), all.data(), row.data());
    EXPECT_EQ(-1, all[0].leng);
    EXPECT_EQ(marker, all[0].data);
}

// Refused are a column count of zero, an alignment that is not a power of two and an alignment of
// zero. A null alignment array is valid, as the other tests use it.
TEST(RowForm, CreateRejectsBadArguments)
{
    // Cleared before the call because a successful library call need not reset errno, and an old
    // EINVAL would pass the check.
    errno = 0;
    EXPECT_EQ(nullptr, rowform_create(0, nullptr));
    EXPECT_EQ(EINVAL, errno);
    const uint8_t three[] = {1, 3};
    errno = 0;
    EXPECT_EQ(nullptr, rowform_create(2, three));
    EXPECT_EQ(EINVAL, errno);
    const uint8_t zero[] = {0};
    EXPECT_EQ(nullptr, rowform_create(1, zero));
}

TEST(RowFormDeathTest, PutWithWrongSizeEnds)
{
    // The threadsafe style runs the test binary anew for the dying statement instead of only
    // forking, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FormPtr form(rowform_create(1, nullptr));
    const rowval v = Text("abc");
    unsigned char row[16];
    // The row needs 8 bytes and the buffer has 16, so the claimed length of 9 is the only thing
    // wrong: more room than needed is refused too.
    const rowval dst{row, 9};
    EXPECT_DEATH(rowform_put(form.get(), &v, &dst), "dstval->leng == static_cast<int64_t>");
}

// Alignment 1 never moves an offset, so the entries after the last larger one carry no
// information: {4, 1, 1} keeps one entry.
TEST(RowStore, TrailingUnalignedEntriesDropped)
{
    const uint8_t aligned[] = {4, 1, 1};
    RowStore store(3, aligned, 3);
    EXPECT_EQ(1u, store.AlignCount());
}

// Put takes the column before the row, while Data and Len take the row before the column.
TEST(RowStore, OverwriteInPlaceAndAppendAligned)
{
    const uint8_t aligned[] = {1, 4};
    RowStore store(2, aligned, 2);
    store.Put(RowStoreValue{3, "abc"}, 0, 0);
    store.Put(RowStoreValue{5, "12345"}, 1, 0);  // aligned to 4
    // "abc" ends at 3 and the next cell is aligned to 4, so one padding byte counts towards the
    // size: 4 + 5 = 9.
    EXPECT_EQ(4u + 5u, store.DataSize());
    const unsigned char* cell = store.Data(0, 1);
    // A value no longer than the old one is written over it: the address stays and the data area
    // does not shrink.
    store.Put(RowStoreValue{2, "xy"}, 1, 0);
    EXPECT_EQ(cell, store.Data(0, 1));
    EXPECT_EQ(2, store.Len(0, 1));
    EXPECT_EQ(9u, store.DataSize());
    store.Put(RowStoreValue{6, "ABCDEF"}, 1, 0);
    // Six bytes do not fit the old cell, so the value is appended at 9 rounded up to 12. The old
    // bytes remain as a gap.
    EXPECT_EQ(12u + 6u, store.DataSize());
    EXPECT_EQ(0, std::memcmp(store.Data(0, 1), "ABCDEF", 6));
    EXPECT_EQ(0, std::memcmp(store.Data(0, 0), "abc", 3));
    // A cell past the table is null until set.
    EXPECT_EQ(-1, store.Len(5, 0));
    // Setting a null past the end extends the table up to that cell: row 3, column 0 of two
    // columns is index 6, which makes 7 entries.
    store.Put(RowStoreValue{-1, nullptr}, 0, 3);
    EXPECT_EQ(-1, store.Len(3, 0));
    EXPECT_EQ(7u, store.ValueCount());
}

TEST(RowStore, SaveAndLoadRoundTrip)
{
    RowStore empty(1, nullptr, 0);
    unsigned char block[256];
    ASSERT_EQ(8u, empty.Save(block));
    EXPECT_EQ(0, std::memcmp(block, "\0\0\0\0\0\0\0\0", 8));
    RowStore loaded(1, nullptr, 0);
    // Gives the store something to lose, so that loading the empty block proves that Load replaces
    // the contents and does not add to them.
    loaded.Put(RowStoreValue{1, "q"}, 0, 0);
    EXPECT_EQ(8u, loaded.Load(block, 8));
    EXPECT_EQ(0u, loaded.ValueCount());
    EXPECT_EQ(0u, loaded.DataSize());

    const uint8_t aligned[] = {8};
    RowStore store(2, aligned, 1);
    store.Put(RowStoreValue{8, "eightbyt"}, 0, 0);
    store.Put(RowStoreValue{3, "tri"}, 1, 0);
    store.Put(RowStoreValue{8, "secondrw"}, 0, 1);
    const size_t size = store.Save(block);
    ASSERT_EQ(store.SaveSize(), size);
    // The block is the entry count, 8 bytes per entry (offset, length), the data size and the
    // data: 4 + 24 + 4 + 24 = 56 bytes.
    EXPECT_EQ(4 + 8 * 3 + 4 + 24u, size);  // the second row starts at 16, aligned
    // The block does not record the column count, so the loading store must be built with the same
    // one for cells to keep their places.
    RowStore copy(2, aligned, 1);
    // Load is offered all 256 bytes and returns the 56 it used, so a caller can go on reading
    // behind the block.
    EXPECT_EQ(size, copy.Load(block, sizeof(block)));
    EXPECT_EQ(0, std::memcmp(copy.Data(1, 0), "secondrw", 8));
    EXPECT_EQ(3, copy.Len(0, 1));
    EXPECT_EQ(-1, copy.Len(1, 1));
}

// The expected texts are regular expressions matched against the printed condition, hence the
// escaped plus sign further down.
TEST(RowStoreDeathTest, BrokenPreconditionsEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RowStore(0, nullptr, 0), "colCount > 0");
    const uint8_t three[] = {3};
    EXPECT_DEATH(RowStore(1, three, 1), "0x116");
    RowStore store(2, nullptr, 0);
    EXPECT_DEATH(store.Put(RowStoreValue{2, nullptr}, 0, 0), "val.leng <= 0");
    // Columns count from 0, so 2 is the first one outside a store of two.
    EXPECT_DEATH(store.Put(RowStoreValue{1, "a"}, 2, 0), "col < _colCount");
    // A block that claims more entries than it holds is refused before reading them.
    const unsigned char truncated[] = {5, 0, 0, 0, 1, 2, 3};
    EXPECT_DEATH(store.Load(truncated, sizeof(truncated)), "inp <= inp_ \\+ len_");
    // One entry of 4 bytes at offset 2 in a data area of 3 bytes.
    const unsigned char outside[] = {1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    // The entry would end at 2 + 4 = 6, past the 3 data bytes, so Load must check offset and
    // length together against the data size.
    EXPECT_DEATH(store.Load(outside, sizeof(outside)), "e.offset");
}

// CityHash32 against values of the reference implementation, on the data of
// its own test program (the same generator, slices at offset i*i of length i).
TEST(RowHash, MatchesPublishedCityHash32)
{
    // The longest slice starts at 299 * 299 = 89401 and ends at 89700, within the 90300 bytes.
    std::vector<unsigned char> data(300 * 300 + 300);
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < data.size(); ++i)
    {
        a += b;
        // The order of the steps matters: b takes in the a just changed. The sums and products
        // wrap modulo 2^64, which unsigned arithmetic defines.
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = static_cast<unsigned char>(b >> 37);
    }
    // CityHash32 takes separate routes for lengths up to 4, 12 and 24 and for longer input; the
    // pairs 4/5, 12/13 and 24/25 test both sides of each border.
    const struct
    {
        size_t len;
        uint32_t hash;
    } cases[] = {{0, 0xdc56d17au},   {1, 0x99929334u},   {2, 0x4252edb7u},  {3, 0xebc34f3cu},
                 {4, 0x26f2b463u},   {5, 0xb042c047u},   {7, 0x91dfdd75u},  {8, 0xc87f95deu},
                 {12, 0x894a52efu},  {13, 0x9cde6a54u},  {16, 0x051b4ba8u}, {20, 0x7a48b105u},
                 {24, 0x45177e0bu},  {25, 0x7c6fffe4u},  {30, 0xbd4c3637u}, {40, 0x72c39beau},
                 {44, 0xf29db8a2u},  {45, 0x1ef4cbf4u},  {64, 0x9c9cfe88u}, {100, 0x9d90eaf5u},
                 {199, 0x4b3a1d76u}, {299, 0x48c31271u}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.hash, quarn_cityhash32(data.data() + c.len * c.len, c.len)) << "length " << c.len;
    }
    EXPECT_EQ(0x19a7581au, quarn_cityhash32("hello world", 11));
}
