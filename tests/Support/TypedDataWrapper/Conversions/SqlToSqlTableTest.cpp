// The SQL-to-SQL table through the factory: which pairs make a converter and
// of which class, the refusal of every other pair with both type names, the
// choice of the character converter by encodings, and settings copied once.
#include "SqlToSqlTestSupport.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/BinaryCvt.h"
#include "Support/TypedDataWrapper/Conversions/BitCvt.h"
#include "Support/TypedDataWrapper/Conversions/CharToCharCvt.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/Conversions/NumToNumCvt.h"

namespace sql_to_sql_table_test
{
using namespace sql_to_sql_test;

class SqlToSqlTableTest : public SqlToSqlFixture
{
protected:
    // The encodings matter for the character pairs; the other pairs leave them at ENC_INVALID. The
    // result is true for C itself or a class derived from it.
    template <typename C>
    bool MakesClass(int in_source, int in_target, EncodingType in_sourceEncoding = ENC_INVALID,
                    EncodingType in_targetEncoding = ENC_INVALID)
    {
        SqlData& source = MakeValue(in_source, in_sourceEncoding);
        SqlData& target = MakeValue(in_target, in_targetEncoding);
        AutoPtr<ISqlToSqlConverter> converter = MakeConverter(source, target);
        return nullptr != dynamic_cast<C*>(converter.Get());
    }
};

TEST_F(SqlToSqlTableTest, FamiliesFillTheirPairsAndEveryOtherPairIsRefused)
{
    // The loop takes the table's own word for which pairs are filled, so a lost entry would simply
    // be tested as a refusal and pass. Only the final count of this variable exposes it.
    int made = 0;
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_CUSTOM; ++s)
    {
        for (int t = TDW_SQL_CHAR; t <= TDW_SQL_CUSTOM; ++t)
        {
            // Despite its name this is just a range check on both ids. Whether a pair inside the
            // range really converts is decided by the creator lookup in the next condition.
            const bool listed = (s <= TDW_SQL_GUID) && (t <= TDW_SQL_GUID);
            if (listed && (nullptr != m_factory->GetSqlToSqlCreator(static_cast<TDWType>(s), static_cast<TDWType>(t))))
            {
                SqlData& source = MakeValue(s);
                SqlData& target = MakeValue(t);
                EXPECT_FALSE(MakeConverter(source, target).IsNull()) << s << " -> " << t;
                ++made;
                continue;
            }
            // Ids past TDW_SQL_GUID are checked by lookup alone, before any value of such a type
            // would have to be made.
            if (!listed)
            {
                EXPECT_EQ(nullptr, m_factory->GetSqlToSqlCreator(static_cast<TDWType>(s), static_cast<TDWType>(t)));
                continue;
            }
            SqlData& source = MakeValue(s);
            SqlData& target = MakeValue(t);
            try
            {
                MakeConverter(source, target);
                // Reached only when nothing was thrown; an exception of another type is not caught
                // here and fails the test as well.
                ADD_FAILURE() << s << " -> " << t << " made a converter";
            }
            catch (const InvalidTypeConversionException& e)
            {
                EXPECT_EQ(quarn_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKeyOrText());
                // ASSERT rather than EXPECT, because the next lines index both texts and must not
                // run when fewer are present.
                ASSERT_EQ(2u, e.GetParameterTexts().size());
                // Searching backwards from position 0 can match only at the start, so a result of
                // 0 means that the name begins with the prefix.
                EXPECT_EQ(0u, e.GetParameterTexts()[0].GetAsAnsiString(ENC_UTF8).rfind("SQL_", 0));
                EXPECT_EQ(0u, e.GetParameterTexts()[1].GetAsAnsiString(ENC_UTF8).rfind("SQL_", 0));
            }
        }
    }
    // Every family, the intervals included.
    EXPECT_EQ(1168, made);

    // The loop checks only the SQL_ prefix, which would still hold if the two names were swapped.
    // This pair pins the full names and their order, source first and target second.
    SqlData& guid = MakeValue(TDW_SQL_GUID);
    SqlData& binary = MakeValue(TDW_SQL_BINARY);
    try
    {
        MakeConverter(guid, binary);
        ADD_FAILURE();
    }
    catch (const InvalidTypeConversionException& e)
    {
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring(u"SQL_GUID"), e.GetParameterTexts()[0]);
        EXPECT_EQ(quarn_wstring(u"SQL_BINARY"), e.GetParameterTexts()[1]);
    }
}

