// DDL statements built from SQL text: the order of the read-only and support
// checks, table names and existence, column definitions as the column
// factory receives them, duplicate columns under the case rules, table
// constraints, CREATE TABLE AS SELECT names, and index columns and orders.
#include "AEBuilderTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <functional>
#include <string>

namespace DdlBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // Keeps one CreateColumn call in narrow strings, so that a failed comparison prints readable
    // text. The catalog and schema arguments are not kept, so a test that cares about them must
    // read the table specification instead.
    struct DdlFactoryCall
    {
        std::string m_table;
        std::string m_column;
        std::string m_type;
        std::vector<std::string> m_parameters;
        // Starts at -1, which is none of the ODBC nullability codes (0 no nulls, 1 nullable, 2
        // unknown), so a record that was not filled in cannot pass for a real answer.
        quarn_int32 m_nullable = -1;
    };

    /// Knows INTEGER, VARCHAR, DECIMAL and SQL_INTERVAL_DAY_TO_SECOND in any
    /// letter case; records every call.
    class RecordingFactory : public DSIExtColumnFactory
    {
    public:
        // The list is borrowed, not owned: it is the m_calls member of DdlEngine, handed down
        // through RecordingServices, and it must outlive this factory.
        RecordingFactory(DSIExtDataSource* in_engine, std::vector<DdlFactoryCall>* out_calls)
            : DSIExtColumnFactory(in_engine), m_calls(out_calls)
        {
        }

        AutoPtr<DSI::DSIResultSetColumn> CreateColumn(const quarn_wstring&, const quarn_wstring&, const quarn_wstring& in_table,
                                                      const quarn_wstring& in_column, const quarn_wstring& in_typeName,
                                                      const std::vector<quarn_wstring>& in_typeParameters,
                                                      quarn_int32 in_nullable) override
        {
            // The call is recorded before the type name is checked, so a refused type leaves a
            // record too. An empty list therefore means that the factory was not reached at all,
            // which the tests for early refusals rely on.
            DdlFactoryCall call{Narrow(in_table), Narrow(in_column), Narrow(in_typeName), {}, in_nullable};
            for (const quarn_wstring& parameter : in_typeParameters)
            {
                call.m_parameters.push_back(Narrow(parameter));
            }
            m_calls->push_back(call);
            // The type is matched on an upper-case copy, while the record above and the error
            // below keep the spelling of the statement. For example "integer" is accepted as
            // INTEGER but recorded as "integer".
            quarn_wstring upper(in_typeName);
            upper.ToUpper();
            const std::string type = Narrow(upper);
            if ((type != "INTEGER") && (type != "VARCHAR") && (type != "DECIMAL") && (type != "SQL_INTERVAL_DAY_TO_SECOND"))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE_SPECIFIED,
                                             Support::LocalizableStringVecBuilder(1).AddParameter(in_typeName).GetParameters()));
            }
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = in_column;
            metadata->m_label = in_column;
            metadata->m_unnamed = false;
            metadata->m_nullable = in_nullable;
            // Every accepted column becomes SQL type 4 (INTEGER), whatever type was asked for:
            // VARCHAR(10) gives an integer column as well. Tests must therefore check types
            // through the recorded call and not through the finished column.
            AutoPtr<Support::SqlTypeMetadata> sqlType(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(4));
            return AutoPtr<DSI::DSIResultSetColumn>(new DSI::DSIResultSetColumn(std::move(sqlType), std::move(metadata)));
        }

    private:
        std::vector<DdlFactoryCall>* m_calls;
    };

    // Puts the recording factory in the place of the normal one by assigning the inherited
    // m_columnFactory. It does nothing with the list itself except pass the pointer on.
    class RecordingServices : public DSIExtEngineServices
    {
    public:
        RecordingServices(DSI::IConnection* in_connection, std::vector<DdlFactoryCall>* out_calls)
            : DSIExtEngineServices(in_connection), m_calls(out_calls)
        {
        }

        using DSIExtEngineServices::CreateColumnFactory;
        // An override hides the base's other functions of the same name from lookup. The
        // using-declaration above keeps them visible beside this one.
        void CreateColumnFactory(DSIExtDataSource* in_dataEngine) override
        {
            m_columnFactory = Quarn::Support::MakeAutoPtr<RecordingFactory>(in_dataEngine, m_calls);
        }

    private:
        std::vector<DdlFactoryCall>* m_calls;
    };

    /// A table that carries an index list, as the index statements need.
    class IndexableTable : public DSIExtSimpleResultSet
    {
    public:
        // Gives each column SQL type 4 and this table's name, with equal name and label. The
        // constructor body reads m_name, which is already set by then because the initializer list
        // runs first.
        IndexableTable(const std::vector<std::u16string>& in_columnNames, const char16_t* in_name)
            : m_columns(true), m_name(in_name)
        {
            for (const std::u16string& name : in_columnNames)
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(name);
                metadata->m_label = quarn_wstring(name);
                metadata->m_tableName = m_name;
                metadata->m_unnamed = false;
                AutoPtr<Support::SqlTypeMetadata> type(
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(4));
                m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
            }
        }

        void GetCatalogName(quarn_wstring& out_name) override { out_name = quarn_wstring(); }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = quarn_wstring(); }
        void GetTableName(quarn_wstring& out_name) override { out_name = m_name; }
        // Returns null while m_hasColumns is false, which presents a table without a column list.
        // The columns themselves stay in place, so switching the flag back brings them back
        // unchanged.
        DSI::IColumns* GetSelectColumns() override { return m_hasColumns ? &m_columns : nullptr; }
        // The table has no rows: a bulk fetch returns 0 and MoveToNextRow returns false. The
        // statements in these tests are built but not executed, so names and columns are what
        // matters.
        quarn_unsigned_native BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*) override { return 0; }
        void MarkCell(const void*) override {}
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool HasRowCount() override { return false; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetFetchRowsetSize(quarn_unsigned_native) override {}

        // Public so that a test can change it after the table has been handed to the engine,
        // through the pointer that AddIndexableTable returns.
        bool m_hasColumns = true;

    protected:
        void DoCloseCursor() override {}
        void MoveToBeforeFirstRow() override {}
        bool MoveToNextRow() override { return false; }

    private:
        DSI::DSIResultSetColumns m_columns;
        quarn_wstring m_name;
    };

    // The table engine of the DDL tests, which also owns the list of factory calls. Because the
    // list is a member, resetting the engine drops the recorded calls together with the tables.
    class DdlEngine : public TableEngine
    {
    public:
        explicit DdlEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        AutoPtr<DSIExtEngineServices> CreateEngineServices() override
        {
            // The services receive the address of this engine's own list, so a call made deep
            // inside the builder can be read back as Ddl().m_calls.
            return AutoPtr<DSIExtEngineServices>(new RecordingServices(GetStatement()->GetParentConnection(), &m_calls));
        }

        // Stores the table under its narrow name and replaces one that is already there, which is
        // how tests turn the plain t into one with an index list. The returned pointer does not
        // own the table: it is good until the entry is replaced or the engine is reset.
        IndexableTable* AddIndexableTable(const char16_t* in_name, const std::vector<std::u16string>& in_columns)
        {
            auto* table = new IndexableTable(in_columns, in_name);
            m_tables[Narrow(quarn_wstring(in_name))] = SharedPtr<DSIExtResultSet>(table);
            return table;
        }

        std::vector<DdlFactoryCall> m_calls;
    };

    class DdlBuilderTest : public BuilderFixture
    {
    protected:
        /// Writable, with everything the builder asks about supported; each
        /// test takes away what it checks.
        DdlBuilderTest()
        {
            // Access mode 0 is read-write, and "N" says the data source is not read-only. Either
            // property can refuse a statement on its own, so both have to start on the writable
            // side.
            SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
            SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            // 0x1001 joins the CREATE TABLE bit (0x1) with the table constraint bit (0x1000), 1
            // allows DROP TABLE, and 3 joins CREATE INDEX (1) with DROP INDEX (2).
            SetMasks(0x1001, 1, 3);
        }

        /// The data engine's context reads the connection once: a change
        /// starts a new data engine (with only the fake table t).
        void SetMasks(quarn_uint32 in_createTable, quarn_uint32 in_dropTable, quarn_uint32 in_index)
        {
            // The reset also discards tables a test has added and the calls recorded so far. Add
            // tables after this call, and do not keep a table pointer or a reference to m_calls
            // across it.
            m_engine.Reset();
            SetConnection(DSI::DSI_CONN_CREATE_TABLE, AttributeData::MakeNewUInt32AttributeData(in_createTable));
            SetConnection(DSI::DSI_CONN_DROP_TABLE, AttributeData::MakeNewUInt32AttributeData(in_dropTable));
            SetConnection(DSI::DSI_CONN_DDL_INDEX, AttributeData::MakeNewUInt32AttributeData(in_index));
        }

        // Takes the rule for regular names first and the one for quoted names second, as ODBC
        // identifier case codes: 1 upper, 2 lower, 3 sensitive, 4 mixed. Like SetMasks it drops
        // the engine, so the new rules are read by the next one.
        void SetCases(quarn_uint16 in_regular, quarn_uint16 in_quoted)
        {
            m_engine.Reset();
            SetConnection(DSI::DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(in_regular));
            SetConnection(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(in_quoted));
        }

        // Creates the engine on first use, so attributes set before the first call are the ones it
        // sees. The cast holds because the fixture's constructor leaves m_engine empty and this
        // method is what fills it, with a DdlEngine. A test that installs another engine type must
        // not call this.
        DdlEngine& Ddl()
        {
            if (!m_engine)
            {
                m_engine = Quarn::Support::MakeAutoPtr<DdlEngine>(&m_statement);
                m_engine->AddTable(u"t", {u"a", u"b"});
            }
            return static_cast<DdlEngine&>(*m_engine);
        }

        // The builder lives for this call alone, while the returned statement belongs to the
        // caller. Building does not create or drop anything in the engine, so the same text can be
        // built repeatedly.
        AutoPtr<AEStatement> Build(const char16_t* in_sql)
        {
            PSParseNode* statement = Parse(in_sql);
            AEStatementBuilder builder(&Ddl());
            return builder.Build(statement);
        }

        /// The error key of building the text, its parameters in m_parameters.
        std::string BuildKey(const char16_t* in_sql)
        {
            // The built statement is thrown away at once, since just the outcome counts here. A
            // build that does not throw gives the text "no error", which tests compare like a key.
            return KeyOf([&] { Build(in_sql); }, &m_parameters);
        }

        // Filled by BuildKey and shared by its calls, so a test must compare it right after the
        // call it belongs to and before the next one.
        std::vector<std::string> m_parameters;
    };

    // Lists the names by position from 0, so comparing the result checks the column order as well.
    // The argument must not be null, which GetSelectColumns can return for a table without
    // columns.
    std::vector<std::string> DdlColumnNames(DSI::IColumns* in_columns)
    {
        std::vector<std::string> names;
        for (quarn_uint16 i = 0; i < in_columns->GetColumnCount(); ++i)
        {
            quarn_wstring name;
            in_columns->GetColumn(i)->GetName(name);
            names.push_back(Narrow(name));
        }
        return names;
    }

    std::vector<std::string> DdlNarrowed(const std::vector<quarn_wstring>& in_names)
    {
        std::vector<std::string> names;
        for (const quarn_wstring& name : in_names)
        {
            names.push_back(Narrow(name));
        }
        return names;
    }

    // One statement with the error key and parameters expected from it. Where a table of cases
    // holds entries without parameters, the loop must skip the comparison, as the CREATE TABLE AS
    // SELECT test does.
    struct DdlCase
    {
        const char16_t* m_sql;
        const char* m_key;
        std::vector<std::string> m_parameters;
    };

    // Here n does not exist and t does, so no existence check can be the reason for a refusal. The
    // order matters: the read-only test pairs the entries by index with a list of keywords, so a
    // new statement needs its word at the same position.
    const char16_t* const EVERY_DDL_STATEMENT[] = {
        u"CREATE TABLE n (a INTEGER)", u"CREATE TABLE n AS SELECT a FROM t", u"DROP TABLE t",
        u"CREATE INDEX i ON t (a)", u"DROP INDEX i ON t"};
}

