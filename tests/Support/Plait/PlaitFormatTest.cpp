// The building blocks of the Plait block format: variable-length integers,
// packed unsigned vectors at every width, bit vectors and the shortened
// decimal coding of doubles.
#include "PlaitTestSupport.h"

#include "Support/Plait/PlaitFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace Quarn::Plait;
using PlaitTest::Bytes;
using PlaitTest::Hex;

namespace {

// Encodes into a buffer of the longest form and cuts it at the end pointer varint_put returns, so
// the size of the result is itself part of what the tests compare.
Bytes PutVarint(std::uint32_t in_value)
{
    Bytes out(VARINT_MAX_BYTES);
    out.resize(static_cast<std::size_t>(varint_put(out.data(), in_value) - out.data()));
    return out;
}

} // namespace

TEST(PlaitVarint, WritesTheFormsOfTheFormat)
{
    // Seven bits go in each byte above a low bit that marks the last byte, highest group first:
    // 300 is 2 * 128 + 44, giving 2 << 1 = 04 and (44 << 1) | 1 = 59. The values 0 and 1 are
    // exceptions, written as the bare bytes 00 and 01.
    const struct
    {
        std::uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},          {1, {0x01}},          {2, {0x05}},
        {127, {0xFF}},        {128, {0x02, 0x01}},  {300, {0x04, 0x59}},
        {16384, {0x02, 0x00, 0x01}},
        {0xFFFFFFFFu, {0x1E, 0xFE, 0xFE, 0xFE, 0xFF}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Hex(c.bytes), Hex(PutVarint(c.value))) << c.value;
        // No case has the value 7, so a read that returns the right pointer but stores nothing
        // still fails.
        std::uint32_t back = 7;
        EXPECT_EQ(c.bytes.data() + c.bytes.size(), varint_get(c.bytes.data(), c.bytes.data() + c.bytes.size(), &back));
        EXPECT_EQ(c.value, back);
    }
}

TEST(PlaitVarint, RoundTripsAcrossTheRange)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        // The shift of 0 to 31 bits spreads the values over all encoded lengths. Without it, about
        // 15 in 16 would be 2^28 or more and take five bytes.
        const std::uint32_t value = random() >> (random() % 32);
        const Bytes bytes = PutVarint(value);
        std::uint32_t back = 0;
        ASSERT_EQ(bytes.data() + bytes.size(), varint_get(bytes.data(), bytes.data() + bytes.size(), &back));
        ASSERT_EQ(value, back);
    }
}

