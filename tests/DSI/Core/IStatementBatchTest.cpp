// Batches of statement texts on a statement: the entries of texts that give
// row counts, the failures that become entries (and the stop-on-error flag),
// warnings and errors posted while a text runs, the statement's listener
// before, during and after a batch, and the log lines with their masked
// texts.  A small data engine makes executors that behave as each text asks.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IParameterSet.h"
#include "DSITestObjects.h"
#include "Support/IWarningListener.h"

namespace QuarnStatementBatchTest
{
    using namespace QuarnDsiCoreTest;

    /// What the executor of one text does.
    struct Behaviour
    {
        enum Result
        {
            COUNT,
            UNKNOWN_COUNT,
            RESULT_SET
        };

        quarn_uint16 m_params = 0;
        std::vector<Result> m_results = {COUNT};
        quarn_uint64 m_rowCount = 1;
        std::vector<PostedDiagnostic> m_posts;
        bool m_throwInPrepare = false;
        bool m_throwDsiError = false;
        bool m_throwOtherError = false;
        DSIParamSetStatus m_status = DSI_PARAM_SET_SUCCESS;
        DSIExecutionMode m_mode = DSI_EXECUTION_CLASSIC;
        /// Asked during Execute; the answer lands in Script::m_localeSeen.
        bool m_askLocale = false;
        const char* m_setLocale = nullptr;
        /// Posted by the walk over the results when it finds no further one.
        std::vector<PostedDiagnostic> m_postsAtEndOfResults;
    };

    /// The behaviours by text (row count 1 for any other text) and what the
    /// engines and executors saw.
    struct Script
    {
        std::map<std::u16string, Behaviour> m_behaviours;
        std::vector<std::string> m_calls;
        std::vector<std::u16string> m_prepared;
        int m_liveEngines = 0;
        int m_liveExecutors = 0;
        IWarningListener* m_executeListener = nullptr;
        IWarningListener* m_statementListenerDuringExecute = nullptr;
        std::string m_localeSeen;
        IStatement* m_statement = nullptr;
    };

    class NoColumns : public IColumns
    {
    public:
        DSIColumn* GetColumn(quarn_uint16) override { return nullptr; }
        quarn_uint16 GetColumnCount() override { return 0; }
        void LogColumns(ILogger*) override {}
    };

    class NoRows : public DSISimpleResultSet
    {
    public:
        bool HasRowCount() override { return false; }
        IColumns* GetSelectColumns() override { return &m_columns; }

    protected:
        void DoCloseCursor() override {}
        bool MoveToNextRow() override { return false; }

    private:
        NoColumns m_columns;
    };

    /// A walk that posts when it runs out of results.
    class PostingWalk : public IQueryExecutorResults
    {
    public:
        PostingWalk(IResults* in_results, const std::vector<PostedDiagnostic>& in_posts) :
            IQueryExecutorResults(in_results), m_posts(in_posts)
        {
        }

        IResult* Next(IWarningListener* in_listener, IParameterSetIter* in_outputs,
                      IParameterSetStatusSet* in_statuses) override
        {
            IResult* result = IQueryExecutorResults::Next(in_listener, in_outputs, in_statuses);
            if (nullptr == result)
            {
                for (const PostedDiagnostic& post : m_posts)
                {
                    in_listener->Post(post);
                }
            }
            return result;
        }

    private:
        std::vector<PostedDiagnostic> m_posts;
    };

    class ScriptedExecutor : public IQueryExecutor
    {
    public:
        ScriptedExecutor(Script& io_script, const Behaviour& in_behaviour) :
            m_script(io_script), m_behaviour(in_behaviour)
        {
            ++m_script.m_liveExecutors;
        }
        ~ScriptedExecutor() override { --m_script.m_liveExecutors; }

        void CancelExecute() override {}
        void ClearCancel() override {}
        void PopulateParameters(IParameterDescriptions*) override {}
        void PushParamData(quarn_uint16, const void*, quarn_unsigned_native) override {}
        void FinalizePushedParamData() override { m_script.m_calls.push_back("finalize"); }

