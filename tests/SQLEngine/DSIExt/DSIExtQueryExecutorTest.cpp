// The query executor and its execution context over a result factory of the
// tests' own: parameter sets with their statuses and diagnostics, cancel,
// data pushed before and during execution, the parameter cache and the
// executor context.
#include "ParameterSourceStub.h"
#include "DSIExtFrameTestSupport.h"

#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <map>

namespace QuarnDsiExtExecutorTest
{
    using namespace QuarnDsiExtFrameTest;

    // The executor passes its statement on without looking into it.
    int s_opaqueStatement = 0;

    // Builds a list whose entries all point at the same static int, cast to a statement pointer.
    // The deleter does nothing because the int is static storage and was never allocated as a
    // statement. An entry may be passed around and compared, but reading through it would be
    // invalid. A count of 2 gives the list that PrepareResults refuses.
    AutoPtr<AEStatements> OneStatement(int in_count = 1)
    {
        AutoPtr<AEStatements> statements(new AEStatements());
        for (int i = 0; i < in_count; ++i)
        {
            statements->AddStatement(std::shared_ptr<AEStatement>(reinterpret_cast<AEStatement*>(&s_opaqueStatement),
                                                                  [](AEStatement*) {}));
        }
        return statements;
    }

    // Shared by a test and its scripted factory: the test fills in which set should misbehave, and
    // the run writes back what happened. Sets are numbered from 1, so the default 0 in the three
    // selector fields matches no set.
    struct Script
    {
        quarn_uint32 m_failingSet = 0;
        quarn_uint32 m_warningSet = 0;
        // The set in which the operators post, as a conversion does: to the
        // executor context's listener, with no row of their own.
        quarn_uint32 m_operatorPostSet = 0;
        // Borrowed, and needed only when m_operatorPostSet is used. The test has to fill it in
        // after the executor exists and before the run, since the execution dereferences it
        // without a check.
        DSIExtExecutorContext* m_executorContext = nullptr;
        std::vector<quarn_uint32> m_ran;
        // Per set, the pushed parameters as text, each as number, equals sign, value and
        // semicolon, for example "1=abcdef;".
        std::map<quarn_uint32, std::string> m_pushed;
        int m_results = 0;
    };

    class ScriptedFactory : public ETResultFactory
    {
    public:
        explicit ScriptedFactory(Script& io_script) : m_script(io_script) {}

        class ScriptedExecution : public Execution
        {
        public:
            // The context is kept as a borrowed pointer so that a running set can post its warning
            // through it later.
            ScriptedExecution(ScriptedFactory* in_factory, quarn_uint32 in_sets, DSIExtExecutionContext* in_context) :
                Execution(in_factory, in_sets), m_context(in_context)
            {
            }

            // Plays the script for one set. The set is recorded before anything else, so one that
            // throws at the end still shows in m_ran, and its pushed data and warnings are
            // recorded too.
            void ExecuteCurrentParameterSet(quarn_uint32 in_set, const std::vector<IParameterSource*>&,
                                            const std::vector<IParameterSource*>&,
                                            const DSIExtPushedParamMap* in_pushed) override
            {
                // The downcast holds because CreateStatementExecution passes its own
                // ScriptedFactory as the factory of each execution it makes.
                Script& script = static_cast<ScriptedFactory*>(GetFactory())->m_script;
                script.m_ran.push_back(in_set);
                // A null map is accepted and leaves m_pushed without an entry for this set.
                if (nullptr != in_pushed)
                {
                    for (const auto& parameter : *in_pushed)
                    {
                        // Only the first chunk is read. Pieces that had not been joined would
                        // therefore show up as a shortened value: "abc" and "def" must arrive as
                        // one chunk to give "1=abcdef;". An empty chunk list would make at()
                        // throw.
                        const DSIExtPushedChunk& chunk = parameter.second.at(0);
                        // A null data pointer is written as NULL, while a non-null pointer with
                        // length 0 gives an empty value such as "2=;". The string is built with
                        // the explicit length, so the bytes need no terminator.
                        script.m_pushed[in_set] +=
                            std::to_string(parameter.first) + "=" +
                            (chunk.m_data.IsNull()
                                 ? std::string("NULL")
                                 : std::string(reinterpret_cast<const char*>(chunk.m_data.Get()), chunk.m_length)) +
                            ";";
                    }
                }
                if (in_set == script.m_warningSet)
                {
                    m_context->PostWarning(in_set, ErrorException(DIAG_GENERAL_WARNING, 4, quarn_wstring(u"GenErr1")));
                }
                if (in_set == script.m_operatorPostSet)
                {
                    IWarningListener* listener = script.m_executorContext->GetWarningListener();
                    // The row number is left at its default, which lets the test see whether the
                    // listener fills in the running set.
                    PostedDiagnostic warning;
                    warning.m_messageKey = u"Warned";
                    listener->Post(warning);
                    PostedDiagnostic error = warning;
                    error.m_isError = true;
                    listener->Post(error);
                    PostedDiagnostic ownRow = warning;
                    // 7 differs from the number of the running set in the test (3), so an
                    // overwritten row would be noticed.
                    ownRow.m_rowNumber = 7;
                    listener->Post(ownRow);
                }
                if (in_set == script.m_failingSet)
                {
                    // Throwing is how a set fails here. The tests expect it to come back as one
                    // error diagnostic with the set's number as its row, and as an error status,
                    // not as an exception out of Execute.
                    throw ErrorException(DIAG_GENERAL_ERROR, 4, quarn_wstring(u"GenErr1"));
                }
            }

