// The DDL statements built from SQL text, materialized and run against a fake
// data engine: the existence checks at execution and their errors, the data
// engine's and the table's operations with their arguments, CREATE TABLE AS
// SELECT over a fake table writer (names, pieces, truncation, cancel, an
// empty query, a failure), and no row count but for CREATE TABLE AS SELECT.
#include "ETDmlTestSupport.h"

#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/DSIExtTableWriter.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/ETree/Statement/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/ETree/Statement/ETDdlStatements.h"
#include "SQLEngine/Materializer/ETDdlMaterializer.h"
#include "SQLEngine/Results/ETRowCountResultFactory.h"
#include "Support/AutoPtr.h"

namespace QuarnDmlTest
{
namespace
{
    using QuarnAEBuilderTest::KeyOf;
    using Texts = std::vector<std::string>;

    // The name comes back through an out-parameter and is turned into UTF-8, so that log entries
    // can be compared with plain string literals.
    std::string NameOf(DSI::IColumn* in_column)
    {
        quarn_wstring name;
        in_column->GetName(name);
        return name.GetAsAnsiString(Support::ENC_UTF8);
    }

    /// An index of the fake table: only its name is read.
    class NamedIndex : public DSIExtIndexMetadata
    {
    public:
        explicit NamedIndex(const quarn_wstring& in_name) : m_name(in_name) {}

        // The index serves as its own seek metadata, so no second object has to be created or
        // owned.
        DSIExtIndexMetadata* GetSeekMetadata() override { return this; }
        const std::vector<DSIExtIndexColumn>& GetIndexColumns() override { return m_columns; }
        quarn_wstring GetName() override { return m_name; }
        quarn_int16 GetType() override { return 3; }
        bool IsPrimaryKey() override { return false; }
        bool IsUnique() override { return false; }
        bool IsSeekable() override { return false; }
        bool SupportsNullKeySeek(quarn_uint16) override { return false; }
        bool CanProduceTableBookmarks() override { return false; }
        const std::map<quarn_uint16, quarn_uint16>& GetColumnMap() override { return m_map; }
        bool SupportsColumnCondition(DSIExtColumnConditionKind, quarn_uint16) override { return false; }
        bool CanProduceSortedBookmarks() override { return false; }
        bool SupportsPartialKeySeek() override { return false; }
        quarn_uint32 GetUpdateSupport() override { return 0; }
        quarn_uint32 GetUpsertSupport() override { return 0; }
        quarn_uint32 GetDeleteSupport() override { return 0; }

    private:
        quarn_wstring m_name;
        std::vector<DSIExtIndexColumn> m_columns;
        std::map<quarn_uint16, quarn_uint16> m_map;
    };

    /// A memory table that lists, creates and drops indexes (names compared
    /// without letter case), logging each call.
    class IndexedTable : public MemoryTable
    {
    public:
        // The table has the fixed columns A (INTEGER) and B (VARCHAR) and no rows. The log is
        // borrowed: it must outlive the table, since CreateIndex and DropIndex write to it.
        // Rebuild runs here so that GetIndexes returns a list, though an empty one, before the
        // first index is created.
        IndexedTable(const char16_t* in_name, Texts* io_log) :
            MemoryTable(in_name, {{u"A", SQL_INTEGER}, {u"B", SQL_VARCHAR}}, {}), m_log(io_log)
        {
            Rebuild();
        }

        // The list stays owned by the table. CreateIndex and DropIndex replace it, so a pointer to
        // it or to one of its entries must not be kept across either call.
        DSIExtIndexMetadataList* GetIndexes() override { return m_list.Get(); }

        void CreateIndex(const quarn_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                         const quarn_wstring& in_indexType, bool in_isUnique) override
        {
            // The entry is built from the arguments as they arrive. A unique index Ix on B
            // descending and A ascending, with no index type, gives
            // "CreateIndex(Ix,B-A+,null,unique)".
            std::string entry = "CreateIndex(" + Narrow(in_name) + ",";
            for (const DSIExtIndexColumn& column : in_columns)
            {
                entry += NameOf(column.GetTableColumn()) + (DSIEXT_SORT_DESCENDING == column.GetSortOrder() ? "-" : "+");
            }
            // A null type is logged as "null", which keeps a statement without an index type apart
            // from one that passes an empty type text.
            entry += "," + (in_indexType.IsNull() ? std::string("null") : Narrow(in_indexType)) + "," +
                     (in_isUnique ? "unique" : "plain") + ")";
            m_log->push_back(entry);
            m_names.push_back(in_name);
            Rebuild();
        }

