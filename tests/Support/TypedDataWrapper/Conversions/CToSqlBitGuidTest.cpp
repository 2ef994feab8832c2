// C BIT and C GUID into SQL values: a truth value into every target, a
// byte above 1 refused everywhere, NUMERIC and the intervals with their
// precision checks; the GUID's text narrow and wide in columns of every
// width, and the GUID value itself.
#include "CToSqlTestSupport.h"

#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace c_to_sql_test
{
// Runs one-byte truth values and a fixed 16-byte GUID through the C-to-SQL conversion and checks
// both what is posted and what the target then holds. A helper builds the C source, the test
// builds the target, and Convert returns the posted result, NOTHING on success. Successful targets
// are read back with ValueOf or TextOf. Where a refusal must leave the target alone, the test
// makes it with Marked and asks Untouched afterwards, so those two calls belong together.
class CToSqlBitGuidTest : public CToSqlFixture
{
protected:
    // Takes a raw byte instead of a bool, so the tests can also send values such as 2 or 255 that
    // are no truth value.
    SqlCData& Bit(quarn_uint8 in_value) { return MakeSource(SQL_C_BIT, &in_value, sizeof(in_value)); }

    // The GUID is the same on each call; only the length reported with it varies, which lets a
    // test show whether that length matters.
    SqlCData& Guid(quarn_int32 in_length = sizeof(QuarnGuid))
    {
        // Data1 1A2B3C4D, Data2 5E6F, Data3 7A8B, Data4 9C AD BE CF D0 E1 F2 A3.
        const QuarnGuid guid{ 0x1A2B3C4D, 0x5E6F, 0x7A8B, { 0x9C, 0xAD, 0xBE, 0xCF, 0xD0, 0xE1, 0xF2, 0xA3 } };
        SqlCData& source = MakeSource(SQL_C_GUID, &guid, sizeof(guid));
        // Replaces the length given to MakeSource, so 0 or 100 can be reported for the same
        // 16-byte structure.
        source.SetDataLength(in_length);
        return source;
    }
};

TEST_F(CToSqlBitGuidTest, TruthValuesIntoEveryTarget)
{
    for (const quarn_uint8 bit : { quarn_uint8{ 0 }, quarn_uint8{ 1 } })
    {
        // The expected text is one character, '0' + 1 giving "1"; column size 1 below is therefore
        // the tightest that fits.
        const std::string digit(1, static_cast<char>('0' + bit));
        for (const int sqlType : { TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR })
        {
            SqlData& text = MakeTarget(sqlType, 1);
            EXPECT_EQ(NOTHING, Convert(Bit(bit), text));
            EXPECT_EQ(digit, TextOf(text));
        }
        SqlData& little = MakeTarget(TDW_SQL_WCHAR, 1, ENC_UTF16_LE);
        EXPECT_EQ(NOTHING, Convert(Bit(bit), little));
        // In UTF-16 the digit "1" is the bytes 31 00 little-endian and 00 31 big-endian; the two
        // wide targets cover both orders.
        EXPECT_EQ(Units(digit, 2, false), TextOf(little));
        SqlData& big = MakeTarget(TDW_SQL_WVARCHAR, 5, ENC_UTF16_BE);
        EXPECT_EQ(NOTHING, Convert(Bit(bit), big));
        EXPECT_EQ(Units(digit, 2, true), TextOf(big));

        SqlData& target = MakeTarget(TDW_SQL_BIT);
        EXPECT_EQ(NOTHING, Convert(Bit(bit), target));
        EXPECT_EQ(bit, ValueOf<quarn_uint8>(target));

        // Only the type of in_zero is used: it decides how the buffer is read and which length is
        // expected, so a wrong type in a call below fails the length check or misreads the value.
        const auto expectInteger = [&](int in_sqlType, auto in_zero) {
            SqlData& integer = MakeTarget(in_sqlType);
            EXPECT_EQ(NOTHING, Convert(Bit(bit), integer)) << in_sqlType;
            EXPECT_EQ(static_cast<decltype(in_zero)>(bit), ValueOf<decltype(in_zero)>(integer)) << in_sqlType;
            EXPECT_EQ(sizeof(in_zero), integer.GetLength()) << in_sqlType;
        };
        expectInteger(TDW_SQL_STINYINT, quarn_int8{});
        expectInteger(TDW_SQL_UTINYINT, quarn_uint8{});
        expectInteger(TDW_SQL_SSMALLINT, quarn_int16{});
        expectInteger(TDW_SQL_USMALLINT, quarn_uint16{});
        expectInteger(TDW_SQL_SINTEGER, quarn_int32{});
        expectInteger(TDW_SQL_UINTEGER, quarn_uint32{});
        expectInteger(TDW_SQL_SBIGINT, quarn_int64{});
        expectInteger(TDW_SQL_UBIGINT, quarn_uint64{});
        expectInteger(TDW_SQL_REAL, quarn_double32{});
        // FLOAT is stored as a 64-bit double just like DOUBLE; only REAL uses the 32-bit type.
        expectInteger(TDW_SQL_FLOAT, quarn_double64{});
        expectInteger(TDW_SQL_DOUBLE, quarn_double64{});

        // The truth value becomes the interval's single or leading field, positive and, for
        // seconds, with a zero fraction.
        SqlData& day = MakeTarget(TDW_SQL_INTERVAL_DAY, 2);
        EXPECT_EQ(NOTHING, Convert(Bit(bit), day));
        EXPECT_EQ(bit, ValueOf<TDWSingleFieldInterval>(day).Value);
        EXPECT_FALSE(ValueOf<TDWSingleFieldInterval>(day).IsNegative);
        SqlData& second = MakeTarget(TDW_SQL_INTERVAL_SECOND, 2);
        EXPECT_EQ(NOTHING, Convert(Bit(bit), second));
        EXPECT_EQ(bit, ValueOf<TDWSecondInterval>(second).Second);
        EXPECT_EQ(0u, ValueOf<TDWSecondInterval>(second).Fraction);
    }
}

TEST_F(CToSqlBitGuidTest, ExactTargetsKeepTheValueAndIntervalsApplyTheirPrecision)
{
    // The bound precision describes the parameter: 1 into NUMERIC(1,1) is 1,
    // and the column it is written into decides whether it holds it.
    SqlData& tenths = Marked(TDW_SQL_NUMERIC);
    tenths.GetMetadata()->SetPrecision(1);
    tenths.GetMetadata()->SetScale(1);
    EXPECT_EQ(NOTHING, Convert(Bit(1), tenths));
    EXPECT_TRUE(ValueOf<TDWExactNumericType>(tenths) == 1);
    // Zero goes into the same target, so it must replace the 1 without a post.
    EXPECT_EQ(NOTHING, Convert(Bit(0), tenths));

    SqlData& decimal = MakeTarget(TDW_SQL_DECIMAL);
    decimal.GetMetadata()->SetPrecision(5);
    decimal.GetMetadata()->SetScale(2);
    EXPECT_EQ(NOTHING, Convert(Bit(1), decimal));
    // The bound scale describes the value; it does not pad it.
    const TDWExactNumericType stored = ValueOf<TDWExactNumericType>(decimal);
    // A value padded to the bound scale would be 1.00 and report 2 here.
    EXPECT_EQ(0, stored.GetScale());
    EXPECT_TRUE(stored == 1);

    // A leading precision of 0 leaves no digit for the 1, so the interval field overflows.
    SqlData& noDigits = Marked(TDW_SQL_INTERVAL_HOUR, 0);
    EXPECT_EQ(FieldOverflow(CONV_INFO_ABOVE), Convert(Bit(1), noDigits));
    EXPECT_TRUE(Untouched(noDigits));
}

TEST_F(CToSqlBitGuidTest, AByteAboveOneIsNoTruthValue)
{
    // 2 was once copied into BIT, 200 became -56 in STINYINT.
    for (const quarn_uint8 byte : { quarn_uint8{ 2 }, quarn_uint8{ 200 }, quarn_uint8{ 255 } })
    {
        for (const int sqlType : { TDW_SQL_CHAR, TDW_SQL_WVARCHAR, TDW_SQL_BIT, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL,
                                   TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SINTEGER, TDW_SQL_UBIGINT,
                                   TDW_SQL_REAL, TDW_SQL_DOUBLE, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_SECOND })
        {
            // Nine digits for the intervals and ten for the rest leave ample room even for 255, so
            // a refusal comes from the byte itself and not from a narrow target.
            SqlData& target = Marked(sqlType, (TDW_SQL_INTERVAL_DAY == sqlType) ||
                                                      (TDW_SQL_INTERVAL_SECOND == sqlType)
                                                  ? 9
                                                  : 10,
                                     (TDW_SQL_WVARCHAR == sqlType) ? ENC_UTF16_LE : ENC_INVALID);
            // Interval targets post the same out-of-range result as the others, not the field
            // overflow that a lack of digits gives. The int{ } makes the byte print as a number
            // rather than a character.
            EXPECT_EQ(OutOfRange(CONV_INFO_ABOVE), Convert(Bit(byte), target)) << int{ byte } << " into " << sqlType;
            EXPECT_TRUE(Untouched(target)) << int{ byte } << " into " << sqlType << ": nothing written";
        }
    }
}

TEST_F(CToSqlBitGuidTest, GuidTextInNarrowColumns)
{
    // Data1 to Data3 print as numbers, the first two bytes of Data4 form the fourth group and the
    // other six the last: 32 digits and 4 hyphens, 36 characters.
    const std::string text = "1A2B3C4D-5E6F-7A8B-9CAD-BECFD0E1F2A3";
    for (const auto& [sqlType, columnSize] : std::vector<std::pair<int, quarn_uint32>>{
             { TDW_SQL_CHAR, 36 }, { TDW_SQL_VARCHAR, 100 }, { TDW_SQL_LONGVARCHAR, 1000 } })
    {
        // The reported source length has no influence: 0, 16 and 100 all give the full text.
        for (const quarn_int32 sourceLength : { 0, 16, 100 })
        {
            SqlData& target = MakeTarget(sqlType, columnSize);
            EXPECT_EQ(NOTHING, Convert(Guid(sourceLength), target)) << columnSize;
            EXPECT_EQ(text, TextOf(target)) << columnSize;
            EXPECT_EQ(36, target.GetConvertedLength()) << columnSize;
        }
    }
    // Text that does not fit is refused whole, not cut, even when just one character is lacking as
    // in the column of 35.
    for (const auto& [sqlType, columnSize] : std::vector<std::pair<int, quarn_uint32>>{
             { TDW_SQL_CHAR, 35 }, { TDW_SQL_VARCHAR, 10 }, { TDW_SQL_VARCHAR, 0 } })
    {
        SqlData& target = Marked(sqlType, columnSize);
        EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Guid(), target)) << columnSize;
        EXPECT_TRUE(Untouched(target)) << columnSize << ": nothing written";
        // After the refusal the converted length equals the column size, 35, 10 or 0, and not the
        // 36 the text needs.
        EXPECT_EQ(static_cast<quarn_int32>(columnSize), target.GetConvertedLength()) << columnSize;
    }
}