        void Execute(IWarningListener* in_listener, IParameterSetIter* in_inputs, IParameterSetIter* in_outputs,
                     IParameterSetStatusSet* in_statuses) override
        {
            m_script.m_calls.push_back("execute");
            m_script.m_executeListener = in_listener;
            m_script.m_statementListenerDuringExecute = m_script.m_statement->GetWarningListener();

            // The stand-ins of a text without parameters: one empty set.
            EXPECT_EQ(1u, in_inputs->GetParameterSetCount());
            EXPECT_TRUE(in_inputs->Next());
            EXPECT_EQ(0u, in_inputs->GetCurrentParameterSet()->GetParameterCount());
            EXPECT_FALSE(in_inputs->Next());
            EXPECT_NE(in_inputs, in_outputs);
            EXPECT_EQ(1u, in_statuses->GetStatusSetCount());
            EXPECT_EQ(DSI_PARAM_SET_UNUSED, in_statuses->GetStatus(1));

            if (m_behaviour.m_askLocale)
            {
                m_script.m_localeSeen = in_listener->GetLocale();
            }
            if (m_behaviour.m_setLocale)
            {
                in_listener->SetLocale(m_behaviour.m_setLocale);
            }
            for (const PostedDiagnostic& post : m_behaviour.m_posts)
            {
                in_listener->Post(post);
            }
            if (m_behaviour.m_throwDsiError)
            {
                throw DSIException(u"FuncNotSupported");
            }
            if (m_behaviour.m_throwOtherError)
            {
                throw std::runtime_error("lost the connection");
            }
            in_statuses->SetStatus(1, m_behaviour.m_status);
            m_results.Reset(new DSIResults());
            for (Behaviour::Result result : m_behaviour.m_results)
            {
                switch (result)
                {
                    case Behaviour::COUNT:
                        m_results->AddResult(AutoPtr<IResult>(new DSISimpleRowCountResult(
                            static_cast<quarn_unsigned_native>(m_behaviour.m_rowCount))));
                        break;
                    case Behaviour::UNKNOWN_COUNT:
                        m_results->AddResult(
                            AutoPtr<IResult>(new DSISimpleRowCountResult(DSISimpleRowCountResult::UNKNOWN_ROW_COUNT)));
                        break;
                    case Behaviour::RESULT_SET:
                        m_results->AddResult(AutoPtr<IResult>(new NoRows()));
                        break;
                }
            }
        }

        void GetResults(AutoPtr<IQueryExecutorResults>& out_results) override
        {
            out_results.Reset(new PostingWalk(m_results.Get(), m_behaviour.m_postsAtEndOfResults));
        }
        IResults* GetResults() override { return m_results.Get(); }
        quarn_uint16 GetNumParams() override { return m_behaviour.m_params; }
        DSIExecutionMode GetExecutionMode() override { return m_behaviour.m_mode; }
        bool GetNextPushedParamRequested(quarn_uint16&, quarn_unsigned_native&) override { return false; }

    private:
        Script& m_script;
        Behaviour m_behaviour;
        AutoPtr<DSIResults> m_results;
    };

    class ScriptedEngine : public IDataEngine
    {
    public:
        explicit ScriptedEngine(Script& io_script) : m_script(io_script) { ++m_script.m_liveEngines; }
        ~ScriptedEngine() override { --m_script.m_liveEngines; }

        AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableId, const std::vector<Variant>&, const quarn_wstring&,
                                               const quarn_wstring&, bool) override
        {
            return AutoPtr<IResult>();
        }

