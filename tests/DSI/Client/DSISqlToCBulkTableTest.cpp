// The connection's column-at-a-time table for the SQL ids CHAR to FLOAT:
// which cells have a converter, row by row against the list of pairs; that
// each converter runs the value-at-a-time routine of its pair; the choice of
// character routine by encodings; and character text into C BINARY, which
// goes value by value when the connection has it transcoded.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "../Core/DSITestObjects.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace QuarnDSISqlToCBulkTableTest {

using namespace Quarn::DSI;
using namespace Quarn::Support;
using QuarnDsiCoreTest::SetStartupEncodings;
using QuarnDsiCoreTest::TestConnection;
using QuarnDsiCoreTest::TestDriver;
using QuarnDsiCoreTest::TestEnvironment;

/// The cells of each SQL id from CHAR to FLOAT, C ids 0 to 37 left to right:
/// x a converter, . none.  C ids: 0 CHAR, 1 BIT, 2 WCHAR, 3 BINARY,
/// 4 NUMERIC, 5 to 15 the integers (15 LONG), 16 FLOAT, 17 DOUBLE, 18 to 20
/// DATE, TIME, TIMESTAMP, 21 to 33 the intervals (29 MINUTE TO SECOND),
/// 34 GUID, 35 DEFAULT, 36 XML, 37 custom.
const char* const EXPECTED_ROWS[] = {
    /* 39 CHAR          */ "xxxxxxxxxxxxxxx.xxxxxxxxxxxxxxxxxxx...",
    /* 40 VARCHAR       */ "xxxxxxxxxxxxxxx.xxxxxxxxxxxxxxxxxxx...",
    /* 41 LONGVARCHAR   */ "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...",
    /* 42 WCHAR         */ "xxxxxxxxxxxxxxx.xxxxxxxxxxxxxxxxxxx...",
    /* 43 WVARCHAR      */ "xxxxxxxxxxxxxxx.xxxxxxxxxxxxxxxxxxx...",
    /* 44 WLONGVARCHAR  */ "xxxxxxxxxxxxxxx.xxxxxxxxxxxxxxxxxxx...",
    /* 45 BIT           */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 46 BINARY        */ "x.xx..................................",
    /* 47 VARBINARY     */ "x.xx..................................",
    /* 48 LONGVARBINARY */ "x.xx..................................",
    /* 49 NUMERIC       */ "xxxxxxxxxxxxxxx.xx...xxxxxxxxxxxxx....",
    /* 50 DECIMAL       */ "xxxxxxxxxxxxxxx.xx...xxxxxxxxxxxxx....",
    /* 51 STINYINT      */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 52 UTINYINT      */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 53 SSMALLINT     */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 54 USMALLINT     */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 55 SINTEGER      */ "xxxxxxxxxxxxxxxxxx...xxxxxxxx.xxxx....",
    /* 56 UINTEGER      */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 57 SBIGINT       */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 58 UBIGINT       */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 59 REAL          */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
    /* 60 FLOAT         */ "xxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxx....",
};

class DSISqlToCBulkTableTest : public ::testing::Test
{
protected:
    DSISqlToCBulkTableTest() : m_environment((SetStartupEncodings(), &m_driver)), m_connection(&m_environment) {}

