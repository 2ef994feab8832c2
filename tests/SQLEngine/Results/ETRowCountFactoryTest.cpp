// Statements that change data: the begin / per-set / end protocol with its
// recovery after a failed set, the tree kept across sets and executions and
// built again when it must be, counts and modified rows per set or
// coalesced with failed sets left out, the error of a last flush that only a
// destructor sees, and the refusal at prepare of statements this build
// cannot make into execution-tree statements.
#include "ParameterSourceStub.h"
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "../ETree/ETreeTestSupport.h"

#include <cstring>

#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Statement/AESetClauseList.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "SQLEngine/Results/ETRowCountResultFactory.h"
#include "SQLEngine/Results/ETModifiedRowsResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"

#include <sqlext.h>

namespace RowCountFactoryTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    /// What the statements and their executions did, in order.
    struct Journal
    {
        // The entries are "materialize" from the materializer and "begin n", "set", "fail" and
        // "end" from the statement hooks. A failed set is written as "fail" in place of "set", so
        // the tests can compare the whole sequence at once.
        std::vector<std::string> m_events;
        /// The parameter bytes each set saw, as integers; -1 for the default.
        std::vector<int> m_values;
        // It is compared with m_sets after that counter has gone up, so the first set is 1 and the
        // default of 0 matches no set.
        int m_failOnSet = 0;   // fails the n-th DoExecuteCurrentParamSet (from 1)
        // Stays in force until the journal is replaced, so each end that runs meanwhile throws,
        // after it has written its "end" entry.
        bool m_failEnd = false;
        // Counts attempts, failed ones included, over all statements that share the journal. It
        // goes back to zero only when a test assigns a new Journal.
        int m_sets = 0;
    };

    /// Reads parameter 1 at every set; counts each set as set number * 10.
    class CountingStatement : public ETRowCountStatement
    {
    public:
        // Both pointers are borrowed: the journal and the parameter data have to outlive the
        // statement. With null data the sets run as usual but record no values.
        CountingStatement(Journal* io_journal, ETParameterData* in_data) : m_journal(io_journal), m_data(in_data) {}

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitInsert(this); }
        // Also the answer for a tree made from an UPDATE, because MaterializeSearchedUpdate
        // returns this same class.
        ETNodeType GetNodeType() const override { return ET_NT_INSERT; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"CountingStatement"); }
        // The count comes from the journal-wide set number, so it differs from set to set: 10
        // after the first, 30 after the third. A sum that leaves out the second of three sets is
        // therefore 10 + 30 = 40, which could not be confused with a sum over all of them, 60.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = static_cast<quarn_uint64>(m_journal->m_sets) * 10;
            return true;
        }

    protected:
        void DoBeginExecution(quarn_uint32 in_numParamSets) override
        {
            // The number shows how many sets the base class announces. After a failure it is the
            // number still to run, not the original total.
            m_journal->m_events.push_back("begin " + std::to_string(in_numParamSets));
        }
        void DoExecuteCurrentParamSet() override
        {
            // Goes up before the failure check, so a failed set uses up its number and the set
            // after it keeps its own: with set 2 failing, the third still reports 30.
            ++m_journal->m_sets;
            if (m_journal->m_failOnSet == m_journal->m_sets)
            {
                m_journal->m_events.push_back("fail");
                // Thrown before the parameter is read, so a failed set leaves no entry in
                // m_values.
                QR_THROW_INVALID_OPERATION("FakeSet");
            }
            m_journal->m_events.push_back("set");
            if (nullptr != m_data)
            {
                int value = -1;
                // A default, or data that is not exactly the size of an int, keeps the -1; the
                // size check also keeps the copy below within the buffer.
                if (!m_data->IsDefault() && (sizeof(int) == m_data->GetData().size()))
                {
                    // Copies the bytes instead of casting the pointer, which would assume that the
                    // buffer is aligned for an int.
                    std::memcpy(&value, m_data->GetData().data(), sizeof(int));
                }
                m_journal->m_values.push_back(value);
            }
        }
        void DoEndExecution() override
        {
            // Written before the possible throw, so the journal shows that the end was attempted
            // even when it fails.
            m_journal->m_events.push_back("end");
            if (m_journal->m_failEnd)
            {
                QR_THROW_INVALID_OPERATION("FakeFlush");
            }
        }

    private:
        Journal* m_journal;
        ETParameterData* m_data;
    };

    /// A result naming its set; the coalesced one is made at the end.
    class RowsResult : public DSI::IResult
    {
    public:
        // The tag comes back as the row count, which is how Listed can tell from the outside which
        // result it is looking at.
        explicit RowsResult(int in_tag) : m_tag(in_tag) {}
        quarn_unsigned_native BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*) override { return 0; }
        void CloseCursor() override {}
        bool SetDataNeeded(quarn_uint16, bool) override { return true; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        void MarkCell(const void*) override {}
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool HasRowCount() override { return true; }
        bool TryGetRowCount(quarn_uint64& out_count) override
        {
            out_count = static_cast<quarn_uint64>(m_tag);
            return true;
        }
        DSI::IColumns* GetSelectColumns() override { return nullptr; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32, quarn_signed_native) override { return false; }

        int m_tag;
    };

    class ReturningStatement : public ETModifiedRowsStatement
    {
    public:
        // The flag is stored by the base class, and both execution hooks read it back through
        // IsCoalescing, so they always agree on which of them hands out a result.
        ReturningStatement(Journal* io_journal, bool in_coalesce) : ETModifiedRowsStatement(in_coalesce), m_journal(io_journal) {}

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitInsertModifiedRows(this); }
        ETNodeType GetNodeType() const override { return ET_NT_INSERT_MODIFIED_ROWS; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ReturningStatement"); }

    protected:
        void DoBeginExecution(quarn_uint32 in_numParamSets) override
        {
            m_journal->m_events.push_back("begin " + std::to_string(in_numParamSets));
        }
        Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet() override
        {
            ++m_journal->m_sets;
            if (m_journal->m_failOnSet == m_journal->m_sets)
            {
                m_journal->m_events.push_back("fail");
                QR_THROW_INVALID_OPERATION("FakeSet");
            }
            m_journal->m_events.push_back("set");
            // Without coalescing each successful set yields a result tagged with its number; with
            // coalescing the set yields null and DoEndExecution supplies the result.
            return IsCoalescing() ? Support::AutoPtr<DSI::IResult>()
                                  : Support::AutoPtr<DSI::IResult>(new RowsResult(m_journal->m_sets));
        }
        Support::AutoPtr<DSI::IResult> DoEndExecution() override
        {
            m_journal->m_events.push_back("end");
            if (m_journal->m_failEnd)
            {
                QR_THROW_INVALID_OPERATION("FakeFlush");
            }
            // The mirror image of the per-set hook: a result only when coalescing. The tag 100 is
            // far from the set numbers used here, so a listed 100 can only have come from the end.
            return IsCoalescing() ? Support::AutoPtr<DSI::IResult>(new RowsResult(100))
                                  : Support::AutoPtr<DSI::IResult>();
        }

    private:
        Journal* m_journal;
    };

    /// Makes the INSERT into a counting statement over parameter 1's data,
    /// and modified rows into a returning statement.
    class InsertMaterializer : public ETQuarnMaterializer
    {
    public:
        // The row count factory leaves the flag at its default because a CountingStatement has no
        // use for it; only MaterializeModifiedRows passes it on.
        InsertMaterializer(DSIExtExecutorContext* in_context, Journal* io_journal, bool in_coalesce = false) :
            ETQuarnMaterializer(in_context), m_journal(io_journal), m_coalesce(in_coalesce)
        {
        }

        Support::AutoPtr<ETStatement> MaterializeModifiedRows(AEModifiedRows*) override
        {
            // One entry for each tree built, so the journal shows where a build falls between the
            // begins and ends.
            m_journal->m_events.push_back("materialize");
            return Support::AutoPtr<ETStatement>(new ReturningStatement(m_journal, m_coalesce));
        }

        /// A searched UPDATE is counted as the INSERT is.
        Support::AutoPtr<ETStatement> MaterializeSearchedUpdate(AESearchedUpdate*) override
        {
            // Null is fine here because MaterializeInsert never looks at its argument; it takes
            // the statement from the executor context.
            return MaterializeInsert(nullptr);
        }

        Support::AutoPtr<ETStatement> MaterializeInsert(AEInsert*) override
        {
            // The parameter data is asked of the statement being materialized, so the new tree
            // reads the same object that is filled for each set. This is what lets one kept tree
            // see a different value every time.
            AEStatement* statement = GetExecutorContext()->GetCurrentlyMaterializingStatement();
            ETParameterData* data = nullptr;
            for (AEParameter* parameter : GetExecutorContext()->GetDataEngineContext()->GetParameters())
            {
                // Parameter indexes start at 1. A statement without parameters leaves data null,
                // and the tree then records no values.
                if (1 == parameter->GetIndex())
                {
                    data = statement->GetOrCreateParameterData(parameter).Get();
                }
            }
            m_journal->m_events.push_back("materialize");
            return Support::AutoPtr<ETStatement>(new CountingStatement(m_journal, data));
        }

    private:
        Journal* m_journal;
        bool m_coalesce;
    };

    // Runs the real row count factory with two hooks replaced: the materializer is the journalling
    // one, and optimization does nothing. Keeping the tree, splitting arrays and gathering counts
    // remain the base class's work, and that is what the tests observe.
    class TestRowCountFactory : public ETRowCountResultFactory
    {
    public:
        TestRowCountFactory(AEStatement* in_statement, DSIExtExecutorContext* in_context, bool in_aggregate,
                            Journal* io_journal) :
            ETRowCountResultFactory(in_statement, in_context, in_aggregate, false), m_journal(io_journal)
        {
        }

    protected:
        Support::AutoPtr<ETMaterializer> CreateMaterializer() override
        {
            return Support::AutoPtr<ETMaterializer>(new InsertMaterializer(GetExecutorContext(), m_journal));
        }
        void Optimize(AEStatement*) override {}

    private:
        Journal* m_journal;
    };

    class TestModifiedRowsFactory : public ETModifiedRowsResultFactory
    {
    public:
        // The aggregate flag is the last argument of this base class but the third of
        // ETRowCountResultFactory. Both neighbours are bool, so swapping them would still compile.
        TestModifiedRowsFactory(AEModifiedRows* in_statement, DSIExtExecutorContext* in_context, bool in_aggregate,
                                Journal* io_journal) :
            ETModifiedRowsResultFactory(in_statement, in_context, false, in_aggregate), m_journal(io_journal)
        {
        }

    protected:
        Support::AutoPtr<ETMaterializer> CreateMaterializer() override
        {
            // The statement has to coalesce exactly when the factory aggregates: the factory then
            // expects its result from the end and not from the sets.
            return Support::AutoPtr<ETMaterializer>(
                new InsertMaterializer(GetExecutorContext(), m_journal, AggregatesResultSets()));
        }
        void Optimize(AEStatement*) override {}

    private:
        Journal* m_journal;
    };

    // Set numbers start at 1 and the vector at 0, hence the subtraction: set 3 is element 2. A
    // number of 0 wraps to the largest 32-bit value, and at() throws for that as for any number
    // beyond the size.
    class Statuses : public DSI::IParameterSetStatusSet
    {
    public:
        explicit Statuses(std::vector<DSI::DSIParamSetStatus> in_statuses) : m_statuses(std::move(in_statuses)) {}
        DSI::DSIParamSetStatus GetStatus(quarn_uint32 in_index) override { return m_statuses.at(in_index - 1); }
        void SetStatus(quarn_uint32 in_index, DSI::DSIParamSetStatus in_status) override
        {
            m_statuses.at(in_index - 1) = in_status;
        }
        quarn_uint32 GetStatusSetCount() override { return static_cast<quarn_uint32>(m_statuses.size()); }
        bool IsEmpty() override { return m_statuses.empty(); }

        std::vector<DSI::DSIParamSetStatus> m_statuses;
    };

    // Keeps a copy of each diagnostic, so a test can still inspect it after the execution that
    // posted it has been destroyed.
    class Listener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<Support::PostedDiagnostic> m_posted;
    };

    // Describes one input parameter of type SQL_INTEGER. Its number is always 1, the index that
    // InsertMaterializer looks for.
    class Source : public QuarnTesting::ParameterSourceStub
    {
    public:
        explicit Source(quarn_int32 in_value) : m_value(in_value) {}
        quarn_uint16 GetParameterNumber() override { return 1; }
        DSI::DSIParameterType GetParameterType() override { return DSI::DSI_PARAM_INPUT; }
        quarn_int16 GetSQLType() override { return SQL_INTEGER; }
        bool IsUnsigned() override { return false; }
        Support::SqlTypeMetadata* GetMetadata() override { return nullptr; }
        bool IsMetadataChanged() override { return false; }
        bool IsPushedValue() override { return false; }
        bool IsNull() override { return false; }
        bool IsInputDefaultValue() override { return m_isDefault; }
        const void* GetInputData(quarn_uint32& io_length) override
        {
            io_length = sizeof(m_value);
            // The pointer leads into this object, so the source must stay alive while the set that
            // reads it executes.
            return &m_value;
        }
        Support::SqlData* GetSqlDataForOutput() override { return nullptr; }

        quarn_int32 m_value;
        // Run sets this for negative values. The number held in m_value then does not matter, and
        // the journal shows -1 because the statement treats the data as a default.
        bool m_isDefault = false;
    };

    class CallExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit CallExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_context) :
            DSIExtExecutorContext(std::move(in_context), nullptr, nullptr)
        {
        }
    };

    class RowCountFactoryTest : public BuilderFixture
    {
    protected:
        // Returns a borrowed pointer: the fixture owns the statement, and the next call replaces
        // it together with the executor. Factories made over either must be gone by then.
        AEStatement* Build(const char16_t* in_sql)
        {
            // True for the first build of a test and again after a test has reset m_engine, so the
            // attributes are set once for each engine.
            if (!m_engine)
            {
                SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
                SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                              AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
            }
            // Runs on every call, so a test that builds more than once resets the engine first, as
            // the test of the counts does.
            Engine().AddTable(u"t", {u"a"});
            PSParseNode* statement = Parse(in_sql);
            AEStatementBuilder builder(&Engine());
            m_statement_ = builder.Build(statement);
            for (AEParameter* parameter : Engine().GetContext()->GetParameters())
            {
                parameter->InitializeMetadata();
            }
            m_executor.Reset(new CallExecutorContext(Engine().GetContext()));
            // The context gets the address of a fixture member, so what is posted while an
            // execution is being destroyed can be read by the test afterwards.
            m_executor->SetWarningListener(&m_listener);
            return m_statement_.Get();
        }

        /// Runs sets with the given values (one source each); the failed ones
        /// are marked as the execution context marks them.
        void Run(ETResultFactory& io_factory, const std::vector<int>& in_values,
                 std::vector<DSI::DSIParamSetStatus>* out_statuses = nullptr)
        {
            const quarn_uint32 count = static_cast<quarn_uint32>(in_values.size());
            // The second argument tells the factory whether a parameter description has changed;
            // Run always says no. An empty list of values gives a count of 0, which
            // CreateStatementExecution refuses with an exception.
            Support::AutoPtr<ETResultFactory::Execution> execution = io_factory.CreateStatementExecution(count, false, nullptr);
            std::vector<DSI::DSIParamSetStatus> statuses;
            for (quarn_uint32 set = 1; set <= count; ++set)
            {
                Source source(in_values[set - 1]);
                // A negative value stands for a default parameter: {4, -1, 6} sends 4, a default
                // and 6.
                source.m_isDefault = (in_values[set - 1] < 0);
                try
                {
                    // Sets are numbered from 1 and must be passed in order. A failed one does not
                    // stop the loop, because the execution is expected to carry on with the rest.
                    execution->ExecuteCurrentParameterSet(set, {&source}, {}, nullptr);
                    statuses.push_back(DSI::DSI_PARAM_SET_SUCCESS);
                }
                catch (const QRInvalidOperationException&)
                {
                    // Only the exception type thrown by the fake statements is turned into a
                    // status; any other leaves Run and fails the test.
                    statuses.push_back(DSI::DSI_PARAM_SET_ERROR);
                }
            }
            Statuses set(statuses);
            // Ownership of the execution passes to the factory, and the last "end" is in the
            // journal by the time Run returns. The statuses tell the factory which sets to leave
            // out.
            io_factory.MakeResults(std::move(execution), &set, m_results);
            if (nullptr != out_statuses)
            {
                *out_statuses = statuses;
            }
        }

        /// (set, count) of every result listed.
        std::vector<std::pair<quarn_uint32, quarn_uint64>> Listed()
        {
            std::vector<std::pair<quarn_uint32, quarn_uint64>> listed;
            m_results.Reset();
            for (DSI::IResult* result = m_results.GetCurrentResult(); nullptr != result;
                 result = m_results.MoveToNextResult() ? m_results.GetCurrentResult() : nullptr)
            {
                // Stays 0 for a result that belongs to no single set, which is why summed and
                // coalesced results are listed as {0, n}.
                quarn_uint32 set = 0;
                m_results.GetCurrentResultParamSet(set);
                quarn_uint64 count = 0;
                result->TryGetRowCount(count);
                listed.push_back({set, count});
            }
            // The results are used up by listing them, so a second call does not report them again
            // and the next Run starts from an empty list.
            m_results.Clear();
            return listed;
        }

        // Members are destroyed in reverse order, so the results go first and the journal, which
        // the statements write to, goes last.
        Journal m_journal;
        // The trailing underscore keeps it apart from the inherited m_statement, which the set
        // list test hands to its engine.
        AutoPtr<AEStatement> m_statement_;
        Support::AutoPtr<CallExecutorContext> m_executor;
        Listener m_listener;
        DSI::DSIResults m_results;
    };

    using Events = std::vector<std::string>;