        private:
            DSIExtExecutionContext* m_context;
        };

        AutoPtr<IColumns> CreatePreparedResultMetadata() override { return {}; }

        AutoPtr<Execution> CreateStatementExecution(quarn_uint32 in_sets, bool, DSIExtExecutionContext* in_context) override
        {
            // The new execution gets this factory, which its later downcast relies on.
            return AutoPtr<Execution>(new ScriptedExecution(this, in_sets, in_context));
        }

        // Only counts the call. The execution is taken by value and so is destroyed when the call
        // ends, and the results object is left as it came.
        void MakeResults(AutoPtr<Execution>, IParameterSetStatusSet*, DSIResults&) override { ++m_script.m_results; }

        // Held by reference, so the script must outlive the factory. Several factories can write
        // to the same script, and their records add up.
        Script& m_script;
    };

    class ScriptedExecutor : public DSIExtQueryExecutor
    {
    public:
        ScriptedExecutor(Script& io_script, SharedPtr<DSIExtDataEngineContext> in_context, int in_statements = 1) :
            DSIExtQueryExecutor(OneStatement(in_statements), std::move(in_context), nullptr), m_script(io_script)
        {
        }

    protected:
        // Each call makes a new factory over the same script, whichever statement is asked for.
        AutoPtr<ETResultFactory> CreateResultFactory(AEStatement*) override
        {
            return AutoPtr<ETResultFactory>(new ScriptedFactory(m_script));
        }

    private:
        Script& m_script;
    };

    // An input parameter without data of its own. What varies between instances is the number and
    // whether the value is to be pushed; the other answers are fixed.
    class Source : public QuarnTesting::ParameterSourceStub
    {
    public:
        Source(quarn_uint16 in_number, bool in_isPushed) : m_number(in_number), m_isPushed(in_isPushed) {}
        quarn_uint16 GetParameterNumber() override { return m_number; }
        DSIParameterType GetParameterType() override { return Quarn::DSI::DSI_PARAM_INPUT; }
        quarn_int16 GetSQLType() override { return SQL_VARCHAR; }
        bool IsUnsigned() override { return false; }
        SqlTypeMetadata* GetMetadata() override { return nullptr; }
        bool IsMetadataChanged() override { return false; }
        // Decides whether the executor asks for this parameter's data during execution: of
        // parameters 1, 2 and 3 with only 2 not pushed, 3 and 1 are requested.
        bool IsPushedValue() override { return m_isPushed; }
        bool IsNull() override { return false; }
        bool IsInputDefaultValue() override { return false; }
        const void* GetInputData(quarn_uint32&) override { return nullptr; }
        SqlData* GetSqlDataForOutput() override { return nullptr; }

    private:
        quarn_uint16 m_number;
        bool m_isPushed;
    };

