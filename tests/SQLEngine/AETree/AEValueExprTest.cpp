// The value-expression base: its column face, names and copies.
#include "AETreeTestSupport.h"
#include "Support/AutoPtr.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEUtils.h"

namespace QuarnAETreeTest
{
namespace
{
    // Exercises AEValueExpr through TestValue, whose description, name and type a test can set
    // directly. The tests follow one expression from its unnamed, untyped state through naming,
    // name matching and typing to cloning, and check after each step which getters change and
    // which must not. The fixture keeps a TypeFactoryGuard as a member, so it is in place before a
    // test body starts and goes only after the body's locals are destroyed.
    class AEValueExprTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // GetName writes into its argument; returning the text by value lets it stand directly inside
    // an expectation.
    quarn_wstring NameOf(AEValueExpr& in_expr)
    {
        quarn_wstring name;
        in_expr.GetName(name);
        return name;
    }

    TEST_F(AEValueExprTest, FreshExpressionsAreUnnamedAndNamingIsAnAlias)
    {
        TestValue expr;
        // Starts out as "x" so that a null label afterwards proves that GetLabel overwrote it.
        quarn_wstring label(u"x");
        expr.GetLabel(label);
        EXPECT_TRUE(label.IsNull());
        // With no name set the label is null but the name is an empty string; the two getters
        // differ here.
        EXPECT_EQ(quarn_wstring(u""), NameOf(expr));
        EXPECT_TRUE(expr.IsUnnamed());
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseColumnName());
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseTableName());
        EXPECT_EQ(3, expr.GetSearchable());
        EXPECT_EQ(2, expr.IsNullable());
        // Asking for metadata before a type is set is an error, and its first parameter is the
        // name of the method called.
        EXPECT_EQ(quarn_wstring(u"GetMetadata"),
                  ParametersOf<QRInvalidOperationException>([&] { expr.GetMetadata(); }).at(0));

