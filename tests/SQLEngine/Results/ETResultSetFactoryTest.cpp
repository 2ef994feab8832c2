// The query's result factory: a tree per parameter set, result sets per set
// or coalesced, and the binding of each set's values with its errors.
#include "ParameterSourceStub.h"
#include "../AETree/AETreeTestSupport.h"
#include "../ETree/ETreeTestSupport.h"

#include <cstring>

#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IParameterSource.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Results/ETResult.h"
#include "SQLEngine/Results/ETResultSetFactory.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::FakeContext;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    // Wraps the raw data engine context in a SharedPtr and leaves the two other constructor
    // arguments null. The fixture keeps its own raw pointer to the same context, which it may use
    // as long as this object holds it.
    class FactoryExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit FactoryExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// What the materializer saw of each tree.
    struct Seen
    {
        // One entry for each table materialized, in order. The tests compare only the addresses,
        // to tell the prepared table from a copy, and do not read through them, as a copied tree
        // may be gone by then.
        std::vector<AETable*> m_tables;
        // Holds one entry per parameter for each table materialized, appended across sets and
        // runs. With two parameters and two sets the order is set 1 first, set 1 second, set 2
        // first, set 2 second. NULL is stored as an empty vector.
        std::vector<std::vector<quarn_uint8>> m_parameterBytes;
        // Makes MaterializeTable throw before it records anything, so a failed set leaves both
        // vectors as they were.
        bool m_fail = false;
    };

    /// A table becomes a relation of one row; the parameter values the tree
    /// carries are read as the tree is materialized.
    class TableMaterializer : public ETMaterializer
    {
    public:
        // The Seen object is borrowed, not owned. It has to outlive the materializer, which writes
        // to it while a tree is built.
        TableMaterializer(DSIExtExecutorContext* in_context, Seen* io_seen) : ETMaterializer(in_context), m_seen(io_seen) {}

// The two lists further down apply these macros once per node kind. Each stub returns an empty
// pointer, so a test tree may contain only node kinds with a real override on its way to the
// table.
#define QUARN_TEST_BOOLEAN(Name, AEClass) \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override { return {}; }
#define QUARN_TEST_VALUE(Name, AEClass) \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override { return {}; }
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_TEST_VALUE)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_VALUE
#define QUARN_TEST_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer*) override { return {}; }
        QUARN_TEST_RELATIONAL(Aggregate, AEAggregate)
        QUARN_TEST_RELATIONAL(CrossJoin, AECrossJoin)
        QUARN_TEST_RELATIONAL(Distinct, AEDistinct)
        QUARN_TEST_RELATIONAL(DummyTable, AEDummyTable)
        QUARN_TEST_RELATIONAL(Except, AEExcept)
        QUARN_TEST_RELATIONAL(Intersect, AEIntersect)
        QUARN_TEST_RELATIONAL(Join, AEJoin)
        QUARN_TEST_RELATIONAL(NativeRelationalExpr, AENativeRelationalExpr)
        QUARN_TEST_RELATIONAL(Select, AESelect)
        QUARN_TEST_RELATIONAL(Sort, AESort)
        QUARN_TEST_RELATIONAL(SubQuery, AESubQuery)
        QUARN_TEST_RELATIONAL(TableConstructor, AETableConstructor)
        QUARN_TEST_RELATIONAL(Top, AETop)
        QUARN_TEST_RELATIONAL(TopNSort, AETopNSort)
        QUARN_TEST_RELATIONAL(Union, AEUnion)
        QUARN_TEST_RELATIONAL(InsertionTable, AEInsertionTable)
