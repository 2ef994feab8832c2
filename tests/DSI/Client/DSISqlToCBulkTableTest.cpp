// The connection's column-at-a-time table for every SQL id: which cells have
// a converter, row by row against the list of pairs; that each converter runs
// the value-at-a-time routine of its pair; the choice of character routine by
// encodings; character text into C BINARY, which goes value by value when the
// connection has it transcoded; and the state the interval, date-time and
// GUID converters take when they are made (leading precision of a default
// target, the padding switch, the encoding of wide text).
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../Core/DSITestObjects.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace QuarnDSISqlToCBulkTableTest {

using namespace Quarn::DSI;
using namespace Quarn::Support;
using QuarnDsiCoreTest::SetStartupEncodings;
using QuarnDsiCoreTest::TestConnection;
using QuarnDsiCoreTest::TestDriver;
using QuarnDsiCoreTest::TestEnvironment;

/// The cells of each SQL id from CHAR to CUSTOM, C ids 0 to 37 left to right:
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
    /* 45 BIT           */ "xxxxxxxxxxxxxxxxxx....................",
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
    /* 59 REAL          */ "xxxxxxxxxxxxxxxxxx....................",
    /* 60 FLOAT         */ "xxxxxxxxxxxxxxxxxx....................",
    /* 61 DOUBLE        */ "xxxxxxxxxxxxxxxxxx....................",
    /* 62 TYPE_DATE     */ "x.xx..............x.x.................",
    /* 63 TYPE_TIME     */ "x.xx...............xx.................",
    /* 64 TYPE_TIMESTAMP*/ "x.xx..............xxx.................",
    /* 65 INTERVAL_DAY  */ "x.xxxxxxxxxxxxxx.....xxxxxxxxx.x......",
    /* 66 DAY_TO_HOUR   */ "x.xx.................xxxxxxxxx.x......",
    /* 67 DAY_TO_MINUTE */ "x.xx.................xxxxxxxxx.x......",
    /* 68 DAY_TO_SECOND */ "x.xx.................xxxxxxxxx.x......",
    /* 69 INTERVAL_HOUR */ "x.xxxxxxxxxxxxxx.....xxxxxxxxx.x......",
    /* 70 HOUR_TO_MINUTE*/ "x.xx.................xxxxxxxxx.x......",
    /* 71 HOUR_TO_SECOND*/ "x.xx.................xxxxxxxxx.x......",
    /* 72 MINUTE        */ "x.xxxxx.xxxxxxxx.....xxxxxxxxx.x......",
    /* 73 MIN_TO_SECOND */ "x.xx.................xxxxxxxxx.x......",
    /* 74 MONTH         */ "x.xxxxxxxxxxxxxx..............x.xx....",
    /* 75 SECOND        */ "x.xxxxxxxxxxxxxx.....xxxxxxxxx.x......",
    /* 76 YEAR          */ "x.xxxxxxxxxxxxxx..............x.xx....",
    /* 77 YEAR_TO_MONTH */ "x.xx..........................x.xx....",
    /* 78 GUID          */ "x.xx..............................x...",
    /* 79 NOTYPE        */ "......................................",
    /* 80 CUSTOM        */ "......................................",
};

