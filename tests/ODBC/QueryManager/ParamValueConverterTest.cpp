// An application parameter value becoming the SQL value the data store reads.

#include "ParamConversionFixture.h"

#include "ODBC/QueryManager/ParamValueConverter.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

using namespace ParamConversionTest;
using Quarn::ODBC::ParamValueConverter;

namespace ParamValueConverterTests
{
    // Holds the one converter a test's conversions go through. ConvertState runs each of them as
    // set 3, parameter 2, two different numbers, so an exception or a posted warning that swapped
    // the row and the column would show.
    class ParamValueConverterTest : public Fixture
    {
    protected:
        /// Runs Convert and gives the SQLSTATE-bearing state of a failure (DIAG_INVALID: none).
        DiagState ConvertState(const SQLLEN* in_length, const SQLLEN* in_indicator, SqlCData& io_c, SqlData& io_target,
                               bool* out_result = nullptr)
        {
            bool isDefault = false;
            try
            {
                // The flag goes to a local first. When Convert throws, neither m_isDefault nor
                // out_result is written, so both keep what the caller put there.
                const bool result = m_converter.Convert(in_length, in_indicator, io_c, 3, 2, io_target, isDefault);
                if (out_result)
                {
                    *out_result = result;
                }
                m_isDefault = isDefault;
                return DIAG_INVALID;
            }
            catch (const ErrorException& e)
            {
                // These are EXPECT checks because gtest's ASSERT macros return without a value,
                // which a function returning DiagState cannot do.
                EXPECT_EQ(3, e.GetRowNumber());
                EXPECT_EQ(2, e.GetColumnNumber());
                return e.GetDiagState();
            }
        }

        // Shared by all ConvertState calls of one test, which is what lets the cache test below
        // count converters over two calls. gtest builds a new fixture for each test, so nothing is
        // kept from one test to the next.
        ParamValueConverter m_converter{&m_listener, &m_factory};
        bool m_isDefault = false;
    };
}
using namespace ParamValueConverterTests;

TEST_F(ParamValueConverterTest, NullDefaultAndDataAtExecutionAreToldFromLengthAndIndicator)
{
    char text[] = "42";
    struct Case
    {
        const char* m_name;
        bool m_hasLength;
        SQLLEN m_length;
        bool m_hasIndicator;
        SQLLEN m_indicator;
        bool m_hasData;
        // DIAG_INVALID here means that no exception is expected. In rows with another state the
        // three flags after it are not compared.
        DiagState m_failure;
        bool m_result;
        bool m_isDefault;
        bool m_isNull;
    };
    // The length pointer carries both byte counts and negative codes. SQL_LEN_DATA_AT_EXEC(10) is
    // -10 - 100 = -110 and so asks for data at execution, while -7 matches no code and is refused.
    // A null data pointer gives NULL when an indicator is bound, even one of 0, and is an error
    // when none is, unless the length already asks for data at execution.
    const Case cases[] = {
        {"default", true, SQL_DEFAULT_PARAM, true, 0, true, DIAG_INVALID, true, true, false},
        {"at exec", true, SQL_DATA_AT_EXEC, true, 0, true, DIAG_INVALID, false, false, false},
        {"at exec with length", true, SQL_LEN_DATA_AT_EXEC(10), false, 0, false, DIAG_INVALID, false, false, false},
        {"null indicator, no buffer", true, 2, true, SQL_NULL_DATA, false, DIAG_INVALID, true, false, true},
        {"null indicator wins over data", true, 2, true, SQL_NULL_DATA, true, DIAG_INVALID, true, false, true},
        {"no buffer, indicator 0", true, 2, true, 0, false, DIAG_INVALID, true, false, true},
        {"no buffer, no indicator", true, 2, false, 0, false, DIAG_INVALID_NULL_PTR, false, false, false},
        // An octet length of -1 is not an indicator.
        {"length -1 without indicator", true, -1, false, 0, true, DIAG_INVALID_STR_OR_BUFFER_LENGTH, false, false,
         false},
        {"length -7", true, -7, true, 0, true, DIAG_INVALID_STR_OR_BUFFER_LENGTH, false, false, false},
        {"value", true, 2, true, 2, true, DIAG_INVALID, true, false, false},
        {"null-terminated, no length", false, 0, false, 0, true, DIAG_INVALID, true, false, false},
    };
    for (const Case& c : cases)
    {
        SqlCData& cValue = CValue(SQL_C_CHAR);
        cValue.SetDataPointer(c.m_hasData ? text : nullptr);
        AutoPtr<SqlData> target = Value(SQL_INTEGER);
        // Starts as not null, so a null seen afterwards was set by the conversion.
        target->SetNull(false);
        m_isDefault = false;
        // Seeded with the opposite of what is expected, so the comparison below fails if
        // ConvertState never writes it.
        bool result = !c.m_result;
        // An absent length or indicator is passed as a null pointer, which is a different case
        // from a bound one holding 0.
        EXPECT_EQ(c.m_failure, ConvertState(c.m_hasLength ? &c.m_length : nullptr,
                                            c.m_hasIndicator ? &c.m_indicator : nullptr, cValue, *target, &result))
            << c.m_name;
        if (DIAG_INVALID != c.m_failure)
        {
            continue;
        }
        EXPECT_EQ(c.m_result, result) << c.m_name;
        EXPECT_EQ(c.m_isDefault, m_isDefault) << c.m_name;
        // A default parameter or one supplied at execution has no converted value yet, so the
        // target is looked at only for the other rows.
        if (c.m_result && !c.m_isDefault)
        {
            EXPECT_EQ(c.m_isNull, target->IsNull()) << c.m_name;
            if (!c.m_isNull)
            {
                EXPECT_EQ(42, *static_cast<quarn_int32*>(target->GetBuffer())) << c.m_name;
            }
        }
    }
}