// The tests stay inside the namespace: the unity batch holds other tests
// with helpers of the same names.

TEST_F(RowCountFactoryTest, AFailedSetEndsTheExecutionAndTheRestRunOnANewOne)
{
    CountingStatement statement(&m_journal, nullptr);
    m_journal.m_failOnSet = 2;
    statement.BeginExecution(3);
    statement.ExecuteCurrentParamSet();
    EXPECT_EQ("FakeSet", QuarnETreeTest::RefusedOperation([&] { statement.ExecuteCurrentParamSet(); }));
    // The failure ended the execution and at once began another for what was left: 3 announced, 2
    // used up, 1 remaining. The caller can go on without a new BeginExecution.
    EXPECT_TRUE(statement.IsExecuting());
    EXPECT_EQ(1u, statement.GetRemainingParamSets());
    statement.ExecuteCurrentParamSet();
    // A set beyond the announced number is refused before the hook is reached, so it leaves no
    // trace in the journal below.
    EXPECT_EQ("ExecuteCurrentParamSet", QuarnETreeTest::RefusedOperation([&] { statement.ExecuteCurrentParamSet(); }));
    statement.EndExecution();
    // Ending an idle statement does nothing: the journal holds a single "end" for these two calls.
    statement.EndExecution();
    EXPECT_EQ((Events{"begin 3", "set", "fail", "end", "begin 1", "set", "end"}), m_journal.m_events);

    // The last set failing begins nothing new; a second begin ends the first.
    m_journal = Journal();
    m_journal.m_failOnSet = 2;
    statement.BeginExecution(2);
    statement.ExecuteCurrentParamSet();
    EXPECT_EQ("FakeSet", QuarnETreeTest::RefusedOperation([&] { statement.ExecuteCurrentParamSet(); }));
    EXPECT_FALSE(statement.IsExecuting());
    statement.BeginExecution(1);
    statement.BeginExecution(1);
    statement.EndExecution();
    EXPECT_EQ((Events{"begin 2", "set", "fail", "end", "begin 1", "end", "begin 1", "end"}), m_journal.m_events);
    EXPECT_THROW(statement.BeginExecution(0), QRInvalidArgumentException);

    // Modified rows: a result per set, or one at the end when coalescing.
    for (const bool coalesce : {false, true})
    {
        m_journal = Journal();
        ReturningStatement rows(&m_journal, coalesce);
        rows.BeginExecution(2);
        EXPECT_EQ(coalesce, rows.ExecuteCurrentParamSet().IsNull());
        EXPECT_EQ(coalesce, rows.ExecuteCurrentParamSet().IsNull());
        EXPECT_EQ(coalesce, !rows.EndExecution().IsNull());
        // The hook would hand out another result when coalescing, so a null here shows that an
        // idle statement does not reach it.
        EXPECT_TRUE(rows.EndExecution().IsNull()) << "idle";
    }
}

