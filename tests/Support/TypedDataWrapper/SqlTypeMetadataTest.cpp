// SQL type descriptions from the factory: the standard rows, derived sizes,
// alignment, the checked setters, the signed/unsigned switch and the reset
// to a type's defaults.

#include <gtest/gtest.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TDWErrorCatcher.h"

namespace SqlTypeMetadataTest {

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

// Only the leading zero answer can be changed by a test. The other switches stay false, so a size
// that moves can be traced to this one setting.
class LeadingZeroSettings : public IConversionSettings
{
public:
    // Read through the settings pointer, so a test may flip it after a description exists and the
    // next size call follows it.
    bool m_keepLeadingZero = false;
    bool KeepNumStringLeadingZero() override { return m_keepLeadingZero; }
    bool TruncateNumStringZero() override { return false; }
    bool PadLeadingIntervalField() override { return false; }
    bool KeepTimestampStringFractionZero() override { return false; }
    bool KeepTimeStringFractionZero() override { return false; }
};

class SqlTypeMetadataTest : public ::testing::Test
{
protected:
    // The factory is given the address of m_settings, not a copy of its values: a clone later
    // reports this same address. The constructor arguments are the narrow encoding first and the
    // wide one second.
    SqlTypeMetadataTest() : m_factory(ENC_UTF8, ENC_UTF16_LE) { m_factory.SetConversionSettings(&m_settings); }

    // Wraps the raw pointer from the factory so that each description is released at the end of
    // its scope. A description refers back to m_factory, so it should not outlive the fixture. A
    // code the factory does not know throws from here.
    AutoPtr<SqlTypeMetadata> Make(quarn_int16 in_sqlType, bool in_isUnsigned = false,
                                          TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return AutoPtr<SqlTypeMetadata>(m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership));
    }

    // Declared before m_factory, so it is built first and destroyed last, and the pointer held by
    // the factory stays valid for the factory's whole life.
    LeadingZeroSettings m_settings;
    SqlTypeMetadataFactory m_factory;
};

// Converts to std::u16string so that EXPECT_EQ compares the characters with a u"" literal and not
// two pointers.
std::u16string Name(const quarn_wstring& in_name)
{
    return in_name.GetAsPlatformWString();
}

