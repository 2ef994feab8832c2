// C BINARY into SQL values: raw bytes into character and binary columns
// within the column (times the code-unit width), and value images of exactly
// their size into every other column, TIME packed; crafted images that are
// no value (a BIT of 2, a month of 13, an exact number with too many words
// or a stray flag, an interval sign of 2) are refused and store nothing.
#include "CToSqlTestSupport.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqltypes.h>

#include <bit>
#include <cmath>
#include <cstddef>

namespace c_to_sql_test
{
const Posted BAD_DATETIME{ "InvalidDatetimeFormat", 2 };

class CToSqlBinaryTest : public CToSqlFixture
{
protected:
    template <typename T>
    static std::string Image(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }

    // The image of a valid value after in_edit broke it (the constructors
    // refuse invalid fields).
    template <typename T, typename Edit>
    static std::string Crafted(T in_value, Edit in_edit)
    {
        in_edit(in_value);
        return Image(in_value);
    }

    // Converts the bytes into a target whose buffer held 0xEE bytes; checks
    // that a refused value left the buffer as it was.
    Posted ConvertBytes(const std::string& in_bytes, SqlData& io_target, quarn_uint32 in_size)
    {
        io_target.SetLength(in_size);
        std::memset(io_target.GetBuffer(), 0xEE, in_size);
        SqlCData& source = MakeSource(SQL_C_BINARY, in_bytes.data(), static_cast<quarn_int32>(in_bytes.size()));
        const Posted posted = Convert(source, io_target);
        if (NOTHING != posted)
        {
            EXPECT_EQ(std::string(in_size, '\xee'), std::string(static_cast<const char*>(io_target.GetBuffer()), in_size))
                << posted << ": nothing stored";
        }
        return posted;
    }
};

TEST_F(CToSqlBinaryTest, BytesIntoCharacterAndBinaryColumns)
{
    const std::string ten = "0123456789";
    // type, column size, encoding, bytes, result
    const std::vector<std::tuple<int, quarn_uint32, EncodingType, std::string, Posted>> cases = {
        { TDW_SQL_BINARY, 10, ENC_INVALID, ten, NOTHING },
        { TDW_SQL_BINARY, 9, ENC_INVALID, ten, TEXT_CUT_ERROR },
        { TDW_SQL_VARBINARY, 0, ENC_INVALID, std::string(5000, 'x'), NOTHING },
        { TDW_SQL_LONGVARBINARY, 4, ENC_INVALID, "", NOTHING },
        { TDW_SQL_VARBINARY, 4, ENC_INVALID, std::string("\xca\xfe\xba\xbe", 4), NOTHING },
        { TDW_SQL_WCHAR, 5, ENC_UTF16_LE, ten, NOTHING },
        { TDW_SQL_WCHAR, 5, ENC_UTF16_LE, ten + "x", TEXT_CUT_ERROR },
        { TDW_SQL_WVARCHAR, 5, ENC_UTF16_LE, "1234567", NOTHING },
        { TDW_SQL_VARCHAR, 3, ENC_INVALID, "abc", NOTHING },
        { TDW_SQL_VARCHAR, 3, ENC_INVALID, "abcd", TEXT_CUT_ERROR },
    };
    for (const auto& [sqlType, columnSize, encoding, bytes, posted] : cases)
    {
        SqlData& target = MakeTarget(sqlType, columnSize, encoding);
        SqlCData& source = MakeSource(SQL_C_BINARY, bytes.data(), static_cast<quarn_int32>(bytes.size()));
        EXPECT_EQ(posted, Convert(source, target)) << sqlType << " of " << columnSize << ": " << bytes.size();
        if (NOTHING == posted)
        {
            EXPECT_EQ(bytes, TextOf(target)) << sqlType;
        }
    }
}

TEST_F(CToSqlBinaryTest, FixedImagesOfExactlyTheirSize)
{
    SqlData& integer = MakeTarget(TDW_SQL_SINTEGER);
    EXPECT_EQ(NOTHING, ConvertBytes(std::string("\x01\x02\x03\x04", 4), integer, 4));
    EXPECT_EQ(0x04030201, ValueOf<quarn_int32>(integer));
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes("\x01\x02\x03", integer, 4));
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes("\x01\x02\x03\x04\x05", integer, 4));

    SqlData& dbl = MakeTarget(TDW_SQL_DOUBLE);
    const quarn_uint64 nanBits = 0x7FF8000000000001ull;
    EXPECT_EQ(NOTHING, ConvertBytes(Image(nanBits), dbl, 8));
    EXPECT_EQ(nanBits, std::bit_cast<quarn_uint64>(ValueOf<quarn_double64>(dbl)));

    // TIME comes packed in 10 bytes; the two bytes before the fraction are zero.
    SqlData& time = MakeTarget(TDW_SQL_TYPE_TIME);
    const std::string packed("\x0a\x00\x0b\x00\x0c\x00\x40\xe2\x01\x00", 10);
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(packed + "xx", time, 12));
    EXPECT_EQ(NOTHING, ConvertBytes(packed, time, 12));
    const TDWTime stored = ValueOf<TDWTime>(time);
    EXPECT_EQ(10, stored.Hour);
    EXPECT_EQ(11, stored.Minute);
    EXPECT_EQ(12, stored.Second);
    EXPECT_EQ(123456u, stored.Fraction);
    EXPECT_EQ(std::string(2, '\0'), std::string(static_cast<const char*>(time.GetBuffer()) + 6, 2));

    SqlData& numeric = MakeTarget(TDW_SQL_NUMERIC);
    numeric.GetMetadata()->SetPrecision(10);
    const TDWExactNumericType value("-123.45", 7, true);
    EXPECT_EQ(NOTHING, ConvertBytes(Image(value), numeric, 68));
    EXPECT_EQ(value, ValueOf<TDWExactNumericType>(numeric));

    SqlData& guid = MakeTarget(TDW_SQL_GUID);
    const TDWGuid id("00112233-4455-6677-8899-AABBCCDDEEFF", true);
    EXPECT_EQ(NOTHING, ConvertBytes(Image(id), guid, 20));
    EXPECT_TRUE(ValueOf<TDWGuid>(guid).IsValid());
    EXPECT_EQ(0x00112233u, ValueOf<TDWGuid>(guid).Data1);

    SqlData& interval = MakeTarget(TDW_SQL_INTERVAL_YEAR_TO_MONTH);
    EXPECT_EQ(NOTHING, ConvertBytes(Image(TDWYearMonthInterval(3, 11, true)), interval, 12));
    EXPECT_EQ(11u, ValueOf<TDWYearMonthInterval>(interval).Month);
    EXPECT_TRUE(ValueOf<TDWYearMonthInterval>(interval).IsNegative);
}