TEST_F(RowCountFactoryTest, TheTreeIsKeptAcrossExecutionsAndBuiltAgainWhenItMust)
{
    AEStatement* insert = Build(u"INSERT INTO t VALUES (?)");
    TestRowCountFactory factory(insert, m_executor.Get(), false, &m_journal);
    EXPECT_TRUE(factory.CreatePreparedResultMetadata().IsNull());
    // There is no tree to describe until a first execution has built one.
    EXPECT_EQ("GetETreeLog", QuarnETreeTest::RefusedOperation([&] { factory.GetETreeLog(); }));

    Run(factory, {1, 2, 3});
    Run(factory, {4, -1, 6});
    EXPECT_EQ(1u, factory.GetMaterializationCount())
        << "two executions of three sets of an INSERT of values: one tree";
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, -1, 6}), m_journal.m_values) << "the kept tree reads each set's value";
    // Compares only the 17 characters of the statement's own name, so whatever the log adds after
    // it does not matter.
    EXPECT_EQ("CountingStatement", Narrow(factory.GetETreeLog()).substr(0, 17));

    Run(factory, {7, 8});
    EXPECT_EQ(2u, factory.GetMaterializationCount()) << "another number of sets";
    {
        // The number of sets is 2, as in the run before, so the changed description is the only
        // reason left for another tree.
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(2, true, nullptr);
        Source source(9);
        execution->ExecuteCurrentParameterSet(1, {&source}, {}, nullptr);
        // Set 3 neither follows set 1 nor fits an execution of two sets. The refusal carries the
        // name of the execution's method, not that of the statement's.
        EXPECT_EQ("ExecuteCurrentParameterSet", QuarnETreeTest::RefusedOperation(
                                                    [&] { execution->ExecuteCurrentParameterSet(3, {&source}, {}, nullptr); }));
    }
    EXPECT_EQ(3u, factory.GetMaterializationCount()) << "a description changed";
    Run(factory, {1});
    Run(factory, {2});
    // Each single-set run builds its own tree, so the count goes from 3 to 5 although nothing but
    // the value differs between them.
    EXPECT_EQ(5u, factory.GetMaterializationCount()) << "one set of a statement with parameters";
    EXPECT_THROW(factory.CreateStatementExecution(0, false, nullptr), QRInvalidArgumentException);
    m_results.Clear();
}

