// GUID and binary values: the GUID text and structure, hexadecimal text cut
// between whole bytes, and value structures into C BINARY with their
// reserved and unused bytes zeroed.
#include "SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <algorithm>
#include <cctype>
#include <string>
#include "Support/TypedDataWrapper/TDWTime.h"

namespace sql_binary_to_c_test
{
using namespace sql_to_c_test;

// Runs one conversion per ConvertInto call into the shared m_buffer and hands back what was posted
// plus the length left on the target. The 0xEE fill is what the checks rest on: a byte that still
// reads 0xEE was not written. Written() turns the bytes before the first 0xEE into a string, so
// test data must not itself contain 0xEE.
class BinaryToCTest : public ConverterFixture
{
protected:
    // Converts the source bytes of the SQL type into the C type with the
    // octet length; the buffer starts as 0xEE.
    Posted ConvertInto(quarn_int16 in_sqlType, const void* in_bytes, quarn_uint32 in_length, quarn_int16 in_cType,
                       quarn_uint32 in_octetLength, SQLLEN& out_length, bool in_withBuffer = true)
    {
        SqlData& source = MakeSource(in_sqlType, in_bytes, in_length);
        // Refilling here keeps one call's output from passing for the next one's. Without it, the
        // empty result expected after a refused conversion would show the previous text.
        std::memset(m_buffer, 0xEE, sizeof(m_buffer));
        SqlCData& target = MakeTarget(in_cType, in_withBuffer ? m_buffer : nullptr, in_octetLength);
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const Posted posted = Convert(*converter, source, target);
        // The length is read after Convert and is handed out for refused conversions too, because
        // the tests check it in both cases.
        out_length = target.GetConvertedLength();
        return posted;
    }

    std::string Written() const
    {
        quarn_size_t count = 0;
        // The bound is tested before the byte is read, so a completely filled buffer ends the loop
        // at 256.
        while ((count < sizeof(m_buffer)) && (0xEE != m_buffer[count]))
        {
            ++count;
        }
        // Building from a count keeps embedded zeros. A written terminator is therefore part of
        // the result, and expected strings need an explicit length to include it.
        return std::string(reinterpret_cast<const char*>(m_buffer), count);
    }

    // The sixteen bytes all differ, so a swapped or misplaced byte shows up in the comparisons.
    TDWGuid MakeGuid()
    {
        TDWGuid guid;
        const char text[] = "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6";
        guid.Set(text, 36, false);
        return guid;
    }

    unsigned char m_buffer[256];
};

// GUID text is refused rather than cut: 36 characters need 37 bytes with the terminator, and one
// byte less posts OutOfRange(2) and leaves the buffer untouched.
TEST_F(BinaryToCTest, GuidText)
{
    const TDWGuid guid = MakeGuid();
    SQLLEN length = 0;
    EXPECT_EQ(NOTHING, ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_CHAR, 37, length));
    EXPECT_EQ(36, length);
    EXPECT_EQ(std::string("A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6\0", 37), Written());
    EXPECT_EQ(OutOfRange(2), ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_CHAR, 36, length));
    EXPECT_EQ(36, length);
    EXPECT_EQ("", Written());

    // 74 bytes are 37 two-byte code units. The reported 72 leaves out the terminator, which sits
    // in bytes 72 and 73.
    EXPECT_EQ(NOTHING, ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_WCHAR, 74, length));
    EXPECT_EQ(72, length);
    EXPECT_EQ('A', m_buffer[0]);
    EXPECT_EQ(0, m_buffer[1]);
    EXPECT_EQ(0, m_buffer[72]);
    EXPECT_EQ(0, m_buffer[73]);
    EXPECT_EQ(OutOfRange(2), ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_WCHAR, 73, length));

    // A GUID whose valid flag is clear converts all the same.
    TDWGuid unset;
    EXPECT_EQ(NOTHING, ConvertInto(SQL_GUID, &unset, sizeof(unset), SQL_C_CHAR, 64, length));
    EXPECT_EQ(std::string("00000000-0000-0000-0000-000000000000\0", 37), Written());
}

TEST_F(BinaryToCTest, GuidStructureAndBinaryForm)
{
    const TDWGuid guid = MakeGuid();
    SQLLEN length = 0;
    // An octet length of 0 is accepted here, since the structure has a fixed size; the 16 bytes
    // are written regardless.
    EXPECT_EQ(NOTHING, ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_GUID, 0, length));
    EXPECT_EQ(16, length);
    SQLGUID written;
    std::memcpy(&written, m_buffer, 16);
    // Comparing the fields as numbers keeps the check independent of the machine's byte order,
    // unlike the binary form below.
    EXPECT_EQ(0xA1B2C3D4u, written.Data1);
    EXPECT_EQ(0xE5F6, written.Data2);
    EXPECT_EQ(0xC9, written.Data4[0]);

    // As binary: the 16 bytes in the value's own order, as its text reads.
    EXPECT_EQ(NOTHING, ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_BINARY, 64, length));
    EXPECT_EQ(16, length);
    std::string hex;
    for (int i = 0; i < 16; ++i)
    {
        static const char digits[] = "0123456789abcdef";
        hex += digits[m_buffer[i] >> 4];
        hex += digits[m_buffer[i] & 0xF];
    }
    EXPECT_EQ(guid.ToString().size(), 36u);
    std::string text = guid.ToString();
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(text, hex);
    EXPECT_EQ(OutOfRange(2), ConvertInto(SQL_GUID, &guid, sizeof(guid), SQL_C_BINARY, 15, length));
    // The length after this refusal is the 15 bytes offered, not the 16 needed.
    EXPECT_EQ(15, length);
}

