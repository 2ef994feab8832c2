// Tests of the stream converters: the factory's choice, the cases at buffer
// boundaries, and that text cut into any sources and poured into any targets
// comes out as the whole conversion, with every NUL-terminated target but
// the last holding text, a wide one filled to its last code unit.
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/SiconvStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/WideStreamBlitter.h"
#include "Support/PlatformAbstraction/ICU/WideStreamConverter.h"

#include "PlatformTestSupport.h"

#include "Support/PlatformAbstraction/ConfigurationLocations.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <random>
#include <unicode/ucnv.h>
#include <vector>

using namespace Quarn::Support;

namespace stream_converter_test
{
typedef std::vector<unsigned char> Bytes;

// Makes the reference bytes with ICU alone, so that the expected result does not depend on the
// converters under test.
Bytes Encode(const std::u16string& in_text, EncodingType in_encoding)
{
    // Four bytes for every UTF-16 code unit plus eight spare: three code units get a buffer of 20
    // bytes.
    std::vector<char> bytes(4 * in_text.size() + 8);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
    const int32_t length = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()), in_text.data(),
                                           static_cast<int32_t>(in_text.size()), &status);
    ucnv_close(converter);
    // One check covers both ICU calls, because ICU functions do nothing when they are handed a
    // status that already holds a failure.
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return Bytes(bytes.begin(), bytes.begin() + length);
}

std::u16string Decode(const Bytes& in_bytes, EncodingType in_encoding)
{
    // One code unit per byte plus four spare is ample for UTF-8, where a character never takes
    // more UTF-16 code units than bytes.
    std::u16string text(in_bytes.size() + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
    const int32_t length = ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()),
                                         reinterpret_cast<const char*>(in_bytes.data()), static_cast<int32_t>(in_bytes.size()), &status);
    ucnv_close(converter);
    text.resize(static_cast<size_t>(length));
    return text;
}

// What one run of Pour delivered. m_targets and m_sizes run in parallel, so index i in both means
// the same target, and m_output is all the m_targets joined in order.
struct Outcome
{
    Bytes m_output;
    std::vector<Bytes> m_targets;  // what each target received, NUL excluded
    std::vector<std::size_t> m_sizes;  // the size of each of those targets
};

// Feeds the source in pieces of random size and hands out targets of random
// size, the way the statement layer and the conversions use a converter.
Outcome Pour(IWideStreamConverter& io_converter, const Bytes& in_source, EncodingType in_target, bool in_addNul,
             std::mt19937& io_random, std::size_t in_minTarget, std::size_t in_maxTarget)
{
    const quarn_size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_target);
    std::uniform_int_distribution<std::size_t> pieceSize(1, 23);
    std::uniform_int_distribution<std::size_t> targetSize(in_minTarget, in_maxTarget);
    Outcome outcome;
    // Eight extra bytes of 0xEE lie behind the part the converter is told about. With a target
    // size of 10 the vector has 18 bytes, and the byte at index 10 must still be 0xEE afterwards.
    Bytes target(targetSize(io_random) + 8, 0xEE);
    std::size_t targetLength = target.size() - 8;
    io_converter.SetTarget(target.data(), static_cast<quarn_int32>(targetLength));
    std::size_t offset = 0;
    int guard = 0;
    // The loop tests its condition at the end so that an empty source still gets one round, with a
    // piece of length 0 and the flush set.
    do
    {
        const std::size_t piece = std::min(pieceSize(io_random), in_source.size() - offset);
        io_converter.SetSource(in_source.data() + offset, static_cast<quarn_int32>(piece));
        offset += piece;
        // Only the piece that reaches the end of the source is flushed. Until then a character cut
        // at the end of a piece may still be completed by the next one.
        const bool flush = (offset == in_source.size());
        for (;;)
        {
            // The count runs over all pieces of the source, not just this one. EXPECT_LT does not
            // leave the function, so the test below has to end an endless loop itself.
            EXPECT_LT(++guard, 100000) << "no progress";
            if (guard >= 100000)
            {
                return outcome;
            }
            const quarn_int32 result = io_converter.Convert(flush);
            // A result of -1 means that the source is used up and the target still has room. The
            // target is then kept for the next piece, not recorded or replaced, so a later result
            // must count from the start of the target.
            if (-1 == result)
            {
                break;
            }
            const Bytes written(target.begin(), target.begin() + result);
            outcome.m_output.insert(outcome.m_output.end(), written.begin(), written.end());
            outcome.m_targets.push_back(written);
            outcome.m_sizes.push_back(targetLength);
            if (in_addNul)
            {
                // The result leaves out the NUL, which is one whole code unit wide. In a 7-byte
                // UTF-16 target the result may therefore be at most 5, and the two bytes after it
                // must be zero.
                EXPECT_LE(static_cast<std::size_t>(result) + unit, targetLength);
                EXPECT_EQ(Bytes(unit, 0), Bytes(target.begin() + result, target.begin() + result + static_cast<std::ptrdiff_t>(unit)));
            }
            EXPECT_EQ(0xEE, target[targetLength]) << "wrote past the target";
            // Asked before the next target is handed over, so the answer describes what the
            // finished target left behind.
            const bool more = io_converter.HasDataToConvert();
            target.assign(targetSize(io_random) + 8, 0xEE);
            targetLength = target.size() - 8;
            io_converter.SetTarget(target.data(), static_cast<quarn_int32>(targetLength));
            // Without the flush an answer of "no more" does not end the run, since further pieces
            // are to come; the inner loop then goes on until Convert returns -1.
            if (flush && !more)
            {
                return outcome;
            }
        }
    } while (offset < in_source.size());
    return outcome;
}