TEST_F(RowCountFactoryTest, EachSetOfAnArrayThatReadsTheTableRunsAsAnExecutionOfItsOwn)
{
    // Each set's tree is built from its own values and its writes end (are
    // sent) before the next set reads the table.
    AEStatement* update = Build(u"UPDATE t SET a = ? WHERE a > 0");
    TestRowCountFactory factory(update, m_executor.Get(), false, &m_journal);
    Run(factory, {1, 2, 3});
    EXPECT_EQ(3u, factory.GetMaterializationCount());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), m_journal.m_values);
    // Every set has its own "begin 1" and "end"; an INSERT of values would show one "begin 3"
    // instead. Each "end" comes before the next "materialize", so no set is built or run while the
    // writes of the one before are still pending.
    EXPECT_EQ((Events{"materialize", "begin 1", "set", "end", "materialize", "begin 1", "set", "end", "materialize",
                      "begin 1", "set", "end"}),
              m_journal.m_events);
    // Three separate executions still list their results under the caller's set numbers. The
    // counts keep rising across the trees because they share one journal.
    EXPECT_EQ((std::vector<std::pair<quarn_uint32, quarn_uint64>>{{1, 10}, {2, 20}, {3, 30}}), Listed());

    // A failed set ends its own execution; the next set runs on a new one.
    m_journal = Journal();
    m_journal.m_failOnSet = 2;
    std::vector<DSI::DSIParamSetStatus> statuses;
    Run(factory, {4, 5, 6}, &statuses);
    EXPECT_EQ((std::vector<DSI::DSIParamSetStatus>{DSI::DSI_PARAM_SET_SUCCESS, DSI::DSI_PARAM_SET_ERROR,
                                                   DSI::DSI_PARAM_SET_SUCCESS}),
              statuses);
    // The 5 is absent because the second set throws before its value is recorded.
    EXPECT_EQ((std::vector<int>{4, 6}), m_journal.m_values);
    // No "begin" directly follows the failed set's "end": that execution had one set only, so
    // nothing was left to recover, and the third set builds its own tree.
    EXPECT_EQ((Events{"materialize", "begin 1", "set", "end", "materialize", "begin 1", "fail", "end", "materialize",
                      "begin 1", "set", "end"}),
              m_journal.m_events);
    m_results.Clear();
}