using namespace DdlBuilderTests;

TEST_F(DdlBuilderTest, AReadOnlyConnectionRefusesEveryDdlStatementBeforeItsSupportCheck)
{
    // No DDL supported at all: a read-only connection must still answer with
    // its own refusal, never with an unsupported-statement error that a
    // fallback mode would pass on to the data source.
    SetMasks(0, 0, 0);
    // This has to come before the first Ddl() call. SetMasks has just dropped the engine, so the
    // one created by the first BuildKey below sees the read-only mode.
    SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(1));
    // The refusal names the first keyword alone, so CREATE stands for CREATE TABLE, CREATE TABLE
    // AS SELECT and CREATE INDEX alike.
    const char* words[] = {"CREATE", "CREATE", "DROP", "CREATE", "DROP"};
    for (size_t i = 0; i < std::size(EVERY_DDL_STATEMENT); ++i)
    {
        EXPECT_EQ("InvalidOpDriverReadOnly", BuildKey(EVERY_DDL_STATEMENT[i])) << Narrow(quarn_wstring(EVERY_DDL_STATEMENT[i]));
        EXPECT_EQ(std::vector<std::string>{words[i]}, m_parameters);
    }
    // The engine is not reset inside the loop, so this one check covers all five builds: none of
    // them got as far as making a column.
    EXPECT_TRUE(Ddl().m_calls.empty());
}

