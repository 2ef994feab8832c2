// The walk of a data source's tables through its helper: restrictions in any
// letter case, the filters the source takes and the ones it leaves, and the
// DATA_TYPE codes of either ODBC version.
#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"

#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IResult.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

namespace QuarnPartialSourceTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::SQLEngine;
    using namespace Quarn::Support;

    class ListHelper : public DSIExtMetadataHelper
    {
    public:
        explicit ListHelper(std::vector<DSIExtMetadataIdentifier> in_tables) : m_tables(std::move(in_tables)) {}
        bool GetNextProcedure(DSIExtMetadataIdentifier&) override { return false; }
        // Walks the list forward once and stays at false after the last entry. There is no way
        // back to the start, so a new walk needs a new helper.
        bool GetNextTable(DSIExtMetadataIdentifier& out_identifier) override
        {
            if (m_next >= m_tables.size())
            {
                return false;
            }
            out_identifier = m_tables[m_next++];
            return true;
        }

    private:
        std::vector<DSIExtMetadataIdentifier> m_tables;
        size_t m_next = 0;
    };

    // Admits one value of its column.
    class EqualsFilter : public DSIMetadataFilter
    {
    public:
        // The order matters: the factories must exist before GetInstance is called, and the type
        // must exist before the value that is created from it.
        EqualsFilter(quarn_int32 in_tag, const char16_t* in_value) : DSIMetadataFilter(in_tag), m_value(in_value)
        {
            InstallFactories();
            m_type.Reset(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_WVARCHAR));
            m_data = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(m_type.Get());
        }
        // Compares whatever was last written to the value behind GetSqlData, so that value has to
        // be filled before this is asked. NULL is tested first and never matches; the comparison
        // itself is exact, so "KS1" does not match "ks1".
        bool Matches() override { return !m_data->IsNull() && (quarn_wstring(m_data.Get()) == m_value); }
        SqlData* GetSqlData() override { return m_data.Get(); }
        void LogFilter(ILogger*) override {}
        void Accept(DSIMetadataRestrictionGenerator*) override {}

        // Can be called for every filter, because each factory is installed only if the process
        // has none yet. The two are checked separately, as another test may have installed just
        // one of them.
        static void InstallFactories()
        {
            SupportSingletonFactory factories;
            if (!SingletonWrapperT<SqlDataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlDataFactory>::SetInstance(factories.CreateSqlDataFactory());
            }
            if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(
                    factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
            }
        }

    private:
        quarn_wstring m_value;
        // Declared before m_data so that it is destroyed after it: the value was created from a
        // plain pointer to this type.
        AutoPtr<SqlTypeMetadata> m_type;
        AutoPtr<SqlData> m_data;
    };

    // Makes the abstract source concrete with as little as possible. Its helper walks a fixed
    // list, and the tests look at the current identifier instead of reading column values.
    class TableWalk : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        TableWalk(const DSIMetadataRestrictions& in_restrictions, std::vector<DSIExtMetadataIdentifier> in_tables,
                  bool in_isODBC2 = false) :
            DSIExtPartiallyFilteredMetadataSource(in_restrictions,
                                                  AutoPtr<DSIExtMetadataHelper>(new ListHelper(std::move(in_tables))),
                                                  DSI_TABLE_NAME_COLUMN_TAG, in_isODBC2)
        {
        }
        void CloseCursor() override {}
        bool GetMetadata(quarn_int32, SqlData*, quarn_signed_native, quarn_signed_native) override { return false; }
        // Direction and offset are ignored; each call goes on to the next table that passes the
        // restrictions and any filters taken.
        bool Move(quarn_int32, quarn_signed_native) override { return MoveToNextMatch(); }

        // Runs the walk to its end and collects the names in the order the helper gave them. The
        // walk is used up afterwards, so each case needs its own TableWalk.
        std::vector<std::string> Names()
        {
            std::vector<std::string> names;
            while (Move(DSI_DIR_NEXT, 0))
            {
                names.push_back(GetCurrentIdentifier().m_name.GetAsAnsiString(ENC_UTF8));
            }
            return names;
        }
    };

    DSIExtMetadataIdentifier Id(const char16_t* in_catalog, const char16_t* in_schema, const char16_t* in_name)
    {
        // Only the catalog may be a null pointer; it becomes a default-constructed string, which
        // stands for a missing part. Schema and name are converted without a check.
        return {in_catalog ? quarn_wstring(in_catalog) : quarn_wstring(), quarn_wstring(in_schema), quarn_wstring(in_name), quarn_wstring()};
    }

    // The entries differ just enough to tell the rules apart: "a" has its schema in upper case,
    // "b" is in another schema and "c" has no catalog.
    const std::vector<DSIExtMetadataIdentifier> TABLES{Id(u"Cassandra", u"KS1", u"a"), Id(u"Cassandra", u"ks2", u"b"),
                                                       Id(nullptr, u"ks1", u"c"), Id(u"Cassandra", u"ks1", u"d")};
}

using namespace QuarnPartialSourceTest;