#undef QUARN_TEST_RELATIONAL
        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override { return {}; }
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override { return {}; }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }

        /// The rows of the operand; the values are looked at, not made.
        Support::AutoPtr<ETRelationalExpr> MaterializeProject(AEProject* in_node, IPushDownContainer*) override
        {
            // Steps straight through the projection to its operand, so the value nodes in the list
            // are not materialized. That is why the parameters to look at are handed in through
            // m_parameters and not found by walking the tree.
            return MaterializeRelationalExpr(in_node->GetOperand(), nullptr);
        }

        Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* in_node, IPushDownContainer*) override
        {
            // Checked before anything is recorded: a failing set must not show up in m_tables or
            // m_parameterBytes.
            if (m_seen->m_fail)
            {
                QR_THROW_INVALID_OPERATION("MaterializeTable");
            }
            m_seen->m_tables.push_back(in_node);
            // The statement is asked of the executor context because it may be a copy of the
            // prepared query. The values of the running set are looked up there, though the nodes
            // in m_parameters were taken from the prepared tree.
            AEStatement* statement = GetExecutorContext()->GetCurrentlyMaterializingStatement();
            for (quarn_uint32 i = 0; i < m_parameters.size(); ++i)
            {
                Support::SharedPtr<ETParameterData> data = statement->GetOrCreateParameterData(m_parameters[i]);
                // NULL still adds an entry, so the position in the vector keeps telling which
                // parameter and which set a value belongs to.
                m_seen->m_parameterBytes.push_back(data->IsNull() ? std::vector<quarn_uint8>{} : data->GetData());
            }
            // Every table becomes a stub with a single row, whatever its columns. The AutoPtr
            // returned below takes ownership of it.
            RelationStub* rows = new RelationStub();
            rows->m_rowsLeft = 1;
            return Support::AutoPtr<ETRelationalExpr>(rows);
        }

        // Borrowed nodes, set by the factory before the tree is materialized. Left empty, the
        // tables are still recorded but no parameter bytes are.
        std::vector<AEParameter*> m_parameters;

    private:
        Seen* m_seen;
    };

    // Lets a test choose coalesced or separate results in the constructor and direct execution
    // through a field, and plugs in the materializer that records into Seen. The query and the
    // Seen object are borrowed and must outlive the factory.
    class TestResultSetFactory : public ETResultSetFactory
    {
    public:
        TestResultSetFactory(AEQuery* in_query, DSIExtExecutorContext* in_context, bool in_aggregate, Seen* io_seen) :
            ETResultSetFactory(in_query, in_context, false, in_aggregate), m_seen(io_seen)
        {
        }

        bool IsDirectExecution() const override { return m_isDirect; }

        // May be flipped between executions of the same factory. The first test does so to compare
        // a copied tree with the prepared one.
        bool m_isDirect = false;
        // Copied into each new materializer, so a change reaches the materializers created after
        // it and not those that exist already.
        std::vector<AEParameter*> m_parameters;

    protected:
        Support::AutoPtr<ETMaterializer> CreateMaterializer() override
        {
            // A fresh materializer is made on each call. The record in Seen is shared by all of
            // them, which is how the sets of one execution end up in a single list.
            TableMaterializer* materializer = new TableMaterializer(GetExecutorContext(), m_seen);
            materializer->m_parameters = m_parameters;
            return Support::AutoPtr<ETMaterializer>(materializer);
        }

    private:
        Seen* m_seen;
    };

    /// One bound value of a parameter set.
    class Source : public QuarnTesting::ParameterSourceStub
    {
    public:
        // The number is the 1-based marker position the value is bound to. It is not checked here,
        // so a test can pass 0 or one past the last marker to provoke the refusal.
        Source(quarn_uint16 in_number, std::vector<quarn_uint8> in_bytes, quarn_int16 in_type = SQL_INTEGER) :
            m_number(in_number), m_bytes(std::move(in_bytes)), m_type(in_type)
        {
        }
        quarn_uint16 GetParameterNumber() override { return m_number; }
        DSI::DSIParameterType GetParameterType() override { return m_direction; }
        quarn_int16 GetSQLType() override { return m_type; }
        bool IsUnsigned() override { return false; }
        // No metadata object is offered, so the type of the value is told by GetSQLType alone.
        Support::SqlTypeMetadata* GetMetadata() override { return nullptr; }
        bool IsMetadataChanged() override { return m_changed; }
        bool IsPushedValue() override { return false; }
        bool IsNull() override { return m_isNull; }
        bool IsInputDefaultValue() override { return m_isDefault; }
        const void* GetInputData(quarn_uint32& io_length) override
        {
            // The length is the byte count of the vector, independent of m_type. A test can
            // therefore offer eight bytes where a four-byte type is expected. The pointer returned
            // stays owned by the source, which must live through the call that binds it.
            io_length = static_cast<quarn_uint32>(m_bytes.size());
            return m_bytes.data();
        }
        Support::SqlData* GetSqlDataForOutput() override { return nullptr; }

        quarn_uint16 m_number;
        std::vector<quarn_uint8> m_bytes;
        quarn_int16 m_type;
        DSI::DSIParameterType m_direction = DSI::DSI_PARAM_INPUT;
        // Reports the type as re-described since the last binding. While it is false, a different
        // m_type does not announce itself, which the last case of the binding test relies on.
        bool m_changed = false;
        // Set together with an empty byte vector in the tests; the flag, not the missing bytes, is
        // what says NULL.
        bool m_isNull = false;
        bool m_isDefault = false;
    };

    // Owns one query over a table of two columns and the contexts it runs in. Members are
    // initialized in the order declared, so m_context has to stand before m_executor, which is
    // built from it. Destruction runs the other way: the query goes before the executor, and the
    // type factory guard goes last.
    class ETResultSetFactoryTest : public ::testing::Test
    {
    protected:
        ETResultSetFactoryTest()
        {
            m_query.Reset(new AEQuery(TableRef({u"a", u"b"})));
            // Points into the tree owned by m_query, so it is valid only until m_query is reset.
            // The test that builds its own query does not use it.
            m_preparedTable = m_query->GetOperand()->GetAsRelationalExpr()->GetAsTable();
            m_context->SetEngineText(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE, u"N");
        }

        /// Runs every set, then hands the results over.
        std::vector<quarn_uint32> Run(TestResultSetFactory& io_factory, quarn_uint32 in_sets,
                                      const std::vector<std::vector<DSI::IParameterSource*>>& in_inputs = {})
        {
            // The factory allows one live execution, so a caller must have released its own before
            // calling Run. This one is given up to MakeResults, which lets Run be called again on
            // the same factory.
            Support::AutoPtr<ETResultFactory::Execution> execution =
                io_factory.CreateStatementExecution(in_sets, false, nullptr);
            for (quarn_uint32 set = 1; set <= in_sets; ++set)
            {
                // Sets count from 1 but the vector from 0, so set 1 takes in_inputs[0]. When
                // inputs are given there must be an entry for each set; an empty vector stands for
                // sets without parameters.
                execution->ExecuteCurrentParameterSet(set, in_inputs.empty() ? std::vector<DSI::IParameterSource*>{}
                                                                               : in_inputs[set - 1],
                                                      {}, nullptr);
            }
            DSI::DSIResults results;
            io_factory.MakeResults(std::move(execution), nullptr, results);
            std::vector<quarn_uint32> sets;
            // The count is checked first because an empty list has no current result to read.
            // After that the loop reads before it moves, so the first result is not skipped.
            for (bool more = (0 != results.GetCount()); more; more = results.MoveToNextResult())
            {
                // The answer of the next call is ignored on purpose: a result with no set number
                // of its own leaves this at 0. That is how a coalesced result shows up as {0},
                // while real set numbers start at 1.
                quarn_uint32 set = 0;
                results.GetCurrentResultParamSet(set);
                sets.push_back(set);
            }
            return sets;
        }

        TypeFactoryGuard m_factory;
        // Not deleted by the fixture: the SharedPtr inside m_executor takes it over.
        FakeContext* m_context = new FakeContext();
        FactoryExecutorContext m_executor{m_context};
        Support::AutoPtr<AEQuery> m_query;
        AETable* m_preparedTable = nullptr;
        Seen m_seen;
    };

    // The tree used is told apart by the address of its table. Several sets, or a factory that is
    // not direct, must leave the prepared tree untouched so that it can be copied again; one
    // direct set may use it as it is.
    TEST_F(ETResultSetFactoryTest, EverySetRunsOnACopyUnlessOneSetIsExecutedDirectly)
    {
        TestResultSetFactory factory(m_query.Get(), &m_executor, false, &m_seen);
        // The log describes an executed tree, so asking before the first execution is refused. The
        // column metadata in the next check needs no execution.
        EXPECT_EQ("GetETreeLog", RefusedOperation([&] { factory.GetETreeLog(); }));
        EXPECT_EQ(2, factory.CreatePreparedResultMetadata()->GetColumnCount());
        EXPECT_THROW(factory.CreateStatementExecution(0, false, nullptr), QRInvalidArgumentException);

        EXPECT_EQ((std::vector<quarn_uint32>{1, 2, 3}), Run(factory, 3)) << "one result set per set";
        ASSERT_EQ(3u, m_seen.m_tables.size());
        for (AETable* table : m_seen.m_tables)
        {
            EXPECT_NE(m_preparedTable, table) << "a set of several runs on a copy";
        }
        EXPECT_TRUE(factory.IsExecutedBefore());
        // The log is still available though the results of the run were destroyed inside Run. The
        // child node is indented by four spaces under its parent.
        EXPECT_EQ("ETQuery\n    RelationStub", factory.GetETreeLog().GetAsAnsiString(Support::ENC_UTF8));
        // Three sets have run, yet the prepared table was given no relation of its own: the
        // materialized relations hang on the copies.
        EXPECT_EQ(nullptr, m_preparedTable->GetMaterializedRelationalExpr());

        // One set of a statement prepared for itself: on the prepared tree.
        m_seen.m_tables.clear();
        factory.m_isDirect = true;
        EXPECT_EQ((std::vector<quarn_uint32>{1}), Run(factory, 1));
        ASSERT_EQ(1u, m_seen.m_tables.size());
        // The expected address is the prepared table itself, so no copy was made for this set.
        EXPECT_EQ(m_preparedTable, m_seen.m_tables[0]);

        // Several sets of a direct execution still get a copy each.
        m_seen.m_tables.clear();
        Run(factory, 2);
        ASSERT_EQ(2u, m_seen.m_tables.size());
        EXPECT_NE(m_preparedTable, m_seen.m_tables[0]);
        // The copies are also distinct from each other, so two sets do not share a materialized
        // tree.
        EXPECT_NE(m_seen.m_tables[0], m_seen.m_tables[1]);
    }

    TEST_F(ETResultSetFactoryTest, CoalescedSetsMakeOneResultAndTooManySeparateSetsAreRefused)
    {
        // With coalescing on, the two sets give one entry, and it is 0 because the joint result
        // belongs to no single set.
        TestResultSetFactory coalesced(m_query.Get(), &m_executor, true, &m_seen);
        EXPECT_EQ((std::vector<quarn_uint32>{0}), Run(coalesced, 2)) << "one result for both sets";

        TestResultSetFactory separate(m_query.Get(), &m_executor, false, &m_seen);
        try
        {
            // One result per set puts the limit between 65534 and 65535 sets. It is checked when
            // the execution is created, before any set runs. Coalesced sets make only one result,
            // so 70000 of them pass below.
            separate.CreateStatementExecution(65535, false, nullptr);
            ADD_FAILURE() << "65535 results cannot be counted";
        }
        catch (const QRSqlErrorException& e)
        {
            EXPECT_EQ("FeatureNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
        // The refused creation must leave no current execution behind, or the next line would be
        // refused for that reason instead of testing the limit.
        EXPECT_EQ(nullptr, separate.GetCurrentExecution());
        // The execution is a temporary that dies at the end of this statement, which frees the
        // factory for the creation that follows further down.
        EXPECT_FALSE(separate.CreateStatementExecution(65534, false, nullptr).IsNull());
        EXPECT_FALSE(coalesced.CreateStatementExecution(70000, false, nullptr).IsNull());

        // A set that fails to materialize adds nothing and leaves the prepared tree alone.
        m_seen.m_fail = true;
        Support::AutoPtr<ETResultFactory::Execution> execution = separate.CreateStatementExecution(1, false, nullptr);
        EXPECT_EQ("MaterializeTable", RefusedOperation([&] { execution->ExecuteCurrentParameterSet(1, {}, {}, nullptr); }));
        DSI::DSIResults results;
        // An execution whose only set failed can still be handed over. It yields an empty list and
        // not an error, whereas an empty execution pointer is refused in the last check.
        separate.MakeResults(std::move(execution), nullptr, results);
        EXPECT_EQ(0, results.GetCount());
        EXPECT_EQ("GetResults", RefusedOperation([&] { separate.MakeResults({}, nullptr, results); }));
    }

    TEST_F(ETResultSetFactoryTest, EachSetBindsItsOwnValuesDefaultsAndTypes)
    {
        // SELECT ... WHERE a = ? AND b = ?: two markers in a projection list.
        AEParameter* first = new AEParameter(1, false, m_context);
        AEParameter* second = new AEParameter(2, false, m_context);
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(Support::SharedPtr<AEValueExpr>(first));
        list->AddNode(Support::SharedPtr<AEValueExpr>(second));
        // The markers sit in a projection and not in a filter because the stub for AESelect
        // returns an empty pointer, and the table below it would not be reached. The project
        // override passes on to its operand.
        m_query.Reset(new AEQuery(Support::AutoPtr<AEQueryOperation>(new AEProject(TableRef({u"a", u"b"}), std::move(list)))));
        m_context->RegisterParameter(first, false);
        m_context->RegisterParameter(second, false);
        AEProject* project = m_query->GetOperand()->GetAsRelationalExpr()->GetAsProject();
        // The nodes are taken anew from the finished query, so the pointers used from here on are
        // those the tree holds and the factory works with.
        first = project->GetProjectionList()->GetChild(0)->GetAsValueExpr()->GetAsParameter();
        second = project->GetProjectionList()->GetChild(1)->GetAsValueExpr()->GetAsParameter();

        TestResultSetFactory factory(m_query.Get(), &m_executor, false, &m_seen);
        factory.m_parameters = {first, second};
        Source one(1, {1, 0, 0, 0});
        Source two(2, {2, 0, 0, 0});
        Source three(1, {3, 0, 0, 0});
        Source nullTwo(2, {});
        nullTwo.m_isNull = true;
        // Four values are expected in the order bound: 1 and 2 for the first set, 3 and NULL for
        // the second. If a set kept a value of the one before, the last entry would hold the bytes
        // of 2 where it should be empty.
        EXPECT_EQ((std::vector<quarn_uint32>{1, 2}), Run(factory, 2, {{&one, &two}, {&three, &nullTwo}}));
        const std::vector<std::vector<quarn_uint8>> bytes = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {}};
        EXPECT_EQ(bytes, m_seen.m_parameterBytes);

        // Numbers outside the statement, on the first binding and on later ones.
        for (quarn_uint16 number : {quarn_uint16(3), quarn_uint16(0)})
        {
            Source wrong(number, {1, 0, 0, 0});
            // Declared inside the loop so that it is released at the end of each pass; the factory
            // would otherwise refuse the execution of the second number.
            Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, false, nullptr);
            try
            {
                // The first source is valid, so the refusal comes from the second one alone. The
                // statement has markers 1 and 2, which puts 3 above the range and 0 below it.
                execution->ExecuteCurrentParameterSet(1, {&one, &wrong}, {}, nullptr);
                ADD_FAILURE() << number;
            }
            catch (const QRSqlErrorException& e)
            {
                EXPECT_EQ("InvalidNumberParameters", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
                ASSERT_EQ(1u, e.GetParameterTexts().size());
                // The text is "2" for both wrong numbers, so it does not name the number that was
                // bound.
                EXPECT_EQ("2", e.GetParameterTexts()[0].GetAsAnsiString(Support::ENC_UTF8));
            }
        }

        // An input parameter bound as an output is refused; as input/output accepted.
        Source asOutput(2, {2, 0, 0, 0});
        asOutput.m_direction = DSI::DSI_PARAM_OUTPUT;
        Support::AutoPtr<ETResultFactory::Execution> execution = factory.CreateStatementExecution(1, true, nullptr);
        try
        {
            execution->ExecuteCurrentParameterSet(1, {&one, &asOutput}, {}, nullptr);
            ADD_FAILURE() << "an output source for an input parameter";
        }
        catch (const DSI::DSIException& e)
        {
            EXPECT_EQ("IncompatibleParameterTypes", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
            // Here the text does name the parameter: the source was bound as number 2.
            EXPECT_EQ("2", e.GetParameterTexts()[0].GetAsAnsiString(Support::ENC_UTF8));
        }
        // The same execution runs its set again with the corrected source, so a refused binding
        // does not use the execution up.
        asOutput.m_direction = DSI::DSI_PARAM_INPUT_OUTPUT;
        // Cleared so that the count below covers this set alone and not the values recorded by the
        // earlier runs.
        m_seen.m_parameterBytes.clear();
        execution->ExecuteCurrentParameterSet(1, {&one, &asOutput}, {}, nullptr);
        EXPECT_EQ(2u, m_seen.m_parameterBytes.size());
        execution.Reset();

        // DEFAULT for a parameter without one; the next set's plain value is
        // not taken for a default.
        Source byDefault(1, {});
        byDefault.m_isDefault = true;
        execution.Reset();
        execution = factory.CreateStatementExecution(1, false, nullptr);
        try
        {
            execution->ExecuteCurrentParameterSet(1, {&byDefault, &two}, {}, nullptr);
            ADD_FAILURE() << "a default for a parameter without one";
        }
        catch (const QRSqlErrorException& e)
        {
            // 07S01, naming the parameter by the number it was bound with.
            EXPECT_EQ("DefaultParamWithoutDefault", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
            // The diagnostic state is checked apart from the message key, since a client sees the
            // state and the key only selects the text.
            EXPECT_EQ(Support::DIAG_INVALID_DFLT_PARAM, e.GetDiagState());
            EXPECT_EQ("1", e.GetParameterTexts()[0].GetAsAnsiString(Support::ENC_UTF8));
        }
        // The failed attempt must not leave the parameter marked as defaulted, or a later set with
        // a plain value would start from the wrong state.
        EXPECT_FALSE(first->UseDefaultValue());

        // A type re-described between executions is taken on: the value's
        // bytes are read in the new type, not the first one.
        Source wide(2, {9, 0, 0, 0, 0, 0, 0, 0}, SQL_BIGINT);
        // Announces the new type, so the parameter goes from INTEGER to BIGINT and all eight bytes
        // are accepted.
        wide.m_changed = true;
        m_seen.m_parameterBytes.clear();
        // Needed before the assignment below: its right side runs first, and creating an execution
        // while the old one is still held would be refused.
        execution.Reset();
        execution = factory.CreateStatementExecution(1, true, nullptr);
        execution->ExecuteCurrentParameterSet(1, {&one, &wide}, {}, nullptr);
        // The new type is visible on the parameter node the test took from the prepared query, so
        // it outlasts the binding that brought it.
        EXPECT_EQ(SQL_BIGINT, second->GetMetadata()->GetSqlType());
        ASSERT_EQ(2u, m_seen.m_parameterBytes.size());
        EXPECT_EQ((std::vector<quarn_uint8>{9, 0, 0, 0, 0, 0, 0, 0}), m_seen.m_parameterBytes[1]);

        // The same value read as the old, narrower type is refused, not overrun.
        Source stale(2, {9, 0, 0, 0, 0, 0, 0, 0}, SQL_BIGINT);
        // Puts the old type back by hand while the source does not report a change. Eight bytes
        // then meet a parameter of a four-byte type, which has to end in an exception.
        second->SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata>(QuarnAETreeTest::NewType(SQL_INTEGER)));
        execution.Reset();
        execution = factory.CreateStatementExecution(1, false, nullptr);
        EXPECT_THROW(execution->ExecuteCurrentParameterSet(1, {&one, &stale}, {}, nullptr), QRInvalidArgumentException);
    }
}
}
