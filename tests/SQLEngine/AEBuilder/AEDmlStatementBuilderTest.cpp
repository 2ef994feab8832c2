// Data-modifying statements built from SQL text: the target's role and
// updated columns, the scopes each statement resolves its names in, SET
// lists, INSERT sources, MERGE actions, return escapes, and the read-only
// refusal that comes before everything else.
#include "AEBuilderTestSupport.h"

#include "DSI/Core/DSIReturnEscapeClause.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace DmlBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    using Params = std::vector<std::string>;

    // These are the ODBC codes of the SQL types. The wide character types have negative codes, so
    // the constants must stay signed.
    constexpr quarn_int16 TYPE_DECIMAL = 3;
    constexpr quarn_int16 TYPE_INTEGER = 4;
    constexpr quarn_int16 TYPE_SMALLINT = 5;
    constexpr quarn_int16 TYPE_DOUBLE = 8;
    constexpr quarn_int16 TYPE_VARCHAR = 12;
    constexpr quarn_int16 TYPE_WVARCHAR = -9;

    // Returns a new object on each call as a raw pointer that the caller must take over.
    // MakeTypedTable does so by wrapping it in an AutoPtr.
    Support::SqlTypeMetadata* NewColumnType(quarn_int16 in_type)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type);
    }

    /// A data-engine table with columns of the given names and SQL types.
    SharedPtr<DSIExtResultSet> MakeTypedTable(const char16_t* in_name,
                                              const std::vector<std::pair<std::u16string, Support::SqlTypeMetadata*>>& in_columns)
    {
        // The fake table starts with no columns, because the ones it would make from plain names
        // could not carry a chosen type. The typed ones are appended in the loop.
        auto* table = new QuarnAETreeTest::FakeTable({}, u"c", u"s", in_name);
        for (const auto& column : in_columns)
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(column.first);
            metadata->m_label = quarn_wstring(column.first);
            metadata->m_tableName = quarn_wstring(in_name);
            metadata->m_unnamed = false;
            // Takes over the type object from the argument list, so one pointer must not be used
            // for two columns or two tables.
            table->m_columns.AddColumn(new DSI::DSIColumn(AutoPtr<Support::SqlTypeMetadata>(column.second), std::move(metadata)));
        }
        return SharedPtr<DSIExtResultSet>(table);
    }

    /// The special-columns answer of a data source: one row per name, the
    /// name in column 1.
    class SpecialColumnsResult : public QuarnAETreeTest::FakeTable
    {
    public:
        // Answers with the given names and a cursor that starts before the first row. The name
        // list is this object's own, so later changes to the engine's list do not reach a result
        // already handed out.
        explicit SpecialColumnsResult(std::vector<std::u16string> in_names)
            : FakeTable({}, u"", u"", u"special"), m_names(std::move(in_names))
        {
            // The two columns put COLUMN_NAME at index 1, counted from 0, which is the index
            // RetrieveData expects. The first letter picks the type: SCOPE becomes an integer and
            // COLUMN_NAME wide text.
            for (const char16_t* name : {u"SCOPE", u"COLUMN_NAME"})
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(name);
                m_columns.AddColumn(new DSI::DSIColumn(
                    AutoPtr<Support::SqlTypeMetadata>(NewColumnType((u'S' == name[0]) ? TYPE_INTEGER : TYPE_WVARCHAR)),
                    std::move(metadata)));
            }
        }

        // Ignores the direction and offset and steps one row per call. With one name the first
        // call gives true and leaves m_row at 1, and the second gives false.
        bool Move(quarn_int32, quarn_signed_native) override { return m_row++ < m_names.size(); }

        using FakeTable::RetrieveData;
        // Needs a preceding Move that returned true, because the current row is m_row - 1. It
        // ignores the offset and length arguments and copies the whole name at once. Asking for
        // another column than the name fails the test.
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            EXPECT_EQ(1, in_column);
            const std::u16string& name = m_names[m_row - 1];
            // The length counts bytes, not characters: the one-letter name A has a length of 2.
            const quarn_uint32 bytes = static_cast<quarn_uint32>(name.size() * sizeof(char16_t));
            io_data->SetNull(false);
            io_data->SetLength(bytes);
            std::memcpy(io_data->GetBuffer(), name.data(), bytes);
            return false;
        }

    private:
        std::vector<std::u16string> m_names;
        size_t m_row = 0;
    };

    /// A data engine that reports a best row identifier for every table and
    /// records how it was asked.
    class RowIdEngine : public TableEngine
    {
    public:
        using TableEngine::TableEngine;

        // Gives the same kind of answer to every request, whichever table is asked for, and keeps
        // the arguments of the last one. Each request gets a fresh result with its cursor at the
        // start.
        AutoPtr<DSI::IResult> MakeNewMetadataResult(DSI::DSIMetadataTableId in_table,
                                                    const std::vector<Support::Variant>& in_restrictions,
                                                    const quarn_wstring& in_escape, const quarn_wstring& in_quote,
                                                    bool in_filterAsIdentifier) override
        {
            ++m_requests;
            m_tableId = in_table;
            m_restrictions = in_restrictions;
            m_escape = Narrow(in_escape);
            m_quote = Narrow(in_quote);
            m_filterAsIdentifier = in_filterAsIdentifier;
            return AutoPtr<DSI::IResult>(new SpecialColumnsResult(m_rowId));
        }

        // Read when a request comes in, so a test can change it between two builds on the same
        // engine.
        std::vector<std::u16string> m_rowId;
        int m_requests = 0;
        DSI::DSIMetadataTableId m_tableId{};
        std::vector<Support::Variant> m_restrictions;
        std::string m_escape;
        std::string m_quote;
        bool m_filterAsIdentifier = false;
    };

    class DmlBuilderTest : public BuilderFixture
    {
    protected:
        void SetUp() override
        {
            // Must come first: Engine() and the cast in RowIds() below both work on the engine
            // installed here.
            m_engine = Quarn::Support::MakeAutoPtr<RowIdEngine>(&m_statement);
            SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
            SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            // T and S share no column name. A name resolved in the wrong scope therefore gives a
            // ColumnNotFound, or the lack of an expected one, and cannot be satisfied by the other
            // table by chance.
            Engine().AddTable(u"T", {u"A", u"B", u"C", u"D"});
            Engine().AddTable(u"S", {u"K", u"V"});
            Support::SqlTypeMetadata* decimal = NewColumnType(TYPE_DECIMAL);
            // Makes DEC a DECIMAL(10,2). The pointer is handed over to the table a few lines down
            // and is not to be used after that.
            decimal->SetPrecision(10);
            decimal->SetScale(2);
            Engine().m_tables["TY"] = MakeTypedTable(u"TY", {{u"N", NewColumnType(TYPE_INTEGER)},
                                                            {u"DEC", decimal},
                                                            {u"F", NewColumnType(TYPE_DOUBLE)},
                                                            {u"VC", NewColumnType(TYPE_VARCHAR)}});
        }

        // The cast relies on SetUp having installed a RowIdEngine. A derived fixture that installs
        // another engine must not use it.
        RowIdEngine& RowIds() { return static_cast<RowIdEngine&>(Engine()); }

        // Keeps the statement in m_statements and returns a plain pointer to it, so that tests can
        // chain calls on the result. Growth of the vector moves the owning pointers but not the
        // statements, so earlier results remain usable. A build that throws adds nothing.
        AEStatement* Build(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            return m_statements.back().Get();
        }

        std::string ErrorOf(const char16_t* in_sql, Params* out_parameters = nullptr)
        {
            return KeyOf([&] { Build(in_sql); }, out_parameters);
        }

        // The indexes are 0-based positions in the table, and a set keeps them sorted, so the
        // order of the assignments cannot be seen here.
        static std::set<quarn_uint16> Updated(AETable* in_table) { return in_table->GetUpdatedColumnIndexes(); }

        static std::string ColumnName(AENode* in_node)
        {
            quarn_wstring name;
            in_node->GetAsValueExpr()->GetName(name);
            return Narrow(name);
        }

        // Requires a column node that belongs to a plain table. It returns the name of the
        // underlying table, so a correlation name in the statement does not show.
        static std::string TableOf(AENode* in_column)
        {
            quarn_wstring name;
            in_column->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()->GetAsTable()->GetTable()->GetTableName(name);
            return Narrow(name);
        }

        // Owns the statements that Build returned. As a member of the derived fixture it is
        // destroyed before the members of the base, so the statements go before the engine they
        // were built on.
        std::vector<AutoPtr<AEStatement>> m_statements;
    };

    TEST_F(DmlBuilderTest, DeleteMarksItsTargetAndDeletesEveryRowWithoutWhere)
    {
        AESearchedDelete* all = Build(u"DELETE FROM T")->GetAsSearchedDelete();
        // A missing WHERE gives a condition that is simply true instead of a null pointer, so code
        // that walks the statement needs no special case. The children are the table and this
        // condition, which makes index 2 the first invalid one.
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, all->GetCondition()->GetNodeType());
        EXPECT_TRUE(all->GetTable()->IsMarkedForDelete());
        EXPECT_TRUE(Updated(all->GetTable()).empty());
        EXPECT_EQ(2u, all->GetChildCount());
        EXPECT_EQ("InvalidArgument", KeyOf([&] { all->GetChild(2); }));
        // 19 is the ODBC diagnostic code for a searched DELETE. The searched UPDATE further down
        // reports 82.
        EXPECT_EQ(19, all->GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ(1, RowIds().m_lastOpenType) << "the target is opened for writing";

        AESearchedDelete* some = Build(u"DELETE FROM T WHERE A = 1")->GetAsSearchedDelete();
        EXPECT_NE(AE_NT_BX_BOOLEANTRUE, some->GetCondition()->GetNodeType());

        AutoPtr<AESearchedDelete> copy(some->Clone());
        // The copy has a table node of its own, so it does not depend on the statement it came
        // from.
        EXPECT_NE(some->GetTable(), copy->GetTable());
        EXPECT_EQ(some->GetCondition()->GetNodeType(), copy->GetCondition()->GetNodeType());

        Params parameters;
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"DELETE FROM T WHERE K = 1", &parameters)) << "only the target is in scope";
    }

    TEST_F(DmlBuilderTest, AReadOnlyConnectionRefusesEveryStatementBeforeLookingAtIt)
    {
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(1));
        // Without this the parser would refuse the RETURN case with its own not-supported error
        // before the builder saw it. The refusal then names DELETE, the statement inside the
        // escape.
        SetConnection(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE, AttributeData::MakeNewUInt32AttributeData(0x3FF));
        // None of these tables exists: the refusal comes first.
        const std::vector<std::pair<const char16_t*, std::string>> cases = {
            {u"DELETE FROM NOPE", "DELETE"},
            {u"INSERT INTO NOPE VALUES (1)", "INSERT"},
            {u"INSERT INTO NOPE DEFAULT VALUES", "INSERT"},
            {u"UPDATE NOPE SET X = 1", "UPDATE"},
            {u"UPSERT NOPE SET X = 1", "UPSERT"},
            {u"MERGE INTO NOPE USING S ON 1 = 1 WHEN MATCHED THEN UPDATE SET X = 1", "MERGE"},
            {u"{RETURN X FROM 'DELETE FROM NOPE'}", "DELETE"},
        };
        for (const auto& entry : cases)
        {
            Params parameters;
            EXPECT_EQ("InvalidOpDriverReadOnly", ErrorOf(entry.first, &parameters)) << Narrow(quarn_wstring(entry.first));
            EXPECT_EQ(Params{entry.second}, parameters) << Narrow(quarn_wstring(entry.first));
        }
    }

    TEST_F(DmlBuilderTest, ADataSourceMarkedReadOnlyRefusesThemToo)
    {
        // The access mode is still 0 from SetUp, so the mark on the data source is enough on its
        // own to refuse the statement.
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
        Params parameters;
        EXPECT_EQ("InvalidOpDriverReadOnly", ErrorOf(u"DELETE FROM NOPE", &parameters));
        EXPECT_EQ(Params{"DELETE"}, parameters);
    }

    TEST_F(DmlBuilderTest, UpdateRecordsItsAssignedColumnsAndResolvesValuesInTheTarget)
    {
        AESearchedUpdate* update = Build(u"UPDATE T SET C = 1, A = B")->GetAsSearchedUpdate();
        EXPECT_EQ(AE_NT_BX_BOOLEANTRUE, update->GetCondition()->GetNodeType());
        EXPECT_TRUE(update->GetTable()->IsMarkedForUpdate());
        // C is column 2 and A is column 0. B is read but not assigned, so index 1 is absent.
        EXPECT_EQ((std::set<quarn_uint16>{0, 2}), Updated(update->GetTable()));
        AEValueExpr* value = update->GetSetClauses()->GetClause(1)->GetValue();
        ASSERT_EQ(AE_NT_VX_COLUMN, value->GetNodeType());
        EXPECT_EQ("B", ColumnName(value));
        // The value refers to the same table node as the statement's target, not to a second one
        // for the same table.
        EXPECT_EQ(update->GetTable(), value->GetAsColumn()->GetNamedRelationalExpr());
        EXPECT_EQ(82, update->GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ(3u, update->GetChildCount());
        EXPECT_EQ("InvalidArgument", KeyOf([&] { update->GetChild(3); }));
    }

    TEST_F(DmlBuilderTest, AColumnAssignedTwiceIsRefusedBeforeTheWhereClause)
    {
        // The third assignment, a, repeats the first, so the check has to compare with all earlier
        // assignments and not just the previous one.
        Params parameters;
        // The WHERE clause names an unknown column: it is never reached.
        EXPECT_EQ("DuplicatedUpdateColumnName", ErrorOf(u"UPDATE T SET A = 1, B = 2, a = 3 WHERE NOPE = 1", &parameters));
        EXPECT_EQ(Params{"A"}, parameters) << "the resolved name, not the spelling";
        EXPECT_EQ("DuplicatedUpdateColumnName", ErrorOf(u"UPSERT T SET B = 1, B = 2", &parameters));
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"UPDATE T SET K = 1"));
        EXPECT_EQ("no error", ErrorOf(u"UPDATE T SET A = 1, B = 2"));
    }

    TEST_F(DmlBuilderTest, NumericLiteralsTakeTheirColumnsNumericType)
    {
        struct Case
        {
            const char16_t* sql;
            quarn_int16 literalType;
        };
        // The literal 5 alone is a SMALLINT. It becomes DECIMAL, DOUBLE or INTEGER after a numeric
        // column, and stays SMALLINT for the VARCHAR column.
        const std::vector<Case> cases = {
            {u"UPDATE TY SET DEC = 5", TYPE_DECIMAL},
            {u"UPDATE TY SET F = 5", TYPE_DOUBLE},
            {u"UPDATE TY SET VC = 5", TYPE_SMALLINT},  // the literal's own: not a numeric column
            {u"UPDATE TY SET N = 5", TYPE_INTEGER},
        };
        for (const Case& c : cases)
        {
            AEValueExpr* value = Build(c.sql)->GetAsSearchedUpdate()->GetSetClauses()->GetClause(0)->GetValue();
            ASSERT_EQ(AE_NT_VX_LITERAL, value->GetNodeType());
            EXPECT_EQ(c.literalType, value->GetMetadata()->GetSqlType()) << Narrow(quarn_wstring(c.sql));
        }
        // The opposite case: the column is numeric but the literal is text. It remains a character
        // value and is not turned into the number 5.
        AEValueExpr* text = Build(u"UPDATE TY SET N = '5'")->GetAsSearchedUpdate()->GetSetClauses()->GetClause(0)->GetValue();
        EXPECT_TRUE(Support::GetProcessSqlDataTypeUtilities()->IsAnyCharacterType(text->GetMetadata()->GetSqlType()))
            << "a character literal keeps its type";
    }

    TEST_F(DmlBuilderTest, DefaultTakesItsColumnsTypeInUpdateAndUpsertAndInTheirCopies)
    {
        for (const char16_t* sql : {u"UPDATE TY SET DEC = DEFAULT", u"UPSERT TY SET DEC = DEFAULT"})
        {
            AEStatement* statement = Build(sql);
            AESetClauseList* clauses = (AE_NT_STMT_SEARCHEDUPDATE == statement->GetNodeType())
                                           ? statement->GetAsSearchedUpdate()->GetSetClauses()
                                           : statement->GetAsSearchedUpsert()->GetSetClauses();
            AESetClause* clause = clauses->GetClause(0);
            ASSERT_EQ(AE_NT_VX_DEFAULT, clause->GetValue()->GetNodeType());
            // Compares pointers: DEFAULT has no type of its own and shows the metadata object of
            // the column it is assigned to. That is why copying a statement needs the care tested
            // below.
            EXPECT_EQ(clause->GetColumn()->GetMetadata(), clause->GetValue()->GetMetadata()) << Narrow(quarn_wstring(sql));

            // A copy outlives its source: its DEFAULT must point at the
            // copy's own column.
            AutoPtr<AEStatement> copy(statement->Clone());
            // Destroys the statement just built, so statement, clauses and clause must not be used
            // from here on. A DEFAULT in the copy that still pointed into the original would now
            // read freed memory.
            m_statements.back().Reset();
            AENode* copiedClauses = copy->GetChild(1);
            AESetClause* copied = copiedClauses->GetAsSetClauseList()->GetClause(0);
            EXPECT_EQ(copied->GetColumn()->GetMetadata(), copied->GetValue()->GetMetadata());
            EXPECT_EQ(TYPE_DECIMAL, copied->GetValue()->GetMetadata()->GetSqlType());
        }
    }

    TEST_F(DmlBuilderTest, UpsertMarksItsTargetAndNamesItselfAsUpsert)
    {
        AESearchedUpsert* upsert = Build(u"UPSERT T SET B = 1 WHERE A = 5")->GetAsSearchedUpsert();
        EXPECT_TRUE(upsert->GetTable()->IsMarkedForUpsert());
        // Only B is assigned. A occurs in the WHERE clause alone and is not recorded.
        EXPECT_EQ(std::set<quarn_uint16>{1}, Updated(upsert->GetTable()));
        EXPECT_NE(AE_NT_BX_BOOLEANTRUE, upsert->GetCondition()->GetNodeType());
        // An UPSERT shares the code 82 with UPDATE, so the statement name is what tells the two
        // apart.
        EXPECT_EQ(82, upsert->GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ("UPSERT", Narrow(quarn_wstring(upsert->GetExecutedSQLInfo().m_statementName)));
        AutoPtr<AESearchedUpsert> copy(upsert->Clone());
        EXPECT_EQ(copy->GetTable(), copy->GetSetClauses()->GetClause(0)->GetColumn()->GetNamedRelationalExpr())
            << "the copy's columns belong to the copy's table";
    }

    TEST_F(DmlBuilderTest, InsertBuildsItsSourceInAScopeWithoutTheTarget)
    {
        AEStatement* defaults = Build(u"INSERT INTO T DEFAULT VALUES");
        ASSERT_EQ(AE_NT_STMT_INSERTDEFAULTS, defaults->GetNodeType());
        // The table is the single child, since there is neither a column list nor a source to
        // walk.
        EXPECT_EQ(1u, defaults->GetChildCount());

        AEInsert* fromQuery = Build(u"INSERT INTO T (B, A) SELECT K, V FROM S")->GetAsInsert();
        // The value is that of the most recent open. S is opened after T, so a 0 here shows that
        // the write mode of the target is not carried over to the source.
        EXPECT_EQ(0, RowIds().m_lastOpenType) << "the source's tables are opened for reading";
        EXPECT_FALSE(fromQuery->GetLeftOperand()->IsMarkedForUpdate());
        EXPECT_FALSE(fromQuery->GetLeftOperand()->IsMarkedForDelete());
        // The list keeps the order of the statement, B before A, because the values are matched to
        // it by position.
        ASSERT_EQ(2u, fromQuery->GetInsertColumnList()->GetChildCount());
        EXPECT_EQ("B", ColumnName(fromQuery->GetInsertColumnList()->GetChild(0)));

        Params parameters;
        // C is a column of T, so this would succeed if the target were in scope for the values.
        // The next case shows the same for a query source, and the last tries a column of S in the
        // target's list.
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"INSERT INTO T (A) VALUES (C)", &parameters));
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"INSERT INTO T (A) SELECT B FROM S"));
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"INSERT INTO T (K) VALUES (1)")) << "the list names target columns";
    }

    TEST_F(DmlBuilderTest, InsertChecksCountsDuplicatesAndTypes)
    {
        struct Case
        {
            const char16_t* sql;
            std::string key;
            Params parameters;
        };
        // The parameters are the number of values and then the number of columns. Without a column
        // list all four columns of T count, so SELECT K, V gives 2 and 4. Several rows of the
        // right width are accepted.
        const std::vector<Case> cases = {
            {u"INSERT INTO T (A, B) SELECT K FROM S", "InvalidNumberInsertValues", {"1", "2"}},
            {u"INSERT INTO T SELECT K, V FROM S", "InvalidNumberInsertValues", {"2", "4"}},
            {u"INSERT INTO T VALUES (1, 2)", "InvalidNumberInsertValues", {"2", "4"}},
            {u"INSERT INTO T (A, B) VALUES (1, 2, 3)", "InvalidNumberInsertValues", {"3", "2"}},
            {u"INSERT INTO T (A, A) VALUES (1, 2)", "DuplicateInsertColumn", {"A"}},
            {u"INSERT INTO T (A, B) VALUES (1, 2), (3, 4)", "no error", {}},
        };
        for (const Case& c : cases)
        {
            Params parameters;
            EXPECT_EQ(c.key, ErrorOf(c.sql, &parameters)) << Narrow(quarn_wstring(c.sql));
            if (!c.parameters.empty())
            {
                EXPECT_EQ(c.parameters, parameters) << Narrow(quarn_wstring(c.sql));
            }
        }
    }

    TEST_F(DmlBuilderTest, MergeResolvesAssignedColumnsInTheTargetAndValuesInBoth)
    {
        AEMerge* merge = Build(u"MERGE INTO T USING S ON T.A = S.K WHEN MATCHED THEN UPDATE SET B = S.V")->GetAsMerge();
        ASSERT_EQ(1u, merge->GetSetClauses()->GetChildCount());
        // The assigned column belongs to T and the value to S, which shows the two scopes at work
        // in a single clause.
        EXPECT_EQ("T", TableOf(merge->GetSetClauses()->GetClause(0)->GetColumn()));
        EXPECT_EQ("S", TableOf(merge->GetSetClauses()->GetClause(0)->GetValue()));
        EXPECT_EQ(0u, merge->GetInsertColumns()->GetChildCount());
        EXPECT_EQ(0u, merge->GetInsertValues()->GetChildCount());
        // With an UPDATE action alone there are five children and the value list, though empty, is
        // at index 4. An INSERT action with a column list makes it six: the columns take index 4
        // and the values move to 5. Code that goes by position must allow for this shift.
        EXPECT_EQ(5u, merge->GetChildCount());
        EXPECT_EQ(merge->GetInsertValues(), merge->GetChild(4));
        EXPECT_EQ("InvalidArgument", KeyOf([&] { merge->GetChild(5); }));
        EXPECT_TRUE(merge->GetTarget()->IsMarkedForUpdate());
        // Unlike UPDATE, which records just its assigned columns, MERGE marks all four columns of
        // T although SET names B alone.
        EXPECT_EQ((std::set<quarn_uint16>{0, 1, 2, 3}), Updated(merge->GetTarget())) << "every column, whatever SET names";
        EXPECT_EQ(0, merge->GetExecutedSQLInfo().m_statementCode);
        AutoPtr<AEMerge> copy(merge->Clone());
        // The assigned columns of the copy must point at the copy's own target, or they would
        // dangle once the original is gone.
        EXPECT_EQ(copy->GetTarget(), copy->GetSetClauses()->GetClause(0)->GetColumn()->GetNamedRelationalExpr());
        EXPECT_EQ(5u, copy->GetChildCount());

        Params parameters;
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"MERGE INTO T USING S ON T.A = S.K WHEN MATCHED THEN UPDATE SET V = 1", &parameters))
            << "the target scope does not know the source";
        EXPECT_EQ("no error", ErrorOf(u"MERGE INTO T X USING S ON X.A = S.K WHEN MATCHED THEN UPDATE SET B = X.C"))
            << "the correlation name is known to both scopes";
    }

    TEST_F(DmlBuilderTest, MergeInsertActionChecksItsValues)
    {
        AEMerge* merge =
            Build(u"MERGE INTO T USING S ON T.A = S.K WHEN NOT MATCHED THEN INSERT (A, B) VALUES (S.K, S.V)")->GetAsMerge();
        EXPECT_EQ(0u, merge->GetSetClauses()->GetChildCount());
        ASSERT_EQ(6u, merge->GetChildCount());
        EXPECT_EQ(merge->GetInsertColumns(), merge->GetChild(4));
        EXPECT_EQ(merge->GetInsertValues(), merge->GetChild(5));
        EXPECT_EQ("InvalidArgument", KeyOf([&] { merge->GetChild(6); }));

        struct Case
        {
            const char16_t* action;
            std::string key;
            Params parameters;
        };
        // A bare target column is refused as a value under its qualified name, while the same
        // column inside T.C + 1 builds. When several columns repeat, the last repetition is
        // reported: in (A, B, C, A, B) both A and B occur twice and the answer is B, while (A, B,
        // A) gives A.
        const std::vector<Case> cases = {
            {u"INSERT (A, B) VALUES (S.K, T.C)", "ColumnNotFound", {"T.C"}},
            {u"INSERT (A, B) VALUES (S.K, T.C + 1)", "no error", {}},
            {u"INSERT VALUES (1, 2)", "InvalidNumberInsertValues", {"2", "4"}},
            {u"INSERT (A, B) VALUES (1, 2, 3)", "InvalidNumberInsertValues", {"3", "2"}},
            {u"INSERT (A, B, C, A, B) VALUES (1, 2, 3, 4, 5)", "DuplicateInsertColumn", {"B"}},
            {u"INSERT (A, B, A) VALUES (1, 2, 3)", "DuplicateInsertColumn", {"A"}},
            {u"INSERT (A, B, A, B) VALUES (1, 2, 3, 4)", "DuplicateInsertColumn", {"B"}},
            {u"INSERT (K) VALUES (1)", "ColumnNotFound", {}},
            {u"INSERT VALUES (S.K, S.V, 1, DEFAULT)", "no error", {}},
        };
        for (const Case& c : cases)
        {
            // Each case supplies the action alone, and the prefix keeps target, source and
            // condition the same, so differences in the result come from the action.
            const std::u16string sql = std::u16string(u"MERGE INTO T USING S ON T.A = S.K WHEN NOT MATCHED THEN ") + c.action;
            Params parameters;
            EXPECT_EQ(c.key, ErrorOf(sql.c_str(), &parameters)) << Narrow(quarn_wstring(c.action));
            if (!c.parameters.empty())
            {
                EXPECT_EQ(c.parameters, parameters) << Narrow(quarn_wstring(c.action));
            }
        }
    }

    TEST_F(DmlBuilderTest, MergeRetypesLiteralsAndDefaultsAndChecksOtherValuesTypes)
    {
        Engine().m_tables["SRC"] = MakeTypedTable(u"SRC", {{u"ID", NewColumnType(TYPE_INTEGER)}, {u"TXT", NewColumnType(TYPE_VARCHAR)}});
        AEMerge* merge = Build(u"MERGE INTO TY USING SRC ON TY.N = SRC.ID WHEN NOT MATCHED THEN INSERT (DEC, N, VC) "
                               u"VALUES (5, DEFAULT, SRC.TXT)")
                             ->GetAsMerge();
        AEValueList* values = merge->GetInsertValues();
        // The values are matched by the position in the INSERT list, not in the table: 5 goes to
        // DEC, which is listed first although it is the second column of TY, and DEFAULT takes the
        // metadata of N.
        EXPECT_EQ(TYPE_DECIMAL, values->GetChild(0)->GetAsValueExpr()->GetMetadata()->GetSqlType());
        EXPECT_EQ(merge->GetInsertColumns()->GetChild(1)->GetAsValueExpr()->GetMetadata(),
                  values->GetChild(1)->GetAsValueExpr()->GetMetadata());

        // A conversions table that refuses character to integer.
        class NoCharToInteger : public DSIExtSupportedConversions
        {
        public:
            // Refuses just VARCHAR to INTEGER, so the error below can only come from a text value
            // meeting an integer column.
            bool IsSupportedConversion(quarn_int16 in_source, quarn_int16 in_target) override
            {
                return !((TYPE_VARCHAR == in_source) && (TYPE_INTEGER == in_target));
            }
        } conversions;
        // Left empty on purpose for the node below: the values are then matched with the target's
        // own columns in order, so the text meets K, the first column of S, and the number meets
        // V.
        AutoPtr<AEValueList> columns(new AEValueList());
        AutoPtr<AEValueList> inserted(new AEValueList());
        // Clones, because the originals belong to the merge statement built above and must not get
        // a second owner.
        SharedPtr<AEValueExpr> text(merge->GetInsertValues()->GetChild(2)->GetAsValueExpr()->Clone());
        SharedPtr<AEValueExpr> two(merge->GetInsertValues()->GetChild(0)->GetAsValueExpr()->Clone());
        inserted->AddNode(text);
        inserted->AddNode(two);
        Params parameters;
        EXPECT_EQ("IncompatibleInsertType", KeyOf(
                                                [&] {
                                                    // The node is made by hand, since this is how the
                                                    // test passes in its own conversions table. The
                                                    // lambda moves both lists into the constructor, so
                                                    // it can run once only.
                                                    AEMerge node(AutoPtr<AETable>(new AETable(RowIds().m_tables["S"])),
                                                                 AutoPtr<AERelationalExpr>(new AETable(RowIds().m_tables["SRC"])),
                                                                 AutoPtr<AEBooleanExpr>(new AEBooleanTrue()),
                                                                 AutoPtr<AESetClauseList>(new AESetClauseList()),
                                                                 std::move(columns), std::move(inserted), &conversions);
                                                },
                                                &parameters));
        EXPECT_EQ((Params{"SQL_INTEGER", "SQL_VARCHAR"}), parameters) << "the column's type first";
    }

    TEST_F(DmlBuilderTest, AMergeNodeWithoutAnyActionIsRefused)
    {
        DSIExtSupportedConversions conversions;
        // All three lists, SET clauses, insert columns and insert values, are empty, which leaves
        // the node with nothing to do. The constructor itself refuses this, so no such node can
        // exist.
        EXPECT_EQ("NoMergeOperationSpecified", KeyOf([&] {
                      AEMerge node(AutoPtr<AETable>(new AETable(RowIds().m_tables["T"])),
                                   AutoPtr<AERelationalExpr>(new AETable(RowIds().m_tables["S"])),
                                   AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), AutoPtr<AESetClauseList>(new AESetClauseList()),
                                   AutoPtr<AEValueList>(new AEValueList()), AutoPtr<AEValueList>(new AEValueList()), &conversions);
                  }));
    }

    class ReturnEscapeTest : public DmlBuilderTest
    {
    protected:
        // Has to be called before the escape is built: an unreported escape is already refused by
        // the parser.
        void SetMask(quarn_uint32 in_mask)
        {
            SetConnection(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE, AttributeData::MakeNewUInt32AttributeData(in_mask));
        }

        // Works on the statement that wraps a return escape, not on the DELETE, UPDATE or INSERT
        // inside it. The names come in the order of the escape, repeats included.
        std::vector<std::string> Returned(AEStatement* in_statement)
        {
            std::vector<std::string> names;
            AEValueList* columns = in_statement->GetAsModifiedRows()->GetColumns();
            for (quarn_uint32 i = 0; i < columns->GetChildCount(); ++i)
            {
                names.push_back(ColumnName(columns->GetChild(i)));
            }
            return names;
        }
    };

    TEST_F(ReturnEscapeTest, AnyColumnMayBeReturnedWithoutAskingForRowIdentifiers)
    {
        SetMask(DSI::DSI_RC_DELETE_ANY | DSI::DSI_RC_UPDATE_ANY | DSI::DSI_RC_INSERT_SINGLE_ANY |
                DSI::DSI_RC_INSERT_SELECT_ROWID);
        AEStatement* deleted = Build(u"{RETURN B, A FROM 'DELETE FROM T WHERE A = 1'}");
        ASSERT_EQ(AE_NT_STMT_MODIFIEDROWS, deleted->GetNodeType());
        EXPECT_EQ((std::vector<std::string>{"B", "A"}), Returned(deleted));
        EXPECT_EQ(AE_NT_STMT_SEARCHEDDELETE, deleted->GetAsModifiedRows()->GetStatement()->GetNodeType());
        // Child 1 of the wrapper is the modifying statement itself.
        EXPECT_EQ(AE_NT_STMT_SEARCHEDUPDATE, Build(u"{RETURN C FROM 'UPDATE T SET A = 1'}")->GetChild(1)->GetNodeType());
        // One ANY mask of INSERT serves every form, a query source included;
        // its names are the target's, not the query's.
        AEStatement* inserted = Build(u"{RETURN D FROM 'INSERT INTO T (A, B) SELECT K, V FROM S'}");
        EXPECT_EQ((std::vector<std::string>{"D"}), Returned(inserted));
        // K is visible in the query but is not a column of T, so it cannot be returned from the
        // inserted rows.
        EXPECT_EQ("ColumnNotFound", ErrorOf(u"{RETURN K FROM 'INSERT INTO T (A, B) SELECT K, V FROM S'}"));
        // The row identifiers are not asked for when any column may be returned, which saves a
        // metadata request per statement.
        EXPECT_EQ(0, RowIds().m_requests);
    }

    TEST_F(ReturnEscapeTest, RowIdentifierMasksRejectOtherColumnsInNameOrder)
    {
        SetMask(DSI::DSI_RC_DELETE_ROWID | DSI::DSI_RC_UPDATE_ROWID | DSI::DSI_RC_INSERT_MULTIPLE_ROWID);
        // Makes A the sole row identifier of every table, as this engine gives the same answer for
        // each.
        RowIds().m_rowId = {u"A"};
        EXPECT_EQ("no error", ErrorOf(u"{RETURN A, A FROM 'DELETE FROM T'}")) << "a name listed twice counts once";
        ASSERT_EQ(1, RowIds().m_requests);
        EXPECT_EQ(DSI::DSI_MDT_SPECIAL_COLUMNS, RowIds().m_tableId);
        // The table name is restriction 3, counted from 0, among six. It is sent with the escape
        // and quote characters and marked as an identifier.
        ASSERT_EQ(6u, RowIds().m_restrictions.size());
        EXPECT_EQ("T", Narrow(RowIds().m_restrictions[3].GetWStringValue())) << "the target's own name";
        EXPECT_EQ("\\", RowIds().m_escape);
        EXPECT_EQ("\"", RowIds().m_quote);
        EXPECT_TRUE(RowIds().m_filterAsIdentifier);

        struct Case
        {
            const char16_t* sql;
            std::string rejected;
        };
        // Just the columns outside the row identifier are listed, so A is missing from the first
        // answer. Several are joined in name order: D, C in the escape becomes "C, D" in the
        // error.
        const std::vector<Case> cases = {
            {u"{RETURN A, B FROM 'DELETE FROM T'}", "B"},
            {u"{RETURN D, C FROM 'UPDATE T SET A = 1'}", "C, D"},
            {u"{RETURN C FROM 'INSERT INTO T VALUES (1, 2, 3, 4)'}", "C"},
        };
        for (const Case& c : cases)
        {
            Params parameters;
            EXPECT_EQ("RECInvalidColumns", ErrorOf(c.sql, &parameters)) << Narrow(quarn_wstring(c.sql));
            EXPECT_EQ(Params{c.rejected}, parameters) << Narrow(quarn_wstring(c.sql));
        }
        // Empties the list on the same engine. The next request returns no rows, and then even A,
        // accepted a moment ago, is rejected.
        RowIds().m_rowId.clear();
        Params parameters;
        EXPECT_EQ("RECInvalidColumns", ErrorOf(u"{RETURN A FROM 'DELETE FROM T'}", &parameters)) << "no row identifier at all";
        EXPECT_EQ(Params{"A"}, parameters);
    }

    TEST_F(ReturnEscapeTest, TheParserRefusesEscapesTheDataSourceDoesNotReport)
    {
        // With no bit set, each statement is refused under a key of its own kind, although T and
        // its columns exist and the connection is writable.
        SetMask(0);
        EXPECT_EQ("RECDeleteNotSupported", ErrorOf(u"{RETURN A FROM 'DELETE FROM T'}"));
        EXPECT_EQ("RECUpdateNotSupported", ErrorOf(u"{RETURN A FROM 'UPDATE T SET A = 1'}"));
    }
}
