// The whole SQL-to-C table through the factory: every listed pair of a SQL
// source and a C target makes a converter, every other pair is refused with
// both type names, and the default C type of every source finds its pair.
#include "../ConversionFunctors/SqlToCTestSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace sql_to_c_complete_table_test
{
using namespace sql_to_c_test;

class CompleteTableTest : public ConverterFixture
{
protected:
    SqlData& MakeSourceOf(int in_tdwType)
    {
        const bool isUnsigned = (TDW_SQL_UTINYINT == in_tdwType) || (TDW_SQL_USMALLINT == in_tdwType) ||
                                (TDW_SQL_UINTEGER == in_tdwType) || (TDW_SQL_UBIGINT == in_tdwType);
        m_sqlMetas.emplace_back(
            m_sqlMetaFactory.CreateNewSqlTypeMetadata(SqlCodeOf(in_tdwType), isUnsigned));
        m_sources.emplace_back(m_sqlDataFactory.CreateNewSqlData(m_sqlMetas.back().Get()).Detach());
        return *m_sources.back();
    }
};

TEST_F(CompleteTableTest, EveryListedPairConvertsAndEveryOtherIsRefused)
{
    char buffer[64];
    int made = 0;
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_GUID; ++s)
    {
        SqlData& source = MakeSourceOf(s);
        for (int c = TDW_C_CHAR; c <= TDW_C_GUID; ++c)
        {
            SqlCData& target = MakeTarget(TDWTypeTables::GetODBCTypeForTDWType(c), buffer, sizeof(buffer));
            if (IsSqlToCPair(s, c))
            {
                AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
                EXPECT_FALSE(converter.IsNull()) << s << " -> " << c;
                made += converter.IsNull() ? 0 : 1;
                continue;
            }
            try
            {
                MakeConverter(source, target);
                ADD_FAILURE() << s << " -> " << c << " made a converter";
            }
            catch (const InvalidTypeConversionException& e)
            {
                EXPECT_EQ(quarn_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKeyOrText());
                ASSERT_EQ(2u, e.GetParameterTexts().size());
                // The SQL type name, then the C type name.
                const std::string sourceName = e.GetParameterTexts()[0].GetAsAnsiString(ENC_UTF8);
                const std::string targetName = e.GetParameterTexts()[1].GetAsAnsiString(ENC_UTF8);
                EXPECT_EQ(0u, sourceName.rfind("SQL_", 0)) << sourceName;
                EXPECT_NE(0u, sourceName.rfind("SQL_C_", 0)) << sourceName;
                EXPECT_EQ(0u, targetName.rfind("SQL_C_", 0)) << s << " -> " << c << ": " << targetName;
            }
        }
    }
    // An interval source is named like any other.
    SqlData& interval = MakeSourceOf(TDW_SQL_INTERVAL_DAY_TO_SECOND);
    SqlCData& bit = MakeTarget(SQL_C_BIT, buffer, 1);
    try
    {
        MakeConverter(interval, bit);
        ADD_FAILURE();
    }
    catch (const InvalidTypeConversionException& e)
    {
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring(u"SQL_INTERVAL_DAY_TO_SECOND"), e.GetParameterTexts()[0]);
        EXPECT_EQ(quarn_wstring(u"SQL_C_BIT"), e.GetParameterTexts()[1]);
    }
    // The 887 pairs of the conversion list and the five twins filled with
    // their twins' routines, less the 13 intervals of BIT, REAL, FLOAT and DOUBLE.
    EXPECT_EQ(892 - 4 * 13, made);
}

TEST_F(CompleteTableTest, DefaultTargetOfEverySourceFindsItsPair)
{
    char buffer[64];
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_GUID; ++s)
    {
        SqlData& source = MakeSourceOf(s);
        const int defaultType = TypeConversionInfo::GetCDefaultType(static_cast<TDWType>(s));
        EXPECT_TRUE(IsSqlToCPair(s, defaultType)) << s;
        SqlCData& target = MakeTarget(SQL_C_DEFAULT, buffer, sizeof(buffer));
        EXPECT_FALSE(MakeConverter(source, target).IsNull()) << s;
    }
    EXPECT_EQ(TDW_C_CHAR, TypeConversionInfo::GetCDefaultType(TDW_SQL_DECIMAL));
    EXPECT_EQ(TDW_C_FLOAT, TypeConversionInfo::GetCDefaultType(TDW_SQL_REAL));
    EXPECT_EQ(TDW_C_INTERVAL_MINUTE_TO_SECOND, TypeConversionInfo::GetCDefaultType(TDW_SQL_INTERVAL_MINUTE_TO_SECOND));
}

TEST_F(CompleteTableTest, ConvertersOfTheNewSourcesRunTheirRoutines)
{
    // REAL into C FLOAT is a copy; DOUBLE into C CHAR writes its text.
    const float real = 1.5f;
    float single = 0;
    SqlData& realSource = MakeSource(SQL_REAL, &real, 4);
    SqlCData& floatTarget = MakeTarget(SQL_C_FLOAT, &single);
    AutoPtr<ISqlToCConverter> copy = MakeConverter(realSource, floatTarget);
    EXPECT_EQ(NOTHING, Convert(*copy, realSource, floatTarget));
    EXPECT_EQ(1.5f, single);

    const double number = 1e20;
    char text[16];
    SqlData& doubleSource = MakeSource(SQL_DOUBLE, &number, 8);
    SqlCData& charTarget = MakeTarget(SQL_C_CHAR, text, sizeof(text));
    AutoPtr<ISqlToCConverter> toText = MakeConverter(doubleSource, charTarget);
    EXPECT_EQ(NOTHING, Convert(*toText, doubleSource, charTarget));
    EXPECT_STREQ("1e+020", text);

    // A date at the default C type is the date structure.
    TDWDate date;
    date.Year = 2024;
    date.Month = 5;
    date.Day = 7;
    SQL_DATE_STRUCT dateTarget{};
    SqlData& dateSource = MakeSource(SQL_TYPE_DATE, &date, 6);
    SqlCData& defaultTarget = MakeTarget(SQL_C_DEFAULT, &dateTarget);
    AutoPtr<ISqlToCConverter> toDate = MakeConverter(dateSource, defaultTarget);
    EXPECT_EQ(NOTHING, Convert(*toDate, dateSource, defaultTarget));
    EXPECT_EQ(7, dateTarget.day);
}
}