        using IDataEngine::Prepare;
        AutoPtr<IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) override
        {
            EXPECT_TRUE(m_isDirect) << "prepared before the switch to direct execution";
            const std::u16string text = in_sqlQuery.GetAsPlatformWString();
            m_script.m_prepared.push_back(text);
            const auto it = m_script.m_behaviours.find(text);
            const Behaviour behaviour = (m_script.m_behaviours.end() == it) ? Behaviour() : it->second;
            if (behaviour.m_throwInPrepare)
            {
                throw DSIException(u"GenErr1", {quarn_wstring(u"syntax")});
            }
            return AutoPtr<IQueryExecutor>(new ScriptedExecutor(m_script, behaviour));
        }

        void SetDirectExecution() override { m_isDirect = true; }

    private:
        Script& m_script;
        bool m_isDirect = false;
    };

    class RecordingListener : public IWarningListener
    {
    public:
        void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        quarn_string GetLocale() override { return "fr-FR"; }

        std::vector<PostedDiagnostic> m_posted;
    };

    /// Rewrites every text by appending a marker; can fail instead.
    class RewritingConnection : public TestConnection
    {
    public:
        using TestConnection::TestConnection;

        void ToNativeSql(const quarn_wstring& in_sqlString, quarn_wstring& out_nativeSqlString) override
        {
            if (m_fail)
            {
                throw DSIException(u"GenErr1", {quarn_wstring(u"rewrite")});
            }
            out_nativeSqlString = in_sqlString + quarn_wstring(u" /*native*/");
        }

        bool m_fail = false;
    };

    PostedDiagnostic Warning(const char16_t* in_key, DiagState in_state = DIAG_STR_RIGHT_TRUNC_WARNING)
    {
        PostedDiagnostic warning;
        warning.m_diagState = in_state;
        warning.m_componentId = DSI_ERROR;
        warning.m_messageKey = in_key;
        return warning;
    }

    PostedDiagnostic Error(const char16_t* in_key)
    {
        PostedDiagnostic error = Warning(in_key, DIAG_GENERAL_ERROR);
        error.m_isError = true;
        return error;
    }

    std::string Key(const ErrorException& in_error)
    {
        return N(in_error.GetMessageKeyOrText());
    }

    typedef std::vector<std::vector<ErrorException>> ErrorLists;

    /// One entry as the walk gives it: the row count, "unknown", or the keys;
    /// the lists of the entries with diagnostics into out_errors.
    std::vector<std::string> Entries(IBatchResult& io_result, ErrorLists* out_errors = nullptr)
    {
        std::vector<std::string> entries;
        for (;;)
        {
            const DSIBatchMoveResult move = io_result.MoveNext();
            if (DSI_BATCH_NO_MORE == move)
            {
                break;
            }
            if (DSI_BATCH_ROW_COUNT == move)
            {
                EXPECT_TRUE(io_result.GetCurrentErrors().empty());
                quarn_uint64 count = 0;
                entries.push_back(io_result.GetCurrentRowCount(count) ? std::to_string(count) : "unknown");
                continue;
            }
            EXPECT_EQ(DSI_BATCH_ERRORS, move);
            if (out_errors)
            {
                out_errors->push_back(io_result.GetCurrentErrors());
            }
            std::string keys;
            for (const ErrorException& error : io_result.GetCurrentErrors())
            {
                keys += (keys.empty() ? "" : ",") + Key(error);
            }
            entries.push_back("[" + keys + "]");
        }
        // The walk stays at its end.
        EXPECT_EQ(DSI_BATCH_NO_MORE, io_result.MoveNext());
        return entries;
    }

    std::vector<quarn_wstring> Texts(std::initializer_list<const char16_t*> in_texts)
    {
        std::vector<quarn_wstring> texts;
        for (const char16_t* text : in_texts)
        {
            texts.emplace_back(text);
        }
        return texts;
    }

    class IStatementBatchTest : public ::testing::Test
    {
    protected:
        IStatementBatchTest() :
            m_environment((SetStartupEncodings(), &m_driver)), m_connection(&m_environment),
            m_statement(&m_connection)
        {
            m_script.m_statement = &m_statement;
            m_statement.m_engineMaker = [this](IStatement*) { return new ScriptedEngine(m_script); };
            m_statement.RegisterWarningListener(&m_ownListener);
        }

        ~IStatementBatchTest() override { DSIDriverSingleton::SetInstance(nullptr, nullptr); }

        std::vector<std::string> Run(const std::vector<quarn_wstring>& in_texts)
        {
            AutoPtr<IBatchResult> result = m_statement.ExecuteBatch(in_texts);
            EXPECT_EQ(&m_ownListener, m_statement.GetWarningListener());
            EXPECT_EQ(0, m_script.m_liveEngines);
            EXPECT_EQ(0, m_script.m_liveExecutors);
            return Entries(*result);
        }

        std::vector<std::string> LogLines(const std::string& in_tag)
        {
            return m_driver.m_lineLogger ? m_driver.m_lineLogger->Lines(in_tag) : std::vector<std::string>();
        }

        void SetStopOnError(quarn_uint32 in_value)
        {
            m_connection.SetProperty(DSI_CONN_STOP_ON_ERROR, AttributeData::MakeNewUInt32AttributeData(in_value));
        }

        TestDriver m_driver;
        TestEnvironment m_environment;
        RewritingConnection m_connection;
        TestStatement m_statement;
        RecordingListener m_ownListener;
        Script m_script;
    };

    TEST_F(IStatementBatchTest, TextsWithRowCountsGiveOneEntryEach)
    {
        m_script.m_behaviours[u"INSERT 2"].m_rowCount = 2;
        m_script.m_behaviours[u"UPDATE ?"].m_results = {Behaviour::UNKNOWN_COUNT};
        m_script.m_behaviours[u"STREAMED"].m_mode = DSI_EXECUTION_STREAMING;

        EXPECT_EQ((std::vector<std::string>{"1", "2", "unknown", "1"}),
                  Run(Texts({u"INSERT 1", u"INSERT 2", u"UPDATE ?", u"STREAMED"})));
        EXPECT_EQ((std::vector<std::u16string>{u"INSERT 1", u"INSERT 2", u"UPDATE ?", u"STREAMED"}),
                  m_script.m_prepared);
        // Pushed data is finished before a classic execution, after a streaming one.
        EXPECT_EQ((std::vector<std::string>{"finalize", "execute", "finalize", "execute", "finalize", "execute",
                                            "execute", "finalize"}),
                  m_script.m_calls);
        EXPECT_TRUE(m_ownListener.m_posted.empty());
    }

    TEST_F(IStatementBatchTest, AnEmptyListGivesNoEntries)
    {
        EXPECT_TRUE(Run({}).empty());
        EXPECT_TRUE(m_script.m_prepared.empty());
    }

    TEST_F(IStatementBatchTest, TheFailureOfATextBecomesItsEntryAndTheBatchGoesOn)
    {
        struct FailureCase
        {
            const char* m_name;
            void (*m_setUp)(Behaviour&);
            const char* m_entry;
        };
        const FailureCase cases[] = {
            {"result set", [](Behaviour& b) { b.m_results = {Behaviour::RESULT_SET}; }, "[ExecuteBatchResultSet]"},
            {"parameters", [](Behaviour& b) { b.m_params = 1; }, "[ExecuteBatchParameters]"},
            {"no result", [](Behaviour& b) { b.m_results.clear(); }, "[ExecuteBatchNoResults]"},
            {"two results", [](Behaviour& b) { b.m_results = {Behaviour::COUNT, Behaviour::COUNT}; },
             "[ExecuteBatchMultipleResults]"},
            {"error status alone", [](Behaviour& b) { b.m_status = DSI_PARAM_SET_ERROR; },
             "[ExecuteBatchUnknownError]"},
            {"thrown by Execute", [](Behaviour& b) { b.m_throwDsiError = true; }, "[FuncNotSupported]"},
            {"thrown by Prepare", [](Behaviour& b) { b.m_throwInPrepare = true; }, "[GenErr1]"},
        };
        for (const FailureCase& c : cases)
        {
            SCOPED_TRACE(c.m_name);
            m_script = Script();
            m_script.m_statement = &m_statement;
            c.m_setUp(m_script.m_behaviours[u"FAILS"]);
            AutoPtr<IBatchResult> result = m_statement.ExecuteBatch(Texts({u"INSERT", u"FAILS", u"INSERT"}));
            ErrorLists errors;
            EXPECT_EQ((std::vector<std::string>{"1", c.m_entry, "1"}), Entries(*result, &errors));
            EXPECT_EQ(0, m_script.m_liveEngines);
            EXPECT_EQ(0, m_script.m_liveExecutors);

            // The entry carries the exception of the DSI component itself.
            ASSERT_EQ(1u, errors.size());
            ASSERT_EQ(1u, errors[0].size());
            EXPECT_EQ(DIAG_GENERAL_ERROR, errors[0][0].GetDiagState());
            EXPECT_EQ(DSI_ERROR, errors[0][0].GetComponentId());
        }
        EXPECT_TRUE(m_ownListener.m_posted.empty());
    }

    TEST_F(IStatementBatchTest, AnExceptionOfAnotherKindBecomesAGeneralError)
    {
        m_script.m_behaviours[u"FAILS"].m_throwOtherError = true;
        AutoPtr<IBatchResult> result = m_statement.ExecuteBatch(Texts({u"FAILS"}));
        ASSERT_EQ(DSI_BATCH_ERRORS, result->MoveNext());
        ASSERT_EQ(1u, result->GetCurrentErrors().size());
        EXPECT_EQ(DIAG_GENERAL_ERROR, result->GetCurrentErrors()[0].GetDiagState());
        EXPECT_NE(std::string::npos, std::string(result->GetCurrentErrors()[0].what()).find("lost the connection"));
    }

    TEST_F(IStatementBatchTest, StopOnErrorEndsTheBatchAfterTheFirstFailedText)
    {
        m_script.m_behaviours[u"SELECT"].m_results = {Behaviour::RESULT_SET};
        const std::vector<quarn_wstring> texts = Texts({u"INSERT 1", u"SELECT", u"INSERT 3"});

        SetStopOnError(1);
        EXPECT_EQ((std::vector<std::string>{"1", "[ExecuteBatchResultSet]"}), Run(texts));
        EXPECT_EQ((std::vector<std::u16string>{u"INSERT 1", u"SELECT"}), m_script.m_prepared);

        // Only the lowest bit of the flag counts.
        SetStopOnError(2);
        EXPECT_EQ((std::vector<std::string>{"1", "[ExecuteBatchResultSet]", "1"}), Run(texts));
        SetStopOnError(3);
        EXPECT_EQ((std::vector<std::string>{"1", "[ExecuteBatchResultSet]"}), Run(texts));
    }

    TEST_F(IStatementBatchTest, WarningsOfATextBecomeItsEntryAndErrorsPassThrough)
    {
        // A warning with a count: the entry holds the warning, not the count.
        m_script.m_behaviours[u"TRUNCATES"].m_posts = {Warning(u"StrRightTrunc")};
        // Warnings before a failure come first, then the failure.
        Behaviour& failing = m_script.m_behaviours[u"WARNS AND FAILS"];
        failing.m_posts = {Warning(u"First"), Warning(u"Second", DIAG_OPT_VAL_CHANGED)};
        failing.m_throwDsiError = true;
        // A failed status with a reason posted is not an unknown error.
        Behaviour& explained = m_script.m_behaviours[u"EXPLAINED"];
        explained.m_posts = {Warning(u"Reason")};
        explained.m_status = DSI_PARAM_SET_ERROR;
        // An error posted while the text runs goes to the statement's own
        // listener unchanged and leaves the text its count.
        m_script.m_behaviours[u"POSTS ERROR"].m_posts = {Error(u"PostedError")};

        AutoPtr<IBatchResult> result =
            m_statement.ExecuteBatch(Texts({u"TRUNCATES", u"WARNS AND FAILS", u"EXPLAINED", u"POSTS ERROR"}));
        ErrorLists errors;
        EXPECT_EQ((std::vector<std::string>{"[StrRightTrunc]", "[First,Second,FuncNotSupported]", "[Reason]", "1"}),
                  Entries(*result, &errors));
        ASSERT_EQ(3u, errors.size());
        EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, errors[0][0].GetDiagState());
        EXPECT_EQ(DSI_ERROR, errors[0][0].GetComponentId());
        EXPECT_EQ(DIAG_OPT_VAL_CHANGED, errors[1][1].GetDiagState());

        ASSERT_EQ(1u, m_ownListener.m_posted.size());
        EXPECT_TRUE(m_ownListener.m_posted[0].m_isError);
        EXPECT_EQ(quarn_wstring(u"PostedError"), m_ownListener.m_posted[0].m_messageKey);
        EXPECT_EQ(DIAG_GENERAL_ERROR, m_ownListener.m_posted[0].m_diagState);
    }

    TEST_F(IStatementBatchTest, WarningsPostedAfterATextHasItsCountGoToTheStatementsListener)
    {
        m_script.m_behaviours[u"LATE"].m_postsAtEndOfResults = {Warning(u"Late1"), Warning(u"Late2")};
        EXPECT_EQ((std::vector<std::string>{"1", "1"}), Run(Texts({u"LATE", u"INSERT"})));
        // Handed on last first, as warnings again.
        ASSERT_EQ(2u, m_ownListener.m_posted.size());
        EXPECT_EQ(quarn_wstring(u"Late2"), m_ownListener.m_posted[0].m_messageKey);
        EXPECT_EQ(quarn_wstring(u"Late1"), m_ownListener.m_posted[1].m_messageKey);
        EXPECT_FALSE(m_ownListener.m_posted[0].m_isError);
        EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, m_ownListener.m_posted[0].m_diagState);
    }

    TEST_F(IStatementBatchTest, TheInterceptorStandsInForTheStatementsListenerOnlyDuringTheBatch)
    {
        m_script.m_behaviours[u"ASKS"].m_askLocale = true;
        m_script.m_behaviours[u"ASKS"].m_setLocale = "fr-FR"; // the same locale: allowed
        EXPECT_EQ((std::vector<std::string>{"1"}), Run(Texts({u"ASKS"})));
        IWarningListener* interceptor = m_script.m_executeListener;
        ASSERT_NE(nullptr, interceptor);
        EXPECT_NE(&m_ownListener, interceptor);
        EXPECT_EQ(interceptor, m_script.m_statementListenerDuringExecute);
        EXPECT_EQ("fr-FR", m_script.m_localeSeen);

        // An executor that kept the listener posts after the batch: both kinds
        // reach the statement's own listener.
        EXPECT_EQ("en-US", interceptor->GetLocale());
        interceptor->Post(Warning(u"Late"));
        interceptor->Post(Error(u"LateError"));
        ASSERT_EQ(2u, m_ownListener.m_posted.size());
        EXPECT_EQ(quarn_wstring(u"Late"), m_ownListener.m_posted[0].m_messageKey);
        EXPECT_FALSE(m_ownListener.m_posted[0].m_isError);
        EXPECT_EQ(quarn_wstring(u"LateError"), m_ownListener.m_posted[1].m_messageKey);
        EXPECT_TRUE(m_ownListener.m_posted[1].m_isError);

        // The next batch reuses the interceptor and starts with nothing collected.
        m_script.m_behaviours[u"TRUNCATES"].m_posts = {Warning(u"StrRightTrunc")};
        EXPECT_EQ((std::vector<std::string>{"[StrRightTrunc]", "1"}), Run(Texts({u"TRUNCATES", u"INSERT"})));
        EXPECT_EQ(interceptor, m_script.m_executeListener);
        EXPECT_EQ(2u, m_ownListener.m_posted.size());
    }

    TEST_F(IStatementBatchTest, ChangingTheLocaleDuringABatchIsAnInternalFault)
    {
        m_script.m_behaviours[u"CHANGES"].m_setLocale = "de-DE";
        EXPECT_DEATH(m_statement.ExecuteBatch(Texts({u"CHANGES"})),
                     "Attempting to change statement WarningListener locale from \"fr-FR\" to \"de-DE\"");
    }

    TEST_F(IStatementBatchTest, AFailedRewriteEndsTheBatchAndGivesTheListenerBack)
    {
        m_driver.SetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL, AttributeData::MakeNewInt32AttributeData(1));
        m_connection.m_fail = true;
        EXPECT_THROW(m_statement.ExecuteBatch(Texts({u"INSERT"})), DSIException);
        EXPECT_EQ(&m_ownListener, m_statement.GetWarningListener());
        EXPECT_TRUE(m_script.m_prepared.empty());

        // The interceptor was detached: the next batch can attach it again.
        m_connection.m_fail = false;
        EXPECT_EQ((std::vector<std::string>{"1"}), Run(Texts({u"INSERT"})));
    }

    TEST_F(IStatementBatchTest, TheLogShowsEveryTextMasked)
    {
        m_script.m_behaviours[u"SELECT 1"].m_results = {Behaviour::RESULT_SET};
        EXPECT_EQ((std::vector<std::string>{"1", "[ExecuteBatchResultSet]"}),
                  Run(Texts({u"CREATE ROLE r WITH PASSWORD = 'secret'", u"SELECT 1"})));
        EXPECT_EQ((std::vector<std::string>{"Executing query: CREATE ROLE r WITH PASSWORD = '****'",
                                            "Executing query: SELECT 1"}),
                  LogLines("INFO"));
        EXPECT_EQ((std::vector<std::string>{"Result for statement 0 is KNOWN_ROWCOUNT(1)",
                                            "Result for statement 1 is ERRORS(0)"}),
                  LogLines("DEBUG"));
        // The data engine still gets the text itself.
        EXPECT_EQ(std::u16string(u"CREATE ROLE r WITH PASSWORD = 'secret'"), m_script.m_prepared[0]);
    }

    TEST_F(IStatementBatchTest, TheRewrittenTextRunsAndBothTextsAreLoggedMasked)
    {
        m_driver.SetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL, AttributeData::MakeNewInt32AttributeData(1));
        EXPECT_EQ((std::vector<std::string>{"1"}), Run(Texts({u"ALTER USER u WITH PASSWORD 'x'"})));
        EXPECT_EQ((std::vector<std::u16string>{u"ALTER USER u WITH PASSWORD 'x' /*native*/"}), m_script.m_prepared);
        EXPECT_EQ((std::vector<std::string>{"Query before IConnection::ToNativeSql: ALTER USER u WITH PASSWORD '****'",
                                            "Result for statement 0 is KNOWN_ROWCOUNT(1)"}),
                  LogLines("DEBUG"));
        EXPECT_EQ((std::vector<std::string>{"Executing query: ALTER USER u WITH PASSWORD '****' /*native*/"}),
                  LogLines("INFO"));
    }

    TEST_F(IStatementBatchTest, TheInstalledDriverDecidesWhetherTextsAreLogged)
    {
        // Without an installed driver the statement's own driver answers (4:
        // log each text); the installed one answers when there is one.
        TestDriver installed;
        installed.SetProperty(DSI_DRIVER_QUERY_LOG_LEVEL, AttributeData::MakeNewInt32AttributeData(0));
        DSIDriverSingleton::SetInstance(&installed, nullptr);
        EXPECT_EQ((std::vector<std::string>{"1"}), Run(Texts({u"INSERT"})));
        EXPECT_TRUE(LogLines("INFO").empty());

        DSIDriverSingleton::SetInstance(nullptr, nullptr);
        EXPECT_EQ((std::vector<std::string>{"1"}), Run(Texts({u"INSERT"})));
        EXPECT_EQ((std::vector<std::string>{"Executing query: INSERT"}), LogLines("INFO"));
    }
}