TEST_F(SqlTypeMetadataTest, StandardRowsGiveIdsNamesAndSizes)
{
    // One row holds the request (sqlType, isUnsigned) and the answers expected right after
    // creation, before any setter runs.
    struct Case
    {
        quarn_int16 sqlType;
        bool isUnsigned;
        TDWType id;
        const char16_t* typeName;
        const char16_t* localName;
        // The column and display sizes are those for an argument of 7. CHAR passes it on,
        // VARBINARY shows 14 because each byte takes two hex digits, and fixed types ignore it. In
        // the interval rows the column size adds up the text: day to second is 2 day digits, 9 for
        // " hh:mm:ss" and 7 for the point and six fraction digits, 18 in all, and the display size
        // adds a sign.
        quarn_uint32 columnSize;
        quarn_uint32 displaySize;
        quarn_uint32 octetLength;
        // Precision and length are stored apart and may differ: an unsigned BIGINT has precision
        // 20 but length 19, and REAL has 24 binary digits beside a length of 16.
        quarn_int16 precision;
        quarn_uint32 length;
        // The flag reported, not the one requested. Types without a sign, such as CHAR or DATE,
        // report true even though the row asks for false.
        bool unsignedFlag;
        quarn_int32 radix;
    };
    // A date's and a timestamp's display size is two more than its column
    // size: their texts show every 16-bit year, -32768-01-01 included.
    const Case cases[] = {
        { 1, false, TDW_SQL_CHAR, u"CHAR", u"CHAR", 7, 7, 0, 1, 1, true, 0 },
        { -9, false, TDW_SQL_WVARCHAR, u"WVARCHAR", u"WVARCHAR", 7, 7, 0, 0, 0, true, 0 },
        { -7, false, TDW_SQL_BIT, u"BIT", u"BIT", 1, 1, 1, 1, 1, true, 0 },
        { -3, false, TDW_SQL_VARBINARY, u"VARBINARY", u"VARBINARY", 7, 14, 0, 1, 1, true, 0 },
        { 2, false, TDW_SQL_NUMERIC, u"NUMERIC", u"NUMERIC", 38, 40, 40, 38, 38, false, 10 },
        { 3, false, TDW_SQL_DECIMAL, u"DECIMAL", u"DECIMAL", 38, 136, 136, 38, 38, false, 10 },
        { -6, false, TDW_SQL_STINYINT, u"TINYINT", u"STINYINT", 3, 4, 1, 3, 3, false, 10 },
        { -6, true, TDW_SQL_UTINYINT, u"TINYINT", u"UTINYINT", 3, 3, 1, 3, 3, true, 10 },
        { 5, false, TDW_SQL_SSMALLINT, u"SMALLINT", u"SSMALLINT", 5, 6, 2, 5, 5, false, 10 },
        { 4, true, TDW_SQL_UINTEGER, u"INTEGER", u"UINTEGER", 10, 10, 4, 10, 10, true, 10 },
        { -5, false, TDW_SQL_SBIGINT, u"BIGINT", u"SBIGINT", 19, 20, 20, 19, 19, false, 10 },
        { -5, true, TDW_SQL_UBIGINT, u"BIGINT", u"UBIGINT", 20, 20, 20, 20, 19, true, 10 },
        { 7, false, TDW_SQL_REAL, u"REAL", u"REAL", 7, 16, 4, 24, 16, false, 2 },
        { 6, false, TDW_SQL_FLOAT, u"FLOAT", u"FLOAT", 15, 24, 8, 53, 24, false, 2 },
        { 9, false, TDW_SQL_TYPE_DATE, u"DATE", u"DATE", 10, 12, 6, 0, 10, true, 0 },
        { 91, false, TDW_SQL_TYPE_DATE, u"TYPE_DATE", u"TYPE_DATE", 10, 12, 6, 0, 10, true, 0 },
        { 92, false, TDW_SQL_TYPE_TIME, u"TYPE_TIME", u"TYPE_TIME", 8, 8, 6, 0, 8, true, 0 },
        { 93, false, TDW_SQL_TYPE_TIMESTAMP, u"TYPE_TIMESTAMP", u"TYPE_TIMESTAMP", 26, 28, 16, 6, 26, true, 0 },
        { -11, false, TDW_SQL_GUID, u"GUID", u"GUID", 36, 36, 16, 16, 36, true, 0 },
        { 101, false, TDW_SQL_INTERVAL_YEAR, u"INTERVAL_YEAR", u"INTERVAL_YEAR", 2, 3, 34, 0, 2, true, 0 },
        { 106, false, TDW_SQL_INTERVAL_SECOND, u"INTERVAL_SECOND", u"INTERVAL_SECOND", 9, 10, 34, 6, 2, true, 0 },
        { 109, false, TDW_SQL_INTERVAL_DAY_TO_MINUTE, u"INTERVAL_DAY_TO_MINUTE", u"INTERVAL_DAY_TO_MINUTE", 8, 9,
          34, 0, 2, true, 0 },
        { 110, false, TDW_SQL_INTERVAL_DAY_TO_SECOND, u"INTERVAL_DAY_TO_SECOND", u"INTERVAL_DAY_TO_SECOND", 18, 19,
          34, 6, 2, true, 0 },
        { 112, false, TDW_SQL_INTERVAL_HOUR_TO_SECOND, u"INTERVAL_HOUR_TO_SECOND", u"INTERVAL_HOUR_TO_SECOND", 15,
          16, 34, 6, 2, true, 0 },
        { 113, false, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, u"INTERVAL_MINUTE_TO_SECOND",
          u"INTERVAL_MINUTE_TO_SECOND", 12, 13, 34, 6, 2, true, 0 },
        { 0, false, TDW_SQL_NOTYPE, u"", u"", 0, 0, 0, 1, 1, true, 0 },
    };
    // Each row gets a fresh description, so no state carries over from one type to the next.
    for (const Case& c : cases)
    {
        const auto meta = Make(c.sqlType, c.isUnsigned);
        // The streamed SQL code names the failing row, since all rows share these lines.
        EXPECT_EQ(c.id, meta->GetTDWType()) << c.sqlType;
        EXPECT_EQ(c.sqlType, meta->GetSqlType());
        EXPECT_EQ(c.typeName, Name(meta->GetTypeName())) << c.sqlType;
        EXPECT_EQ(c.localName, Name(meta->GetLocalTypeName())) << c.sqlType;
        // GetColumnSize has a 32-bit and a 64-bit overload. A plain int literal converts equally
        // well to both and would be ambiguous, hence the cast.
        EXPECT_EQ(c.columnSize, meta->GetColumnSize(static_cast<quarn_uint32>(7))) << c.sqlType;
        EXPECT_EQ(c.displaySize, meta->GetDisplaySize(7)) << c.sqlType;
        EXPECT_EQ(c.octetLength, meta->GetOctetLength()) << c.sqlType;
        EXPECT_EQ(c.precision, meta->GetPrecision()) << c.sqlType;
        EXPECT_EQ(c.length, meta->GetLengthOrIntervalPrecision()) << c.sqlType;
        EXPECT_EQ(c.unsignedFlag, meta->IsUnsigned()) << c.sqlType;
        EXPECT_EQ(c.radix, meta->GetNumPrecRadix()) << c.sqlType;
        // These four defaults do not depend on the type, so they are checked here and have no
        // column in the table.
        EXPECT_EQ(0, meta->GetScale());
        EXPECT_EQ(0, meta->GetCustomTypeSubcode());
        EXPECT_EQ(1, meta->GetCustomDescValue());
        EXPECT_FALSE(meta->IsFixedPrecScale());
    }
}

