// The engine's procedure-column catalog source over a data engine of the
// tests' own that has procedures: the parameters of each procedure and then
// the columns of each of its result sets, the return value, type names from
// the type information, octet lengths by encoding, radix and nullability,
// the restrictions and patterns on procedure and column names, and the
// procedures that do not open.
#include "DSIExtFrameTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtProcedureMetadataSources.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace QuarnDsiExtProcedureColumnsTest
{
    using namespace QuarnDsiExtFrameTest;
    using Strings = std::vector<std::string>;
    using Quarn::DSI::DSIColumnMetadata;
    using Quarn::DSI::DSIResultSetColumns;
    using Quarn::Support::SqlTypeMetadata;
    using Quarn::Support::SqlTypeMetadataFactory;

    /// One declared parameter; what a test does not set keeps the defaults
    /// of the interface.
    struct Declared
    {
        const char16_t* m_name;
        quarn_int32 m_kind;
        quarn_uint16 m_number;
        quarn_int16 m_sqlType;
        quarn_uint32 m_columnSize = 0;
        quarn_int16 m_precision = 0;
        quarn_int16 m_scale = 0;
        Quarn::Support::EncodingType m_encoding = ENC_UTF8;
        /// -1 keeps the default nullability (not known).
        quarn_int32 m_nullability = -1;
        /// -1 keeps the default subcode (0).
        quarn_int16 m_subcode = -1;
    };

    class DeclaredParameter : public DSIExtParameterMetadata
    {
    public:
        explicit DeclaredParameter(const Declared& in_declared) : m_declared(in_declared), m_name(in_declared.m_name) {}

        quarn_uint32 GetColumnSize() const override { return m_declared.m_columnSize; }
        const quarn_wstring& GetName() const override { return m_name; }
        quarn_int32 GetParameterType() const override { return m_declared.m_kind; }
        quarn_int16 GetPrecision() const override { return m_declared.m_precision; }
        quarn_int16 GetScale() const override { return m_declared.m_scale; }
        Quarn::Support::EncodingType GetEncoding() const override { return m_declared.m_encoding; }
        quarn_int16 GetSqlType() const override { return m_declared.m_sqlType; }
        bool IsUnsigned() const override { return false; }
        quarn_uint16 GetParameterNumber() const override { return m_declared.m_number; }
        bool IsUnnamed() const override { return 0 == m_name.GetLength(); }
        bool HasDefaultValue() const override { return false; }
        quarn_int32 GetNullability() const override
        {
            return (-1 == m_declared.m_nullability) ? DSIExtParameterMetadata::GetNullability() : m_declared.m_nullability;
        }
        quarn_int16 GetCustomTypeSubcode() const override
        {
            return (-1 == m_declared.m_subcode) ? DSIExtParameterMetadata::GetCustomTypeSubcode() : m_declared.m_subcode;
        }

    private:
        Declared m_declared;
        quarn_wstring m_name;
    };

    /// A result set that only describes its columns (name, SQL type, length,
    /// nullability); an empty list stands for a result without columns.
    class DescribedResult : public Quarn::DSI::DSISimpleResultSet
    {
    public:
        struct Column
        {
            const char16_t* m_name;
            quarn_int16 m_sqlType;
            quarn_uint32 m_length;
            quarn_int32 m_nullable;
        };

        explicit DescribedResult(const std::vector<Column>& in_columns) : m_columns(true), m_hasColumns(!in_columns.empty())
        {
            for (const Column& c : in_columns)
            {
                AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
                metadata->m_name = quarn_wstring(c.m_name);
                metadata->m_unnamed = false;
                metadata->m_nullable = c.m_nullable;
                metadata->m_columnLength = c.m_length;
                AutoPtr<SqlTypeMetadata> type(
                    SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                        c.m_sqlType));
                m_columns.AddColumn(new DSIColumn(std::move(type), std::move(metadata)));
            }
        }

        bool HasRowCount() override { return false; }
        Quarn::DSI::IColumns* GetSelectColumns() override { return m_hasColumns ? &m_columns : nullptr; }

    protected:
        void DoCloseCursor() override {}
        bool MoveToNextRow() override { return false; }

    private:
        DSIResultSetColumns m_columns;
        bool m_hasColumns;
    };

    class DescribedResults : public Quarn::DSI::IResults
    {
    public:
        std::vector<Quarn::Support::AutoPtr<DescribedResult>> m_results;
        size_t m_current = 0;

        Quarn::DSI::IResult* GetCurrentResult() override
        {
            return (m_current < m_results.size()) ? m_results[m_current].Get() : nullptr;
        }
        bool GetCurrentResultParamSet(quarn_uint32&) override { return false; }
        quarn_uint16 GetCount() override { return static_cast<quarn_uint16>(m_results.size()); }
        bool MoveToNextResult() override { return ++m_current < m_results.size(); }
        void Reset() override { m_current = 0; }
    };

    class DescribedProcedure : public DSIExtProcedure
    {
    public:
        DescribedProcedure(const std::vector<Declared>& in_parameters,
                           const std::vector<std::vector<DescribedResult::Column>>& in_results)
        {
            for (const Declared& declared : in_parameters)
            {
                m_owned.push_back(Quarn::Support::MakeAutoPtr<DeclaredParameter>(declared));
                m_parameters.push_back(m_owned.back().Get());
                m_returns = m_returns || (DSI_PARAM_RETURN_VALUE == declared.m_kind);
            }
            for (const auto& columns : in_results)
            {
                m_results.m_results.push_back(Quarn::Support::MakeAutoPtr<DescribedResult>(columns));
            }
        }
        ~DescribedProcedure() override = default;

        const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return &m_parameters; }
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"p"); }
        Quarn::DSI::IResults* GetResults() override { return &m_results; }
        bool HasReturnValue() override { return m_returns; }

    private:
        std::vector<Quarn::Support::AutoPtr<DeclaredParameter>> m_owned;
        std::vector<DSIExtParameterMetadata*> m_parameters;
        DescribedResults m_results;
        bool m_returns = false;
    };

    /// Names VARCHAR twice ("VARCHAR", then "VARCHAR2"), INTEGER as "INT" and
    /// the wide variable character type as "NVARCHAR"; no other type.
    class DoubleListingTypeInfo : public DSIExtTypeInfoMetadataSource
    {
    public:
        DoubleListingTypeInfo() : DSIExtTypeInfoMetadataSource({}, true) {}

    protected:
        DSIExtTypeInfoAnswer PrepareType(DSIExtTypeInfoRow& io_row) override
        {
            switch (io_row.m_dataType)
            {
                case SQL_VARCHAR:
                    io_row.m_typeName = quarn_wstring(m_varcharListed ? u"VARCHAR2" : u"VARCHAR");
                    m_varcharListed = !m_varcharListed;
                    return m_varcharListed ? TYPE_INFO_EMIT_AGAIN : TYPE_INFO_EMIT;
                case SQL_INTEGER: io_row.m_typeName = quarn_wstring(u"INT"); return TYPE_INFO_EMIT;
                case SQL_WVARCHAR: io_row.m_typeName = quarn_wstring(u"NVARCHAR"); return TYPE_INFO_EMIT;
                default: return TYPE_INFO_SKIP;
            }
        }

    private:
        bool m_varcharListed = false;
    };

    /// A data engine whose helper names the procedures of its list; "gone"
    /// does not open and "broken" throws when opened.  It counts its
    /// type-information requests.
    class ProcedureEngine : public TinyEngine
    {
    public:
        ProcedureEngine(IStatement* in_statement, std::vector<DSIExtMetadataIdentifier> in_listed)
            : TinyEngine(in_statement, true), m_listed(std::move(in_listed))
        {
            using Column = DescribedResult::Column;
            // A function: its return value, then three parameters.
            m_procedures[u"fnTotal"] = {
                {{u"RETURN_VALUE", DSI_PARAM_RETURN_VALUE, 0, SQL_INTEGER, 10},
                 {u"amount", DSI_PARAM_INPUT, 1, SQL_DECIMAL, 10, 10, 2, ENC_UTF8, 1},
                 {u"label", DSI_PARAM_OUTPUT, 2, SQL_WVARCHAR, 20, 0, 0, ENC_UTF16_LE, 0, 7},
                 {u"at", DSI_PARAM_INPUT_OUTPUT, 3, SQL_TYPE_TIMESTAMP, 23, 3}},
                {}};
            // A procedure: one parameter, then two result sets of two
            // columns with an empty one between them.
            m_procedures[u"listing"] = {
                {{u"since", DSI_PARAM_INPUT, 0, SQL_DOUBLE, 15}},
                {{Column{u"key", SQL_VARCHAR, 40, 0}, Column{u"count", SQL_INTEGER, 0, 1}},
                 {},
                 {Column{u"note", SQL_CHAR, 8, 2}, Column{u"total", SQL_DECIMAL, 0, 1}}}};
            // Neither parameters nor result columns.
            m_procedures[u"noop"] = {{}, {{}}};
        }

        AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper() override
        {
            return AutoPtr<DSIExtMetadataHelper>(new ProcedureListHelper(m_listed));
        }

        std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring&, const quarn_wstring&,
                                                       const quarn_wstring& in_name) override
        {
            const std::string name = in_name.GetAsAnsiString(ENC_UTF8);
            if ("broken" == name)
            {
                throw std::runtime_error("the procedure's definition is unreadable");
            }
            for (const auto& [known, shape] : m_procedures)
            {
                if (quarn_wstring(known) == in_name)
                {
                    return std::make_shared<DescribedProcedure>(shape.first, shape.second);
                }
            }
            return {};
        }

        using TinyEngine::MakeNewMetadataTable;
        AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_id, const DSIMetadataRestrictions& in_r,
                                                        const quarn_wstring& in_escape, const quarn_wstring& in_quote,
                                                        bool in_identifiers) override
        {
            if (DSI_MDT_TYPE_INFO == in_id)
            {
                ++m_typeInfoRequests;
                return AutoPtr<DSIMetadataSource>(new DoubleListingTypeInfo());
            }
            return TinyEngine::MakeNewMetadataTable(in_id, in_r, in_escape, in_quote, in_identifiers);
        }

        int m_typeInfoRequests = 0;

    private:
        using Shape = std::pair<std::vector<Declared>, std::vector<std::vector<DescribedResult::Column>>>;
        std::vector<DSIExtMetadataIdentifier> m_listed;
        std::map<const char16_t*, Shape> m_procedures;
    };

    DSIExtMetadataIdentifier Id(const char16_t* in_name)
    {
        return DSIExtMetadataIdentifier{quarn_wstring(u"C"), quarn_wstring(u"ks"), quarn_wstring(in_name), quarn_wstring()};
    }

    Variant S(const char16_t* in_text) { return in_text ? Variant(in_text) : Variant(quarn_wstring()); }

    class DSIExtProcedureColumnsSourceTest : public FrameFixture
    {
    protected:
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        void SetUp() override
        {
            DSIPropertyUtilities::SetCatalogSupport(&m_connection, true);
            DSIPropertyUtilities::SetSchemaSupport(&m_connection, true);
            DSIPropertyUtilities::SetStoredProcedureSupport(&m_connection, true);
            m_engine = Quarn::Support::MakeAutoPtr<ProcedureEngine>(
                &m_statement, std::vector<DSIExtMetadataIdentifier>{Id(u"gone"), Id(u"fnTotal"), Id(u"broken"),
                                                                    Id(u"noop"), Id(u"listing")});
        }

        AutoPtr<IResult> Call(const char16_t* in_procedure, const char16_t* in_column)
        {
            std::vector<Variant> arguments{S(nullptr), S(nullptr), S(in_procedure), S(in_column)};
            return m_engine->MakeNewMetadataResult(DSI_MDT_PROCEDURE_COLUMNS, arguments, quarn_wstring(u"\\"),
                                                   quarn_wstring(u"\""), false);
        }

        // Result columns: 2 PROCEDURE_NAME, 3 COLUMN_NAME, 4 COLUMN_TYPE,
        // 5 DATA_TYPE, 6 TYPE_NAME, 7 COLUMN_SIZE, 8 BUFFER_LENGTH,
        // 9 DECIMAL_DIGITS, 10 NUM_PREC_RADIX, 11 NULLABLE, 14 SQL_DATA_TYPE,
        // 15 SQL_DATETIME_SUB, 16 CHAR_OCTET_LENGTH, 17 ORDINAL_POSITION,
        // 18 IS_NULLABLE, 19 IS RESULT SET COLUMN, 20 USER_DATA_TYPE.
        Quarn::Support::AutoPtr<ProcedureEngine> m_engine;
    };