    // n sets whose current set offers the same sources.
    class SetIter : public IParameterSetIter, public IParameterSet
    {
    public:
        // The sources are borrowed pointers and must outlive the iterator. Without any, the sets
        // have no parameters.
        SetIter(quarn_uint32 in_sets, std::vector<IParameterSource*> in_sources = {}) :
            m_sets(in_sets), m_sources(std::move(in_sources))
        {
        }
        // The position starts at 0, before the first set. With two sets the calls return true at
        // 1, true at 2, then false with the number staying at 2. There is no way back to the
        // start, so each execution needs new iterators.
        bool Next() override
        {
            if (m_current >= m_sets)
            {
                return false;
            }
            ++m_current;
            return true;
        }
        // The iterator is its own parameter set, so the returned pointer is valid only as long as
        // the iterator and must not be deleted.
        IParameterSet* GetCurrentParameterSet() override { return this; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return m_current; }
        quarn_uint32 GetParameterSetCount() override { return m_sets; }
        bool IsEmpty() override { return 0 == m_sets; }
        void GetParameters(std::vector<IParameterSource*>& out_parameters) override { out_parameters = m_sources; }
        quarn_uint16 GetParameterCount() override { return static_cast<quarn_uint16>(m_sources.size()); }

    private:
        quarn_uint32 m_sets;
        quarn_uint32 m_current = 0;
        std::vector<IParameterSource*> m_sources;
    };

    // As the ODBC layer keeps them: a status is never lowered.
    class Statuses : public IParameterSetStatusSet
    {
    public:
        // Each set starts as unused and unwritten, so a set that was never reached can be told
        // from one that ran.
        explicit Statuses(quarn_uint32 in_sets) : m_statuses(in_sets, DSI_PARAM_SET_UNUSED), m_isSet(in_sets, false) {}
        // Set numbers start at 1 and the vector at 0. A number outside the range, 0 included,
        // makes at() throw.
        DSIParamSetStatus GetStatus(quarn_uint32 in_set) override { return m_statuses.at(in_set - 1); }
        void SetStatus(quarn_uint32 in_set, DSIParamSetStatus in_status) override
        {
            // The first status is taken whatever its value, since comparing it with the initial
            // unused value could reject it. After that only a numerically greater one replaces it,
            // so the order of the enumerators matters. The checked at() comes first and guards the
            // plain indexing that follows.
            if (!m_isSet.at(in_set - 1) || (in_status > m_statuses[in_set - 1]))
            {
                m_statuses[in_set - 1] = in_status;
                m_isSet[in_set - 1] = true;
            }
        }
        quarn_uint32 GetStatusSetCount() override { return static_cast<quarn_uint32>(m_statuses.size()); }
        bool IsEmpty() override { return m_statuses.empty(); }

        std::vector<DSIParamSetStatus> m_statuses;
        std::vector<bool> m_isSet;
    };

    class Diagnostics : public IWarningListener
    {
    public:
        // Stores copies in the order of arrival, which the tests rely on when they index m_posted.
        void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<PostedDiagnostic> m_posted;
    };

    // Does nothing when called. The tests need it only as an object with its own address, to tell
    // one registered listener from another.
    class NoListener : public DSIExtExecutionContext::Listener
    {
    public:
        void OnParameterSetStart(quarn_uint32) override {}
        Result OnParameterSetEnd(quarn_uint32) override { return OK; }
        void OnParameterSetFailed(quarn_uint32) override {}
    };

    class ExecutorFixture : public FrameFixture
    {
    protected:
        ExecutorFixture() : m_engine(MakeEngine()) {}

        // Takes the context the engine has at this moment and prepares the results, so the tests
        // set engine properties before calling it. The executor keeps a reference to m_script, and
        // resetting the script in place leaves that reference valid.
        Quarn::Support::AutoPtr<ScriptedExecutor> MakeExecutor()
        {
            Quarn::Support::AutoPtr<ScriptedExecutor> executor =
                Quarn::Support::MakeAutoPtr<ScriptedExecutor>(m_script, m_engine->GetContext());
            executor->PrepareResults();
            return executor;
        }

        // Runs all sets in one call with new iterators. These are locals and end with the call, so
        // an execution that returns while still waiting for pushed data must not go through here;
        // such tests keep their own iterators.
        void Run(DSIExtQueryExecutor& io_executor, quarn_uint32 in_sets, Statuses& io_statuses,
                 std::vector<IParameterSource*> in_sources = {})
        {
            SetIter inputs(in_sets, in_sources);
            SetIter outputs(in_sets);
            io_executor.Execute(&m_diagnostics, &inputs, &outputs, &io_statuses);
        }

        Quarn::Support::AutoPtr<TinyEngine> m_engine;
        Script m_script;
        Diagnostics m_diagnostics;
    };
}

using namespace QuarnDsiExtExecutorTest;