TEST_F(DdlBuilderTest, ADataSourceMarkedReadOnlyRefusesAsWell)
{
    // The access mode remains read-write from the constructor, so the "Y" set next is the only
    // reason for the refusal. With all masks at 0, a wrong order of checks would show up as a
    // not-supported key.
    SetMasks(0, 0, 0);
    SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
    for (const char16_t* sql : EVERY_DDL_STATEMENT)
    {
        EXPECT_EQ("InvalidOpDriverReadOnly", BuildKey(sql)) << Narrow(quarn_wstring(sql));
    }
}

TEST_F(DdlBuilderTest, OnAWritableConnectionTheSupportBitsDecide)
{
    // The driver's own answers: tables and constraints, DROP TABLE, no index
    // statements.
    SetMasks(0x1001, 1, 0);
    EXPECT_EQ("CreateIndexNotSupported", BuildKey(u"CREATE INDEX i ON t (a)"));
    EXPECT_EQ("DropIndexNotSupported", BuildKey(u"DROP INDEX i ON t"));
    EXPECT_EQ("no error", BuildKey(u"DROP TABLE t"));
}

TEST_F(DdlBuilderTest, EachStatementReadsOnlyItsOwnBit)
{
    struct MaskCase
    {
        quarn_uint32 m_createTable, m_dropTable, m_index;
        const char16_t* m_sql;
        const char* m_key;
    };
    // The first case has the constraint bit without the table bit and is refused. The second shows
    // that CREATE TABLE AS SELECT does not depend on the mask. DROP TABLE missing answers with the
    // support error rather than TableOrViewNotFound, so the bit is tested before the table is
    // looked up. In the index mask, 1 allows CREATE and 2 allows DROP.
    const MaskCase cases[] = {
        {0x1000, 1, 3, u"CREATE TABLE n (a INTEGER)", "CreateTableNotSupported"},
        {0, 1, 3, u"CREATE TABLE n AS SELECT a FROM t", "no error"},
        {0x1001, 0, 3, u"DROP TABLE t", "DropTableNotSupported"},
        {0x1001, 0, 3, u"DROP TABLE missing", "DropTableNotSupported"},
        {0x1001, 1, 2, u"CREATE INDEX i ON t (a)", "CreateIndexNotSupported"},
        {0x1001, 1, 2, u"DROP INDEX i ON t", "no error"},
        {0x1001, 1, 1, u"CREATE INDEX i ON t (a)", "no error"},
        {0x1001, 1, 1, u"DROP INDEX i ON t", "DropIndexNotSupported"},
    };
    for (const MaskCase& c : cases)
    {
        SetMasks(c.m_createTable, c.m_dropTable, c.m_index);
        // The plain t would be refused with the same not-supported keys for want of an index list,
        // and that would hide the effect of the mask. This has to follow SetMasks, which discards
        // the tables.
        Ddl().AddIndexableTable(u"t", {u"a", u"b"});
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql)) << " masks " << c.m_createTable << "/"
                                            << c.m_dropTable << "/" << c.m_index;
    }
}