    SqlTypeMetadata& Sql(int in_type, EncodingType in_encoding = ENC_INVALID)
    {
        // The low range's own type codes, so a wide source is wide; any other
        // id on a VARCHAR description.
        const bool low = (in_type >= TDW_SQL_CHAR) && (in_type <= TDW_SQL_FLOAT);
        m_sql.emplace_back(m_sqlFactory.CreateNewSqlTypeMetadata(
            low ? TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(in_type)) : SQL_VARCHAR,
            low && ((TDW_SQL_UTINYINT == in_type) || (TDW_SQL_USMALLINT == in_type) ||
                    (TDW_SQL_UINTEGER == in_type) || (TDW_SQL_UBIGINT == in_type))));
        m_sql.back()->SetTDWType(static_cast<TDWType>(in_type));
        if (ENC_INVALID != in_encoding)
        {
            m_sql.back()->SetEncoding(in_encoding);
        }
        return *m_sql.back();
    }

    SqlCTypeMetadata& C(int in_type, EncodingType in_encoding = ENC_INVALID)
    {
        m_c.emplace_back(m_cFactory.CreateNewSqlCTypeMetadata(
            TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(in_type))));
        m_c.back()->SetTDWType(static_cast<TDWType>(in_type));
        m_c.back()->SetOctetLength(16);
        if (ENC_INVALID != in_encoding)
        {
            m_c.back()->SetEncoding(in_encoding);
        }
        return *m_c.back();
    }

    AutoPtr<ISqlToCBulkConverter> Create(int in_sqlType, int in_cType)
    {
        return m_factory->Create(Sql(in_sqlType), C(in_cType), nullptr);
    }

    /// Whether the converter of the pair runs the pair's value routine.
    template <int S, int... C>
    void CheckRoutines(std::integer_sequence<int, C...>)
    {
        (
            [this] {
                constexpr bool characterPair =
                    (S <= TDW_SQL_WLONGVARCHAR) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C));
                if constexpr (IsSqlToCBulkPair(S, C) && !characterPair)
                {
                    AutoPtr<ISqlToCBulkConverter> converter = Create(S, C);
                    using Expected = SqlToCBulkConverter<SqlToCFunctor<S, C>>;
                    EXPECT_NE(nullptr, dynamic_cast<Expected*>(converter.Get())) << S << " -> " << C;
                    ++m_checked;
                }
            }(),
            ...);
    }

    template <int First, int Last>
    void CheckRows()
    {
        if constexpr (First <= Last)
        {
            CheckRoutines<First>(std::make_integer_sequence<int, TDW_C_GUID + 1>());
            CheckRows<First + 1, Last>();
        }
    }

    TestDriver m_driver;
    TestEnvironment m_environment;
    TestConnection m_connection;
    std::unique_ptr<DSISqlToCBulkConverterFactory> m_factory =
        std::make_unique<DSISqlToCBulkConverterFactory>(&m_connection);
    SqlTypeMetadataFactory m_sqlFactory{ ENC_UTF8, ENC_UTF16_LE };
    SqlCTypeMetadataFactory m_cFactory;
    std::vector<std::unique_ptr<SqlTypeMetadata>> m_sql;
    std::vector<std::unique_ptr<SqlCTypeMetadata>> m_c;
    int m_checked = 0;
};

TEST_F(DSISqlToCBulkTableTest, EveryCellOfTheLowRangeAsListed)
{
    int filled = 0;
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_FLOAT; ++s)
    {
        const std::string row = EXPECTED_ROWS[s - TDW_SQL_CHAR];
        ASSERT_EQ(static_cast<size_t>(TDW_C_CUSTOM + 1), row.size()) << s;
        for (int c = TDW_C_CHAR; c <= TDW_C_CUSTOM; ++c)
        {
            const bool expected = 'x' == row[static_cast<size_t>(c)];
            EXPECT_EQ(expected, IsSqlToCBulkPair(s, c)) << s << " -> " << c;
            // C DEFAULT is resolved before the look-up; XML and custom C
            // types have no description here.
            if (c <= TDW_C_GUID)
            {
                EXPECT_EQ(expected, !Create(s, c).IsNull()) << s << " -> " << c;
            }
            filled += expected ? 1 : 0;
        }
    }
    EXPECT_EQ(614, filled);
    // The high range has no cell yet.
    for (int s = TDW_SQL_DOUBLE; s <= TDW_SQL_CUSTOM; ++s)
    {
        for (int c = TDW_C_CHAR; c <= TDW_C_GUID; ++c)
        {
            EXPECT_TRUE(Create(s, c).IsNull()) << s << " -> " << c;
        }
    }
}

TEST_F(DSISqlToCBulkTableTest, EveryCellRunsItsPairsValueRoutine)
{
    CheckRows<TDW_SQL_CHAR, TDW_SQL_FLOAT>();
    EXPECT_EQ(614 - 12, m_checked);
}

TEST_F(DSISqlToCBulkTableTest, DefaultCTypeFindsTheCellOfTheDefault)
{
    // NUMERIC's default is C CHAR; REAL's C FLOAT; BIT's C BIT.
    for (const int s : { TDW_SQL_NUMERIC, TDW_SQL_REAL, TDW_SQL_BIT, TDW_SQL_VARBINARY, TDW_SQL_WCHAR })
    {
        EXPECT_FALSE(m_factory->Create(Sql(s), C(TDW_C_DEFAULT), nullptr).IsNull()) << s;
    }
}

