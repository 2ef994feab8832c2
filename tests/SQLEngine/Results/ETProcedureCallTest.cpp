// Procedure calls built from SQL text against a fake procedure and run
// through the procedure result factory: what each parameter position
// receives (return values, DEFAULT, parameters asking for their default),
// row counts per set or coalesced, result sets read through the procedure
// node and reopened, and the node's refusals before the procedure ran.
#include "ParameterSourceStub.h"
#include "../AEBuilder/AEBuilderTestSupport.h"
#include "../ETree/ETreeTestSupport.h"

#include <cstring>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedureCall.h"
#include "SQLEngine/Results/ETProcedureResult.h"
#include "SQLEngine/Results/ETProcedureResultFactory.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

namespace ProcedureCallTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // A parameter declaration that answers as an unnamed signed INTEGER. Kind 1 is an input and
    // kind 5 a return value; FakeProcedure reads argument values only for kind 1.
    class Declaration : public DSIExtParameterMetadata
    {
    public:
        Declaration(quarn_int32 in_kind, quarn_uint16 in_number, bool in_hasDefault) :
            m_kind(in_kind), m_number(in_number), m_hasDefault(in_hasDefault)
        {
        }

        quarn_uint32 GetColumnSize() const override { return 0; }
        const quarn_wstring& GetName() const override { return m_name; }
        quarn_int32 GetParameterType() const override { return m_kind; }
        quarn_int16 GetPrecision() const override { return 0; }
        quarn_int16 GetScale() const override { return 0; }
        Support::EncodingType GetEncoding() const override { return Support::ENC_UTF8; }
        quarn_int16 GetSqlType() const override { return SQL_INTEGER; }
        bool IsUnsigned() const override { return false; }
        quarn_uint16 GetParameterNumber() const override { return m_number; }
        bool IsUnnamed() const override { return true; }
        // This is what lets a call leave the parameter out, as "{call p()}" does for both inputs
        // of p.
        bool HasDefaultValue() const override { return m_hasDefault; }

        quarn_int32 m_kind;
        quarn_uint16 m_number;
        bool m_hasDefault;
        quarn_wstring m_name;
    };

    /// What one Execute handed over at one position.
    struct Input
    {
        // Counts from 0 and includes the return value, so the first input of p is at position 1
        // and the first input of rows at position 0.
        quarn_uint32 m_position;
        bool m_isDefault;
        // Whether a value expression came with the position. It is separate from m_isDefault,
        // because a default can arrive with an expression, as for "{call p()}", or without one, as
        // for a return value that is not bound.
        bool m_hasExpression;
        std::string m_value;  // "NULL", the integer, or "" when not read

        bool operator==(const Input& in_other) const
        {
            return (m_position == in_other.m_position) && (m_isDefault == in_other.m_isDefault) &&
                   (m_hasExpression == in_other.m_hasExpression) && (m_value == in_other.m_value);
        }
    };

    // Lets a failed comparison print readable inputs, such as "{1 expr 7}" or "{0 default none }".
    std::ostream& operator<<(std::ostream& io_out, const Input& in_input)
    {
        return io_out << "{" << in_input.m_position << (in_input.m_isDefault ? " default" : "")
                      << (in_input.m_hasExpression ? " expr " : " none ") << in_input.m_value << "}";
    }

    /// The procedure's current result: a row count, or rows of one INTEGER
    /// column whose values are the row number times the execution number.
    class CallResult : public DSI::IResult
    {
    public:
        // The column is built in both modes, but GetSelectColumns hides it for a row count.
        explicit CallResult(bool in_isRowSet) : m_isRowSet(in_isRowSet)
        {
            Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(u"v");
            metadata->m_label = metadata->m_name;
            metadata->m_unnamed = false;
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    SQL_INTEGER));
            m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
        }

        quarn_unsigned_native BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*) override { return 0; }
        void CloseCursor() override { ++m_closes; }
        bool SetDataNeeded(quarn_uint16, bool) override { return true; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        using DSI::IResult::RetrieveData;
        // Row 2 of the third execution yields 2 * 3 = 6, so a value tells both which row and which
        // run it came from. The target buffer must hold a 32-bit integer.
        bool RetrieveData(quarn_uint16, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            *static_cast<quarn_int32*>(io_data->GetBuffer()) = m_row * m_scale;
            io_data->SetNull(false);
            return false;
        }
        void MarkCell(const void*) override {}
        DSI::DSIResultType GetResultType() override { return m_isRowSet ? DSI::RESULT_SET : DSI::ROW_COUNT; }
        bool HasRowCount() override { return m_count >= 0; }
        bool TryGetRowCount(quarn_uint64& out_count) override
        {
            // A negative count stands for "not known"; it is refused before the cast, which would
            // turn -1 into a huge unsigned number.
            if (m_count < 0)
            {
                return false;
            }
            out_count = static_cast<quarn_uint64>(m_count);
            return true;
        }
        DSI::IColumns* GetSelectColumns() override { return m_isRowSet ? &m_columns : nullptr; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override { ++m_cursorTypes; }
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        // Direction and offset are ignored and each call steps one row forward. The start is
        // before the first row, so with m_rows at 3 three calls succeed and the fourth returns
        // false, leaving the position on the last row.
        bool Move(quarn_int32, quarn_signed_native) override
        {
            if (m_row >= m_rows)
            {
                return false;
            }
            ++m_row;
            return true;
        }

        bool m_isRowSet;
        DSI::DSIResultSetColumns m_columns{true};
        // Stays at -1 until the procedure's first successful Execute.
        quarn_int64 m_count = -1;
        int m_rows = 0;
        int m_row = 0;
        int m_scale = 1;
        int m_closes = 0;
        int m_cursorTypes = 0;
    };

    // Always holds exactly one current result. The object is the same for every execution, so a
    // later run changes what an earlier holder of the pointer sees.
    class OneResult : public DSI::IResults
    {
    public:
        DSI::IResult* GetCurrentResult() override { return m_current; }
        bool GetCurrentResultParamSet(quarn_uint32&) override { return false; }
        quarn_uint16 GetCount() override { return 1; }
        bool MoveToNextResult() override { return false; }
        void Reset() override {}

        // Points at the m_result member of the owning FakeProcedure and is not freed here.
        DSI::IResult* m_current = nullptr;
    };

    /// Records what each Execute receives; its current result is a row count
    /// (the count each execution sets) or rows.
    class FakeProcedure : public DSIExtProcedure
    {
    public:
        // m_view stores addresses of elements of m_declarations and m_results the address of
        // m_result. The declarations must not be resized afterwards, and a copied procedure would
        // still point into the first one.
        FakeProcedure(std::vector<Declaration> in_declarations, bool in_returns, bool in_isRowSet) :
            m_declarations(std::move(in_declarations)), m_returns(in_returns), m_result(in_isRowSet)
        {
            for (Declaration& declaration : m_declarations)
            {
                m_view.push_back(&declaration);
            }
            m_results.m_current = &m_result;
        }

        const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return &m_view; }
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"p"); }
        void GetSchemaName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"s"); }
        DSI::IResults* GetResults() override { return &m_results; }
        bool HasReturnValue() override { return m_returns; }
        void Close() override { ++m_closes; }

        // A successful run logs one Input per argument and then prepares the shared result for
        // this run. Callers see the effect through GetResults, whose pointer never changes.
        void Execute(const std::vector<DSIExtInputParameterValue*>& in_inputs) override
        {
            // Counted before the failure check, so a failed run uses up a number: if run 2 fails,
            // the next one is run 3 and reports 30 rows.
            ++m_executes;
            if (m_failOn == m_executes)
            {
                // Thrown before anything is logged or changed, so m_calls has no entry for the
                // failed run and m_result keeps the state of the run before.
                QR_THROW_INVALID_OPERATION("FakeExecute");
            }
            std::vector<Input> seen;
            for (DSIExtInputParameterValue* input : in_inputs)
            {
                Input one{input->GetPosition(), input->IsDefault(), nullptr != input->GetValueExpr(), ""};
                // Only inputs are read; a return value's marker receives.
                const bool isInput = (input->GetPosition() < m_declarations.size()) &&
                                     (1 == m_declarations[input->GetPosition()].m_kind);
                // A default has no value to fetch, and a return value's marker is there to be
                // written. In both cases m_value stays empty.
                if (one.m_hasExpression && !one.m_isDefault && isInput)
                {
                    // Evaluates the argument into its data request; the buffer read below holds
                    // this run's value only after that.
                    input->RetrieveValue();
                    Support::SqlData* data = input->GetDataRequest().GetSqlData();
                    one.m_value = data->IsNull() ? std::string("NULL")
                                                 : std::to_string(*static_cast<const quarn_int32*>(data->GetBuffer()));
                }
                seen.push_back(one);
            }
            m_calls.push_back(seen);
            // Run 1 reports 10 rows, run 2 reports 20 and so on, so a count also names the run it
            // came from, and the sum of two runs differs from both.
            m_result.m_count = m_executes * 10;
            // Back to before the first row, so a new execution can be read from the start.
            m_result.m_row = 0;
            m_result.m_scale = m_executes;
        }

        std::vector<Declaration> m_declarations;
        std::vector<DSIExtParameterMetadata*> m_view;
        bool m_returns;
        CallResult m_result;
        OneResult m_results;
        // One entry per successful Execute, in order of execution.
        std::vector<std::vector<Input>> m_calls;
        int m_executes = 0;
        // Counts Close on the procedure. Closing the cursor of its result is counted apart, in
        // CallResult.
        int m_closes = 0;
        // The number of the execution that is to fail. Numbers start at 1, so the default 0 lets
        // every run succeed.
        int m_failOn = 0;
    };

    class IntegerColumnFactory : public DSIExtColumnFactory
    {
    public:
        using DSIExtColumnFactory::DSIExtColumnFactory;
    };

    class ProcedureEngine : public TableEngine
    {
    public:
        explicit ProcedureEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        // Catalog and schema are ignored and the lookup goes by procedure name alone. An unknown
        // name gives a null pointer.
        std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring&, const quarn_wstring&,
                                                       const quarn_wstring& in_procedure) override
        {
            auto found = m_procedures.find(Narrow(in_procedure));
            if (m_procedures.end() == found)
            {
                return {};
            }
            DSIExtProcedure* procedure = found->second.Get();
            // The procedure carries its own reference count. This Retain pays for the Release in
            // the deleter, so the shared_ptr holds a share of its own and the map keeps the other.
            procedure->Retain();
            return std::shared_ptr<DSIExtProcedure>(procedure, [](DSIExtProcedure* in_p) { in_p->Release(); });
        }

        std::map<std::string, SharedPtr<DSIExtProcedure>> m_procedures;
    };

    class CallExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit CallExecutorContext(Support::SharedPtr<DSIExtDataEngineContext> in_context) :
            DSIExtExecutorContext(std::move(in_context), nullptr, nullptr)
        {
        }
    };

    class Listener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<Support::PostedDiagnostic> m_posted;
    };

    /// An INTEGER input value of a parameter set.
    class Source : public QuarnTesting::ParameterSourceStub
    {
    public:
        // The number is that of the marker in the SQL text and counts from 1. In "{? = call p(?,
        // ?)}" the return value is therefore 1 and the inputs are 2 and 3.
        Source(quarn_uint16 in_number, quarn_int32 in_value) : m_number(in_number), m_value(in_value) {}
        quarn_uint16 GetParameterNumber() override { return m_number; }
        DSI::DSIParameterType GetParameterType() override { return m_direction; }
        quarn_int16 GetSQLType() override { return SQL_INTEGER; }
        bool IsUnsigned() override { return false; }
        Support::SqlTypeMetadata* GetMetadata() override { return nullptr; }
        bool IsMetadataChanged() override { return false; }
        bool IsPushedValue() override { return false; }
        bool IsNull() override { return false; }
        // When set, the procedure has to see a default, and m_value must not reach it.
        bool IsInputDefaultValue() override { return m_isDefault; }
        // Hands out the address of a member, so the pointer is good only as long as this object
        // lives.
        const void* GetInputData(quarn_uint32& io_length) override
        {
            io_length = sizeof(m_value);
            return &m_value;
        }
        // A plain Source has no buffer for a result, even when a test marks it as an output;
        // OutputSource below brings one.
        Support::SqlData* GetSqlDataForOutput() override { return nullptr; }

        quarn_uint16 m_number;
        quarn_int32 m_value;
        bool m_isDefault = false;
        DSI::DSIParameterType m_direction = DSI::DSI_PARAM_INPUT;
    };

    class ProcedureCallTest : public BuilderFixture
    {
    protected:
        /// p: (return value, a with a default, b with a default), returning
        /// row counts; rows: (a, b with a default) without a return value,
        /// returning rows.
        ProcedureEngine& Procedures()
        {
            // The engine and both procedures are made at first use, and again after a test resets
            // m_engine. That is how a test gets run counters that start at 0.
            if (!m_engine)
            {
                auto* engine = new ProcedureEngine(&m_statement);
                m_engine.Reset(engine);
                // The raw pointer is for looking at the fake later, while the SharedPtr in the map
                // takes ownership. After a reset of m_engine it must not be used until Build or
                // Procedures has made new ones.
                m_counts = new FakeProcedure({Declaration(5, 0, false), Declaration(1, 1, true), Declaration(1, 2, true)},
                                             true, false);
                engine->m_procedures["p"] = SharedPtr<DSIExtProcedure>(m_counts);
                m_rows = new FakeProcedure({Declaration(1, 0, false), Declaration(1, 1, true)}, false, true);
                // Every run yields three rows; only their values change from run to run.
                m_rows->m_result.m_rows = 3;
                engine->m_procedures["rows"] = SharedPtr<DSIExtProcedure>(m_rows);
            }
            return static_cast<ProcedureEngine&>(*m_engine);
        }

        // Goes from SQL text to a call node with everything an execution needs: the procedures,
        // typed parameters and an executor over the same engine context. The statement is kept in
        // m_call, so the returned pointer is valid until the next Build.
        AEProcedureCall* Build(const char16_t* in_sql)
        {
            PSParseNode* statement = Parse(in_sql);
            AEStatementBuilder builder(&Procedures());
            m_call = builder.Build(statement);
            EXPECT_EQ(AE_NT_STMT_PROCEDURECALL, m_call->GetNodeType());
            // Markers take their types from their places, as at prepare.
            for (AEParameter* parameter : Procedures().GetContext()->GetParameters())
            {
                parameter->InitializeMetadata();
            }
            // Created after Procedures has made the engine, because it is built on that engine's
            // context. Each Build replaces the previous one.
            m_executor.Reset(new CallExecutorContext(Procedures().GetContext()));
            m_executor->SetWarningListener(&m_listener);
            return static_cast<AEProcedureCall*>(m_call.Get());
        }

        /// Runs every set through a factory; the results are appended to m_results.
        void Run(ETResultFactory& io_factory, const std::vector<std::vector<DSI::IParameterSource*>>& in_sets)
        {
            // No sets at all still means one execution, with no input sources.
            const quarn_uint32 count = static_cast<quarn_uint32>(in_sets.empty() ? 1 : in_sets.size());
            Support::AutoPtr<ETResultFactory::Execution> execution = io_factory.CreateStatementExecution(count, false, nullptr);
            // Parameter sets are numbered from 1, while the vector that holds their sources starts
            // at 0.
            for (quarn_uint32 set = 1; set <= count; ++set)
            {
                execution->ExecuteCurrentParameterSet(set, in_sets.empty() ? std::vector<DSI::IParameterSource*>{}
                                                                            : in_sets[set - 1],
                                                      {}, nullptr);
            }
            // The execution is moved away here, so every set must have run before this line.
            io_factory.MakeResults(std::move(execution), nullptr, m_results);
        }

        // Walks the results from the first to the last and pairs each count with its parameter
        // set.
        std::vector<std::pair<quarn_uint32, std::string>> RowCounts()
        {
            std::vector<std::pair<quarn_uint32, std::string>> counts;
            m_results.Reset();
            for (DSI::IResult* result = m_results.GetCurrentResult(); nullptr != result;
                 result = m_results.MoveToNextResult() ? m_results.GetCurrentResult() : nullptr)
            {
                // Stays 0 when the result belongs to no single set, which is how a coalesced count
                // shows up in the expected lists.
                quarn_uint32 set = 0;
                m_results.GetCurrentResultParamSet(set);
                quarn_uint64 count = 0;
                counts.push_back({set, result->TryGetRowCount(count) ? std::to_string(count) : "unknown"});
            }
            return counts;
        }

        FakeProcedure* m_counts = nullptr;
        FakeProcedure* m_rows = nullptr;
        AutoPtr<AEStatement> m_call;
        Support::AutoPtr<CallExecutorContext> m_executor;
        Listener m_listener;
        // The last member, so the results are destroyed before the executor, the call and the
        // engine that they were made from.
        DSI::DSIResults m_results;
    };

