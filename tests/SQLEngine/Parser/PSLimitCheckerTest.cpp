// The limit checker: the connection's limits, reserved words and the return
// escape mask.
#include "ParserTestSupport.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace QuarnParserTest;
using namespace Quarn::DSI;

/// The key of the SQL error a call raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& in_call)
{
    // Only QRSqlErrorException becomes a key. Any other exception leaves this helper and fails the
    // test, so "" means that the call ran to its end.
    try
    {
        in_call();
    }
    catch (const QRSqlErrorException& e)
    {
        return KeyOf(e);
    }
    return "";
}

// gtest builds a new fixture for each test, so limits that one test writes into m_connection do
// not reach the next.
class PSLimitCheckerTest : public ::testing::Test
{
protected:
    PSLimitCheckerTest()
    {
        m_connection.SetUInt16(DSI_CONN_MAX_IDENTIFIER_LEN, 128);
    }

    TestConnection m_connection;
};

TEST_F(PSLimitCheckerTest, ZeroLimitsLimitNothing)
{
    for (quarn_int32 key : {DSI_CONN_MAX_IDENTIFIER_LEN, DSI_CONN_MAX_CATALOG_NAME_LEN, DSI_CONN_MAX_COLUMN_NAME_LEN,
                            DSI_CONN_MAX_COLUMNS_IN_GROUP_BY, DSI_CONN_MAX_COLUMNS_IN_ORDER_BY,
                            DSI_CONN_MAX_COLUMNS_IN_SELECT, DSI_CONN_MAX_PROCEDURE_NAME_LEN,
                            DSI_CONN_MAX_SCHEMA_NAME_LEN, DSI_CONN_MAX_TABLE_NAME_LEN, DSI_CONN_MAX_TABLES_IN_SELECT})
    {
        m_connection.SetUInt16(key, 0);
    }
    m_connection.SetUInt32(DSI_CONN_MAX_CHAR_LITERAL_LEN, 0);
    m_connection.SetUInt32(DSI_CONN_MAX_STATEMENT_LEN, 0);
    PSLimitChecker checker(&m_connection, true, false);
    // 70000 is above 65535, the largest 16-bit value, so no limit these keys can hold would let
    // the name pass; only a 0 read as "no limit" does.
    const quarn_wstring longName(std::u16string(70000, u'n').c_str());
    const std::string longText(70000, 'n');
    EXPECT_EQ("", ErrorOf([&] {
        checker.CheckCatalogNameLen(longName);
        checker.CheckColumnNameLen(longName);
        checker.CheckProcedureNameLen(longName);
        checker.CheckSchemaNameLen(longName);
        checker.CheckTableNameLen(longName);
        // An identifier limit of 0 is no limit either: a data source that
        // reports none must not lose every name.
        checker.CheckIdentifierLen(longText.c_str());
        checker.CheckCharLiteralLen(("'" + longText + "'").c_str());
        checker.CheckStatementLen(0xFFFFFFFF);
        // The four counters go past 65535 too. With 0 taken as a real limit, the first call would
        // already throw.
        for (int i = 0; i < 70000; ++i)
        {
            checker.AddColumnInSelect();
            checker.AddColumnInOrderBy();
            checker.AddColumnInGroupBy();
            checker.AddTableInSelect();
        }
    }));
}

TEST_F(PSLimitCheckerTest, LengthsFailOnlyAboveTheLimit)
{
    struct Case
    {
        quarn_int32 m_key;
        // Filled from a pointer to member function. std::function then takes the object as its
        // first argument, so c.m_check(checker, name) runs the check on that checker and one table
        // serves five methods.
        std::function<void(PSLimitChecker&, const quarn_wstring&)> m_check;
        const char* m_error;
    };
    const Case cases[] = {
        {DSI_CONN_MAX_CATALOG_NAME_LEN, &PSLimitChecker::CheckCatalogNameLen, "MaxCatalogNameLenExceeded"},
        {DSI_CONN_MAX_COLUMN_NAME_LEN, &PSLimitChecker::CheckColumnNameLen, "MaxColumnNameLenExceeded"},
        {DSI_CONN_MAX_PROCEDURE_NAME_LEN, &PSLimitChecker::CheckProcedureNameLen, "MaxProcedureNameLenExceeded"},
        {DSI_CONN_MAX_SCHEMA_NAME_LEN, &PSLimitChecker::CheckSchemaNameLen, "MaxSchemaNameLenExceeded"},
        {DSI_CONN_MAX_TABLE_NAME_LEN, &PSLimitChecker::CheckTableNameLen, "MaxTableNameLenExceeded"},
    };
    for (const Case& c : cases)
    {
        // The limit is set before the checker is built, as in the other tests here. At limit 4,
        // "abcd" passes with exactly 4 and "abcde" fails with 5. Limits from earlier rounds stay
        // in the connection, but each round runs a single kind of check.
        m_connection.SetUInt16(c.m_key, 4);
        PSLimitChecker checker(&m_connection, true, false);
        EXPECT_EQ("", ErrorOf([&] { c.m_check(checker, quarn_wstring(u"abcd")); })) << c.m_error;
        try
        {
            c.m_check(checker, quarn_wstring(u"abcde"));
            ADD_FAILURE() << c.m_error;
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ(c.m_error, KeyOf(e));
            // The message parameters are the name as given, then the limit as decimal text.
            EXPECT_EQ((std::vector<std::string>{"abcde", "4"}), ParametersOf(e));
            EXPECT_EQ(Quarn::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, e.GetDiagState());
        }
        // With limits off the same name passes.
        PSLimitChecker off(&m_connection, true, true);
        EXPECT_EQ("", ErrorOf([&] { c.m_check(off, quarn_wstring(u"abcde")); })) << c.m_error;
    }

    m_connection.SetUInt32(DSI_CONN_MAX_STATEMENT_LEN, 10);
    PSLimitChecker checker(&m_connection, true, false);
    EXPECT_EQ("", ErrorOf([&] { checker.CheckStatementLen(10); }));
    EXPECT_EQ("MaxStatementLenExceeded", ErrorOf([&] { checker.CheckStatementLen(11); }));
}