// Set 2 of three fails in every case. With the pairs of stop value and ODBC version used here, 2/3
// and 0/2 end the run after set 2, while 0/3 and 1/3 go on to set 3.
TEST_F(ExecutorFixture, AFailedSetStopsTheRestOnlyWhenTheConnectionOrTheOdbcVersionSaysSo)
{
    struct Case
    {
        quarn_uint32 m_stopOnError;
        quarn_int32 m_odbcVersion;
        std::vector<quarn_uint32> m_ran;
    };
    for (const Case& c : {Case{0, 3, {1, 2, 3}}, Case{2, 3, {1, 2}}, Case{1, 3, {1, 2, 3}}, Case{0, 2, {1, 2}}})
    {
        m_connection.SetProperty(DSI_CONN_STOP_ON_ERROR, AttributeData::MakeNewUInt32AttributeData(c.m_stopOnError));
        m_environment.SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(c.m_odbcVersion));
        // The engine is rebuilt after both properties are set, so that its context is created
        // under the settings of this case.
        m_engine = MakeEngine();
        // m_ran and m_results accumulate, so each case starts from a blank script. The failing set
        // must be chosen after the reset.
        m_script = Script();
        m_script.m_failingSet = 2;
        m_diagnostics.m_posted.clear();
        Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
        Statuses statuses(3);
        Run(*executor, 3, statuses);

        EXPECT_EQ(c.m_ran, m_script.m_ran) << c.m_stopOnError << "/" << c.m_odbcVersion;
        EXPECT_EQ(DSI_PARAM_SET_SUCCESS, statuses.GetStatus(1));
        EXPECT_EQ(DSI_PARAM_SET_ERROR, statuses.GetStatus(2));
        // When all three sets ran, the last one succeeded in spite of the failure before it. When
        // the run stopped, it keeps the unused status it was created with.
        EXPECT_EQ((3u == c.m_ran.size()) ? DSI_PARAM_SET_SUCCESS : DSI_PARAM_SET_UNUSED, statuses.GetStatus(3));
        ASSERT_EQ(1u, m_diagnostics.m_posted.size());
        EXPECT_TRUE(m_diagnostics.m_posted[0].m_isError);
        EXPECT_EQ(2, m_diagnostics.m_posted[0].m_rowNumber);
        // The results are made once per execution, also when a set failed or the rest were
        // skipped.
        EXPECT_EQ(1, m_script.m_results);
        EXPECT_NE(nullptr, executor->GetResults());
    }
}

// Set 2 still ends normally after its warning, so its status must stay at success with info, and
// set 3 must not inherit it.
TEST_F(ExecutorFixture, AWarningMarksItsSetAndCarriesItsRow)
{
    m_script.m_warningSet = 2;
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    Statuses statuses(3);
    Run(*executor, 3, statuses);
    EXPECT_EQ(DSI_PARAM_SET_SUCCESS_WITH_INFO, statuses.GetStatus(2));
    EXPECT_EQ(DSI_PARAM_SET_SUCCESS, statuses.GetStatus(3));
    ASSERT_EQ(1u, m_diagnostics.m_posted.size());
    EXPECT_FALSE(m_diagnostics.m_posted[0].m_isError);
    EXPECT_EQ(2, m_diagnostics.m_posted[0].m_rowNumber);
}

TEST_F(ExecutorFixture, WhatTheOperatorsPostWhileASetRunsIsThatSets)
{
    m_script.m_operatorPostSet = 3;
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    // The context belongs to the executor, so it can be handed to the script only now, and it must
    // be there before set 3 runs.
    m_script.m_executorContext = executor->GetExecutorContext();
    Statuses statuses(4);
    Run(*executor, 4, statuses);
    const std::vector<DSIParamSetStatus> expected{DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_SUCCESS,
                                                  DSI_PARAM_SET_SUCCESS_WITH_INFO, DSI_PARAM_SET_SUCCESS};
    // Set 3 posts an error through the listener but does not throw. It therefore counts as success
    // with info, and set 4 still runs.
    EXPECT_EQ(expected, statuses.m_statuses) << "a posted error leaves its set running";
    ASSERT_EQ(3u, m_diagnostics.m_posted.size());
    EXPECT_FALSE(m_diagnostics.m_posted[0].m_isError);
    // The post came without a row and leaves with 3, the number of the set that was running.
    EXPECT_EQ(3, m_diagnostics.m_posted[0].m_rowNumber);
    EXPECT_EQ(u"Warned", m_diagnostics.m_posted[0].m_messageKey);
    EXPECT_TRUE(m_diagnostics.m_posted[1].m_isError);
    EXPECT_EQ(3, m_diagnostics.m_posted[1].m_rowNumber);
    EXPECT_EQ(7, m_diagnostics.m_posted[2].m_rowNumber) << "a row of its own stays";

    // Once the sets have run (a fetch, say), a post is no set's.
    m_diagnostics.m_posted.clear();
    m_script.m_executorContext->GetWarningListener()->Post(PostedDiagnostic());
    ASSERT_EQ(1u, m_diagnostics.m_posted.size());
    // The default row of -1 passes through unchanged because no set is current any more, and the
    // statuses of the finished sets stay as they were.
    EXPECT_EQ(-1, m_diagnostics.m_posted[0].m_rowNumber);
    EXPECT_EQ(expected, statuses.m_statuses);
}

