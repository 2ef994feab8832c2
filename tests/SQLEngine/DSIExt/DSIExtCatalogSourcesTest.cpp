// The engine's own catalog sources over a metadata helper: the table,
// catalog and schema lists, their order after sorting, names that differ
// only in letter case, the catalog restriction of the schema list, and the
// requests the engine refuses.
#include "DSIExtFrameTestSupport.h"

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace QuarnDsiExtCatalogTest
{
    using namespace QuarnDsiExtFrameTest;
    using Strings = std::vector<std::string>;

    /// Hands out a fixed list of table names, in the order given.
    class ListHelper : public DSIExtMetadataHelper
    {
    public:
        explicit ListHelper(std::vector<DSIExtMetadataIdentifier> in_tables) : m_tables(std::move(in_tables)) {}

        // Saying at once that there is no further procedure makes the procedure list of this
        // helper empty.
        bool GetNextProcedure(DSIExtMetadataIdentifier&) override { return false; }

        bool GetNextTable(DSIExtMetadataIdentifier& out_identifier) override
        {
            if (m_next >= m_tables.size())
            {
                return false;
            }
            // The position only moves forward and is never reset, so one helper delivers its list
            // a single time. After the last table each further call returns false and leaves
            // out_identifier untouched.
            out_identifier = m_tables[m_next++];
            return true;
        }

    private:
        std::vector<DSIExtMetadataIdentifier> m_tables;
        size_t m_next = 0;
    };

    class ListedEngine : public TinyEngine
    {
    public:
        ListedEngine(IStatement* in_statement, std::vector<DSIExtMetadataIdentifier> in_tables) :
            TinyEngine(in_statement, true),
            m_tables(std::move(in_tables))
        {
        }

        AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper() override
        {
            // Every helper gets its own copy of the list and starts at its first entry, so the
            // engine can answer several catalog requests one after the other.
            return AutoPtr<DSIExtMetadataHelper>(new ListHelper(m_tables));
        }

    private:
        std::vector<DSIExtMetadataIdentifier> m_tables;
    };

    // A null catalog or schema becomes a default-constructed string, which the lists show as NULL.
    // The name must not be null, since it is converted without a check.
    DSIExtMetadataIdentifier Id(const char16_t* in_catalog, const char16_t* in_schema, const char16_t* in_name)
    {
        return DSIExtMetadataIdentifier{in_catalog ? quarn_wstring(in_catalog) : quarn_wstring(),
                                        in_schema ? quarn_wstring(in_schema) : quarn_wstring(), quarn_wstring(in_name), quarn_wstring()};
    }

    // A null pointer gives a Variant that holds a default-constructed string, which the tests pass
    // where an argument should not restrict the result. S(u"") is something else: it passes an
    // empty text.
    Variant S(const char16_t* in_text) { return in_text ? Variant(in_text) : Variant(quarn_wstring()); }

    class DSIExtCatalogSourcesTest : public FrameFixture
    {
    protected:
        // The platform is set up once before the first test of the suite and taken down after the
        // last, not for each test.
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        void SetUp() override
        {
            // The catalog and schema lists depend on these connection properties. They are set for
            // each test, so a test that turns one off does not affect the next.
            DSIPropertyUtilities::SetCatalogSupport(&m_connection, true);
            DSIPropertyUtilities::SetSchemaSupport(&m_connection, true);
            // The names are out of order on purpose and contain the hard cases: KS next to ks, the
            // schema ks in two catalogs, and a table without a catalog.
            m_engine = Quarn::Support::MakeAutoPtr<ListedEngine>(
                &m_statement, std::vector<DSIExtMetadataIdentifier>{
                                  Id(u"C", u"ks2", u"b"), Id(u"C", u"KS", u"a"), Id(u"C", u"ks", u"z"),
                                  Id(u"C", u"ks", u"a"), Id(u"B", u"ks", u"q"), Id(nullptr, u"loose", u"t")});
        }

        // The two strings and the flag are the same for every request, so the tests differ only in
        // the table id and the arguments.
        AutoPtr<IResult> Call(DSIMetadataTableId in_id, std::vector<Variant> in_arguments)
        {
            return m_engine->MakeNewMetadataResult(in_id, in_arguments, quarn_wstring(u"\\"), quarn_wstring(u"\""),
                                                   false);
        }

        Quarn::Support::AutoPtr<ListedEngine> m_engine;
    };

TEST_F(DSIExtCatalogSourcesTest, TheTableListIsSortedByCatalogSchemaAndNameWithNullFirst)
{
    const Variant any = S(nullptr);
    // Upper-case K has a smaller code unit than lower-case k, so KS comes before ks, and ks comes
    // before ks2 because it is a prefix of it. The table without a catalog leads the list.
    AutoPtr<IResult> all = Call(DSI_MDT_TABLES, {any, any, any, any});
    // Names differing only in letter case stay apart and sort by code unit.
    EXPECT_EQ(Strings({"<NULL>|loose|t|TABLE", "B|ks|q|TABLE", "C|KS|a|TABLE", "C|ks|a|TABLE", "C|ks|z|TABLE",
                       "C|ks2|b|TABLE"}),
              ReadRows(all.Get(), {0, 1, 2, 3}));

    struct Case
    {
        std::vector<Variant> m_arguments;
        Strings m_rows;
    };
    // The arguments are catalog, schema, table name and table type. In ks_ the underscore stands
    // for exactly one character, so it matches ks2 but not ks. The plain ks does not match KS,
    // which shows that letter case counts. No table here is a VIEW, so the last case is empty.
    const Case cases[] = {
        {{S(u"C"), S(u"ks"), any, any}, {"C|ks|a", "C|ks|z"}},
        {{any, S(u"ks_"), any, any}, {"C|ks2|b"}},
        {{any, any, S(u"a"), any}, {"C|KS|a", "C|ks|a"}},
        {{any, any, any, S(u"VIEW")}, {}},
    };
    for (const Case& c : cases)
    {
        AutoPtr<IResult> result = Call(DSI_MDT_TABLES, c.m_arguments);
        EXPECT_EQ(c.m_rows, ReadRows(result.Get(), {0, 1, 2}));
    }
}

TEST_F(DSIExtCatalogSourcesTest, CatalogAndSchemaListsNameEachOnceInOrder)
{
    AutoPtr<IResult> catalogs = Call(DSI_MDT_CATALOGS, {S(u"%"), S(u""), S(u""), S(nullptr)});
    // Catalog C has four tables but is listed once, and the table without a catalog adds one NULL
    // row.
    EXPECT_EQ(Strings({"<NULL>", "B", "C"}), ReadRows(catalogs.Get(), {0}));

    AutoPtr<IResult> schemas = Call(DSI_MDT_SCHEMAS, {S(nullptr), S(u"%"), S(u""), S(nullptr)});
    // The schema name is in column 1. The schema ks exists in both B and C and still appears once,
    // while KS stays a separate entry.
    EXPECT_EQ(Strings({"KS", "ks", "ks2", "loose"}), ReadRows(schemas.Get(), {1}));

    // Restricted to one catalog, the list keeps only that catalog's schemas;
    // a table without a catalog belongs to none.
    AutoPtr<IResult> ofB = Call(DSI_MDT_SCHEMAS, {S(u"B"), S(u"%"), S(u""), S(nullptr)});
    EXPECT_EQ(Strings({"ks"}), ReadRows(ofB.Get(), {1}));
}

TEST_F(DSIExtCatalogSourcesTest, RefusedRequests)
{
    const Variant any = S(nullptr);
    // No metadata helper: the data source has no catalog functions.
    Quarn::Support::AutoPtr<TinyEngine> bare = MakeEngine();
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] {
                  bare->MakeNewMetadataResult(DSI_MDT_TABLES, {any, any, any, any}, quarn_wstring(u"\\"),
                                              quarn_wstring(u"\""), false);
              }));
    // Procedures are left to sources of the data source's own.
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] { Call(DSI_MDT_PROCEDURES, {any, any, any}); }));

    // A connection without catalogs has no catalog list.
    DSIPropertyUtilities::SetCatalogSupport(&m_connection, false);
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] { Call(DSI_MDT_CATALOGS, {S(u"%"), S(u""), S(u""), any}); }));

    std::string parameter;
    // The number 22 is no table id the engine knows. ErrorKey also hands back the message
    // parameter, which must name the refused id.
    EXPECT_EQ("InvalidMetadataTableID", ErrorKey([&] { Call(static_cast<DSIMetadataTableId>(22), {}); }, &parameter));
    EXPECT_EQ("22", parameter);
}
}

