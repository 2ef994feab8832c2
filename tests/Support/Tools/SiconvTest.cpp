// Tests of the transcoder kernels: the decoders' handling of ill-formed and
// cut input, the encoders' substitutions, the bounds, and that the fast
// paths (scalar and SSE4.2) give exactly the bytes of the plain loop.
#include "siconv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unicode/ucnv.h>
#include <vector>

using namespace Quarn;


namespace siconv_test
{
typedef std::vector<unsigned char> Bytes;

// What one call reports: its result code, the source bytes it used up and the bytes it wrote.
struct KernelRun
{
    int m_result;
    std::size_t m_consumed;
    Bytes m_output;
};

// One kernel call over the whole source into a target of in_room bytes.
KernelRun Transcode(int in_source, int in_target, const Bytes& in_input, std::uint32_t in_flags, std::size_t in_room = 4096)
{
    siconv_kernel kernel = siconv_proc(in_source, in_target);
    EXPECT_NE(nullptr, kernel);
    Bytes input(in_input);
    // One byte more than the kernel is told about, preset to 0xEE. If it has changed after the
    // call, the kernel wrote past its room.
    Bytes output(in_room + 1, 0xEE);
    buf source;
    buf target;
    buf_map_data(&source, input.data(), input.size(), input.size());
    buf_map(&target, output.data(), in_room);
    KernelRun run;
    run.m_result = kernel(&source, &target, in_flags);
    // The read position after the call is the number of bytes consumed. On SICONV_INCOMPLETE or
    // SICONV_FULL it tells the caller where to go on.
    run.m_consumed = source.get;
    EXPECT_EQ(0xEE, output[in_room]) << "wrote past the target";
    run.m_output.assign(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(target.put));
    return run;
}

// Puts the low byte first whatever the host's byte order. Surrogates are passed as separate units,
// so ill-formed sequences can be built too.
Bytes Utf16Le(std::initializer_list<std::uint16_t> in_units)
{
    Bytes bytes;
    for (std::uint16_t unit : in_units)
    {
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// Restores the kernels' global switches.
class SiconvSwitches
{
public:
    // Each setter returns the previous value, which is kept for the destructor. The switches are
    // global, so objects of this class must nest and not overlap.
    SiconvSwitches(bool in_sse, bool in_fast)
        : m_sse(siconv_use_sse42(in_sse)), m_fast(siconv_use_fast_paths(in_fast))
    {
    }
    ~SiconvSwitches()
    {
        siconv_use_sse42(m_sse);
        siconv_use_fast_paths(m_fast);
    }

private:
    bool m_sse;
    bool m_fast;
};

// U+FFFD as UTF-16LE bytes, low byte first.
const Bytes FFFD_UTF16 = {0xFD, 0xFF};
}
using namespace siconv_test;

// 0xE2 announces three bytes and only two are there. Without SICONV_FINAL the kernel converts the
// "a", consumes 1 byte and leaves the rest to be passed again with more input.
TEST(SiconvDecodersTest, CutUtf8CharacterWaitsUnlessFinal)
{
    const KernelRun pending = Transcode(SICONV_UTF8, SICONV_UTF16LE, {'a', 0xE2, 0x82}, 0);
    EXPECT_EQ(SICONV_INCOMPLETE, pending.m_result);
    EXPECT_EQ(1u, pending.m_consumed);
    EXPECT_EQ(Bytes({'a', 0}), pending.m_output);

    // With no more input to come, the cut character becomes one U+FFFD and all 3 bytes are
    // consumed. Both modes agree, as the two bytes form a single maximal subpart.
    for (std::uint32_t flags : {SICONV_FINAL, SICONV_FINAL | SICONV_STRICT})
    {
        const KernelRun final = Transcode(SICONV_UTF8, SICONV_UTF16LE, {'a', 0xE2, 0x82}, flags);
        EXPECT_EQ(SICONV_OK, final.m_result);
        EXPECT_EQ(3u, final.m_consumed);
        EXPECT_EQ(Bytes({'a', 0, 0xFD, 0xFF}), final.m_output);
    }
}

TEST(SiconvDecodersTest, IllFormedUtf8BecomesReplacementCharacters)
{
    // One input, the flags to run it with and the number of U+FFFD that must come out.
    struct Case
    {
        Bytes m_input;
        std::uint32_t m_flags;
        std::size_t m_replacements;
    };
    // After 0xE0 the second byte must be at least 0xA0, so in 0xE0 0x80 0x80 no byte continues
    // another and strict mode counts three. Lenient mode goes by the length the lead byte
    // announces and counts one.
    const Case cases[] = {
        // Strict: one U+FFFD per maximal subpart.
        {{0xE0, 0x80, 0x80}, SICONV_FINAL | SICONV_STRICT, 3},
        {{0xED, 0xA0, 0x80}, SICONV_FINAL | SICONV_STRICT, 3},
        {{0xF4, 0x90, 0x80, 0x80}, SICONV_FINAL | SICONV_STRICT, 4},
        {{0xC0, 0xAF}, SICONV_FINAL | SICONV_STRICT, 2},
        {{0xFF}, SICONV_FINAL | SICONV_STRICT, 1},
        // Lenient: one per whole ill-formed sequence.
        {{0xE0, 0x80, 0x80}, SICONV_FINAL, 1},
        {{0xED, 0xA0, 0x80}, SICONV_FINAL, 1},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, SICONV_FINAL, 1},
        {{0x80}, SICONV_FINAL, 1},
        // Above U+10FFFF: ill-formed, never folded onto another character.
        {{0xF4, 0x90, 0x80, 0x80}, SICONV_FINAL, 1},
        {{0xF7, 0xBF, 0xBF, 0xBF}, SICONV_FINAL, 1},
        {{0xF5, 0x80, 0x80, 0x80}, SICONV_FINAL, 1},
    };
    // The whole output is compared, so a stray character beside the replacements fails as well as
    // a wrong count.
    for (const Case& c : cases)
    {
        const KernelRun run = Transcode(SICONV_UTF8, SICONV_UTF16LE, c.m_input, c.m_flags);
        EXPECT_EQ(SICONV_OK, run.m_result);
        Bytes expected;
        for (std::size_t i = 0; i < c.m_replacements; ++i)
        {
            expected.insert(expected.end(), FFFD_UTF16.begin(), FFFD_UTF16.end());
        }
        EXPECT_EQ(expected, run.m_output) << "input of " << c.m_input.size() << " bytes, flags " << c.m_flags;
    }
    // The largest code point still decodes in both modes.
    for (std::uint32_t flags : {SICONV_FINAL, SICONV_FINAL | SICONV_STRICT})
    {
        // These bytes are U+10FFFF. The next code point, 0xF4 0x90 0x80 0x80, is among the
        // ill-formed cases above, so both sides of the limit are covered.
        EXPECT_EQ(Utf16Le({0xDBFF, 0xDFFF}), Transcode(SICONV_UTF8, SICONV_UTF16LE, {0xF4, 0x8F, 0xBF, 0xBF}, flags).m_output);
    }
}

// A lead surrogate at the end of the input may still get its trail, so it is held back until
// SICONV_FINAL and then becomes U+FFFD, which is EF BF BD in UTF-8.
TEST(SiconvDecodersTest, Utf16SurrogatesAndOddBytes)
{
    const KernelRun cutLead = Transcode(SICONV_UTF16LE, SICONV_UTF8, {0x3D, 0xD8}, 0);
    EXPECT_EQ(SICONV_INCOMPLETE, cutLead.m_result);
    EXPECT_EQ(0u, cutLead.m_consumed);

    const KernelRun finalLead = Transcode(SICONV_UTF16LE, SICONV_UTF8, {0x3D, 0xD8}, SICONV_FINAL);
    EXPECT_EQ(SICONV_OK, finalLead.m_result);
    EXPECT_EQ(Bytes({0xEF, 0xBF, 0xBD}), finalLead.m_output);

    // One byte is never a character, final or not.
    EXPECT_EQ(SICONV_INCOMPLETE, Transcode(SICONV_UTF16LE, SICONV_UTF8, {0x41}, SICONV_FINAL).m_result);

    // A lone trail, and a lead followed by a plain unit.
    EXPECT_EQ(Bytes({0xEF, 0xBF, 0xBD, 'a'}), Transcode(SICONV_UTF16LE, SICONV_UTF8, Utf16Le({0xDC00, 'a'}), SICONV_FINAL).m_output);
    // Only the lead is replaced. The unit after it is no trail and must be decoded on its own, not
    // swallowed with the lead.
    EXPECT_EQ(Bytes({0xEF, 0xBF, 0xBD, 'a'}), Transcode(SICONV_UTF16LE, SICONV_UTF8, Utf16Le({0xD800, 'a'}), SICONV_FINAL).m_output);
    // A complete pair for contrast: 0xD83D 0xDE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600,
    // four bytes in UTF-8.
    EXPECT_EQ(Bytes({0xF0, 0x9F, 0x98, 0x80}),
              Transcode(SICONV_UTF16LE, SICONV_UTF8, Utf16Le({0xD83D, 0xDE00}), SICONV_FINAL).m_output);
}

// A character the target does not have becomes the byte 0x1A. The conversion goes on and the
// result is not an error.
TEST(SiconvEncodersTest, SingleByteTargetsSubstitute)
{
    const Bytes euro = Utf16Le({0x20AC});
    EXPECT_EQ(Bytes({0x1A}), Transcode(SICONV_UTF16LE, SICONV_LATIN1, euro, SICONV_FINAL).m_output);
    EXPECT_EQ(Bytes({0x80}), Transcode(SICONV_UTF16LE, SICONV_CP1252, euro, SICONV_FINAL).m_output);
    // cp1252's undefined bytes are the C1 controls of the same value.
    EXPECT_EQ(Utf16Le({0x0081}), Transcode(SICONV_CP1252, SICONV_UTF16LE, {0x81}, SICONV_FINAL).m_output);
    EXPECT_EQ(Bytes({0x81}), Transcode(SICONV_UTF16LE, SICONV_CP1252, Utf16Le({0x0081}), SICONV_FINAL).m_output);
    // Both sides are single-byte, yet the bytes cannot simply be copied: 0x80 in latin1 is U+0080,
    // while in cp1252 that byte means the euro sign, so U+0080 has no place there.
    EXPECT_EQ(Bytes({0x1A}), Transcode(SICONV_LATIN1, SICONV_CP1252, {0x80}, SICONV_FINAL).m_output);
    // cp1252's 0x80 is the euro sign, which latin1 lacks.
    EXPECT_EQ(Bytes({0x1A}), Transcode(SICONV_CP1252, SICONV_LATIN1, {0x80}, SICONV_FINAL).m_output);
}

// The "a" takes 1 byte and the euro sign 3, one more than the room of 3 leaves. The kernel must
// not write part of a character, and it consumes only the 2 bytes of the "a", so a new target can
// take over there.
TEST(SiconvEncodersTest, FullTargetStopsBeforeTheCharacter)
{
    const KernelRun run = Transcode(SICONV_UTF16LE, SICONV_UTF8, Utf16Le({'a', 0x20AC}), SICONV_FINAL, 3);
    EXPECT_EQ(SICONV_FULL, run.m_result);
    EXPECT_EQ(2u, run.m_consumed);
    EXPECT_EQ(Bytes({'a'}), run.m_output);

    // When not even the first character fits, nothing is consumed or written. A caller that
    // retries with the same small target would therefore make no progress.
    const KernelRun none = Transcode(SICONV_UTF16LE, SICONV_UTF8, Utf16Le({0x20AC}), SICONV_FINAL, 2);
    EXPECT_EQ(SICONV_FULL, none.m_result);
    EXPECT_EQ(0u, none.m_consumed);
    EXPECT_TRUE(none.m_output.empty());

    // A supplementary character is one UTF-16 pair or nothing.
    const KernelRun pair = Transcode(SICONV_UTF8, SICONV_UTF16LE, {0xF0, 0x9F, 0x98, 0x80}, SICONV_FINAL, 3);
    EXPECT_EQ(SICONV_FULL, pair.m_result);
    EXPECT_TRUE(pair.m_output.empty());
}

TEST(SiconvEncodersTest, BigEndianTargetsAndSources)
{
    // U+20AC is 0x20 0xAC in this order; with the bytes swapped it would be another valid
    // character, so a mix-up would raise no error.
    EXPECT_EQ(Bytes({0x00, 'a', 0x20, 0xAC}), Transcode(SICONV_UTF8, SICONV_UTF16BE, {'a', 0xE2, 0x82, 0xAC}, SICONV_FINAL).m_output);
    EXPECT_EQ(Bytes({0, 0, 0, 0xE9}), Transcode(SICONV_LATIN1, SICONV_UTF32BE, {0xE9}, SICONV_FINAL).m_output);
    EXPECT_EQ(Bytes({0xE9, 0, 0, 0}), Transcode(SICONV_LATIN1, SICONV_UTF32LE, {0xE9}, SICONV_FINAL).m_output);
    EXPECT_EQ(Bytes({'a', 0xE2, 0x82, 0xAC}), Transcode(SICONV_UTF16BE, SICONV_UTF8, {0x00, 'a', 0x20, 0xAC}, SICONV_FINAL).m_output);

    // Sources below and above the size of the on-stack copy.
    for (std::size_t units : {10u, 508u, 509u, 3000u})
    {
        Bytes source;
        Bytes expected;
        for (std::size_t i = 0; i < units; ++i)
        {
            source.push_back(0x00);
            source.push_back(static_cast<unsigned char>('a' + (i % 26)));
            expected.push_back(static_cast<unsigned char>('a' + (i % 26)));
        }
        // Each size is run with an odd length as well: 10 units make 21 bytes, of which 20 are
        // consumed. SICONV_FINAL does not turn the last byte into a replacement character.
        source.push_back(0x41);  // an odd byte: not consumed
        const KernelRun run = Transcode(SICONV_UTF16BE, SICONV_LATIN1, source, SICONV_FINAL, 8192);
        EXPECT_EQ(SICONV_INCOMPLETE, run.m_result) << units;
        EXPECT_EQ(2 * units, run.m_consumed) << units;
        EXPECT_EQ(expected, run.m_output) << units;
    }
}

TEST(SiconvTableTest, KernelsBoundsAndFinalEntries)
{
    // Rows are sources and columns are targets, both numbered as the SICONV ids. The two UTF-32
    // rows are empty: these encodings are targets only.
    const bool has[7][7] = {
        {0, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 1}, {1, 1, 1, 0, 0, 1, 0}};
    // Runs to 7, one past the table here: for that id siconv_proc still answers null, while 8 ends
    // the process, as the death test below shows.
    for (int s = 0; s < 8; ++s)
    {
        for (int t = 0; t < 8; ++t)
        {
            // The range checks come first, so that the table is not read at index 7.
            const bool expected = (s < 7) && (t < 7) && has[s][t];
            EXPECT_EQ(expected, nullptr != siconv_proc(s, t)) << s << " -> " << t;
        }
    }
    // The bound is for the worst text: 10 bytes are 5 units, and each can become 3 UTF-8 bytes.
    EXPECT_EQ(15, siconv_max_output(SICONV_UTF16LE, SICONV_UTF8, 10));
    EXPECT_EQ(30, siconv_max_output(SICONV_LATIN1, SICONV_UTF8, 10));
    // Four output bytes for each of 2^30 input bytes would be 2^32, too large for the signed
    // 32-bit result, so -1 is returned.
    EXPECT_EQ(-1, siconv_max_output(SICONV_UTF8, SICONV_UTF32LE, 1073741824u));
    EXPECT_EQ(-1, siconv_max_output(SICONV_OTHER, SICONV_UTF8, 1));
    // This pair has no kernel and still gets a bound. The next length, 2^30, would itself fit in
    // the result but is refused all the same.
    EXPECT_EQ(1073741823, siconv_max_output(SICONV_UTF8, SICONV_UTF8, 1073741823u));
    EXPECT_EQ(-1, siconv_max_output(SICONV_UTF8, SICONV_UTF8, 1073741824u));

    // The final entries decode UTF-8 strictly.
    Bytes input = {0xE0, 0x80, 0x80};
    Bytes output(16);
    buf source;
    buf target;
    buf_map_data(&source, input.data(), input.size(), input.size());
    buf_map(&target, output.data(), output.size());
    // No flags are passed here. Three replacement characters of 2 bytes each show that strict
    // decoding applies; the lenient count would give 2 bytes.
    EXPECT_EQ(SICONV_OK, (siconv_proc_icu69_final<SICONV_UTF8, SICONV_UTF16LE>(&source, &target)));
    EXPECT_EQ(6u, target.put);

    Bytes odd = {0x41, 0x00, 0x42};
    // Both buffers are mapped again, which starts their positions afresh, so the output of the
    // first call does not count in the second.
    buf_map_data(&source, odd.data(), odd.size(), odd.size());
    buf_map(&target, output.data(), output.size());
    // The entry implies the end of the input, but half a UTF-16 unit is still reported as
    // incomplete.
    EXPECT_EQ(SICONV_INCOMPLETE, (siconv_proc_icu69_final<SICONV_UTF16LE, SICONV_UTF8>(&source, &target)));
}

// An id outside the table ends the process, whereas a pair inside it without a kernel gives null,
// so callers must test for null but need not expect it for a wrong id.
TEST(SiconvTableDeathTest, IdOutsideTheTableEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(siconv_proc(8, 0), "Should never get here! src=8 dst=0");
}

namespace siconv_test
{
// Text with runs the fast paths take and characters they do not: ASCII, two-
// and three-byte UTF-8, supplementary characters, C1 controls, and (for the
// byte sources) every byte value.
Bytes RandomSource(int in_source, std::mt19937& io_random, std::size_t in_characters)
{
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes;
    for (std::size_t i = 0; i < in_characters; ++i)
    {
        // Half of the draws are ASCII letters, which gives the runs. Of the rest, two in ten lie
        // in 0xA0 to 0x19F and one in ten each is a C1 control, the euro sign or U+1F600 and up.
        const int k = kind(io_random);
        std::uint32_t cp = (k < 5) ? static_cast<std::uint32_t>('a' + (i % 26))
                         : (k < 7) ? static_cast<std::uint32_t>(0xA0 + byte(io_random) % 0x700)
                         : (k < 8) ? static_cast<std::uint32_t>(0x80 + byte(io_random) % 0x20)
                         : (k < 9) ? static_cast<std::uint32_t>(0x20AC)
                                   : static_cast<std::uint32_t>(0x1F600 + byte(io_random));
        if ((SICONV_LATIN1 == in_source) || (SICONV_CP1252 == in_source))
        {
            // Every byte value is a character in these sources, so the computed code point is used
            // only for the letters and any other draw becomes a random byte.
            bytes.push_back((k < 5) ? static_cast<unsigned char>(cp) : static_cast<unsigned char>(byte(io_random)));
        }
        else if (SICONV_UTF8 == in_source)
        {
            // About one in nine of the supplementary draws is replaced by a raw byte. The continue
            // then skips the encoding, so the byte stands alone between well-formed characters.
            if (9 == k && (byte(io_random) < 30))
            {
                bytes.push_back(static_cast<unsigned char>(byte(io_random)));  // anything, ill-formed or not
                continue;
            }
            if (cp < 0x80)
                bytes.push_back(static_cast<unsigned char>(cp));
            else if (cp < 0x800)
            {
                // The usual split into 6-bit groups behind a lead byte that tells the length:
                // U+20AC gives E2 82 AC and U+1F600 gives F0 9F 98 80.
                bytes.push_back(static_cast<unsigned char>(0xC0 | (cp >> 6)));
                bytes.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
            }
            else if (cp < 0x10000)
            {
                bytes.push_back(static_cast<unsigned char>(0xE0 | (cp >> 12)));
                bytes.push_back(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
                bytes.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
            }
            else
            {
                bytes.push_back(static_cast<unsigned char>(0xF0 | (cp >> 18)));
                bytes.push_back(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
                bytes.push_back(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
                bytes.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
            }
        }
        else
        {
            // Reached for the UTF-16 sources only, since no kernel reads UTF-32. The units are
            // built first and put into byte order at the end, so both orders share the surrogate
            // arithmetic.
            std::vector<std::uint16_t> units;
            if (cp < 0x10000)
                units.push_back(static_cast<std::uint16_t>(cp));
            else
            {
                // The 20 bits left after subtracting 0x10000 are split in halves: U+1F600 leaves
                // 0xF600, which gives 0xD83D and 0xDE00.
                units.push_back(static_cast<std::uint16_t>(0xD800 | ((cp - 0x10000) >> 10)));
                units.push_back(static_cast<std::uint16_t>(0xDC00 | ((cp - 0x10000) & 0x3FF)));
            }
            if (9 == k && (byte(io_random) < 40))
            {
                // The next character drawn follows it directly, so the decoder meets a lead
                // without a trail in the middle of the text too.
                units.resize(1);  // a lone lead
            }
            for (std::uint16_t unit : units)
            {
                const bool big = (SICONV_UTF16BE == in_source);
                bytes.push_back(static_cast<unsigned char>(big ? (unit >> 8) : unit));
                bytes.push_back(static_cast<unsigned char>(big ? unit : (unit >> 8)));
            }
        }
    }
    return bytes;
}

// Converts the source in pieces of random size into targets of random size,
// the way the stream converters call the kernels.
Bytes ConvertInPieces(int in_source, int in_target, const Bytes& in_input, std::uint32_t in_strict, std::mt19937& io_random)
{
    siconv_kernel kernel = siconv_proc(in_source, in_target);
    std::uniform_int_distribution<std::size_t> size(1, 70);
    Bytes output;
    Bytes pending;
    std::size_t offset = 0;
    while ((offset < in_input.size()) || !pending.empty())
    {
        // At least 1 byte and at most what is left, so the offset ends exactly at the input's size
        // and the last piece is recognised below.
        const std::size_t piece = std::min(size(io_random), in_input.size() - offset);
        pending.insert(pending.end(), in_input.begin() + static_cast<std::ptrdiff_t>(offset),
                       in_input.begin() + static_cast<std::ptrdiff_t>(offset + piece));
        offset += piece;
        const bool isFinal = offset == in_input.size();
        buf source;
        buf_map_data(&source, pending.data(), pending.size(), pending.size());
        // Repeats with a new target while the kernel reports it full. The source buffer keeps its
        // position between the calls, and pending must not change here because the buffer points
        // into it.
        for (;;)
        {
            // The extra 4 bytes leave room for at least one character of any target encoding.
            // Without them a target could be too small to take anything, and the loop would not
            // end.
            Bytes target(size(io_random) + 4);
            buf dest;
            buf_map(&dest, target.data(), target.size());
            const int result = kernel(&source, &dest, in_strict | (isFinal ? SICONV_FINAL : 0));
            output.insert(output.end(), target.begin(), target.begin() + static_cast<std::ptrdiff_t>(dest.put));
            if (SICONV_FULL != result)
            {
                break;
            }
        }
        // Only after the last call on this buffer may the consumed bytes go; what stays is the cut
        // character that waits for the next piece.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(source.get));
        if (isFinal)
        {
            // Needed when the last call leaves bytes over, such as an odd byte of UTF-16: with
            // pending not empty the loop would otherwise go on for ever without new input.
            break;
        }
    }
    return output;
}
}

// The parameter is a pair of SICONV ids, source first.
class SiconvKernelTest : public ::testing::TestWithParam<std::pair<int, int>>
{
};

// The plain loop in a single call gives the reference. Each setting of the fast paths must
// reproduce it byte for byte, both in one call and with source and target cut at random places.
TEST_P(SiconvKernelTest, FastPathsGiveTheBytesOfTheLoopInAnyPieces)
{
    const int source = GetParam().first;
    const int target = GetParam().second;
    // Seeded from the pair, so each pair has its own text and a failing one can be run alone with
    // the same input.
    std::mt19937 random(static_cast<unsigned>(1000 * source + target));
    for (int round = 0; round < 20; ++round)
    {
        // The text grows from 50 to 753 characters over the rounds, so short inputs, where a fast
        // path may have little to take, are covered as well as long ones.
        const Bytes input = RandomSource(source, random, 50 + 37 * static_cast<std::size_t>(round));
        for (std::uint32_t strict : {0u, SICONV_STRICT})
        {
            Bytes reference;
            {
                // The inner scope ends before the next switches are set, so the global state is
                // back to normal by then.
                SiconvSwitches plainLoop(false, false);
                // The target is far larger than any output, so the reference cannot be cut short
                // by a full target.
                reference = Transcode(source, target, input, SICONV_FINAL | strict, 16 * input.size() + 16).m_output;
            }
            for (bool sse : {false, true})
            {
                // The fast paths are on in both turns; only the use of SSE4.2 changes, so the
                // scalar ones are tested on machines that would normally not choose them.
                SiconvSwitches paths(sse, true);
                EXPECT_EQ(reference, Transcode(source, target, input, SICONV_FINAL | strict, 16 * input.size() + 16).m_output)
                    << "sse " << sse << " round " << round;
                // Seeded anew for each setting, so both start from the same sequence of cuts and a
                // difference between them comes from the kernels.
                std::mt19937 pieces(static_cast<unsigned>(round));
                EXPECT_EQ(reference, ConvertInPieces(source, target, input, strict, pieces))
                    << "pieces, sse " << sse << " round " << round;
            }
            // Checked with ill-formed input too, where a single source byte can grow into a whole
            // replacement character.
            const std::int32_t bound = siconv_max_output(source, target, static_cast<std::uint32_t>(input.size()));
            EXPECT_LE(reference.size(), static_cast<std::size_t>(bound));
        }
    }
}

// These are the 22 pairs marked in the table of KernelsBoundsAndFinalEntries. A new kernel has to
// be entered in both places; a pair left out here is simply not run.
INSTANTIATE_TEST_SUITE_P(
    AllPairs,
    SiconvKernelTest,
    ::testing::Values(std::make_pair(0, 1), std::make_pair(0, 2), std::make_pair(0, 3), std::make_pair(0, 4),
                      std::make_pair(0, 5), std::make_pair(0, 6), std::make_pair(1, 0), std::make_pair(1, 5),
                      std::make_pair(1, 6), std::make_pair(2, 0), std::make_pair(2, 5), std::make_pair(2, 6),
                      std::make_pair(5, 0), std::make_pair(5, 1), std::make_pair(5, 2), std::make_pair(5, 3),
                      std::make_pair(5, 4), std::make_pair(5, 6), std::make_pair(6, 0), std::make_pair(6, 1),
                      std::make_pair(6, 2), std::make_pair(6, 5)));

TEST(SiconvAgreementTest, WellFormedTextMatchesIcu)
{
    // Indexed by the SICONV ids, so the order must follow their numbers. ICU writes no byte order
    // mark for names that state the byte order.
    const char* names[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "ISO-8859-1", "windows-1252"};
    std::mt19937 random(7);
    for (int s = 0; s < 7; ++s)
    {
        for (int t = 0; t < 7; ++t)
        {
            if (nullptr == siconv_proc(s, t))
            {
                continue;
            }
            // Text every target can hold: Latin-1 letters and ASCII.
            Bytes text;
            for (int i = 0; i < 300; ++i)
            {
                // Every third character is a letter from 0xC0 upwards, the others are A to Z. The
                // range 0x80 to 0x9F is avoided because latin1 and cp1252 differ there.
                const std::uint32_t cp = (i % 3) ? static_cast<std::uint32_t>('A' + i % 26) : static_cast<std::uint32_t>(0xC0 + i % 0x3F);
                if (0 == s)
                {
                    if (cp < 0x80)
                        text.push_back(static_cast<unsigned char>(cp));
                    else
                    {
                        text.push_back(static_cast<unsigned char>(0xC0 | (cp >> 6)));
                        text.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
                    }
                }
                else if (1 == s)
                {
                    text.push_back(static_cast<unsigned char>(cp));
                    text.push_back(0);
                }
                else if (2 == s)
                {
                    text.push_back(0);
                    text.push_back(static_cast<unsigned char>(cp));
                }
                else
                {
                    // Serves latin1 and cp1252 alike, since both give the chosen characters the
                    // same byte values.
                    text.push_back(static_cast<unsigned char>(cp));
                }
            }
            // The worst growth is from one byte to the four of UTF-32.
            std::vector<char> expected(4 * text.size() + 8);
            // Must be set before the call: ICU functions do nothing when they are handed a failure
            // code.
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = ucnv_convert(names[t], names[s], expected.data(), static_cast<int32_t>(expected.size()),
                                                reinterpret_cast<const char*>(text.data()), static_cast<int32_t>(text.size()), &status);
            ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
            const Bytes icu(expected.begin(), expected.begin() + length);
            // The text is well-formed, so strict mode changes nothing here. At most 300 characters
            // of 4 bytes come out, well within the default room of 4096.
            EXPECT_EQ(icu, Transcode(s, t, text, SICONV_FINAL | SICONV_STRICT).m_output) << s << " -> " << t;
        }
    }
}