TEST(PlaitVarint, ReadsTheOneByteFormOfOneAndRejectsBrokenForms)
{
    // 03 is 1 under the general rule, (1 << 1) | 1. The writer emits 01 instead, so a round trip
    // never reaches this form.
    const unsigned char one[] = {0x03};
    std::uint32_t value = 0;
    EXPECT_EQ(one + 1, varint_get(one, one + 1, &value));
    EXPECT_EQ(1u, value);

    // 04 58 is the form of 300 with its end bit cleared. In the last case the first byte holds 16,
    // and 16 * 2^28 is 2^32, one more than fits.
    const Bytes broken[] = {
        {},                                   // nothing at all
        {0x02},                               // a multi-byte form cut short
        {0x04, 0x58},                         // no byte with the end bit
        {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, // longer than any 32-bit value
        {0x20, 0xFE, 0xFE, 0xFE, 0xFF},       // a value above 32 bits
    };
    for (const Bytes& bytes : broken)
    {
        EXPECT_EQ(nullptr, varint_get(bytes.data(), bytes.data() + bytes.size(), &value)) << Hex(bytes);
    }
}

TEST(PlaitPackedVector, WritesTheExampleAndEqualEntriesAsThreeBytes)
{
    Bytes out(32);
    // Count 3 and minimum 5 are varints, 07 and 0B, then comes the width, 2. The differences 0, 2
    // and 1 are packed from the lowest bit up: 0 + (2 << 2) + (1 << 4) = 18 hex.
    const std::uint32_t example[] = {5, 7, 6};
    out.resize(static_cast<std::size_t>(ulenvec_save(out.data(), example, 3) - out.data()));
    EXPECT_EQ("07 0B 02 18", Hex(out));

    Bytes same(32);
    // Entries that equal the minimum need no bits, so the block ends at the width byte.
    const std::uint32_t equal[] = {9, 9, 9, 9};
    same.resize(static_cast<std::size_t>(ulenvec_save(same.data(), equal, 4) - same.data()));
    EXPECT_EQ("09 13 00", Hex(same));
}

TEST(PlaitPackedVector, RoundTripsAtEveryWidth)
{
    std::mt19937 random(11);
    for (unsigned width = 0; width <= 32; ++width)
    {
        for (std::uint32_t count : {1u, 2u, 7u, 8u, 9u, 63u, 64u, 65u, 1000u})
        {
            if ((1 == count) && (0 != width))
            {
                continue; // one entry always packs at width 0
            }
            // At width 32 the span is already the largest 32-bit value, so any base but 0 would
            // wrap around and change the minimum.
            const std::uint32_t base = (width == 32) ? 0 : static_cast<std::uint32_t>(random() % 1000);
            // The span is 64 bits wide so that 1 << 32, and span + 1 below, do not overflow.
            const std::uint64_t span = (width == 0) ? 0 : (1ull << width) - 1;
            std::vector<std::uint32_t> entries(count);
            for (auto& e : entries)
            {
                e = base + static_cast<std::uint32_t>(span ? (random() % (span + 1)) : 0);
            }
            // The widest entry pins the width exactly.
            entries[0] = base;
            entries[count - 1] = base + static_cast<std::uint32_t>(span);
            // Packed data takes at most four bytes an entry; the 16 extra bytes cover the two
            // varints and the width byte.
            Bytes out(16 + 4 * count);
            unsigned char* end = ulenvec_save(out.data(), entries.data(), count);
            const Bytes block(out.data(), end);
            // The width byte stands just before the packed bytes, whose number is rounded up: 9
            // entries of 3 bits are 27 bits, so 4 bytes, and the width is the fifth byte from the
            // end.
            ASSERT_EQ(width, block[block.size() - (std::size_t)((std::uint64_t(count) * width + 7) / 8) - 1]);

            ulenvec vec{};
            ASSERT_EQ(block.data() + block.size(),
                      ulenvec_load(block.data(), block.data() + block.size(), &vec, 0, true))
                << "width " << width << " count " << count;
            ASSERT_EQ(count, vec.count);
            EXPECT_EQ(entries, std::vector<std::uint32_t>(vec.elem, vec.elem + vec.count)) << width;
            // Every packed byte is needed: one fewer is a failure.
            if (width != 0)
            {
                EXPECT_EQ(nullptr, ulenvec_load(block.data(), block.data() + block.size() - 1, &vec, 0, true));
            }
            ulenvec_free(&vec);
        }
    }
}

TEST(PlaitPackedVector, RejectsBrokenVectors)
{
    const struct
    {
        Bytes bytes;
        std::uint32_t room;
        bool grow;
    } cases[] = {
        {{}, 4, false},                 // no count
        {{0x00, 0x00, 0x00}, 4, false}, // count 0
        {{0x0B, 0x00, 0x00}, 4, false}, // 5 entries, room for 4, no growth
        {{0x07}, 4, false},             // no minimum
        {{0x07, 0x00}, 4, false},       // no width byte
        {{0x07, 0x00, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, false}, // width above 32
        {{0x07, 0x00, 0x08, 0x01, 0x02}, 4, false},                         // 3 bytes packed, 2 there
    };
    for (const auto& c : cases)
    {
        ulenvec vec{};
        // Room is allocated up front because no case lets the load grow the vector.
        ulenvec_fit(&vec, c.room);
        EXPECT_EQ(nullptr, ulenvec_load(c.bytes.data(), c.bytes.data() + c.bytes.size(), &vec, c.room, c.grow))
            << Hex(c.bytes);
        // The vector keeps the room it was given even when the load fails, so it is freed in every
        // case.
        ulenvec_free(&vec);
    }
}

TEST(PlaitBitVector, DropsTrailingZeroBytesAndReadsThemBackAsZero)
{
    bitvec bits{};
    bitvec_set(&bits, 3);
    bitvec_set(&bits, 9);
    Bytes out(16);
    out.resize(static_cast<std::size_t>(bitvec_save(out.data(), &bits, 40) - out.data()));
    // 40 rows span five bytes, but only two are kept: 05 is the varint 2, 08 is bit 3, and 02 is
    // bit 1 of the second byte, row 9.
    EXPECT_EQ("05 08 02", Hex(out));

    bitvec back{};
    ASSERT_EQ(out.data() + out.size(), bitvec_load(out.data(), out.data() + out.size(), &back, 40));
    for (std::uint32_t r = 0; r < 40; ++r)
    {
        EXPECT_EQ((3 == r) || (9 == r), bitvec_test(&back, r)) << r;
    }
    // More bytes than the rows need, or fewer than stated, are refused.
    EXPECT_EQ(nullptr, bitvec_load(out.data(), out.data() + out.size(), &back, 8));
    // The count still says two bytes, but only one follows it.
    EXPECT_EQ(nullptr, bitvec_load(out.data(), out.data() + 2, &back, 40));
    bitvec_free(&bits);
    bitvec_free(&back);
}

namespace {

// The result is empty when the width is 0, as for 0.0.
Bytes EncodeDouble(double in_value)
{
    unsigned char stored[8];
    const std::uint32_t width = dbl_encode(in_value, stored);
    return Bytes(stored, stored + width);
}

} // namespace

TEST(PlaitDouble, StoresDecimalFractionsShortAndTheRestWhole)
{
    // The short forms are the leading bytes, high byte first, of five times the value: 0.02 gives
    // 0.1, which is 3F B9 99 and so on, and 12.5 gives 62.5, which is 40 4F 40 and then zeros.
    // 3.14 appears as its own eight bytes.
    const struct
    {
        double value;
        const char* bytes;
    } cases[] = {
        {0.0, ""},
        {0.02, "3F B9"},
        {12.5, "40 4F 40"},
        {1.0, "40 14 00"},
        {-0.0, "80"},
        {3.14, "40 09 1E B8 51 EB 85 1F"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bytes, Hex(EncodeDouble(c.value))) << c.value;
    }
}

TEST(PlaitDouble, ComesBackBitForBit)
{
    const double special[] = {
        0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 1e-300, 1e300, 123456.789, -42.125,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min() / 3, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(0x7FF0000000000123ull), std::bit_cast<double>(0xFFF8000000000001ull)};
    std::vector<double> values(std::begin(special), std::end(special));
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i)
    {
        // Random bit patterns reach every kind of double, NaNs included, while the hundredths from
        // 0.00 to 999.99 exercise the decimal coding.
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(static_cast<double>(random() % 100000) / 100.0);
    }
    for (double value : values)
    {
        unsigned char stored[8];
        const std::uint32_t width = dbl_encode(value, stored);
        if (std::isnan(value) || std::isinf(value))
        {
            EXPECT_EQ(8u, width);
        }
        std::uint64_t bits = 0;
        ASSERT_TRUE(dbl_decode(stored, width, &bits));
        // Bits are compared because NaN is unequal to itself and -0.0 equals 0.0, so comparing
        // doubles would reject good NaNs and miss a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), bits) << value << " width " << width;
    }
    std::uint64_t bits = 0;
    // Nine readable bytes are supplied, so the refusal must come from the width, which may not
    // exceed 8.
    EXPECT_FALSE(dbl_decode(reinterpret_cast<const unsigned char*>("123456789"), 9, &bits));
}