TEST(DSIExtPartiallyFilteredMetadataSourceTest, RestrictionsIgnoreCaseAndANullPartNeverMatches)
{
    struct Case
    {
        DSIMetadataRestrictions m_restrictions;
        std::vector<std::string> m_names;
    };
    // Traced through the list, the schema "ks1" drops only "b", as "KS1" counts as equal. The
    // catalog "CASSANDRA" drops only "c", whose catalog is missing. Catalog and name together must
    // both hold, which leaves "d".
    for (const Case& c : {Case{{}, {"a", "b", "c", "d"}}, Case{{{DSI_SCHEMA_NAME_COLUMN_TAG, u"ks1"}}, {"a", "c", "d"}},
                          Case{{{DSI_CATALOG_NAME_COLUMN_TAG, u"CASSANDRA"}}, {"a", "b", "d"}},
                          Case{{{DSI_CATALOG_NAME_COLUMN_TAG, u"cassandra"}, {DSI_TABLE_NAME_COLUMN_TAG, u"D"}}, {"d"}},
                          Case{{{DSI_SCHEMA_NAME_COLUMN_TAG, u"none"}}, {}}})
    {
        TableWalk walk(c.m_restrictions, TABLES);
        EXPECT_EQ(c.m_names, walk.Names());
    }
    // With no tables at all, the very first move reports the end.
    TableWalk empty({}, {});
    EXPECT_FALSE(empty.Move(DSI_DIR_NEXT, 0));
}

TEST(DSIExtPartiallyFilteredMetadataSourceTest, TakesTheNameFiltersAndLeavesTheRest)
{
    DSIMetadataFilterVector filters;
    // Placed first, ahead of the three filters the source takes, so the test also shows that a
    // filter left behind moves up to index 0.
    filters.emplace_back(new EqualsFilter(DSI_TABLE_TYPE_COLUMN_TAG, u"TABLE"));
    filters.emplace_back(new EqualsFilter(DSI_CATALOG_NAME_COLUMN_TAG, u"Cassandra"));
    filters.emplace_back(new EqualsFilter(DSI_SCHEMA_NAME_COLUMN_TAG, u"ks1"));
    filters.emplace_back(new EqualsFilter(DSI_TABLE_NAME_COLUMN_TAG, u"d"));
    // Kept as a plain pointer before the hand-over, so the check below can tell that the very same
    // filter object stayed behind.
    DSIMetadataFilter* tableType = filters[0].Get();

    TableWalk walk({}, TABLES);
    // The filters are handed over before the first move, so that they apply to the whole walk.
    walk.TakeFilters(filters);
    // The catalog, schema and name filters have left the vector and one remains. An ASSERT,
    // because the next line reads index 0.
    ASSERT_EQ(1u, filters.size());
    EXPECT_EQ(tableType, filters[0].Get());
    // The filters match exactly, unlike the restrictions.
    EXPECT_EQ(std::vector<std::string>{"d"}, walk.Names());
}

TEST(DSIExtPartiallyFilteredMetadataSourceTest, DateTimeCodesFollowTheOdbcVersion)
{
    // Neither source needs any tables, since the conversion is asked for without moving.
    TableWalk odbc2({}, {}, true);
    TableWalk odbc3({}, {}, false);
    struct Case
    {
        quarn_int16 m_in;
        quarn_int16 m_odbc2;
        quarn_int16 m_odbc3;
    };
    // Date, time and timestamp are 9, 10 and 11 in ODBC 2 and 91, 92 and 93 in ODBC 3. Either form
    // may come in: 91 gives 9 for the older version, and 9 gives 91 for the newer. The codes 12,
    // -9 and 94 lie outside these ranges and come back unchanged.
    for (const Case& c : {Case{91, 9, 91}, Case{92, 10, 92}, Case{93, 11, 93}, Case{9, 9, 91}, Case{10, 10, 92},
                          Case{11, 11, 93}, Case{12, 12, 12}, Case{-9, -9, -9}, Case{94, 94, 94}})
    {
        EXPECT_EQ(c.m_odbc2, odbc2.ToOutputSqlType(c.m_in)) << c.m_in;
        EXPECT_EQ(c.m_odbc3, odbc3.ToOutputSqlType(c.m_in)) << c.m_in;
    }
}

TEST(DSIExtPartiallyFilteredMetadataSourceTest, ANullHelperIsRefused)
{
    try
    {
        // TableWalk always supplies a helper, so a bare subclass is needed to pass none. Its
        // overrides are there only so that it can be instantiated.
        struct Bare : DSIExtPartiallyFilteredMetadataSource
        {
            Bare() : DSIExtPartiallyFilteredMetadataSource({}, AutoPtr<DSIExtMetadataHelper>(), DSI_TABLE_NAME_COLUMN_TAG, false) {}
            void CloseCursor() override {}
            bool GetMetadata(quarn_int32, SqlData*, quarn_signed_native, quarn_signed_native) override { return false; }
            bool Move(quarn_int32, quarn_signed_native) override { return false; }
        };
        // The constructor is expected to throw, so the failure on the next line is reached only if
        // the null helper was accepted.
        Bare bare;
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(quarn_wstring(u"InvalidArgument"), e.GetMessageKeyOrText());
    }
}
