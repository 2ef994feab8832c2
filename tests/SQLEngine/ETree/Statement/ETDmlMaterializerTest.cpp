// The DML materializer from SQL text to the rows of a recording table: INSERT
// with and without a column list, multi-row VALUES and a query source, the
// conversions to the target types, the cache of a source that reads its own
// target, DEFAULT VALUES, the remaining condition of DELETE and UPDATE, the
// SET conversions, UPSERT and its refusal of values over the target, and the
// modified-rows forms.
#include "ETDmlTestSupport.h"

#include <cstring>
#include <functional>

#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSIReturnEscapeClause.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace QuarnDmlTest
{
namespace
{
    using Texts = std::vector<std::string>;
    using Maker = std::function<AutoPtr<ETStatement>(const char16_t*)>;

    class ETDmlMaterializerTest : public DmlFixture
    {
    protected:
        /// R (A INTEGER, B VARCHAR) with the given rows, known to the engine
        /// under its name.
        RecordingTable* Registered(std::vector<Row> in_rows = {})
        {
            RecordingTable* table = Target({{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}}, std::move(in_rows));
            Engine().m_tables["R"] = SharedPtr<DSIExtResultSet>(m_table.Get());
            return table;
        }

        /// The statement of the text, built, optimized and materialized.
        AutoPtr<ETStatement> Statement(const char16_t* in_sql) { return Materialize(Build(in_sql)); }

        /// The node types of the statement's children.
        static std::vector<ETNodeType> ChildTypes(ETNode* in_node)
        {
            std::vector<ETNodeType> types;
            for (quarn_size_t i = 0; i < in_node->GetChildCount(); ++i)
            {
                types.push_back(in_node->GetChild(i)->GetNodeType());
            }
            return types;
        }

        /// The INSERT's source below the conversion to the target's types, if any.
        static ETNode* SourceUnderConversion(ETStatement* in_statement)
        {
            ETNode* source = in_statement->GetChild(1);
            return (ET_NT_RELATIONAL_CONVERT == source->GetNodeType()) ? source->GetChild(0) : source;
        }

        static Row Cells(quarn_int64 in_a, const char* in_b) { return Row{in_a, std::string(in_b)}; }

        void SetUp() override
        {
            EnableReturnEscape();
            DmlFixture::SetUp();
        }

        void EnableReturnEscape()
        {
            SetConnection(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE,
                          Support::AttributeData::MakeNewUInt32AttributeData(
                              DSI::DSI_RC_DELETE_ANY | DSI::DSI_RC_UPDATE_ANY | DSI::DSI_RC_INSERT_SINGLE_ANY));
        }
    };

    TEST_F(ETDmlMaterializerTest, InsertFormsWriteTheirRowsConvertedToTheTargetColumns)
    {
        struct Case
        {
            const char16_t* m_sql;
            quarn_uint64 m_count;
            Texts m_rows;
        };
        const Case cases[] = {
            {u"INSERT INTO R VALUES (1, 'x')", 1, {"1|x"}},
            // A named order converts each value to its own column's type.
            {u"INSERT INTO R (B, A) VALUES ('y', 2)", 1, {"2|y"}},
            // A column left out is written as its default (NULL here).
            {u"INSERT INTO R (A) VALUES (3)", 1, {"3|NULL"}},
            {u"INSERT INTO R VALUES (1, 'a'), (2, 'b'), (3, NULL)", 3, {"1|a", "2|b", "3|NULL"}},
            {u"INSERT INTO R SELECT A, B FROM T WHERE A > 2", 2, {"3|Gus", "4|NULL"}},
            // SMALLINT into INTEGER, INTEGER into VARCHAR.
            {u"INSERT INTO R (A, B) SELECT C, C FROM U WHERE C = 3", 1, {"3|3"}},
            {u"INSERT INTO R (A, B) SELECT A, B FROM T WHERE A > 9", 0, {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            RecordingTable* table = Registered();
            AutoPtr<ETStatement> statement = Statement(c.m_sql);
            ASSERT_EQ(ET_NT_INSERT, statement->GetNodeType());
            EXPECT_EQ(c.m_count, RunCount(statement.Get()));
            EXPECT_EQ(c.m_rows, table->RowsText());
        }
    }

    /// The keys of what the execution posted, "warning " or "error " before each.
    class PostedKeys : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override
        {
            m_keys.push_back((in_diagnostic.m_isError ? "error " : "warning ") +
                             in_diagnostic.m_messageKey.GetAsAnsiString(Support::ENC_UTF8));
        }
        Texts m_keys;
    };

    TEST_F(ETDmlMaterializerTest, ADecimalWithMorePlacesThanItsColumnIsWrittenRoundedAndWarnsButACastDoesNot)
    {
        // D holds 4 decimal places: a value with more is written with 4 and
        // the INSERT warns of the dropped digits; one that fits does not.
        struct Case
        {
            const char16_t* m_sql;
            const char* m_written;
            Texts m_posted;
        };
        const Case cases[] = {
            {u"INSERT INTO R VALUES (1, 1.23456789)", "1.2345", {"warning FractionalTrunc"}},
            {u"INSERT INTO R VALUES (1, 1.25)", "1.2500", {}},
            {u"INSERT INTO R VALUES (1, 1.2345)", "1.2345", {}},
            // A CAST drops the digits it was asked to drop without a warning;
            // only what the column's own type drops warns.
            {u"INSERT INTO R VALUES (1, CAST(1.23456789 AS DECIMAL(18,4)))", "1.2345", {}},
            {u"INSERT INTO R VALUES (1, CAST(7.5 AS INTEGER))", "7.0000", {}},
            {u"INSERT INTO R VALUES (1, CONVERT(-7.5, SQL_INTEGER))", "-7.0000", {}},
            {u"INSERT INTO R VALUES (1, CAST(1.23456789 AS DECIMAL(18,6)))", "1.2345", {"warning FractionalTrunc"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            RecordingTable* table = Target({{u"A", SQL_INTEGER}, {u"D", SQL_DECIMAL, false, 18, 4}});
            Engine().m_tables["R"] = SharedPtr<DSIExtResultSet>(m_table.Get());
            PostedKeys posted;
            m_executor->SetWarningListener(&posted);
            AutoPtr<ETStatement> statement = Statement(c.m_sql);
            EXPECT_EQ(1u, RunCount(statement.Get()));
            m_executor->SetWarningListener(&m_listener);
            ASSERT_EQ(1u, table->StoredRows().size());
            const std::string* bytes = std::get_if<std::string>(&table->StoredRows()[0][1]);
            ASSERT_NE(nullptr, bytes);
            ASSERT_EQ(sizeof(Support::TDWExactNumericType), bytes->size());
            Support::TDWExactNumericType written;
            std::memcpy(static_cast<void*>(&written), bytes->data(), bytes->size());
            EXPECT_EQ(c.m_written, written.ToString(true));
            EXPECT_EQ(c.m_posted, posted.m_keys);
        }
    }

    TEST_F(ETDmlMaterializerTest, OnlyASourceOfAnotherTypeGetsAConversion)
    {
        Registered();
        // Source child 1: the VALUES table, or the conversion above a query
        // whose columns are not those of the target.
        EXPECT_EQ(ET_NT_TABLE_CONSTRUCTOR, Statement(u"INSERT INTO R VALUES (1, 'x')")->GetChild(1)->GetNodeType());
        EXPECT_EQ(ET_NT_RELATIONAL_CONVERT,
                  Statement(u"INSERT INTO R (A, B) SELECT C, B FROM U, T")->GetChild(1)->GetNodeType());
    }

    TEST_F(ETDmlMaterializerTest, ACopyIntoItsOwnSourceIsCachedSoEachRowIsCopiedOnce)
    {
        RecordingTable* table = Registered({Cells(1, "a"), Cells(2, "b")});
        AutoPtr<ETStatement> statement = Statement(u"INSERT INTO R SELECT A + 10, B FROM R");
        EXPECT_EQ(ET_NT_RELATIONAL_CACHE, SourceUnderConversion(statement.Get())->GetNodeType());
        EXPECT_EQ(2u, RunCount(statement.Get()));
        EXPECT_EQ((Texts{"1|a", "2|b", "11|a", "12|b"}), table->RowsText());
        // A source over another table is read where it stands.
        EXPECT_NE(ET_NT_RELATIONAL_CACHE, SourceUnderConversion(Statement(u"INSERT INTO R SELECT A, B FROM T").Get())->GetNodeType());
    }

    TEST_F(ETDmlMaterializerTest, DefaultValuesAppendsOneRowOfDefaults)
    {
        RecordingTable* table = Registered();
        table->m_defaults = {quarn_int64(7), std::string("d")};
        AutoPtr<ETStatement> statement = Statement(u"INSERT INTO R DEFAULT VALUES");
        ASSERT_EQ(ET_NT_INSERT_DEFAULTS, statement->GetNodeType());
        EXPECT_EQ(1u, RunCount(statement.Get()));
        EXPECT_EQ((Texts{"7|d"}), table->RowsText());
    }

    TEST_F(ETDmlMaterializerTest, DeleteAndUpdateKeepTheConditionNoTableTookOrTrue)
    {
        struct Case
        {
            const char16_t* m_sql;
            ETNodeType m_kind;
            ETNodeType m_condition;
            quarn_uint64 m_count;
            Texts m_rows;
        };
        const Case cases[] = {
            {u"DELETE FROM R WHERE A > 1", ET_NT_SEARCHED_DELETE, ET_NT_COMPARISON, 2, {"1|a"}},
            {u"DELETE FROM R WHERE A > 1 AND B = 'c'", ET_NT_SEARCHED_DELETE, ET_NT_AND, 1, {"1|a", "2|b"}},
            {u"DELETE FROM R", ET_NT_SEARCHED_DELETE, ET_NT_BOOLEAN_TRUE, 3, {}},
            {u"UPDATE R SET B = 'z' WHERE A = 2", ET_NT_SEARCHED_UPDATE, ET_NT_COMPARISON, 1, {"1|a", "2|z", "3|c"}},
            {u"UPDATE R SET A = A * 10, B = NULL", ET_NT_SEARCHED_UPDATE, ET_NT_BOOLEAN_TRUE, 3,
             {"10|NULL", "20|NULL", "30|NULL"}},
            // An UPDATE of a key no row has changes nothing.
            {u"UPDATE R SET B = 'z' WHERE A = 9", ET_NT_SEARCHED_UPDATE, ET_NT_COMPARISON, 0, {"1|a", "2|b", "3|c"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            RecordingTable* table = Registered({Cells(1, "a"), Cells(2, "b"), Cells(3, "c")});
            AutoPtr<ETStatement> statement = Statement(c.m_sql);
            ASSERT_EQ(c.m_kind, statement->GetNodeType());
            // The condition is the last child.
            EXPECT_EQ(c.m_condition, statement->GetChild(statement->GetChildCount() - 1)->GetNodeType());
            EXPECT_EQ(c.m_count, RunCount(statement.Get()));
            EXPECT_EQ(c.m_rows, table->RowsText());
        }
    }

    TEST_F(ETDmlMaterializerTest, ASetValueOfAnotherTypeIsConvertedAndOneOfTheColumnsTypeIsNot)
    {
        RecordingTable* table = Registered({Cells(1, "a")});
        AutoPtr<ETStatement> statement = Statement(u"UPDATE R SET A = 2.0, B = B");
        // Clause 0 converts the exact numeric to INTEGER.
        ETNode* clauses = statement->GetChild(1);
        ASSERT_EQ(ET_NT_SET_CLAUSE_LIST, clauses->GetNodeType());
        EXPECT_EQ((std::vector<ETNodeType>{ET_NT_CONVERT}), ChildTypes(clauses->GetChild(0)));
        EXPECT_EQ((std::vector<ETNodeType>{ET_NT_COLUMN_REF}), ChildTypes(clauses->GetChild(1)));
        EXPECT_EQ(1u, RunCount(statement.Get()));
        EXPECT_EQ((Texts{"2|a"}), table->RowsText());

        // A fraction the integer column cannot hold is refused (22001), not
        // cut, and the row keeps its value; so is it in an INSERT's row.
        for (const char16_t* sql : {u"UPDATE R SET A = 2.6", u"INSERT INTO R VALUES (-1.5, 'b')"})
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            AutoPtr<ETStatement> refused = Statement(sql);
            EXPECT_EQ("StrRightTruncErr", ErrorOf([&] { RunCount(refused.Get()); }).m_key);
            EXPECT_EQ((Texts{"2|a"}), table->RowsText());
        }
    }

    TEST_F(ETDmlMaterializerTest, ATimeOfDayIntoADateColumnIsRefusedAndMidnightIsTheDate)
    {
        // A (INTEGER) and D (DATE), the date stored as the bytes of its value.
        const auto dates = [](RecordingTable* in_table) {
            Texts texts;
            for (const std::string& row : in_table->RowsText())
            {
                const size_t bar = row.find('|');
                const std::string cell = row.substr(bar + 1);
                Support::TDWDate date;
                if (cell.size() == sizeof(date))
                {
                    std::memcpy(&date, cell.data(), sizeof(date));
                }
                texts.push_back(row.substr(0, bar) + "|" + ((cell.size() == sizeof(date)) ? date.ToString() : cell));
            }
            return texts;
        };
        const auto registered = [this] {
            RecordingTable* table = Target({{u"A", SQL_INTEGER}, {u"D", SQL_TYPE_DATE}}, {Row{quarn_int64(1), Cell()}});
            Engine().m_tables["R"] = SharedPtr<DSIExtResultSet>(m_table.Get());
            return table;
        };
        // Every write of a time other than midnight: the literal, its text,
        // a fraction alone, a query's rows and a SET; nothing is written.
        for (const char16_t* sql : {u"INSERT INTO R VALUES (2, {ts '2024-01-02 03:04:05'})",
                                    u"INSERT INTO R VALUES (2, '2024-01-02 03:04:05')",
                                    u"INSERT INTO R (D, A) VALUES ('2024-01-02 00:00:00.5', 2)",
                                    u"INSERT INTO R SELECT A + 1, {ts '2024-01-02 00:00:01'} FROM T",
                                    u"UPDATE R SET D = {ts '2024-01-02 23:59:59'}"})
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            RecordingTable* table = registered();
            AutoPtr<ETStatement> refused = Statement(sql);
            EXPECT_EQ("DatetimeFieldOverflow", ErrorOf([&] { RunCount(refused.Get()); }).m_key);
            EXPECT_EQ((Texts{"1|NULL"}), table->RowsText());
        }
        // Midnight is the date, with no warning.
        for (const char16_t* sql : {u"INSERT INTO R VALUES (2, {ts '2024-01-02 00:00:00'})",
                                    u"INSERT INTO R VALUES (2, '2024-01-02 00:00:00.000')"})
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            RecordingTable* table = registered();
            const int posts = m_listener.m_posts;
            EXPECT_EQ(1u, RunCount(Statement(sql).Get()));
            EXPECT_EQ((Texts{"1|NULL", "2|2024-01-02"}), dates(table));
            EXPECT_EQ(posts, m_listener.m_posts);
        }
        RecordingTable* table = registered();
        EXPECT_EQ(1u, RunCount(Statement(u"UPDATE R SET D = {ts '2024-01-02 00:00:00'}").Get()));
        EXPECT_EQ((Texts{"1|2024-01-02"}), dates(table));
    }

    TEST_F(ETDmlMaterializerTest, UpsertInsertsThenUpdatesAndRefusesValuesOverItsTarget)
    {
        RecordingTable* table = Registered({Cells(1, "a")});
        AutoPtr<ETStatement> statement = Statement(u"UPSERT R SET A = 9, B = 'n' WHERE A = 9");
        ASSERT_EQ(ET_NT_SEARCHED_UPDATE, statement->GetNodeType());
        EXPECT_EQ(1u, RunCount(statement.Get()));
        EXPECT_EQ((Texts{"1|a", "9|n"}), table->RowsText());
        EXPECT_EQ(1u, table->CountOf("Append"));
        EXPECT_EQ(1u, RunCount(statement.Get()));
        EXPECT_EQ((Texts{"1|a", "9|n"}), table->RowsText());
        EXPECT_EQ(1u, table->CountOf("StartRow"));

        // A value over another table is fine; one over the target is not.
        EXPECT_NO_THROW(Statement(u"UPSERT R SET A = 5, B = (SELECT MAX(B) FROM T) WHERE A = 5"));
        for (const char16_t* sql : {u"UPSERT R SET B = B WHERE A = 1", u"UPSERT R SET A = 1, B = CONCAT('x', B)"})
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(sql)));
            EXPECT_EQ("UPSERTValueExpressionReferencesTable", ErrorOf([&] { Statement(sql); }).m_key);
        }
    }

    /// The return clause's cases: each kind's modified-rows form.
    void ExpectModifiedRowsForms(const Maker& in_statement, const std::function<void()>& in_target,
                                 bool in_coalescing)
    {
        struct Case
        {
            const char16_t* m_sql;
            ETNodeType m_kind;
        };
        const Case cases[] = {
            {u"{RETURN B FROM 'INSERT INTO R VALUES (5, ''e'')'}", ET_NT_INSERT_MODIFIED_ROWS},
            {u"{RETURN B FROM 'DELETE FROM R WHERE A = 1'}", ET_NT_SEARCHED_DELETE_MODIFIED_ROWS},
            {u"{RETURN A FROM 'UPDATE R SET B = ''u'' WHERE A = 1'}", ET_NT_SEARCHED_UPDATE_MODIFIED_ROWS},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(QuarnAETreeTest::Narrow(quarn_wstring(c.m_sql)));
            in_target();
            AutoPtr<ETStatement> statement = in_statement(c.m_sql);
            ASSERT_EQ(c.m_kind, statement->GetNodeType());
            EXPECT_EQ(in_coalescing, statement->GetAsModifiedRowsStatement()->IsCoalescing());
        }
    }

    TEST_F(ETDmlMaterializerTest, AReturnClauseBuildsTheModifiedRowsFormNotCoalescedByDefault)
    {
        ExpectModifiedRowsForms([this](const char16_t* in_sql) { return Statement(in_sql); },
                                [this] { Registered({Cells(1, "a")}); }, false);
    }

    /// A connection whose result sets of a parameter array come as one and
    /// whose cursors see their own writes.
    class ETDmlMaterializerPropertiesTest : public ETDmlMaterializerTest
    {
    protected:
        void SetUp() override
        {
            // The context reads connection properties once, so they come first.
            SetConnection(DSI::DSI_CONN_PARAM_ARRAY_SELECTS, Support::AttributeData::MakeNewUInt32AttributeData(2));
            SetConnection(DSI::DSI_CONN_CURSOR_SENSITIVITY, Support::AttributeData::MakeNewUIntNativeAttributeData(1));
            ETDmlMaterializerTest::SetUp();
        }
    };

    TEST_F(ETDmlMaterializerPropertiesTest, TheModifiedRowsFormsCoalesceAndAnOwnSourceIsNotCached)
    {
        ExpectModifiedRowsForms([this](const char16_t* in_sql) { return Statement(in_sql); },
                                [this] { Registered({Cells(1, "a")}); }, true);
        Registered({Cells(1, "a")});
        EXPECT_NE(ET_NT_RELATIONAL_CACHE,
                  SourceUnderConversion(Statement(u"INSERT INTO R SELECT A + 10, B FROM R").Get())->GetNodeType());
    }
}
}