TEST_F(ParamValueConverterTest, LengthsOfTheSourceAndTheConverterCache)
{
    // The embedded terminator splits the buffer: SQL_NTS must stop after "17" and give length 2,
    // not run on into the rest of the array.
    char text[] = "17\0junk";
    SqlCData& cValue = CValue(SQL_C_CHAR);
    cValue.SetDataPointer(text);
    AutoPtr<SqlData> target = Value(SQL_INTEGER);
    const SQLLEN nts = SQL_NTS;
    // Taken before the first conversion, so only converters made from here on count towards the
    // check below.
    const int made = g_made;
    EXPECT_EQ(DIAG_INVALID, ConvertState(&nts, nullptr, cValue, *target));
    EXPECT_EQ(2, cValue.GetDataLength());
    EXPECT_EQ(17, *static_cast<quarn_int32*>(target->GetBuffer()));
    // Same buffer with an explicit length of 1: only "1" is read. The converter kept from the
    // first call must therefore take the new length and not reuse the old one.
    const SQLLEN one = 1;
    EXPECT_EQ(DIAG_INVALID, ConvertState(&one, nullptr, cValue, *target));
    EXPECT_EQ(1, *static_cast<quarn_int32*>(target->GetBuffer()));
    EXPECT_EQ(made + 1, g_made) << "one converter per parameter and execution";

    // SQL_C_DEFAULT into INTEGER: the fixed size, whatever the octet length says.
    quarn_int32 number = 9;
    SqlCData& defaulted = CValue(SQL_C_DEFAULT);
    defaulted.SetDataPointer(&number);
    AutoPtr<SqlData> other = Value(SQL_INTEGER);
    const SQLLEN odd = 1000;
    // A converter of its own, since m_converter already keeps the one made for the character to
    // INTEGER pair.
    ParamValueConverter converter(&m_listener, &m_factory);
    bool isDefault = false;
    // The length of 1000 is far beyond the 4 bytes of number. Using it would read past the
    // variable, so the check on GetDataLength matters as much as the value.
    EXPECT_TRUE(converter.Convert(&odd, nullptr, defaulted, 1, 1, *other, isDefault));
    EXPECT_EQ(4, defaulted.GetDataLength());
    EXPECT_EQ(9, *static_cast<quarn_int32*>(other->GetBuffer()));
}

