// From catalog arguments to filters and back to the restriction map a
// metadata source receives: the filter kind and column of every argument per
// catalog function, the ODBC version and identifier rules, the options that
// become restriction keys, and the failures.
#include "CatalogTestSupport.h"

#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"

namespace QuarnCatalogTest
{
    // Shared ground for the factory tests. Filters() stops after the factory and shows which
    // filter objects it built; Restrictions() runs the same factory call and then the generator,
    // and shows what a source would be told. Both pass a backslash as the escape and a double
    // quote as the identifier quote, and both read the connection's ODBC version through
    // m_connection, so SetODBCVersion must be called before them.
    class MetadataFilterFactoryTest : public CatalogTest
    {
    protected:
        /// "kind:tag" of every filter of the request, in order.
        std::vector<std::string> Filters(DSIMetadataTableId in_tableId, const std::vector<Variant>& in_restrictions,
                                         bool in_filterAsIdentifier = false)
        {
            // Starts empty, so the returned list holds just what this one call added.
            DSIMetadataFilterVector filters;
            DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_restrictions, in_tableId, quarn_wstring(u"\\"),
                                                                    quarn_wstring(u"\""), in_filterAsIdentifier,
                                                                    filters, &m_connection);
            return Describe(filters);
        }

        // The kind is found by run-time type and the first cast that succeeds wins, so a filter
        // class derived from another one in this chain has to be tested before its base. An
        // unknown class shows as "?". Entries must not be empty pointers, because the column tag
        // is read from each one.
        static std::vector<std::string> Describe(const DSIMetadataFilterVector& in_filters)
        {
            std::vector<std::string> kinds;
            for (const AutoPtr<DSIMetadataFilter>& filter : in_filters)
            {
                DSIMetadataFilter* f = filter.Get();
                const std::string kind = dynamic_cast<OAMetadataFilter*>(f)            ? "OA"
                                         : dynamic_cast<PVMetadataFilter*>(f)          ? "PV"
                                         : dynamic_cast<IDMetadataFilter*>(f)          ? "ID"
                                         : dynamic_cast<VLMetadataFilter*>(f)          ? "VL"
                                         : dynamic_cast<IsNullOrEmptyMetadataFilter*>(f) ? "NE"
                                         : dynamic_cast<SmallIntMetadataFilter*>(f)    ? "SI"
                                         : dynamic_cast<IntegerSetMetadataFilter*>(f)  ? "IS"
                                                                                       : "?";
                kinds.push_back(kind + ":" + std::to_string(f->GetColumnTag()));
            }
            return kinds;
        }