TEST_F(SqlToSqlTableTest, PairsWithoutAMeaningHaveNoEntry)
{
    // Looked up without making values, which lets the list include TDW_SQL_NOTYPE and
    // TDW_SQL_CUSTOM. Date and time are refused in both directions, as are BINARY and GUID.
    const std::pair<int, int> refused[] = {
        { TDW_SQL_BINARY, TDW_SQL_SINTEGER }, { TDW_SQL_GUID, TDW_SQL_BINARY },
        { TDW_SQL_BINARY, TDW_SQL_GUID },     { TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME },
        { TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_DATE }, { TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_DAY },
        { TDW_SQL_INTERVAL_DAY, TDW_SQL_REAL }, { TDW_SQL_BIT, TDW_SQL_TYPE_DATE },
        { TDW_SQL_NOTYPE, TDW_SQL_CHAR },     { TDW_SQL_CHAR, TDW_SQL_CUSTOM },
    };
    for (const auto& pair : refused)
    {
        EXPECT_EQ(nullptr, m_factory->GetSqlToSqlCreator(static_cast<TDWType>(pair.first),
                                                         static_cast<TDWType>(pair.second)))
            << pair.first << " -> " << pair.second;
    }
}

TEST_F(SqlToSqlTableTest, CharacterPairsCopyOrReencodeByTheirEncodings)
{
    // Equal encodings need no change to the bytes, so a copy is enough even though the two SQL
    // types differ.
    EXPECT_TRUE(MakesClass<VarLenCopyCvt>(TDW_SQL_CHAR, TDW_SQL_VARCHAR, ENC_UTF8, ENC_UTF8));
    EXPECT_TRUE((MakesClass<CharToCharCvt<unsigned char*>>(TDW_SQL_CHAR, TDW_SQL_WCHAR, ENC_LATIN1, ENC_UTF16_LE)));
    EXPECT_TRUE((MakesClass<WCharToWCharCvt<wchar_t*>>(TDW_SQL_WCHAR, TDW_SQL_CHAR, ENC_UTF16_LE, ENC_UTF8)));
    EXPECT_TRUE(MakesClass<VarLenCopyCvt>(TDW_SQL_WCHAR, TDW_SQL_WLONGVARCHAR, ENC_UTF16_LE, ENC_UTF16_LE));
    // Only the encodings decide, not the narrow or wide kind.
    EXPECT_TRUE(MakesClass<VarLenCopyCvt>(TDW_SQL_CHAR, TDW_SQL_WCHAR, ENC_UTF16_LE, ENC_UTF16_LE));
    // UTF-8 on both sides gives the copy although the source is a wide type; a choice made from
    // the SQL types would re-encode here.
    EXPECT_TRUE(MakesClass<VarLenCopyCvt>(TDW_SQL_WCHAR, TDW_SQL_CHAR, ENC_UTF8, ENC_UTF8));
    EXPECT_TRUE(MakesClass<VarLenCopyCvt>(TDW_SQL_VARBINARY, TDW_SQL_BINARY));
}

TEST_F(SqlToSqlTableTest, NumberPairsGetTheClassOfTheirRanges)
{
    // The expected class follows from which end of the source range falls outside the target. A
    // quarn_int32 can be below 0 but never above the quarn_uint32 maximum, so only the minimum
    // matters; -1 is the simplest value that does not fit.
    EXPECT_TRUE((MakesClass<NumToNumMinCvt<quarn_int32, quarn_uint32>>(TDW_SQL_SINTEGER, TDW_SQL_UINTEGER)));
    // The mirror case: 4294967295 is too large for quarn_int32, while no unsigned value is too
    // small.
    EXPECT_TRUE((MakesClass<NumToNumMaxCvt<quarn_uint32, quarn_int32>>(TDW_SQL_UINTEGER, TDW_SQL_SINTEGER)));
    // Both ends can fail here, since a quarn_int64 may be negative or above 4294967295.
    EXPECT_TRUE((MakesClass<NumToNumRangeCvt<quarn_int64, quarn_uint32>>(TDW_SQL_SBIGINT, TDW_SQL_UINTEGER)));
    // 0 to 255 lies wholly inside quarn_int16, so the class without a range in its name is
    // expected.
    EXPECT_TRUE((MakesClass<NumToNumCvt<quarn_uint8, quarn_int16>>(TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT)));
    EXPECT_TRUE((MakesClass<NumToNumMaxCvt<quarn_uint64, quarn_int64>>(TDW_SQL_UBIGINT, TDW_SQL_SBIGINT)));
    EXPECT_TRUE((MakesClass<NumToNumMinCvt<quarn_int8, quarn_uint64>>(TDW_SQL_STINYINT, TDW_SQL_UBIGINT)));
    EXPECT_TRUE((MakesClass<NumToNumMinCvt<quarn_int8, quarn_uint8>>(TDW_SQL_STINYINT, TDW_SQL_UTINYINT)));
    EXPECT_TRUE((MakesClass<NumToNumRangeCvt<quarn_int16, quarn_uint8>>(TDW_SQL_SSMALLINT, TDW_SQL_UTINYINT)));
    // FLOAT and DOUBLE are both held as quarn_double64, so either direction is a copy.
    EXPECT_TRUE((MakesClass<FixedCopyCvt<quarn_double64>>(TDW_SQL_FLOAT, TDW_SQL_DOUBLE)));
    EXPECT_TRUE((MakesClass<FixedCopyCvt<quarn_double64>>(TDW_SQL_DOUBLE, TDW_SQL_FLOAT)));
    // Each single value has an exact double, but the way back can overflow or lose digits, for
    // example with 1e300, and has a class of its own.
    EXPECT_TRUE((MakesClass<NumToNumCvt<quarn_double32, quarn_double64>>(TDW_SQL_REAL, TDW_SQL_DOUBLE)));
    EXPECT_TRUE(MakesClass<DoubleToSingleCvt>(TDW_SQL_DOUBLE, TDW_SQL_REAL));
    EXPECT_TRUE((MakesClass<FixedCopyCvt<quarn_double32>>(TDW_SQL_REAL, TDW_SQL_REAL)));
    EXPECT_TRUE((MakesClass<BitCvt<unsigned char*>>(TDW_SQL_BIT, TDW_SQL_VARBINARY)));
    EXPECT_TRUE((MakesClass<FixedToBinaryCvt<TDWSecondInterval>>(TDW_SQL_INTERVAL_SECOND, TDW_SQL_BINARY)));
}