// The forms an application knows, sent as C BINARY, used to be refused for
// their size (22003): 16 bytes become a valid GUID, taken in the value's own
// order (as a GUID read as C BINARY gives them), the 19-byte
// SQL_NUMERIC_STRUCT the exact number it holds, at its own scale and within
// the column's precision. Other sizes stay refused.
TEST_F(CToSqlBinaryTest, OdbcStructuresOfGuidAndNumeric)
{
    SqlData& guid = MakeTarget(TDW_SQL_GUID);
    const std::string ordered("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16);
    EXPECT_EQ(NOTHING, ConvertBytes(ordered, guid, 20));
    EXPECT_TRUE(ValueOf<TDWGuid>(guid).IsValid());
    EXPECT_EQ(TDWGuid("00112233-4455-6677-8899-AABBCCDDEEFF", true).ToString(), ValueOf<TDWGuid>(guid).ToString());
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(ordered.substr(0, 15), guid, 20));

    // -123.45: magnitude 12345 (0x3039) little-endian, scale 2, sign 0.
    SQL_NUMERIC_STRUCT numericStruct{};
    numericStruct.precision = 5;
    numericStruct.scale = 2;
    numericStruct.sign = 0;
    numericStruct.val[0] = 0x39;
    numericStruct.val[1] = 0x30;
    for (const int sqlType : { TDW_SQL_NUMERIC, TDW_SQL_DECIMAL })
    {
        SqlData& exact = MakeTarget(sqlType);
        exact.GetMetadata()->SetPrecision(10);
        exact.GetMetadata()->SetScale(2);
        ASSERT_EQ(19u, sizeof(numericStruct));
        EXPECT_EQ(NOTHING, ConvertBytes(Image(numericStruct), exact, 68)) << sqlType;
        const TDWExactNumericType stored = ValueOf<TDWExactNumericType>(exact);
        EXPECT_EQ(TDWExactNumericType("-123.45", 7, true), stored) << sqlType;
        EXPECT_EQ(2, stored.GetScale()) << sqlType;
        exact.GetMetadata()->SetPrecision(4);
        EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), ConvertBytes(Image(numericStruct), exact, 68)) << sqlType;
    }
}