TEST_F(SqlTypeMetadataTest, FlagsAffixesEncodingsAndOwnership)
{
    // Asks for an attached buffer, which a wide character type keeps.
    const auto wide = Make(-10, false, TDW_BUFFER_ATTACHED);
    EXPECT_TRUE(wide->IsWideCharacterType());
    EXPECT_TRUE(wide->IsLOBType());
    EXPECT_TRUE(wide->IsAnyCharacterType());
    // IsCharacterType covers the narrow types only. Code that must accept both kinds has to ask
    // IsAnyCharacterType.
    EXPECT_FALSE(wide->IsCharacterType());
    EXPECT_TRUE(wide->IsUnicodeType());
    // The wide type takes the factory's second encoding. The binary type below reports the first
    // one.
    EXPECT_EQ(ENC_UTF16_LE, wide->GetEncoding());
    EXPECT_EQ(TDW_BUFFER_ATTACHED, wide->GetBufferOwnership());
    EXPECT_EQ(u"'", Name(wide->GetLiteralPrefix()));
    EXPECT_EQ(u"length", Name(wide->GetCreateParams()));
    // The create parameter text differs within the wide family: "max length" for -8, but "length"
    // for the long type -10.
    EXPECT_EQ(u"max length", Name(Make(-8)->GetCreateParams()));

    const auto binary = Make(-2, false, TDW_BUFFER_ATTACHED);
    EXPECT_EQ(u"0x", Name(binary->GetLiteralPrefix()));
    // The 0x prefix has no closing counterpart, unlike the quote in front of a character literal.
    EXPECT_EQ(u"", Name(binary->GetLiteralSuffix()));
    EXPECT_EQ(TDW_BUFFER_ATTACHED, binary->GetBufferOwnership());
    EXPECT_EQ(ENC_UTF8, binary->GetEncoding());

    const auto date = Make(91, false, TDW_BUFFER_ATTACHED);
    // The request for an attached buffer is not honoured for a date, which stays owned, while the
    // character and binary types above keep it.
    EXPECT_EQ(TDW_BUFFER_OWNED, date->GetBufferOwnership());
    EXPECT_TRUE(date->IsDatetimeType());
    EXPECT_FALSE(date->IsTimeOrTimestampType());
    EXPECT_FALSE(date->HasPrecision());
    // ODBC splits a concise type into a verbose type and a subcode: 91 becomes 9 and 1, and the
    // interval type 110 below becomes 10 and 10.
    EXPECT_EQ(1, date->GetIntervalCode());
    EXPECT_EQ(9, date->GetVerboseType());
    // Among the datetime types the fraction decides: a timestamp has a precision, a date has none.
    EXPECT_TRUE(Make(93)->HasPrecision());
    EXPECT_TRUE(Make(93)->IsTimeOrTimestampType());
    EXPECT_TRUE(Make(7)->HasPrecision());
    EXPECT_EQ(10, Make(110)->GetVerboseType());
    EXPECT_EQ(10, Make(110)->GetIntervalCode());
    EXPECT_EQ(u"precision,scale", Name(Make(3)->GetCreateParams()));

    // BIT, GUID and the empty type belong to none of the families, so code that branches on the
    // family needs a path for them.
    for (const quarn_int16 none : { -7, -11, 0 })
    {
        const auto meta = Make(none);
        EXPECT_FALSE(meta->IsCharacterOrBinaryType() || meta->IsDatetimeType() || meta->IsExactNumericType() ||
                     meta->IsIntegerType() || meta->IsIntervalType() || meta->IsApproximateNumericType() ||
                     meta->IsLOBType())
            << none;
        // HasPrecision is about the meaning, not the stored number: a GUID answers false here
        // although its GetPrecision gives 16.
        EXPECT_FALSE(meta->HasPrecision()) << none;
    }
}