// Converters are requested for pairs of SQL and C ids and judged in three ways: whether one
// exists, which class it is, and what it writes for a single value. Sql and C make the two
// descriptions, the factory turns them into a converter or a null pointer, and ConvertOne runs
// that converter on a block of one row. The fixture owns the descriptions, so the references stay
// good for the whole test. Settings a converter is to pick up must be on the connection or in the
// descriptions before the factory is called.
class DSISqlToCBulkTableTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration. The driver therefore exists when the
    // environment takes its address, and the comma expression sets the startup encodings just
    // before the environment is constructed.
    DSISqlToCBulkTableTest() : m_environment((SetStartupEncodings(), &m_driver)), m_connection(&m_environment) {}

    // Wide text is written through the platform's converter.
    static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
    // Paired with the initialisation above; both run once for the whole suite, not once per test.
    static void TearDownTestSuite() { Platform::UninitializePlatform(); }

    // The description is owned by m_sql. Growth of the vector moves the owning pointers but not
    // the descriptions, so earlier references remain valid. ENC_INVALID means that the encoding is
    // left as the factory set it.
    SqlTypeMetadata& Sql(int in_type, EncodingType in_encoding = ENC_INVALID)
    {
        // The type's own code, so a wide source is wide and an interval has
        // its fields; NOTYPE and the custom type on a VARCHAR description.
        const bool low = (in_type >= TDW_SQL_CHAR) && (in_type <= TDW_SQL_GUID);
        // An SQL interval id has the code of the C interval of its fields.
        const bool interval = (in_type >= TDW_SQL_INTERVAL_DAY) && (in_type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        // Works because both numberings list the intervals in the same order. MINUTE TO SECOND,
        // for instance, is SQL id 73, eight after INTERVAL_DAY at 65, and becomes C id 21 + 8 =
        // 29.
        const int codeId = interval ? in_type - TDW_SQL_INTERVAL_DAY + TDW_C_INTERVAL_DAY : in_type;
        // The second argument is true for the four unsigned integer ids, because ODBC uses one
        // type code for both signs and the code alone could not tell them apart.
        m_sql.emplace_back(m_sqlFactory.CreateNewSqlTypeMetadata(
            low ? TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(codeId)) : SQL_VARCHAR,
            low && ((TDW_SQL_UTINYINT == in_type) || (TDW_SQL_USMALLINT == in_type) ||
                    (TDW_SQL_UINTEGER == in_type) || (TDW_SQL_UBIGINT == in_type))));
        // Put back after creation, as the code used above may belong to another id: a C interval,
        // or VARCHAR for NOTYPE and the custom type.
        m_sql.back()->SetTDWType(static_cast<TDWType>(in_type));
        if (ENC_INVALID != in_encoding)
        {
            m_sql.back()->SetEncoding(in_encoding);
        }
        return *m_sql.back();
    }

    // Built like Sql: the fixture keeps the description, and ENC_INVALID leaves the encoding
    // untouched.
    SqlCTypeMetadata& C(int in_type, EncodingType in_encoding = ENC_INVALID)
    {
        m_c.emplace_back(m_cFactory.CreateNewSqlCTypeMetadata(
            TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(in_type))));
        m_c.back()->SetTDWType(static_cast<TDWType>(in_type));
        // Room for short values only. Tests that need longer text set a larger length on the
        // returned description before they ask for a converter.
        m_c.back()->SetOctetLength(16);
        if (ENC_INVALID != in_encoding)
        {
            m_c.back()->SetEncoding(in_encoding);
        }
        return *m_c.back();
    }

    // Gives a null pointer when the pair has no cell, so callers must test the result before they
    // use it.
    AutoPtr<ISqlToCBulkConverter> Create(int in_sqlType, int in_cType)
    {
        return m_factory->Create(Sql(in_sqlType), C(in_cType), nullptr);
    }

    /// What one row gave: the element's bytes (room for 80), its length
    /// word and whether the row was filed as an error.
    struct Row
    {
        std::string m_bytes;
        // The length word as the converter left it. It can be negative or larger than the room, so
        // it need not equal the size of m_bytes.
        SQLLEN m_length;
        bool m_error;
    };

    // The object itself is the source data, with its size as both stride and length. This fits the
    // fixed-size value types used here, but not text held through a pointer. in_elementLength is
    // the room the converter is told of and must not exceed the 80 bytes of the element.
    template <typename T>
    static Row ConvertOne(ISqlToCBulkConverter& io_converter, const T& in_value, SQLLEN in_elementLength)
    {
        char element[80];
        // Zeroed so that bytes the converter did not write have a known value.
        std::memset(element, 0, sizeof(element));
        SQLLEN length = 0;
        quarn_int32 sourceLength = static_cast<quarn_int32>(sizeof(T));
        const BulkStridedSourceBlock block{ { BULK_LAYOUT_STRIDED, 1 }, &in_value, sizeof(T), &sourceLength,
                                            sizeof(quarn_int32) };
        NullWarnings warnings;
        quarn_signed_native rowNumber = 1;
        SqlToCBulkConversionListener listener(0, &rowNumber, &warnings);
        // The limit for the value and the distance between elements are passed separately. With
        // one row the distance is never stepped over, so a test can offer 16 bytes while the
        // buffer keeps its full 80.
        io_converter.Convert(block, element, in_elementLength, sizeof(element), &length, sizeof(SQLLEN), &listener);
        // A negative length counts as no bytes, and one beyond the buffer is cut to 80, so the
        // string never reads outside the element.
        const size_t written = (length < 0) ? 0 : std::min<size_t>(static_cast<size_t>(length), sizeof(element));
        return { std::string(element, written), length, !listener.GetErrorRows().empty() };
    }

    // Discards what is posted, since errors are read from the listener's list of rows. ConvertOne
    // can use the class before this point because member function bodies see the complete class.
    class NullWarnings : public IWarningListener
    {
    public:
        void Post(const PostedDiagnostic&) override {}
    };

    /// Whether the converter of the pair runs the pair's value routine.
    template <int S, int... C>
    void CheckRoutines(std::integer_sequence<int, C...>)
    {
        (
            [this] {
                // The six character types into C CHAR and C WCHAR are left out: their converter
                // class depends on the encodings and has its own test.
                constexpr bool characterPair =
                    (S <= TDW_SQL_WLONGVARCHAR) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C));
                // Decided at compile time, so SqlToCFunctor is not instantiated for pairs without
                // a cell.
                if constexpr (IsSqlToCBulkPair(S, C) && !characterPair)
                {
                    AutoPtr<ISqlToCBulkConverter> converter = Create(S, C);
                    using Expected = SqlToCBulkConverter<SqlToCFunctor<S, C>>;
                    // A null converter also fails here and does not crash, since a dynamic_cast of
                    // null gives null.
                    EXPECT_NE(nullptr, dynamic_cast<Expected*>(converter.Get())) << S << " -> " << C;
                    // Counted so that the test can prove how many pairs were compared; a condition
                    // that skipped too much would otherwise pass unnoticed.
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
            // One SQL id per step, against C ids 0 to 34 (GUID). The three C ids after it have no
            // cell in the expected rows. The recursion ends when First has passed Last.
            CheckRoutines<First>(std::make_integer_sequence<int, TDW_C_GUID + 1>());
            CheckRows<First + 1, Last>();
        }
    }

    TestDriver m_driver;
    TestEnvironment m_environment;
    TestConnection m_connection;
    // Made once per test, before the test body sets any connection property. It has to follow
    // m_connection in the declarations, as it takes its address.
    AutoPtr<DSISqlToCBulkConverterFactory> m_factory =
        MakeAutoPtr<DSISqlToCBulkConverterFactory>(&m_connection);
    SqlTypeMetadataFactory m_sqlFactory{ ENC_UTF8, ENC_UTF16_LE };
    SqlCTypeMetadataFactory m_cFactory;
    // Nothing is removed during a test, which keeps the references handed out by Sql and C valid.
    std::vector<AutoPtr<SqlTypeMetadata>> m_sql;
    std::vector<AutoPtr<SqlCTypeMetadata>> m_c;
    int m_checked = 0;
};