// Images that are no value of their type used to reach the engine as they
// came: an invalid bool, a month of 13, a numeric magnitude beyond its words.
TEST_F(CToSqlBinaryTest, CraftedImagesAreRefused)
{
    SqlData& bit = MakeTarget(TDW_SQL_BIT);
    EXPECT_EQ(NOTHING, ConvertBytes("\x01", bit, 1));
    EXPECT_EQ(1, ValueOf<quarn_uint8>(bit));
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes("\x02", bit, 1));

    SqlData& date = MakeTarget(TDW_SQL_TYPE_DATE);
    EXPECT_EQ(NOTHING, ConvertBytes(Image(TDWDate(2024, 2, 29)), date, 6));
    EXPECT_EQ(BAD_DATETIME, ConvertBytes(Crafted(TDWDate(2024, 1, 1), [](TDWDate& d) { d.Month = 13; }), date, 6));
    EXPECT_EQ(BAD_DATETIME, ConvertBytes(Crafted(TDWDate(2023, 2, 28), [](TDWDate& d) { d.Day = 29; }), date, 6));

    SqlData& time = MakeTarget(TDW_SQL_TYPE_TIME);
    EXPECT_EQ(BAD_DATETIME, ConvertBytes(std::string("\x19\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10), time, 12));

    SqlData& stamp = MakeTarget(TDW_SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(BAD_DATETIME, ConvertBytes(Crafted(TDWTimestamp(2024, 1, 1, 0, 0, 0, 0), [](TDWTimestamp& t) { t.Day = 32; }), stamp, 16));
    EXPECT_EQ(BAD_DATETIME, ConvertBytes(Crafted(TDWTimestamp(2024, 1, 1, 0, 0, 0, 0), [](TDWTimestamp& t) { t.Fraction = 1000000000; }), stamp, 16));

    SqlData& hourMinute = MakeTarget(TDW_SQL_INTERVAL_HOUR_TO_MINUTE);
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), ConvertBytes(Crafted(TDWHourMinuteInterval(1, 2, false), [](TDWHourMinuteInterval& v) { v.Minute = 60; }), hourMinute, 12));
    std::string badSign = Image(TDWHourMinuteInterval(1, 2, false));
    badSign[offsetof(TDWHourMinuteInterval, IsNegative)] = 2;
    EXPECT_EQ(FieldOverflow(CONV_INFO_NOT_APPLICABLE), ConvertBytes(badSign, hourMinute, 12));
    SqlData& day = MakeTarget(TDW_SQL_INTERVAL_DAY);
    EXPECT_EQ(FieldOverflow(CONV_INFO_BELOW), ConvertBytes(Crafted(TDWSingleFieldInterval(1, true), [](TDWSingleFieldInterval& v) { v.Value = 1000000000; }), day, 8));

    SqlData& guid = MakeTarget(TDW_SQL_GUID);
    std::string badFlag = Image(TDWGuid("00112233-4455-6677-8899-AABBCCDDEEFF", true));
    badFlag[16] = 7;
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(badFlag, guid, 20));

    // The exact image: word count at byte 60 (after the exponent and the 14
    // words), sign at 64, the invalid flag at 65.
    const std::string good = Image(TDWExactNumericType("123456789012", 12, true));
    for (const int sqlType : { TDW_SQL_NUMERIC, TDW_SQL_DECIMAL })
    {
        SqlData& exact = MakeTarget(sqlType);
        exact.GetMetadata()->SetPrecision(38);
        EXPECT_EQ(NOTHING, ConvertBytes(good, exact, 68));
        std::string tooManyWords = good;
        tooManyWords[60] = 15;
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(tooManyWords, exact, 68)) << sqlType;
        std::string strayWord = good;
        strayWord[4 + 4 * 13] = 1;
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(strayWord, exact, 68)) << sqlType;
        std::string badSignByte = good;
        badSignByte[64] = 0;
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(badSignByte, exact, 68)) << sqlType;
        std::string invalidFlag = good;
        invalidFlag[65] = 1;
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), ConvertBytes(invalidFlag, exact, 68)) << sqlType;
        exact.GetMetadata()->SetPrecision(10);
        EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), ConvertBytes(good, exact, 68)) << sqlType;
    }
}
}