TEST_F(RowCountFactoryTest, CountsLeaveOutTheFailedSetsPerSetOrSummed)
{
    for (const bool aggregate : {false, true})
    {
        m_journal = Journal();
        m_journal.m_failOnSet = 2;
        // Statement and executor go before the engine they were built from. With the engine gone,
        // Build sets up the connection and the table again for the second round.
        m_statement_.Reset();
        m_executor.Reset();
        m_engine.Reset();
        AEStatement* insert = Build(u"INSERT INTO t VALUES (?)");
        TestRowCountFactory factory(insert, m_executor.Get(), aggregate, &m_journal);
        Run(factory, {1, 2, 3});
        const std::vector<std::pair<quarn_uint32, quarn_uint64>> expected =
            aggregate ? std::vector<std::pair<quarn_uint32, quarn_uint64>>{{0, 40}}
                      : std::vector<std::pair<quarn_uint32, quarn_uint64>>{{1, 10}, {3, 30}};
        EXPECT_EQ(expected, Listed()) << (aggregate ? "summed" : "per set");
        // The same sequence is expected in both rounds: summing changes how counts are reported,
        // not how sets run. The single "materialize" shows that recovery after the failure begins
        // again on the same tree.
        EXPECT_EQ((Events{"materialize", "begin 3", "set", "fail", "end", "begin 1", "set", "end"}), m_journal.m_events);
    }
}

