// The C-to-SQL creator table (which pairs convert, a converter made and
// used for each, the refusal of every other pair with both type names) and
// the converter frame (nulls, reported lengths, a target sized and shrunk,
// the last result returned, the length the ODBC layer never lets through).
#include "CToSqlTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqltypes.h>

namespace c_to_sql_test
{
// ---- the table ----

TEST(CToSqlTableTest, TheConvertiblePairsAreThe789OfTheGrid)
{
    int pairs = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int s = 0; s < TDW_TYPE_COUNT; ++s)
        {
            pairs += IsCToSqlPair(c, s) ? 1 : 0;
        }
    }
    EXPECT_EQ(789, pairs);
    // Edges of the grid.
    EXPECT_TRUE(IsCToSqlPair(TDW_C_BINARY, TDW_SQL_GUID));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_TYPE_DATE, TDW_SQL_TYPE_TIME));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_TYPE_TIME, TDW_SQL_TYPE_DATE));
    EXPECT_TRUE(IsCToSqlPair(TDW_C_INTERVAL_SECOND, TDW_SQL_DECIMAL));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_DAY));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_SLONG, TDW_SQL_INTERVAL_DAY_TO_HOUR));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_XML, TDW_SQL_CHAR));
    EXPECT_FALSE(IsCToSqlPair(TDW_C_CHAR, TDW_SQL_NOTYPE));
}

TEST(CToSqlTableTest, EveryConvertiblePairHasACreatorAndTheTextPairsShareOne)
{
    SqlConverterFactory factory;
    const CToSqlConverterCreator textCreator = factory.GetCToSqlCreator(TDW_C_CHAR, TDW_SQL_VARCHAR);
    ASSERT_NE(nullptr, textCreator);
    int built = 0;
    for (int c = 0; c < TDW_TYPE_COUNT; ++c)
    {
        for (int s = 0; s < TDW_TYPE_COUNT; ++s)
        {
            const CToSqlConverterCreator creator =
                factory.GetCToSqlCreator(static_cast<TDWType>(c), static_cast<TDWType>(s));
            EXPECT_EQ(IsCToSqlPair(c, s), nullptr != creator) << c << " x " << s;
            const bool textPair = ((TDW_C_CHAR == c) || (TDW_C_WCHAR == c)) && (s >= TDW_SQL_CHAR) &&
                                  (s <= TDW_SQL_WLONGVARCHAR);
            if (textPair)
            {
                EXPECT_EQ(textCreator, creator) << "one creator serves the twelve text pairs";
            }
            built += (nullptr != creator) ? 1 : 0;
        }
    }
    EXPECT_EQ(789, built);
}

