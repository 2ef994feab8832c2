// Right trimmers: the scanning trimmers of every fixed width and byte order,
// and the copying route through the platform's converter.
#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn::Support;

namespace
{
    // The copying trimmer takes the converter of a started platform.
    struct TrimmerPlatform
    {
        TrimmerPlatform()
        {
            // Made before the platform routes conversions: building the empty
            // string through the platform's converter recurses into itself.
            quarn_wstring::GetEmptyString();
            Platform::InitializePlatform(false, DriverType::DRIVER);
        }
        ~TrimmerPlatform() { Platform::UninitializePlatform(); }
    };

    quarn_uint32 TrimmedLength(EncodingType in_encoding, const std::vector<quarn_uint8>& in_bytes)
    {
        AutoPtr<RightTrimmer> trimmer;
        RightTrimmer::Create(trimmer, in_encoding);
        const RightTrimResult r = trimmer->RightTrim(in_bytes.data(), static_cast<quarn_uint32>(in_bytes.size()));
        EXPECT_EQ(in_bytes.data(), r.first);
        return r.second;
    }
}

TEST(RightTrimmer, ScanningTrimmers)
{
    const struct
    {
        EncodingType encoding;
        std::vector<quarn_uint8> bytes;
        quarn_uint32 expected;
    } cases[] = {
        {ENC_LATIN1, {'a', 'b', 0x09, 0x20}, 2},
        {ENC_LATIN1, {0x20, 0x09, 0x20}, 0},
        {ENC_LATIN1, {'a', 0xA0}, 2},  // no-break space stays
        {ENC_UTF8, {'a', 0xC2, 0xA0, 0x20}, 3},
        {ENC_UTF16_LE, {0x61, 0, 0x20, 0, 0x09, 0}, 2},
        {ENC_UTF16_LE, {0x61, 0, 0x20, 0, 0x61}, 2},  // the odd byte goes, then the space
        {ENC_UTF16_LE, {0x61}, 0},
        {ENC_UTF16_BE, {0, 0x61, 0, 0x20}, 2},
        {ENC_UTF16_LE, {0, 0x61, 0, 0x20}, 4},
        {ENC_UTF16_LE, {0xA0, 0x00}, 2},
        {ENC_UTF32_LE, {0x61, 0, 0, 0, 0x20, 0, 0}, 4},
        {ENC_UTF32_LE, {0x61, 0, 0, 0, 0x09, 0, 0, 0}, 4},
        {ENC_UTF32_BE, {0, 0, 0, 0x61, 0, 0, 0, 0x20}, 4},
        {ENC_UTF32_BE, {0, 0, 0, 0x20}, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, TrimmedLength(c.encoding, c.bytes)) << "encoding " << c.encoding;
    }
    AutoPtr<RightTrimmer> trimmer;
    RightTrimmer::Create(trimmer, ENC_UTF16_LE);
    EXPECT_EQ(RightTrimResult(nullptr, 0), trimmer->RightTrim(nullptr, 5));
    const quarn_uint8 one = 'x';
    EXPECT_EQ(RightTrimResult(&one, 0), trimmer->RightTrim(&one, 0));
}

TEST(RightTrimmer, CopyingRouteForOtherEncodings)
{
    TrimmerPlatform platform;
    AutoPtr<RightTrimmer> trimmer;
    RightTrimmer::Create(trimmer, ENC_IBM037);
    // EBCDIC "AB" followed by two EBCDIC spaces (0x40).
    const std::vector<quarn_uint8> ebcdic = {0xC1, 0xC2, 0x40, 0x40};
    RightTrimResult r = trimmer->RightTrim(ebcdic.data(), static_cast<quarn_uint32>(ebcdic.size()));
    ASSERT_EQ(2u, r.second);
    EXPECT_NE(ebcdic.data(), r.first);
    EXPECT_EQ(0xC1, r.first[0]);
    EXPECT_EQ(0xC2, r.first[1]);
    // A longer value afterwards, and the no-break space (0x41 in IBM037) stays.
    const std::vector<quarn_uint8> longer = {0xC1, 0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
    r = trimmer->RightTrim(longer.data(), static_cast<quarn_uint32>(longer.size()));
    EXPECT_EQ(2u, r.second);
    EXPECT_EQ(RightTrimResult(nullptr, 0), trimmer->RightTrim(nullptr, 3));
}