TEST_F(DdlBuilderTest, ColumnDefinitionsReachTheFactoryAsWritten)
{
    AutoPtr<AEStatement> statement = Build(
        u"CREATE TABLE n (a VARCHAR(10) NOT NULL, b integer, c DECIMAL(10,2) NULL, d INTERVAL DAY(3) TO SECOND(4) NOT NULL)");
    ASSERT_EQ(AE_NT_STMT_CREATETABLE, statement->GetNodeType());
    // A reference to the engine's own list. Later builds append to it, and a reset of the engine
    // would leave it dangling.
    const std::vector<DdlFactoryCall>& calls = Ddl().m_calls;
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("n", calls[0].m_table);
    EXPECT_EQ("VARCHAR", calls[0].m_type);
    EXPECT_EQ(std::vector<std::string>{"10"}, calls[0].m_parameters);
    // The three spellings give three codes: NOT NULL is passed as 0, NULL as 1, and a column that
    // says nothing, like b, as 2 (unknown) and not as 1.
    EXPECT_EQ(0, calls[0].m_nullable);
    EXPECT_EQ("integer", calls[1].m_type);
    EXPECT_TRUE(calls[1].m_parameters.empty());
    EXPECT_EQ(2, calls[1].m_nullable);
    EXPECT_EQ((std::vector<std::string>{"10", "2"}), calls[2].m_parameters);
    EXPECT_EQ(1, calls[2].m_nullable);
    // An interval column: its ODBC type name, both precisions, and nullable
    // whatever its constraint says.
    EXPECT_EQ("SQL_INTERVAL_DAY_TO_SECOND", calls[3].m_type);
    // The 3 is the leading precision from DAY(3) and the 4 the fractional seconds precision from
    // SECOND(4), in the order in which they are written.
    EXPECT_EQ((std::vector<std::string>{"3", "4"}), calls[3].m_parameters);
    EXPECT_EQ(1, calls[3].m_nullable);

    TableSpecification* tableSpec = statement->GetAsCreateTable()->GetTableSpecification().Get();
    EXPECT_EQ("n", Narrow(tableSpec->GetName()));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), DdlColumnNames(tableSpec->GetColumns()));
    EXPECT_TRUE(tableSpec->GetConstraints().empty());

    EXPECT_EQ("InvalidSqlDataTypeSpecified", BuildKey(u"CREATE TABLE n (a BOGUS)"));
    EXPECT_EQ(std::vector<std::string>{"BOGUS"}, m_parameters);
}

TEST_F(DdlBuilderTest, ExistingAndMissingTables)
{
    // The index case names a column that cannot exist either, yet the missing table is reported,
    // so the table is opened before its columns are resolved. In the second case t is both target
    // and source, and it is the existing target that is refused.
    const DdlCase cases[] = {
        {u"CREATE TABLE t (a INTEGER)", "TableOrViewAlreadyExists", {"t"}},
        {u"CREATE TABLE t AS SELECT a FROM t", "TableOrViewAlreadyExists", {"t"}},
        {u"DROP TABLE missing", "TableOrViewNotFound", {"missing"}},
        {u"CREATE INDEX i ON missing (nothing)", "TableOrViewNotFound", {"missing"}},
        {u"DROP INDEX i ON missing", "TableOrViewNotFound", {"missing"}},
    };
    for (const DdlCase& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        EXPECT_EQ(c.m_parameters, m_parameters) << Narrow(quarn_wstring(c.m_sql));
    }
    // An existing table is refused before any column is made.
    EXPECT_TRUE(Ddl().m_calls.empty());

    AutoPtr<AEStatement> drop = Build(u"DROP TABLE t");
    ASSERT_EQ(AE_NT_STMT_DROPTABLE, drop->GetNodeType());
    EXPECT_EQ("t", Narrow(drop->GetAsDropTable()->GetTableName()));
}

