// REAL, FLOAT and DOUBLE into text: the digits of each precision, the
// three-digit exponent, the special values, the cut of a text that a target
// cannot hold whole, and the application entry with its terminator.
#include "SqlToSqlTestSupport.h"

#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include <cmath>
#include <limits>

namespace approx_num_to_char_cvt_test
{
using namespace sql_to_sql_test;

// A character value whose buffer never grows beyond its capacity, as a
// value kind supplied by a host may behave.
class LimitedText final : public SqlData
{
public:
    // The base is given length 0 and the data offset is then pointed at m_bytes, so the object
    // carries its own storage. in_capacity has to stay within the 64 bytes of that array, since
    // SetLength clamps to the capacity alone.
    LimitedText(SqlTypeMetadata* in_metadata, quarn_uint32 in_capacity) : SqlData(in_metadata, 0), m_capacity(in_capacity)
    {
        SetDataOffset(&m_bytes);
    }
    void* GetBuffer() override { return m_bytes; }
    // A request above the capacity is cut without an error, so a converter learns what it was
    // granted only by reading the length back: asked for 9 with a capacity of 6, the length
    // becomes 6.
    void SetLength(quarn_uint32 in_length) override { m_length = (in_length < m_capacity) ? in_length : m_capacity; }

private:
    quarn_uint32 m_capacity;
    char m_bytes[64] = {};
};

class ApproxNumToCharCvtTest : public SqlToSqlFixture
{
protected:
    // The width of T picks the source type: a four-byte argument is stored as REAL, a wider one as
    // DOUBLE, so 1.5f and 1.5 test different sources. The length must equal the converted length,
    // so a terminator left inside the length would fail here.
    template <typename T>
    std::string TextOf(T in_value, int in_target = TDW_SQL_VARCHAR)
    {
        SqlData& source = MakeFixed((sizeof(T) == 4) ? TDW_SQL_REAL : TDW_SQL_DOUBLE, in_value);
        SqlData& target = MakeValue(in_target);
        EXPECT_EQ(NOTHING, Convert(source, target)) << in_value;
        EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
        return BytesOf(target);
    }