TEST_F(PSLimitCheckerTest, IdentifierLimitHoldsWithLimitsOff)
{
    // Both limits are below the three characters of "abc", so the third constructor argument
    // decides: turning limits off silences the table name check but not the identifier check.
    m_connection.SetUInt16(DSI_CONN_MAX_IDENTIFIER_LEN, 2);
    m_connection.SetUInt16(DSI_CONN_MAX_TABLE_NAME_LEN, 1);
    PSLimitChecker off(&m_connection, true, true);
    EXPECT_EQ("MaxIdentifierLenExceeded", ErrorOf([&] { off.CheckIdentifierLen("abc"); }));
    // Four UTF-8 bytes but two characters, so it fits the limit of 2: the length is not counted in
    // bytes.
    EXPECT_EQ("", ErrorOf([&] { off.CheckIdentifierLen("\xC3\xA9\xC3\xA9"); }));
    EXPECT_EQ("", ErrorOf([&] { off.CheckTableNameLen(quarn_wstring(u"abc")); }));
}

TEST_F(PSLimitCheckerTest, CountsRunOverTheWholeStatement)
{
    m_connection.SetUInt16(DSI_CONN_MAX_COLUMNS_IN_SELECT, 2);
    m_connection.SetUInt16(DSI_CONN_MAX_TABLES_IN_SELECT, 1);
    PSLimitChecker checker(&m_connection, true, false);
    checker.AddColumnInSelect();
    checker.AddColumnInSelect();
    try
    {
        // Two columns fill the limit of 2. The third call throws at once, without waiting for the
        // end of the statement.
        checker.AddColumnInSelect();
        FAIL();
    }
    catch (const QRSqlErrorException& e)
    {
        EXPECT_EQ("MaxColumnsInSelectExceeded", KeyOf(e));
        EXPECT_EQ(std::vector<std::string>{"2"}, ParametersOf(e));
    }
    // Tables have a counter of their own, which the columns above have not touched, so the first
    // table still fits its limit of 1.
    checker.AddTableInSelect();
    EXPECT_EQ("MaxTablesInSelectExceeded", ErrorOf([&] { checker.AddTableInSelect(); }));
    checker.ResetCounters();
    // After the reset both counts start from 0 again. Without it, either call would go over its
    // limit.
    EXPECT_EQ("", ErrorOf([&] {
        checker.AddColumnInSelect();
        checker.AddTableInSelect();
    }));
}

TEST_F(PSLimitCheckerTest, ReservedKeywordsAreTrimmedAndCaseBlind)
{
    // The list yields foo, BAR and baz: blanks around the entries are dropped, and the empty
    // pieces from ",," and the last comma must not become keywords.
    m_connection.SetText(DSI_CONN_KEYWORDS, quarn_wstring(u"foo, BAR,,  baz ,"));
    PSLimitChecker checker(&m_connection, true, false);
    for (const char16_t* name : {u"FOO", u"foo", u"Bar", u"BAZ"})
    {
        try
        {
            checker.CheckKeywordViolation(quarn_wstring(name));
            ADD_FAILURE() << Narrow(quarn_wstring(name));
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ("ReservedKeywordUsed", KeyOf(e));
            // The name as written, not upper-cased.
            EXPECT_EQ(std::vector<std::string>{Narrow(quarn_wstring(name))}, ParametersOf(e));
        }
    }
    // An empty name would match if one of those empty pieces were kept as a keyword.
    EXPECT_EQ("", ErrorOf([&] { checker.CheckKeywordViolation(quarn_wstring(u"")); }));
    // Only the list is trimmed. A name with a leading blank is compared as it stands and matches
    // nothing.
    EXPECT_EQ("", ErrorOf([&] { checker.CheckKeywordViolation(quarn_wstring(u" BAR")); }));
    // Whole words are compared, so the reserved FOO does not block FOOD.
    EXPECT_EQ("", ErrorOf([&] { checker.CheckKeywordViolation(quarn_wstring(u"FOOD")); }));

    PSLimitChecker off(&m_connection, true, true);
    EXPECT_EQ("", ErrorOf([&] { off.CheckKeywordViolation(quarn_wstring(u"foo")); }));
}