TEST_F(ExecutorFixture, CancelBeforeTheFirstSet)
{
    // Through the executor: the cancel is seen as the cache is taken.
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    // The cancel stays in force until ClearCancel, so the second half of this test still runs
    // under it.
    executor->CancelExecute();
    Statuses statuses(2);
    // Here the cancel leaves Execute as an exception before any set is reached, unlike in the
    // execution context below, where it becomes a diagnostic.
    EXPECT_EQ("OperationCanceled", ErrorKey([&] { Run(*executor, 2, statuses); }));
    EXPECT_TRUE(m_script.m_ran.empty());

    // In the execution context itself: the first set fails as canceled and
    // the results are still handed over.
    SetIter inputs(2);
    SetIter outputs(2);
    Statuses contextStatuses(2);
    ScriptedFactory factory(m_script);
    // No Execute of the executor is under way to supply a listener, so the test installs one
    // itself.
    executor->GetExecutorContext()->SetWarningListener(&m_diagnostics);
    DSIExtExecutionContext context(executor->GetExecutorContext(), &inputs, &outputs, nullptr, &contextStatuses,
                                   &factory, &m_diagnostics);
    AutoPtr<DSIResults> results = context.Execute();
    EXPECT_FALSE(results.IsNull());
    EXPECT_TRUE(m_script.m_ran.empty());
    EXPECT_EQ(DSI_PARAM_SET_ERROR, contextStatuses.GetStatus(1));
    ASSERT_FALSE(m_diagnostics.m_posted.empty());
    // Only the last diagnostic is checked, so others may come before it.
    EXPECT_EQ(quarn_wstring(u"OperationCanceled"), m_diagnostics.m_posted.back().m_messageKey);

    // Clearing is enough to make the same executor usable again; m_ran then holds just the one set
    // of this last run.
    executor->ClearCancel();
    Statuses again(1);
    Run(*executor, 1, again);
    EXPECT_EQ(std::vector<quarn_uint32>{1}, m_script.m_ran);
}

TEST_F(ExecutorFixture, ListenersAndPostsOutOfTurnAreRefused)
{
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    SetIter inputs(2);
    SetIter outputs(2);
    Statuses statuses(2);
    ScriptedFactory factory(m_script);
    // The context is built but never executed, so no set has started during this test.
    DSIExtExecutionContext context(executor->GetExecutorContext(), &inputs, &outputs, nullptr, &statuses, &factory,
                                   &m_diagnostics);
    NoListener first;
    NoListener second;
    context.RegisterListener(&first);
    // There is room for one listener. A second is refused until the first is unregistered, and
    // only the registered one can be taken out.
    EXPECT_EQ("InvalidOperation", ErrorKey([&] { context.RegisterListener(&second); }));
    EXPECT_EQ("InvalidOperation", ErrorKey([&] { context.UnregisterListener(&second); }));
    context.UnregisterListener(&first);
    context.RegisterListener(&second);
    // A warning has to belong to a set that is running. Set 1 exists but has not started, so the
    // post is refused.
    EXPECT_EQ("InvalidArgument",
              ErrorKey([&] { context.PostWarning(1, ErrorException(DIAG_GENERAL_WARNING, 4, quarn_wstring(u"GenErr1"))); }));
}

