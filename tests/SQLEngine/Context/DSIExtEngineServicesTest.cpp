// The engine services bundle and its default objects: sort keys that order
// like their values and read back, the hash-aggregation check, columns made
// from textual definitions, and generated column names.
#include "../DSIExt/DSIExtFrameTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/ETree/Value/ETArithmeticExpr.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace QuarnDsiExtFrameTest;

namespace
{
    using Quarn::DSI::DSIColumnMetadata;
    using Quarn::DSI::DSIResultSetColumn;
    using Quarn::Support::ISortKeyGetter;
    using Quarn::Support::SqlTypeMetadataFactory;

    // The type metadata is moved into the column, so the returned column is the only object a
    // caller has to keep. Calls such as ColumnOf(...).Get() destroy that column at the end of
    // their statement.
    AutoPtr<DSIResultSetColumn> ColumnOf(quarn_int16 in_sqlType, quarn_int16 in_subcode = 0)
    {
        AutoPtr<Quarn::Support::SqlTypeMetadata> type(
            Quarn::Support::SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
        // The subcode has to be set before the next line moves the metadata away, because type is
        // empty after that. It matters to the sort keys: in the case table below a VARCHAR with
        // subcode 8 gets no getter, while one with subcode 0 does.
        type->SetCustomTypeSubcode(in_subcode);
        return AutoPtr<DSIResultSetColumn>(new DSIResultSetColumn(std::move(type), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata())));
    }

    template <typename T>
    std::vector<quarn_uint8> KeyOf(ISortKeyGetter& in_getter, const T& in_value)
    {
        // The value goes in as a raw address and sizeof(T), so T must be the in-memory form the
        // getter expects for its SQL type, for example quarn_int32 for SQL_INTEGER. A wrong T
        // would make the getter read the wrong bytes.
        std::vector<quarn_uint8> key(in_getter.GetSortKeyLength(&in_value, sizeof(T)));
        // GetSortKeyLength tells how much room to reserve, and GetSortKey returns how many bytes
        // it wrote. Shrinking to the written count keeps unused bytes at the end out of the
        // comparisons.
        key.resize(in_getter.GetSortKey(&in_value, sizeof(T), key.data(), key.size()));
        return key;
    }

    // Keys of values given in ascending order are in ascending byte order,
    // and each reads back as its value.
    template <typename T>
    void ExpectOrderedKeysThatReadBack(quarn_int16 in_sqlType, const std::vector<T>& in_ascending)
    {
        DSIExtSortKeyGetterFactory factory;
        // The column is a temporary that is gone once this statement ends, while the getter is
        // used in the whole loop below. A getter must therefore not go back to the column it was
        // created from.
        AutoPtr<ISortKeyGetter> getter = factory.CreateSortKeyGetter(ColumnOf(in_sqlType).Get());
        // A failed ASSERT returns from this helper only, so the calling test still goes on to its
        // next type. The macro also needs a function that returns void.
        ASSERT_FALSE(getter.IsNull()) << in_sqlType;
        std::vector<quarn_uint8> previous;
        for (const T& value : in_ascending)
        {
            const std::vector<quarn_uint8> key = KeyOf(*getter, value);
            // The first value has no predecessor to compare with. From the second on the order is
            // strict: lexicographical_compare gives false for equal keys, so a value listed twice,
            // or two values that share a key, would fail. A key that is a prefix of another sorts
            // before it.
            if (!previous.empty())
            {
                EXPECT_TRUE(std::lexicographical_compare(previous.begin(), previous.end(), key.begin(), key.end()))
                    << "type " << in_sqlType;
            }
            previous = key;
            T back{};
            getter->RetrieveData(key.data(), key.size(), &back, sizeof(T));
            // The comparison is between values, through T's own ==, so a type passed to this
            // helper must have that operator as well as a default constructor.
            EXPECT_TRUE(back == value) << "type " << in_sqlType;
        }
    }
}