TEST_F(RowCountFactoryTest, ModifiedRowsOfTheSetsThatSucceededOrOneAtTheEnd)
{
    AEStatement* insert = Build(u"INSERT INTO t VALUES (?)");
    // AEModifiedRows takes ownership of its statement, and the fixture still owns the original, so
    // it gets a clone. The value list can stay empty because the fake materializer never reads it.
    AEModifiedRows rows(Support::AutoPtr<AEValueList>(new AEValueList()), Support::AutoPtr<AEStatement>(insert->Clone()));
    for (const bool aggregate : {false, true})
    {
        m_journal = Journal();
        m_journal.m_failOnSet = 2;
        TestModifiedRowsFactory factory(&rows, m_executor.Get(), aggregate, &m_journal);
        Run(factory, {1, 2, 3});
        const std::vector<std::pair<quarn_uint32, quarn_uint64>> expected =
            aggregate ? std::vector<std::pair<quarn_uint32, quarn_uint64>>{{0, 100}}
                      : std::vector<std::pair<quarn_uint32, quarn_uint64>>{{1, 1}, {3, 3}};
        EXPECT_EQ(expected, Listed()) << (aggregate ? "coalesced" : "per set");
    }
}

TEST_F(RowCountFactoryTest, TheLastFlushFailingInADestroyedExecutionReachesTheListener)
{
    AEStatement* insert = Build(u"INSERT INTO t VALUES (?)");
    AEModifiedRows rows(Support::AutoPtr<AEValueList>(new AEValueList()), Support::AutoPtr<AEStatement>(insert->Clone()));
    TestModifiedRowsFactory factory(&rows, m_executor.Get(), true, &m_journal);
    m_journal.m_failEnd = true;
    {
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(2, false, nullptr);
        Source source(1);
        execution->ExecuteCurrentParameterSet(1, {&source}, {}, nullptr);
        // Abandoned after one set: the end runs in the destructor and fails.
    }
    // A destructor cannot let the exception out, so the listener is the only place where the
    // failed flush shows. It must arrive as an error and with the exception's own key and
    // parameter, or the lost writes would go unnoticed.
    ASSERT_EQ(1u, m_listener.m_posted.size());
    EXPECT_TRUE(m_listener.m_posted[0].m_isError);
    EXPECT_EQ("InvalidOperation", Narrow(m_listener.m_posted[0].m_messageKey));
    ASSERT_FALSE(m_listener.m_posted[0].m_parameters.empty());
    EXPECT_EQ("FakeFlush", Narrow(m_listener.m_posted[0].m_parameters[0]));
    EXPECT_EQ((Events{"materialize", "begin 2", "set", "end"}), m_journal.m_events);

    // A new execution is accepted afterwards; never begun, it ends nothing.
    m_journal = Journal();
    // The statement is not begun until a first set is executed, so destroying an execution that
    // ran none has nothing to end.
    factory.CreateStatementExecution(2, false, nullptr).Reset();
    EXPECT_TRUE(m_journal.m_events.empty());
}