TEST_F(DdlBuilderTest, DuplicateColumnsFollowTheCaseRuleOfTheLaterName)
{
    // The parameter is the later spelling, "A", and not the "a" it collides with.
    EXPECT_EQ("NonUniqueColRef", BuildKey(u"CREATE TABLE n (a INTEGER, A INTEGER)"));
    EXPECT_EQ(std::vector<std::string>{"A"}, m_parameters);
    // Every column is checked before constraints are looked at.
    SetMasks(0x1, 1, 3);
    // The text has two faults, the repeated column and a primary key that the mask 0x1 does not
    // allow. The duplicate is the one reported. The next statement has the key alone and gets the
    // constraint error.
    EXPECT_EQ("NonUniqueColRef", BuildKey(u"CREATE TABLE n (a INTEGER, a INTEGER, PRIMARY KEY (a))"));
    EXPECT_EQ("TableConstraintNotSupported", BuildKey(u"CREATE TABLE n (a INTEGER, b INTEGER, PRIMARY KEY (a))"));

    // The connection's own rules: regular names mixed (insensitive here),
    // quoted names sensitive.
    SetMasks(0x1001, 1, 3);
    EXPECT_EQ("no error", BuildKey(u"CREATE TABLE n (\"a\" INTEGER, \"A\" INTEGER)"));
    // Turns the two rules round: 3 makes regular names case-sensitive and 4 makes quoted names
    // insensitive. The same pairs of names therefore give the opposite answers.
    SetCases(3, 4);
    EXPECT_EQ("no error", BuildKey(u"CREATE TABLE n (a INTEGER, A INTEGER)"));
    EXPECT_EQ("NonUniqueColRef", BuildKey(u"CREATE TABLE n (\"a\" INTEGER, \"A\" INTEGER)"));
}

/// CREATE TABLE n (c0 INTEGER, ..., c<n-1> INTEGER<in_tail>).
std::u16string WideTable(int in_columns, const std::string& in_tail)
{
    // The tail has to bring its own comma, because nothing is added between it and the last
    // column. With 2 columns and ", UNIQUE (c0)" the text is CREATE TABLE n (c0 INTEGER, c1
    // INTEGER, UNIQUE (c0)).
    std::string sql = "CREATE TABLE n (";
    for (int i = 0; i < in_columns; ++i)
    {
        sql += ((0 == i) ? "c" : ", c") + std::to_string(i) + " INTEGER";
    }
    sql += in_tail + ")";
    // Widens one char at a time, which is right for ASCII text and nothing else. A tail with other
    // characters would be garbled.
    return std::u16string(sql.begin(), sql.end());
}

TEST_F(DdlBuilderTest, ATableHasAtMostTheColumnsAResultCounts)
{
    // Refused as a statement error before any column is made, at the limit
    // of a select list (a wider table could not be read whole), whatever
    // the connection reports above it.
    for (const int columns : {32768, 65536, 65537})
    {
        // The engine is kept between the rounds, so the list is emptied to make the check below
        // speak for this width alone.
        Ddl().m_calls.clear();
        EXPECT_EQ("MaxColumnsInTableExceeded", BuildKey(WideTable(columns, "").c_str())) << columns;
        EXPECT_EQ(std::vector<std::string>{"32767"}, m_parameters);
        EXPECT_TRUE(Ddl().m_calls.empty()) << columns;
    }
    // At the limit the table builds, its key found among the last columns.
    AutoPtr<AEStatement> widest = Build(WideTable(32767, ", PRIMARY KEY (c32766, C0)").c_str());
    ASSERT_EQ(AE_NT_STMT_CREATETABLE, widest->GetNodeType());
    const auto& constraints = widest->GetAsCreateTable()->GetTableSpecification()->GetConstraints();
    ASSERT_EQ(1u, constraints.size());
    // The last column, c32766, has index 32766. C0 finds c0 at index 0 because regular names
    // ignore case under the rules in force here.
    EXPECT_EQ((std::vector<quarn_uint16>{32766, 0}), constraints[0]->GetAsPrimaryKeyConstraint()->GetColumns());

    // A smaller limit of the connection holds.
    m_engine.Reset();
    // The engine has to be reset first, since its context has already read the connection. Then
    // 100 columns pass and 101 are refused, with the smaller limit as the parameter.
    SetConnection(DSI::DSI_CONN_MAX_COLUMNS_IN_TABLE, AttributeData::MakeNewUInt16AttributeData(100));
    EXPECT_EQ("no error", BuildKey(WideTable(100, "").c_str()));
    EXPECT_EQ("MaxColumnsInTableExceeded", BuildKey(WideTable(101, "").c_str()));
    EXPECT_EQ(std::vector<std::string>{"100"}, m_parameters);
}