TEST_F(DSISqlToCBulkTableTest, EveryCellAsListed)
{
    // Kept apart for ids up to FLOAT and ids from DOUBLE on, the same split as between the
    // factory's two ranges.
    int filled[2] = { 0, 0 };
    for (int s = TDW_SQL_CHAR; s <= TDW_SQL_CUSTOM; ++s)
    {
        const std::string row = EXPECTED_ROWS[s - TDW_SQL_CHAR];
        // An assertion, because a row shorter than 38 characters would be read past its end below.
        ASSERT_EQ(static_cast<size_t>(TDW_C_CUSTOM + 1), row.size()) << s;
        for (int c = TDW_C_CHAR; c <= TDW_C_CUSTOM; ++c)
        {
            const bool expected = 'x' == row[static_cast<size_t>(c)];
            EXPECT_EQ(expected, IsSqlToCBulkPair(s, c)) << s << " -> " << c;
            // C DEFAULT is resolved before the look-up; XML and custom C
            // types have no description here.
            if (c <= TDW_C_GUID)
            {
                // The compile-time predicate and the factory are checked separately against the
                // same character, so a disagreement between them shows which one is wrong.
                EXPECT_EQ(expected, !Create(s, c).IsNull()) << s << " -> " << c;
            }
            filled[(s > TDW_SQL_FLOAT) ? 1 : 0] += expected ? 1 : 0;
        }
    }
    // Character rows 5 × 34 + 35 = 205, BIT 18, the three binary rows 9, NUMERIC and DECIMAL 60,
    // the eight integer rows 7 × 31 + 30 = 247, REAL and FLOAT 36: together 575.
    EXPECT_EQ(575, filled[0]);
    // DOUBLE 18, the three date and time rows 5 + 5 + 6 = 16, the thirteen interval rows 219 and
    // GUID 4: together 257.
    EXPECT_EQ(257, filled[1]);
    // The pairs the value-at-a-time table has but whose blocks go row by row.
    for (const auto& [s, c] : { std::pair{ TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT },
                                std::pair{ TDW_SQL_NUMERIC, TDW_C_LONG }, std::pair{ TDW_SQL_VARCHAR, TDW_C_LONG } })
    {
        EXPECT_TRUE(IsSqlToCPair(s, c)) << s << " -> " << c;
        EXPECT_TRUE(Create(s, c).IsNull()) << s << " -> " << c;
    }
    // In the MINUTE row only plain TINYINT is empty; the explicitly signed and unsigned forms on
    // either side keep their converters.
    EXPECT_FALSE(Create(TDW_SQL_INTERVAL_MINUTE, TDW_C_STINYINT).IsNull());
    EXPECT_FALSE(Create(TDW_SQL_INTERVAL_MINUTE, TDW_C_UTINYINT).IsNull());
}