namespace QuarnDsiExtCatalogTest
{
    /// A procedure that only says whether it returns a value.
    class NamedProcedure : public DSIExtProcedure
    {
    public:
        explicit NamedProcedure(bool in_returnsValue) : m_returnsValue(in_returnsValue) {}
        ~NamedProcedure() override = default;
        // The procedure offers no parameters and no results; the tests use only its name and
        // whether it returns a value.
        const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return nullptr; }
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"p"); }
        Quarn::DSI::IResults* GetResults() override { return nullptr; }
        bool HasReturnValue() override { return m_returnsValue; }

    private:
        bool m_returnsValue;
    };

    /// Names procedures through the helper; "fn*" return a value, "gone"
    /// does not open and "broken" throws when opened.
    class ProcedureEngine : public ListedEngine
    {
    public:
        ProcedureEngine(IStatement* in_statement, std::vector<DSIExtMetadataIdentifier> in_procedures)
            : ListedEngine(in_statement, {}), m_procedures(std::move(in_procedures))
        {
        }

        AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper() override
        {
            return AutoPtr<DSIExtMetadataHelper>(new ProcedureListHelper(m_procedures));
        }

        std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring&, const quarn_wstring&,
                                                       const quarn_wstring& in_name) override
        {
            const std::string name = in_name.GetAsAnsiString(ENC_UTF8);
            if ("broken" == name)
            {
                // This is a standard exception and not one of the data source's own. The list must
                // leave out such a procedure and go on, not fail as a whole.
                throw std::runtime_error("the procedure's definition is unreadable");
            }
            if ("gone" == name)
            {
                return {};
            }
            // A search from the right that may start only at position 0 is a test for a prefix.
            // For fnTotal it gives 0, so the procedure returns a value; for run it gives npos, so
            // it does not.
            return std::make_shared<NamedProcedure>(0 == name.rfind("fn", 0));
        }

    private:
        std::vector<DSIExtMetadataIdentifier> m_procedures;
    };

    TEST_F(DSIExtCatalogSourcesTest, TheProcedureListNamesEveryProcedureThatOpens)
    {
        DSIPropertyUtilities::SetStoredProcedureSupport(&m_connection, true);
        // This replaces the engine made in SetUp. It has to happen before the first request,
        // because Call uses whatever engine m_engine holds.
        m_engine = Quarn::Support::MakeAutoPtr<ProcedureEngine>(
            &m_statement, std::vector<DSIExtMetadataIdentifier>{Id(u"C", u"ks", u"run"), Id(u"C", u"ks", u"gone"),
                                                                Id(u"C", u"ks", u"broken"), Id(u"C", u"ar", u"fnTotal"),
                                                                Id(nullptr, u"ks", u"zap")});
        const Variant any = S(nullptr);
        // Sorted by catalog, schema and name; NUM_INPUT_PARAMS,
        // NUM_OUTPUT_PARAMS and NUM_RESULT_SETS are -1, PROCEDURE_TYPE 2 for
        // a function and 1 otherwise, REMARKS NULL.
        AutoPtr<IResult> all = Call(DSI_MDT_PROCEDURES, {any, any, any});
        std::vector<std::string> rows;
        // The cursor starts before the first row, so it has to be moved before anything is read;
        // Move returns false after the last row.
        while (all->Move(DSI_DIR_NEXT, 0))
        {
            std::string row = ReadCell(all.Get(), 0) + "|" + ReadCell(all.Get(), 1) + "|" + ReadCell(all.Get(), 2);
            for (const quarn_uint16 column : {3, 4, 5})
            {
                DSIColumn* c = all->GetSelectColumns()->GetColumn(column);
                // The buffer is created from the column's own metadata, so the cast below must fit
                // the column's type: 32-bit integers in columns 3 to 5 and a 16-bit integer in
                // column 7.
                AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(c->GetMetadata());
                all->RetrieveData(column, data.Get(), static_cast<quarn_uint64>(0), Quarn::DSI::RETRIEVE_ALL_DATA);
                row += "|" + (data->IsNull() ? std::string("<NULL>")
                                             : std::to_string(*static_cast<const quarn_int32*>(data->GetBuffer())));
            }
            for (const quarn_uint16 column : {6, 7})
            {
                DSIColumn* c = all->GetSelectColumns()->GetColumn(column);
                AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(c->GetMetadata());
                all->RetrieveData(column, data.Get(), static_cast<quarn_uint64>(0), Quarn::DSI::RETRIEVE_ALL_DATA);
                if (7 == column)
                {
                    row += "|" + std::to_string(*static_cast<const quarn_int16*>(data->GetBuffer()));
                }
                else
                {
                    // For the remarks only NULL or not NULL matters, so any text would appear as
                    // the word remark and fail the comparison.
                    row += data->IsNull() ? "|<NULL>" : "|remark";
                }
            }
            rows.push_back(row);
        }
        // Five names go in and three rows come out: gone opened as null and broken threw, so both
        // are missing. The type column is 2 for fnTotal and 1 for the other two.
        EXPECT_EQ(Strings({"<NULL>|ks|zap|-1|-1|-1|<NULL>|1", "C|ar|fnTotal|-1|-1|-1|<NULL>|2",
                           "C|ks|run|-1|-1|-1|<NULL>|1"}),
                  rows);

        AutoPtr<IResult> some = Call(DSI_MDT_PROCEDURES, {S(u"C"), S(u"ks"), any});
        // The schema ks excludes fnTotal, which is in ar, and catalog C excludes zap, which has no
        // catalog. That leaves run alone.
        EXPECT_EQ(Strings({"C|ks|run"}), ReadRows(some.Get(), {0, 1, 2}));
        // Without stored-procedure support neither list is answered.
        DSIPropertyUtilities::SetStoredProcedureSupport(&m_connection, false);
        // The engine still has its procedures at this point; only the connection property has
        // changed, and that is enough to refuse the request.
        EXPECT_EQ("FuncNotSupported", ErrorKey([&] { Call(DSI_MDT_PROCEDURES, {any, any, any}); }));
        EXPECT_EQ("FuncNotSupported", ErrorKey([&] { Call(DSI_MDT_PROCEDURE_COLUMNS, {any, any, any, any}); }));
    }
}
