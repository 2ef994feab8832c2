// SQL text with parameter markers through the driver's data engine against
// the plain node, in the SQL query mode and in the default mode: each
// execution gives the rows CQL mode returns for the same question with the
// values written in; a key filter takes the bound value down to Cassandra;
// arrays of parameter sets report each set's status; pushed data, NULLs,
// character values against integer columns and the wrong parameter numbers.
#include "SqlEngineTestSupport.h"

#include "ParameterSourceStub.h"

#include "DSI/Core/IParameterDescriptions.h"
#include "DSI/Core/IParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace
{
    using namespace SqlEngineTesting;
    using Quarn::DSI::DSIParamSetStatus;
    using Quarn::DSI::IParameterSource;

    /// One input parameter of one set: its description and its bytes (none
    /// for NULL), or data that the test pushes before the execution.
    class ValueSource : public QuarnTesting::ParameterSourceStub
    {
    public:
        // in_bytes holds the value in the memory layout its SQL type calls for, such as four bytes
        // for SQL_INTEGER or two bytes per character for SQL_WVARCHAR. Nothing here checks that
        // bytes and type agree, so a new caller has to pair them correctly. std::nullopt means
        // NULL unless in_isPushed is set.
        ValueSource(quarn_uint16 in_number, quarn_int16 in_sqlType, std::optional<std::string> in_bytes,
                    bool in_isPushed = false)
            : m_number(in_number), m_bytes(std::move(in_bytes)), m_isPushed(in_isPushed)
        {
            m_type.Reset(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
            if (m_type->IsCharacterOrBinaryType() || m_type->IsWideCharacterType())
            {
                // Character types get their lengths from the value itself. The wide text "G%" is 4
                // bytes, so its length is 2 characters and its octet length 4. A value without
                // bytes (NULL or pushed) is described with one byte, and an empty one with length
                // 1 and octet length 0, so the length does not drop to zero.
                const quarn_uint32 bytes = m_bytes ? static_cast<quarn_uint32>(m_bytes->size()) : 1;
                const quarn_uint32 length = m_type->IsWideCharacterType() ? std::max(1u, bytes / 2) : std::max(1u, bytes);
                m_type->SetLengthOrIntervalPrecision(length);
                m_type->SetOctetLength(bytes);
            }
        }

        quarn_uint16 GetParameterNumber() override { return m_number; }
        Quarn::DSI::DSIParameterType GetParameterType() override { return Quarn::DSI::DSI_PARAM_INPUT; }
        quarn_int16 GetSQLType() override { return m_type->GetSqlType(); }
        bool IsUnsigned() override { return m_type->IsUnsigned(); }
        quarn_uint32 GetLength() override { return m_type->GetLengthOrIntervalPrecision(); }
        SqlTypeMetadata* GetMetadata() override { return m_type.Get(); }
        bool IsMetadataChanged() override { return false; }
        SqlData* GetSqlDataForOutput() override { return nullptr; }
        bool IsPushedValue() override { return m_isPushed; }
        // A pushed source carries no bytes either, so missing bytes alone do not mean NULL.
        // Without the first test, data pushed ahead of the execution would be reported as a NULL
        // value.
        bool IsNull() override { return !m_isPushed && !m_bytes; }
        bool IsInputDefaultValue() override { return false; }
        const void* GetInputData(quarn_uint32& io_length) override
        {
            // NULL and pushed sources return nullptr and leave io_length as the caller set it. An
            // empty string is different: it gives a pointer and the length 0.
            if (!m_bytes)
            {
                return nullptr;
            }
            io_length = static_cast<quarn_uint32>(m_bytes->size());
            // The pointer leads into m_bytes, so it is good for as long as this source lives. The
            // Set that holds the shared_ptr has to outlive the reader.
            return m_bytes->data();
        }

    private:
        quarn_uint16 m_number;
        AutoPtr<SqlTypeMetadata> m_type;
        std::optional<std::string> m_bytes;
        bool m_isPushed;
    };

    std::string IntBytes(quarn_int32 in_value)
    {
        // Copies the integer's four bytes in the byte order of the machine, without turning it
        // into digits. The value 3 becomes the byte 3 and three zero bytes on a little-endian
        // machine.
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
    }

    std::string WideBytes(const std::string& in_utf8)
    {
        // The length is counted in two-byte units, so it is doubled to give bytes: "Grace" has 5
        // units and becomes 10 bytes. The terminator is not part of the result.
        const quarn_wstring wide = Wide(in_utf8);
        return std::string(reinterpret_cast<const char*>(wide.GetConstBuffer()), wide.GetLength() * 2u);
    }

    using Set = std::vector<std::shared_ptr<ValueSource>>;

    /// The input sets of one execution; the current one is read before the
    /// first move, as the data engine does.
    class Sets : public Quarn::DSI::IParameterSetIter, public Quarn::DSI::IParameterSet
    {
    public:
        // One object serves as both the iterator and the set it points to. GetCurrentParameterSet
        // therefore returns this, and what GetParameters gives depends on m_current at the time of
        // the call.
        explicit Sets(std::vector<Set> in_sets) : m_sets(std::move(in_sets)) {}

        bool Next() override
        {
            // m_current is the 1-based number of the current set, with 0 for "before the first".
            // With three sets Next returns true and leaves 1, 2 and 3, then returns false and
            // stays at 3, so the last set remains readable after the end.
            if (m_current >= m_sets.size())
            {
                return false;
            }
            ++m_current;
            return true;
        }
        IParameterSet* GetCurrentParameterSet() override { return m_sets.empty() ? nullptr : this; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return m_current; }
        quarn_uint32 GetParameterSetCount() override { return static_cast<quarn_uint32>(m_sets.size()); }
        bool IsEmpty() override { return m_sets.empty(); }
        void GetParameters(std::vector<IParameterSource*>& out_parameters) override
        {
            out_parameters.clear();
            if (m_sets.empty())
            {
                return;
            }
            // Position 0 reads the same set as position 1, which lets a caller look at the
            // parameters before the first Next. After that the 1-based number is turned into an
            // index: position 3 reads m_sets[2].
            for (const auto& source : m_sets.at((0 == m_current) ? 0 : m_current - 1))
            {
                // The caller receives plain pointers, while ownership stays with the shared_ptrs
                // in m_sets. They must not be used after this Sets object is gone.
                out_parameters.push_back(source.get());
            }
        }
        quarn_uint16 GetParameterCount() override
        {
            // The first set speaks for the rest, so the sets of one array should have equal sizes.
            // The empty output sets that RunSets builds report 0 here, although
            // GetParameterSetCount still gives their number.
            return m_sets.empty() ? 0 : static_cast<quarn_uint16>(m_sets.front().size());
        }

    private:
        std::vector<Set> m_sets;
        quarn_uint32 m_current = 0;
    };

    // Keeps one status for each set, addressed by the 1-based set number. Every status starts as
    // unused, so a set the executor did not get to can be told from one that succeeded or failed.
    // The checked at() throws for a number outside the range, including 0.
    class Statuses : public Quarn::DSI::IParameterSetStatusSet
    {
    public:
        explicit Statuses(quarn_uint32 in_sets) : m_statuses(in_sets, Quarn::DSI::DSI_PARAM_SET_UNUSED) {}
        DSIParamSetStatus GetStatus(quarn_uint32 in_set) override { return m_statuses.at(in_set - 1); }
        void SetStatus(quarn_uint32 in_set, DSIParamSetStatus in_status) override
        {
            // As the ODBC layer keeps them: an error is not lowered afterwards.
            if (Quarn::DSI::DSI_PARAM_SET_ERROR != m_statuses.at(in_set - 1))
            {
                // The at() in the condition has already checked the range, so the plain index
                // cannot go past the end.
                m_statuses[in_set - 1] = in_status;
            }
        }
        quarn_uint32 GetStatusSetCount() override { return static_cast<quarn_uint32>(m_statuses.size()); }
        bool IsEmpty() override { return m_statuses.empty(); }

        std::vector<DSIParamSetStatus> m_statuses;
    };

    // Collects what is posted, errors and warnings alike, in the order of arrival. The fixture has
    // two of these: m_diagnostics is handed to Execute and emptied before each run, while
    // m_statementDiagnostics is registered with the statement and keeps growing over the test.
    class Diagnostics : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }

        std::vector<std::string> Keys() const
        {
            std::vector<std::string> keys;
            for (const auto& posted : m_posted)
            {
                // Joins the key and the row number with "@", so one comparison covers both. For an
                // array of sets the row is the number of the set: a refused second set reads
                // "InvalidNumberParameters@2".
                keys.push_back(posted.m_messageKey.GetAsAnsiString(ENC_UTF8) + "@" + std::to_string(posted.m_rowNumber));
            }
            return keys;
        }

        std::vector<Quarn::Support::PostedDiagnostic> m_posted;
    };

    // Tests open a connection per mode, prepare a text, and run it through RunOne or RunSets with
    // sources made by the static helpers. Expected rows come from Cql, which uses a second
    // connection, or from the same text with literals. ReadQueries shows from the log what was
    // asked of Cassandra in between.
    class SqlEngineParameterTest : public SqlEngineNodeTest
    {
    protected:
        SqlEngineParameterTest() : SqlEngineNodeTest("prm_") {}

        void SetUp() override
        {
            SqlEngineNodeTest::SetUp();
            // The filter passdown converts a bound value into the column's
            // type, as the driver's start-up lets it.
            if (!SingletonWrapperT<Quarn::Support::SqlConverterFactory>::HasInstance())
            {
                // The factory belongs to the whole process and TearDown leaves it in place, so the
                // HasInstance test keeps a later test from installing a second one. No connection
                // is opened in SetUp, as the tests open their own for each mode.
                SingletonWrapperT<Quarn::Support::SqlConverterFactory>::SetInstance(
                    Quarn::Support::SupportSingletonFactory().CreateSqlConverterFactory());
            }
        }

        /// A connection in the mode whose statement posts to a listener, as
        /// the ODBC layer's statement does (the filter passdown needs one).
        void Open(const char16_t* in_queryMode)
        {
            // This overload hides the base class's Open, so the base has to be named here; an
            // unqualified call would recurse. The listener is registered afterwards because
            // m_statement is the statement of the connection just opened.
            SqlEngineNodeTest::Open(in_queryMode);
            m_statement->RegisterWarningListener(&m_statementDiagnostics);
            // The new connection is read from the start of its own log. A position left over from
            // the mode before would make ReadQueries skip its first lines.
            m_linesSeen = 0;
        }

        // These helpers are static so that the lambdas in the case tables, which capture nothing,
        // can call them. in_number is the 1-based position of the marker, and it is not checked
        // against the source's place in the set.
        static std::shared_ptr<ValueSource> Int(quarn_uint16 in_number, quarn_int32 in_value)
        {
            return std::make_shared<ValueSource>(in_number, SQL_INTEGER, IntBytes(in_value));
        }
        static std::shared_ptr<ValueSource> Text(quarn_uint16 in_number, const std::string& in_value)
        {
            return std::make_shared<ValueSource>(in_number, SQL_VARCHAR, in_value);
        }
        static std::shared_ptr<ValueSource> WideText(quarn_uint16 in_number, const std::string& in_utf8)
        {
            return std::make_shared<ValueSource>(in_number, SQL_WVARCHAR, WideBytes(in_utf8));
        }
        static std::shared_ptr<ValueSource> Big(quarn_uint16 in_number, quarn_int64 in_value)
        {
            // Eight bytes in machine order, twice the size that Int gives. It carries values an
            // INTEGER cannot hold, such as 1099511627778.
            return std::make_shared<ValueSource>(in_number, SQL_BIGINT,
                                                 std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value)));
        }
        static std::shared_ptr<ValueSource> Double(quarn_uint16 in_number, double in_value)
        {
            return std::make_shared<ValueSource>(in_number, SQL_DOUBLE,
                                                 std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value)));
        }
        /// A NUMERIC value as the ODBC layer hands it over: the engine's exact number.
        static std::shared_ptr<ValueSource> Numeric(quarn_uint16 in_number, const char* in_text)
        {
            // The source carries the bytes of the number object itself, not its text. The local
            // object is gone once this function returns, so the byte copy relies on the type
            // keeping its digits inside the object and not behind a pointer.
            const Quarn::Support::TDWExactNumericType value(in_text, static_cast<quarn_int32>(std::strlen(in_text)), true);
            auto source = std::make_shared<ValueSource>(in_number, SQL_NUMERIC,
                                                        std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
            // As SQLBindParameter describes it: its column size and decimal digits.
            source->GetMetadata()->SetPrecision(static_cast<quarn_int16>(value.GetPrecision()));
            // A negative scale is described as 0, since a count of decimal digits cannot be below
            // zero. The value's own bytes are left as they are.
            source->GetMetadata()->SetScale(static_cast<quarn_int16>(std::max(0, value.GetScale())));
            return source;
        }
        static std::shared_ptr<ValueSource> Null(quarn_uint16 in_number, quarn_int16 in_type)
        {
            // The type still matters for a NULL: it is what the source reports as its description,
            // while IsNull tells that there is no value.
            return std::make_shared<ValueSource>(in_number, in_type, std::nullopt);
        }

        /// Executes the prepared text with the sets; the rows of every result, in order.
        std::vector<Rows> RunSets(Quarn::DSI::IQueryExecutor& in_executor, std::vector<Set> in_sets,
                                  Statuses* out_statuses = nullptr)
        {
            // The count has to be taken before in_sets is moved into inputs, because the vector's
            // size cannot be relied on after the move. The output sets and the statuses are both
            // sized from it.
            const quarn_uint32 count = static_cast<quarn_uint32>(in_sets.size());
            Sets inputs(std::move(in_sets));
            // One empty set per input set, so that the output side can be stepped along with the
            // input side although the tests have no output parameters.
            Sets outputs{std::vector<Set>(count)};
            Statuses statuses(count);
            // Emptied first, so a test that counts the diagnostics after a run sees those of that
            // run alone.
            m_diagnostics.m_posted.clear();
            // The executor gets plain pointers to locals of this function. The rows are therefore
            // read further down, before the function returns, while the sets and their sources are
            // still alive.
            in_executor.Execute(&m_diagnostics, &inputs, &outputs, &statuses);
            // The statuses are copied before any row is read, so they show how the execution of
            // each set went. An error raised later, while fetching, appears in the rows and not
            // here. The whole object is replaced, which is why callers can pass Statuses(0).
            if (nullptr != out_statuses)
            {
                *out_statuses = statuses;
            }
            std::vector<Rows> all;
            IResults* results = in_executor.GetResults();
            if (nullptr == results)
            {
                return all;
            }
            // The first result is already current after the execution, so MoveToNextResult comes
            // after the reading. Moving first would lose the rows of set 1.
            do
            {
                IResult* result = results->GetCurrentResult();
                if (nullptr == result)
                {
                    break;
                }
                Quarn::DSI::IColumns* columns = result->GetSelectColumns();
                Rows rows;
                // A failed fetch ends this result, not the run. Rows read before the failure stay
                // in front of the error row, and the loop goes on to the next set's result. With
                // the values "2", "two" and "5" the second entry is the error row and the third
                // still has its customer.
                try
                {
                    result->SetCursorType(Quarn::DSI::DSI_FORWARD_ONLY);
                    while (result->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
                    {
                        Row row;
                        for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
                        {
                            row.push_back(CellText(*result, i, *columns->GetColumn(i)->GetMetadata()));
                        }
                        rows.push_back(row);
                    }
                }
                catch (const ErrorException& e)
                {
                    // A failure while the rows are read: the fetch reports it.
                    rows.push_back({"error " + e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8)});
                }
                // As the ODBC layer's cursor does when it goes.
                result->CloseCursor();
                all.push_back(rows);
            } while (results->MoveToNextResult());
            return all;
        }

        /// The rows of one execution with one set.
        Rows RunOne(Quarn::DSI::IQueryExecutor& in_executor, Set in_set)
        {
            std::vector<Rows> all = RunSets(in_executor, {std::move(in_set)});
            // A set that fails while executing leaves no result. The expectation then reports it,
            // and the empty Rows returned below avoids calling front() on an empty vector.
            EXPECT_EQ(1u, all.size());
            return all.empty() ? Rows{} : all.front();
        }

        /// The rows CQL mode returns for the text (on a connection of its own).
        Rows Cql(const std::string& in_text)
        {
            // The connection is made on the first call and kept until TearDown, so tests that do
            // not ask for CQL rows do not open it. QueryMode "1" is used whatever mode the test is
            // in, so the expected rows do not pass through the engine under test.
            if (!m_cql)
            {
                DSIConnSettingRequestMap settings = Settings({{u"QueryMode", u"1"}});
                settings[u"AuthMech"] = Variant(quarn_wstring(u"0"));
                settings[u"Host"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_HOST")));
                settings[u"Port"] = Variant(Wide(Env("QUARN_TEST_CASSANDRA_PORT")));
                m_cql = Quarn::Support::MakeAutoPtr<LoggedConnection>();
                m_cql->Connect(settings);
                m_cqlStatement.Reset(m_cql->CreateStatement());
            }
            // The engine is kept in a member and so outlives the executor it prepares, which is a
            // local and goes at the end of this call. Each call adds one engine; TearDown drops
            // them together.
            m_cqlEngines.emplace_back(m_cqlStatement->CreateDataEngine());
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = m_cqlEngines.back()->Prepare(Wide(in_text));
            return ReadRows(*executor);
        }

        /// The CQL texts the table read since the last call.
        std::vector<std::string> ReadQueries()
        {
            // Calling this consumes the lines: a second call without a read in between returns
            // nothing. Tests therefore call it right after each execution, to tie a query to the
            // value that caused it.
            std::vector<std::string> queries;
            const std::vector<std::string> lines = m_connection->m_lines.Lines("INFO");
            const std::string mark = "Reading the rows with the CQL query: ";
            for (size_t i = m_linesSeen; i < lines.size(); ++i)
            {
                const size_t at = lines[i].find(mark);
                if (std::string::npos != at)
                {
                    queries.push_back(lines[i].substr(at + mark.size()));
                }
            }
            // Set to the end of the lines just looked at, matching or not. Lines logged after that
            // copy was taken are found by the next call.
            m_linesSeen = lines.size();
            return queries;
        }

        void TearDown() override
        {
            // Taken down in the reverse order of creation: the engines before the statement that
            // made them, the statement before its connection, and the base class's objects last.
            m_cqlEngines.clear();
            m_cqlStatement.Reset();
            m_cql.Reset();
            SqlEngineNodeTest::TearDown();
        }

        Diagnostics m_diagnostics;
        Diagnostics m_statementDiagnostics;
        Quarn::Support::AutoPtr<LoggedConnection> m_cql;
        Quarn::Support::AutoPtr<Quarn::DSI::IStatement> m_cqlStatement;
        std::vector<Quarn::Support::AutoPtr<Quarn::DSI::IDataEngine>> m_cqlEngines;
        size_t m_linesSeen = 0;
    };

    // The values of QueryMode the tests go through: "0" is the SQL engine and "2" the default
    // mode. "1" is not in the list, as Cql uses it to get the expected rows.
    const char16_t* const MODES[] = {u"0", u"2"};

    TEST_F(SqlEngineParameterTest, AKeyFilterWithAMarkerGivesTheRowsOfThatKeyAndGoesDownWithEachValue)
    {
        const Rows three = Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 3");
        const Rows five = Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 5");
        // Without these two checks an empty demo table would let the comparisons below pass, with
        // no rows on either side.
        ASSERT_EQ(1u, three.size());
        ASSERT_EQ(1u, five.size());
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            m_linesSeen = 0;
            AutoPtr<Quarn::DSI::IQueryExecutor> executor =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            EXPECT_EQ(1, executor->GetNumParams());
            // In the default mode a text may be handed on to CQL. The missing log line shows that
            // the SQL engine took it, so the rows compared below are really the engine's.
            EXPECT_FALSE(AnyLineContains(m_connection->m_lines.Lines("INFO"), "Falling back to trying CQL."));

            // The same prepared statement twice: the second value is not
            // answered from the tree of the first.
            EXPECT_EQ(three, RunOne(*executor, {Int(1, 3)}));
            std::vector<std::string> queries = ReadQueries();
            ASSERT_EQ(1u, queries.size());
            // The blank after the 3 is part of the search, so a key such as 30 would not match.
            // The two blanks on each side of the equals sign are how the logged query is written,
            // and a change in that spacing would fail the test.
            EXPECT_NE(std::string::npos, queries[0].find("WHERE \"customer_id\"  =  3 ")) << queries[0];
            EXPECT_EQ(five, RunOne(*executor, {Int(1, 5)}));
            queries = ReadQueries();
            ASSERT_EQ(1u, queries.size());
            EXPECT_NE(std::string::npos, queries[0].find("WHERE \"customer_id\"  =  5 ")) << queries[0];
            // A key nobody has.
            EXPECT_TRUE(RunOne(*executor, {Int(1, 99)}).empty());

            // A filter the engine keeps for itself reads the whole table each time.
            AutoPtr<Quarn::DSI::IQueryExecutor> like =
                Prepare("SELECT customer_id FROM quarn_demo.customers WHERE name LIKE ?");
            EXPECT_EQ((Rows{{"3"}}), RunOne(*like, {WideText(1, "G%")}));
            EXPECT_EQ((Rows{{"1"}}), RunOne(*like, {WideText(1, "%Lovelace")}));
            // The pattern "%" fits all five customers. The run before gave one row, so a result
            // kept from it would show up here as a wrong count.
            EXPECT_EQ(5u, RunOne(*like, {WideText(1, "%")}).size());
        }
    }

    TEST_F(SqlEngineParameterTest, MarkersInFiltersListsAndTheSelectListGiveWhatCqlGivesWithTheValuesWrittenIn)
    {
        struct Case
        {
            const char* m_sql;
            // A function and not a finished set, so each mode gets fresh sources and no object is
            // shared between two connections.
            std::function<Set()> m_set;
            // Asks for the same customers by key, since the filter itself may be one CQL does not
            // take. The pattern "G%" finds Grace Hopper, so its CQL text asks for customer_id = 3.
            const char* m_cql;
            // True where several rows can come back, or the order is of no interest. The cases
            // with false select a single key, so there is one row and nothing to sort.
            bool m_sort;
            const char* m_constant = nullptr;
        };
        const Case cases[] = {
            {"SELECT customer_id, name FROM quarn_demo.customers WHERE name LIKE ?",
             [] { return Set{WideText(1, "G%")}; },
             "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 3", true},
            {"SELECT customer_id, name FROM quarn_demo.customers WHERE name = ?",
             [] { return Set{Text(1, "Ada Lovelace")}; },
             "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 1", true},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (?, ?)",
             [] { return Set{Int(1, 2), Int(2, 4)}; },
             "SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (2, 4)", true},
            {"SELECT customer_id, CAST(? AS VARCHAR(20)) FROM quarn_demo.customers WHERE customer_id = 1",
             [] { return Set{Text(1, "tag")}; },
             "SELECT customer_id FROM quarn_demo.customers WHERE customer_id = 1", false, "tag"},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id > ? AND customer_id < ?",
             [] { return Set{Int(1, 1), Int(2, 4)}; },
             "SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (2, 3)", true},
            // A character value against the integer key is compared as a number.
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?",
             [] { return Set{Text(1, "2")}; },
             "SELECT name FROM quarn_demo.customers WHERE customer_id = 2", false},
            {"SELECT customer_id FROM quarn_demo.customers WHERE ? < customer_id",
             [] { return Set{Text(1, "3")}; },
             "SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (4, 5)", true},
        };
        for (const char16_t* mode : MODES)
        {
            Open(mode);
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.m_sql) + " in mode " + quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
                Rows expected = Cql(c.m_cql);
                // Every case in this table is meant to find something. An empty expectation would
                // let a filter that matches nothing pass.
                ASSERT_FALSE(expected.empty());
                // A constant column CQL cannot select is added to its rows.
                for (Row& row : expected)
                {
                    if (nullptr != c.m_constant)
                    {
                        row.push_back(c.m_constant);
                    }
                }
                AutoPtr<Quarn::DSI::IQueryExecutor> executor;
                try
                {
                    executor = Prepare(c.m_sql);
                }
                catch (const ErrorException& e)
                {
                    // A text that cannot be prepared is reported with its error, and the loop goes
                    // on to the remaining cases. Left uncaught, the exception would end the test
                    // for both modes.
                    ADD_FAILURE() << DescribeError(e);
                    continue;
                }
                Rows got = RunOne(*executor, c.m_set());
                if (c.m_sort)
                {
                    // Neither text has an ORDER BY, and Cassandra returns partitions in token
                    // order, not by customer_id. Both sides are sorted so that the comparison is
                    // about the rows alone.
                    got = SortedRows(got);
                    expected = SortedRows(expected);
                }
                EXPECT_EQ(expected, got);
            }
        }
    }

    /// The text with each marker replaced by the literal, in order.
    std::string WithLiterals(const std::string& in_sql, const std::vector<std::string>& in_literals)
    {
        std::string text;
        size_t next = 0;
        for (char c : in_sql)
        {
            if ('?' == c)
            {
                // Each question mark counts as a marker, even inside quotes, so the texts must not
                // contain one as data. "BETWEEN ? AND ?" with 2 and 4 becomes "BETWEEN 2 AND 4". A
                // negative value needs its own parentheses: "-?" with "(-4)" gives "-(-4)", while
                // a bare -4 would give "--", which starts a comment in SQL.
                text += in_literals.at(next++);
                continue;
            }
            text += c;
        }
        // Too few literals already throw from at() above. This catches the opposite case, a
        // literal left over without a marker.
        EXPECT_EQ(next, in_literals.size()) << in_sql;
        return text;
    }

    /// A row count not checked: the text with the values written in fails
    /// today (Cassandra refuses the number the filter passes down), and the
    /// markers must fail the same way.
    constexpr size_t NOT_CHECKED = static_cast<size_t>(-1);

    TEST_F(SqlEngineParameterTest, EachShapeWithMarkersGivesTheRowsOfTheSameTextWithTheValuesWrittenIn)
    {
        struct Case
        {
            const char* m_sql;
            std::function<Set()> m_set;
            // Written so that the literal has the type of the bound value: 2.5E0 stands beside a
            // DOUBLE and 2.5 beside a NUMERIC. A literal of another type would compare two
            // different questions.
            std::vector<std::string> m_literals;
            // The row count is given apart from the comparison, so a fault that strikes the
            // literal and the marker alike is still noticed.
            size_t m_rows;
        };
        // The bound values are picked so that a wrong conversion would find a customer.
        // 1099511627778 is 2 to the power of 40 plus 2; cut to 32 bits it would be 2, a key that
        // exists, so zero rows shows it was not cut. Likewise 2.5 cut to an integer would find
        // customer 2. "? IN (subquery)" does not depend on the row, so with 3 it keeps all five.
        const Case cases[] = {
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id BETWEEN ? AND ?",
             [] { return Set{Int(1, 2), Int(2, 4)}; }, {"2", "4"}, 3},
            {"SELECT name FROM quarn_demo.customers WHERE ? = customer_id", [] { return Set{Int(1, 3)}; }, {"3"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ? + 1", [] { return Set{Int(1, 2)}; }, {"2"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = -?", [] { return Set{Int(1, -4)}; }, {"(-4)"}, 1},
            {"SELECT customer_id, CASE WHEN customer_id = ? THEN 'yes' ELSE 'no' END FROM quarn_demo.customers",
             [] { return Set{Int(1, 3)}; }, {"3"}, 5},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN "
             "(SELECT customer_id FROM quarn_demo.orders WHERE status = ?)",
             [] { return Set{WideText(1, "cancelled")}; }, {"'cancelled'"}, 1},
            {"SELECT customer_id FROM quarn_demo.customers WHERE ? IN "
             "(SELECT customer_id FROM quarn_demo.orders WHERE status = 'cancelled')",
             [] { return Set{Int(1, 3)}; }, {"3"}, 5},
            {"SELECT order_id FROM quarn_demo.orders WHERE customer_id = ? AND order_id > ?",
             [] { return Set{Int(1, 1), Int(2, 1001)}; }, {"1", "1001"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE NOT (customer_id = ?)", [] { return Set{Int(1, 2)}; },
             {"2"}, 4},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id = ? OR name = ?",
             [] { return Set{Int(1, 1), WideText(2, "Grace Hopper")}; }, {"1", "'Grace Hopper'"}, 2},
            {"SELECT COUNT(*) FROM quarn_demo.orders WHERE customer_id = ?", [] { return Set{Int(1, 3)}; }, {"3"}, 1},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (?, 3)", [] { return Set{Int(1, 1)}; },
             {"1"}, 2},
            {"SELECT customer_id, ? FROM quarn_demo.customers WHERE customer_id < 3", [] { return Set{Int(1, 7)}; },
             {"7"}, 2},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = CAST(? AS INTEGER)",
             [] { return Set{Text(1, "3")}; }, {"'3'"}, 1},
            {"SELECT ? + 1 FROM quarn_demo.customers WHERE customer_id = 1", [] { return Set{Int(1, 5)}; }, {"5"}, 1},
            {"SELECT {fn UCASE(?)} FROM quarn_demo.customers WHERE customer_id = 1",
             [] { return Set{WideText(1, "abc")}; }, {"'abc'"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ? AND customer_id = ?",
             [] { return Set{Int(1, 1), Int(2, 2)}; }, {"1", "2"}, 0},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id IN (?, ?)",
             [] { return Set{Int(1, 3), Int(2, 3)}; }, {"3", "3"}, 1},
            // Cassandra refuses LIMIT 0; TOP 0 is no rows.
            {"SELECT TOP ? name FROM quarn_demo.customers",
             [] { return Set{std::make_shared<ValueSource>(1, SQL_BIGINT, std::string(8, '\0'))}; }, {"0"}, 0},
            {"SELECT c.name FROM quarn_demo.customers c JOIN quarn_demo.orders o ON c.customer_id = o.customer_id "
             "AND o.status = ?",
             [] { return Set{WideText(1, "cancelled")}; }, {"'cancelled'"}, 1},
            {"SELECT order_id FROM quarn_demo.orders WHERE customer_id = ? ORDER BY order_id",
             [] { return Set{Int(1, 3)}; }, {"3"}, 2},
            {"SELECT * FROM quarn_demo.orders_vt_items WHERE customer_id = ?", [] { return Set{Int(1, 1)}; }, {"1"}, 3},
            {"SELECT customer_id FROM quarn_demo.customers WHERE name LIKE ?",
             [] { return Set{WideText(1, std::string(3000, 'x'))}; }, {"'" + std::string(3000, 'x') + "'"}, 0},
            {"SELECT customer_id FROM quarn_demo.customers WHERE vip = ?",
             [] { return Set{std::make_shared<ValueSource>(1, SQL_BIT, std::string(1, '\1'))}; }, {"1"}, 2},
            {"SELECT customer_id FROM quarn_demo.customers WHERE signed_up > ?",
             [] { return Set{Text(1, "2024-01-01 00:00:00")}; }, {"'2024-01-01 00:00:00'"}, 2},
            // Values of other types against the int key are compared in their
            // own type, as the literals are: none is cut to fit the key.
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?", [] { return Set{Double(1, 2.5)}; },
             {"2.5E0"}, 0},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?", [] { return Set{Double(1, 2.0)}; },
             {"2.0E0"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?",
             [] { return Set{Big(1, 1099511627778LL)}; }, {"1099511627778"}, 0},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?", [] { return Set{Numeric(1, "2.5")}; },
             {"2.5"}, 0},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?", [] { return Set{Numeric(1, "4")}; },
             {"4"}, 1},
            {"SELECT name FROM quarn_demo.customers WHERE customer_id = ?", [] { return Set{WideText(1, "3")}; },
             {"'3'"}, 1},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id IN (?, ?)",
             [] { return Set{Double(1, 2.5), Big(2, 3)}; }, {"2.5E0", "3"}, 1},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id BETWEEN ? AND ?",
             [] { return Set{Double(1, 1.5), Double(2, 3.5)}; }, {"1.5E0", "3.5E0"}, 2},
            {"SELECT customer_id FROM quarn_demo.customers WHERE customer_id < ?",
             [] { return Set{Big(1, 1099511627778LL)}; }, {"1099511627778"}, 5},
        };
        for (const char16_t* mode : MODES)
        {
            Open(mode);
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.m_sql) + " in mode " + quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
                // The rows, or the key of the error that ended the statement.
                const auto outcome = [](const std::function<Rows()>& in_run) {
                    // Turns an exception into a single error row, worded as RunSets words a failed
                    // fetch. The literal text and the text with markers can then be compared even
                    // when one fails at preparing and the other while its rows are read.
                    try
                    {
                        return SortedRows(in_run());
                    }
                    catch (const ErrorException& e)
                    {
                        return Rows{{"error " + e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8)}};
                    }
                };
                // The text with literals runs on the same connection and in the same mode as the
                // one with markers, so the two differ only in how the value arrives.
                const Rows expected = outcome([&] { return Query(WithLiterals(c.m_sql, c.m_literals)); });
                const Rows got = outcome([&] {
                    AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare(c.m_sql);
                    return RunOne(*executor, c.m_set());
                });
                if (NOT_CHECKED != c.m_rows)
                {
                    EXPECT_EQ(c.m_rows, expected.size()) << ::testing::PrintToString(expected);
                }
                EXPECT_EQ(expected, got);
            }
        }
    }

    // The marker compared with the int key is described as INTEGER; a value
    // bound beyond what the key holds is compared as itself by the engine
    // (the key cannot hold it, so Cassandra is not asked for it) and finds
    // nothing, in both modes; the next value of the key's type goes down again.
    TEST_F(SqlEngineParameterTest, AValueBeyondTheDescribedTypeFindsNothingAndStaysWithTheEngine)
    {
        for (const char16_t* mode : MODES)
        {
            Open(mode);
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            m_linesSeen = 0;
            for (const std::function<Set()>& set : std::vector<std::function<Set()>>{
                     [] { return Set{Big(1, 1099511627779LL)}; }, [] { return Set{Double(1, 3.5)}; }})
            {
                // Both values would reach customer 3 if they were cut to the key's type:
                // 1099511627779 is 2 to the power of 40 plus 3, and 3.5 loses its fraction. An
                // empty result shows the full value was compared.
                EXPECT_TRUE(RunOne(*executor, set()).empty());
                for (const std::string& query : ReadQueries())
                {
                    // A read of the whole table has no WHERE. The value must not show up in the
                    // query in any form, neither as it was bound nor cut to fit.
                    EXPECT_EQ(std::string::npos, query.find("WHERE")) << query;
                }
            }
            // The same prepared statement as above, which shows that passing the filter down is
            // decided for each execution. Two values that stayed with the engine do not keep the
            // third one there.
            EXPECT_EQ(1u, RunOne(*executor, {Int(1, 3)}).size());
            const std::vector<std::string> queries = ReadQueries();
            ASSERT_EQ(1u, queries.size());
            EXPECT_NE(std::string::npos, queries[0].find("WHERE \"customer_id\"  =  3 ")) << queries[0];
        }
    }

    TEST_F(SqlEngineParameterTest, TopTakesItsCountFromAMarker)
    {
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            m_linesSeen = 0;
            AutoPtr<Quarn::DSI::IQueryExecutor> executor = Prepare("SELECT TOP ? customer_id FROM quarn_demo.customers");
            // The length 8 is given because the text has zero bytes, where a plain C string would
            // end after the first byte. The eight bytes are a little-endian BIGINT with the value
            // 2.
            EXPECT_EQ(2u, RunOne(*executor, {std::make_shared<ValueSource>(1, SQL_BIGINT,
                                                                           std::string("\2\0\0\0\0\0\0\0", 8))})
                              .size());
            EXPECT_EQ(4u, RunOne(*executor, {std::make_shared<ValueSource>(1, SQL_BIGINT,
                                                                           std::string("\4\0\0\0\0\0\0\0", 8))})
                              .size());
            const std::vector<std::string> queries = ReadQueries();
            ASSERT_EQ(2u, queries.size());
            // The count reaches Cassandra as a LIMIT, so the engine does not read the table to its
            // end just to drop rows. Each execution has its own query with its own count, 2 and
            // then 4.
            EXPECT_NE(std::string::npos, queries[0].find("LIMIT 2")) << queries[0];
            EXPECT_NE(std::string::npos, queries[1].find("LIMIT 4")) << queries[1];
        }
    }

    TEST_F(SqlEngineParameterTest, ANullValueMatchesNothingAndANullKeyIsNotSentToCassandra)
    {
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            AutoPtr<Quarn::DSI::IQueryExecutor> byKey =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            EXPECT_TRUE(RunOne(*byKey, {Null(1, SQL_INTEGER)}).empty());
            // "= NULL" is never true: the engine keeps the filter rather than
            // sending Cassandra a key it would refuse.
            for (const std::string& query : ReadQueries())
            {
                EXPECT_EQ(std::string::npos, query.find("WHERE")) << query;
            }
            AutoPtr<Quarn::DSI::IQueryExecutor> byName =
                Prepare("SELECT customer_id FROM quarn_demo.customers WHERE name = ? OR customer_id = ?");
            // "name = NULL" is unknown for every row. Unknown OR true is true, which keeps
            // customer 4; unknown OR false stays unknown, which drops the others.
            EXPECT_EQ((Rows{{"4"}}), RunOne(*byName, {Null(1, SQL_WVARCHAR), Int(2, 4)}));
            // A NULL in the select list comes back as NULL.
            AutoPtr<Quarn::DSI::IQueryExecutor> listed =
                Prepare("SELECT customer_id, CAST(? AS INTEGER) FROM quarn_demo.customers WHERE customer_id = 2");
            EXPECT_EQ((Rows{{"2", "NULL"}}), RunOne(*listed, {Null(1, SQL_INTEGER)}));
        }
    }

    TEST_F(SqlEngineParameterTest, AnArrayOfSetsGivesOneResultPerSetAndTheStatusOfEach)
    {
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            AutoPtr<Quarn::DSI::IQueryExecutor> executor =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            Statuses statuses(0);
            // The middle key belongs to nobody. Its set still has a result of its own, an empty
            // one, and counts as a success, so the results keep the order and number of the sets.
            std::vector<Rows> results = RunSets(*executor, {{Int(1, 1)}, {Int(1, 99)}, {Int(1, 3)}}, &statuses);
            EXPECT_EQ((std::vector<Rows>{Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 1"), {},
                                         Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 3")}),
                      results);
            EXPECT_EQ((std::vector<DSIParamSetStatus>(3, Quarn::DSI::DSI_PARAM_SET_SUCCESS)), statuses.m_statuses);

            // A filter the engine keeps reads the table once per set.
            AutoPtr<Quarn::DSI::IQueryExecutor> byName =
                Prepare("SELECT customer_id FROM quarn_demo.customers WHERE name = ?");
            results = RunSets(*byName, {{WideText(1, "Grace Hopper")}, {WideText(1, "nobody")},
                                        {WideText(1, "Ada Lovelace")}}, &statuses);
            EXPECT_EQ((std::vector<Rows>{{{"3"}}, {}, {{"1"}}}), results);

            // A set whose value is no number fails as the text with the value
            // written in fails, when its rows are read; the other sets give
            // their rows.  The sets of one array share their binding: here
            // character values.
            Rows literal;
            try
            {
                literal = Query("SELECT name FROM quarn_demo.customers WHERE customer_id = 'two'");
            }
            catch (const ErrorException& e)
            {
                literal = {{"error " + e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8)}};
            }
            // Fixes the error itself, so the comparison below cannot pass merely because both ways
            // fail in some other manner.
            EXPECT_EQ((Rows{{"error InvalidCharValForCast"}}), literal);
            AutoPtr<Quarn::DSI::IQueryExecutor> byText =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            results = RunSets(*byText, {{Text(1, "2")}, {Text(1, "two")}, {Text(1, "5")}}, &statuses);
            EXPECT_EQ((std::vector<Rows>{Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 2"), literal,
                                         Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 5")}),
                      results);
            // The set with "two" is a success too. Its value is converted while rows are read, and
            // by then the execution is over and its status has been set.
            EXPECT_EQ((std::vector<DSIParamSetStatus>(3, Quarn::DSI::DSI_PARAM_SET_SUCCESS)), statuses.m_statuses);

            // A TOP without a count fails as its rows are opened.
            AutoPtr<Quarn::DSI::IQueryExecutor> top = Prepare("SELECT TOP ? name FROM quarn_demo.customers");
            // Builds a BIGINT from the four bytes of an INTEGER and four zero bytes. This gives
            // the right number for small positive values on a little-endian machine; a negative
            // value would need its sign carried into the upper half.
            const std::string one = IntBytes(1) + std::string(4, '\0');
            const std::string two = IntBytes(2) + std::string(4, '\0');
            results = RunSets(*top, {{std::make_shared<ValueSource>(1, SQL_BIGINT, one)}, {Null(1, SQL_BIGINT)},
                                     {std::make_shared<ValueSource>(1, SQL_BIGINT, two)}});
            // An assertion and not an expectation, because the lines below index all three
            // results.
            ASSERT_EQ(3u, results.size());
            EXPECT_EQ(1u, results[0].size());
            EXPECT_EQ((Rows{{"error InvalidValueForTopN"}}), results[1]);
            EXPECT_EQ(2u, results[2].size());

            // A set that fails while it executes is marked; the connection
            // stops after a failed set, so the sets after it stay unused.
            results = RunSets(*executor, {{Int(1, 1)}, {Int(2, 1)}, {Int(1, 3)}}, &statuses);
            EXPECT_EQ((std::vector<DSIParamSetStatus>{Quarn::DSI::DSI_PARAM_SET_SUCCESS, Quarn::DSI::DSI_PARAM_SET_ERROR,
                                                      Quarn::DSI::DSI_PARAM_SET_UNUSED}),
                      statuses.m_statuses);
            ASSERT_EQ(1u, m_diagnostics.m_posted.size()) << ::testing::PrintToString(m_diagnostics.Keys());
            EXPECT_EQ("InvalidNumberParameters@2", m_diagnostics.Keys()[0]);
            EXPECT_TRUE(m_diagnostics.m_posted[0].m_isError);
            EXPECT_EQ((std::vector<Rows>{Cql("SELECT name FROM quarn_demo.customers WHERE customer_id = 1")}), results);
        }
    }

    TEST_F(SqlEngineParameterTest, DataPushedBeforeTheExecutionIsTheValue)
    {
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            AutoPtr<Quarn::DSI::IQueryExecutor> executor =
                Prepare("SELECT customer_id FROM quarn_demo.customers WHERE name = ?");
            auto pushed = std::make_shared<ValueSource>(1, SQL_WVARCHAR, std::nullopt, true);
            const std::string first = WideBytes("Grace");
            const std::string second = WideBytes(" Hopper");
            // The sizes are in bytes: 10 for "Grace" and 14 for " Hopper". The pieces are joined
            // in the order they are pushed, and FinalizePushedParamData marks the end before the
            // execution. The source in the set then only says that parameter 1 was pushed.
            executor->PushParamData(1, first.data(), first.size());
            executor->PushParamData(1, second.data(), second.size());
            executor->FinalizePushedParamData();
            EXPECT_EQ((Rows{{"3"}}), RunOne(*executor, {pushed}));
        }
    }

    TEST_F(SqlEngineParameterTest, SourcesThatDoNotFitTheMarkersAreRefused)
    {
        for (const char16_t* mode : MODES)
        {
            SCOPED_TRACE(quarn_wstring(mode).GetAsAnsiString(ENC_UTF8));
            Open(mode);
            AutoPtr<Quarn::DSI::IQueryExecutor> executor =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ?");
            // A parameter the statement does not have: its count in the error.
            Statuses statuses(0);
            // RunSets does not throw for a refused set. The error arrives as a posted diagnostic
            // and a status, and the single message parameter "1" is the number of markers the
            // statement has, not the number of sources given.
            RunSets(*executor, {{Int(1, 1), Int(2, 2)}}, &statuses);
            ASSERT_EQ(1u, m_diagnostics.m_posted.size()) << ::testing::PrintToString(m_diagnostics.Keys());
            EXPECT_EQ("InvalidNumberParameters", m_diagnostics.m_posted[0].m_messageKey.GetAsAnsiString(ENC_UTF8));
            ASSERT_EQ(1u, m_diagnostics.m_posted[0].m_parameters.size());
            EXPECT_EQ("1", m_diagnostics.m_posted[0].m_parameters[0].GetAsAnsiString(ENC_UTF8));
            EXPECT_EQ(Quarn::DSI::DSI_PARAM_SET_ERROR, statuses.m_statuses[0]);

            // A marker without a source.
            AutoPtr<Quarn::DSI::IQueryExecutor> two =
                Prepare("SELECT name FROM quarn_demo.customers WHERE customer_id = ? OR customer_id = ?");
            EXPECT_EQ(2, two->GetNumParams());
            // The opposite mismatch has another key: with too few sources, the error is
            // InvalidArgument on set 1. The statuses object is reused here, as RunSets replaces
            // its whole content.
            RunSets(*two, {{Int(1, 1)}}, &statuses);
            ASSERT_EQ(1u, m_diagnostics.m_posted.size()) << ::testing::PrintToString(m_diagnostics.Keys());
            EXPECT_TRUE(m_diagnostics.m_posted[0].m_isError);
            EXPECT_EQ("InvalidArgument@1", m_diagnostics.Keys()[0]);
            EXPECT_EQ(Quarn::DSI::DSI_PARAM_SET_ERROR, statuses.m_statuses[0]);
            // The statement still runs with the right sources.
            EXPECT_EQ(2u, RunOne(*two, {Int(1, 1), Int(2, 2)}).size());
        }
    }
}