TEST_F(SqlTypeMetadataTest, ExactNumericSizesFollowSubcodePrecisionAndTheLeadingZeroSwitch)
{
    // With subcode 0 the sizes are a fixed 136, whatever the precision.
    const auto decimal = Make(3);
    EXPECT_EQ(136u, decimal->GetOctetLength());
    EXPECT_EQ(136u, decimal->GetDisplaySize(0));
    // Subcode 1 makes the sizes follow the precision: 10 digits plus a sign and a decimal point
    // give 12.
    decimal->SetCustomTypeSubcode(1);
    decimal->SetPrecision(10);
    EXPECT_EQ(12u, decimal->GetOctetLength());
    EXPECT_EQ(12u, decimal->GetDisplaySize(0));
    // With the scale equal to the precision there is no digit before the point, which is the one
    // case where a leading zero needs room of its own. While the switch is off the size stays 12.
    decimal->SetScale(10);
    EXPECT_EQ(12u, decimal->GetDisplaySize(0));
    // Flipped after the description was made: the size is worked out on each call, so the same
    // object now answers 13.
    m_settings.m_keepLeadingZero = true;
    EXPECT_EQ(13u, decimal->GetDisplaySize(0));

    // NUMERIC needs no subcode for this. The switch is still on, so precision 5 gives 5 + 2 + 1 =
    // 8, and 7 once it is off again.
    const auto numeric = Make(2);
    numeric->SetPrecision(5);
    numeric->SetScale(5);
    EXPECT_EQ(8u, numeric->GetDisplaySize(0));
    m_settings.m_keepLeadingZero = false;
    EXPECT_EQ(7u, numeric->GetDisplaySize(0));
    // The column size of an exact numeric is its precision; the argument 99 is ignored.
    EXPECT_EQ(5u, numeric->GetColumnSize(static_cast<quarn_uint32>(99)));
}

