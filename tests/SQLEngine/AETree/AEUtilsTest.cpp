// The tree's shared helpers.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Checks the AEUtils helpers group by group, with connections, parse trees and expression
    // trees built by hand. Connection properties come from a FakeContext that each case fills in,
    // and expected failures go through SqlErrorKeyOf and ParametersOf, which take the failing call
    // as a lambda and give back the error's key or parameters to compare. Helpers with many input
    // combinations are driven by tables of rows, so a new rule is usually one more row. The tests
    // that build tables, values or type metadata hold a TypeFactoryGuard, declared before anything
    // that uses it.
    TEST(AEUtilsTest, CatalogAndSchemaFollowTheConnection)
    {
        struct Case
        {
            const char16_t* catalogSupport;
            const char16_t* schemaTerm;
            const char16_t* currentCatalog;
            const char16_t* catalog;
            const char16_t* schema;
            // Asks for an empty catalog to be filled from the connection's current one. Two rows
            // differ in this flag alone: with it the catalog becomes "cur", without it the catalog
            // stays empty.
            bool useDefault;
            const char16_t* expectedCatalog;  // null: an SQL error with this key
            // Null here means that the schema must come back empty, because its text has moved
            // into the catalog.
            const char16_t* expectedSchema;
            const char16_t* errorKey;
        };
        // An empty schema term means the source has no schemas. A lone qualifier "s" then becomes
        // the catalog, but only if catalogs are supported and no catalog was given; otherwise the
        // error is SchemaNotSupported. The flag is compared exactly: "y" counts as no support, so
        // catalog "c" is refused. In the last row the moved "s" takes the catalog's place before
        // the default is considered, so the result is "s" and not "cur".
        const Case cases[] = {
            {u"Y", u"", u"", u"", u"s", false, u"s", nullptr, nullptr},
            {u"Y", u"", u"", u"c", u"s", false, nullptr, nullptr, u"SchemaNotSupported"},
            {u"N", u"", u"", u"", u"s", false, nullptr, nullptr, u"SchemaNotSupported"},
            {u"y", u"schema", u"", u"c", u"", false, nullptr, nullptr, u"CatalogNotSupported"},
            {u"Y", u"schema", u"cur", u"", u"s", true, u"cur", u"s", nullptr},
            {u"Y", u"schema", u"cur", u"", u"s", false, u"", u"s", nullptr},
            {u"Y", u"schema", u"", u"", u"s", true, u"", u"s", nullptr},
            {u"Y", u"schema", u"cur", u"given", u"s", true, u"given", u"s", nullptr},
            {u"Y", u"", u"cur", u"", u"s", true, u"s", nullptr, nullptr},
        };
        for (const Case& c : cases)
        {
            // A new context for each row keeps one row's properties from leaking into the next.
            FakeContext context;
            context.SetText(DSI::DSI_CONN_CATALOG_NAME, c.catalogSupport);
            context.SetText(DSI::DSI_CONN_SCHEMA_TERM, c.schemaTerm);
            context.SetText(DSI::DSI_CONN_CURRENT_CATALOG, c.currentCatalog);
            // The helper rewrites both strings in place, so each row works on its own copies.
            quarn_wstring catalog(c.catalog);
            quarn_wstring schema(c.schema);
            // Built before the call, so a failure message shows the names as given and not as
            // adjusted.
            SCOPED_TRACE(Narrow(catalog) + "|" + Narrow(schema));
            if (nullptr != c.errorKey)
            {
                EXPECT_EQ(quarn_wstring(c.errorKey), SqlErrorKeyOf([&] {
                              AEUtils::AdjustCatalogAndSchema(&context, catalog, schema, c.useDefault);
                          }));
                // After an error the two strings are not looked at; a row with an error key says
                // nothing about their contents.
                continue;
            }
            AEUtils::AdjustCatalogAndSchema(&context, catalog, schema, c.useDefault);
            EXPECT_EQ(quarn_wstring(c.expectedCatalog), catalog);
            if (nullptr == c.expectedSchema)
            {
                EXPECT_EQ(0, schema.GetLength());
            }
            else
            {
                EXPECT_EQ(quarn_wstring(c.expectedSchema), schema);
            }
        }
    }

    TEST(AEUtilsTest, NameChecksAndReadOnlySources)
    {
        // "A" and "a" differ only by case. The first argument turns case sensitivity on, so the
        // same list passes with true and collides with false.
        const std::vector<quarn_wstring> names{quarn_wstring(u"A"), quarn_wstring(u"b"), quarn_wstring(u"a")};
        EXPECT_NO_THROW(AEUtils::CheckNameUniqueness(true, names, quarn_wstring(u"")));
        // The error carries the name at which the clash is noticed, "a", in its own spelling and
        // not that of the earlier "A".
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"a")}), ParametersOf<QRSqlErrorException>([&] {
                      AEUtils::CheckNameUniqueness(false, names, quarn_wstring(u""));
                  }));
        // A non-empty last argument selects a different error key for the same clash, the one for
        // a correlation's column list.
        EXPECT_EQ(quarn_wstring(u"CorrelationSpecNonUniqueColumns"),
                  SqlErrorKeyOf([&] { AEUtils::CheckNameUniqueness(false, names, quarn_wstring(u"x")); }));

        // Either property alone is enough to block a write, so the steps switch on one at a time.
        // The statement's name is passed in only to become the parameter of the error.
        FakeContext context;
        context.SetText(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, u"N");
        context.SetNumber(DSI::DSI_CONN_ACCESS_MODE, 0);
        EXPECT_NO_THROW(AEUtils::CheckReadOnly(&context, quarn_wstring(u"INSERT")));
        context.SetNumber(DSI::DSI_CONN_ACCESS_MODE, 1);
        EXPECT_EQ((std::vector<quarn_wstring>{quarn_wstring(u"INSERT")}),
                  ParametersOf<QRSqlErrorException>([&] { AEUtils::CheckReadOnly(&context, quarn_wstring(u"INSERT")); }));
        // The access mode goes back to 0 first, so that the failure below can come only from the
        // read-only property.
        context.SetNumber(DSI::DSI_CONN_ACCESS_MODE, 0);
        context.SetText(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, u"Y");
        EXPECT_EQ(quarn_wstring(u"InvalidOpDriverReadOnly"),
                  SqlErrorKeyOf([&] { AEUtils::CheckReadOnly(&context, quarn_wstring(u"DELETE")); }));

        std::vector<Support::SqlTypeMetadata*> metadata;
        // An empty list is valid; it takes a null entry, not a lack of entries, to raise the
        // error.
        EXPECT_NO_THROW(AEUtils::CheckNativeParameterForNullMetadata(metadata));
        metadata.push_back(nullptr);
        EXPECT_EQ(quarn_wstring(u"InvalidSqlDataTypeSpecified"),
                  SqlErrorKeyOf([&] { AEUtils::CheckNativeParameterForNullMetadata(metadata); }));
    }

    TEST(AEUtilsTest, QualifiedStrings)
    {
        struct Case
        {
            const char16_t* catalog;
            const char16_t* schema;
            const char16_t* table;
            const char16_t* column;
            const char16_t* text;
        };
        // An empty schema between a catalog and a table keeps its separator: "c", "", "t", "x"
        // gives "c..t.x". Without the second dot the text would read as schema "c". Empty parts at
        // the front leave no dots behind, so the same name without its catalog is "t.x".
        const Case cases[] = {
            {u"c", u"s", u"t", u"x", u"c.s.t.x"}, {u"c", u"", u"t", u"x", u"c..t.x"},
            {u"", u"s", u"t", u"x", u"s.t.x"},    {u"", u"", u"t", u"x", u"t.x"},
            {u"", u"", u"", u"x", u"x"},
        };
        for (const Case& c : cases)
        {
            AEQColumnName name;
            name.m_catalog = quarn_wstring(c.catalog);
            name.m_schema = quarn_wstring(c.schema);
            name.m_table = quarn_wstring(c.table);
            name.m_column = quarn_wstring(c.column);
            EXPECT_EQ(quarn_wstring(c.text), AEUtils::GetQColString(name));
        }
        // The column is the one part that may not be missing; a name with all parts empty is
        // refused and does not give an empty text.
        EXPECT_THROW(AEUtils::GetQColString(AEQColumnName()), QRInvalidArgumentException);
        // The cast picks the overload for expressions, which reports null as an invalid argument.
        EXPECT_THROW(AEUtils::GetQColString(static_cast<AEValueExpr*>(nullptr)), QRInvalidArgumentException);
    }

    TEST(AEUtilsTest, TextsTypesAndTranslations)
    {
        const quarn_wstring quote(u"'");
        // A lone quote is both the first and the last character, so this checks that one character
        // is not stripped twice. The result is empty.
        EXPECT_EQ(quarn_wstring(u""), AEUtils::StripQuotes(quarn_wstring(u"'"), quote));
        EXPECT_EQ(quarn_wstring(u"ab"), AEUtils::StripQuotes(quarn_wstring(u"'ab'"), quote));
        // Quotes come off only as a pair; with no closing quote the text is returned whole.
        EXPECT_EQ(quarn_wstring(u"'ab"), AEUtils::StripQuotes(quarn_wstring(u"'ab"), quote));
        // Only the outer pair goes. The doubled quote inside stays doubled, so this is not a full
        // unescaping of an SQL literal.
        EXPECT_EQ(quarn_wstring(u"a''b"), AEUtils::StripQuotes(quarn_wstring(u"'a''b'"), quote));
        EXPECT_EQ(quarn_wstring(u""), AEUtils::StripQuotes(quarn_wstring(u""), quote));

        // A date paired with an interval stays a date and keeps the code it came with: SQL_DATE is
        // not turned into SQL_TYPE_DATE. The integer, character and binary pairs give back the
        // left type, so swapping the operands changes the answer. A timestamp on the right wins
        // over SQL_BIT on the left.
        const std::tuple<int, int, int> coercions[] = {
            {SQL_DATE, SQL_INTERVAL_DAY, SQL_DATE}, {SQL_TYPE_DATE, SQL_INTERVAL_DAY, SQL_TYPE_DATE},
            {SQL_INTEGER, SQL_VARCHAR, SQL_INTEGER}, {SQL_CHAR, SQL_VARBINARY, SQL_CHAR},
            {SQL_VARBINARY, SQL_CHAR, SQL_VARBINARY}, {SQL_BIT, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP}};
        for (const auto& [left, right, result] : coercions)
        {
            EXPECT_EQ(result, AEUtils::CoerceDateTimeSqlType(static_cast<quarn_int16>(left), static_cast<quarn_int16>(right)))
                << left << " " << right;
        }

        // For SQL_DOUBLE the answer is true even with both flags false, so the flags do not decide
        // it. For SQL_INTEGER one true flag is not enough; both must be set.
        EXPECT_TRUE(AEUtils::IsResultUnsigned(SQL_DOUBLE, false, false));
        EXPECT_FALSE(AEUtils::IsResultUnsigned(SQL_INTEGER, true, false));
        EXPECT_TRUE(AEUtils::IsResultUnsigned(SQL_INTEGER, true, true));

        EXPECT_EQ(QR_COMP_NE, AEUtils::TranslatePTComparisonType(PS_NT_NOT_EQUALS_OP));
        EXPECT_EQ(QR_COMP_LE, AEUtils::TranslatePTComparisonType(PS_NT_LESS_THAN_OR_EQUALS_OP));
        // A node type that is no comparison raises an error and does not fall back to some default
        // operator.
        EXPECT_THROW(AEUtils::TranslatePTComparisonType(PS_NT_OR), QRInvalidArgumentException);
        EXPECT_EQ(QR_QUANTIFIER_ANY, AEUtils::TranslatePTQuantifierFlag(PS_FLAG_ANY));
        EXPECT_EQ(QR_QUANTIFIER_ALL, AEUtils::TranslatePTQuantifierFlag(PS_FLAG_ALL));
        // DISTINCT is a flag of the same enumeration but belongs to set quantifiers, so this
        // translation must refuse it.
        EXPECT_THROW(AEUtils::TranslatePTQuantifierFlag(PS_FLAG_DISTINCT), QRInvalidArgumentException);
    }

    TEST(AEUtilsTest, ParseTreeQuantifiersAndSearches)
    {
        // This vector holds every node in an AutoPtr, while the tree links them by raw pointer. It
        // has to outlive the last search below.
        std::vector<Support::AutoPtr<PSParseNode>> nodes;
        // Hands a new node to the vector at once and returns the raw pointer, so a node can be
        // created and linked in one expression.
        auto make = [&](PSParseNode* in_node) {
            nodes.emplace_back(in_node);
            return in_node;
        };
        // The finished tree has four children: 0 is a null node, 1 the DISTINCT flag, 2 the ANY
        // flag, and 3 a name list holding "a" and "b". The checks below rely on these positions.
        PSParseNode* select = make(new PSNonTerminalParseNode(PS_NT_SELECT_STATEMENT));
        select->AddChild(make(new PSNullParseNode()));
        select->AddChild(make(new PSFlagParseNode(PS_NT_SET_QUANTIFIER, PS_FLAG_DISTINCT)));
        select->AddChild(make(new PSFlagParseNode(PS_NT_SET_QUANTIFIER, PS_FLAG_ANY)));
        PSParseNode* names = make(new PSNonTerminalParseNode(PS_NT_COLUMN_NAME_LIST));
        names->AddChild(make(new PSIdentifierParseNode(quarn_wstring(u"a"), false)));
        PSParseNode* sought = make(new PSIdentifierParseNode(quarn_wstring(u"b"), false));
        names->AddChild(sought);
        select->AddChild(names);

        // A null node stands where no quantifier was written, and that reads as ALL.
        EXPECT_EQ(QR_SQ_ALL, AEUtils::GetSetQuantifier(select, 0));
        EXPECT_EQ(QR_SQ_DISTINCT, AEUtils::GetSetQuantifier(select, 1));
        // Child 2 has the right node type but carries ANY, which is no set quantifier, so the tree
        // itself is reported as invalid.
        EXPECT_THROW(AEUtils::GetSetQuantifier(select, 2), QRInvalidParseTreeException);

        // The match lies two levels down and behind "a", so the search has to descend and compare
        // texts, not stop at the first identifier.
        EXPECT_EQ(sought, AEUtils::FindParseNode(select, PS_DT_IDENTIFIER, quarn_wstring(u"b")));
        // Identifier texts are compared exactly; "B" does not find "b".
        EXPECT_EQ(nullptr, AEUtils::FindParseNode(select, PS_DT_IDENTIFIER, quarn_wstring(u"B")));
        // Flag nodes are matched by type alone. The text plays no part, so the first flag, child
        // 1, is returned.
        EXPECT_EQ(select->GetChild(1), AEUtils::FindParseNode(select, PS_DT_FLAG, quarn_wstring(u"ignored")));
    }

    TEST(AEUtilsTest, MetadataCopies)
    {
        TypeFactoryGuard factory;
        AETable table(MakeTable({u"a"}));
        // The pointer leads into the table, so the table must stay alive for the rest of the test.
        DSI::IColumn* column = table.GetColumn(0);
        column->GetColumnMetadata()->m_nullable = 0;
        column->GetColumnMetadata()->m_collatingCoercibility = 1;
        DSI::DSIColumnMetadata target;
        // Set beforehand to show that the copy leaves the target's name alone.
        target.m_name = quarn_wstring(u"kept");
        AEUtils::CopyColMetadata(column, &target);
        // The target's length is filled from the column's GetColumnSize().
        EXPECT_EQ(column->GetColumnSize(), target.m_columnLength);
        EXPECT_EQ(0, target.m_nullable);
        EXPECT_EQ(1, target.m_collatingCoercibility);
        // The collation is taken over by pointer, so both sides must give the same address.
        EXPECT_EQ(column->GetColumnMetadata()->m_collation.Get(), target.m_collation.Get());
        EXPECT_EQ(quarn_wstring(u"kept"), target.m_name);

        Support::AutoPtr<Support::SqlTypeMetadata> copy = AEUtils::CloneMetadata(column->GetMetadata());
        // The clone is a separate object held by its own AutoPtr, with the same SQL type as the
        // source.
        EXPECT_NE(column->GetMetadata(), copy.Get());
        EXPECT_EQ(SQL_INTEGER, copy->GetSqlType());
        EXPECT_TRUE(AEUtils::IsTypeNumeric(copy.Get()));
        // SQL_BIT counts as numeric here, while character and date types do not.
        const std::pair<quarn_int16, bool> numeric[] = {
            {SQL_BIT, true}, {SQL_DOUBLE, true}, {SQL_DECIMAL, true}, {SQL_TINYINT, true}, {SQL_VARCHAR, false},
            {SQL_TYPE_DATE, false}};
        for (const auto& [type, isNumeric] : numeric)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(type));
            EXPECT_EQ(isNumeric, AEUtils::IsTypeNumeric(metadata.Get())) << type;
        }
    }

    TEST(AEUtilsTest, SearchesOverTheTree)
    {
        TypeFactoryGuard factory;
        // The root has a plain value as child 0 and, as child 1, a unary node that wraps a second
        // value.
        TestBinary root(Value<TestValue>(nullptr, 1), Value<TestUnary>(Value<TestValue>(nullptr, 2)));
        EXPECT_EQ(root.GetChild(1), AEUtils::FindFirstNodeOfType(&root, AE_NT_VX_NEGATE));
        // TestValue nodes answer to AE_NT_VX_NULL. Child 0 is met before the value nested under
        // child 1, so it is the one returned.
        EXPECT_EQ(root.GetChild(0), AEUtils::FindFirstNodeOfType(&root, AE_NT_VX_NULL));
        // No match gives null, not an error, so callers have to test the result.
        EXPECT_EQ(nullptr, AEUtils::FindFirstNodeOfType(&root, AE_NT_VX_COLUMN));
        EXPECT_FALSE(AEUtils::IsParameterOrNegatedParameter(&root));
    }
}
}
