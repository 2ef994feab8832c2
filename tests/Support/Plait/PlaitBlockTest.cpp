// Plait blocks end to end: one golden block per column kind (a change of
// layout shows here), round trips of NULLs, empty values and mixed columns,
// the encoder's options across the blocks of one table, and the decoder's
// refusal of every inconsistency.
#include "PlaitTestSupport.h"

#include "Support/Plait/Plait.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace Quarn::Plait;
using PlaitTest::Bytes;
using PlaitTest::Cell;
using PlaitTest::Column;
using PlaitTest::Decode;
using PlaitTest::Encode;
using PlaitTest::Hex;
using PlaitTest::Native;

namespace {

// Builds a column of T cells from plain numbers, casting each to T before its native bytes are
// taken. The list is of long long, so the largest U64 does not fit; the golden for U64 extremes
// calls Native itself.
template <typename T>
Column Values(std::initializer_list<long long> in_values)
{
    Column column;
    for (long long v : in_values)
    {
        column.push_back(Native<T>(static_cast<T>(v)));
    }
    return column;
}

// Reads three characters per byte, two digits and a separator. The last byte has no separator
// after it, which is why the loop tests i + 1: "21 E6" has 5 characters and gives bytes at 0 and
// 3.
Bytes FromHex(const std::string& in_hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < in_hex.size(); i += 3)
    {
        bytes.push_back(static_cast<unsigned char>(std::stoul(in_hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// One block in both directions: hex is what the encoder must produce from columns and what the
// decoder must turn back into them. types has one entry per column.
struct Golden
{
    const char* name;
    std::vector<std::int32_t> types;
    std::vector<Column> columns;
    const char* hex;
};

std::vector<Golden> Goldens()
{
    // 61 characters that two values share before they differ in a final digit, long enough for
    // prefix and Huffman coding to be used together.
    const std::string shared = "k" + std::string(60, 'a');
    return {
        {"I08 at widths 0 to 8", {I08}, {Values<std::int8_t>({0, 1, -1, 2, -2, 3, -4, 7, -8, 15, -16, 31, -32, 63, -64, 127, -128})},
         "23 E1 02 23 00 04 10 22 33 44 55 66 77 88 09 12 0A 0D 3A D0 03 FA 00"},
        {"U08 at widths 0 to 8", {U08}, {Values<std::uint8_t>({0, 1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 255})},
         "21 E6 02 21 00 04 10 22 33 44 55 66 77 88 32 0E 0F 3E F0 03 FE"},
        {"I16 extremes", {I16}, {Values<std::int16_t>({0, 1, -1, 255, -256, 16383, -16384, 32767, -32768})},
         "13 E2 02 13 00 05 20 88 A4 1E 84 11 FA 01 F4 FF 00 80 FE 3F 00 00"},
        {"U16 extremes", {U16}, {Values<std::uint16_t>({0, 1, 255, 256, 65535})},
         "0B E7 02 0B 00 05 20 A0 04 01 7F 80 FF 3F"},
        {"I32 with a NULL", {I32}, {Column{Native<std::int32_t>(3), std::nullopt, Native<std::int32_t>(1)}},
         "07 E3 03 01 02 05 01 02 02 01"},
        {"I32 extremes", {I32}, {Values<std::int32_t>({0, 1, -1, 65535, -65536, 2147483647, -2147483648LL})},
         "0F E3 02 0F 00 06 40 20 44 12 08 02 FA FF 01 00 F4 FF FF FF FF FF FF FF"},
        {"U32 extremes", {U32}, {Values<std::uint32_t>({0, 1, 65536, 4294967295LL})},
         "09 E8 02 09 00 06 40 10 81 00 00 FF FF FF 7F"},
        {"I64 extremes", {I64},
         {Column{Native<std::int64_t>(0), Native<std::int64_t>(-1), Native(std::numeric_limits<std::int64_t>::max()),
                 Native(std::numeric_limits<std::int64_t>::min())}},
         "09 E4 02 09 00 07 00 01 10 08 FA FF FF FF FF FF FF FF FF FF FF FF FF FF FF 7F"},
        {"U64 extremes", {U64},
         {Column{Native<std::uint64_t>(0), Native<std::uint64_t>(1), Native(std::numeric_limits<std::uint64_t>::max())}},
         "07 E9 02 07 00 07 80 00 10 FF FF FF FF FF FF FF 7F"},
        {"FLT by its pattern", {FLT}, {Column{Native(1.5f), std::nullopt, Native(-0.0f)}},
         "07 EA 03 01 02 05 3D 02 08 00 00 C0 1F 00 00 00 00"},
        {"DBL short, raw and zero", {DBL}, {Column{Native(0.02), Native(3.14), Native(0.0), std::nullopt}},
         "09 E5 03 01 08 07 00 04 82 00 3F B9 40 09 1E B8 51 EB 85 1F"},
        {"ETC with prefix and references", {ETC}, {Column{"abc", "abd", std::nullopt, "abc"}},
         "09 E0 0F 01 04 07 00 01 02 05 05 01 00 61 62 63 64"},
        {"ETC with prefix, references and Huffman", {ETC}, {Column{shared + "1", shared + "2", std::nullopt, shared + "1"}},
         "09 E0 1F 01 04 07 00 01 02 7B 05 01 00 40 30 00 00 06 02 08 02 03 01 03 07 00 00 00 00 00 00 80 06"},
        {"ETC with Huffman only", {ETC}, {Column{"abababababababab", "babababababababa"}},
         "05 E0 12 05 21 00 00 10 00 00 06 01 01 AA AA 55 55"},
        {"ETC empty values", {ETC}, {Column{"", std::nullopt, ""}}, "07 E0 07 01 02 05 00 00 01 00 00"},
        {"all-NULL column beside values", {I32, ETC}, {Column{std::nullopt, std::nullopt}, Column{"x", "y"}},
         "05 E3 01 E0 02 05 01 00 78 79"},
        {"no rows", {I32, ETC, DBL}, {Column{}, Column{}, Column{}}, "00"},
    };
}

} // namespace

TEST(PlaitBlock, GoldenBlocksPerColumnKind)
{
    for (const Golden& golden : Goldens())
    {
        SCOPED_TRACE(golden.name);
        const Bytes block = Encode(golden.types, golden.columns);
        EXPECT_EQ(golden.hex, Hex(block));
        // Decodes the written-down bytes and not the block just made, so encoder and decoder are
        // each held to the fixed layout. Were both to change in the same way, a plain round trip
        // would still pass.
        const auto back = Decode(golden.types, FromHex(golden.hex));
        ASSERT_TRUE(back.has_value());
        // A block without rows is checked by its row count alone, taken from the first column.
        if (golden.columns[0].empty())
        {
            EXPECT_EQ(0u, (*back)[0].size());
        }
        else
        {
            EXPECT_EQ(golden.columns, *back);
        }
    }
}

TEST(PlaitBlock, EveryTruncationOfAGoldenBlockFailsTheLoad)
{
    for (const Golden& golden : Goldens())
    {
        const Bytes block = FromHex(golden.hex);
        // Starts at 0, so empty input must fail as well; even the block for no rows has one byte.
        for (std::size_t length = 0; length < block.size(); ++length)
        {
            EXPECT_FALSE(Decode(golden.types, Bytes(block.begin(), block.begin() + length)).has_value())
                << golden.name << " cut to " << length;
        }
        // A load has to use up its input exactly: a single byte left over is refused, just like
        // one too few.
        Bytes longer = block;
        longer.push_back(0);
        EXPECT_FALSE(Decode(golden.types, longer).has_value()) << golden.name << " with one more byte";
    }
}

TEST(PlaitBlock, RoundTripsMixedColumnsWithNullsInEveryKind)
{
    const std::vector<std::int32_t> types = {ETC, I08, I16, I32, I64, DBL, U08, U16, U32, U64, FLT};
    // A fixed seed gives the same blocks on each run, so a failure can be repeated.
    std::mt19937_64 random(3);
    // One encoder serves all 12 blocks, so what it carries from one block to the next is tested
    // too. Each block is decoded without reference to the earlier ones.
    Quarn::Plait::enplait* encoder = enplait_create(static_cast<std::uint32_t>(types.size()), types.data(), -1);
    ASSERT_NE(nullptr, encoder);
    for (int block = 0; block < 12; ++block)
    {
        // Between 1 and 300 rows, never 0.
        const std::size_t rows = 1 + random() % 300;
        std::vector<Column> columns(types.size());
        for (std::size_t j = 0; j < types.size(); ++j)
        {
            for (std::size_t r = 0; r < rows; ++r)
            {
                // Shifting by 0 to 63 bits spreads the values over all magnitudes; unshifted
                // numbers would nearly all need the full width.
                const std::uint64_t bits = random() >> (random() % 64);
                Cell cell;
                if (0 == random() % 5)
                {
                    cell = std::nullopt;
                }
                else if (ETC == types[j])
                {
                    // Short keys, repeats and the odd empty value.
                    const std::uint64_t pick = random() % 9;
                    // Odd blocks draw from 7 keys and so repeat heavily, while even blocks draw
                    // from 100000 and are mostly distinct. The encoder thus meets columns where
                    // references help and columns where they do not.
                    cell = (0 == pick) ? std::string() : "item-" + std::to_string(bits % (block % 2 ? 7 : 100000));
                }
                else if (DBL == types[j])
                {
                    // Half the doubles have two decimals, from 0.00 to 999.99; the rest are
                    // arbitrary bit patterns, NaNs among them. Cells are compared as bytes, so a
                    // NaN still equals itself.
                    cell = Native(0 == (bits & 1) ? static_cast<double>(bits % 100000) / 100.0
                                                  : std::bit_cast<double>(random()));
                }
                else
                {
                    // Takes the leading bytes of bits, as many as a cell of this type has, so FLT
                    // cells get arbitrary patterns too.
                    cell = std::string(reinterpret_cast<const char*>(&bits), coltype_cell_length(types[j]));
                }
                columns[j].push_back(cell);
            }
        }
        const Bytes bytes = PlaitTest::Save(encoder, columns);
        const auto back = Decode(types, bytes);
        ASSERT_TRUE(back.has_value()) << "block " << block;
        for (std::size_t j = 0; j < types.size(); ++j)
        {
            EXPECT_EQ(columns[j], (*back)[j]) << "block " << block << " column " << coltype_name(types[j]);
        }
    }
    enplait_free(encoder);
}

TEST(PlaitBlock, SignedNarrowCellsSitSignExtendedInWordSlots)
{
    const std::vector<std::int32_t> types = {I08, I16};
    const Bytes block = Encode(types, {Values<std::int8_t>({-5, 7}), Values<std::int16_t>({-300, 2})});
    deplait* decoder = deplait_create(2, types.data(), 0);
    ASSERT_EQ(0, deplait_load(decoder, block.data(), block.size()));
    // Two columns of two rows, laid out column by column: cells 0 and 1 are the I08 values, 2 and
    // 3 the I16 values.
    plait_cell cells[4];
    deplait_map(decoder, cells);
    EXPECT_EQ(1, cells[0].len);
    // The length reported is 1, yet neighbouring cells lie 4 bytes apart: a narrow value sits in a
    // full word.
    EXPECT_EQ(4, cells[1].ptr - cells[0].ptr);
    std::int32_t word;
    // Reads all 4 bytes of the slot, beyond the cell's own length. With zero fill instead of sign
    // extension, -5 would come back as 251.
    std::memcpy(&word, cells[0].ptr, sizeof(word));
    EXPECT_EQ(-5, word);
    EXPECT_EQ(2, cells[2].len);
    std::memcpy(&word, cells[2].ptr, sizeof(word));
    EXPECT_EQ(-300, word);
    deplait_free(decoder);
}

TEST(PlaitBlock, MappingAPrefixedColumnTwiceGivesTheSameCells)
{
    const std::vector<std::int32_t> types = {ETC};
    // The last value is itself the whole common prefix, "shared-", so nothing remains of it after
    // the prefix is taken off. The NULL has no text and must not shorten the prefix.
    const Column column = {"shared-prefix-one", "shared-prefix-two", std::nullopt, "shared-prefix-three", "shared-"};
    const Bytes block = Encode(types, {column});
    deplait* decoder = deplait_create(1, types.data(), 0);
    ASSERT_EQ(0, deplait_load(decoder, block.data(), block.size()));
    EXPECT_EQ(column, PlaitTest::Cells(decoder, 1)[0]);
    // The second pass has to find the decoder as the first did; a prefix put in front twice, or a
    // position left moved, would show here.
    EXPECT_EQ(column, PlaitTest::Cells(decoder, 1)[0]);
    // A failed load empties the decoder; the next good one works again.
    EXPECT_EQ(1, deplait_load(decoder, block.data(), block.size() - 1));
    EXPECT_EQ(0u, deplait_rows(decoder));
    ASSERT_EQ(0, deplait_load(decoder, block.data(), block.size()));
    EXPECT_EQ(column, PlaitTest::Cells(decoder, 1)[0]);
    deplait_free(decoder);
}

namespace {

/// The flags byte of the only section of a one-column block.
unsigned char SectionFlags(const Bytes& in_block)
{
    std::uint32_t rows = 0;
    // The row count has a variable length, so varint_get is used to step over it. p[0] is then the
    // type signature and p[1] the flags. The block must have rows, since one without rows has no
    // section.
    const unsigned char* p = varint_get(in_block.data(), in_block.data() + in_block.size(), &rows);
    return p[1];
}

// Cycles through in_values until in_rows cells are made: 2 values over 40 rows give 20 of each.
// in_values must not be empty, because its size is the divisor.
Column Repeat(const std::vector<std::string>& in_values, std::size_t in_rows)
{
    Column column;
    for (std::size_t r = 0; r < in_rows; ++r)
    {
        column.push_back(in_values[r % in_values.size()]);
    }
    return column;
}

} // namespace

TEST(PlaitEncoder, DeduplicationRestsAfterABlockOfDistinctValues)
{
    const std::int32_t type = ETC;
    enplait* encoder = enplait_create(1, &type, 0);
    const Column distinct = {"q1", "q2", "q3", "q4"};
    const Column repeated = Repeat({"alpha-long-value-1", "beta-long-value-22"}, 40);
    // The order matters: the encoder decides from the blocks before, so a row moved or added here
    // changes what the later ones should expect.
    const struct
    {
        const Column& column;
        bool refs;
    } blocks[] = {
        {distinct, false}, // first block de-duplicates; nothing repeats: rests one block
        {repeated, false}, // resting: repeats are stored in full
        {repeated, true},  // back: references pay
        {repeated, true},
        {distinct, false}, // fails again: rests one block
        {repeated, false},
        {repeated, true},
    };
    int index = 0;
    for (const auto& block : blocks)
    {
        const Bytes bytes = PlaitTest::Save(encoder, {block.column});
        EXPECT_EQ(block.refs, 0 != (SectionFlags(bytes) & FLAG_REFS)) << "block " << index;
        // The encoder's history may change how a block is stored, but never what it decodes to.
        EXPECT_EQ(block.column, (*Decode({type}, bytes))[0]) << "block " << index;
        ++index;
    }
    enplait_free(encoder);
}

TEST(PlaitEncoder, DuplicatesThatDoNotPayKeepTheirReferencesButRestAfterwards)
{
    const std::int32_t type = ETC;
    enplait* encoder = enplait_create(1, &type, 0);
    // Two one-byte values: references cost more than the bytes they save.
    const Column cheap = {"a", "b", "a"};
    const Column repeated = Repeat({"some-longer-value-x", "some-longer-value-y"}, 20);
    // The repeated "a" is stored as a reference although it saves nothing, and that poor result
    // makes the next block rest. The longer values therefore get their references only at the
    // second try.
    const bool expected[] = {true, false, true};
    const Column* columns[] = {&cheap, &repeated, &repeated};
    for (int i = 0; i < 3; ++i)
    {
        const Bytes bytes = PlaitTest::Save(encoder, {*columns[i]});
        EXPECT_EQ(expected[i], 0 != (SectionFlags(bytes) & FLAG_REFS)) << "block " << i;
        EXPECT_EQ(*columns[i], (*Decode({type}, bytes))[0]);
    }
    enplait_free(encoder);
}

TEST(PlaitEncoder, HuffmanBacksOffAfterADeclineAndNeedsSixteenBytes)
{
    const std::int32_t type = ETC;
    enplait* encoder = enplait_create(1, &type, 0);
    // Seeded, so the noise is the same in each run and the encoder's refusal does not depend on
    // chance.
    std::mt19937 random(9);
    std::string noise;
    for (int i = 0; i < 200; ++i)
    {
        noise += static_cast<char>(random());
    }
    const Column incompressible = {noise};
    // The two values are distinct and begin with different letters, so neither references nor a
    // prefix can shrink them, and a smaller block has to come from Huffman coding.
    const Column compressible = {std::string(100, 'x') + "y", "z" + std::string(100, 'x')};
    // 15 characters, one fewer than the column below: the pair stands on either side of the
    // minimum length.
    const Column fifteen = {"xxxxxxxyxxxxxxx"};
    const Column sixteen = {"xxxxxxxyxxxxxxxx"};
    const struct
    {
        const Column& column;
        bool huff;
    } blocks[] = {
        {incompressible, false}, // declines: rests one block
        {compressible, false},
        {compressible, true},
        {fifteen, false}, // too short to try: the counters stay
        {sixteen, true},
    };
    int index = 0;
    for (const auto& block : blocks)
    {
        const Bytes bytes = PlaitTest::Save(encoder, {block.column});
        EXPECT_EQ(block.huff, 0 != (SectionFlags(bytes) & FLAG_HUFF)) << "block " << index;
        EXPECT_EQ(block.column, (*Decode({type}, bytes))[0]) << "block " << index;
        ++index;
    }
    enplait_free(encoder);
}

TEST(PlaitEncoder, RefusesBadCreationAndUnevenOrOverlongBlocks)
{
    const std::int32_t good[] = {I32, ETC};
    // Neither 11 here nor -1 below is a column type. The first entry of bad is valid, so the check
    // has to look beyond it.
    const std::int32_t bad[] = {I32, 11};
    const std::int32_t negative[] = {-1};
    // Cleared before the call, so that EINVAL afterwards can only come from it.
    errno = 0;
    EXPECT_EQ(nullptr, enplait_create(2, good, 1));
    EXPECT_EQ(EINVAL, errno);
    errno = 0;
    EXPECT_EQ(nullptr, enplait_create(0, good, 0));
    EXPECT_EQ(EINVAL, errno);
    errno = 0;
    EXPECT_EQ(nullptr, enplait_create(2, bad, 0));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ(nullptr, enplait_create(1, negative, 0));
    EXPECT_EQ(nullptr, deplait_create(2, good, 1));
    EXPECT_EQ(nullptr, deplait_create(2, bad, 0));
    EXPECT_EQ(nullptr, deplait_create(0, good, 0));

    enplait* encoder = enplait_create(2, good, 0);
    const std::int32_t value = 5;
    // Column 0 now has a row and column 1 has none, so the save must refuse the block.
    enplait_put(encoder, 0, &value, 4);
    unsigned char out[64];
    EXPECT_EQ(-1, enplait_save(encoder, out));
    // The refused save kept the value already put. Completing the row now gives the same block as
    // a fresh encoder would, which the comparison below checks.
    enplait_put(encoder, 1, "x", 1);
    EXPECT_EQ(Hex(Encode({I32, ETC}, {Column{Native<std::int32_t>(5)}, Column{"x"}})),
              Hex(Bytes(out, out + enplait_save(encoder, out))));
    // A value the format cannot hold fails its put and the block.
    errno = 0;
    // The length has to be rejected before any copying, since "x" has nowhere near that many bytes
    // behind it.
    EXPECT_EQ(-1, enplait_put(encoder, 1, "x", 999999999));
    EXPECT_EQ(EINVAL, errno);
    enplait_put(encoder, 0, &value, 4);
    EXPECT_EQ(-1, enplait_save(encoder, out));
    enplait_free(encoder);
    // Freeing null must be harmless for both kinds of object.
    enplait_free(nullptr);
    deplait_free(nullptr);
}

TEST(PlaitDecoder, RefusesEveryInconsistency)
{
    // Each block is meant to break the one rule named in what. A new case should be well-formed up
    // to that point, or an earlier check refuses it and the intended one goes untested.
    const struct
    {
        const char* what;
        std::vector<std::int32_t> types;
        const char* hex;
    } cases[] = {
        {"a row count of all bits set", {I32}, "1E FE FE FE FF E3 01"},
        {"no section", {I32}, "03"},
        {"the signature of another type", {I32}, "03 E4 01"},
        {"flags 0", {I32}, "03 E3 00"},
        {"unknown flag bits", {I32}, "03 E3 22 01 00 00"},
        {"text flags on an integer column", {I32}, "03 E3 06 01 00 00"},
        {"nulls but no values other than all NULL", {I32}, "03 E3 05"},
        {"a null vector marking every row", {I32}, "05 E3 03 01 03 01 00 00"},
        {"a null vector longer than the rows", {I32}, "05 E3 03 05 01 00 01 00 00"},
        {"a null bit past the last row", {I32}, "05 E3 03 01 05 01 00 00"},
        {"a widths vector of count 0", {I32}, "03 E3 02 00 00 00"},
        {"more widths than rows", {I32}, "03 E3 02 05 00 00"},
        {"fewer widths than rows", {I32}, "05 E3 02 01 00 00"},
        {"an integer width above 32", {I32}, "03 E3 02 01 43 00 FF FF FF FF FF"},
        {"an integer field past the input", {I32}, "03 E3 02 01 41 00 FF"},
        {"references fewer than the rows", {ETC}, "05 E0 06 01 00 00 01 00 00 61"},
        {"a reference beyond the values", {ETC}, "05 E0 06 05 00 01 02 01 00 00 61"},
        {"a prefix of 0", {ETC}, "03 E0 0A 00 01 00 00"},
        {"text bytes past the input", {ETC}, "03 E0 02 01 07 00 61 62"},
        {"a double width of 9 with bytes to spare", {DBL}, "03 E5 02 01 13 00 01 02 03 04 05 06 07 08 09"},
        {"a double width of 9 with too few bytes", {DBL}, "03 E5 02 01 13 00 01 02"},
        {"a double cut short", {DBL}, "03 E5 02 01 11 00 40 09 1E"},
        {"a Huffman stream that does not fill the code space", {ETC},
         "03 E0 12 01 21 00 00 10 00 00 02 01 00 00"},
        {"a bad second column", {I32, ETC}, "03 E3 01 E3 01"},
    };
    for (const auto& c : cases)
    {
        // Decode reports a refusal as an empty optional, so a block that loads with wrong values
        // fails this check as well.
        EXPECT_FALSE(Decode(c.types, FromHex(c.hex)).has_value()) << c.what;
    }
}

TEST(PlaitDecoder, RefusesBlocksThatWouldDecodeBeyondItsLimit)
{
    const struct
    {
        const char* what;
        std::int32_t type;
        const char* hex;
        // The decoded size in bytes at which the load just succeeds: 2^20 integers in 4-byte slots
        // need 4194304, and 2^20 text bytes need 1048576.
        std::uint64_t fits;
    } cases[] = {
        // 2^20 equal integers in 10 bytes: 4 MiB of slots.
        {"a million equal integers", I32, "80 00 01 E3 02 80 00 01 01 00", 4u << 20},
        // A repeated-byte stream of 2^20 bytes.
        {"a long repeated byte", ETC, "03 E0 12 01 80 00 01 00 00 00 00 00 61", 1u << 20},
    };
    for (const auto& c : cases)
    {
        const Bytes block = FromHex(c.hex);
        deplait* decoder = deplait_create(1, &c.type, 0);
        // One byte below the need must fail and the exact size must pass, so the limit is
        // inclusive. Using the same decoder for both also shows that a refused load leaves it
        // usable.
        deplait_limit(decoder, c.fits - 1);
        EXPECT_EQ(1, deplait_load(decoder, block.data(), block.size())) << c.what;
        deplait_limit(decoder, c.fits);
        EXPECT_EQ(0, deplait_load(decoder, block.data(), block.size())) << c.what;
        deplait_free(decoder);
    }
}