TEST_F(CToSqlBitGuidTest, GuidTextInWideColumns)
{
    const std::string text = "1A2B3C4D-5E6F-7A8B-9CAD-BECFD0E1F2A3";
    // Each entry gives the encoding, its bytes per character for this ASCII text, and whether the
    // high byte comes first.
    const std::vector<std::tuple<EncodingType, int, bool>> encodings = {
        { ENC_UTF16_LE, 2, false }, { ENC_UTF16_BE, 2, true }, { ENC_UTF32_LE, 4, false },
        { ENC_UTF32_BE, 4, true }, { ENC_UTF8, 1, false } };
    for (const auto& [encoding, width, bigEndian] : encodings)
    {
        SqlData& target = MakeTarget(TDW_SQL_WVARCHAR, 36, encoding);
        EXPECT_EQ(NOTHING, Convert(Guid(), target)) << encoding;
        EXPECT_EQ(Units(text, width, bigEndian), TextOf(target)) << encoding;
        // The converted length counts bytes, not characters: 72 for UTF-16, 144 for UTF-32 and 36
        // for UTF-8, all from a column of 36.
        EXPECT_EQ(36 * width, target.GetConvertedLength()) << encoding;
    }
    // A wide column is measured in characters like a narrow one.
    SqlData& tooShort = Marked(TDW_SQL_WCHAR, 10, ENC_UTF16_LE);
    EXPECT_EQ(OutOfRange(CONV_INFO_NOT_APPLICABLE), Convert(Guid(), tooShort));
    EXPECT_TRUE(Untouched(tooShort));
}