TEST_F(RowCountFactoryTest, DmlStatementsAndTheirModifiedRowsFormsGetTheirFactoriesAtPrepare)
{
    AEStatement* insert = Build(u"INSERT INTO t VALUES (?)");
    // Goes through the helper used at prepare, not the test factories. Only the making of a
    // factory is checked; nothing is materialized or executed.
    EXPECT_FALSE(ETResultFactoryHelper::CreateResultFactory(insert, m_executor.Get()).IsNull());
    AutoPtr<AEStatement> remove;
    {
        PSParseNode* statement = Parse(u"DELETE FROM t WHERE a = 1");
        AEStatementBuilder builder(&Engine());
        remove = builder.Build(statement);
    }
    EXPECT_FALSE(ETResultFactoryHelper::CreateResultFactory(remove.Get(), m_executor.Get()).IsNull());
    AEModifiedRows rows(Support::AutoPtr<AEValueList>(new AEValueList()), Support::AutoPtr<AEStatement>(insert->Clone()));
    EXPECT_FALSE(ETResultFactoryHelper::CreateResultFactory(&rows, m_executor.Get()).IsNull());
}
}

namespace RowCountFactoryTests
{
    /// Each SET clause becomes a clause over NULL for its column.
    class SetClauseMaterializer : public ETQuarnMaterializer
    {
    public:
        using ETQuarnMaterializer::ETQuarnMaterializer;

