// Type ids and their ODBC codes, and the classification and per-code facts
// of the SQL type utilities.

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace TypeIdsTest {

using namespace Quarn::Support;

TEST(TypeIdsTest, CodeTablesMapBothWaysWithTheAsymmetricTinyint)
{
    // The same code is looked up in two separate tables, one for SQL ids and one for C ids, so -6
    // and 5 each give a different id per table.
    EXPECT_EQ(TDW_SQL_UTINYINT, TDWTypeTables::GetTDWTypeForSqlType(-6));
    EXPECT_EQ(TDW_C_UTINYINT, TDWTypeTables::GetTDWTypeForCType(-6));
    // Both lookups share TDW_SQL_NOTYPE as their answer for an unknown code; there is no separate
    // C id for it.
    EXPECT_EQ(TDW_SQL_NOTYPE, TDWTypeTables::GetTDWTypeForCType(12));
    EXPECT_EQ(TDW_SQL_SSMALLINT, TDWTypeTables::GetTDWTypeForSqlType(5));
    EXPECT_EQ(TDW_C_SSHORT, TDWTypeTables::GetTDWTypeForCType(5));
    EXPECT_EQ(TDW_C_SLONG, TDWTypeTables::GetTDWTypeForCType(4));
    EXPECT_EQ(TDW_C_STINYINT, TDWTypeTables::GetTDWTypeForCType(-26));
    EXPECT_EQ(TDW_SQL_TYPE_DATE, TDWTypeTables::GetTDWTypeForSqlType(9));
    EXPECT_EQ(TDW_SQL_TYPE_TIMESTAMP, TDWTypeTables::GetTDWTypeForSqlType(11));
    EXPECT_EQ(TDW_C_TYPE_TIME, TDWTypeTables::GetTDWTypeForCType(10));
    EXPECT_EQ(TDW_SQL_INTERVAL_YEAR, TDWTypeTables::GetTDWTypeForSqlType(101));
    EXPECT_EQ(TDW_C_INTERVAL_MINUTE_TO_SECOND, TDWTypeTables::GetTDWTypeForCType(113));
    // 99 has a meaning only in the C table; the SQL lookup below finds nothing.
    EXPECT_EQ(TDW_C_DEFAULT, TDWTypeTables::GetTDWTypeForCType(99));
    EXPECT_EQ(TDW_SQL_NOTYPE, TDWTypeTables::GetTDWTypeForSqlType(99));
    EXPECT_EQ(TDW_SQL_NOTYPE, TDWTypeTables::GetTDWTypeForSqlType(-29));
    // 113 is the last interval code, so 114 tests the step just past the end.
    EXPECT_EQ(TDW_SQL_NOTYPE, TDWTypeTables::GetTDWTypeForSqlType(114));
    EXPECT_EQ(TDW_SQL_NOTYPE, TDWTypeTables::GetTDWTypeForCType(16384));

    // The way back is not symmetric for intervals: SQL code 101 leads to an interval id, but a SQL
    // interval id answers 0, which means no code. The C interval ids do keep theirs.
    EXPECT_EQ(0, TDWTypeTables::GetODBCTypeForTDWType(TDW_SQL_INTERVAL_DAY));
    EXPECT_EQ(103, TDWTypeTables::GetODBCTypeForTDWType(TDW_C_INTERVAL_DAY));
    EXPECT_EQ(-6, TDWTypeTables::GetODBCTypeForTDWType(TDW_C_TINYINT));
    EXPECT_EQ(-5, TDWTypeTables::GetODBCTypeForTDWType(TDW_SQL_UBIGINT));
    // An id without a code, a custom id and a negative id all answer 0 rather than failing.
    EXPECT_EQ(0, TDWTypeTables::GetODBCTypeForTDWType(38));
    EXPECT_EQ(0, TDWTypeTables::GetODBCTypeForTDWType(TDW_SQL_CUSTOM));
    EXPECT_EQ(0, TDWTypeTables::GetODBCTypeForTDWType(-1));
}

TEST(TypeIdsTest, EveryCodeOfAnIdMapsBackToThatId)
{
    // Walks the ids as plain integers, gaps included; 38 separates the C ids from the SQL ids and
    // picks the lookup table below.
    for (int id = TDW_C_CHAR; id <= TDW_SQL_GUID; ++id)
    {
        const quarn_int16 code = TDWTypeTables::GetODBCTypeForTDWType(id);
        // Ids without a code have nothing to map back. The three plain C ids are left out as well:
        // TDW_C_TINYINT, for one, has code -6, which leads to TDW_C_UTINYINT.
        if ((0 == code) || (TDW_C_TINYINT == id) || (TDW_C_SHORT == id) || (TDW_C_LONG == id))
        {
            continue;
        }
        const TDWType back = (id > 38) ? TDWTypeTables::GetTDWTypeForSqlType(code)
                                       : TDWTypeTables::GetTDWTypeForCType(code);
        // Compares codes and not ids, because ids may share a code and the lookup can return only
        // one of them.
        const bool sameCode = TDWTypeTables::GetODBCTypeForTDWType(back) == code;
        EXPECT_TRUE(sameCode) << id << " -> " << code << " -> " << back;
    }
    EXPECT_EQ(nullptr, TDWTypeTables::GetCTypeName(TDW_C_CUSTOM));
    // The std::u16string makes this a comparison of characters; two bare pointers would compare
    // addresses.
    EXPECT_EQ(std::u16string(u"SQL_C_INTERVAL_YEAR_TO_MONTH"), TDWTypeTables::GetCTypeName(TDW_C_INTERVAL_YEAR_TO_MONTH));
    EXPECT_EQ(std::u16string(u"SQL_C_XML"), TDWTypeTables::GetCTypeName(TDW_C_XML));
}

TEST(TypeIdsTest, UtilitiesClassifyCodesIntoGroups)
{
    SqlDataTypeUtilities utilities;
    // Known here means known to these utilities, whose set of codes need not match the tables
    // above.
    EXPECT_FALSE(utilities.IsKnownType(-7));
    EXPECT_FALSE(utilities.IsNumericType(-7));
    EXPECT_TRUE(utilities.IsDatetimeType(92));
    EXPECT_TRUE(utilities.IsDatetimeType(9));
    EXPECT_FALSE(utilities.IsTimeOrTimestampType(91));
    EXPECT_FALSE(utilities.IsLOBType(-9));
    EXPECT_TRUE(utilities.IsLOBType(-10));
    EXPECT_TRUE(utilities.IsKnownType(-11));
    EXPECT_TRUE(utilities.IsKnownType(113));
    EXPECT_FALSE(utilities.IsKnownType(114));
    EXPECT_TRUE(utilities.IsCharacterOrBinaryType(-4));
    EXPECT_TRUE(utilities.IsAnyCharacterType(-8));
    // -8 belongs to the wider character group but not to the narrow one, so callers must pick the
    // test that fits.
    EXPECT_FALSE(utilities.IsCharacterType(-8));
    EXPECT_TRUE(utilities.IsNumericType(6));
    // With the default utilities 16384 is neither a custom type nor part of a custom pair.
    EXPECT_FALSE(utilities.IsCustomType(16384));
    EXPECT_FALSE(utilities.IsCustomPair(1, 16384));
    EXPECT_EQ(4, utilities.GetCustomValue(1));
}

TEST(TypeIdsTest, UtilitiesAnswerNamesSizesAndSubcodes)
{
    SqlDataTypeUtilities utilities;
    EXPECT_EQ(u"UNKNOWN", utilities.GetStringForSqlType(0).GetAsPlatformWString());
    // "UNKNOWN" stands for any code without a name. It cannot be read back: GetSqlTypeForString
    // refuses it below.
    EXPECT_EQ(u"UNKNOWN", utilities.GetStringForSqlType(16384).GetAsPlatformWString());
    EXPECT_EQ(u"SQL_TYPE_TIMESTAMP", utilities.GetStringForSqlType(93).GetAsPlatformWString());
    EXPECT_EQ(u"TDW_SQL_INTERVAL_MINUTE", utilities.GetStringForTDWType(72).GetAsPlatformWString());
    // Only SQL ids have names here, so a C id gets the name of the no-type id.
    EXPECT_EQ(u"TDW_SQL_NOTYPE", utilities.GetStringForTDWType(TDW_C_STINYINT).GetAsPlatformWString());
    EXPECT_EQ(u"TDW_SQL_CUSTOM", utilities.GetStringForTDWType(80).GetAsPlatformWString());

    // The flag changes the size for code -5, 20 against 19. Codes without a size here, such as 6
    // and 93, answer 0.
    EXPECT_EQ(20u, utilities.GetColumnSizeForSqlType(-5, true));
    EXPECT_EQ(19u, utilities.GetColumnSizeForSqlType(-5, false));
    EXPECT_EQ(0u, utilities.GetColumnSizeForSqlType(6, true));
    EXPECT_EQ(36u, utilities.GetColumnSizeForSqlType(-11, false));
    EXPECT_EQ(18u, utilities.GetColumnSizeForSqlType(110, false));
    EXPECT_EQ(0u, utilities.GetColumnSizeForSqlType(93, false));

    // The verbose type folds date and time codes into 9 and intervals into 10, and returns other
    // codes such as -5 unchanged. The interval code keeps the detail that is lost: 103 gives 3,
    // 113 gives 13, and a code outside both groups gives 0.
    EXPECT_EQ(9, utilities.GetVerboseTypeForSqlType(93));
    EXPECT_EQ(10, utilities.GetVerboseTypeForSqlType(105));
    EXPECT_EQ(-5, utilities.GetVerboseTypeForSqlType(-5));
    EXPECT_EQ(1, utilities.GetDatetimeIntervalCode(9));
    EXPECT_EQ(3, utilities.GetDatetimeIntervalCode(103));
    EXPECT_EQ(13, utilities.GetDatetimeIntervalCode(113));
    EXPECT_EQ(0, utilities.GetDatetimeIntervalCode(4));

    // The flag picks between two answers for the same code, 16 and 17 for -6; a code with no
    // counterpart gives 0.
    EXPECT_EQ(16, utilities.GetOLEDBTypeForSqlType(-6, true));
    EXPECT_EQ(17, utilities.GetOLEDBTypeForSqlType(-6, false));
    EXPECT_EQ(4, utilities.GetOLEDBTypeForSqlType(6, true));
    EXPECT_EQ(129, utilities.GetOLEDBTypeForSqlType(106, true));
    EXPECT_EQ(3, utilities.GetOLEDBTypeForSqlType(105, false));
    EXPECT_EQ(0, utilities.GetOLEDBTypeForSqlType(0, true));

    quarn_int16 code = 0;
    EXPECT_TRUE(utilities.GetSqlTypeForString(quarn_wstring(u"SQL_WLONGVARCHAR"), code));
    EXPECT_EQ(-10, code);
    EXPECT_FALSE(utilities.GetSqlTypeForString(quarn_wstring(u"UNKNOWN"), code));
    // Still -10 from the successful call: a failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(-10, code);
}

} // namespace TypeIdsTest