TEST_F(ExecutorFixture, PiecesPushedBeforeExecuteAreJoinedOrRefused)
{
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    executor->PushParamData(1, 1, SQL_VARCHAR, "abc", 3);
    executor->PushParamData(1, 1, SQL_VARCHAR, "def", 3);
    executor->PushParamData(2, 2, SQL_VARCHAR, "x", 1);
    // Joins the pieces of each value and must come before the run. Set 1 then sees "abcdef" as a
    // single chunk, and set 2 only its own "x".
    executor->FinalizePushedParamData();
    Statuses statuses(2);
    Run(*executor, 2, statuses);
    EXPECT_EQ("1=abcdef;", m_script.m_pushed[1]);
    EXPECT_EQ("2=x;", m_script.m_pushed[2]);

    struct Case
    {
        quarn_int16 m_firstType;
        quarn_int16 m_secondType;
        const char* m_key;
    };
    // Pieces of equal type are refused when the type has a fixed length, and pieces of different
    // types do not fit together even if both have variable length.
    for (const Case& c : {Case{SQL_INTEGER, SQL_INTEGER, "CantPushFixedLengthDataInParts"},
                          Case{SQL_VARCHAR, SQL_BINARY, "InvalidPushedParamConversion"}})
    {
        Quarn::Support::AutoPtr<ScriptedExecutor> refusing = MakeExecutor();
        refusing->PushParamData(1, 1, c.m_firstType, "1234", 4);
        // Pushing the second piece does not throw yet; the mismatch is reported when the data is
        // finalized.
        refusing->PushParamData(1, 1, c.m_secondType, "5678", 4);
        EXPECT_EQ(c.m_key, ErrorKey([&] { refusing->FinalizePushedParamData(); }));
    }
}

TEST_F(ExecutorFixture, APushedNullStaysNullAndAnEmptyValueEmpty)
{
    // No bytes is a NULL; pieces of none, alone or around others, are text.
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    // This form of the call names neither a set nor a type, and the data arrives in set 1. A null
    // pointer with length 0 is the NULL, while "" with length 0 is an empty piece.
    executor->PushParamData(1, nullptr, 0);
    executor->PushParamData(2, "", 0);
    executor->PushParamData(3, "", 0);
    executor->PushParamData(3, "ab", 2);
    executor->PushParamData(3, "", 0);
    executor->FinalizePushedParamData();
    Statuses statuses(1);
    Run(*executor, 1, statuses);
    // Parameter 3 came as "", "ab" and "", which join to "ab". The empty pieces neither turn it
    // into a NULL nor add anything.
    EXPECT_EQ("1=NULL;2=;3=ab;", m_script.m_pushed[1]);

    // A NULL is a whole value, never one of its pieces.
    for (const bool nullFirst : {true, false})
    {
        Quarn::Support::AutoPtr<ScriptedExecutor> refusing = MakeExecutor();
        // Both orders are tried, NULL before "ab" and after it, because the check must not depend
        // on which piece comes first.
        refusing->PushParamData(1, nullFirst ? nullptr : "ab", nullFirst ? 0 : 2);
        refusing->PushParamData(1, nullFirst ? "ab" : nullptr, nullFirst ? 2 : 0);
        EXPECT_EQ("InvalidPushedParamConversion", ErrorKey([&] { refusing->FinalizePushedParamData(); }));
    }
}

TEST_F(ExecutorFixture, DataPushedDuringExecutionIsRequestedLastParameterFirst)
{
    // Set before the executor is made, whose mode is then checked to have followed the property.
    m_engine->SetProperty(DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE, Text(u"Y"));
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    EXPECT_EQ(PUSH_PARAMS_DURING_EXECUTE, executor->GetPushedParamMode());

    Source one(1, true);
    Source two(2, false);
    Source three(3, true);
    Statuses statuses(2);
    // The iterators and sources are locals of the test because Execute returns before the sets
    // have run, and they are still needed while data is being requested.
    SetIter inputs(2, {&one, &two, &three});
    SetIter outputs(2);
    executor->Execute(&m_diagnostics, &inputs, &outputs, &statuses);
    // No results yet: the execution is waiting for the data of set 1.
    EXPECT_EQ(nullptr, executor->GetResults());

    std::vector<std::pair<quarn_uint32, quarn_uint16>> requests;
    quarn_uint32 set = 0;
    quarn_uint16 parameter = 0;
    // Each call names the next missing value through its two arguments. The request for set 2 can
    // come only after set 1 has its data, and false means that no more is needed and the results
    // are ready.
    while (executor->GetNextPushedParamRequested(set, parameter))
    {
        requests.emplace_back(set, parameter);
        // The value encodes where it belongs, so parameter 3 of set 1 gets "13" and a value
        // delivered to the wrong place would show.
        const std::string piece = std::to_string(set) + std::to_string(parameter);
        executor->PushParamData(set, parameter, SQL_VARCHAR, piece.data(), static_cast<quarn_uint32>(piece.size()));
    }
    // Within a set the numbers go down, 3 before 1. Parameter 2 is left out because its source is
    // not pushed.
    const std::vector<std::pair<quarn_uint32, quarn_uint16>> expected{{1, 3}, {1, 1}, {2, 3}, {2, 1}};
    EXPECT_EQ(expected, requests);
    EXPECT_EQ((std::vector<quarn_uint32>{1, 2}), m_script.m_ran);
    // The values are listed by ascending parameter number although 3 was pushed before 1.
    EXPECT_EQ("1=11;3=13;", m_script.m_pushed[1]);
    EXPECT_EQ("1=21;3=23;", m_script.m_pushed[2]);
    EXPECT_NE(nullptr, executor->GetResults());

    // A second Execute without taking the results starts afresh.
    SetIter plainInputs(1);
    SetIter plainOutputs(1);
    Statuses one_set(1);
    // The mode is still the pushing one, but these sets have no sources. There is no value to wait
    // for, so the results are there when Execute returns.
    executor->Execute(&m_diagnostics, &plainInputs, &plainOutputs, &one_set);
    EXPECT_NE(nullptr, executor->GetResults());
}

