// The parts of value conversion that need no server: address texts, the
// exact text of numbers past the engine's digits, and the text constants the
// setup's option lists are read by.
#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COTextConstants.h"

#include "../../DriverTestSupport.h"

#include <climits>
#include <random>

namespace
{
    using namespace DriverTest;

    TEST(CODataConverterTest, AddressTexts)
    {
        const cass_uint8_t v4[] = {10, 0, 0, 1};
        // Fifteen zero bytes and a final 1 make the loopback address, whose text must come out in
        // the compressed form.
        cass_uint8_t v6[16] = {};
        v6[15] = 1;
        // The text starts filled and is reused across the calls, so a converter that appended, or
        // left it alone for an empty address, would fail.
        std::string text = "left over";
        CODataConverter::ConvertCassInetToString(cass_inet_init_v4(v4), text);
        EXPECT_EQ("10.0.0.1", text);
        CODataConverter::ConvertCassInetToString(cass_inet_init_v6(v6), text);
        EXPECT_EQ("::1", text);
        // A zero-length address is not an error: it gives an empty text.
        CassInet empty = {};
        CODataConverter::ConvertCassInetToString(empty, text);
        EXPECT_EQ("", text);
        CassInet odd = {};
        // Five bytes fit neither an IPv4 address (4) nor an IPv6 one (16), so the conversion
        // throws.
        odd.address_length = 5;
        EXPECT_EQ((std::vector<std::string>{"16", "Unrecognized format"}),
                  ErrorParametersOf([&] { CODataConverter::ConvertCassInetToString(odd, text); }));
    }

    // Turns NumberText's two results into one comparable string. A refusal becomes "(none)", which
    // no number can produce, and the output starts filled so that stale content would show.
    std::string TextOf(const std::vector<cass_byte_t>& in_bytes, cass_int32_t in_scale)
    {
        std::string text = "left over";
        return CODataConverter::NumberText(in_bytes.data(), in_bytes.size(), in_scale, text) ? text : "(none)";
    }