    // Converts into a target that grants at most in_capacity bytes.
    Posted IntoLimited(quarn_double64 in_value, quarn_uint32 in_capacity, std::string& out_text,
                       EncodingType in_encoding = ENC_UTF8)
    {
        SqlData& source = MakeFixed(TDW_SQL_DOUBLE, in_value);
        // The model only lends its metadata to the limited target and is never converted into.
        SqlData& model = MakeValue((ENC_UTF8 == in_encoding) ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR, in_encoding);
        LimitedText target(model.GetMetadata(), in_capacity);
        const Posted posted = Convert(source, target);
        // The target is local, so its bytes are copied out before it goes. They are copied after a
        // refusal too, where callers look only at the posted result.
        out_text = BytesOf(target);
        return posted;
    }
};

TEST_F(ApproxNumToCharCvtTest, DigitsOfEachPrecision)
{
    struct Case
    {
        quarn_double64 value;
        const char* real;
        const char* dbl;
    };
    // The value is narrowed to single precision for the first text: 123456789 becomes 123456792 as
    // a REAL, whose eight significant digits, padded with a zero, read 123456790. The sign of a
    // negative zero is dropped.
    const Case cases[] = {
        { 1.0, "1", "1" },
        { 0.1, "0.1", "0.1" },
        { -1.5, "-1.5", "-1.5" },
        { 1.0 / 3.0, "0.33333334", "0.3333333333333333" },
        { 123456789.0, "123456790", "123456789" },
        { 12345678.9, "12345679", "12345678.9" },
        { 1234567.5, "1234567.5", "1234567.5" },
        { 1.0078125, "1.0078125", "1.0078125" },
        { 1.0234375, "1.0234375", "1.0234375" },
        { 0.000123456789, "0.00012345679", "0.000123456789" },
        { 1e-7, "0.0000001", "0.0000001" },
        { 1.5e-15, "1.5e-015", "0.0000000000000015" },
        { 1e-16, "1e-016", "1e-016" },
        { 2147483647.0, "2.1474836e+009", "2147483647" },
        { 3e9, "3e+009", "3000000000" },
        { 1e15, "1e+015", "1e+015" },
        { 1e21, "1e+021", "1e+021" },
        { -0.0, "0", "0" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.real, TextOf(static_cast<quarn_double32>(c.value))) << c.value;
        EXPECT_EQ(c.dbl, TextOf(c.value)) << c.value;
    }
    EXPECT_EQ("3.4028235e+038", TextOf(std::numeric_limits<quarn_double32>::max()));
    EXPECT_EQ("1.7976931348623157e+308", TextOf(std::numeric_limits<quarn_double64>::max()));
    EXPECT_EQ("1e+100", TextOf(1e100));
    // This value lies just under 1e-7, which the table above expects in fixed notation, so the
    // pair pins where a REAL changes to an exponent.
    EXPECT_EQ("9.999999e-008", TextOf(9.999999e-8f));
}

TEST_F(ApproxNumToCharCvtTest, SpecialValuesInBothTargetKinds)
{
    EXPECT_EQ("NaN", TextOf(std::nan("")));
    EXPECT_EQ("INFINITY", TextOf(std::numeric_limits<quarn_double32>::infinity()));
    EXPECT_EQ("-INFINITY", TextOf(-std::numeric_limits<quarn_double64>::infinity()));
    // The length is passed explicitly because a string built from the bare literal would end at
    // the first zero byte: nine characters of two bytes make 18.
    EXPECT_EQ(std::string("-\0I\0N\0F\0I\0N\0I\0T\0Y\0", 18),
              TextOf(-std::numeric_limits<quarn_double64>::infinity(), TDW_SQL_WVARCHAR));
    // The literal is split before the 5 because \05 would be read as one octal escape.
    EXPECT_EQ(std::string("1\0.\0" "5\0", 6), TextOf(1.5f, TDW_SQL_WCHAR));
}

TEST_F(ApproxNumToCharCvtTest, ATextThatDoesNotFitLosesFractionDigitsOnly)
{
    std::string text;
    // Each target is granted one byte less than it asks for the writer's
    // terminator, so the room for characters is the capacity less one.
    EXPECT_EQ(FractionCut(1), IntoLimited(123.456, 6, text));
    EXPECT_EQ("123.4", text);
    // Room for three characters ends right before the point, and the point goes with the fraction:
    // "123", not "123.".
    EXPECT_EQ(FractionCut(1), IntoLimited(123.456, 4, text));
    EXPECT_EQ("123", text);
    // Two characters cannot hold the three digits before the point, so the value is refused
    // instead of cut.
    EXPECT_EQ(OutOfRange(2), IntoLimited(123.456, 3, text));
    // Cutting a negative number moves it up, from -1.5 to -1, hence 0 where the positive cuts post
    // 1.
    EXPECT_EQ(FractionCut(0), IntoLimited(-1.5, 3, text));
    EXPECT_EQ("-1", text);
    // The exponent is kept whole: 1.5e+009 never becomes 1.5e.
    EXPECT_EQ(FractionCut(1), IntoLimited(1.5e15, 8, text));
    // Seven characters are free and "1.5e+015" needs eight. Dropping only the 5 would leave a bare
    // point before the exponent, so the point goes too.
    EXPECT_EQ("1e+015", text);
    EXPECT_EQ(OutOfRange(2), IntoLimited(1.5e15, 5, text));
    EXPECT_EQ(OutOfRange(2), IntoLimited(std::numeric_limits<quarn_double64>::infinity(), 8, text));
    // Wide: the digits before the point in code units.
    EXPECT_EQ(FractionCut(1), IntoLimited(123.456, 8, text, ENC_UTF16_LE));
    // Eight bytes are four code units, three of them free for characters. The seven bytes below
    // hold three whole units, which leaves two, too few for "123".
    EXPECT_EQ(std::string("1\0" "2\0" "3\0", 6), text);
    EXPECT_EQ(OutOfRange(2), IntoLimited(123.456, 7, text, ENC_UTF16_LE));
}

TEST_F(ApproxNumToCharCvtTest, TheApplicationEntryEndsTheTextWithAZeroUnit)
{
    SqlData& real = MakeValue(TDW_SQL_REAL);
    SqlData& text = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    AutoPtr<ISqlToSqlConverter> converter = MakeConverter(real, text);
    ICToSqlConverter* fromApplication = dynamic_cast<ICToSqlConverter*>(converter.Get());
    // A fatal check, because the pointer is dereferenced below.
    ASSERT_NE(nullptr, fromApplication);
    SqlCTypeMetadataFactory cFactory;
    SqlCData value(&cFactory, SQL_C_FLOAT);
    quarn_double32 number = -2.5f;
    // Only the address is handed over, so number must outlive the conversions that read it.
    value.SetDataPointer(&number);
    EXPECT_EQ(NOTHING, Describe(fromApplication->Convert(value, text).Get()));
    // Ten bytes are four characters and the zero unit. The converted length of 8 leaves that unit
    // out, although the target's own length includes it.
    EXPECT_EQ(std::string("-\0" "2\0.\0" "5\0\0\0", 10), BytesOf(text));
    EXPECT_EQ(8, text.GetConvertedLength());
    // The target still holds the previous text, so this also shows that a null source turns a
    // filled target into a null.
    value.SetNull(true);
    EXPECT_EQ(NOTHING, Describe(fromApplication->Convert(value, text).Get()));
    EXPECT_TRUE(text.IsNull());
}
}