// Every C type id against every SQL type id through the factory: each pair
// of the grid makes its converter from the types' default descriptions and
// converts a value of zero bytes (whatever it posts), and every other pair
// is refused with "DataConvAlgorithmNotSupported" naming both types.
TEST_F(CToSqlFixture, EveryPairMakesItsConverterAndEveryOtherIsRefused)
{
    const char zeros[sizeof(SQL_INTERVAL_STRUCT)] = {};
    int made = 0;
    for (int c = TDW_C_CHAR; c <= TDW_C_GUID; ++c)
    {
        const quarn_int16 cCode = TDWTypeTables::GetODBCTypeForTDWType(c);
        for (int s = TDW_SQL_CHAR; s <= TDW_SQL_GUID; ++s)
        {
            const bool text = (TDW_C_CHAR == c) || (TDW_C_WCHAR == c);
            SqlCData& source = MakeSource(cCode, zeros, text ? 0 : static_cast<quarn_int32>(sizeof(zeros)));
            // C TINYINT, SHORT and LONG arrive as the ids of UTINYINT, SSHORT and SLONG.
            const int id = source.GetMetadata()->GetTDWType();
            const bool interval = (s >= TDW_SQL_INTERVAL_DAY) && (s <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
            SqlData& target = MakeTarget(s, interval ? 2 : 40);
            if (IsCToSqlPair(id, s))
            {
                AutoPtr<ICToSqlConverter> converter;
                EXPECT_NO_THROW(converter = MakeConverter(source, target)) << c << " x " << s;
                if (!converter.IsNull())
                {
                    EXPECT_NO_THROW(converter->Convert(source, target)) << c << " x " << s;
                    ++made;
                }
                continue;
            }
            try
            {
                MakeConverter(source, target);
                ADD_FAILURE() << c << " x " << s << " is no pair";
            }
            catch (const InvalidTypeConversionException& e)
            {
                EXPECT_EQ(quarn_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKeyOrText());
                ASSERT_EQ(2u, e.GetParameterTexts().size());
                EXPECT_EQ(quarn_wstring(TDWTypeTables::GetCTypeName(id)), e.GetParameterTexts()[0]) << c;
                EXPECT_EQ(quarn_wstring(SqlDataTypeUtilities::GetSqlTypeName(SqlCodeOf(s))), e.GetParameterTexts()[1])
                    << s;
            }
        }
    }
    // The three ids that no code names count with their stand-ins, which have as many pairs.
    EXPECT_EQ(789, made);
}

TEST_F(CToSqlFixture, PairsOutsideTheGridAreRefusedNamingBothTypes)
{
    const double value = 1.5;
    const std::vector<std::tuple<quarn_int16, int, std::u16string, std::u16string>> cases = {
        { SQL_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_SINTEGER, u"SQL_C_INTERVAL_DAY_TO_HOUR", u"SQL_INTEGER" },
        { SQL_C_INTERVAL_MONTH, TDW_SQL_INTERVAL_DAY, u"SQL_C_INTERVAL_MONTH", u"SQL_INTERVAL_DAY" },
        { SQL_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_YEAR_TO_MONTH, u"SQL_C_INTERVAL_HOUR", u"SQL_INTERVAL_YEAR_TO_MONTH" },
        { SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_DECIMAL, u"SQL_C_INTERVAL_YEAR_TO_MONTH", u"SQL_DECIMAL" },
        { SQL_C_SLONG, TDW_SQL_TYPE_DATE, u"SQL_C_SLONG", u"SQL_TYPE_DATE" },
    };
    for (const auto& [cType, sqlType, sourceName, targetName] : cases)
    {
        SqlCData& source = MakeSource(cType, &value, sizeof(value));
        const bool interval = (sqlType >= TDW_SQL_INTERVAL_DAY) && (sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        SqlData& target = MakeTarget(sqlType, interval ? 2 : 10);
        try
        {
            MakeConverter(source, target);
            ADD_FAILURE() << sqlType;
        }
        catch (const InvalidTypeConversionException& e)
        {
            EXPECT_EQ(quarn_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKeyOrText());
            ASSERT_EQ(2u, e.GetParameterTexts().size());
            EXPECT_EQ(quarn_wstring(sourceName), e.GetParameterTexts()[0]);
            EXPECT_EQ(quarn_wstring(targetName), e.GetParameterTexts()[1]);
        }
    }
}

TEST_F(CToSqlFixture, DefaultConvertsThroughTheDefaultCTypeOfTheTarget)
{
    const quarn_int32 value = -7;
    SqlCData& source = MakeSource(SQL_C_DEFAULT, &value, sizeof(value));
    SqlData& target = MakeTarget(TDW_SQL_SINTEGER);
    EXPECT_EQ(NOTHING, Convert(source, target));
    EXPECT_EQ(-7, ValueOf<quarn_int32>(target));
}

// ---- the frame ----

// A routine that reports a length and posts what it is told.
struct ScriptedFunctor
{
    ScriptedFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

    quarn_uint32 GetTargetSize(quarn_int32) const { return m_size; }

    void operator()(const void*, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                    IConversionListener* in_listener)
    {
        m_seenBuffer = io_target;
        m_seenLength = *io_targetLength;
        ++m_calls;
        *io_targetLength = m_report;
        for (const ConversionResult* result : m_posts)
        {
            in_listener->Post(*result);
        }
    }

    quarn_uint32 m_size = 0;
    quarn_int32 m_report = 0;
    std::vector<const ConversionResult*> m_posts;
    void* m_seenBuffer = nullptr;
    quarn_int32 m_seenLength = -1;
    int m_calls = 0;
};

// The frame around a scripted routine, with a VARCHAR target and a
// one-byte text source.
struct ScriptedFrame
{
    ScriptedFrame()
        : m_metaFactory(ENC_UTF8, ENC_UTF16_LE),
          m_meta(m_metaFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR)),
          m_target(m_dataFactory.CreateNewSqlData(m_meta.Get()).Detach()),
          m_source(&m_cMetaFactory, SQL_C_CHAR),
          m_converter(*m_source.GetMetadata(), *m_meta, nullptr),
          m_functor(const_cast<ScriptedFunctor&>(m_converter.GetFunctor()))
    {
        m_source.SetDataPointer(&m_byte);
        m_source.SetDataLength(1);
    }

    platform_test::PlatformScope m_platform;
    SqlTypeMetadataFactory m_metaFactory;
    SqlDataFactory m_dataFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    Quarn::Support::AutoPtr<SqlTypeMetadata> m_meta;
    Quarn::Support::AutoPtr<SqlData> m_target;
    char m_byte = 'x';
    SqlCData m_source;
    QrvCToSqlConverter<ScriptedFunctor> m_converter;
    ScriptedFunctor& m_functor;
};

TEST(CToSqlFrameTest, ReportedLengthsAreStoredAndShrinkTheTarget)
{
    struct Case
    {
        quarn_uint32 size;
        quarn_int32 report;
        quarn_uint32 length;
        quarn_int32 converted;
    };
    const std::vector<Case> cases = {
        { 11, 10, 10, 10 },  // shrunk to what was produced
        { 11, 11, 11, 11 },
        { 20, 25, 20, 25 },  // more than the size: the length stays the size
        { 300, 3, 3, 3 },    // grown past the buffer made at construction
        { 10, -5, 5, 5 },    // a cut value of five bytes
        { 10, -2147483647, 0, 0 },
        { 10, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        ScriptedFrame frame;
        frame.m_meta->SetLengthOrIntervalPrecision(4);
        frame.m_functor.m_size = c.size;
        frame.m_functor.m_report = c.report;
        SqlData& target = *frame.m_target;
        EXPECT_EQ(nullptr, frame.m_converter.Convert(frame.m_source, target));
        EXPECT_EQ(static_cast<quarn_int32>(c.size), frame.m_functor.m_seenLength) << c.report;
        EXPECT_EQ(target.GetBuffer(), frame.m_functor.m_seenBuffer) << "the routine gets the buffer after sizing";
        EXPECT_EQ(c.length, target.GetLength()) << c.report;
        EXPECT_EQ(c.converted, target.GetConvertedLength()) << c.report;
        EXPECT_FALSE(target.IsNull());
    }
}

TEST(CToSqlFrameTest, NullsResultsAndAttachedTargets)
{
    ScriptedFrame frame;
    ScriptedFunctor& functor = frame.m_functor;
    SqlCData& source = frame.m_source;
    SqlData& target = *frame.m_target;
    functor.m_size = 4;
    functor.m_report = 3;
    frame.m_converter.Convert(source, target);

    // A null source: the target is null, its lengths stay, no routine runs.
    source.SetNull(true);
    EXPECT_EQ(nullptr, frame.m_converter.Convert(source, target));
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(3u, target.GetLength());
    EXPECT_EQ(3, target.GetConvertedLength());
    EXPECT_EQ(1, functor.m_calls);

    // Two posts: the second comes back, owned by the caller.
    source.SetNull(false);
    functor.m_posts = { &ConversionResult::MAKE_STRING_RIGHT_TRUNCATION(),
                        &ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW) };
    EXPECT_EQ(OutOfRange(CONV_INFO_BELOW), Describe(frame.m_converter.Convert(source, target).Get()));
    EXPECT_FALSE(target.IsNull());

    // A target over a caller's buffer cannot be sized.
    char caller[8];
    Quarn::Support::AutoPtr<SqlTypeMetadata> attachedMeta(frame.m_metaFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR));
    attachedMeta->SetBufferOwnership(TDW_BUFFER_ATTACHED);
    Quarn::Support::AutoPtr<SqlData> attached(frame.m_dataFactory.CreateNewSqlData(attachedMeta.Get()).Detach());
    attached->AttachBuffer(caller, sizeof(caller));
    functor.m_posts.clear();
    EXPECT_ANY_THROW(frame.m_converter.Convert(source, *attached));
    EXPECT_EQ(2, functor.m_calls);
}

TEST(CToSqlFrameTest, ReportedLengthsNormalize)
{
    const std::vector<std::pair<quarn_int32, quarn_uint32>> cases = {
        { 0, 0 }, { 7, 7 }, { -1, 1 }, { -5, 5 }, { -2147483642, 2147483642u }, { -2147483643, 0 },
        { std::numeric_limits<quarn_int32>::min(), 0 }
    };
    for (const auto& [reported, stored] : cases)
    {
        EXPECT_EQ(stored, NormalizeConvertedLength(reported)) << reported;
    }
}

TEST(CToSqlFrameDeathTest, ALengthTheOdbcLayerRefusesEndsTheProcess)
{
    ScriptedFrame frame;
    for (const quarn_signed_native length : { quarn_signed_native{ -1 }, quarn_signed_native{ -6 },
                                              quarn_signed_native{ 2147483648LL } })
    {
        frame.m_source.SetDataLength(length);
        EXPECT_DEATH(frame.m_converter.Convert(frame.m_source, *frame.m_target), "The cast failed") << length;
    }
}
}