TEST_F(DdlBuilderTest, NamesOfALongListAreCheckedAgainstEveryEarlierOne)
{
    // The first case needs case folding beyond ASCII: the two accented names differ in the case of
    // all three letters and still collide. The later spelling is reported, here as UTF-8 bytes. In
    // the second case B repeats b with a between them, and the name given is b.
    const DdlCase cases[] = {
        {u"CREATE TABLE n (a INTEGER, b INTEGER, \u00c9t\u00e9 INTEGER, \u00e9T\u00c9 INTEGER)", "NonUniqueColRef",
         {"\xc3\xa9T\xc3\x89"}},
        {u"CREATE TABLE n (a INTEGER, b INTEGER, PRIMARY KEY (b, a, B))", "DuplicatedColumnName", {"b", "the PRIMARY KEY"}},
    };
    for (const DdlCase& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        EXPECT_EQ(c.m_parameters, m_parameters);
    }
    // The repeated name stands at the end and its match, c2500, in the middle of 5000 columns, so
    // comparing neighbours or the ends of the list would miss it. The last column is c4999, which
    // makes c5000 in the key below the first name that does not exist.
    const std::u16string repeated = WideTable(5000, ", C2500 INTEGER");
    EXPECT_EQ("NonUniqueColRef", BuildKey(repeated.c_str()));
    EXPECT_EQ(std::vector<std::string>{"C2500"}, m_parameters);
    EXPECT_EQ("ColumnNotFound", BuildKey(WideTable(5000, ", PRIMARY KEY (c5000)").c_str()));
}

TEST_F(DdlBuilderTest, TableConstraintsResolveTheirColumnsInOrder)
{
    AutoPtr<AEStatement> statement =
        Build(u"CREATE TABLE n (a INTEGER, b INTEGER, c INTEGER, PRIMARY KEY (b, a), UNIQUE (c))");
    const auto& constraints = statement->GetAsCreateTable()->GetTableSpecification()->GetConstraints();
    ASSERT_EQ(2u, constraints.size());
    // The indexes keep the order of the key and are not sorted: b is column 1 and a is column 0,
    // so PRIMARY KEY (b, a) gives 1, 0.
    EXPECT_EQ((std::vector<quarn_uint16>{1, 0}), constraints[0]->GetAsPrimaryKeyConstraint()->GetColumns());
    EXPECT_EQ((std::vector<quarn_uint16>{2}), constraints[1]->GetAsUniqueConstraint()->GetColumns());

    const DdlCase cases[] = {
        {u"CREATE TABLE n (a INTEGER, UNIQUE (a, A))", "DuplicatedColumnName", {"a", "the UNIQUE constraint"}},
        {u"CREATE TABLE n (a INTEGER, PRIMARY KEY (z))", "ColumnNotFound", {"z"}},
        // One primary key, in whichever form: a second names itself and the first.
        {u"CREATE TABLE n (k INTEGER PRIMARY KEY, j INTEGER PRIMARY KEY)", "SecondPrimaryKey",
         {"PRIMARY KEY (j)", "PRIMARY KEY (k)"}},
        {u"CREATE TABLE n (k INTEGER PRIMARY KEY, v INTEGER, PRIMARY KEY (v))", "SecondPrimaryKey",
         {"PRIMARY KEY (v)", "PRIMARY KEY (k)"}},
        {u"CREATE TABLE n (a INTEGER, b INTEGER, c INTEGER, PRIMARY KEY (a, b), UNIQUE (c), PRIMARY KEY (c, b))",
         "SecondPrimaryKey", {"PRIMARY KEY (c, b)", "PRIMARY KEY (a, b)"}},
    };
    for (const DdlCase& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        EXPECT_EQ(c.m_parameters, m_parameters);
    }

    // A quoted name follows the quoted rule, not the regular one.
    EXPECT_EQ("ColumnNotFound", BuildKey(u"CREATE TABLE n (a INTEGER, PRIMARY KEY (\"A\"))"));
    // With regular names now sensitive, A is no longer a second a but an unknown column, so the
    // key changes from DuplicatedColumnName to ColumnNotFound. Quoted "A" now finds a, because 4
    // makes quoted names insensitive.
    SetCases(3, 4);
    EXPECT_EQ("ColumnNotFound", BuildKey(u"CREATE TABLE n (a INTEGER, UNIQUE (a, A))"));
    EXPECT_EQ(std::vector<std::string>{"A"}, m_parameters);
    EXPECT_EQ("no error", BuildKey(u"CREATE TABLE n (a INTEGER, PRIMARY KEY (\"A\"))"));
}