TEST_F(ExecutorFixture, ASetThatFailsAfterItsDataArrivedDoesNotWaitAgain)
{
    m_engine->SetProperty(DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE, Text(u"Y"));
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    m_script.m_failingSet = 1;
    Source pushed(1, true);
    Statuses statuses(2);
    SetIter inputs(2, {&pushed});
    SetIter outputs(2);
    executor->Execute(&m_diagnostics, &inputs, &outputs, &statuses);

    std::vector<quarn_uint32> requestedSets;
    quarn_uint32 set = 0;
    quarn_uint16 parameter = 0;
    // The request comes first in the condition, so the execution advances before the count is
    // tested. The limit of 5 ends the loop if a failed set kept asking for its data.
    while (executor->GetNextPushedParamRequested(set, parameter) && (requestedSets.size() < 5))
    {
        requestedSets.push_back(set);
        executor->PushParamData(set, parameter, SQL_VARCHAR, "v", 1);
    }
    // Set 1 is asked for once and fails after its data has arrived; the next request is already
    // for set 2. Waiting again would have given 1 twice.
    EXPECT_EQ((std::vector<quarn_uint32>{1, 2}), requestedSets);
    EXPECT_EQ((std::vector<quarn_uint32>{1, 2}), m_script.m_ran);
    EXPECT_EQ(DSI_PARAM_SET_ERROR, statuses.GetStatus(1));
    EXPECT_EQ(DSI_PARAM_SET_SUCCESS, statuses.GetStatus(2));
    EXPECT_NE(nullptr, executor->GetResults());
}

TEST_F(ExecutorFixture, ResultsCanBeTakenAndTheStatementRunAgain)
{
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    Statuses statuses(1);
    Run(*executor, 1, statuses);
    AutoPtr<IResults> results;
    // Starts at a value other than the expected 0, which proves that TakeResults writes it.
    quarn_uint32 kind = 7;
    executor->TakeResults(results, kind);
    EXPECT_FALSE(results.IsNull());
    EXPECT_EQ(0u, kind);
    // Taking moves the results out of the executor, which is then empty until the next run.
    EXPECT_EQ(nullptr, executor->GetResults());
    Statuses again(1);
    Run(*executor, 1, again);
    // Results left untaken are dropped by the next Execute.
    Run(*executor, 1, again);
    // Three runs of one set each record set 1 three times, and each made its own results,
    // including the one whose results were never taken.
    EXPECT_EQ((std::vector<quarn_uint32>{1, 1, 1}), m_script.m_ran);
    EXPECT_EQ(3, m_script.m_results);
}