// The tests stay inside the namespace: the unity batch holds other tests
// with helpers of the same names.

TEST_F(ProcedureCallTest, EachPositionGetsTheArgumentOrTheDefaultItNeeds)
{
    struct Case
    {
        const char16_t* m_sql;
        std::vector<Input> m_expected;
    };
    // p has a return value (position 0) and two inputs with defaults.
    const Case cases[] = {
        // Not bound: position 0 gets an input without expression, marked default.
        {u"{call p(?, ?)}", {{0, true, false, ""}, {1, false, true, "7"}, {2, false, true, "8"}}},
        // Bound: the marker is argument 0 and goes to position 0.
        {u"{? = call p(?, ?)}", {{0, false, true, ""}, {1, false, true, "8"}, {2, false, true, "9"}}},
        // Empty parentheses: every input takes its default, the expression attached.
        {u"{call p()}", {{0, true, false, ""}, {1, true, true, ""}, {2, true, true, ""}}},
    };
    for (const Case& test : cases)
    {
        // A new engine gives a new p with an empty call log, so each case can ask for exactly one
        // call.
        m_engine.Reset();
        // The previous case's results go before Build replaces the call and the executor behind
        // them.
        m_results.Clear();
        AEProcedureCall* call = Build(test.m_sql);
        // Decides what marker 1 is: with "{? = call ...}" it stands for the return value,
        // otherwise it is the first input.
        const bool bound = call->GetOperand()->IsReturnValueArgumentGiven();
        ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
        Source first(1, 7);
        Source second(2, 8);
        Source third(3, 9);
        first.m_direction = bound ? DSI::DSI_PARAM_RETURN_VALUE : DSI::DSI_PARAM_INPUT;
        std::vector<DSI::IParameterSource*> inputs;
        std::vector<DSI::IParameterSource*> outputs;
        for (AEParameter* parameter : Procedures().GetContext()->GetParameters())
        {
            // Parameters that stand for a default have no marker in the text and so get no source,
            // which is the case for both inputs of "{call p()}".
            if (!parameter->UseDefaultValue() && (parameter->GetIndex() <= 3))
            {
                // Markers count from 1 and the array from 0. In the bound case marker 1 goes to
                // the outputs, and markers 2 and 3 bring 8 and 9 to positions 1 and 2. Unbound,
                // markers 1 and 2 bring 7 and 8 to the same positions.
                Source* source = std::vector<Source*>{&first, &second, &third}[parameter->GetIndex() - 1];
                (DSI::DSI_PARAM_INPUT == source->m_direction ? inputs : outputs).push_back(source);
            }
        }
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
        execution->ExecuteCurrentParameterSet(1, inputs, outputs, nullptr);
        factory.MakeResults(std::move(execution), nullptr, m_results);
        ASSERT_EQ(1u, m_counts->m_calls.size()) << Narrow(quarn_wstring(test.m_sql));
        EXPECT_EQ(test.m_expected, m_counts->m_calls[0]) << Narrow(quarn_wstring(test.m_sql));
        EXPECT_EQ(1, m_counts->m_closes) << "a row-count call is closed once its count is read";
    }
}