TEST_F(SqlToSqlTableTest, NumberTextSettingsAreCopiedWhenTheConverterIsMade)
{
    m_settings.m_keepLeadingZero = true;
    // Scale 2 keeps the trailing zero, so the leading zero is the only part of the text that the
    // setting changes.
    SqlData& half = MakeExact(TDW_SQL_NUMERIC, 10, 2);
    *static_cast<TDWExactNumericType*>(half.GetBuffer()) = TDWExactNumericType("0.50", 4, true);
    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    // Made while the switch is true. It is run only after the switch has been cleared, so a
    // converter that read the settings at conversion time would write .50 and fail.
    AutoPtr<ISqlToSqlConverter> before = MakeConverter(half, text);
    m_settings.m_keepLeadingZero = false;
    AutoPtr<ISqlToSqlConverter> after = MakeConverter(half, text);

    // Both converters write into the same target, so each result has to be checked before the next
    // conversion replaces it.
    EXPECT_EQ(NOTHING, Describe(before->Convert(half, text).Get()));
    EXPECT_EQ("0.50", BytesOf(text));
    EXPECT_EQ(NOTHING, Describe(after->Convert(half, text).Get()));
    EXPECT_EQ(".50", BytesOf(text));

    // Without settings every switch reads as false.
    m_factory->SetConversionSettings(nullptr);
    // Turned on again so that a factory still reading these settings would give 0.50; the expected
    // .50 shows that it no longer does.
    m_settings.m_keepLeadingZero = true;
    EXPECT_EQ(NOTHING, Convert(half, text));
    EXPECT_EQ(".50", BytesOf(text));
}

TEST_F(SqlToSqlTableTest, NullSourcesGiveNullTargetsInEveryFamily)
{
    const std::pair<int, int> pairs[] = {
        { TDW_SQL_VARCHAR, TDW_SQL_WVARCHAR }, { TDW_SQL_VARCHAR, TDW_SQL_SINTEGER },
        { TDW_SQL_SINTEGER, TDW_SQL_VARCHAR }, { TDW_SQL_DOUBLE, TDW_SQL_SINTEGER },
        { TDW_SQL_BIT, TDW_SQL_DECIMAL },      { TDW_SQL_NUMERIC, TDW_SQL_NUMERIC },
        { TDW_SQL_BINARY, TDW_SQL_CHAR },      { TDW_SQL_GUID, TDW_SQL_WCHAR },
        { TDW_SQL_TYPE_TIME, TDW_SQL_BINARY }, { TDW_SQL_WCHAR, TDW_SQL_GUID },
        { TDW_SQL_INTERVAL_DAY, TDW_SQL_VARCHAR }, { TDW_SQL_VARCHAR, TDW_SQL_INTERVAL_SECOND },
        { TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY }, { TDW_SQL_DOUBLE, TDW_SQL_INTERVAL_SECOND },
        { TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_SECOND }, { TDW_SQL_INTERVAL_SECOND, TDW_SQL_NUMERIC },
    };
    for (const auto& pair : pairs)
    {
        SqlData& source = MakeValue(pair.first);
        source.SetNull(true);
        SqlData& target = MakeValue(pair.second);
        // 7 is a marker value. Finding it unchanged afterwards shows that converting a null leaves
        // the target's length alone and sets only its null state.
        target.SetConvertedLength(7);
        EXPECT_EQ(NOTHING, Convert(source, target)) << pair.first << " -> " << pair.second;
        EXPECT_TRUE(target.IsNull());
        EXPECT_EQ(7, target.GetConvertedLength());
    }
}
}