TEST_F(DdlBuilderTest, AKeyInAColumnsDefinitionIsTheTableConstraintOnThatColumn)
{
    // Each form builds the same table: the constraint in the column's place
    // among the others, the nullability kept.
    AutoPtr<AEStatement> statement =
        Build(u"CREATE TABLE n (a INTEGER, b INTEGER NOT NULL PRIMARY KEY, c INTEGER UNIQUE, UNIQUE (a))");
    const auto& constraints = statement->GetAsCreateTable()->GetTableSpecification()->GetConstraints();
    ASSERT_EQ(3u, constraints.size());
    // The constraints follow the text from left to right: the key on b gives index 1, UNIQUE on c
    // gives 2, and the separate UNIQUE (a) comes last with 0.
    EXPECT_EQ((std::vector<quarn_uint16>{1}), constraints[0]->GetAsPrimaryKeyConstraint()->GetColumns());
    EXPECT_EQ((std::vector<quarn_uint16>{2}), constraints[1]->GetAsUniqueConstraint()->GetColumns());
    EXPECT_EQ((std::vector<quarn_uint16>{0}), constraints[2]->GetAsUniqueConstraint()->GetColumns());
    EXPECT_EQ("no error", BuildKey(u"CREATE TABLE n (k INTEGER PRIMARY KEY, v INTEGER)"));
    // A data source without table constraints refuses the key in either form.
    SetMasks(0x1, 1, 3);
    EXPECT_EQ("TableConstraintNotSupported", BuildKey(u"CREATE TABLE n (k INTEGER PRIMARY KEY, v INTEGER)"));
}

TEST_F(DdlBuilderTest, CreateTableAsSelectNamesItsColumns)
{
    AutoPtr<AEStatement> statement = Build(u"CREATE TABLE x (c) AS SELECT 1 FROM t");
    ASSERT_EQ(AE_NT_STMT_CREATETABLEASSELECT, statement->GetNodeType());
    AECreateTableAsSelect* created = statement->GetAsCreateTableAsSelect();
    // The literal 1 has no name of its own, so the list supplies it. Without the list the same
    // query is refused, as the first of the cases below shows.
    EXPECT_EQ(std::vector<std::string>{"c"}, DdlNarrowed(created->GetColumnNames()));
    EXPECT_EQ("x", Narrow(created->GetTableName()));
    EXPECT_EQ(1, created->GetOperand()->GetColumnCount());

    AutoPtr<AEStatement> plain = Build(u"CREATE TABLE x AS SELECT a, b FROM t");
    // Without a list the name list stays empty instead of being filled from the query, so a caller
    // has to take the names from the operand's columns.
    EXPECT_TRUE(plain->GetAsCreateTableAsSelect()->GetColumnNames().empty());

    // In the second case the parameters are the query's column count (1) and then the length of
    // the list (2). The first case has no expected parameters, and the loop leaves them unchecked.
    const DdlCase cases[] = {
        {u"CREATE TABLE x AS SELECT 1 FROM t", "NoColumnNameSpecifiedRelationNameUnknown", {}},
        {u"CREATE TABLE x (a, b) AS SELECT a FROM t", "AsClauseColumnListInvalidNumColumns", {"1", "2"}},
        {u"CREATE TABLE x AS SELECT a, a FROM t", "NonUniqueColRef", {"a"}},
    };
    for (const DdlCase& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        if (!c.m_parameters.empty())
        {
            EXPECT_EQ(c.m_parameters, m_parameters) << Narrow(quarn_wstring(c.m_sql));
        }
    }
    // Mixed case counts as case-sensitive here, in either property.
    const quarn_uint16 rules[][2] = {{4, 4}, {3, 4}, {4, 3}};
    for (const auto& rule : rules)
    {
        SetCases(rule[0], rule[1]);
        EXPECT_EQ("no error", BuildKey(u"CREATE TABLE x (A, a) AS SELECT a, b FROM t")) << rule[0] << "/" << rule[1];
    }
    SetCases(1, 1);
    EXPECT_EQ("NonUniqueColRef", BuildKey(u"CREATE TABLE x (A, a) AS SELECT a, b FROM t"));
    EXPECT_EQ(std::vector<std::string>{"a"}, m_parameters);
}

TEST_F(DdlBuilderTest, CreateIndexResolvesColumnsAndOrdersAgainstTheOpenedTable)
{
    // Replaces the plain t, which has no index list and could not take an index.
    Ddl().AddIndexableTable(u"t", {u"a", u"b"});
    AutoPtr<AEStatement> statement = Build(u"CREATE UNIQUE INDEX i ON t (b DESC, a)");
    ASSERT_EQ(AE_NT_STMT_CREATEINDEX, statement->GetNodeType());
    AECreateIndex* index = statement->GetAsCreateIndex();
    EXPECT_TRUE(index->IsUnique());
    EXPECT_EQ("i", Narrow(index->GetIndexName()));
    EXPECT_EQ(0u, index->GetIndexType().GetLength());
    EXPECT_EQ(1, Ddl().m_lastOpenType) << "opened for writing";
    const std::vector<DSIExtIndexColumn>& columns = index->GetIndexColumns();
    ASSERT_EQ(2u, columns.size());
    DSI::IColumns* tableColumns = index->GetTable()->GetSelectColumns();
    // Compares pointers: an index column refers to the opened table's own column object and not to
    // a copy. The list follows the statement, so b, column 1 of the table, comes first.
    EXPECT_EQ(tableColumns->GetColumn(1), columns[0].GetTableColumn());
    EXPECT_EQ(DSIEXT_SORT_DESCENDING, columns[0].GetSortOrder());
    EXPECT_EQ(tableColumns->GetColumn(0), columns[1].GetTableColumn());
    // A column without a direction gives NONE, which is kept apart from the ASCENDING of an
    // explicit ASC in the next statement.
    EXPECT_EQ(DSIEXT_SORT_NONE, columns[1].GetSortOrder());

    AutoPtr<AEStatement> typed = Build(u"CREATE HashKind INDEX j ON t (A ASC)");
    EXPECT_FALSE(typed->GetAsCreateIndex()->IsUnique());
    // A word between CREATE and INDEX other than UNIQUE is kept as the index type in its original
    // spelling. Without such a word the type is empty, as checked above.
    EXPECT_EQ("HashKind", Narrow(typed->GetAsCreateIndex()->GetIndexType()));
    EXPECT_EQ(DSIEXT_SORT_ASCENDING, typed->GetAsCreateIndex()->GetIndexColumns()[0].GetSortOrder());

    // The duplicate is reported as "a" although the second one was written A. A repeated column
    // definition in CREATE TABLE reports the later spelling instead.
    const DdlCase cases[] = {
        {u"CREATE INDEX i ON t (a, A)", "NonUniqueColRef", {"a"}},
        {u"CREATE INDEX i ON t (z)", "ColumnNotFound", {"z"}},
    };
    for (const DdlCase& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        EXPECT_EQ(c.m_parameters, m_parameters);
    }
}