TEST_F(BinaryToCTest, HexTextCutsBetweenWholeBytes)
{
    const unsigned char bytes[] = { 0x01, 0xAB };
    struct Case
    {
        // Capacity 4 has room for three digits and a terminator, yet only the pair "01" is
        // written, because half a byte is never shown. Capacity 2 leaves room for no pair, so just
        // the terminator goes out.
        quarn_uint32 capacity;
        std::string written;
        Posted posted;
    } cases[] = {
        { 5, std::string("01AB\0", 5), NOTHING },
        { 4, std::string("01\0", 3), TEXT_CUT },
        { 3, std::string("01\0", 3), TEXT_CUT },
        { 2, std::string("\0", 1), TEXT_CUT },
    };
    for (const Case& c : cases)
    {
        SQLLEN length = 0;
        EXPECT_EQ(c.posted, ConvertInto(SQL_VARBINARY, bytes, 2, SQL_C_CHAR, c.capacity, length)) << c.capacity;
        // The length is that of the uncut text, two digits for each of the two bytes, whatever the
        // capacity.
        EXPECT_EQ(4, length);
        EXPECT_EQ(c.written, Written()) << c.capacity;
    }
    SQLLEN length = 0;
    EXPECT_EQ(NOTHING, ConvertInto(SQL_BINARY, bytes, 0, SQL_C_CHAR, 1, length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(std::string("\0", 1), Written());

    EXPECT_EQ(NOTHING, ConvertInto(SQL_LONGVARBINARY, bytes, 2, SQL_C_WCHAR, 10, length));
    EXPECT_EQ(8, length);
    // The literal is split so that \0 followed by the digit 1 is not read as the octal escape \01.
    EXPECT_EQ(0, std::memcmp(m_buffer, "0\0" "1\0" "A\0" "B\0\0\0", 10));
    EXPECT_EQ(TEXT_CUT, ConvertInto(SQL_LONGVARBINARY, bytes, 2, SQL_C_WCHAR, 8, length));
    EXPECT_EQ(8, length);
    EXPECT_EQ(0, std::memcmp(m_buffer, "0\0" "1\0\0\0", 6));

    // Raw bytes into C BINARY.
    const char ten[] = "0123456789";
    // Binary data has no terminator, so all four bytes carry data, while the length still reports
    // the ten available.
    EXPECT_EQ(TEXT_CUT, ConvertInto(SQL_VARBINARY, ten, 10, SQL_C_BINARY, 4, length));
    EXPECT_EQ(10, length);
    EXPECT_EQ("0123", Written());
}

TEST_F(BinaryToCTest, ValueStructuresHideTheirReservedBytes)
{
    // A value whose unused words and padding hold garbage.
    TDWExactNumericType value("12.5", 4, false);
    unsigned char raw[sizeof(TDWExactNumericType)];
    std::memcpy(raw, &value, sizeof(raw));
    // Offsets 12 to 59 are dirtied. The value 12.5 lies outside them, which is why the copy below
    // can still equal the clean value.
    for (quarn_size_t i = 8; i < 56; ++i)
    {
        raw[4 + i] = 0x5A;
    }
    raw[sizeof(raw) - 1] = 0x5A;
    TDWExactNumericType dirty;
    std::memcpy(static_cast<void*>(&dirty), raw, sizeof(raw));
    SQLLEN length = 0;
    EXPECT_EQ(NOTHING, ConvertInto(SQL_NUMERIC, &dirty, sizeof(dirty), SQL_C_BINARY, 68, length));
    EXPECT_EQ(68, length);
    TDWExactNumericType copy;
    std::memcpy(static_cast<void*>(&copy), m_buffer, 68);
    EXPECT_TRUE(copy == value);
    EXPECT_EQ(0, m_buffer[67]);
    EXPECT_EQ(0, m_buffer[4 + 8]);
    EXPECT_EQ(OutOfRange(2), ConvertInto(SQL_DECIMAL, &dirty, sizeof(dirty), SQL_C_BINARY, 67, length));
    EXPECT_EQ(67, length);

    TDWTime time;
    time.Hour = 13;
    time.Minute = 5;
    time.Second = 9;
    time.Fraction = 500000000;
    EXPECT_EQ(NOTHING, ConvertInto(SQL_TYPE_TIME, &time, sizeof(time), SQL_C_BINARY, 100, length));
    EXPECT_EQ(10, length);
    quarn_uint32 fraction = 0;
    // The fraction starts at offset 6, directly behind hour, minute and second, which makes ten
    // bytes in total. Byte 10 must keep its fill although the target offers 100.
    std::memcpy(&fraction, m_buffer + 6, 4);
    EXPECT_EQ(500000000u, fraction);
    EXPECT_EQ(13, m_buffer[0]);
    EXPECT_EQ(0xEE, m_buffer[10]);
}
}