        // The index passed in is an entry of m_list, which Rebuild replaces. Its name therefore
        // has to be read for the log and the search before Rebuild runs.
        void DropIndex(DSIExtIndexMetadata* in_index) override
        {
            m_log->push_back("DropIndex(" + Narrow(in_index->GetName()) + ")");
            for (auto name = m_names.begin(); name != m_names.end(); ++name)
            {
                // The false argument asks for a comparison that ignores letter case, matching how
                // the table's list finds an index.
                if (name->IsEqual(in_index->GetName(), false))
                {
                    // Erasing invalidates the iterator, so the loop has to end here. It also means
                    // one call removes at most one name.
                    m_names.erase(name);
                    break;
                }
            }
            Rebuild();
        }

        // The names are the source from which the list is built. A test may read them directly,
        // but a change made from outside would not show in GetIndexes until the next Rebuild.
        std::vector<quarn_wstring> m_names;

    private:
        static std::string Narrow(const quarn_wstring& in_text) { return in_text.GetAsAnsiString(Support::ENC_UTF8); }

        void Rebuild()
        {
            // A fresh list is made each time instead of editing the old one, so the list holds
            // exactly one entry per name in m_names, in the same order.
            m_list = Quarn::Support::MakeAutoPtr<DSIExtIndexMetadataList>(false);
            for (const quarn_wstring& name : m_names)
            {
                m_list->AddIndexMetadata(Quarn::Support::MakeAutoPtr<NamedIndex>(name));
            }
        }

        Texts* m_log;
        Quarn::Support::AutoPtr<DSIExtIndexMetadataList> m_list;
    };

    /// A writer that logs every call, as "row", "cell(c,@offset,length)" (or
    /// "cell(c,NULL)"), "finish" and "deleted"; it truncates one column on
    /// request and runs a hook after each call.
    class LoggingWriter : public DSIExtTableWriter
    {
    public:
        // The truncated column is a zero-based number; -1 matches no column and so turns
        // truncation off. The hook may be empty. The log is borrowed and must still exist when the
        // writer is destroyed.
        LoggingWriter(Texts* io_log, int in_truncatedColumn, std::function<void(const std::string&)> in_onCall) :
            m_log(io_log), m_truncatedColumn(in_truncatedColumn), m_onCall(std::move(in_onCall))
        {
        }
        // Destruction is logged directly and not through Record, so the hook does not run for it.
        // The entry lets a test prove that the writer was released, and whether that came after
        // "finish".
        ~LoggingWriter() override { m_log->push_back("deleted"); }

        void AppendRow() override { Record("row"); }

        // The offset is logged with the length, so a value written in several calls shows as
        // several cells of the same column. The return value reports truncation, which the copying
        // statement turns into an error.
        bool WriteData(quarn_uint16 in_column, Support::SqlData* in_value, quarn_signed_native in_offset,
                       bool in_isDefault) override
        {
            const std::string column = std::to_string(in_column);
            // The pointer is tested before IsNull is called on it. A default, a missing value and
            // an SQL NULL all give the same entry.
            if (in_isDefault || (nullptr == in_value) || in_value->IsNull())
            {
                Record("cell(" + column + ",NULL)");
            }
            else
            {
                Record("cell(" + column + ",@" + std::to_string(in_offset) + "," +
                       std::to_string(in_value->GetLength()) + ")");
            }
            // The unsigned column number is widened to int before the comparison. Column 65535
            // therefore stays 65535 and cannot equal the -1 that means no truncation.
            return static_cast<int>(in_column) == m_truncatedColumn;
        }

        void Finish() override { Record("finish"); }

    private:
        // The entry is logged before the hook runs, so the hook already finds it in the log. The
        // test for an empty hook is needed because calling an empty std::function throws.
        void Record(const std::string& in_entry)
        {
            m_log->push_back(in_entry);
            if (m_onCall)
            {
                m_onCall(in_entry);
            }
        }

        Texts* m_log;
        int m_truncatedColumn;
        std::function<void(const std::string&)> m_onCall;
    };

    /// Column definitions of INTEGER and VARCHAR (any letter case).
    class TwoTypeFactory : public DSIExtColumnFactory
    {
    public:
        using DSIExtColumnFactory::DSIExtColumnFactory;