TEST_F(DdlBuilderTest, IndexCaseRulesAndTablesWithoutColumnsOrIndexes)
{
    SetCases(3, 4);
    // Under these rules regular a and A are two columns, so the first index gets both. Quoted
    // names ignore case, so "a" and "A" count as the same column and the second statement is
    // refused.
    IndexableTable* table = Ddl().AddIndexableTable(u"t", {u"a", u"A"});
    AutoPtr<AEStatement> statement = Build(u"CREATE INDEX i ON t (a, A)");
    EXPECT_EQ(2u, statement->GetAsCreateIndex()->GetIndexColumns().size());
    EXPECT_EQ("NonUniqueColRef", BuildKey(u"CREATE INDEX i ON t (\"a\", \"A\")"));

    // Works through the pointer kept from AddIndexableTable, so there must be no SetCases or
    // SetMasks in between. A null column list counts as a table where no name is found: q is
    // reported and r is not reached.
    table->m_hasColumns = false;
    EXPECT_EQ("ColumnNotFound", BuildKey(u"CREATE INDEX i ON t (q, r)"));
    EXPECT_EQ(std::vector<std::string>{"q"}, m_parameters);

    // A table of the data engine that carries no index list cannot take one.
    Ddl().AddTable(u"plain", {u"a"});
    // The masks still allow both index statements, so these refusals come from the table itself,
    // although they use the same keys as a missing support bit.
    EXPECT_EQ("CreateIndexNotSupported", BuildKey(u"CREATE INDEX i ON plain (a)"));
    EXPECT_EQ("DropIndexNotSupported", BuildKey(u"DROP INDEX i ON plain"));
}

TEST_F(DdlBuilderTest, DropIndexOpensTheTableButNotTheIndex)
{
    Ddl().AddIndexableTable(u"t", {u"a"});
    AutoPtr<AEStatement> statement = Build(u"DROP INDEX nosuchindex ON t");
    ASSERT_EQ(AE_NT_STMT_DROPINDEX, statement->GetNodeType());
    // The name does not have to belong to an existing index. It is carried in the statement as
    // written, while the table is opened for writing and is the very object the engine holds.
    EXPECT_EQ("nosuchindex", Narrow(statement->GetAsDropIndex()->GetIndexName()));
    EXPECT_EQ(Ddl().m_tables["t"].Get(), statement->GetAsDropIndex()->GetTable().Get());
    EXPECT_EQ(1, Ddl().m_lastOpenType);
}

TEST_F(DdlBuilderTest, TwoPartNamesFollowTheConnectionsCatalogAndSchemaSupport)
{
    // Catalogs without schemas: the first part names the catalog.
    SetConnection(DSI::DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
    SetConnection(DSI::DSI_CONN_SCHEMA_TERM, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    SetConnection(DSI::DSI_CONN_CURRENT_CATALOG, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
    AutoPtr<AEStatement> statement = Build(u"CREATE TABLE s.n (a INTEGER)");
    TableSpecification* tableSpec = statement->GetAsCreateTable()->GetTableSpecification().Get();
    EXPECT_EQ("s", Narrow(tableSpec->GetCatalogName()));
    EXPECT_EQ("", Narrow(tableSpec->GetSchemaName()));
    AutoPtr<AEStatement> drop = Build(u"DROP TABLE s.t");
    EXPECT_EQ("s", Narrow(drop->GetAsDropTable()->GetCatalogName()));

    SetConnection(DSI::DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
    // The engine has already read the old catalog setting, so it has to go before the change takes
    // effect. With neither catalogs nor schemas supported, the first part of s.n is refused as a
    // schema.
    m_engine.Reset();
    EXPECT_EQ("SchemaNotSupported", BuildKey(u"CREATE TABLE s.n (a INTEGER)"));
}