    TEST(CODataConverterTest, NumberTextPlacesTheScale)
    {
        const struct
        {
            // Big-endian two's complement, as Cassandra stores varints. 0x80 alone is -128, while
            // 0x00 0x80 is 128, because the leading zero byte keeps the sign bit clear.
            std::vector<cass_byte_t> m_bytes;
            // Digits after the decimal point. A negative scale appends zeros instead, so 1 with
            // scale -3 is 1000. For example 0xCF 0xC7 is -12345: scale 2 gives -123.45, and scale
            // 7 needs zeros in front, giving -0.0012345.
            cass_int32_t m_scale;
            const char* m_text;
        } cases[] = {
            {{}, 0, "0"},
            {{0x00}, 0, "0"},
            {{0x00}, 3, "0.000"},
            {{0x00}, -3, "0"},
            {{0xFF}, 0, "-1"},
            {{0x80}, 0, "-128"},
            {{0x00, 0x80}, 0, "128"},
            {{0xFF, 0x7F}, 0, "-129"},
            {{0x01}, -3, "1000"},
            {{0x7B}, 5, "0.00123"},
            {{0x7B}, 3, "0.123"},
            {{0x7B}, 2, "1.23"},
            {{0x30, 0x39}, 2, "123.45"},
            {{0xCF, 0xC7}, 2, "-123.45"},
            {{0xCF, 0xC7}, 7, "-0.0012345"},
            {{0x3B, 0x9A, 0xCA, 0x00}, 0, "1000000000"},
            {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, "18446744073709551615"},
            {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, "-9223372036854775808"},
            // Past the digits a text is made for, whatever the scale.
            {{0x01}, INT_MAX, "(none)"},
            {{0x01}, INT_MIN, "(none)"},
            {{0x01}, -10000, "(none)"},
            {{0x00}, 10000, "(none)"},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.m_text, TextOf(c.m_bytes, c.m_scale)) << c.m_scale;
        }
        // The digit 1 and 9,999 zeros make exactly 10,000 digits, the longest text allowed. Scale
        // -10000 in the table above needs one more and is refused.
        EXPECT_EQ("1" + std::string(9999, '0'), TextOf({0x01}, -9999));
        EXPECT_EQ("(none)", TextOf(std::vector<cass_byte_t>(5001, 0x11), 0));
    }

    // The digits against a reckoning of their own, by Horner's rule in
    // base ten, over many widths and both signs.
    TEST(CODataConverterTest, NumberTextDigitsOfEveryWidth)
    {
        // A fixed seed, with a generator whose sequence the C++ standard defines, gives the same
        // bytes on every run, so a failure can be repeated.
        std::mt19937 random(20261230);
        // The widths lie on both sides of eight bytes and of 56 bytes, and reach up to thousands
        // of digits.
        for (size_t width : {1u, 2u, 7u, 8u, 9u, 31u, 56u, 57u, 200u, 4000u})
        {
            // Wide numbers get two rounds only, since the reckoning below passes over all digits
            // for each byte and so grows with the square of the width.
            for (int round = 0; round < ((width >= 200) ? 2 : 20); ++round)
            {
                std::vector<cass_byte_t> bytes(width);
                for (cass_byte_t& b : bytes)
                {
                    b = static_cast<cass_byte_t>(random());
                }
                const bool negative = 0 != (bytes[0] & 0x80);
                // The magnitude's bytes: two's complement negation.
                std::vector<cass_byte_t> magnitude = bytes;
                if (negative)
                {
                    // Negation inverts each byte and adds one, from the last byte to the first.
                    // For CF C7: C7 inverts to 38, plus 1 is 39 without carry, and CF inverts to
                    // 30, giving 30 39, or 12345. A lone 0x80 stays 0x80, which is right because
                    // the magnitude is read as unsigned.
                    unsigned carry = 1;
                    for (size_t i = magnitude.size(); i-- > 0;)
                    {
                        const unsigned sum = static_cast<cass_byte_t>(~magnitude[i]) + carry;
                        magnitude[i] = static_cast<cass_byte_t>(sum);
                        carry = sum >> 8;
                    }
                }
                std::vector<int> digits{0};  // lowest first
                for (cass_byte_t b : magnitude)
                {
                    // Each byte multiplies the number so far by 256 and adds itself. After 0x30
                    // (48) the digits are 8, 4. Then 0x39 (57) gives 8*256+57 = 2105, so 5 carry
                    // 210, then 4*256+210 = 1234, so 4 carry 123.
                    int carry = b;
                    for (int& d : digits)
                    {
                        const int value = d * 256 + carry;
                        d = value % 10;
                        carry = value / 10;
                    }
                    // The carry left over can hold up to three digits, so it is split digit by
                    // digit: 123 appends 3, 2, 1, which completes 12345 lowest digit first.
                    for (; carry > 0; carry /= 10)
                    {
                        digits.push_back(carry % 10);
                    }
                }
                while ((digits.size() > 1) && (0 == digits.back()))
                {
                    digits.pop_back();
                }
                std::string want = (negative && (digits.size() > 1 || digits[0] != 0)) ? "-" : "";
                for (size_t i = digits.size(); i-- > 0;)
                {
                    want.push_back(static_cast<char>('0' + digits[i]));
                }
                // An assertion that stops the test, so one wrong digit does not repeat through all
                // remaining rounds.
                ASSERT_EQ(want, TextOf(bytes, 0)) << width;
                // A scale moves the point, nothing else.
                const std::string magnitudeText = negative ? want.substr(1) : want;
                // More than three digits are needed so that at least one is left before the point.
                // Shorter numbers would need a zero put in front, which the table test covers.
                if (magnitudeText.size() > 3)
                {
                    // The point goes three digits from the end: 12345 becomes 12.345.
                    const size_t point = magnitudeText.size() - 3;
                    const std::string scaled = (negative ? "-" : "") + magnitudeText.substr(0, point) + "." +
                                               magnitudeText.substr(point);
                    ASSERT_EQ(scaled, TextOf(bytes, 3)) << width;
                }
            }
        }
    }

    TEST(CODataConverterTest, NumberTextKeepsTenThousandDigitsAndRefusesMore)
    {
        // 2^33216 has 10,000 digits; one byte more, 2^33224, has 10,002, and
        // 255 * 2^33216 (as long as the first) 10,003.
        const auto power = [](cass_byte_t in_top, size_t in_zeros) {
            // The leading zero byte keeps the value positive even when in_top is 0xFF. The value
            // is in_top times 256 to the power in_zeros, so 1 with 4152 zeros is 2^33216.
            std::vector<cass_byte_t> bytes{0x00, in_top};
            bytes.resize(2 + in_zeros, 0x00);
            return bytes;
        };
        EXPECT_EQ(10000u, TextOf(power(0x01, 4152), 0).size());
        // The decimal point is not a digit, so the text is one character longer than the limit of
        // 10,000 and still accepted.
        EXPECT_EQ(10000u, TextOf(power(0x01, 4152), 5000).size() - 1);
        EXPECT_EQ("(none)", TextOf(power(0x01, 4153), 0));
        EXPECT_EQ("(none)", TextOf(power(0xFF, 4152), 0));
        // Scale -1 adds one zero to a number already at the limit, making 10,001 digits.
        EXPECT_EQ("(none)", TextOf(power(0x01, 4152), -1));
        // -2^33216 (0xFF 0x00 ...): negative, as many digits.
        std::vector<cass_byte_t> negative = power(0x01, 4152);
        // Dropping the sign byte and putting 0xFF on top leaves FF followed by 4,152 zero bytes,
        // which is the negative of the same power. The minus sign does not count towards the
        // digits.
        negative.erase(negative.begin());
        negative[0] = 0xFF;
        EXPECT_EQ("-" + TextOf(power(0x01, 4152), 0), TextOf(negative, 0));
        // By their length alone: a text is tried up to 4,153 bytes of the
        // shortest encoding, sign bytes before it not counted.
        const struct
        {
            std::vector<cass_byte_t> m_bytes;
            // True only means that a text is worth trying. The row with 0x7F passes by its length,
            // although its value has more than 10,000 digits. Runs of 4,000 equal sign bytes
            // shrink to one byte and pass, whereas 5,001 zero bytes are refused for their raw
            // length although they only say zero.
            bool m_may;
        } lengths[] = {
            {power(0x01, 4152), true},
            {power(0x7F, 4152), true},
            {power(0x01, 4153), false},
            {std::vector<cass_byte_t>(4000, 0x00), true},
            {std::vector<cass_byte_t>(4000, 0xFF), true},
            {std::vector<cass_byte_t>(5001, 0x00), false},
        };
        for (const auto& length : lengths)
        {
            EXPECT_EQ(length.m_may, CODataConverter::MayHaveNumberText(length.m_bytes.data(), length.m_bytes.size()))
                << length.m_bytes.size();
        }
    }

    TEST(CODataConverterTest, OptionListsKeepTheirOrder)
    {
        // The labels are found by position, so inserting or reordering an entry would give every
        // later position another meaning.
        EXPECT_EQ(quarn_wstring(u"Cloud Secure Connection Bundle"), GetAuthMechanismLabels()[2]);
        EXPECT_EQ(quarn_wstring(u"LOCAL_ONE"), GetTunableConsistencyLabels()[8]);
        // Position and value part here: LOCAL_ONE stands at position 8 but its consistency value
        // is 10, while position 7 still maps to 7. A selected position must therefore go through
        // ConsistencyValueOfLabel.
        EXPECT_EQ(10u, ConsistencyValueOfLabel(8));
        EXPECT_EQ(7u, ConsistencyValueOfLabel(7));
        EXPECT_EQ(quarn_wstring(u"Round Robin"), GetLoadBalancingLabels()[1]);
        EXPECT_EQ(quarn_wstring(u"SQL with CQL fallback"), GetQueryModeLabels()[2]);
        EXPECT_EQ("tuple", CO_CASSANDRA_TYPE_NAMES.back());
        EXPECT_TRUE(GetNullText().IsNull());
    }
}