namespace QuarnDsiExtServicesTest
{
    /// The process's value factories, which the type metadata comes from.
    class DSIExtSortKeyGetterTest : public FrameFixture
    {
    };
}

using QuarnDsiExtServicesTest::DSIExtSortKeyGetterTest;

// The exact bytes are pinned for INTEGER alone. The other widths are checked through the order of
// their keys and the value read back.
TEST_F(DSIExtSortKeyGetterTest, SignedIntegersFlipTheSignBitSoMinusOneSortsBeforeZero)
{
    DSIExtSortKeyGetterFactory factory;
    AutoPtr<ISortKeyGetter> getter = factory.CreateSortKeyGetter(ColumnOf(SQL_INTEGER).Get());
    ASSERT_FALSE(getter.IsNull());
    // In two's complement -1 is FF FF FF FF and 0 is 00 00 00 00, so as plain unsigned bytes -1
    // would sort last. Flipping the top bit gives 7F FF FF FF and 80 00 00 00, which puts them
    // right. The most significant byte has to come first, since a byte comparison decides at the
    // first difference.
    EXPECT_EQ((std::vector<quarn_uint8>{0x7F, 0xFF, 0xFF, 0xFF}), KeyOf(*getter, static_cast<quarn_int32>(-1)));
    EXPECT_EQ((std::vector<quarn_uint8>{0x80, 0x00, 0x00, 0x00}), KeyOf(*getter, static_cast<quarn_int32>(0)));

    ExpectOrderedKeysThatReadBack<quarn_int8>(SQL_TINYINT, {-128, -1, 0, 1, 127});
    // The values -300 and 255 need both bytes to be placed correctly. With the sign bit flipped,
    // -300 (FE D4) becomes 7E D4 and 255 (00 FF) becomes 80 FF, so the high byte decides.
    ExpectOrderedKeysThatReadBack<quarn_int16>(SQL_SMALLINT, {-32768, -300, 0, 255, 32767});
    // The low 32 bits of 1LL << 40 are all zero, so a key built from only the lower half of the
    // value would equal the key of 0 and break the strict order.
    ExpectOrderedKeysThatReadBack<quarn_int64>(SQL_BIGINT, {INT64_MIN, -1, 0, 1LL << 40, INT64_MAX});
    // BIT values are held unsigned here, unlike the TINYINT values above, which are signed and run
    // from -128 to 127.
    ExpectOrderedKeysThatReadBack<quarn_uint8>(SQL_BIT, {0, 1});
}

TEST_F(DSIExtSortKeyGetterTest, ValueStructuresKeepTheirOrderAndReadBack)
{
    using Quarn::Support::TDWDate;
    using Quarn::Support::TDWExactNumericType;
    // The dates lie on both sides of 1970-01-01, where a day count from that date would change
    // sign, and they include a leap day and the years 1 and 9999. Each neighbour must still
    // compare as smaller.
    ExpectOrderedKeysThatReadBack<TDWDate>(SQL_TYPE_DATE, {TDWDate(1, 1, 1), TDWDate(1969, 12, 31), TDWDate(1970, 1, 1),
                                                           TDWDate(2024, 2, 29), TDWDate(9999, 12, 31)});
    // Decimal keys drop trailing zeros (the scale is not kept), so the values
    // here have none.
    std::vector<TDWExactNumericType> decimals;
    // Among negative numbers the larger magnitude has to sort first, so -1234.5 comes before -1
    // and -1 before -0.25. The values also differ in scale, and the last one has 30 digits, more
    // than a 64-bit integer can hold.
    for (const char* text : {"-1234.5", "-1", "-0.25", "0", "0.001", "7", "123456789012345678901234567890"})
    {
        decimals.emplace_back(text, static_cast<quarn_int32>(std::strlen(text)), true);
    }
    ExpectOrderedKeysThatReadBack<TDWExactNumericType>(SQL_DECIMAL, decimals);
}