/// A return escape node over a DML statement of the given shape.
struct ReturnEscape
{
    PSParseNode* Node(PSParseNode* in_dml)
    {
        // AddChild returns the node it was called on, so the chain adds siblings: child 0 is the
        // column list, child 1 the statement.
        PSParseNode* escape = Make(new PSNonTerminalParseNode(PS_NT_RETURN_ESCAPE));
        escape->AddChild(Make(new PSNonTerminalParseNode(PS_NT_COLUMN_NAME_LIST)))->AddChild(in_dml);
        return escape;
    }

    PSParseNode* Insert(PSParseNode* in_insertList)
    {
        PSParseNode* insert = Make(new PSNonTerminalParseNode(PS_NT_INSERT_STATEMENT));
        insert->AddChild(Make(new PSNonTerminalParseNode(PS_NT_TABLE_NAME)))->AddChild(in_insertList);
        return insert;
    }

    PSParseNode* InsertOf(PSParseNode* in_source)
    {
        PSParseNode* list = Make(new PSNonTerminalParseNode(PS_NT_INSERT_LIST));
        list->AddChild(Make(new PSNonTerminalParseNode(PS_NT_COLUMN_NAME_LIST)))->AddChild(in_source);
        return Insert(list);
    }

    PSParseNode* Rows(int in_count)
    {
        PSParseNode* rows = Make(new PSNonTerminalParseNode(PS_NT_TABLE_VALUE_LIST));
        for (int i = 0; i < in_count; ++i)
        {
            rows->AddChild(Make(new PSNonTerminalParseNode(PS_NT_ROW_VALUE_LIST)));
        }
        return rows;
    }

    PSParseNode* Make(PSParseNode* in_node)
    {
        // The collection owns the node while the tree links are plain pointers, so the trees are
        // valid as long as this ReturnEscape object lives.
        m_nodes.emplace_back(in_node);
        return in_node;
    }

    PSParseNodeCollection m_nodes;
};

TEST_F(PSLimitCheckerTest, ReturnEscapeFollowsTheMask)
{
    ReturnEscape r;
    PSParseNode* del = r.Node(r.Make(new PSNonTerminalParseNode(PS_NT_DELETE_STATEMENT_SEARCHED)));
    PSParseNode* upd = r.Node(r.Make(new PSNonTerminalParseNode(PS_NT_UPDATE_STATEMENT_SEARCHED)));
    // A flag node takes the place of the insert list, so this insert has neither a column list nor
    // a source to count rows in.
    PSParseNode* defaults = r.Node(r.Insert(r.Make(new PSFlagParseNode(PS_NT_INSERT_LIST, PS_FLAG_DEFAULT))));
    PSParseNode* oneRow = r.Node(r.InsertOf(r.Rows(1)));
    PSParseNode* twoRows = r.Node(r.InsertOf(r.Rows(2)));
    PSParseNode* fromQuery = r.Node(r.InsertOf(r.Make(new PSNonTerminalParseNode(PS_NT_SELECT_STATEMENT))));
    struct Case
    {
        PSParseNode* m_escape;
        quarn_uint32 m_mask;
        const char* m_error;
    };
    // The cases show which bits a shape needs. A delete passes with 0x100 and fails with 0xFF,
    // which has all eight lower bits set. Two rows pass with 0x5, that is 0x1 and 0x4 together,
    // and fail with either one alone, while one row or default values pass with just 0x1.
    const Case cases[] = {
        {del, 0x100, ""},
        {del, 0xFF, "RECDeleteNotSupported"},
        {upd, 0x40, ""},
        {upd, 0x100, "RECUpdateNotSupported"},
        {defaults, 0x1, ""},
        {defaults, 0x4, "RECSingleValueInsertNotSupported"},
        {oneRow, 0x1, ""},
        {oneRow, 0x2, "RECSingleValueInsertNotSupported"},
        {twoRows, 0x5, ""},
        {twoRows, 0x1, "RECMultipleValueInsertNotSupported"},
        {twoRows, 0x4, "RECMultipleValueInsertNotSupported"},
        {fromQuery, 0x10, ""},
        {fromQuery, 0x1, "RECInsertSelectNotSupported"},
    };
    for (const Case& c : cases)
    {
        m_connection.SetUInt32(DSI_CONN_RETURN_ESCAPE_CLAUSE, c.m_mask);
        PSLimitChecker checker(&m_connection, true, false);
        EXPECT_EQ(c.m_error, ErrorOf([&] { checker.CheckReturnEscape(*c.m_escape); }))
            << c.m_escape->GetChild(1)->GetNonTerminalType() << " " << c.m_mask;
    }
    PSLimitChecker checker(&m_connection, true, false);
    PSParseNode* select = r.Node(r.Make(new PSNonTerminalParseNode(PS_NT_SELECT_STATEMENT)));
    // A SELECT is not a statement the escape can hold, so the checker reports a malformed tree
    // instead of one of the "not supported" keys above.
    EXPECT_THROW(checker.CheckReturnEscape(*select), QRInvalidParseTreeException);
}
}
