// Which SQL types the engine converts into which, and the refusals of types
// it does not know.
#include "SQLEngine/Core/DSIExtSupportedConversions.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>

namespace
{
    using Quarn::SQLEngine::DSIExtSupportedConversions;

    struct ConversionCase
    {
        quarn_int16 m_source;
        quarn_int16 m_target;
        bool m_supported;
    };

    // Gives the message key of a refusal, or "no error" when the call returns. The supported or
    // unsupported answer is thrown away, and other exception types pass through.
    std::string ConversionErrorKey(quarn_int16 in_source, quarn_int16 in_target)
    {
        try
        {
            DSIExtSupportedConversions().IsSupportedConversion(in_source, in_target);
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(Quarn::Support::ENC_UTF8);
        }
        return "no error";
    }
}

TEST(DSIExtSupportedConversionsTest, PairsFollowTheConversionMasks)
{
    // Direction matters: a timestamp converts to a time, but a time does not convert to a date.
    // The older date and time codes follow the same rules as the SQL_TYPE_ ones and may be mixed
    // with them. Intervals convert within their family, as hour to second does, but not between
    // the year-month and the day-time family.
    const ConversionCase cases[] = {
        {SQL_CHAR, SQL_GUID, true},
        {SQL_GUID, SQL_INTEGER, false},
        {SQL_GUID, SQL_WVARCHAR, true},
        {SQL_NUMERIC, SQL_BIT, false},
        {SQL_INTEGER, SQL_BIT, true},
        {SQL_NUMERIC, SQL_VARBINARY, false},
        {SQL_INTEGER, SQL_VARBINARY, true},
        {SQL_INTEGER, SQL_LONGVARBINARY, false},
        {SQL_BIT, SQL_LONGVARBINARY, true},
        {SQL_LONGVARCHAR, SQL_BINARY, false},
        {SQL_WLONGVARCHAR, SQL_GUID, true},
        {SQL_TYPE_DATE, SQL_TYPE_TIME, false},
        {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, true},
        {SQL_TYPE_TIME, SQL_TYPE_DATE, false},
        {SQL_DATE, SQL_TIME, false},
        {SQL_TIMESTAMP, SQL_TIME, true},
        {SQL_TIMESTAMP, SQL_TYPE_DATE, true},
        {SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, false},
        {SQL_INTERVAL_HOUR, SQL_INTERVAL_SECOND, true},
        {SQL_INTEGER, SQL_INTERVAL_YEAR, true},
        {SQL_INTEGER, SQL_INTERVAL_DAY_TO_SECOND, true},
        {SQL_INTERVAL_YEAR, SQL_DOUBLE, false},
        {SQL_WVARCHAR, SQL_INTERVAL_DAY, true},
    };
    DSIExtSupportedConversions conversions;
    for (const ConversionCase& c : cases)
    {
        EXPECT_EQ(c.m_supported, conversions.IsSupportedConversion(c.m_source, c.m_target))
            << c.m_source << " -> " << c.m_target;
    }
}

TEST(DSIExtSupportedConversionsTest, UnknownTypesAreRefusedUnlessBothAreTheSame)
{
    DSIExtSupportedConversions conversions;
    // Equal types are accepted even when the type is unknown, so sameness has to be settled before
    // either type is looked up; otherwise 0 and -99 would raise an error here.
    EXPECT_TRUE(conversions.IsSupportedConversion(0, 0));
    EXPECT_TRUE(conversions.IsSupportedConversion(-99, -99));
    // With two different types an unknown one is refused on either side, and by an exception, not
    // by false.
    EXPECT_EQ("InvalidSqlDataType", ConversionErrorKey(0, SQL_CHAR));
    EXPECT_EQ("InvalidSqlDataType", ConversionErrorKey(SQL_CHAR, 0));
    EXPECT_EQ("InvalidSqlDataType", ConversionErrorKey(SQL_INTEGER, 200));
    // Single-field intervals share the mask of their family, which is why hour to second is a
    // supported pair above.
    EXPECT_EQ(SQL_CVT_INTERVAL_DAY_TIME, DSIExtSupportedConversions::SqlTypeToBitMask(SQL_INTERVAL_SECOND));
    EXPECT_EQ(SQL_CVT_DATE, DSIExtSupportedConversions::SqlTypeToBitMask(SQL_DATE));
}