TEST_F(DSIExtSortKeyGetterTest, GettersAndHashKeysByTypeClass)
{
    DSIExtSortKeyGetterFactory factory;
    struct Case
    {
        quarn_int16 m_sqlType;
        quarn_int16 m_subcode;
        bool m_hasGetter;
        // This equals m_hasGetter in every row, but it is checked on its own because the answer
        // comes from a separate call, IsSortKeyUsable. The two must agree, or a caller could be
        // told that a key is usable and then get no getter.
        bool m_usable;
        size_t m_fixedLength;  // 0: the key length depends on the value
    };
    // The approximate types REAL, FLOAT and DOUBLE have no sort key, and neither has VARCHAR with
    // subcode 8. In those rows the length 0 is not looked at, because there is no getter to ask.
    const Case cases[] = {
        {SQL_REAL, 0, false, false, 0},          {SQL_FLOAT, 0, false, false, 0},
        {SQL_DOUBLE, 0, false, false, 0},        {SQL_VARCHAR, 8, false, false, 0},
        {SQL_INTEGER, 0, true, true, 4},         {SQL_BIGINT, 0, true, true, 8},
        {SQL_TYPE_TIMESTAMP, 0, true, true, 16}, {SQL_GUID, 0, true, true, 16},
        {SQL_INTERVAL_DAY_TO_SECOND, 0, true, true, 21}, {SQL_NUMERIC, 0, true, true, 140},
        {SQL_VARCHAR, 0, true, true, 0},         {SQL_WVARCHAR, 0, true, true, 0},
        {SQL_VARBINARY, 0, true, true, 0},
    };
    for (const Case& c : cases)
    {
        // The column is held in a variable here because two factory calls use it, one to create
        // the getter and one to ask whether the key is usable.
        AutoPtr<DSIResultSetColumn> column = ColumnOf(c.m_sqlType, c.m_subcode);
        AutoPtr<ISortKeyGetter> getter = factory.CreateSortKeyGetter(column.Get());
        EXPECT_EQ(c.m_hasGetter, !getter.IsNull()) << c.m_sqlType << "/" << c.m_subcode;
        EXPECT_EQ(c.m_usable, factory.IsSortKeyUsable(0, column.Get())) << c.m_sqlType << "/" << c.m_subcode;
        if (!getter.IsNull() && (0 != c.m_fixedLength))
        {
            // A null value of size 0 is enough, because a fixed key length must not depend on the
            // data. The condition above keeps the variable-length getters away from this call,
            // since their answer needs a real value.
            EXPECT_EQ(c.m_fixedLength, getter->GetSortKeyLength(nullptr, 0)) << c.m_sqlType;
        }
    }
    // Variable keys: zero-free, then one terminating zero byte.
    AutoPtr<ISortKeyGetter> binary = factory.CreateSortKeyGetter(ColumnOf(SQL_VARBINARY).Get());
    // Zero bytes inside the value are the hard case: stored as they are, they could not be told
    // from the terminating zero. The length is therefore the encoded size of 3 bytes plus 1, and
    // not simply 3 plus 1.
    const quarn_uint8 value[] = {0x00, 0x00, 0x01};
    EXPECT_EQ(ISortKeyGetter::GetEncodeNullsBufferLength(3) + 1, binary->GetSortKeyLength(value, 3));
}

TEST_F(DSIExtSortKeyGetterTest, NoHashAggregationOverFloatOrDouble)
{
    // The checker sees only the SQL type code, with no column and no subcode. VARCHAR passes it as
    // a type, although the sort key factory still refuses a VARCHAR column with subcode 8.
    DSIExtHashAggregationTypeChecker checker;
    EXPECT_FALSE(checker.CanHashAggregate(SQL_FLOAT));
    EXPECT_FALSE(checker.CanHashAggregate(SQL_DOUBLE));
    // REAL passes here; its missing sort key refuses hashing instead.
    EXPECT_TRUE(checker.CanHashAggregate(SQL_REAL));
    EXPECT_TRUE(checker.CanHashAggregate(SQL_INTEGER));
    EXPECT_TRUE(checker.CanHashAggregate(SQL_VARCHAR));
}