        // Only the type name decides the SQL type. The type parameters are ignored, so VARCHAR(10)
        // and VARCHAR give the same column.
        AutoPtr<DSI::DSIResultSetColumn> CreateCustomColumn(const quarn_wstring&, const quarn_wstring&,
                                                            const quarn_wstring& in_table, const quarn_wstring& in_column,
                                                            const quarn_wstring& in_typeName,
                                                            const std::vector<quarn_wstring>&, quarn_int32) override
        {
            quarn_int16 sqlType = 0;
            if (in_typeName.IsEqual(quarn_wstring(u"INTEGER"), false) || in_typeName.IsEqual(quarn_wstring(u"INT"), false))
            {
                sqlType = SQL_INTEGER;
            }
            else if (in_typeName.IsEqual(quarn_wstring(u"VARCHAR"), false))
            {
                sqlType = SQL_VARCHAR;
            }
            else
            {
                // An unknown type name is answered with a null pointer and not with an exception,
                // leaving the reaction to the caller.
                return {};
            }
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_tableName = in_table;
            metadata->m_name = in_column;
            metadata->m_label = in_column;
            metadata->m_unnamed = false;
            AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(sqlType));
            // Type and metadata are moved into the column, which owns them from here on; neither
            // local pointer may be used afterwards.
            return AutoPtr<DSI::DSIResultSetColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
        }
    };