TEST_F(SqlTypeMetadataTest, IntervalAndTimeSizesDeriveFromThePrecisions)
{
    // Two precisions are at work here: SetPrecision sets the digits of the fraction,
    // SetLengthOrIntervalPrecision those of the leading field, which starts at 2.
    const auto daySecond = Make(110);
    daySecond->SetPrecision(0);
    // Without a fraction the point goes too: 2 day digits and 9 characters for " hh:mm:ss" make
    // 11.
    EXPECT_EQ(11u, daySecond->GetColumnSize(static_cast<quarn_uint32>(0)));
    EXPECT_EQ(13u, daySecond->GetDisplaySize(0));
    daySecond->SetPrecision(6);
    // Six fraction digits bring the point back: 11 + 1 + 6 = 18.
    EXPECT_EQ(18u, daySecond->GetColumnSize(static_cast<quarn_uint32>(0)));
    EXPECT_EQ(19u, daySecond->GetDisplaySize(0));
    daySecond->SetLengthOrIntervalPrecision(9);
    // Seven more digits for the day field, 9 instead of 2, take 18 to 25.
    EXPECT_EQ(25u, daySecond->GetColumnSize(static_cast<quarn_uint32>(0)));

    // The column size counts a four-digit year, as ODBC defines it; the
    // display size holds "-32768-12-31 23:59:59.999" too. A time has no year.
    const auto timestamp = Make(93);
    timestamp->SetPrecision(0);
    EXPECT_EQ(19u, timestamp->GetColumnSize(static_cast<quarn_uint32>(0)));
    EXPECT_EQ(21u, timestamp->GetDisplaySize(0));
    timestamp->SetPrecision(3);
    // 19 characters for date and time, the point and three digits make 23. The display size adds
    // two for the sign and the fifth year digit.
    EXPECT_EQ(23u, timestamp->GetColumnSize(static_cast<quarn_uint32>(0)));
    EXPECT_EQ(25u, timestamp->GetDisplaySize(0));
    timestamp->SetPrecision(9);
    EXPECT_EQ(31u, timestamp->GetDisplaySize(0));
    const auto time = Make(92);
    time->SetPrecision(3);
    // "hh:mm:ss" takes 8, the point and three digits 4 more. The display size is the same 12.
    EXPECT_EQ(12u, time->GetColumnSize(static_cast<quarn_uint32>(0)));
    EXPECT_EQ(12u, time->GetDisplaySize(0));

    // For a VARCHAR the column size is the value passed in. The stored length of 50 plays no part
    // in it.
    const auto varchar = Make(12);
    varchar->SetLengthOrIntervalPrecision(50);
    EXPECT_EQ(1000u, varchar->GetColumnSize(static_cast<quarn_uint32>(1000)));
    // The 64-bit overload must hand back a length that does not fit 32 bits without cutting it.
    EXPECT_EQ(5000000000LL, varchar->GetColumnSize(static_cast<quarn_int64>(5000000000LL)));
    EXPECT_EQ(20u, Make(-3)->GetDisplaySize(10));
    // A fixed type answers from its own digits through the 64-bit overload as well.
    EXPECT_EQ(10, Make(4)->GetColumnSize(static_cast<quarn_int64>(5000000000LL)));
}