namespace QuarnDsiExtServicesTest
{
    /// Every standard type, named T<code> (T12 is VARCHAR, T-5 BIGINT).
    class EveryTypeInfo : public DSIExtTypeInfoMetadataSource
    {
    public:
        EveryTypeInfo() : DSIExtTypeInfoMetadataSource({}, true) {}

    protected:
        // The type's name is replaced by one built from the row's own code, and TYPE_INFO_EMIT
        // keeps the row in the result. A test can so name any standard type by its ODBC code, for
        // example T93 for a timestamp.
        DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) override
        {
            io_row.m_typeName = quarn_wstring(("T" + std::to_string(io_row.m_dataType)).c_str());
            return TYPE_INFO_EMIT;
        }
    };

    class EveryTypeEngine : public TinyEngine
    {
    public:
        explicit EveryTypeEngine(IStatement* in_statement) : TinyEngine(in_statement, true) {}

        using DSIExtSqlDataEngine::MakeNewMetadataTable;
        // Only the type info table is answered, which is where type names such as T12 are defined;
        // other ids get a null pointer. The using-declaration above is needed because this
        // override would otherwise hide the base class's other overloads of the same name.
        AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_id, const DSIMetadataRestrictions&,
                                                        const quarn_wstring&, const quarn_wstring&, bool) override
        {
            return (DSI_MDT_TYPE_INFO == in_id) ? AutoPtr<DSIMetadataSource>(new EveryTypeInfo())
                                                : AutoPtr<DSIMetadataSource>();
        }
    };

    class ColumnFactoryFixture : public FrameFixture
    {
    protected:
        // Each call builds its own factory on the stack, so the returned column has to stay usable
        // after the factory is gone. Catalog, schema and table are the same for every column; only
        // the type, its parameters and the column name vary.
        AutoPtr<DSIResultSetColumn> Create(const char* in_typeName, std::vector<quarn_wstring> in_parameters,
                                           const quarn_wstring& in_name = quarn_wstring(u"c"))
        {
            DSIExtColumnFactory factory(&m_engine);
            return factory.CreateColumn(quarn_wstring(u"cat"), quarn_wstring(u"ks"), quarn_wstring(u"t"), in_name,
                                        quarn_wstring(in_typeName), in_parameters, 1);
        }

        // The column is thrown away, and what comes back is the message key of the error that
        // Create raised.
        std::string CreateError(const char* in_typeName, std::vector<quarn_wstring> in_parameters)
        {
            return ErrorKey([&] { Create(in_typeName, in_parameters); });
        }

        // The statement belongs to the base fixture, which is constructed before this member and
        // destroyed after it, so the pointer stays valid for the engine's whole life.
        EveryTypeEngine m_engine{&m_statement};
    };
}

using namespace QuarnDsiExtServicesTest;