// Draws in_length characters, not code units, so a text of 5 characters can be up to 10 code units
// long.
std::u16string RandomText(std::mt19937& io_random, const std::u16string& in_alphabet, std::size_t in_length)
{
    // Supplementary characters are written as one pair in the alphabet.
    std::vector<std::u16string> characters;
    for (std::size_t i = 0; i < in_alphabet.size(); ++i)
    {
        // A high surrogate is taken together with the code unit after it, and the index then skips
        // that second half. U+1F600 is stored as D83D DE00 and becomes a single entry, so no draw
        // can produce half a pair.
        const bool pair = (in_alphabet[i] >= 0xD800) && (in_alphabet[i] <= 0xDBFF);
        characters.push_back(in_alphabet.substr(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::u16string text;
    for (std::size_t i = 0; i < in_length; ++i)
    {
        text += characters[pick(io_random)];
    }
    return text;
}

// Where two byte strings part, for the failure message.
std::string FirstDifference(const Bytes& in_expected, const Bytes& in_actual)
{
    std::size_t i = 0;
    // If one string is the beginning of the other, the loop stops at the shorter length: sizes 4/3
    // with equal beginnings report a difference at 3.
    while ((i < in_expected.size()) && (i < in_actual.size()) && (in_expected[i] == in_actual[i]))
    {
        ++i;
    }
    return "sizes " + std::to_string(in_expected.size()) + "/" + std::to_string(in_actual.size()) + ", first difference at " +
           std::to_string(i);
}

// One row of the table-driven test below. m_alphabet may hold only characters that both encodings
// can express, and m_kind is the converter the factory must choose, so that a row cannot quietly
// test a different one.
struct PairCase
{
    EncodingType m_source;
    EncodingType m_target;
    bool m_optimized;
    const char16_t* m_alphabet;
    int m_kind;  // 0 blitter, 1 kernel, 2 ICU
};
}
using namespace stream_converter_test;

TEST(StreamConverterFactoryTest, ChoosesTheCheapestConverter)
{
    StreamConverterFactory factory;
    // Turns the concrete class of the chosen converter into the numbers used by PairCase: 0, 1 or
    // 2. Anything that is neither blitter nor kernel must be the ICU converter, or the expectation
    // before the last return fails.
    auto kindOf = [&factory](EncodingType in_source, EncodingType in_target) {
        AutoPtr<IWideStreamConverter> converter = factory.CreateStreamConverter(in_source, in_target, false);
        EXPECT_TRUE(converter->IsConverterFor(in_source, in_target));
        EXPECT_FALSE(converter->IsConverterFor(in_source, ENC_INVALID));
        if (dynamic_cast<WideStreamBlitter*>(converter.Get()))
            return 0;
        if (dynamic_cast<SiconvStreamConverter*>(converter.Get()))
            return 1;
        EXPECT_NE(nullptr, dynamic_cast<WideStreamConverter*>(converter.Get()));
        return 2;
    };
    EXPECT_EQ(0, kindOf(ENC_SJIS, ENC_SJIS));
    // The bytes can be copied unchanged not only for equal encodings but also for two names
    // treated as the same code page, and for ASCII into UTF-8 or CESU-8, which contain ASCII as it
    // is.
    EXPECT_EQ(0, kindOf(ENC_CP1252, ENC_IBM_5348));
    EXPECT_EQ(0, kindOf(ENC_US_ASCII, ENC_UTF8));
    EXPECT_EQ(0, kindOf(ENC_US_ASCII, ENC_CESU8));
    EXPECT_EQ(2, kindOf(ENC_US_ASCII, ENC_CP1253));
    // The reverse direction cannot be a copy, because UTF-8 text may hold characters that ASCII
    // lacks.
    EXPECT_EQ(2, kindOf(ENC_UTF8, ENC_US_ASCII));
    EXPECT_EQ(1, kindOf(ENC_UTF8, ENC_UTF16_LE));
    EXPECT_EQ(1, kindOf(ENC_IBM_5348, ENC_UTF8));
    EXPECT_EQ(2, kindOf(ENC_UTF32_LE, ENC_UTF8));  // no kernel for the pair
    EXPECT_EQ(2, kindOf(ENC_SJIS, ENC_UTF8));
    EXPECT_FALSE(factory.SetUseOptimizedConverters(false));
    // The same pair got a kernel above. Switching the kernels off moves it to ICU, while the copy
    // for equal encodings on the next line is not affected.
    EXPECT_EQ(2, kindOf(ENC_UTF8, ENC_UTF16_LE));
    EXPECT_EQ(0, kindOf(ENC_UTF8, ENC_UTF8));
}

TEST(StreamConverterTest, BlitterCutsAtBytesAndEndsTargetsWithNul)
{
    WideStreamBlitter blitter(ENC_UTF8, ENC_UTF8, true);
    const Bytes source = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    Bytes target(6, 0xEE);
    blitter.SetSource(source.data(), 10);
    blitter.SetTarget(target.data(), 6);
    // Of six bytes one is kept for the NUL, so five are copied and ten source bytes fill two
    // targets exactly.
    EXPECT_EQ(5, blitter.Convert(true));
    EXPECT_EQ(Bytes({'0', '1', '2', '3', '4', 0}), target);
    EXPECT_TRUE(blitter.HasDataToConvert());
    // Only the target is replaced. The blitter remembers its place in the source, and setting the
    // source again would be a new start.
    blitter.SetTarget(target.data(), 6);
    EXPECT_EQ(5, blitter.Convert(true));
    EXPECT_EQ(Bytes({'5', '6', '7', '8', '9', 0}), target);
    EXPECT_FALSE(blitter.HasDataToConvert());

    // An odd target holds whole units: two bytes and the NUL of five.
    WideStreamBlitter units(ENC_UTF16_LE, ENC_UTF16_LE, true);
    units.SetSource(source.data(), 10);
    units.SetTarget(target.data(), 5);
    // Five bytes less two for the NUL leave three, which hold one whole code unit. The third byte
    // of that room stays unused.
    EXPECT_EQ(2, units.Convert(true));
    EXPECT_EQ(Bytes({'0', '1', 0, 0}), Bytes(target.begin(), target.begin() + 4));

    // No room for even the NUL.
    WideStreamBlitter wide(ENC_UTF16_LE, ENC_UTF16_LE, true);
    wide.SetSource(source.data(), 2);
    wide.SetTarget(target.data(), 1);
    // One byte cannot hold a two-byte NUL. The answer is 0 and not -1, because the target is what
    // is lacking and the source is still waiting.
    EXPECT_EQ(0, wide.Convert(true));
    EXPECT_TRUE(wide.HasDataToConvert());
    wide.SetTarget(nullptr, 0);
    EXPECT_EQ(0, wide.Convert(true));

    // A used-up source with room left asks for more.
    WideStreamBlitter plain(ENC_UTF8, ENC_UTF8, false);
    plain.SetTarget(target.data(), 6);
    plain.SetSource(source.data(), 2);
    // Two bytes fit into six and no flush is given, so the answer is -1 rather than 2. Asking
    // again without a new source changes nothing.
    EXPECT_EQ(-1, plain.Convert(false));
    EXPECT_EQ(-1, plain.Convert(false));
}

TEST(StreamConverterTest, KernelConverterCarriesCutCharacters)
{
    StreamConverterFactory factory;
    AutoPtr<IWideStreamConverter> converter = factory.CreateStreamConverter(ENC_UTF8, ENC_UTF16_LE, false);
    const Bytes euro = {0xE2, 0x82, 0xAC};
    Bytes target(8, 0xEE);
    converter->SetTarget(target.data(), 8);
    // Only the first two of the three bytes of U+20AC are given. The converter has to keep them
    // itself, since the next SetSource replaces the source.
    converter->SetSource(euro.data(), 2);
    EXPECT_EQ(-1, converter->Convert(false));
    EXPECT_TRUE(converter->HasPendingSource());
    converter->SetSource(euro.data() + 2, 1);
    // The last byte completes the character, which is AC 20 in little-endian order. With the flush
    // the count is returned even though the target still has room.
    EXPECT_EQ(2, converter->Convert(true));
    EXPECT_EQ(Bytes({0xAC, 0x20}), Bytes(target.begin(), target.begin() + 2));
    EXPECT_FALSE(converter->HasDataToConvert());

    // Without NUL a character may straddle two targets.
    converter->Reset();
    const Bytes ab = {'a', 'b'};
    converter->SetSource(ab.data(), 2);
    converter->SetTarget(target.data(), 3);
    // The whole result is 61 00 62 00. Three bytes go into this target, and the last zero is held
    // back and comes out alone in the next one.
    EXPECT_EQ(3, converter->Convert(true));
    EXPECT_EQ(Bytes({'a', 0, 'b'}), Bytes(target.begin(), target.begin() + 3));
    EXPECT_TRUE(converter->HasDataToConvert());
    converter->SetTarget(target.data(), 3);
    EXPECT_EQ(1, converter->Convert(true));
    EXPECT_EQ(0, target[0]);
    EXPECT_FALSE(converter->HasDataToConvert());
}

TEST(StreamConverterTest, CutUtf16AtTheEndBecomesAReplacementCharacter)
{
    // An odd last byte of UTF-16 input can never complete: at the flush it
    // is one ill-formed character, not a reason to ask for more for ever.
    StreamConverterFactory factory;
    for (EncodingType source : {ENC_UTF16_LE, ENC_UTF16_BE})
    {
        for (bool nul : {false, true})
        {
            AutoPtr<IWideStreamConverter> converter = factory.CreateStreamConverter(source, ENC_UTF8, nul);
            // Both inputs are one whole 'a' in the byte order of the source, followed by a single
            // byte that is half a code unit.
            const Bytes input = (ENC_UTF16_LE == source) ? Bytes({'a', 0, 'b'}) : Bytes({0, 'a', 'b'});
            Bytes target(16, 0xEE);
            converter->SetTarget(target.data(), 16);
            converter->SetSource(input.data(), 3);
            // One byte for 'a' and three for U+FFFD, which is EF BF BD in UTF-8. The count is the
            // same with and without the NUL, which is never part of it.
            EXPECT_EQ(4, converter->Convert(true));
            EXPECT_EQ(Bytes({'a', 0xEF, 0xBF, 0xBD}), Bytes(target.begin(), target.begin() + 4));
            EXPECT_FALSE(converter->HasDataToConvert());
        }
    }
}

TEST(StreamConverterTest, IcuConverterNeverSplitsACharacterBeforeTheNul)
{
    WideStreamConverter converter(ENC_ISO_8859_2, ENC_UTF8, true);
    const Bytes source = {0xA1, 0xA3, 0xA6};  // three letters of two UTF-8 bytes each
    Bytes target(4, 0xEE);
    converter.SetSource(source.data(), 3);
    converter.SetTarget(target.data(), 4);
    // Four bytes less the NUL leave three. The first letter takes two, and the second would need
    // two more, so the third byte is not filled with half a letter and the NUL follows at index 2.
    EXPECT_EQ(2, converter.Convert(true));
    EXPECT_EQ(u"\u0104", Decode(Bytes(target.begin(), target.begin() + 2), ENC_UTF8));
    EXPECT_EQ(0, target[2]);
    EXPECT_TRUE(converter.HasDataToConvert());
    converter.SetTarget(target.data(), 4);
    EXPECT_EQ(2, converter.Convert(true));
    // Three letters need three targets, one letter each, all from the one source set at the start.
    converter.SetTarget(target.data(), 4);
    EXPECT_EQ(2, converter.Convert(true));
    EXPECT_EQ(u"\u015A", Decode(Bytes(target.begin(), target.begin() + 2), ENC_UTF8));
    EXPECT_FALSE(converter.HasDataToConvert());
}

TEST(StreamConverterTest, AnySourcesIntoAnyTargetsGiveTheWholeConversion)
{
    // The alphabets follow the narrower encoding of the pair: CP1252 gets no supplementary
    // character and Latin-1 no euro sign. Two pairs appear a second time with the kernels switched
    // off, so that ICU is tested on the same text as the kernels.
    const PairCase cases[] = {
        {ENC_UTF8, ENC_UTF8, true, u"ab\u00E9\u20AC\U0001F600", 0},
        {ENC_UTF8, ENC_UTF16_LE, true, u"ab\u00E9\u20AC\U0001F600", 1},
        {ENC_UTF16_LE, ENC_UTF8, true, u"ab\u00E9\u20AC\U0001F600", 1},
        {ENC_UTF16_BE, ENC_CP1252, true, u"ab\u00E9\u20AC", 1},
        {ENC_LATIN1, ENC_UTF32_BE, true, u"ab\u00E9\u00FF", 1},
        {ENC_UTF8, ENC_UTF16_LE, false, u"ab\u00E9\u20AC\U0001F600", 2},
        {ENC_UTF16_LE, ENC_UTF8, false, u"ab\u00E9\u20AC\U0001F600", 2},
        {ENC_SJIS, ENC_UTF8, true, u"ab\u3042\u3044\u30A2", 2},
        {ENC_UTF8, ENC_SJIS, true, u"ab\u3042\u3044\u30A2", 2},
        {ENC_UTF32_LE, ENC_UTF16_BE, true, u"ab\u00E9\U0001F600", 2},
    };
    // The fixed seed makes a run repeatable, so a failing round can be reproduced. Texts, pieces
    // and targets all draw from this one generator, so adding a row or a draw changes everything
    // that comes after it.
    std::mt19937 random(11);
    for (const PairCase& c : cases)
    {
        StreamConverterFactory factory;
        factory.SetUseOptimizedConverters(c.m_optimized);
        for (bool nul : {false, true})
        {
            AutoPtr<IWideStreamConverter> converter = factory.CreateStreamConverter(c.m_source, c.m_target, nul);
            const int kind = dynamic_cast<WideStreamBlitter*>(converter.Get()) ? 0
                           : dynamic_cast<SiconvStreamConverter*>(converter.Get()) ? 1 : 2;
            // Stops the test at once if the factory chose differently, since the rounds would then
            // say nothing about the converter the row is meant for.
            ASSERT_EQ(c.m_kind, kind);
            // With NUL down to room for one code unit: a piece never comes
            // back empty, so even that makes progress.
            const quarn_size_t unit = EncodingInfo::GetNumBytesInCodeUnit(c.m_target);
            for (int round = 0; round < 12; ++round)
            {
                // One converter serves all twelve rounds, so nothing held back from the previous
                // text may leak into the next.
                converter->Reset();
                // The texts grow from 5 characters in the first round to 148 in the last, so both
                // short and long ones meet targets of up to 40 bytes.
                const std::u16string text = RandomText(random, c.m_alphabet, 5 + 13 * static_cast<std::size_t>(round));
                const Bytes source = Encode(text, c.m_source);
                const Outcome outcome = Pour(*converter, source, c.m_target, nul, random, nul ? 2 * unit : 1, 40);
                const Bytes expected = Encode(text, c.m_target);
                EXPECT_EQ(expected, outcome.m_output)
                    << FirstDifference(expected, outcome.m_output) << " " << ICUUtils::GetEncoding(c.m_source) << " -> " << ICUUtils::GetEncoding(c.m_target) << " nul " << nul
                    << " round " << round;
                // Without NUL the condition is false from the start. Comparing i + 1 with the size
                // leaves out the last target, which may be partly filled, and also copes with an
                // empty list, where size() - 1 would wrap around.
                for (std::size_t i = 0; nul && (i + 1 < outcome.m_targets.size()); ++i)
                {
                    // Every NUL-terminated target but the last holds text; a
                    // wide one is filled to its last whole code unit.
                    const Bytes& piece = outcome.m_targets[i];
                    EXPECT_FALSE(piece.empty()) << "target " << i << " round " << round;
                    // With one-byte code units a target may stop short to keep a character whole,
                    // as the ICU test above shows with 2 of 3 bytes used. So fullness is demanded
                    // only of wide targets, where a surrogate pair may be divided between two of
                    // them.
                    if (unit > 1)
                    {
                        EXPECT_EQ(TextCut::GetTextRoom(static_cast<quarn_int64>(outcome.m_sizes[i]), unit),
                                  static_cast<quarn_int64>(piece.size()))
                            << ICUUtils::GetEncoding(c.m_source) << " -> " << ICUUtils::GetEncoding(c.m_target)
                            << " target " << i << " round " << round;
                    }
                }
            }
        }
    }
}

TEST(StreamConverterThroughPlatformTest, PlatformFactoryStartsOptimized)
{
    // Started first, because the factory is fetched from the running platform and not created here
    // as in the other tests.
    platform_test::PlatformScope platform;
    StreamConverterFactory* factory = Platform::GetPlatform()->GetStreamConverterFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_TRUE(factory->GetUseOptimizedConverters());
    AutoPtr<IWideStreamConverter> converter = factory->CreateStreamConverter(ENC_UTF8, ENC_UTF16_LE, true);
    // Asking the converter as well as the flag shows that the setting really reaches the choice.
    EXPECT_NE(nullptr, dynamic_cast<SiconvStreamConverter*>(converter.Get()));
}

TEST(StreamConverterThroughPlatformTest, TheSettingTurnsTheKernelsOff)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quarn-stream-settings-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string folder = pattern;
    ConfigurationLocations::SetRootForTesting(folder);
    QuarnSettingReader::Clear();
    const std::string path = folder + "/quarn.ini";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before anything reads it.
    std::ofstream(path) << "[Driver]\nDisableOptimizedEncodingConverter=1\n";
    {
        // The inner block ends the platform before the settings are cleared and the folder is
        // removed below.
        platform_test::PlatformScope platform;
        QuarnSettingReader::SetConfigurationSource(quarn_wstring(path.c_str(), QUARN_NTS, ENC_UTF8), quarn_wstring(u"Quarn"),
                                                   quarn_wstring(u"Driver"));
        QuarnSettingReader::GetLogLevel();
        StreamConverterFactory* factory = Platform::GetPlatform()->GetStreamConverterFactory();
        EXPECT_FALSE(factory->GetUseOptimizedConverters());
        AutoPtr<IWideStreamConverter> converter = factory->CreateStreamConverter(ENC_UTF8, ENC_UTF16_LE, false);
        // The factory test above gets a kernel for this pair and the same NUL choice, so the ICU
        // converter here comes from the setting.
        EXPECT_NE(nullptr, dynamic_cast<WideStreamConverter*>(converter.Get()));
    }
    // The reader and the root are static and outlive this test, so both are put back for the tests
    // that follow in the same process.
    QuarnSettingReader::Clear();
    ConfigurationLocations::SetRootForTesting("");
    std::filesystem::remove_all(folder);
}