TEST_F(SqlTypeMetadataTest, CheckedSettersRefuseBeforeStoring)
{
    const auto timestamp = Make(93);
    // Nine fraction digits are the limit. ErrorOf turns the exception into its message key with
    // the parameters in parentheses.
    EXPECT_EQ(u"MaxPrecisionExceeded(10|9)", ErrorOf([&] { timestamp->SetPrecision(10); }));
    // A precision too large is what the statement or application asked: 42000.
    try
    {
        // The check above has already shown that this call throws; it is repeated only to read the
        // diagnostic state, which the text from ErrorOf does not show.
        timestamp->SetPrecision(10);
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
    }
    EXPECT_EQ(u"PrecLessThanZero()", ErrorOf([&] { timestamp->SetPrecision(-1); }));
    // Still the default of 6, so both refused values were tested before anything was stored.
    EXPECT_EQ(6, timestamp->GetPrecision());
    const auto integer = Make(4);
    // The limit of 9 does not apply to integers. The setter also returns the precision.
    EXPECT_EQ(10, integer->SetPrecision(10));
    EXPECT_EQ(10, integer->GetPrecision());

    const auto interval = Make(103);
    // An interval has both its leading field and its fraction limited to 9, so either setter can
    // refuse.
    EXPECT_EQ(u"MaxPrecisionExceeded(10|9)", ErrorOf([&] { interval->SetLengthOrIntervalPrecision(10); }));
    EXPECT_EQ(u"MaxPrecisionExceeded(10|9)", ErrorOf([&] { interval->SetPrecision(10); }));
    EXPECT_EQ(2u, interval->GetLengthOrIntervalPrecision());
    // For a character type the same setter stores a plain length, and 10 is accepted.
    const auto character = Make(1);
    character->SetLengthOrIntervalPrecision(10);
    EXPECT_EQ(10u, character->GetLengthOrIntervalPrecision());

    const auto numeric = Make(2);
    EXPECT_EQ(u"PrecLessThanZero()", ErrorOf([&] { numeric->SetPrecision(-1); }));
    // 38 digits plus 2: the refused precision has left the default in place.
    EXPECT_EQ(40u, numeric->GetOctetLength());
    // SetScale does not test its value. A negative scale is stored and comes to light only when
    // CheckValidity is called.
    numeric->SetScale(-1);
    EXPECT_EQ(u"ScaleLessThanZero()", ErrorOf([&] { numeric->CheckValidity(); }));
    EXPECT_EQ(u"(nothing thrown)", ErrorOf([&] { Make(1)->CheckValidity(); }));
}

TEST_F(SqlTypeMetadataTest, Alignment)
{
    // For wide text the alignment is the size of one code unit, so it follows the encoding now set
    // (2, 1 or 4 bytes) and not the SQL type.
    auto wchar = Make(-8);
    EXPECT_EQ(2u, wchar->GetAlignment());
    wchar->SetEncoding(ENC_UTF8);
    EXPECT_EQ(1u, wchar->GetAlignment());
    wchar->SetEncoding(ENC_UTF32_LE);
    EXPECT_EQ(4u, wchar->GetAlignment());
    // Alignment cannot be derived from the octet length: a time takes 6 bytes but aligns to 2, a
    // timestamp takes 16 and an interval 34, and both align to 4.
    EXPECT_EQ(2u, Make(92)->GetAlignment());
    EXPECT_EQ(8u, Make(-5)->GetAlignment());
    EXPECT_EQ(4u, Make(93)->GetAlignment());
    EXPECT_EQ(4u, Make(113)->GetAlignment());
    EXPECT_EQ(1u, Make(-7)->GetAlignment());
    // The empty type has no data of its own and gets the widest alignment in this test.
    EXPECT_EQ(8u, Make(0)->GetAlignment());

    // The thread-safe style starts the test program afresh for the death test, so the abort
    // happens in a child process and this one goes on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetEncoding takes the invalid value without complaint; the check sits in GetAlignment.
    wchar->SetEncoding(ENC_INVALID);
    EXPECT_DEATH(wchar->GetAlignment(), "ENC_INVALID != m_encoding");
}