TEST_F(ColumnFactoryFixture, TypeParametersByTypeClass)
{
    AutoPtr<DSIResultSetColumn> text = Create("T12", {u"50"});
    EXPECT_EQ(SQL_VARCHAR, text->GetMetadata()->GetSqlType());
    // A single parameter of a character type is its length. It has to arrive in two places, the
    // type metadata checked here and the column metadata checked on the next line.
    EXPECT_EQ(50u, text->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(50u, text->GetColumnMetadata()->m_columnLength);
    quarn_wstring name;
    text->GetCatalogName(name);
    EXPECT_EQ("cat", name.GetAsAnsiString(ENC_UTF8));
    text->GetLabel(name);
    EXPECT_EQ("c", name.GetAsAnsiString(ENC_UTF8));
    EXPECT_FALSE(text->IsUnnamed());
    EXPECT_EQ(1, text->IsNullable());

    // For a decimal the first parameter is the precision and the second the scale, so T3 with 10
    // and 2 is DECIMAL(10,2).
    AutoPtr<DSIResultSetColumn> decimal = Create("T3", {u"10", u"2"});
    EXPECT_EQ(10, decimal->GetMetadata()->GetPrecision());
    EXPECT_EQ(2, decimal->GetMetadata()->GetScale());
    // The default scale is read from a column made without parameters and not written as a number.
    // The check below then says that giving a precision alone leaves the scale as it was, whatever
    // the default is.
    const quarn_int16 standardScale = Create("T3", {})->GetMetadata()->GetScale();
    AutoPtr<DSIResultSetColumn> precisionOnly = Create("T3", {u"10"});
    EXPECT_EQ(10, precisionOnly->GetMetadata()->GetPrecision());
    EXPECT_EQ(standardScale, precisionOnly->GetMetadata()->GetScale());

    // Code 113 is the interval MINUTE TO SECOND. Its first parameter is the precision of the
    // leading field, stored where a VARCHAR keeps its length, and the second is the precision of
    // the seconds, stored as the plain precision.
    AutoPtr<DSIResultSetColumn> interval = Create("T113", {u"5", u"3"});
    EXPECT_EQ(5u, interval->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(3, interval->GetMetadata()->GetPrecision());
    EXPECT_EQ(6, Create("T93", {u"6"})->GetMetadata()->GetPrecision());

    EXPECT_TRUE(Create("T4", {}, quarn_wstring())->IsUnnamed());

    // The data source's type name as the definition wrote it, whatever SQL
    // type it stands for.
    EXPECT_EQ("t12", Create("t12", {})->GetMetadata()->GetTypeName().GetAsAnsiString(ENC_UTF8));
    EXPECT_EQ("T3", decimal->GetMetadata()->GetTypeName().GetAsAnsiString(ENC_UTF8));
}

TEST_F(ColumnFactoryFixture, RefusedDefinitions)
{
    struct Case
    {
        const char* m_typeName;
        std::vector<quarn_wstring> m_parameters;
        const char* m_key;
    };
    // The number of parameters allowed depends on the type class: VARCHAR and timestamp take at
    // most one, INTEGER (4) and BIT (-7) none. Two are accepted for DECIMAL and for an interval
    // that ends in seconds, but not for DAY TO HOUR.
    const Case cases[] = {
        {"T12", {u"50", u"2"}, "InvalidNumberTypeParameters"},
        {"T12", {u"1", u"2", u"3"}, "InvalidNumberTypeParameters"},
        {"T108", {u"2", u"2"}, "InvalidNumberTypeParameters"},  // DAY TO HOUR has no seconds
        {"T93", {u"6", u"1"}, "InvalidNumberTypeParameters"},
        {"T4", {u"10"}, "InvalidNumberTypeParameters"},
        {"T-7", {u"1"}, "InvalidNumberTypeParameters"},
        {"NOSUCHTYPE", {}, "UnknownColumnType"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_key, CreateError(c.m_typeName, c.m_parameters)) << c.m_typeName;
    }
    // A parameter that is not a number fails in the number conversion.
    const std::string notANumber = CreateError("T12", {u"fifty"});
    // Only two things are fixed here: the definition must fail, and not with the error for a wrong
    // count, since one parameter is the right number for VARCHAR. The exact key belongs to the
    // conversion.
    EXPECT_NE("no error", notANumber);
    EXPECT_NE("InvalidNumberTypeParameters", notANumber);
}

TEST(DSIExtGeneratedNameBuilderTest, ExplicitNamesNodeTextsAndSuffixes)
{
    DSIExtGeneratedNameBuilder builder;
    PSLiteralParseNode a(quarn_wstring(u"'a'"), PS_LITERAL_CHAR_STR);
    PSLiteralParseNode b(quarn_wstring(u"'b'"), PS_LITERAL_CHAR_STR);
    PSLiteralParseNode quote(quarn_wstring(u"'"), PS_LITERAL_CHAR_STR);
    PSLiteralParseNode number(quarn_wstring(u"42"), PS_LITERAL_DECNUM);
    quarn_wstring name;
    struct Case
    {
        // These are borrowed pointers to the literals declared above, which must stay alive as
        // long as the table is used.
        std::vector<PSParseNode*> m_nodes;
        quarn_wstring m_explicit;
        quarn_wstring m_suffix;
        const char* m_expected;
    };
    // An explicit name wins over the nodes, and the parts are joined by underscores: nodes 'a' and
    // 'b' with suffix s give a_b_s. A literal loses its enclosing quotes, but a lone quote is not
    // a pair and stays, which gives '_42. An empty suffix adds no underscore.
    const Case cases[] = {
        {{&a, &b}, quarn_wstring(), quarn_wstring(u"s"), "a_b_s"},
        {{&a}, quarn_wstring(), quarn_wstring(), "a"},
        {{&quote, &number}, quarn_wstring(), quarn_wstring(), "'_42"},
        {{&a, &b}, quarn_wstring(u"n"), quarn_wstring(u"s"), "n_s"},
        {{}, quarn_wstring(u"n"), quarn_wstring(), "n"},
    };
    for (const Case& c : cases)
    {
        // The suffix comes before the explicit name in this call, the reverse of their order in
        // Case. The result is both returned and written to name, and because name is reused for
        // every row, each call must replace the text left by the one before.
        EXPECT_EQ(c.m_expected, builder.GenerateName(name, c.m_suffix, c.m_explicit, c.m_nodes).GetAsAnsiString(ENC_UTF8));
        EXPECT_EQ(c.m_expected, name.GetAsAnsiString(ENC_UTF8));
    }

    // A non-terminal is printed back as SQL text (it does not own its
    // children: a builder's node collection owns them).
    PSLiteralParseNode one(quarn_wstring(u"1"), PS_LITERAL_DECNUM);
    PSLiteralParseNode two(quarn_wstring(u"2"), PS_LITERAL_DECNUM);
    PSNonTerminalParseNode sum(PS_NT_BINARY_PLUS_SIGN);
    sum.AddChild(&one);
    sum.AddChild(&two);
    const std::string printed = builder.GenerateName(name, quarn_wstring(), quarn_wstring(), {&sum}).GetAsAnsiString(ENC_UTF8);
    // Only the plus sign is looked for, so the spacing and any brackets of the printed expression
    // may change without breaking the test.
    EXPECT_NE(std::string::npos, printed.find('+')) << printed;
}

namespace
{
    // One creator is replaced and the others stay inherited. Own adds no behaviour: its separate
    // type is what lets the test recognise the object in the slot by dynamic_cast.
    class OwnFactoryServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;
        using DSIExtEngineServices::CreateColumnFactory;
        void CreateSortKeyGetterFactory() override { m_sortKeyGetterFactory = Quarn::Support::MakeAutoPtr<Own>(); }

        class Own : public DSIExtSortKeyGetterFactory
        {
        };
    };
}

TEST_F(FrameFixture, TheBundleFillsEverySlotAndADataSourceReplacesOne)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    DSIExtEngineServices* services = engine->GetContext()->GetEngineServices();
    ASSERT_NE(nullptr, services);
    EXPECT_EQ(engine.Get(), services->GetDataEngine());
    EXPECT_NE(nullptr, services->GetColumnFactory());
    EXPECT_NE(nullptr, services->GetGeneratedNameBuilder());
    EXPECT_NE(nullptr, services->GetSupportedConversions());
    EXPECT_NE(nullptr, services->GetHashAggregationTypeChecker());
    EXPECT_NE(nullptr, services->GetSortKeyGetterFactory());

    OwnFactoryServices own(nullptr);
    // Initialize is a step of its own after construction. Virtual calls made while the base
    // constructor runs would not reach the override, so the slot could not be filled with an Own
    // object there.
    own.Initialize(engine.Get());
    EXPECT_NE(nullptr, dynamic_cast<OwnFactoryServices::Own*>(own.GetSortKeyGetterFactory()));
    EXPECT_NE(nullptr, own.GetColumnFactory());
    EXPECT_EQ(nullptr, own.GetSupportedConversions());  // the engine context makes it, not Initialize
}