TEST_F(DSIExtProcedureColumnsSourceTest, ParametersThenResultColumnsOfEveryProcedureThatOpens)
{
    AutoPtr<IResult> all = Call(nullptr, nullptr);
    EXPECT_EQ(1, m_engine->m_typeInfoRequests);
    // Sorted by procedure, then parameters before result columns, then by
    // position.  "gone" does not open and "broken" throws: both are passed
    // over; "noop" has nothing to report.
    EXPECT_EQ(Strings({
                  // The return value: type 5, never nullable, position 0;
                  // an integer has no radix here.
                  "fnTotal|RETURN_VALUE|5|4|INT|10|4|<NULL>|<NULL>|0|4|<NULL>|<NULL>|0|NO|0|0",
                  // Nullability 1, decimal digits from the scale, radix 10.
                  "fnTotal|amount|1|3|DECIMAL|10|136|2|10|1|3|<NULL>|<NULL>|1|YES|0|0",
                  // Octet lengths of a UTF-16 wide text: 2 bytes per unit;
                  // the data source's subcode.
                  "fnTotal|label|4|-9|NVARCHAR|20|40|<NULL>|<NULL>|0|-9|<NULL>|40|2|NO|0|7",
                  // A date-time: its fractional digits; nullability not known;
                  // a type the type information lacks has its standard name.
                  "fnTotal|at|2|93|TYPE_TIMESTAMP|23|16|3|<NULL>|2|9|3|<NULL>|3||0|0",
                  // No return value: positions count from 1.
                  "listing|since|1|8|DOUBLE|15|8|<NULL>|10|2|8|<NULL>|<NULL>|1||0|0",
                  // Result columns restart their positions at each result set;
                  // VARCHAR is listed twice and takes the first name.
                  "listing|key|3|12|VARCHAR|40|40|<NULL>|<NULL>|0|12|<NULL>|40|1|NO|1|0",
                  "listing|note|3|1|CHAR|8|8|<NULL>|<NULL>|2|1|<NULL>|8|1||1|0",
                  "listing|count|3|4|INT|10|4|<NULL>|<NULL>|1|4|<NULL>|<NULL>|2|YES|1|0",
                  "listing|total|3|3|DECIMAL|38|136|0|10|1|3|<NULL>|<NULL>|2|YES|1|0",
              }),
              ReadRows(all.Get(), {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20}));
}
TEST_F(DSIExtProcedureColumnsSourceTest, RestrictionsAndPatternsOnProcedureAndColumnNames)
{
    struct Case
    {
        const char16_t* m_procedure;
        const char16_t* m_column;
        Strings m_rows;
    };
    const Case cases[] = {
        // A plain name is a restriction the source applies while it walks.
        {u"listing", nullptr, {"listing|since", "listing|key", "listing|note", "listing|count", "listing|total"}},
        // A procedure-name argument is a pattern value, matched in its own
        // letter case.
        {u"LISTING", nullptr, {}},
        {u"fn%", u"a%", {"fnTotal|amount", "fnTotal|at"}},
        // Patterns on the column name reach parameters and result columns alike.
        {nullptr, u"%o%", {"fnTotal|amount", "listing|note", "listing|count", "listing|total"}},
        {nullptr, u"key", {"listing|key"}},
        {u"l_sting", u"_in%", {"listing|since"}},
        // Procedures that do not open have no columns to match.
        {u"gone", nullptr, {}},
        {u"broken", nullptr, {}},
        {u"noop", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        AutoPtr<IResult> result = Call(c.m_procedure, c.m_column);
        EXPECT_EQ(c.m_rows, ReadRows(result.Get(), {2, 3})) << (c.m_procedure ? "procedure pattern" : "any procedure");
    }
}

TEST_F(DSIExtProcedureColumnsSourceTest, TheSourceWalksResultSetsInOrderAndStaysExhausted)
{
    DSIExtProcedureColumnsMetadataSource source({}, m_engine->CreateMetadataHelper(), m_engine.Get());
    EXPECT_EQ(1, m_engine->m_typeInfoRequests);
    SqlTypeMetadataFactory* types = SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance();
    AutoPtr<SqlTypeMetadata> integer(types->CreateNewSqlTypeMetadata(SQL_INTEGER));
    AutoPtr<SqlTypeMetadata> smallint(types->CreateNewSqlTypeMetadata(SQL_SMALLINT));
    AutoPtr<SqlData> position = m_connection.GetSqlDataFactory()->CreateNewSqlData(integer.Get());
    AutoPtr<SqlData> kind = m_connection.GetSqlDataFactory()->CreateNewSqlData(smallint.Get());
    std::vector<std::string> rows;
    while (source.Move(DSI_DIR_NEXT, 0))
    {
        quarn_int32 ordinal = 0;
        quarn_int16 columnType = 0;
        source.GetMetadata(DSI_ORDINAL_POSITION_COLUMN_TAG, position.Get(), 0, Quarn::DSI::RETRIEVE_ALL_DATA);
        source.GetMetadata(DSI_COLUMN_TYPE_COLUMN_TAG, kind.Get(), 0, Quarn::DSI::RETRIEVE_ALL_DATA);
        std::memcpy(&ordinal, position->GetBuffer(), sizeof(ordinal));
        std::memcpy(&columnType, kind->GetBuffer(), sizeof(columnType));
        rows.push_back(std::to_string(columnType) + ":" + std::to_string(ordinal));
    }
    // In the helper's order, unsorted: the function's four parameters, then
    // the listing's parameter and its two result sets, positions restarting.
    EXPECT_EQ(Strings({"5:0", "1:1", "4:2", "2:3", "1:1", "3:1", "3:2", "3:1", "3:2"}), rows);
    EXPECT_FALSE(source.Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ(1, m_engine->m_typeInfoRequests);

    constexpr quarn_int32 PREVIOUS_ROW = 4;
    EXPECT_EQ("ResultSetTraverseDirNotSupported", ErrorKey([&] { source.Move(PREVIOUS_ROW, 0); }));
    EXPECT_EQ("InvalidArgument",
              ErrorKey([&] { DSIExtProcedureColumnsMetadataSource({}, m_engine->CreateMetadataHelper(), nullptr); }));
}
}

namespace QuarnDsiExtProcedureColumnsTest
{
    TEST_F(DSIExtProcedureColumnsSourceTest, ParameterDescriptionDefaults)
    {
        struct Case
        {
            quarn_int16 m_sqlType;
            quarn_int32 m_radix;
        };
        // Radix 10 for the exact and approximate numerics, none otherwise
        // (integers included).
        const Case cases[] = {{SQL_NUMERIC, 10}, {SQL_DECIMAL, 10}, {SQL_REAL, 10}, {SQL_FLOAT, 10},
                              {SQL_DOUBLE, 10},  {SQL_INTEGER, 0},  {SQL_BIGINT, 0}, {SQL_VARCHAR, 0},
                              {SQL_TYPE_DATE, 0}};
        for (const Case& c : cases)
        {
            const DeclaredParameter parameter(Declared{u"p", DSI_PARAM_INPUT, 1, c.m_sqlType, 17, 6});
            EXPECT_EQ(c.m_radix, parameter.GetRadix()) << c.m_sqlType;
            EXPECT_EQ(DSIExtParameterMetadata::DSI_PARAMETER_NULLABLE_UNKNOWN, parameter.GetNullability());
            EXPECT_EQ(0, parameter.GetCustomTypeSubcode());
            // The octet lengths start from the column size, the date-time
            // digits from the precision.
            EXPECT_EQ(17u, parameter.GetLength());
            EXPECT_EQ(6, parameter.GetDatetimeDecimalDigits());
        }
    }
}