TEST_F(ParamValueConverterTest, AWarningCarriesTheSetAndTheParameterAndTheValueStillArrives)
{
    char text[] = "5.5";
    SqlCData& cValue = CValue(SQL_C_CHAR);
    cValue.SetDataPointer(text);
    AutoPtr<SqlData> target = Value(SQL_INTEGER);
    const SQLLEN length = 3;
    // Losing the fraction of "5.5" is posted to the listener and not thrown, so ConvertState still
    // reports DIAG_INVALID and the target holds 5.
    EXPECT_EQ(DIAG_INVALID, ConvertState(&length, nullptr, cValue, *target));
    EXPECT_EQ(5, *static_cast<quarn_int32*>(target->GetBuffer()));
    // Must stop the test on failure, because the lines below index the first entry.
    ASSERT_EQ(1u, m_listener.m_posted.size());
    EXPECT_FALSE(m_listener.m_posted[0].m_isError);
    EXPECT_EQ(3, m_listener.m_posted[0].m_rowNumber);
    EXPECT_EQ(2, m_listener.m_posted[0].m_columnNumber);
}

TEST_F(ParamValueConverterTest, AnExactValueGoesWholeAndOnlyOnePastTheEnginesDigitsIsRefusedNamingTheParameter)
{
    // The bound precision and scale limit nothing: the column decides.
    const std::string wide(134, '9');
    // One digit more than the 134 that still fit.
    const std::string tooWide(135, '1');
    struct Case
    {
        const char* what;
        std::string text;
        quarn_int16 sqlType;
        quarn_int16 precision;
        quarn_int16 scale;
        bool held;
    };
    // The held rows overrun what is bound: 12345.678 has 8 digits and 3 decimals against
    // NUMERIC(5,2), and NUMERIC(38,10) would leave room for only 28 integer digits. The last row
    // has 136 characters but 135 digits, as the sign is not one.
    const std::vector<Case> cases = {
        { "12345.678 as NUMERIC(5,2)", "12345.678", SQL_NUMERIC, 5, 2, true },
        { "38 integer digits as NUMERIC(38,10)", "12345678901234567890123456789012345678", SQL_NUMERIC, 38, 10, true },
        { "134 digits as DECIMAL(38,10)", wide, SQL_DECIMAL, 38, 10, true },
        { "135 digits as NUMERIC(38,10)", tooWide, SQL_NUMERIC, 38, 10, false },
        { "135 digits as DECIMAL(38,10)", "-" + tooWide, SQL_DECIMAL, 38, 10, false },
    };
    for (const Case& c : cases)
    {
        // A writable copy that lives for the whole iteration, since the C value is given a pointer
        // into it.
        std::string text = c.text;
        SqlCData& cValue = CValue(SQL_C_CHAR);
        cValue.SetDataPointer(text.data());
        AutoPtr<SqlData> target = Value(c.sqlType);
        target->GetMetadata()->SetPrecision(c.precision);
        target->GetMetadata()->SetScale(c.scale);
        const SQLLEN length = static_cast<SQLLEN>(text.size());
        bool isDefault = false;
        try
        {
            m_converter.Convert(&length, nullptr, cValue, 3, 2, *target, isDefault);
            // Reached only when Convert returned, so a row that should be refused fails here, and
            // a row that should be held fails at the first check in the catch block.
            EXPECT_TRUE(c.held) << c.what << " is written";
            // The expected number is built from the whole text, so a value rounded or cut to the
            // bound scale would not compare equal.
            EXPECT_EQ(TDWExactNumericType(c.text.c_str(), static_cast<quarn_int32>(c.text.size()), true),
                      *static_cast<const TDWExactNumericType*>(target->GetBuffer()))
                << c.what;
        }
        catch (const ErrorException& e)
        {
            EXPECT_FALSE(c.held) << c.what << " is refused";
            EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetDiagState()) << c.what;
            EXPECT_TRUE(IsParamValueNotHeld(e)) << c.what;
            const std::vector<quarn_wstring>& parameters = e.GetParameterTexts();
            ASSERT_EQ(2u, parameters.size()) << c.what;
            // The message parameters are the parameter's number, the same 2 passed as the column,
            // and then the digit limit.
            EXPECT_EQ(quarn_wstring(u"2"), parameters[0]) << c.what;
            EXPECT_EQ(quarn_wstring(u"134"), parameters[1]) << c.what;
            EXPECT_EQ(3, e.GetRowNumber()) << c.what;
            EXPECT_EQ(2, e.GetColumnNumber()) << c.what;
        }
    }
}