namespace
{
    /// Records the order in which Initialize runs the creators; each slot it
    /// fills twice keeps the second object.
    class RecordingServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;

        // As in the other overrides, the label is recorded first and then the base creator runs.
        // Without that second call the slot would stay null and the later checks on it would fail.
        void CreateCellComparatorFactory() override
        {
            m_order.push_back("cell comparators");
            DSIExtEngineServices::CreateCellComparatorFactory();
        }
        void CreateCustomObjectFactory() override
        {
            m_order.push_back("custom objects");
            DSIExtEngineServices::CreateCustomObjectFactory();
        }
        void CreateColumnFactory() override
        {
            m_order.push_back("columns");
            DSIExtEngineServices::CreateColumnFactory();
        }
        void CreateSortKeyGetterFactory() override
        {
            m_order.push_back("sort keys");
            DSIExtEngineServices::CreateSortKeyGetterFactory();
        }
        void CreateGeneratedNameBuilder() override
        {
            m_order.push_back("names");
            DSIExtEngineServices::CreateGeneratedNameBuilder();
        }
        void CreateHashAggregationTypeChecker() override
        {
            m_order.push_back("hash aggregation");
            DSIExtEngineServices::CreateHashAggregationTypeChecker();
        }
        void CreateSupportedConversions() override
        {
            // Initialize is not expected to come here. The label exists so that such a call would
            // show up as an extra entry after the six in the expected list.
            m_order.push_back("conversions");
            DSIExtEngineServices::CreateSupportedConversions();
        }