        /// The restriction map of the request, "key=value" ("key=<NULL>").
        std::vector<std::string> Restrictions(DSIMetadataTableId in_tableId, const std::vector<Variant>& in_restrictions,
                                              bool in_isRowFilteringOn)
        {
            DSIMetadataFilterVector filters;
            DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_restrictions, in_tableId, quarn_wstring(u"\\"),
                                                                    quarn_wstring(u"\""), false, filters,
                                                                    &m_connection);
            DSIMetadataRestrictions map;
            // The generator writes into the map it was constructed with, so the temporary may be
            // gone before the map is read. It needs the raw arguments beside the filters because
            // some arguments, such as the options of special columns and statistics, get no filter
            // and yet become restriction keys.
            DSIMetadataRestrictionGenerator(map, in_isRowFilteringOn)
                .GenerateRestrictions(in_tableId, in_restrictions, filters);
            std::vector<std::string> entries;
            // Entries come out in the map's own order, and the expected lists below are written in
            // ascending key order to match it.
            for (const auto& entry : map)
            {
                // NULL and empty text must stay apart here: an empty catalog is expected as
                // "0=<NULL>", an empty set of type numbers as "119=".
                entries.push_back(std::to_string(entry.first) + "=" +
                                  (entry.second.IsNull() ? std::string("<NULL>") : N(entry.second)));
            }
            return entries;
        }

        // A null pointer becomes a NULL string and u"" an empty one. The factory treats them
        // differently: for the catalog of a tables request, NULL leads to the ordinary kind of
        // filter and empty text to an NE filter.
        static Variant S(const char16_t* in_text) { return in_text ? Variant(in_text) : Variant(quarn_wstring()); }
        static Variant I(quarn_int16 in_value) { return Variant(in_value); }
        typedef std::vector<std::string> Strings;
    };

    TEST_F(MetadataFilterFactoryTest, FilterKindsPerCatalogFunction)
    {
        // A NULL argument still gets a filter of its column's usual kind, so the lists below show
        // the kinds even where nothing is restricted.
        const Variant any = S(nullptr);
        EXPECT_EQ(Strings({"NE:0", "PV:1", "PV:2", "VL:3"}), Filters(DSI_MDT_TABLES, {S(u""), S(u"%"), any, any}));
        EXPECT_EQ(Strings({"PV:0", "PV:1", "PV:2", "VL:3"}), Filters(DSI_MDT_TABLES, {S(u"c%"), any, any, any}));
        EXPECT_EQ(Strings(), Filters(DSI_MDT_CATALOGS, {}));
        EXPECT_EQ(Strings(), Filters(DSI_MDT_TABLE_TYPES, {}));
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:2"}), Filters(DSI_MDT_TABLE_PRIVILEGES, {any, any, any}));
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:2", "PV:10"}), Filters(DSI_MDT_COLUMNS, {any, any, any, any}));
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:2", "PV:10"}), Filters(DSI_MDT_PSEUDO_COLUMNS, {any, any, any, any}));
        // The schema of SQLColumnPrivileges is an ordinary argument, unlike that of SQLColumns.
        EXPECT_EQ(Strings({"OA:0", "OA:1", "OA:2", "PV:10"}), Filters(DSI_MDT_COLUMN_PRIVILEGES, {any, any, any, any}));
        // The six arguments are two groups of three, tags 29 to 31 and then 34 to 36. The empty
        // text in fifth place shows that the NE rule also holds for the second group's schema.
        EXPECT_EQ(Strings({"OA:29", "OA:30", "OA:31", "OA:34", "NE:35", "OA:36"}),
                  Filters(DSI_MDT_FOREIGN_KEYS, {any, any, any, any, S(u""), any}));
        EXPECT_EQ(Strings({"OA:29", "OA:30", "OA:31"}), Filters(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"t")}));
        // Six arguments give four filters: the first and the last number get none, and the fifth
        // becomes SI:65. The two left out still reach the source, as keys 67 and 68 in
        // RestrictionMaps.
        EXPECT_EQ(Strings({"OA:0", "OA:1", "OA:2", "SI:65"}),
                  Filters(DSI_MDT_SPECIAL_COLUMNS, {I(1), any, any, S(u"t"), I(0), I(1)}));
        // The two numbers get no filter; they appear only as keys 69 and 70 in the restriction
        // map.
        EXPECT_EQ(Strings({"OA:0", "OA:1", "OA:2"}), Filters(DSI_MDT_STATISTICS, {any, any, S(u"t"), I(1), I(0)}));
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:5"}), Filters(DSI_MDT_PROCEDURES, {any, any, any}));
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:5", "PV:10"}), Filters(DSI_MDT_PROCEDURE_COLUMNS, {any, any, any, any}));
        // Type 0 asks for every type and so adds no filter, while 4 adds one on column 15.
        EXPECT_EQ(Strings(), Filters(DSI_MDT_TYPE_INFO, {I(0)}));
        EXPECT_EQ(Strings({"SI:15"}), Filters(DSI_MDT_TYPE_INFO, {I(4)}));
        EXPECT_EQ(Strings({"OA:0", "PV:1"}), Filters(DSI_MDT_CATALOG_SCHEMAS, {any, any}));
        EXPECT_EQ(Strings({"PV:113", "PV:114", "PV:115", "PV:122"}), Filters(DSI_MDT_ATTRIBUTES, {any, any, any, any}));
        EXPECT_EQ(Strings({"PV:0", "PV:1", "PV:2"}), Filters(DSI_MDT_SUPER_TABLES, {any, any, any}));
        EXPECT_EQ(Strings({"PV:113", "PV:114", "PV:115"}), Filters(DSI_MDT_SUPER_TYPES, {any, any, any}));
        // The numbers after the third argument are folded into a single IS filter, however many
        // there are and whatever their integer width: here an unsigned 32-bit and a signed 16-bit
        // value share IS:119.
        EXPECT_EQ(Strings({"PV:113", "PV:114", "PV:115", "IS:119"}),
                  Filters(DSI_MDT_USER_DEFINED_TYPES, {any, any, any, Variant(quarn_uint32(2000)), I(2002)}));
        // Arguments beyond those a function reads are ignored.
        EXPECT_EQ(Strings({"OA:29", "OA:30", "OA:31"}), Filters(DSI_MDT_PRIMARY_KEYS, {any, any, any, any, any}));
    }

    TEST_F(MetadataFilterFactoryTest, CatalogPatternsFollowTheODBCVersionAndIdentifiersReplaceBoth)
    {
        const Variant any = S(nullptr);
        // With version 2 the catalog is compared as an ordinary argument, so "c%" gives OA:0 where
        // version 3 gives PV:0. Schema and name remain patterns.
        SetODBCVersion(2);
        EXPECT_EQ(Strings({"OA:0", "PV:1", "PV:2", "VL:3"}), Filters(DSI_MDT_TABLES, {S(u"c%"), any, any, any}));
        EXPECT_EQ(Strings({"OA:113", "PV:114", "PV:115"}), Filters(DSI_MDT_SUPER_TYPES, {any, any, any}));
        SetODBCVersion(3);
        // The last argument turns pattern and ordinary filters alike into ID filters. An empty
        // catalog keeps its NE filter and the table types keep their VL filter.
        EXPECT_EQ(Strings({"NE:0", "ID:1", "ID:2", "VL:3"}), Filters(DSI_MDT_TABLES, {S(u""), any, any, any}, true));
        EXPECT_EQ(Strings({"ID:0", "ID:1", "ID:2", "ID:10"}), Filters(DSI_MDT_COLUMNS, {any, any, any, any}, true));
    }

    TEST_F(MetadataFilterFactoryTest, RestrictionMaps)
    {
        const Variant any = S(nullptr);
        // An empty catalog is present as NULL; a pattern reaches the source only without row filtering.
        EXPECT_EQ(Strings({"0=<NULL>"}), Restrictions(DSI_MDT_TABLES, {S(u""), S(u"%"), any, any}, true));
        // Without row filtering the pattern "%" is passed on, and the type list goes out as the
        // raw text with its quotes. The NULL third argument leaves no entry.
        EXPECT_EQ(Strings({"0=<NULL>", "1=%", "3='TABLE'"}),
                  Restrictions(DSI_MDT_TABLES, {S(u""), S(u"%"), any, S(u"'TABLE'")}, false));
        EXPECT_EQ(Strings({"1=ks", "2=t_1", "3='TABLE'"}),
                  Restrictions(DSI_MDT_TABLES, {any, S(u"ks"), S(u"t_1"), S(u"'TABLE'")}, false));
        // With row filtering on, "ks" is still sent because it holds no pattern character. "t_1"
        // is held back since its underscore is a wildcard, and the type list is held back too.
        EXPECT_EQ(Strings({"1=ks"}), Restrictions(DSI_MDT_TABLES, {any, S(u"ks"), S(u"t_1"), S(u"'TABLE'")}, true));
        EXPECT_EQ(Strings({"0=c", "1=s", "2=t", "65=0", "67=1", "68=1"}),
                  Restrictions(DSI_MDT_SPECIAL_COLUMNS, {I(1), S(u"c"), S(u"s"), S(u"t"), I(0), I(1)}, true));
        EXPECT_EQ(Strings({"2=t", "69=1", "70=0"}),
                  Restrictions(DSI_MDT_STATISTICS, {any, any, S(u"t"), I(1), I(0)}, true));
        EXPECT_EQ(Strings({"15=-5"}), Restrictions(DSI_MDT_TYPE_INFO, {I(-5)}, true));
        // The numbers of the IS filter are joined by a comma without a blank.
        EXPECT_EQ(Strings({"119=2000,2002"}),
                  Restrictions(DSI_MDT_USER_DEFINED_TYPES, {any, any, any, I(2000), I(2002)}, true));
        // With no numbers the key is still present, with empty text that is not NULL.
        EXPECT_EQ(Strings({"119="}), Restrictions(DSI_MDT_USER_DEFINED_TYPES, {any, any, any}, true));
        // A schemas-only request passes its catalog on as given, and has none without arguments.
        EXPECT_EQ(Strings({"0=cat"}), Restrictions(DSI_MDT_SCHEMAS, {S(u"cat"), any, any, any}, true));
        // A NULL catalog gives an entry here, whereas a NULL catalog in a tables request gives
        // none.
        EXPECT_EQ(Strings({"0=<NULL>"}), Restrictions(DSI_MDT_SCHEMAS, {any}, true));
        EXPECT_EQ(Strings(), Restrictions(DSI_MDT_SCHEMAS, {}, true));
    }

    TEST_F(MetadataFilterFactoryTest, Failures)
    {
        const Variant any = S(nullptr);
        DSIMetadataFilterVector filters;
        // Put in beforehand to show what a failed call does to a list that already has content.
        filters.emplace_back(new OAMetadataFilter(&m_connection, quarn_wstring(u"kept"), 2, true));
        ExpectDSIError(
            [&] {
                DSIMetadataFilterFactory::PopulateDSIMetadataFilterList({any, any, any, any, any}, DSI_MDT_FOREIGN_KEYS,
                                                                        quarn_wstring(u"\\"), quarn_wstring(u"\""),
                                                                        false, filters, &m_connection);
            },
            u"CatFnTooFewFilters");
        // Foreign keys need six arguments and got five. The list is as it was before the call,
        // with no filters from the failed request added.
        EXPECT_EQ(Strings({"OA:2"}), Describe(filters));

        ExpectDSIError([&] { Filters(DSI_MDT_TYPE_INFO, {}); }, u"CatFnTooFewFilters");
        // A number outside the known table ids is refused, and the number itself becomes the
        // message parameter.
        ExpectDSIError([&] { Filters(static_cast<DSIMetadataTableId>(22), {}); }, u"InvalidMetadataTableID", {u"22"});
        // One trailing comma in a type list is tolerated, two are not; the parse error surfaces
        // while the filter list is being built.
        ExpectDSIError([&] { Filters(DSI_MDT_TABLES, {any, any, any, S(u"TABLE,,")}); }, u"InvalidFilterVal");
        EXPECT_THROW(Filters(DSI_MDT_SPECIAL_COLUMNS, {I(1), any, any, any, S(u"wide"), I(1)}), ErrorException);

        DSIMetadataRestrictions map;
        DSIMetadataRestrictionGenerator generator(map, true);
        // The cast tells the compiler which filter type's Visit is meant, which a bare nullptr
        // does not say.
        ExpectDSIError([&] { generator.Visit(static_cast<OAMetadataFilter*>(nullptr)); },
                       u"InvalidFilterInMetadataRestrictionGenerator");
    }
}