        // Keeps just the column number of the clause and ignores its value, which is enough to
        // check the order in which MaterializeSetClauseList calls this method.
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause* in_node) override
        {
            return Support::AutoPtr<ETSetClause>(
                new ETSetClause(in_node->GetColumn()->GetColumnNum(), Support::SharedPtr<ETValueExpr>(new ETNull())));
        }
    };

    TEST_F(RowCountFactoryTest, TheSetListIsMaterializedClauseByClauseInOrder)
    {
        // Builds its engine by hand because Build only knows a table with one column, and the
        // order of clauses needs at least two to show.
        m_engine = Support::MakeAutoPtr<TableEngine>(&m_statement);
        SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
        SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        Engine().AddTable(u"w", {u"a", u"b", u"c"});
        AEStatementBuilder builder(&Engine());
        // The clauses name the third column before the first, so statement order and table order
        // give different answers.
        AutoPtr<AEStatement> update = builder.Build(Parse(u"UPDATE w SET c = NULL, a = NULL"));
        AESetClauseList* list = nullptr;
        // Stops at the first set list found. The list still belongs to the update statement, which
        // has to stay alive while it is used below.
        for (AETreeWalker walker(update.Get()); walker.HasMore() && (nullptr == list);)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_SETCLAUSELIST == node->GetNodeType())
            {
                list = static_cast<AESetClauseList*>(node);
            }
        }
        ASSERT_NE(nullptr, list);
        CallExecutorContext executor(Engine().GetContext());
        executor.SetWarningListener(&m_listener);

        SetClauseMaterializer materializer(&executor);
        Support::AutoPtr<ETSetClauseList> clauses = materializer.MaterializeSetClauseList(list);
        ASSERT_EQ(2u, clauses->GetChildCount());
        // Column indexes start at 0, so c is 2 and a is 0. Seeing 2 first shows that the clauses
        // follow the statement and not the table.
        EXPECT_EQ(2, clauses->GetChild(0)->GetColumnIndex());
        EXPECT_EQ(0, clauses->GetChild(1)->GetColumnIndex());

        // The engine's own materializer makes each clause through the DML materializer.
        ETQuarnMaterializer standard(&executor);
        // The same list is materialized a second time, now without an override, and must give the
        // same columns in the same order.
        Support::AutoPtr<ETSetClauseList> built = standard.MaterializeSetClauseList(list);
        ASSERT_EQ(2u, built->GetChildCount());
        EXPECT_EQ(2, built->GetChild(0)->GetColumnIndex());
        EXPECT_EQ(0, built->GetChild(1)->GetColumnIndex());
    }
}