        std::vector<std::string> m_order;
    };
}

TEST_F(FrameFixture, InitializeRunsTheCreatorsInOrderAndEachReplacesItsSlot)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    RecordingServices services(nullptr);
    EXPECT_EQ(nullptr, services.GetCellComparatorFactory());
    EXPECT_EQ(nullptr, services.GetCustomObjectFactory());
    services.Initialize(engine.Get());
    EXPECT_EQ((std::vector<std::string>{"cell comparators", "custom objects", "columns", "sort keys", "names",
                                        "hash aggregation"}),
              services.m_order);

    // These raw pointers belong to the services object. They are good only until the creators run
    // again further down, which replaces the objects in both slots, so all calls through them come
    // before that point.
    DSIExtCellComparatorFactory* firstHook = services.GetCellComparatorFactory();
    DSIExtCustomObjectFactory* firstObjects = services.GetCustomObjectFactory();
    ASSERT_NE(nullptr, firstHook);
    ASSERT_NE(nullptr, firstObjects);
    // The defaults supply nothing of their own.
    AutoPtr<Quarn::Support::SqlTypeMetadata> integer(
        Quarn::Support::SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
    EXPECT_TRUE(firstHook->CreateCellComparator(integer.Get()).IsNull());
    // The functor is an out parameter that starts out null and must still be null after the call,
    // which is how the default factory says it has no custom comparison for these types.
    AutoPtr<ETComparisonFunctor> comparison;
    firstObjects->CreateComparisonFunctor(comparison, QR_COMP_EQ, integer.Get(), nullptr);
    EXPECT_TRUE(comparison.IsNull());
    AutoPtr<ETCustomArithmeticFunctor> arithmetic;
    firstObjects->CreateBinaryArithmeticFunctor(arithmetic, static_cast<QRArithmeticFnId>(0), integer.Get());
    EXPECT_TRUE(arithmetic.IsNull());
    // The same out parameter can be used again because the binary call before it left it null.
    firstObjects->CreateUnaryArithmeticFunctor(arithmetic, integer.Get());
    EXPECT_TRUE(arithmetic.IsNull());

    // A creator run again puts a new object in its slot.
    services.CreateCellComparatorFactory();
    services.CreateCustomObjectFactory();
    EXPECT_NE(nullptr, services.GetCellComparatorFactory());
    EXPECT_NE(nullptr, services.GetCustomObjectFactory());

    // The engine context makes the supported conversions right after.
    EXPECT_EQ(nullptr, services.GetSupportedConversions());
}