TEST_F(ParamValueConverterTest, APairWithoutAConverterIsRefused)
{
    SQL_INTERVAL_STRUCT value{};
    SqlCData& cValue = CValue(SQL_C_INTERVAL_DAY_TO_HOUR);
    cValue.SetDataPointer(&value);
    AutoPtr<SqlData> target = Value(SQL_INTEGER);
    bool isDefault = false;
    EXPECT_THROW(m_converter.Convert(nullptr, nullptr, cValue, 1, 1, *target, isDefault), ErrorException);
}

TEST_F(ParamValueConverterTest, TargetCapacities)
{
    struct Case
    {
        quarn_int16 m_cType;
        EncodingType m_cEncoding;
        quarn_int16 m_sqlType;
        // With 0 the capacity follows from the source length alone; otherwise the column size is
        // an upper limit in the binary and wide rows.
        quarn_uint32 m_columnSize;
        EncodingType m_sqlEncoding;
        quarn_uint32 m_sourceLength;
        quarn_uint32 m_capacity;
    };
    // Worked through: 100 bytes of UTF-16 are 50 hexadecimal digits, so 25 bytes, or 10 where the
    // column size caps it. For the wide column, 10 code units are 20 bytes; a 4-byte source needs
    // only 16, four per source byte, while 40 bytes hit the cap. The integer's text takes its room
    // from the column size of 12, not from its 4 source bytes.
    const Case cases[] = {
        // UTF-16 text as hexadecimal into binary: two characters per byte.
        {SQL_C_WCHAR, ENC_UTF16_LE, SQL_VARBINARY, 0, ENC_INVALID, 100, 25},
        {SQL_C_WCHAR, ENC_UTF16_LE, SQL_VARBINARY, 10, ENC_INVALID, 100, 10},
        {SQL_C_CHAR, ENC_UTF8, SQL_VARBINARY, 0, ENC_INVALID, 100, 50},
        {SQL_C_BINARY, ENC_UTF8, SQL_VARBINARY, 0, ENC_INVALID, 7, 7},
        {SQL_C_BINARY, ENC_UTF8, SQL_VARBINARY, 5, ENC_INVALID, 7, 5},
        // The column size of a wide column counts code units of its encoding.
        {SQL_C_CHAR, ENC_UTF8, SQL_WVARCHAR, 10, ENC_UTF16_LE, 40, 20},
        {SQL_C_CHAR, ENC_UTF8, SQL_WVARCHAR, 10, ENC_UTF16_LE, 4, 16},
        {SQL_C_SLONG, ENC_UTF8, SQL_VARCHAR, 12, ENC_UTF8, 4, 12},
    };
    for (const Case& c : cases)
    {
        SqlCData& cValue = CValue(c.m_cType, c.m_cEncoding);
        AutoPtr<SqlData> target = Value(c.m_sqlType, c.m_columnSize, c.m_sqlEncoding);
        // Called on the class without a converter or a data pointer: the capacity depends only on
        // the types, the encodings and the two lengths.
        ParamValueConverter::AllocateTargetBuffer(cValue, c.m_cType, *target, c.m_sourceLength);
        EXPECT_EQ(c.m_capacity, target->GetLength()) << c.m_cType << " " << c.m_sqlType << " " << c.m_columnSize;
    }
}