TEST_F(CToSqlBitGuidTest, GuidValueUnchanged)
{
    SqlData& target = MakeTarget(TDW_SQL_GUID);
    // A reported length of 0 still converts the whole structure.
    EXPECT_EQ(NOTHING, Convert(Guid(0), target));
    const TDWGuid stored = ValueOf<TDWGuid>(target);
    // TDWGuid carries a validity flag behind the 16 GUID bytes, which the C structure lacks, so
    // the conversion has to set it.
    EXPECT_TRUE(stored.IsValid());
    EXPECT_EQ(0x1A2B3C4Du, stored.Data1);
    EXPECT_EQ(0x5E6F, stored.Data2);
    EXPECT_EQ(0x7A8B, stored.Data3);
    const quarn_uint8 data4[8] = { 0x9C, 0xAD, 0xBE, 0xCF, 0xD0, 0xE1, 0xF2, 0xA3 };
    // Data4 is a plain byte array and must arrive in the same order.
    EXPECT_EQ(0, std::memcmp(data4, stored.Data4, sizeof(data4)));
    // Both lengths are those of TDWGuid with its flag, so they exceed the 16 bytes of the source.
    EXPECT_EQ(sizeof(TDWGuid), target.GetLength());
    EXPECT_EQ(static_cast<quarn_int32>(sizeof(TDWGuid)), target.GetConvertedLength());
}
}