TEST_F(DSISqlToCBulkTableTest, CharacterRoutineIsChosenByTheTwoEncodings)
{
    enum Kind { COPY1, COPY2, COPY4, TOOLS, GENERAL };
    struct Case
    {
        EncodingType m_source;
        EncodingType m_target;
        int m_cType;
        Kind m_kind;
    };
    const Case cases[] = {
        { ENC_UTF16_LE, ENC_UTF16_LE, TDW_C_WCHAR, COPY2 }, { ENC_UTF32_BE, ENC_UTF32_BE, TDW_C_WCHAR, COPY4 },
        { ENC_UTF8, ENC_UTF8, TDW_C_CHAR, COPY1 },          { ENC_US_ASCII, ENC_LATIN1, TDW_C_CHAR, COPY1 },
        { ENC_US_ASCII, ENC_UTF8, TDW_C_CHAR, COPY1 },      { ENC_US_ASCII, ENC_CP1252, TDW_C_CHAR, COPY1 },
        { ENC_US_ASCII, ENC_CESU8, TDW_C_CHAR, COPY1 },     { ENC_US_ASCII, ENC_CP1253, TDW_C_CHAR, GENERAL },
        { ENC_US_ASCII, ENC_KOI8_R, TDW_C_CHAR, GENERAL },  { ENC_US_ASCII, ENC_UTF16_LE, TDW_C_WCHAR, GENERAL },
        { ENC_CP1252, ENC_IBM_5348, TDW_C_CHAR, COPY1 },    { ENC_IBM_5348, ENC_CP1252, TDW_C_CHAR, COPY1 },
        { ENC_LATIN1, ENC_US_ASCII, TDW_C_CHAR, GENERAL },  { ENC_UTF16_LE, ENC_UTF16_BE, TDW_C_WCHAR, GENERAL },
        { ENC_UTF8, ENC_IBM_5348, TDW_C_CHAR, TOOLS },      { ENC_UTF16_LE, ENC_UTF8, TDW_C_CHAR, TOOLS },
        { ENC_LATIN1, ENC_UTF32_BE, TDW_C_WCHAR, TOOLS },   { ENC_UTF8, ENC_UTF16_LE, TDW_C_WCHAR, TOOLS },
    };
    for (const int s : { TDW_SQL_CHAR, TDW_SQL_WLONGVARCHAR })
    {
        for (const Case& one : cases)
        {
            AutoPtr<ISqlToCBulkConverter> converter =
                m_factory->Create(Sql(s, one.m_source), C(one.m_cType, one.m_target), nullptr);
            ASSERT_FALSE(converter.IsNull());
            ISqlToCBulkConverter* made = converter.Get();
            Kind kind = TOOLS;
            if (nullptr != dynamic_cast<SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>>*>(made))
            {
                kind = COPY1;
            }
            else if (nullptr != dynamic_cast<SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<2>>*>(made))
            {
                kind = COPY2;
            }
            else if (nullptr != dynamic_cast<SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<4>>*>(made))
            {
                kind = COPY4;
            }
            else if (nullptr != dynamic_cast<SqlToCBulkConverter<CharToFromWCharCvtFunctor>*>(made))
            {
                kind = GENERAL;
            }
            EXPECT_EQ(one.m_kind, kind) << s << ": " << one.m_source << " -> " << one.m_target;
        }
    }
    AutoPtr<ISqlToCBulkConverter> tools =
        m_factory->Create(Sql(TDW_SQL_VARCHAR, ENC_UTF8), C(TDW_C_CHAR, ENC_IBM_5348), nullptr);
    using Tools = SqlToCBulkConverter<OptimizedSqlToCEncodingConverter<ENC_UTF8, ENC_IBM_5348>>;
    EXPECT_NE(nullptr, dynamic_cast<Tools*>(tools.Get()));
}

TEST_F(DSISqlToCBulkTableTest, TextIntoBinaryGoesValueByValueWhenTranscoded)
{
    const auto set = [this](quarn_int32 in_key, quarn_uint32 in_value) {
        m_connection.SetProperty(in_key, AttributeData::MakeNewUInt32AttributeData(in_value));
    };
    const auto binary = [this](int in_sqlType, EncodingType in_encoding) {
        return !m_factory->Create(Sql(in_sqlType, in_encoding), C(TDW_C_BINARY), nullptr).IsNull();
    };
    // Off: the bytes are copied, whatever the encodings.
    EXPECT_TRUE(binary(TDW_SQL_VARCHAR, ENC_LATIN1));
    EXPECT_TRUE(binary(TDW_SQL_WVARCHAR, ENC_UTF16_BE));

    set(DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION, 1);
    set(DSI_CONN_STRING_DATA_ENCODING, ENC_UTF8);
    set(DSI_CONN_WIDE_STRING_DATA_ENCODING, ENC_UTF16_LE);
    for (const int s : { TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR })
    {
        EXPECT_TRUE(binary(s, ENC_UTF8)) << s;
        EXPECT_FALSE(binary(s, ENC_LATIN1)) << s;
    }
    for (const int s : { TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR })
    {
        EXPECT_TRUE(binary(s, ENC_UTF16_LE)) << s;
        EXPECT_FALSE(binary(s, ENC_UTF16_BE)) << s;
    }
    // Binary and other sources never transcode.
    EXPECT_TRUE(binary(TDW_SQL_VARBINARY, ENC_LATIN1));
    EXPECT_TRUE(binary(TDW_SQL_SINTEGER, ENC_LATIN1));
}

} // namespace QuarnDSISqlToCBulkTableTest