TEST_F(DSISqlToCBulkTableTest, EveryCellRunsItsPairsValueRoutine)
{
    CheckRows<TDW_SQL_CHAR, TDW_SQL_CUSTOM>();
    // The 12 are the pairs CheckRoutines skips, six character types times two character targets,
    // which leaves 820.
    EXPECT_EQ(575 - 12 + 257, m_checked);
}

TEST_F(DSISqlToCBulkTableTest, DefaultCTypeFindsTheCellOfTheDefault)
{
    // NUMERIC's default is C CHAR; REAL's C FLOAT; BIT's C BIT.
    for (const int s : { TDW_SQL_NUMERIC, TDW_SQL_REAL, TDW_SQL_BIT, TDW_SQL_VARBINARY, TDW_SQL_WCHAR })
    {
        // A default resolved to the wrong C type could hit an empty cell and give null. VARBINARY,
        // for example, has only three filled cells: CHAR, WCHAR and BINARY.
        EXPECT_FALSE(m_factory->Create(Sql(s), C(TDW_C_DEFAULT), nullptr).IsNull()) << s;
    }
}

TEST_F(DSISqlToCBulkTableTest, CharacterRoutineIsChosenByTheTwoEncodings)
{
    // The three copies differ in the width of the unit they move, 1, 2 or 4 bytes. TOOLS stands
    // for converters made for one particular pair of encodings, GENERAL for the one class that
    // serves the remaining pairs.
    enum Kind { COPY1, COPY2, COPY4, TOOLS, GENERAL };
    struct Case
    {
        EncodingType m_source;
        EncodingType m_target;
        int m_cType;
        Kind m_kind;
    };
    // Equal encodings are copied in their unit width. ASCII is copied as it stands into the listed
    // encodings that keep its bytes, but not the other way round: LATIN1 into ASCII needs a
    // conversion. A difference in byte order alone, as from UTF-16LE to UTF-16BE, is no copy
    // either.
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
    // One narrow and one wide SQL type run through the same cases, including encodings unusual for
    // them, to show that the encodings decide and not the SQL id.
    for (const int s : { TDW_SQL_CHAR, TDW_SQL_WLONGVARCHAR })
    {
        for (const Case& one : cases)
        {
            AutoPtr<ISqlToCBulkConverter> converter =
                m_factory->Create(Sql(s, one.m_source), C(one.m_cType, one.m_target), nullptr);
            ASSERT_FALSE(converter.IsNull());
            ISqlToCBulkConverter* made = converter.Get();
            // Also what is left when none of the casts below matches. That is why the check after
            // the loop names the exact class for one pair.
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
    // The factory already exists when these properties are set, so the results below also show
    // that it reads them on each request and not when it is built.
    const auto set = [this](quarn_int32 in_key, quarn_uint32 in_value) {
        m_connection.SetProperty(in_key, AttributeData::MakeNewUInt32AttributeData(in_value));
    };
    // True when the pair gets a converter for whole blocks, false when its values have to go one
    // at a time.
    const auto binary = [this](int in_sqlType, EncodingType in_encoding) {
        return !m_factory->Create(Sql(in_sqlType, in_encoding), C(TDW_C_BINARY), nullptr).IsNull();
    };
    // Off: the bytes are copied, whatever the encodings.
    EXPECT_TRUE(binary(TDW_SQL_VARCHAR, ENC_LATIN1));
    EXPECT_TRUE(binary(TDW_SQL_WVARCHAR, ENC_UTF16_BE));

    set(DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION, 1);
    set(DSI_CONN_STRING_DATA_ENCODING, ENC_UTF8);
    set(DSI_CONN_WIDE_STRING_DATA_ENCODING, ENC_UTF16_LE);
    // Narrow types are measured against the string encoding of the connection. Only text already
    // in that encoding can still be copied as bytes; LATIN1 would have to become UTF-8 first.
    for (const int s : { TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR })
    {
        EXPECT_TRUE(binary(s, ENC_UTF8)) << s;
        EXPECT_FALSE(binary(s, ENC_LATIN1)) << s;
    }
    // Wide types are measured against the wide encoding, where a different byte order is enough to
    // rule out the copy.
    for (const int s : { TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR })
    {
        EXPECT_TRUE(binary(s, ENC_UTF16_LE)) << s;
        EXPECT_FALSE(binary(s, ENC_UTF16_BE)) << s;
    }
    // Binary and other sources never transcode.
    EXPECT_TRUE(binary(TDW_SQL_VARBINARY, ENC_LATIN1));
    // LATIN1 is the encoding refused for narrow text above, so it is the source type that makes
    // the difference here.
    EXPECT_TRUE(binary(TDW_SQL_SINTEGER, ENC_LATIN1));
}

TEST_F(DSISqlToCBulkTableTest, IntervalTargetsTakeTheirLeadingPrecision)
{
    // The leading precision bounds a C INTERVAL SECOND's total seconds: 123
    // seconds meet 5 digits but not the 2 of a target requested as the
    // default C type, whatever its own field holds.
    struct Case
    {
        int m_cType;
        quarn_uint32 m_targetLeading;
        bool m_error;
    };
    // Three digits are just enough for 123. Both default cases fail, although their own fields say
    // 5 and 9, because the limit used is 2 digits, or 99 seconds.
    const Case cases[] = { { TDW_C_INTERVAL_SECOND, 5, false }, { TDW_C_DEFAULT, 5, true },
                           { TDW_C_DEFAULT, 9, true },         { TDW_C_INTERVAL_SECOND, 2, true },
                           { TDW_C_INTERVAL_SECOND, 3, false } };
    TDWSecondInterval seconds;
    seconds.Second = 123;
    for (const Case& one : cases)
    {
        SqlTypeMetadata& source = Sql(TDW_SQL_INTERVAL_SECOND);
        // The source's precision is the same 5 in all cases and would admit 123, so the errors
        // come from the target side.
        source.SetLengthOrIntervalPrecision(5);
        SqlCTypeMetadata& target = C(one.m_cType);
        target.SetLengthOrIntervalPrecision(one.m_targetLeading);
        AutoPtr<ISqlToCBulkConverter> converter = m_factory->Create(source, target, nullptr);
        ASSERT_FALSE(converter.IsNull());
        const Row row = ConvertOne(*converter, seconds, 28);
        EXPECT_EQ(one.m_error, row.m_error) << one.m_cType << " " << one.m_targetLeading;
        // A refused row has no interval to look at, so the value is read only where success was
        // expected.
        if (!one.m_error)
        {
            SQL_INTERVAL_STRUCT interval;
            // Copied out because the string's bytes need not be aligned for the structure.
            std::memcpy(&interval, row.m_bytes.data(), sizeof(interval));
            EXPECT_EQ(123u, interval.intval.day_second.second);
        }
    }

    // A multi-field source into another kind takes the target's own
    // precision: one day and one minute are 86,460 seconds.
    TDWDaySecondInterval dayMinute;
    dayMinute.Day = 1;
    dayMinute.Minute = 1;
    for (const auto& [leading, error] : { std::pair{ 5u, false }, std::pair{ 4u, true } })
    {
        SqlTypeMetadata& source = Sql(TDW_SQL_INTERVAL_DAY_TO_SECOND);
        // Too small for the result on purpose: if the source's 2 digits were the limit, the case
        // with 5 would fail as well.
        source.SetLengthOrIntervalPrecision(2);
        SqlCTypeMetadata& target = C(TDW_C_INTERVAL_SECOND);
        target.SetLengthOrIntervalPrecision(leading);
        // 86,460 has five digits, so a target precision of 5 holds it, while 4 stops at 9,999 and
        // files the row as an error.
        AutoPtr<ISqlToCBulkConverter> converter = m_factory->Create(source, target, nullptr);
        EXPECT_EQ(error, ConvertOne(*converter, dayMinute, 28).m_error) << leading;
    }
}

TEST_F(DSISqlToCBulkTableTest, IntervalTextKeepsThePaddingOfItsMaking)
{
    // Must be called before make, since a converter takes the switch as it stands when it is
    // created.
    const auto pad = [this](quarn_uint32 in_on) {
        m_connection.SetProperty(DSI_CONN_PAD_LEADING_INTERVAL_FIELD, AttributeData::MakeNewUInt32AttributeData(in_on));
    };
    const auto make = [this](int in_sqlType, int in_cType) {
        SqlTypeMetadata& source = Sql(in_sqlType);
        // Four leading digits and two fraction digits: padding turns 5 into 0005, and a fraction
        // of 50 is written as .50.
        source.SetLengthOrIntervalPrecision(4);
        source.SetPrecision(2);
        SqlCTypeMetadata& target = C(in_cType);
        target.SetOctetLength(32);
        return m_factory->Create(source, target, nullptr);
    };
    // The second argument makes the value negative, which shows where the sign goes when the field
    // is padded.
    const TDWSingleFieldInterval days(5, true);
    TDWDaySecondInterval seconds;
    seconds.Day = 7;
    seconds.Hour = 1;
    seconds.Second = 2;
    seconds.Fraction = 50;

    // The padded converters are all made before the switch changes and all run after it, so a
    // converter that looked the switch up while converting would write the short form.
    pad(1);
    AutoPtr<ISqlToCBulkConverter> padded = make(TDW_SQL_INTERVAL_DAY, TDW_C_CHAR);
    AutoPtr<ISqlToCBulkConverter> paddedWide = make(TDW_SQL_INTERVAL_DAY, TDW_C_WCHAR);
    AutoPtr<ISqlToCBulkConverter> paddedSeconds = make(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR);
    pad(0);
    AutoPtr<ISqlToCBulkConverter> plain = make(TDW_SQL_INTERVAL_DAY, TDW_C_CHAR);
    AutoPtr<ISqlToCBulkConverter> plainSeconds = make(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_CHAR);

    // The switch turned off later does not reach the converters made before.
    EXPECT_EQ("-0005", ConvertOne(*padded, days, 16).m_bytes);
    // The literal is in pieces because \0 followed by a digit would be read as one longer octal
    // escape. The length of 10, five characters of two bytes, is given because the text contains
    // zero bytes.
    EXPECT_EQ(std::string("-\0" "0\0" "0\0" "0\0" "5\0", 10), ConvertOne(*paddedWide, days, 16).m_bytes);
    // This text is exactly 16 characters long. When the room is also 16, as in the next check, the
    // terminator takes one place and 15 characters remain.
    EXPECT_EQ("0007 01:00:02.50", ConvertOne(*paddedSeconds, seconds, 32).m_bytes);
    // Cut to its room, the text loses its tail only.
    EXPECT_EQ("0007 01:00:02.5", ConvertOne(*paddedSeconds, seconds, 16).m_bytes.substr(0, 15));
    EXPECT_EQ("-5", ConvertOne(*plain, days, 16).m_bytes);
    EXPECT_EQ("7 01:00:02.50", ConvertOne(*plainSeconds, seconds, 32).m_bytes);
}

TEST_F(DSISqlToCBulkTableTest, WideTextTakesItsEncodingAsEachFamilyDoes)
{
    // GUIDs and intervals write the driver manager's encoding (UTF-16LE
    // here) whatever the description names; the date-time types write the
    // description's.
    const auto wide = [this]() -> SqlCTypeMetadata& {
        // UTF-32LE differs from the driver manager's encoding in width, so the number of bytes
        // written tells which of the two was used.
        SqlCTypeMetadata& target = C(TDW_C_WCHAR, ENC_UTF32_LE);
        // The 16 bytes set by C would cut the longer texts. A GUID needs 72 bytes in UTF-16 and a
        // date 40 in UTF-32, each plus a terminator.
        target.SetOctetLength(80);
        // Returned by reference, as the lambda's declared return type says; each call adds a new
        // description that the fixture keeps.
        return target;
    };
    const TDWGuid guid("01234567-89ab-cdef-0123-456789abcdef", true);
    AutoPtr<ISqlToCBulkConverter> guidText =
        m_factory->Create(Sql(TDW_SQL_GUID), wide(), nullptr);
    // 36 characters of two bytes make 72. In the encoding named by the description it would be
    // 144.
    EXPECT_EQ(2 * 36, ConvertOne(*guidText, guid, 80).m_length);

    const TDWSingleFieldInterval hours(12, false);
    AutoPtr<ISqlToCBulkConverter> intervalText =
        m_factory->Create(Sql(TDW_SQL_INTERVAL_HOUR), wide(), nullptr);
    // Two characters in four bytes, again UTF-16. The length is spelled out because of the zero
    // bytes inside.
    EXPECT_EQ(std::string("1\0" "2\0", 4), ConvertOne(*intervalText, hours, 16).m_bytes);

    TDWDate date;
    date.Year = 2024;
    date.Month = 5;
    date.Day = 7;
    AutoPtr<ISqlToCBulkConverter> dateText =
        m_factory->Create(Sql(TDW_SQL_TYPE_DATE), wide(), nullptr);
    const Row row = ConvertOne(*dateText, date, 80);
    // The ten characters of a year-month-day date take four bytes each, so here the description's
    // UTF-32 was used.
    EXPECT_EQ(4 * 10, row.m_length);
    // The first two digits of 2024, each followed by three zero bytes, which also confirms the
    // little-endian order.
    EXPECT_EQ(std::string("2\0\0\0" "0\0\0\0", 8), row.m_bytes.substr(0, 8));
}

} // namespace QuarnDSISqlToCBulkTableTest