    class TwoTypeServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;
        using DSIExtEngineServices::CreateColumnFactory;
        // This override puts the two-type factory in place of the default one. Declaring it would
        // hide the base class's other overloads of the same name, which is why the using
        // declaration above brings them back.
        void CreateColumnFactory(DSIExtDataSource* in_dataEngine) override
        {
            m_columnFactory = Quarn::Support::MakeAutoPtr<TwoTypeFactory>(in_dataEngine);
        }
    };

    /// The runner's engine that also creates and drops tables (a created
    /// table is an empty memory table of the specification's columns) and
    /// begins tables with a logging writer, or none.
    class DdlEngine : public QuarnAEBuilderTest::TableEngine
    {
    public:
        explicit DdlEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        AutoPtr<DSIExtEngineServices> CreateEngineServices() override
        {
            return AutoPtr<DSIExtEngineServices>(new TwoTypeServices(GetStatement()->GetParentConnection()));
        }

        // The table is stored under its bare name, and the schema appears in the log alone. After
        // CREATE TABLE ks.N the map holds "N", which is what a later existence check finds.
        void CreateTable(TableSpecification* in_specification) override
        {
            m_log.push_back("CreateTable(" + Describe(*in_specification) + ")");
            std::vector<ColumnSpec> columns;
            DSI::IColumns* specColumns = in_specification->GetColumns();
            for (quarn_uint16 c = 0; c < specColumns->GetColumnCount(); ++c)
            {
                const std::string name = NameOf(specColumns->GetColumn(c));
                // Each byte of the UTF-8 name becomes one UTF-16 unit. That is correct for ASCII
                // names, which is what these tests use.
                columns.push_back({std::u16string(name.begin(), name.end()), specColumns->GetColumn(c)->GetMetadata()->GetSqlType()});
            }
            const std::string table = in_specification->GetName().GetAsAnsiString(Support::ENC_UTF8);
            const std::u16string wide(table.begin(), table.end());
            // The engine's map takes ownership of the new table. Assigning to a name already
            // present would replace the older table without an error.
            m_tables[table] = SharedPtr<DSIExtResultSet>(new MemoryTable(wide.c_str(), columns, {}));
        }

        // The arguments are logged as received, so an unnamed catalog leaves an empty place, as in
        // "DropTable(,ks,N,2)". Erasing a name that is not in the map does nothing.
        void DropTable(const quarn_wstring& in_catalog, const quarn_wstring& in_schema, const quarn_wstring& in_table,
                       quarn_int32 in_option) override
        {
            const std::string table = in_table.GetAsAnsiString(Support::ENC_UTF8);
            m_log.push_back("DropTable(" + in_catalog.GetAsAnsiString(Support::ENC_UTF8) + "," +
                            in_schema.GetAsAnsiString(Support::ENC_UTF8) + "," + table + "," +
                            std::to_string(in_option) + ")");
            m_tables.erase(table);
        }

        // The call is logged before the choice whether to give a writer, so a refused begin shows
        // too. No table is added to the map here, so one CREATE TABLE AS SELECT statement can run
        // several times without failing its existence check.
        Quarn::Support::AutoPtr<DSIExtTableWriter> BeginCreateTable(TableSpecification* in_specification) override
        {
            m_log.push_back("BeginCreateTable(" + Describe(*in_specification) + ")");
            if (!m_givesWriter)
            {
                return nullptr;
            }
            // The truncated column and the hook are copied into the writer at this point. Changing
            // them later affects the next writer, not one already at work.
            return Quarn::Support::MakeAutoPtr<LoggingWriter>(&m_log, m_truncatedColumn, m_onWriterCall);
        }

        /// "schema.table: name type, ..." of a specification.
        static std::string Describe(const TableSpecification& in_specification)
        {
            // Types are printed as their ODBC numbers: K INTEGER and V VARCHAR in ks.N give "ks.N:
            // K 4, V 12". Without a schema the text starts with the dot, as in ".N:".
            std::string text = in_specification.GetSchemaName().GetAsAnsiString(Support::ENC_UTF8) + "." +
                               in_specification.GetName().GetAsAnsiString(Support::ENC_UTF8) + ":";
            DSI::IColumns* columns = in_specification.GetColumns();
            for (quarn_uint16 c = 0; c < columns->GetColumnCount(); ++c)
            {
                text += (0 == c ? " " : ", ") + NameOf(columns->GetColumn(c)) + " " +
                        std::to_string(columns->GetColumn(c)->GetMetadata()->GetSqlType());
            }
            return text;
        }

        // Tables and writers hold a pointer to this log, so entries from the engine, an
        // IndexedTable and a LoggingWriter appear in one sequence and their order can be checked.
        Texts m_log;
        bool m_givesWriter = true;
        int m_truncatedColumn = -1;
        std::function<void(const std::string&)> m_onWriterCall;
    };

    class ETDdlStatementTest : public DmlFixture
    {
    protected:
        // The DDL engine and the connection settings are in place before the base class's SetUp
        // runs, so whatever it prepares works with them.
        void SetUp() override
        {
            m_engine = Quarn::Support::MakeAutoPtr<DdlEngine>(&m_statement);
            // Every DDL statement builds: tables with constraints, DROP TABLE,
            // both index statements.
            SetConnection(DSI::DSI_CONN_CREATE_TABLE, Support::AttributeData::MakeNewUInt32AttributeData(0x1001));
            SetConnection(DSI::DSI_CONN_DROP_TABLE, Support::AttributeData::MakeNewUInt32AttributeData(1));
            SetConnection(DSI::DSI_CONN_DDL_INDEX, Support::AttributeData::MakeNewUInt32AttributeData(3));
            // The "/" shows up in the name reported when a table cannot be begun, as in
            // "cat/ks/N". The expected names in that test depend on this setting.
            SetConnection(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR,
                          Support::AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"/")));
            DmlFixture::SetUp();
        }

        // The static cast holds because SetUp installs a DdlEngine; it would not with another
        // engine in place.
        DdlEngine& Ddl() { return static_cast<DdlEngine&>(Engine()); }

        // The engine's map owns the table. The returned pointer is for looking at it and stays
        // good while the map keeps its entry.
        IndexedTable* AddIndexedTable(const char16_t* in_name)
        {
            IndexedTable* table = new IndexedTable(in_name, &Ddl().m_log);
            const std::string name = quarn_wstring(in_name).GetAsAnsiString(Support::ENC_UTF8);
            Ddl().m_tables[name] = SharedPtr<DSIExtResultSet>(table);
            return table;
        }

        /// The execution statement of the text, as the row-count frame runs it.
        AutoPtr<ETStatement> Prepare(const char16_t* in_sql)
        {
            AEStatement* statement = Build(in_sql);
            // The row-count factory takes every DDL kind now.
            ETRowCountResultFactory::CheckExecutable(statement);
            return Materialize(statement);
        }

        /// One execution of one parameter set; the error key, or "no error".
        static std::string Execute(ETStatement& io_statement)
        {
            ETRowCountStatement* statement = io_statement.GetAsRowCountStatement();
            // Each call is a full execution with one parameter set, from BeginExecution to
            // EndExecution, so a test can run the same statement repeatedly.
            statement->BeginExecution(1);
            std::string key = "no error";
            try
            {
                statement->ExecuteCurrentParamSet();
            }
            catch (const Support::ErrorException& e)
            {
                key = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
                // The details live in static members and outlast one execution, so the old texts
                // are cleared before the new ones are added. A successful run leaves them
                // untouched: read them right after an execution that failed.
                m_lastParameters.clear();
                for (const quarn_wstring& text : e.GetParameterTexts())
                {
                    m_lastParameters.push_back(text.GetAsAnsiString(Support::ENC_UTF8));
                }
                m_lastColumn = e.GetColumnNumber();
                m_lastState = e.GetDiagState();
            }
            // The execution is ended after a caught error as well as after success. The tests rely
            // on this when they run a failed statement again.
            statement->EndExecution();
            return key;
        }

        // These members are static because Execute is static and has no fixture object to store
        // them in.
        static inline Texts m_lastParameters;
        static inline quarn_int32 m_lastColumn = 0;
        static inline Support::DiagState m_lastState = Support::DIAG_GENERAL_ERROR;
    };

    TEST_F(ETDdlStatementTest, EachStatementBecomesItsNodeAndOnlyCreateTableAsSelectCountsRows)
    {
        AddIndexedTable(u"I");
        struct Case
        {
            const char16_t* m_sql;
            ETNodeType m_type;
            // This is the log string expected from the statement's node, not an entry of the
            // engine's log.
            const char* m_log;
            bool m_hasCount;
        };
        // The order matters: DROP INDEX X succeeds only because the case before it has created X.
        // Each statement is prepared just before it runs.
        const Case cases[] = {
            {u"CREATE TABLE N (K INTEGER, PRIMARY KEY (K))", ET_NT_CREATE_TABLE_STATEMENT, "ETCreateTableStatement", false},
            {u"CREATE TABLE M AS SELECT A FROM T", ET_NT_CREATE_TABLE_STATEMENT, "ETCreateTableAsSelectStatement", true},
            {u"CREATE INDEX X ON I (A)", ET_NT_CREATE_INDEX_STATEMENT, "ETCreateIndexStatement", false},
            {u"DROP INDEX X ON I", ET_NT_DROP_INDEX_STATEMENT, "ETDropIndexStatement", false},
            {u"DROP TABLE U", ET_NT_DROP_TABLE_STATEMENT, "ETDropTableStatement", false},
        };
        for (const Case& c : cases)
        {
            AutoPtr<ETStatement> tree = Prepare(c.m_sql);
            const std::string sql = quarn_wstring(c.m_sql).GetAsAnsiString(Support::ENC_UTF8);
            EXPECT_EQ(c.m_type, tree->GetNodeType()) << sql;
            EXPECT_EQ(c.m_log, tree->GetLogString().GetAsAnsiString(Support::ENC_UTF8)) << sql;
            EXPECT_EQ(0u, tree->GetChildCount()) << sql;
            // With no children, even index 0 is out of range and must raise an error.
            EXPECT_EQ("InvalidArgument", KeyOf([&] { tree->GetChild(0); })) << sql;
            // Materializing calls nothing of the data engine.
            EXPECT_TRUE(Ddl().m_log.empty()) << sql;
            EXPECT_EQ("no error", Execute(*tree)) << sql;
            // The start value 99 shows that GetRowCount sets the count to 0 even when it returns
            // false.
            quarn_uint64 count = 99;
            EXPECT_EQ(c.m_hasCount, tree->GetAsRowCountStatement()->GetRowCount(count)) << sql;
            // The SELECT has no condition, so the count of 5 is the number of rows in T.
            EXPECT_EQ(c.m_hasCount ? 5u : 0u, count) << sql;
            // Clearing the log here lets the next case check that preparing its statement logs
            // nothing.
            Ddl().m_log.clear();
        }
    }

    TEST_F(ETDdlStatementTest, CreateAndDropTableCheckExistenceWhenTheyRunAndNameTheBareTable)
    {
        // Prepared while the state allows them, run when it no longer does:
        // the second run of each finds what the first did.
        AutoPtr<ETStatement> create = Prepare(u"CREATE TABLE ks.N (K INTEGER, V VARCHAR(10), PRIMARY KEY (K))");
        AutoPtr<ETStatement> drop;
        EXPECT_EQ("no error", Execute(*create));
        // The primary key does not appear because Describe prints just the columns with their
        // types.
        EXPECT_EQ((Texts{"CreateTable(ks.N: K 4, V 12)"}), Ddl().m_log);
        EXPECT_EQ("TableOrViewAlreadyExists", Execute(*create));
        EXPECT_EQ((Texts{"N"}), m_lastParameters);
        EXPECT_EQ(Support::DIAG_TABLE_EXISTS, m_lastState);

        // The DROP is prepared after the CREATE has run, when the table is there to be named.
        drop = Prepare(u"DROP TABLE ks.N");
        Ddl().m_log.clear();
        EXPECT_EQ("no error", Execute(*drop));
        EXPECT_EQ((Texts{"DropTable(,ks,N,2)"}), Ddl().m_log);
        EXPECT_EQ("TableOrViewNotFound", Execute(*drop));
        EXPECT_EQ((Texts{"N"}), m_lastParameters);
        EXPECT_EQ(Support::DIAG_TABLE_NOT_FOUND, m_lastState);
        // The single entry is from the successful drop. The second execution failed at its
        // existence check and made no engine call.
        EXPECT_EQ(1u, Ddl().m_log.size()) << "nothing more reached the data engine";

        // With the table gone, the CREATE prepared before runs again.
        EXPECT_EQ("no error", Execute(*create));
    }

    TEST_F(ETDdlStatementTest, IndexStatementsAskTheTablesListAndPassTheirDefinitionOn)
    {
        IndexedTable* table = AddIndexedTable(u"I");
        // Both statements are prepared while no index exists. The outcome therefore depends on the
        // index list at the time each one runs.
        AutoPtr<ETStatement> create = Prepare(u"CREATE UNIQUE INDEX Ix ON I (B DESC, A)");
        AutoPtr<ETStatement> drop = Prepare(u"DROP INDEX IX ON I");
        EXPECT_EQ("IndexNotFound", Execute(*drop));
        EXPECT_EQ((Texts{"IX"}), m_lastParameters);
        EXPECT_EQ(Support::DIAG_INDEX_NOT_FOUND, m_lastState);

        EXPECT_EQ("no error", Execute(*create));
        EXPECT_EQ("IndexAlreadyExists", Execute(*create));
        EXPECT_EQ((Texts{"Ix"}), m_lastParameters);
        EXPECT_EQ(Support::DIAG_INDEX_EXISTS, m_lastState);
        // The list's own rule: IX finds Ix.
        EXPECT_EQ("no error", Execute(*drop));
        // Four of these executions came before this line, yet the two that failed left no entry.
        // "DropIndex(Ix)" shows the created name, not the IX of the statement, because the name is
        // read from the index found in the list.
        EXPECT_EQ((Texts{"CreateIndex(Ix,B-A+,null,unique)", "DropIndex(Ix)"}), Ddl().m_log);
        EXPECT_TRUE(table->m_names.empty());

        AutoPtr<ETStatement> typed = Prepare(u"CREATE HashKind INDEX H ON I (A ASC)");
        EXPECT_EQ("no error", Execute(*typed));
        // The index type reaches the table with its letter case kept, and without UNIQUE the index
        // is logged as "plain".
        EXPECT_EQ("CreateIndex(H,A+,HashKind,plain)", Ddl().m_log.back());
    }

    TEST_F(ETDdlStatementTest, CreateTableAsSelectNamesItsColumnsFromTheListOrTheQueryAndCopiesEveryRow)
    {
        struct Case
        {
            const char16_t* m_sql;
            std::string m_begin;
        };
        // The first case takes its column names from the query, where the alias Q replaces B. The
        // second takes X and Y from the list. The types come from the query in both, so 4 and 12
        // stay the same.
        const Case cases[] = {
            {u"CREATE TABLE N AS SELECT A, B AS Q FROM T WHERE A < 3", "BeginCreateTable(.N: A 4, Q 12)"},
            {u"CREATE TABLE N (X, Y) AS SELECT A, B AS Q FROM T WHERE A < 3", "BeginCreateTable(.N: X 4, Y 12)"},
        };
        for (const Case& c : cases)
        {
            Ddl().m_log.clear();
            AutoPtr<ETStatement> tree = Prepare(c.m_sql);
            ASSERT_EQ("no error", Execute(*tree));
            // The condition leaves two rows. An INTEGER cell has 4 bytes, and the two texts of B
            // have 4 and 3. "deleted" being last shows that the writer is finished first and is
            // gone by the time Execute returns.
            EXPECT_EQ((Texts{c.m_begin, "row", "cell(0,@0,4)", "cell(1,@0,4)", "row", "cell(0,@0,4)",
                             "cell(1,@0,3)", "finish", "deleted"}),
                      Ddl().m_log);
            quarn_uint64 count = 0;
            EXPECT_TRUE(tree->GetAsRowCountStatement()->GetRowCount(count));
            EXPECT_EQ(2u, count);
        }
    }

    TEST_F(ETDdlStatementTest, CreateTableAsSelectOverAnEmptyQueryFinishesTheWriterWithoutARow)
    {
        AutoPtr<ETStatement> tree = Prepare(u"CREATE TABLE N AS SELECT A FROM T WHERE A > 100");
        ASSERT_EQ("no error", Execute(*tree));
        // Finish is called even though no row was appended, so an empty result still completes the
        // table.
        EXPECT_EQ((Texts{"BeginCreateTable(.N: A 4)", "finish", "deleted"}), Ddl().m_log);
        quarn_uint64 count = 99;
        EXPECT_TRUE(tree->GetAsRowCountStatement()->GetRowCount(count));
        EXPECT_EQ(0u, count);
    }

    TEST_F(ETDdlStatementTest, CreateTableAsSelectWritesALongValueInPiecesOfTheChunkSize)
    {
        // The driver object sets a chunk size of 100. It is declared before the statement, so it
        // is destroyed after it and covers the whole execution.
        InstalledDriver driver(100);
        AddTable(u"W", {{u"L", SQL_LONGVARCHAR}}, {{std::string(250, 'w')}});
        AutoPtr<ETStatement> tree = Prepare(u"CREATE TABLE N AS SELECT L FROM W");
        ASSERT_EQ("no error", Execute(*tree));
        // The 250 characters are split into 100, 100 and 50. Each offset counts from the start of
        // the value, and one "row" entry covers the three pieces.
        EXPECT_EQ((Texts{"BeginCreateTable(.N: L -1)", "row", "cell(0,@0,100)", "cell(0,@100,100)", "cell(0,@200,50)",
                         "finish", "deleted"}),
                  Ddl().m_log);
    }

    TEST_F(ETDdlStatementTest, AFailedCopyDeletesTheWriterUnfinishedAndLeavesTheQueryClosed)
    {
        // Truncation of the third column names column 3; a cancel set while
        // the first row is written stops the copy after that row.
        AddTable(u"V", {{u"P", SQL_INTEGER}, {u"Q", SQL_INTEGER}, {u"R", SQL_VARCHAR}},
                 {{quarn_int64(1), quarn_int64(2), std::u16string(u"rr")}, {quarn_int64(3), quarn_int64(4), std::u16string(u"ss")}});
        AutoPtr<ETStatement> tree = Prepare(u"CREATE TABLE N AS SELECT P, Q, R FROM V");
        // The writer counts columns from zero while the error counts from one, so 2 here becomes
        // column 3 below.
        Ddl().m_truncatedColumn = 2;
        EXPECT_EQ("RightDataTruncation", Execute(*tree));
        EXPECT_EQ(3, m_lastColumn);
        // "finish" is missing: after an error the writer is only destroyed, which is how it can
        // tell an incomplete copy from a complete one.
        EXPECT_EQ((Texts{"BeginCreateTable(.N: P 4, Q 4, R 12)", "row", "cell(0,@0,4)", "cell(1,@0,4)", "cell(2,@0,2)",
                         "deleted"}),
                  Ddl().m_log);

        Ddl().m_truncatedColumn = -1;
        Ddl().m_log.clear();
        // The cancel is set after the second cell of the first row, yet the third cell is still
        // written. The flag thus takes effect between rows and not between cells.
        Ddl().m_onWriterCall = [this](const std::string& in_entry) {
            if ("cell(1,@0,4)" == in_entry)
            {
                m_executor->SetCanceled(true);
            }
        };
        EXPECT_EQ("OperationCanceled", Execute(*tree));
        EXPECT_EQ((Texts{"BeginCreateTable(.N: P 4, Q 4, R 12)", "row", "cell(0,@0,4)", "cell(1,@0,4)", "cell(2,@0,2)",
                         "deleted"}),
                  Ddl().m_log);
        quarn_uint64 count = 0;
        tree->GetAsRowCountStatement()->GetRowCount(count);
        // The row completed before the cancel stays in the count, although the execution ended in
        // an error.
        EXPECT_EQ(1u, count);

        // The query was closed and its memory given back: the same statement
        // runs again from the first row.
        m_executor->SetCanceled(false);
        Ddl().m_onWriterCall = nullptr;
        Ddl().m_log.clear();
        EXPECT_EQ("no error", Execute(*tree));
        // One begin, two rows of one "row" and three cells each, "finish" and "deleted" make 1 + 2
        // * 4 + 2 = 11 entries.
        EXPECT_EQ(11u, Ddl().m_log.size());
        EXPECT_EQ("finish", Ddl().m_log[Ddl().m_log.size() - 2]);

        // A cancel already set stops it before the first row.
        m_executor->SetCanceled(true);
        Ddl().m_log.clear();
        EXPECT_EQ("OperationCanceled", Execute(*tree));
        // The table is begun before the cancel is noticed, so the writer exists and is deleted
        // without a row or a finish.
        EXPECT_EQ((Texts{"BeginCreateTable(.N: P 4, Q 4, R 12)", "deleted"}), Ddl().m_log);
        m_executor->SetCanceled(false);
    }

    TEST_F(ETDdlStatementTest, CreateTableAsSelectChecksExistenceFirstAndNamesTheTableItCannotBegin)
    {
        // An existing table: nothing is begun.
        AutoPtr<ETStatement> onU = Prepare(u"CREATE TABLE N AS SELECT A FROM T");
        // N is added after the statement was prepared, so the error below can come only from the
        // check made at execution.
        AddTable(u"N", {{u"A", SQL_INTEGER}}, {});
        EXPECT_EQ("TableOrViewAlreadyExists", Execute(*onU));
        EXPECT_EQ((Texts{"N"}), m_lastParameters);
        EXPECT_TRUE(Ddl().m_log.empty());
        // N has to go again, or the cases below would fail at the existence check and never reach
        // the missing writer.
        Ddl().m_tables.erase("N");

        // No writer: the qualified name when a catalog or schema is named,
        // the bare one otherwise.
        Ddl().m_givesWriter = false;
        struct Case
        {
            const char16_t* m_sql;
            const char* m_name;
        };
        // Once a schema is named the catalog's place is kept even when empty, so ks.N is reported
        // as "/ks/N" with a leading separator.
        const Case cases[] = {
            {u"CREATE TABLE N AS SELECT A FROM T", "N"},
            {u"CREATE TABLE ks.N AS SELECT A FROM T", "/ks/N"},
            {u"CREATE TABLE cat.ks.N AS SELECT A FROM T", "cat/ks/N"},
        };
        for (const Case& c : cases)
        {
            AutoPtr<ETStatement> tree = Prepare(c.m_sql);
            EXPECT_EQ("CannotCreateTable", Execute(*tree)) << c.m_name;
            EXPECT_EQ((Texts{c.m_name}), m_lastParameters);
        }
    }

    TEST_F(ETDdlStatementTest, TheBaseDataEngineRefusesToBeginATableAndTheBaseTableRefusesIndexes)
    {
        // The writer the data engine cannot give is its own error, after the
        // existence check and before anything is made.
        QuarnAEBuilderTest::TableEngine plain(&m_statement);
        // The plain engine does not override BeginCreateTable, so this reaches the base version.
        // It refuses before the null specification matters.
        EXPECT_EQ("FuncNotSupported", KeyOf([&] { plain.BeginCreateTable(nullptr); }));
        MemoryTable* table = new MemoryTable(u"P", {{u"A", SQL_INTEGER}}, {});
        // The shared pointer owns the table for the rest of the test; the raw pointer is kept for
        // calling the index methods.
        SharedPtr<DSIExtResultSet> held(table);
        std::vector<std::string> parameters;
        EXPECT_EQ("InvalidOperation", KeyOf([&] { table->CreateIndex(quarn_wstring(u"i"), {}, quarn_wstring(), false); },
                                            &parameters));
        // The first parameter of the error names the refused operation, which tells the two
        // InvalidOperation errors apart.
        EXPECT_EQ("CreateIndex", parameters.at(0));
        EXPECT_EQ("InvalidOperation", KeyOf([&] { table->DropIndex(nullptr); }, &parameters));
        EXPECT_EQ("DropIndex", parameters.at(0));
    }

    TEST_F(ETDdlStatementTest, TheDdlMaterializerRefusesOtherStatementsAndNullArguments)
    {
        ETQuarnMaterializer materializer(m_executor.Get());
        // The null materializer is refused by the constructor itself, so no object comes into
        // being.
        EXPECT_EQ("InvalidArgument", KeyOf([&] { ETDdlMaterializer none(nullptr); }));
        ETDdlMaterializer ddl(&materializer);
        EXPECT_EQ("InvalidArgument", KeyOf([&] { ddl.Materialize(nullptr); }));
        // A SELECT is a valid statement but not a DDL one, so it gives InvalidOperation where a
        // null statement gives InvalidArgument.
        EXPECT_EQ("InvalidOperation", KeyOf([&] { ddl.Materialize(Build(u"SELECT A FROM T")); }));
    }
}
}