TEST_F(SqlTypeMetadataTest, UnsignedSwitchAndResetToDefaults)
{
    const auto tinyint = Make(-6, false);
    EXPECT_EQ(TDW_SQL_STINYINT, tinyint->GetTDWType());
    // A reset applies the type's own default sign, not the one it was created with. For TINYINT
    // that is unsigned, for INTEGER below it is signed.
    m_factory.SetStandardTypeDefaults(-6, tinyint.Get());
    EXPECT_EQ(TDW_SQL_UTINYINT, tinyint->GetTDWType());

    const auto integer = Make(4, true);
    // Values unlike the defaults, so that the checks after the reset can tell kept fields from
    // restored ones.
    integer->SetPrecision(7);
    integer->SetScale(2);
    integer->SetLengthOrIntervalPrecision(33);
    m_factory.SetStandardTypeDefaults(4, integer.Get());
    EXPECT_EQ(TDW_SQL_SINTEGER, integer->GetTDWType());
    EXPECT_EQ(u"SINTEGER", Name(integer->GetLocalTypeName()));
    // For an integer the reset changes id, name and sign but leaves precision, scale and length
    // alone.
    EXPECT_EQ(7, integer->GetPrecision());
    EXPECT_EQ(2, integer->GetScale());
    EXPECT_EQ(33u, integer->GetLengthOrIntervalPrecision());

    const auto varchar = Make(12);
    varchar->SetLengthOrIntervalPrecision(100);
    m_factory.SetStandardTypeDefaults(12, varchar.Get());
    // VARCHAR gets its length set back to 1, while WVARCHAR below keeps its 100. A caller that
    // reuses a description has to set the length again.
    EXPECT_EQ(1u, varchar->GetLengthOrIntervalPrecision());
    const auto wvarchar = Make(-9);
    wvarchar->SetLengthOrIntervalPrecision(100);
    m_factory.SetStandardTypeDefaults(-9, wvarchar.Get());
    EXPECT_EQ(100u, wvarchar->GetLengthOrIntervalPrecision());

    const auto bigint = Make(-5, false);
    // The switch moves everything that depends on the sign together: id, local name, precision (19
    // to 20) and column size. Switching back restores them.
    bigint->SetUnsigned(true);
    EXPECT_EQ(TDW_SQL_UBIGINT, bigint->GetTDWType());
    EXPECT_EQ(20, bigint->GetPrecision());
    EXPECT_EQ(20u, bigint->GetColumnSize(static_cast<quarn_uint32>(0)));
    bigint->SetUnsigned(false);
    EXPECT_EQ(u"SBIGINT", Name(bigint->GetLocalTypeName()));
    EXPECT_EQ(19, bigint->GetPrecision());

    const auto real = Make(7);
    // REAL has no unsigned twin, so only the flag changes and the id stays.
    real->SetUnsigned(true);
    EXPECT_TRUE(real->IsUnsigned());
    EXPECT_EQ(TDW_SQL_REAL, real->GetTDWType());

    // A reset changes the type entirely: a DATE description becomes a TIMESTAMP one, keeping its length.
    const auto reused = Make(91);
    reused->SetLengthOrIntervalPrecision(99);
    m_factory.SetStandardTypeDefaults(93, reused.Get());
    EXPECT_EQ(TDW_SQL_TYPE_TIMESTAMP, reused->GetTDWType());
    EXPECT_EQ(99u, reused->GetLengthOrIntervalPrecision());
    // The precision goes from the date's 0 to the timestamp's default of 6, unlike the integer
    // above, which kept its own.
    EXPECT_EQ(6, reused->GetPrecision());
}

// Counts the calls of the virtual hook through which a derived factory can take part in a sign
// switch.
class CountingFactory : public SqlTypeMetadataFactory
{
public:
    CountingFactory() : SqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE) {}
    bool SetCustomUnsigned(SqlTypeMetadata*, bool) override
    {
        ++m_calls;
        // False leaves the work to the standard switch, which is why the SMALLINT below still
        // becomes signed.
        return false;
    }
    int m_calls = 0;
};