        // Writes base names straight into the description. The getters below must still answer
        // with empty texts, so they do not simply read these fields.
        expr.Description().m_baseColumnName = quarn_wstring(u"base");
        expr.Description().m_baseTableName = quarn_wstring(u"t");
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseColumnName()) << "a description copied from a column is no base";
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseTableName());
        // One call sets both label and name, and ends the unnamed state.
        expr.SetName(u"N");
        expr.GetLabel(label);
        EXPECT_EQ(quarn_wstring(u"N"), label);
        EXPECT_EQ(quarn_wstring(u"N"), NameOf(expr));
        EXPECT_FALSE(expr.IsUnnamed());
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseColumnName()) << "a name is no base column";
        EXPECT_EQ(quarn_wstring(u""), expr.GetBaseTableName());
    }

    TEST_F(AEValueExprTest, MatchNameComparesTheGivenParts)
    {
        TestValue expr(u"col");
        expr.Description().m_tableName = quarn_wstring(u"Tab");
        expr.Description().m_schemaName = quarn_wstring(u"sch");

        struct Case
        {
            const char16_t* column;
            bool columnQuoted;
            const char16_t* table;
            bool tableQuoted;
            const char16_t* schema;
            bool unquotedCaseSensitive;
            bool quotedCaseSensitive;
            bool matches;
        };
        // An empty table or schema in the sought name is not compared at all. For the other parts
        // the quoted flag picks the case rule: a quoted "COL" follows the quoted rule and an
        // unquoted one the unquoted rule. So quoted "COL" matches "col" when only the unquoted
        // rule is case-sensitive, and fails when only the quoted rule is. Column and table each go
        // by their own flag.
        const Case cases[] = {
            {u"col", false, u"", false, u"", false, true, true},
            {u"COL", false, u"", false, u"", false, true, true},
            {u"COL", false, u"", false, u"", true, true, false},
            {u"COL", true, u"", false, u"", false, true, false},
            {u"COL", true, u"", false, u"", true, false, true},
            {u"col", false, u"tab", false, u"", false, true, true},
            {u"col", false, u"tab", true, u"", false, true, false},
            {u"col", false, u"other", false, u"", false, false, false},
            {u"col", false, u"Tab", false, u"SCH", false, false, true},
            {u"col", false, u"Tab", false, u"x", false, false, false},
            {u"other", false, u"", false, u"", false, false, false},
        };
        for (const Case& c : cases)
        {
            AEQColumnName name;
            name.m_column = quarn_wstring(c.column);
            name.m_isColumnQuoted = c.columnQuoted;
            name.m_table = quarn_wstring(c.table);
            name.m_isTableQuoted = c.tableQuoted;
            // No quoted flag is set for the schema. The rows that name one have both case rules
            // off, so "SCH" matches "sch" under either.
            name.m_schema = quarn_wstring(c.schema);
            EXPECT_EQ(c.matches, expr.MatchName(name, c.unquotedCaseSensitive, c.quotedCaseSensitive))
                << Narrow(name.m_table) << "." << Narrow(name.m_column);
        }

        // An unnamed expression matches no column name, even with both case rules off.
        TestValue unnamed;
        AEQColumnName any;
        any.m_column = quarn_wstring(u"col");
        EXPECT_FALSE(unnamed.MatchName(any, false, false));

        // Letter case folds by Unicode rules, not by the process locale.
        TestValue german(u"STRASSE");
        AEQColumnName folded;
        // The sharp s folds to "ss", so six letters match seven. A check that compared lengths
        // first or went letter by letter would miss this.
        folded.m_column = quarn_wstring(u"stra\u00DFe");
        EXPECT_TRUE(german.MatchName(folded, false, false));
        const std::tuple<const char16_t*, const char16_t*, bool> pairs[] = {
            {u"Name_1", u"nAME_1", true}, {u"name", u"names", false}, {u"na[e", u"na{e", false},
            {u"İd", u"id", true},   {u"i", u"İ", true},    {u"Été", u"éTÉ", true},
            {u"", u"", true},            {u"a", u"", false}};
        for (const auto& [left, right, equal] : pairs)
        {
            EXPECT_EQ(equal, AEUtils::NamesEqual(quarn_wstring(left), quarn_wstring(right), false))
                << Narrow(quarn_wstring(left)) << " " << Narrow(quarn_wstring(right));
        }
        EXPECT_FALSE(AEUtils::NamesEqual(quarn_wstring(u"a"), quarn_wstring(u"A"), true));
        // A null name is not the same as an empty one, though two null names are equal.
        EXPECT_FALSE(AEUtils::NamesEqual(quarn_wstring(), quarn_wstring(u""), false));
        EXPECT_TRUE(AEUtils::NamesEqual(quarn_wstring(), quarn_wstring(), false));
    }

    TEST_F(AEValueExprTest, ColumnSizeAndCopies)
    {
        TestValue expr;
        // The size is read from the description, so it is known even before the expression has a
        // type.
        expr.Description().m_columnLength = 17;
        EXPECT_EQ(17u, expr.GetColumnSize());
        // Cloning must cope with a missing type; the copy is then just as untyped and raises the
        // same error.
        Quarn::Support::AutoPtr<TestValue> untyped(expr.Clone());
        EXPECT_THROW(untyped->GetMetadata(), QRInvalidOperationException);

        expr.SetType(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_VARCHAR));
        Quarn::Support::AutoPtr<TestValue> typed(expr.Clone());
        ASSERT_NE(nullptr, typed->GetMetadata());
        // The typed copy has its own metadata and its own column description, so changing or
        // destroying one expression leaves the other intact.
        EXPECT_NE(expr.GetMetadata(), typed->GetMetadata());
        EXPECT_NE(expr.GetColumnMetadata(), typed->GetColumnMetadata());
        EXPECT_EQ(SQL_VARCHAR, typed->GetMetadata()->GetSqlType());
        EXPECT_EQ(17u, typed->GetColumnSize());

        AEQColumnName name;
        // Set before the call, since GetQColName fills in the name parts but must not reset this
        // flag.
        name.m_isTableQuoted = true;
        expr.Description().m_tableName = quarn_wstring(u"t");
        expr.SetName(u"a");
        expr.GetQColName(name);
        EXPECT_EQ(quarn_wstring(u"t"), name.m_table);
        EXPECT_EQ(quarn_wstring(u"a"), name.m_column);
        EXPECT_TRUE(name.m_isTableQuoted) << "the quoted flags stay";
    }
}
}
