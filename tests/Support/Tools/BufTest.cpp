// Byte buffers and bounded copies: growth by powers of two, packing, the
// move of a stack record to the heap, formatting of long texts, and the
// process end on broken preconditions.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "../../../sdk/Source/Support/Include/ConversionUtilities.h"
#include "buf.h"

namespace QuarnBufTest {

// An empty heap record released at the end of the test.
struct HeapBuf
{
    HeapBuf() { Quarn::buf_init(&m_buf); }
    // Runs on every way out of a test, including the early return of a failed ASSERT.
    ~HeapBuf() { Quarn::buf_free(&m_buf); }
    Quarn::buf m_buf;
};

// Writes in the three steps the buffer expects: reserve, copy to the put position, then advance
// put.
void Append(Quarn::buf* io_buf, const std::string& in_text)
{
    // Has to come before data and put are read, because making room may pack the bytes or move
    // them to another block.
    Quarn::_buf_fit(io_buf, in_text.size());
    std::memcpy(io_buf->data + io_buf->put, in_text.data(), in_text.size());
    // Asserts that put + n stays within size, which holds only because the room was reserved
    // first.
    Quarn::buf_gain(io_buf, in_text.size());
}

TEST(BufTest, GrowsToThePowerOfTwoThatHoldsTheText)
{
    struct Case
    {
        std::size_t put;
        std::size_t n;
        std::size_t size;
    };
    // The size is the smallest power of two, from 8 upwards, that holds put + n. 1000 + 24 fills
    // 1024 exactly, while 1000 + 25 = 1025 needs 2048.
    for (const Case& c : {Case{0, 1, 8}, Case{8, 1, 16}, Case{1000, 24, 1024}, Case{1000, 25, 2048}})
    {
        HeapBuf b;
        if (0 != c.put)
        {
            Append(&b.m_buf, std::string(c.put, 'x'));
        }
        // Only reserves room: put is unchanged until buf_gain is called.
        Quarn::_buf_fit(&b.m_buf, c.n);
        EXPECT_EQ(c.size, b.m_buf.size) << "put " << c.put << " n " << c.n;
        EXPECT_EQ(c.put, b.m_buf.put);
    }
}

TEST(BufTest, FitPacksTheUnreadBytesBeforeGrowing)
{
    HeapBuf b;
    Append(&b.m_buf, "0123456789abcdefghij");
    ASSERT_EQ(32u, b.m_buf.size);
    Quarn::buf_lose(&b.m_buf, 10);
    // 20 bytes are written and 10 already read. Without packing, 20 + 20 = 40 would exceed 32;
    // with the unread 10 moved to the front, 10 + 20 = 30 fits and the size stays.
    Quarn::_buf_fit(&b.m_buf, 20);
    EXPECT_EQ(0u, b.m_buf.get);
    EXPECT_EQ(10u, b.m_buf.put);
    EXPECT_EQ(32u, b.m_buf.size);
    EXPECT_EQ("abcdefghij", std::string(reinterpret_cast<char*>(b.m_buf.data), 10));
    // Reading one byte also advances get, which leaves 9 of the 10 unread.
    EXPECT_EQ('a', Quarn::buf_get(&b.m_buf));
    EXPECT_EQ(9u, Quarn::buf_len(&b.m_buf));
}

TEST(BufTest, FixedRecordNeverGrows)
{
    char memory[16];
    Quarn::buf b;
    Quarn::buf_map(&b, memory, sizeof(memory));
    // Asking for exactly the mapped size is allowed and leaves data on the caller's array; one
    // byte more throws.
    Quarn::_buf_fit(&b, 16);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(memory), b.data);
    try
    {
        Quarn::_buf_fit(&b, 17);
        FAIL() << "a fixed record grew";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Quarn::_buf_fit(): Cannot grow as size unalterable due to being set by buf_map*()", e.what());
    }
    // The data is an array on the stack here, so releasing the record must not hand it to the
    // heap.
    Quarn::buf_free(&b);
}

TEST(BufTest, StackRecordMovesToTheHeapKeepingItsContent)
{
    Quarn::stack_buf<> b;
    EXPECT_EQ(Quarn::minBufferForFormattedStr, b->size);
    Quarn::buf_printf(b, "head:");
    // Kept so that the move can be shown by the changed address.
    const unsigned char* stackData = b->data;
    const std::string longText(2000, 'q');
    Quarn::buf_printf(b, "%s", longText.c_str());
    EXPECT_NE(stackData, b->data);
    EXPECT_EQ(0u, b->flag);
    // 5 + 2000 characters and the terminator need 2006 bytes, and the next power of two is 2048.
    EXPECT_EQ(2048u, b->size);
    EXPECT_EQ("head:" + longText, std::string(Quarn::buf_cstr(b)));
}