// The request for a default comes from the source at execution time, not from the SQL text.
// Position 2 therefore keeps its expression but is flagged as default, and the 8 in the source is
// never read.
TEST_F(ProcedureCallTest, AParameterAskingForItsDefaultReachesTheProcedureAsDefault)
{
    AEProcedureCall* call = Build(u"{call p(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    Source first(1, 7);
    Source second(2, 8);
    second.m_isDefault = true;
    Run(factory, {{&first, &second}});
    ASSERT_EQ(1u, m_counts->m_calls.size());
    EXPECT_EQ((std::vector<Input>{{0, true, false, ""}, {1, false, true, "7"}, {2, true, true, ""}}),
              m_counts->m_calls[0]);
}

TEST_F(ProcedureCallTest, RowCountsArePerSetOrCoalescedAndAFailedSetAddsNone)
{
    {
        AEProcedureCall* call = Build(u"{call p(?, ?)}");
        ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
        // p returns row counts, so there are no result columns to describe at prepare time.
        EXPECT_TRUE(factory.CreatePreparedResultMetadata().IsNull());
        // The log is refused as long as nothing has been executed; the same call succeeds after
        // the run below.
        EXPECT_EQ("GetETreeLog", QuarnETreeTest::RefusedOperation([&] { factory.GetETreeLog(); }));
        // The letters a to d supply marker 1 for one set each, and z serves marker 2 in all four,
        // always asking for the default.
        Source a(1, 1), b(1, 2), c(1, 3), d(1, 4), z(2, 0);
        z.m_isDefault = true;
        Run(factory, {{&a, &z}, {&b, &z}, {&c, &z}, {&d, &z}});
        EXPECT_EQ((std::vector<std::pair<quarn_uint32, std::string>>{{1, "10"}, {2, "20"}, {3, "30"}, {4, "40"}}),
                  RowCounts());
        EXPECT_EQ(4, m_counts->m_executes);
        EXPECT_NE(std::string::npos, Narrow(factory.GetETreeLog()).find("ETProcedure: s.p"));
    }
    {
        m_engine.Reset();
        m_results.Clear();
        AEProcedureCall* call = Build(u"{call p(?, ?)}");
        // The first flag asks for one count over all sets, in contrast to the factory above.
        ETProcedureResultFactory factory(call, m_executor.Get(), true, false);
        Source a(1, 1), b(1, 2), z(2, 0);
        z.m_isDefault = true;
        Run(factory, {{&a, &z}, {&b, &z}});
        // The runs report 10 and 20, which become one result of 30 with no set number.
        EXPECT_EQ((std::vector<std::pair<quarn_uint32, std::string>>{{0, "30"}}), RowCounts());
    }
    {
        // A failing run leaves its set without a count; the others keep theirs.
        m_engine.Reset();
        m_results.Clear();
        AEProcedureCall* call = Build(u"{call p(?, ?)}");
        // Set after Build, because Build creates the procedure that m_counts points to.
        m_counts->m_failOn = 2;
        ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
        // The sets are run by hand, since the exception from set 2 would end Run before set 3.
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(3, false, nullptr);
        Source a(1, 1), b(1, 2), c(1, 3), z(2, 0);
        z.m_isDefault = true;
        execution->ExecuteCurrentParameterSet(1, {&a, &z}, {}, nullptr);
        EXPECT_EQ("FakeExecute", QuarnETreeTest::RefusedOperation(
                                     [&] { execution->ExecuteCurrentParameterSet(2, {&b, &z}, {}, nullptr); }));
        execution->ExecuteCurrentParameterSet(3, {&c, &z}, {}, nullptr);
        factory.MakeResults(std::move(execution), nullptr, m_results);
        // Set 3 reports 30 and not 20, because the failed run used up number 2. Set 2 has no entry
        // at all, not even an unknown count.
        EXPECT_EQ((std::vector<std::pair<quarn_uint32, std::string>>{{1, "10"}, {3, "30"}}), RowCounts());
        EXPECT_EQ(2, m_counts->m_closes) << "the failed run opened nothing to close";
    }
}

// Both sets share one procedure object, and with it one current result. The test follows how the
// first set's result first shows the rows of the last run and then, once reopened, gets rows from
// a run of its own.
TEST_F(ProcedureCallTest, AResultSetIsReadThroughTheProcedureNodeAndRunsAgainWhenReopened)
{
    AEProcedureCall* call = Build(u"{call rows(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    // The columns are known from the procedure's result before it has been executed.
    Support::AutoPtr<DSI::IColumns> columns = factory.CreatePreparedResultMetadata();
    ASSERT_FALSE(columns.IsNull());
    EXPECT_EQ(1, columns->GetColumnCount());

    Source a(1, 5), b(1, 6), z(2, 0);
    z.m_isDefault = true;
    Run(factory, {{&a, &z}, {&b, &z}});
    ASSERT_EQ(2, m_results.GetCount());
    EXPECT_EQ(2, m_rows->m_executes) << "each set runs the procedure once, at execution";

    // Back to the first result, the one that belongs to set 1 and its value 5.
    m_results.Reset();
    ETResult* result = static_cast<ETResult*>(m_results.GetCurrentResult());
    ETProcedureResult* rows = result->GetAsProcedureResult();
    EXPECT_EQ(7, rows->GetExecutedSQLInfo().m_statementCode);
    EXPECT_EQ("CALL", Narrow(rows->GetExecutedSQLInfo().m_statementName));
    // Moves to each row and copies column 0 into a data object made from that column's type, until
    // Move reports the end. The values are collected as plain integers.
    auto readAll = [&] {
        std::vector<int> values;
        while (rows->Move(DSI::DSI_DIR_NEXT, 0))
        {
            Support::AutoPtr<Support::SqlData> data(
                Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
                    rows->GetSelectColumns()->GetColumn(0)->GetMetadata()));
            rows->RetrieveData(0, data.Get(), quarn_signed_native(0), quarn_unsigned_native(4));
            values.push_back(*static_cast<const quarn_int32*>(data->GetBuffer()));
        }
        return values;
    };
    // Setting the cursor type opens the result. This first opening uses the run that execution
    // already made; the count checked after the reopening is 3, so none was added here.
    rows->SetCursorType(DSI::DSI_FORWARD_ONLY);
    // Rows 1 to 3 times run number 2. Set 1 itself was run 1 and would have given 1, 2, 3.
    EXPECT_EQ((std::vector<int>{2, 4, 6}), readAll()) << "the rows of the last run";
    rows->CloseCursor();
    // Closing the cursor has to reach the procedure itself, not only its result.
    EXPECT_EQ(1, m_rows->m_closes);

    // Opened again: the procedure runs again with its arguments.
    rows->SetCursorType(DSI::DSI_FORWARD_ONLY);
    EXPECT_EQ(3, m_rows->m_executes);
    // The input is 5 again although set 2 with its 6 ran last, so each result has to restore the
    // arguments of its own set before running.
    EXPECT_EQ((std::vector<Input>{{0, false, true, "5"}, {1, true, true, ""}}), m_rows->m_calls.back())
        << "the first set's result runs with the first set's values";
    // Rows 1 to 3 times run number 3, which shows that the data comes from the new run.
    EXPECT_EQ((std::vector<int>{3, 6, 9}), readAll());
    rows->CloseCursor();
}

TEST_F(ProcedureCallTest, TheNodeRefusesBeforeItRanAndTheCallTakesOnlyAProcedureNode)
{
    // No SQL is built here; the call is made only so that m_rows exists.
    Procedures();
    AESqlTypeMetadataList none;
    // The SharedPtr takes a further share in the procedure that the engine's map already holds, so
    // the end of this node does not free it.
    ETProcedure node(SharedPtr<DSIExtProcedure>(m_rows), none, Support::AutoPtr<ETValueList>(new ETValueList()), false);
    // The owning request copies the type; the one made here is freed here.
    Support::AutoPtr<Support::SqlTypeMetadata> type(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
    ETDataRequest request(type.Get(), true);
    EXPECT_EQ("RetrieveData", QuarnETreeTest::RefusedOperation([&] { node.RetrieveData(0, request); }));
    EXPECT_EQ("MarkCell", QuarnETreeTest::RefusedOperation([&] { node.MarkCell(0); }));
    EXPECT_EQ("DoMove", QuarnETreeTest::RefusedOperation([&] { node.Move(ETMoveRequest{DSI::DSI_DIR_NEXT, 0}); }));
    quarn_uint64 count = 0;
    // The row and column counts are refused with a logic error, while the reads and moves around
    // them are refused as invalid operations.
    EXPECT_THROW(node.GetRowCount(count), QRLogicErrorException);
    EXPECT_THROW(node.GetColumnCount(), QRLogicErrorException);
    EXPECT_EQ("GetColumns", QuarnETreeTest::RefusedOperation([&] { node.GetColumns(); }));
    // The bookmark size and the log text do not depend on a result, so they answer before the
    // first run.
    EXPECT_EQ(0, node.GetBookmarkSize());
    EXPECT_EQ("ETProcedure: s.p", Narrow(node.GetLogString()));

    // Open runs once; Reset runs again without changing the open state.
    node.Open(ETRelationalExpr::Context());
    node.Open(ETRelationalExpr::Context());
    // The second Open finds the node open and does not execute again.
    EXPECT_EQ(1, m_rows->m_executes);
    node.Reset();
    EXPECT_EQ(2, m_rows->m_executes);
    EXPECT_TRUE(node.IsOpen());
    node.Close();
    node.Close();
    // The second Close does nothing, so the procedure is closed once per opening and not once per
    // call.
    EXPECT_EQ(1, m_rows->m_closes);
    EXPECT_FALSE(node.IsOpen());

    // A failing run leaves the node closed.
    m_rows->m_failOn = 3;
    EXPECT_EQ("FakeExecute", QuarnETreeTest::RefusedOperation([&] { node.Open(ETRelationalExpr::Context()); }));
    EXPECT_FALSE(node.IsOpen());

    // The first argument is a relation that is no procedure, the one below a null pointer. Both
    // are refused as invalid arguments in the constructor.
    EXPECT_THROW(ETProcedureCall(Support::AutoPtr<ETRelationalExpr>(new QuarnETreeTest::RelationStub())),
                 QRInvalidArgumentException);
    EXPECT_THROW(ETProcedureCall(Support::AutoPtr<ETRelationalExpr>()), QRInvalidArgumentException);
    ETProcedureCall statement(Support::AutoPtr<ETRelationalExpr>(
        new ETProcedure(SharedPtr<DSIExtProcedure>(m_rows), none, Support::AutoPtr<ETValueList>(new ETValueList()), false)));
    EXPECT_EQ(1u, statement.GetChildCount());
    // The procedure node is the only child, at index 0, so index 1 is already out of range.
    EXPECT_THROW(statement.GetChild(1), QRInvalidArgumentException);
    EXPECT_EQ(&statement, statement.GetAsProcedureCall());
    EXPECT_EQ("GetAsQuery", QuarnETreeTest::RefusedOperation([&] { statement.GetAsQuery(); }));
}

// The helper returns the general factory type, so the cast checks which factory it chose for a
// call statement.
TEST_F(ProcedureCallTest, TheFactoryHelperGivesACallItsProcedureFactory)
{
    AEProcedureCall* call = Build(u"{call p(?, ?)}");
    Support::AutoPtr<ETResultFactory> factory = ETResultFactoryHelper::CreateResultFactory(call, m_executor.Get());
    EXPECT_NE(nullptr, dynamic_cast<ETProcedureResultFactory*>(factory.Get()));
    // Zero parameter sets are refused. A statement without parameters is executed with a count of
    // 1, as Run does.
    EXPECT_THROW(factory->CreateStatementExecution(0, false, nullptr), QRInvalidArgumentException);
}

// The text binds a return value, but rows declares none. Marker 1 is therefore dropped from the
// argument list, and markers 2 and 3 move up to positions 0 and 1 instead of 1 and 2.
TEST_F(ProcedureCallTest, AReturnValueMarkerOfAProcedureWithoutOneGetsNoPosition)
{
    AEProcedureCall* call = Build(u"{? = call rows(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    Source marker(1, 0);
    // The marker is passed as an output, so it belongs in the second list below and not among the
    // inputs.
    marker.m_direction = DSI::DSI_PARAM_OUTPUT;
    Source a(2, 4), b(3, 5);
    Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
    execution->ExecuteCurrentParameterSet(1, {&a, &b}, {&marker}, nullptr);
    factory.MakeResults(std::move(execution), nullptr, m_results);
    ASSERT_EQ(1u, m_rows->m_calls.size());
    EXPECT_EQ((std::vector<Input>{{0, false, true, "4"}, {1, false, true, "5"}}), m_rows->m_calls[0]);
}

    /// An output of one parameter set: its own buffer, made in the type it
    /// describes, holding 99 until something writes it.
    class OutputSource : public Source
    {
    public:
        // Builds a buffer in the described type and fills it with a known value that is not NULL.
        // A test can then tell from the NULL flag alone whether an execution wrote to it.
        OutputSource(quarn_uint16 in_number, quarn_int16 in_sqlType, bool in_isChanged) :
            Source(in_number, 0), m_sqlType(in_sqlType), m_isChanged(in_isChanged)
        {
            m_direction = DSI::DSI_PARAM_OUTPUT;
            m_type.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType));
            m_buffer = Support::SqlDataFactory().CreateNewSqlData(m_type.Get());
            // Cleared first, so that only the one byte set below differs from zero whatever the
            // length of the type.
            std::memset(m_buffer->GetBuffer(), 0, m_buffer->GetLength());
            *static_cast<quarn_uint8*>(m_buffer->GetBuffer()) = 99;
            // The flag must start as false, since the tests take a change to NULL as proof that
            // the buffer was written.
            m_buffer->SetNull(false);
        }
        quarn_int16 GetSQLType() override { return m_sqlType; }
        Support::SqlTypeMetadata* GetMetadata() override { return m_type.Get(); }
        bool IsMetadataChanged() override { return m_isChanged; }
        Support::SqlData* GetSqlDataForOutput() override { return m_buffer.Get(); }

        quarn_int16 m_sqlType;
        bool m_isChanged;
        // Declared before the buffer that is created from it, so it is destroyed after the buffer.
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        Support::AutoPtr<Support::SqlData> m_buffer;
    };

TEST_F(ProcedureCallTest, EachSetsOutputBufferIsTheOneItsCallWrites)
{
    // rows returns no value: the return-value marker's output is NULL, and
    // it must be this set's buffer, not the first set's.
    AEProcedureCall* call = Build(u"{? = call rows(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    // Both sources are for marker 1, one per parameter set, and each has a buffer of its own.
    OutputSource first(1, SQL_INTEGER, false), second(1, SQL_INTEGER, false);
    Source a(2, 4), b(3, 5), c(2, 6);
    Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(2, false, nullptr);
    execution->ExecuteCurrentParameterSet(1, {&a, &b}, {&first}, nullptr);
    EXPECT_TRUE(first.m_buffer->IsNull());
    // The second set has not run yet, so its buffer must still hold the start value.
    EXPECT_FALSE(second.m_buffer->IsNull());
    execution->ExecuteCurrentParameterSet(2, {&c, &b}, {&second}, nullptr);
    // If the call had kept the buffer of set 1, this one would still not be NULL after its own
    // run.
    EXPECT_TRUE(second.m_buffer->IsNull());
    factory.MakeResults(std::move(execution), nullptr, m_results);
    ASSERT_EQ(2u, m_rows->m_calls.size());
    // The second run got 6 from its own source, and 5 from the source that both sets share.
    EXPECT_EQ((std::vector<Input>{{0, false, true, "6"}, {1, false, true, "5"}}), m_rows->m_calls[1]);
}

TEST_F(ProcedureCallTest, AnOutputTakesTheDescriptionItsSourceChangedToOnlyWhenMaterializing)
{
    // The return-value marker of rows is INTEGER from the prepare.
    AEProcedureCall* call = Build(u"{? = call rows(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    // The parameters stand in marker order, so the first is the return-value marker; the index
    // check below confirms it.
    AEParameter* parameter = Procedures().GetContext()->GetAllParameters().front();
    ASSERT_EQ(1, parameter->GetIndex());
    Source a(2, 4), b(3, 5);
    const struct
    {
        const char* m_what;
        // What the execution is told when it is created, for all sources together.
        bool m_anyChanged;
        // What the source itself reports. Only when both flags are set does the parameter take
        // over the source's type.
        bool m_sourceChanged;
        quarn_int16 m_expected;
    } runs[] = {
        {"first execution, the source unchanged", false, false, SQL_INTEGER},
        {"changed, but the execution is told nothing changed", false, true, SQL_INTEGER},
        {"changed, and the execution materializes", true, true, SQL_BIGINT},
    };
    // All runs share one factory and one parameter, so a type taken over in one run would carry
    // into the next. The run that changes it to BIGINT therefore comes last.
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.m_what);
        // The source describes BIGINT in every run; only the flag that says whether this is a
        // change differs.
        OutputSource marker(1, SQL_BIGINT, run.m_sourceChanged);
        Support::AutoPtr<ETResultFactory::Execution> execution =
            factory.CreateStatementExecution(1, run.m_anyChanged, nullptr);
        execution->ExecuteCurrentParameterSet(1, {&a, &b}, {&marker}, nullptr);
        EXPECT_EQ(run.m_expected, parameter->GetMetadata()->GetSqlType());
        // The buffer is attached in every run, also when the source's description is ignored.
        EXPECT_EQ(marker.m_buffer.Get(), parameter->GetOutputData());
        EXPECT_TRUE(marker.m_buffer->IsNull());
        factory.MakeResults(std::move(execution), nullptr, m_results);
        // Drops this run's results before the same factory makes the next ones.
        m_results.Clear();
    }
}

TEST_F(ProcedureCallTest, AnOutputWithoutASourceIsRefused)
{
    AEProcedureCall* call = Build(u"{? = call rows(?, ?)}");
    ETProcedureResultFactory factory(call, m_executor.Get(), false, false);
    Source a(2, 4), b(3, 5);
    Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
    // Marker 1 needs an output source, but the output list is empty. The lack is found before the
    // procedure runs, so its call log stays empty.
    EXPECT_THROW(execution->ExecuteCurrentParameterSet(1, {&a, &b}, {}, nullptr), QRInvalidArgumentException);
    EXPECT_TRUE(m_rows->m_calls.empty());
}
}