TEST_F(SqlTypeMetadataTest, TheCustomHookSeesOnlyRealSwitches)
{
    CountingFactory factory;
    // Made by the local factory, since a description calls the hook of the factory it came from.
    // It is declared after that factory and so goes first.
    AutoPtr<SqlTypeMetadata> meta(factory.CreateNewSqlTypeMetadata(5, true, TDW_BUFFER_OWNED));
    // Creation itself may call the hook, so later counts are compared with this value and not with
    // zero.
    const int afterSetup = factory.m_calls;
    // The type is unsigned already, so nothing changes and the hook must not be called.
    meta->SetUnsigned(true);
    EXPECT_EQ(afterSetup, factory.m_calls);
    meta->SetUnsigned(false);
    EXPECT_EQ(afterSetup + 1, factory.m_calls);
    EXPECT_EQ(TDW_SQL_SSMALLINT, meta->GetTDWType());
}

TEST_F(SqlTypeMetadataTest, UnknownCodesAreNotSupported)
{
    // Creation throws for a code without a row, so no half-filled description is returned.
    EXPECT_EQ(u"SQLTypeNotSupported(UNKNOWN|13)", ErrorOf([&] { Make(13); }));
    EXPECT_EQ(u"SQLTypeNotSupported(UNKNOWN|16384)", ErrorOf([&] { Make(16384); }));
    const auto meta = Make(1);
    // Code 0 can be created, as the empty type, but it is not a type that an existing description
    // can be reset to.
    EXPECT_EQ(u"SQLTypeNotSupported(UNKNOWN|0)", ErrorOf([&] { m_factory.SetStandardTypeDefaults(0, meta.Get()); }));
}

TEST_F(SqlTypeMetadataTest, AssignmentKeepsTheOwnFactoryAndCloneCopiesIt)
{
    // Has no conversion settings and a different narrow encoding, so it cannot be confused with
    // the fixture's factory.
    SqlTypeMetadataFactory other(ENC_UTF16_LE, ENC_UTF16_LE);
    AutoPtr<SqlTypeMetadata> target(other.CreateNewSqlTypeMetadata(4, false, TDW_BUFFER_OWNED));
    const auto source = Make(-10, false, TDW_BUFFER_ATTACHED);
    source->SetLengthOrIntervalPrecision(77);
    *target = *source;
    // Assignment copies the description but not the link to the factory, so target still belongs
    // to the one that made it.
    EXPECT_EQ(&other, target->GetFactory());
    EXPECT_EQ(TDW_SQL_WLONGVARCHAR, target->GetTDWType());
    EXPECT_EQ(77u, target->GetLengthOrIntervalPrecision());
    EXPECT_TRUE(target->IsWideCharacterType());
    EXPECT_TRUE(target->IsLOBType());
    EXPECT_EQ(TDW_BUFFER_ATTACHED, target->GetBufferOwnership());
    EXPECT_EQ(u"WLONGVARCHAR", Name(target->GetTypeName()));

    const AutoPtr<SqlTypeMetadata> clone(source->Clone());
    // A clone takes over the factory as well, and with it the conversion settings checked below.
    EXPECT_EQ(&m_factory, clone->GetFactory());
    EXPECT_EQ(77u, clone->GetLengthOrIntervalPrecision());
    EXPECT_EQ(&m_settings, clone->GetConversionSettings());
}

TEST_F(SqlTypeMetadataTest, BaseFieldsAreNotSupported)
{
    const auto meta = Make(1);
    // A find result of 0 means that the message starts with this text. What follows the bar is
    // left open.
    EXPECT_EQ(0u, ErrorOf([&] { meta->SetField(16385, quarn_wstring(u"x")); })
                      .find(u"InvalidOperation(TypeMetadata::SetField|"));
    EXPECT_EQ(0u, ErrorOf([&] { meta->GetField(16385); }).find(u"InvalidOperation(TypeMetadata::GetField|"));
    EXPECT_TRUE(meta->GetFieldMap().empty());
    // Two unrelated descriptions return the same address, so the empty map is shared and not a
    // member of each object.
    EXPECT_EQ(&meta->GetFieldMap(), &Make(4)->GetFieldMap());
}

} // namespace SqlTypeMetadataTest