TEST_F(ExecutorFixture, OnlyOneStatementAndOnlyNonDefaultParametersCount)
{
    // Built directly because MakeExecutor would already call PrepareResults, which is where two
    // statements are refused; the constructor accepts them.
    ScriptedExecutor two(m_script, m_engine->GetContext(), 2);
    EXPECT_EQ("InvalidArgument", ErrorKey([&] { two.PrepareResults(); }));

    SharedPtr<DSIExtDataEngineContext> context = m_engine->GetContext();
    // Eight numbered markers, the first and the last built twice (as the
    // tested value of a BETWEEN is), and two DEFAULT markers.
    std::vector<Quarn::Support::AutoPtr<AEParameter>> nodes;
    for (quarn_uint16 number : {1, 1, 2, 3, 4, 5, 6, 7, 8, 8})
    {
        nodes.emplace_back(new AEParameter(number, false, context.Get()));
    }
    for (int i = 0; i < 2; ++i)
    {
        nodes.emplace_back(new AEParameter(AE_DEFAULT_VALUE_MARKER_INDEX, true, context.Get()));
    }
    for (const auto& node : nodes)
    {
        // The context gets plain pointers, and ownership stays with the vector, so the nodes have
        // to live as long as the context may use them.
        context->RegisterParameter(node.Get(), node->IsDefaultValueMarker());
    }
    // Registrations are counted, not distinct numbers: ten numbered markers and two defaults make
    // 12.
    EXPECT_EQ(12u, context->GetParameters().size());
    EXPECT_EQ(2u, context->GetDefaultParameters().size());
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    // Of the 12 registrations the two defaults do not count, and the repeated 1 and 8 count once
    // each: 12 - 2 - 2 = 8.
    EXPECT_EQ(8, executor->GetNumParams());
    context->ClearParameters();
    context->RegisterParameter(nodes[0].Get(), false);
    // After clearing, only the one new registration may be found; a list kept from before would
    // still hold the earlier markers.
    EXPECT_EQ(1u, context->GetNonDefaultParameters().size());
    EXPECT_EQ(DSI_EXECUTION_CLASSIC, executor->GetExecutionMode());
}

TEST(DSIExtParameterCacheManagerTest, TheCacheStaysWhileAHandleHoldsIt)
{
    DSIExtParameterCacheManager manager;
    {
        DSIExtParameterCacheManager::Handle held = manager.CreateHandle();
        DSIExtPushedChunk chunk;
        chunk.m_length = 1;
        chunk.m_data.Reset(new quarn_uint8[1]{'a'});
        // The chunk owns its byte buffer and is moved into the cache, so the local one must not be
        // used afterwards.
        held.GetCache()[1][1].push_back(std::move(chunk));
        DSIExtParameterCacheManager::Handle copy = held;
        EXPECT_EQ(2u, manager.GetRefCount());
        // With two handles alive the request is only remembered. The entry is still there on the
        // next line and goes when the last handle does.
        manager.ReleaseWhenUnused();
        EXPECT_EQ(1u, held.GetCache().size());
    }
    EXPECT_EQ(0u, manager.GetRefCount());
    // Both handles ended with the block, which let the cache be emptied, so a new handle starts
    // without the old entry.
    EXPECT_TRUE(manager.CreateHandle().GetCache().empty());
}

TEST_F(ExecutorFixture, TheExecutorContextHoldsOneStatementAndItsRandomState)
{
    Quarn::Support::AutoPtr<ScriptedExecutor> executor = MakeExecutor();
    DSIExtExecutorContext* context = executor->GetExecutorContext();
    int first = 0;
    int second = 0;
    // The addresses of two ints serve as distinct statement identities. They are not real
    // statements and must not be read through.
    context->SetCurrentlyMaterializingStatement(reinterpret_cast<AEStatement*>(&first));
    // While one statement is set, a different one is refused. Setting null frees the place, after
    // which the second is accepted.
    EXPECT_EQ("InvalidArgument",
              ErrorKey([&] { context->SetCurrentlyMaterializingStatement(reinterpret_cast<AEStatement*>(&second)); }));
    context->SetCurrentlyMaterializingStatement(nullptr);
    context->SetCurrentlyMaterializingStatement(reinterpret_cast<AEStatement*>(&second));

    context->SeedRandom(42);
    std::vector<double> draws;
    for (int i = 0; i < 100; ++i)
    {
        // The draws lie in the half-open range from 0 to 1: 0.0 may occur, 1.0 may not.
        draws.push_back(context->DrawRandom());
        EXPECT_GE(draws.back(), 0.0);
        EXPECT_LT(draws.back(), 1.0);
    }
    context->SeedRandom(42);
    // The same seed restarts the same sequence, so the first draw is repeated exactly and can be
    // compared without a tolerance.
    EXPECT_EQ(draws.front(), context->DrawRandom());
    // Both contexts give out the same cancel flag, so a cancel raised through one is seen through
    // the other.
    EXPECT_EQ(context->GetCancelFlag(), m_engine->GetContext()->GetCancelFlag());
}