TEST(BufTest, PrintfAppendsAndLeavesTheTerminator)
{
    HeapBuf b;
    Quarn::buf_printf(&b.m_buf, "%d-%s", 42, "x");
    Quarn::buf_printf(&b.m_buf, "%zu", static_cast<std::size_t>(7));
    ASSERT_EQ(5u, Quarn::buf_len(&b.m_buf));
    // The terminator stands at put, outside the length. The second call therefore overwrites it,
    // and the text reads "42-x7" with no gap.
    EXPECT_EQ('\0', b.m_buf.data[b.m_buf.put]);
    EXPECT_STREQ("42-x7", reinterpret_cast<char*>(b.m_buf.data));
    // A text far beyond the first attempt grows by doubling until it fits.
    const std::string huge(100000, 'z');
    Quarn::buf_printf(&b.m_buf, "%s", huge.c_str());
    EXPECT_EQ(100005u, Quarn::buf_len(&b.m_buf));
    // A power of two shares no bit with the number below it. For 100005 bytes the smallest such
    // size is 131072.
    EXPECT_EQ(0u, b.m_buf.size & (b.m_buf.size - 1)) << "size " << b.m_buf.size;
}

TEST(BufTest, FormattingErrorsNameTheErrorNumber)
{
    HeapBuf b;
    // A wide character that the "C" locale cannot write makes the formatter fail.
    const wchar_t unwritable[] = {static_cast<wchar_t>(0x100), 0};
    try
    {
        Quarn::buf_printf(&b.m_buf, "%ls", unwritable);
        FAIL() << "the formatting error was not reported";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ("Quarn::buf_vprintf(): quarn_vsnprintf() failed: (" + std::to_string(EILSEQ) + ") EILSEQ",
                  std::string(e.what()));
    }
    // A failed format leaves put where it was, so the record still reads as empty.
    EXPECT_EQ(0u, Quarn::buf_len(&b.m_buf));
}

TEST(BufTest, RemainingBufferIsTheUnreadPart)
{
    char memory[8] = {'a', 'b', 'c', 'd', 'e', 'f', 0, 0};
    Quarn::buf b;
    Quarn::buf_map_data(&b, memory, sizeof(memory), 6);
    Quarn::buf_lose(&b, 2);
    // The pair starts at get and is as long as put - get: with 6 bytes filled and 2 read, that is
    // memory + 2 and 4. The two spare bytes behind put are not included.
    const auto remaining = Quarn::Support::ConversionUtilities::GetRemainingBuffer(b);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(memory + 2), remaining.first);
    EXPECT_EQ(4u, remaining.second);
}

TEST(BufTest, BoundedCopiesCopyUpToTheDestinationSize)
{
    char dest[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(dest, Quarn::quarn_memcpy(dest, sizeof(dest), "abcd", 4));
    EXPECT_EQ(0, std::memcmp(dest, "abcd", 4));
    // A null source is accepted as long as nothing is to be copied.
    EXPECT_EQ(dest, Quarn::quarn_memcpy(dest, 0, nullptr, 0));
    char overlap[] = "abcdef";
    // The destination starts one byte in, so its size is one less than the array's. The ranges
    // overlap: "abcd" lands on positions 1 to 4 and the "f" at position 5 stays.
    Quarn::quarn_memmove(overlap + 1, sizeof(overlap) - 1, overlap, 4);
    EXPECT_STREQ("aabcdf", overlap);
    EXPECT_EQ(nullptr, Quarn::quarn_memmove(nullptr, 0, nullptr, 0));
}

TEST(BufDeathTest, BrokenPreconditionsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char dest[4];
    EXPECT_DEATH(Quarn::quarn_memcpy(dest, sizeof(dest), "abcde", 5),
                 "Quarn::quarn_memcpy.*in_destSize = 4 < 5 = in_size_toCopy");
    EXPECT_DEATH(Quarn::quarn_memmove(dest, sizeof(dest), nullptr, 1), "out_dest=.* in_src=.* in_sizeToCopy=1");
    EXPECT_DEATH(Quarn::quarn_memmove(dest, 2, "abc", 3), "in_sizeToCopy=3 in_destSize=2");
    // A fresh record has put 0, so the failing check shows that stack_buf<64> offers fewer than 57
    // bytes for data.
    EXPECT_DEATH(
        {
            Quarn::stack_buf<64> b;
            Quarn::buf_gain(b, 57);
        },
        "Assertion failed: my->put \\+ n <= my->size");
    // Reading may not pass what was written: 4 bytes are taken where only 3 were gained.
    EXPECT_DEATH(
        {
            Quarn::stack_buf<64> b;
            Quarn::buf_gain(b, 3);
            Quarn::buf_lose(b, 4);
        },
        "Assertion failed: my->get \\+ n <= my->put");
    EXPECT_DEATH(
        {
            Quarn::stack_buf<64> b;
            (void)Quarn::buf_get(b);
        },
        "Assertion failed: buf_leng\\(my\\)");
}

} // namespace QuarnBufTest
