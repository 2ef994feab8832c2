// C data type utilities: families, names and the signedness rule.
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

using namespace Quarn::Support;

TEST(SqlCDataTypeUtilities, Families)
{
    SqlCDataTypeUtilities u;
    // 9, 10 and 11 are the older ODBC codes for date, time and timestamp, and 91 to 93 the newer
    // ones. Both sets have to be recognised.
    for (quarn_int16 t : {9, 10, 11, 91, 92, 93})
    {
        EXPECT_TRUE(u.IsDatetimeType(t)) << t;
    }
    EXPECT_FALSE(u.IsDatetimeType(7));
    EXPECT_FALSE(u.HasTimeComponent(SQL_C_TYPE_DATE));
    EXPECT_TRUE(u.IsCharOrBinaryType(SQL_C_WCHAR));
    EXPECT_FALSE(u.IsCharOrBinaryType(SQL_C_BIT));
    EXPECT_TRUE(u.IsIntegerType(SQL_C_UBIGINT));
    EXPECT_FALSE(u.IsIntegerType(SQL_C_BIT));
    // The interval codes run from 101 to 113 inclusive; 114 checks the upper end.
    EXPECT_TRUE(u.IsIntervalType(101));
    EXPECT_TRUE(u.IsIntervalType(113));
    EXPECT_FALSE(u.IsIntervalType(114));
    // A tiny integer type that names no signedness does not count as unsigned.
    EXPECT_FALSE(u.IsUnsignedType(SQL_C_TINYINT));
    EXPECT_TRUE(u.IsUnsignedType(SQL_C_USHORT));
    EXPECT_FALSE(u.IsNonNativeLayoutType(SQL_C_DEFAULT));
    EXPECT_TRUE(u.IsNonNativeLayoutType(SQL_C_GUID));
    EXPECT_TRUE(u.IsNonNativeLayoutType(SQL_C_BIT));
    EXPECT_EQ(4, u.GetCustomValue(SQL_C_CHAR));
}

TEST(SqlCDataTypeUtilities, Names)
{
    SqlCDataTypeUtilities u;
    EXPECT_EQ(quarn_wstring(u"SQL_C_NUMERIC"), u.GetStringForCType(SQL_C_NUMERIC));
    EXPECT_EQ(quarn_wstring(u"SQL_C_INTERVAL_MINUTE_TO_SECOND"), u.GetStringForCType(113));
    EXPECT_EQ(quarn_wstring(u"SQL_C_UTINYINT"), u.GetStringForCType(-28));
    // A code without a name in the utilities comes back as its decimal text, including the minus
    // sign, rather than as an empty string or an error.
    EXPECT_EQ(quarn_wstring(u"-11"), u.GetStringForCType(SQL_C_GUID));
    EXPECT_EQ(quarn_wstring(u"99"), u.GetStringForCType(SQL_C_DEFAULT));
}

TEST(SqlCDataTypeUtilities, DetermineSignedness)
{
    SqlCDataTypeUtilities u;
    // The rows show that a signed C type decides only when the SQL type is at least as wide:
    // SQL_C_SSHORT does for SQL_INTEGER but not for SQL_TINYINT. An unsigned C type decides even
    // for the narrower SQL_SMALLINT. The types without explicit signedness, such as SQL_C_LONG,
    // follow the same width rule but write false even when they do not decide.
    const struct
    {
        quarn_int16 cType;
        quarn_int16 sqlType;
        bool decides;
        int isUnsigned;  // -1: left untouched
    } cases[] = {
        {SQL_C_SLONG, SQL_SMALLINT, false, -1},  {SQL_C_SSHORT, SQL_INTEGER, true, 0},
        {SQL_C_SSHORT, SQL_TINYINT, false, -1},  {SQL_C_SBIGINT, SQL_BIGINT, true, 0},
        {SQL_C_SBIGINT, SQL_INTEGER, false, -1}, {SQL_C_SLONG, SQL_BIGINT, true, 0},
        {SQL_C_ULONG, SQL_SMALLINT, true, 1},    {SQL_C_STINYINT, SQL_BIGINT, true, 0},
        {SQL_C_TINYINT, SQL_INTEGER, true, 0},   {SQL_C_LONG, SQL_SMALLINT, false, 0},
        {SQL_C_LONG, SQL_INTEGER, true, 0},      {SQL_C_SHORT, SQL_TINYINT, false, 0},
        {SQL_C_SHORT, SQL_INTEGER, true, 0},     {SQL_C_CHAR, SQL_INTEGER, false, -1},
    };
    for (const auto& c : cases)
    {
        bool out = true;
        bool touched = false;
        // Start from both values to see whether the output is written.
        bool outFalse = false;
        EXPECT_EQ(c.decides, u.DetermineSignedness(c.cType, c.sqlType, out)) << c.cType << "/" << c.sqlType;
        u.DetermineSignedness(c.cType, c.sqlType, outFalse);
        // One call started from true and the other from false. If the function wrote its output,
        // both now hold the same value; if it left them alone, they still differ.
        touched = (out == outFalse);
        if (c.isUnsigned < 0)
        {
            EXPECT_FALSE(touched) << c.cType << "/" << c.sqlType;
        }
        else
        {
            EXPECT_TRUE(touched) << c.cType << "/" << c.sqlType;
            // Checked only for rows where the output was written; otherwise out would merely hold
            // its starting value.
            EXPECT_EQ(1 == c.isUnsigned, out) << c.cType << "/" << c.sqlType;
        }
    }
}
