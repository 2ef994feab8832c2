// Procedure calls built from SQL text against fake procedures (arguments,
// the return-value marker, implicit defaults, missing procedures, the
// statement node), and native queries and values, which this data engine
// refuses after their checks.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "Support/AutoPtr.h"

#include <sqlext.h>

#include <memory>
#include <string>

namespace ProcedureBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // A parameter declaration in which only kind, number and default vary; every other answer is
    // fixed, so the tests depend on these three alone.
    class Declaration : public DSIExtParameterMetadata
    {
    public:
        // The tests pass kind 5 with number 0 for the return value and kind 1 for the inputs,
        // which are numbered from 1.
        Declaration(quarn_int32 in_kind, quarn_uint16 in_number, bool in_hasDefault)
            : m_kind(in_kind), m_number(in_number), m_hasDefault(in_hasDefault)
        {
        }

        quarn_uint32 GetColumnSize() const override { return 12; }
        // Hands out a reference to the member, which is never filled: the declaration is unnamed
        // and must outlive the reference.
        const quarn_wstring& GetName() const override { return m_name; }
        quarn_int32 GetParameterType() const override { return m_kind; }
        quarn_int16 GetPrecision() const override { return 0; }
        quarn_int16 GetScale() const override { return 0; }
        Support::EncodingType GetEncoding() const override { return Support::ENC_UTF8; }
        quarn_int16 GetSqlType() const override { return SQL_VARCHAR; }
        bool IsUnsigned() const override { return false; }
        quarn_uint16 GetParameterNumber() const override { return m_number; }
        bool IsUnnamed() const override { return true; }
        bool HasDefaultValue() const override { return m_hasDefault; }

        quarn_int32 m_kind;
        quarn_uint16 m_number;
        bool m_hasDefault;
        quarn_wstring m_name;
    };

    // Announces one result but has none to hand out. That is enough here, because the tests build
    // calls and do not execute them.
    class OneResult : public DSI::IResults
    {
    public:
        DSI::IResult* GetCurrentResult() override { return nullptr; }
        bool GetCurrentResultParamSet(quarn_uint32&) override { return false; }
        quarn_uint16 GetCount() override { return 1; }
        bool MoveToNextResult() override { return false; }
        void Reset() override {}
    };

    class FakeProcedure : public DSIExtProcedure
    {
    public:
        // The view is filled only after the declarations have reached their final vector. It
        // points into that vector, so adding a declaration later, or copying the procedure, would
        // leave it pointing at the wrong elements.
        FakeProcedure(std::vector<Declaration> in_declarations, bool in_returns)
            : m_declarations(std::move(in_declarations)), m_returns(in_returns)
        {
            for (Declaration& declaration : m_declarations)
            {
                m_view.push_back(&declaration);
            }
        }

        const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return &m_view; }
        // The same name for every fake, whatever key it is stored under; the engine finds a
        // procedure by its map key, not by this.
        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"p"); }
        DSI::IResults* GetResults() override { return &m_results; }
        bool HasReturnValue() override { return m_returns; }

        std::vector<Declaration> m_declarations;
        std::vector<DSIExtParameterMetadata*> m_view;
        OneResult m_results;
        bool m_returns;
    };

    /// Every declared column is an INTEGER column of its name.
    class IntegerColumnFactory : public DSIExtColumnFactory
    {
    public:
        using DSIExtColumnFactory::DSIExtColumnFactory;

        // Uses only the column name and the nullability; the declared type and the other arguments
        // are ignored. An empty name marks the column as unnamed.
        AutoPtr<DSI::DSIResultSetColumn> CreateColumn(const quarn_wstring&, const quarn_wstring&, const quarn_wstring&,
                                                      const quarn_wstring& in_column, const quarn_wstring&,
                                                      const std::vector<quarn_wstring>&, quarn_int32 in_nullable) override
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = in_column;
            metadata->m_label = in_column;
            metadata->m_unnamed = (0 == in_column.GetLength());
            metadata->m_nullable = in_nullable;
            AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_INTEGER));
            return AutoPtr<DSI::DSIResultSetColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)));
        }
    };

    class IntegerColumnServices : public DSIExtEngineServices
    {
    public:
        using DSIExtEngineServices::DSIExtEngineServices;
        using DSIExtEngineServices::CreateColumnFactory;
        // Stores the factory in the member instead of returning it. The using-declaration above
        // keeps the base's other overloads visible, which this override would otherwise hide.
        void CreateColumnFactory(DSIExtDataSource* in_dataEngine) override
        {
            m_columnFactory = Quarn::Support::MakeAutoPtr<IntegerColumnFactory>(in_dataEngine);
        }
    };

    /// Knows the procedures it was given; each opened one is handed out as a
    /// counted reference that its shared pointer releases.
    class ProcedureEngine : public TableEngine
    {
    public:
        explicit ProcedureEngine(DSI::IStatement* in_statement) : TableEngine(in_statement) {}

        // Replaces the engine's services so that declared columns come from the INTEGER factory.
        AutoPtr<DSIExtEngineServices> CreateEngineServices() override
        {
            return AutoPtr<DSIExtEngineServices>(new IntegerColumnServices(GetStatement()->GetParentConnection()));
        }

        // Looks up by the procedure name alone, matched exactly; catalog and schema are recorded
        // but play no part in the search.
        std::shared_ptr<DSIExtProcedure> OpenProcedure(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                                       const quarn_wstring& in_procedure) override
        {
            // Recorded before the lookup, so a name that is not found is noted too.
            m_asked = {Narrow(in_catalog), Narrow(in_schema), Narrow(in_procedure)};
            auto found = m_procedures.find(Narrow(in_procedure));
            if (m_procedures.end() == found)
            {
                // An empty pointer means there is no such procedure, which the builder reports as
                // StoredProcedureNotFound.
                return {};
            }
            DSIExtProcedure* procedure = found->second.Get();
            // Adds the reference that the deleter below gives back. Without it the first released
            // pointer would use up the map's own reference and leave the map with a destroyed
            // procedure.
            procedure->Retain();
            return std::shared_ptr<DSIExtProcedure>(procedure, [](DSIExtProcedure* in_p) { in_p->Release(); });
        }

        std::map<std::string, SharedPtr<DSIExtProcedure>> m_procedures;
        std::vector<std::string> m_asked;
    };

    // Runs SQL text through the parser and the statement builder against ProcedureEngine, and
    // reads back either the procedure node or the error key.
    class ProcedureBuilderTest : public BuilderFixture
    {
    protected:
        // Creates the engine on first use and keeps it for the rest of the test. The cast on
        // return relies on m_engine having been filled here, so a test must not install another
        // kind of engine first.
        ProcedureEngine& Procedures()
        {
            if (!m_engine)
            {
                auto* engine = new ProcedureEngine(&m_statement);
                m_engine.Reset(engine);
                engine->AddTable(u"t", {u"a"});
                // (return value, a with a default, b with a default), and
                // (return value, a without a default, b with one).
                engine->m_procedures["p"] = SharedPtr<DSIExtProcedure>(new FakeProcedure(
                    {Declaration(5, 0, false), Declaration(1, 1, true), Declaration(1, 2, true)}, true));
                engine->m_procedures["q"] = SharedPtr<DSIExtProcedure>(new FakeProcedure(
                    {Declaration(5, 0, false), Declaration(1, 1, false), Declaration(1, 2, true)}, true));
                // Neither declarations nor a return value, for a call written without parentheses.
                engine->m_procedures["plain"] = SharedPtr<DSIExtProcedure>(new FakeProcedure({}, false));
            }
            return static_cast<ProcedureEngine&>(*m_engine);
        }

        AutoPtr<AEStatement> Build(const char16_t* in_sql)
        {
            PSParseNode* statement = Parse(in_sql);
            AEStatementBuilder builder(&Procedures());
            return builder.Build(statement);
        }

        // Gives the error key, or "no error" when the build succeeds, and leaves the error's
        // parameters in m_parameters for the next check.
        std::string BuildKey(const char16_t* in_sql)
        {
            return KeyOf([&] { Build(in_sql); }, &m_parameters);
        }

        // The result still belongs to the statement, so the caller has to keep the statement while
        // using it. A wrong node type is reported, but the cast goes ahead.
        static AEProcedure* ProcedureOf(AEStatement* in_statement)
        {
            EXPECT_EQ(AE_NT_STMT_PROCEDURECALL, in_statement->GetNodeType());
            return static_cast<AEProcedureCall*>(in_statement)->GetOperand();
        }

        std::vector<std::string> m_parameters;
    };

    /// Each argument as "?n" (with "=" when it takes its default) or by node kind.
    std::vector<std::string> ProcArguments(AEProcedure* in_procedure)
    {
        std::vector<std::string> shown;
        AEValueList* arguments = in_procedure->GetArguments();
        // A procedure without an argument list is treated like one with an empty list: the null
        // test in the condition ends the loop before the first access.
        for (quarn_uint32 i = 0; (nullptr != arguments) && (i < arguments->GetChildCount()); ++i)
        {
            AENode* argument = arguments->GetChild(i);
            if (AE_NT_VX_PARAMETER == argument->GetNodeType())
            {
                auto* parameter = static_cast<AEParameter*>(argument);
                // The index is the parameter's own number, not its place in the list: the second
                // declared input of p shows as "?3=" when it takes its default.
                shown.push_back("?" + std::to_string(parameter->GetIndex()) + (parameter->UseDefaultValue() ? "=" : ""));
            }
            else
            {
                shown.push_back(std::to_string(argument->GetNodeType()));
            }
        }
        return shown;
    }
}

using namespace ProcedureBuilderTests;

TEST_F(ProcedureBuilderTest, ArgumentsAsWrittenAndTheReturnValueMarker)
{
    AutoPtr<AEStatement> bare = Build(u"{call plain}");
    EXPECT_TRUE(ProcArguments(ProcedureOf(bare.Get())).empty());
    EXPECT_FALSE(ProcedureOf(bare.Get())->IsReturnValueArgumentGiven());

    AutoPtr<AEStatement> marked = Build(u"{? = call p(?, 1)}");
    AEProcedure* procedure = ProcedureOf(marked.Get());
    EXPECT_TRUE(procedure->IsReturnValueArgumentGiven());
    // The marker before the equals sign is argument 1 and the one inside the parentheses is 2; the
    // literal 1 appears by its node kind.
    EXPECT_EQ((std::vector<std::string>{"?1", "?2", std::to_string(AE_NT_VX_LITERAL)}), ProcArguments(procedure));
    // An unqualified name reaches the engine with empty catalog and schema.
    EXPECT_EQ((std::vector<std::string>{"", "", "p"}), Procedures().m_asked);
}

TEST_F(ProcedureBuilderTest, EmptyParenthesesStandForEveryDefault)
{
    AutoPtr<AEStatement> statement = Build(u"{call p()}");
    // Numbered by declaration position plus one: the return value is
    // declaration 0, so the inputs are parameters 2 and 3.
    EXPECT_EQ((std::vector<std::string>{"?2=", "?3="}), ProcArguments(ProcedureOf(statement.Get())));
    // The first input of q has no default, so the empty parentheses cannot stand for it. The error
    // names it by its declaration number 1, not by the parameter index 2 it would have had.
    EXPECT_EQ("DefaultSpecForNonDefaultParam", BuildKey(u"{call q()}"));
    EXPECT_EQ(std::vector<std::string>{"1"}, m_parameters);
}

TEST_F(ProcedureBuilderTest, CallsTheProcedureCannotTake)
{
    struct Case
    {
        const char16_t* m_sql;
        const char* m_key;
        std::vector<std::string> m_parameters;
    };
    // Procedure p takes two inputs, so three arguments are refused and two build. Table t does
    // have a column a, but a call has no FROM clause through which the name could be found.
    const Case cases[] = {
        {u"{call missing(1)}", "StoredProcedureNotFound", {"missing"}},
        {u"{call p(a)}", "ColumnNotFound", {}},
        {u"{call p(1, 2, 3)}", "InvalidNumberProcedureParameters", {}},
        {u"{call p(1, 2)}", "no error", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
        if (!c.m_parameters.empty())
        {
            // Compares the case's own list with the fixture's m_parameters, which BuildKey has
            // just filled.
            EXPECT_EQ(c.m_parameters, m_parameters);
        }
    }
}

TEST_F(ProcedureBuilderTest, TheBaseDataEngineFindsNoProcedure)
{
    PSParseNode* statement = Parse(u"{call p(1)}");
    std::vector<std::string> parameters;
    EXPECT_EQ("StoredProcedureNotFound", KeyOf(
                                             [&] {
                                                 // Uses the fixture's Engine() instead of
                                                 // Procedures(), so the lookup is answered by an
                                                 // engine that was given no procedures.
                                                 AEStatementBuilder builder(&Engine());
                                                 builder.Build(statement);
                                             },
                                             &parameters));
    EXPECT_EQ(std::vector<std::string>{"p"}, parameters);
}

TEST_F(ProcedureBuilderTest, TheCallStatementCopiesAndGivesUpItsProcedure)
{
    AutoPtr<AEStatement> statement = Build(u"{call p(1, ?)}");
    auto* call = static_cast<AEProcedureCall*>(statement.Get());
    AutoPtr<AEProcedureCall> copy(call->Clone());
    ASSERT_NE(nullptr, copy->GetOperand());
    // The clone owns a procedure of its own, whose parent is the clone, with the same arguments.
    EXPECT_NE(call->GetOperand(), copy->GetOperand());
    EXPECT_EQ(copy.Get(), copy->GetOperand()->GetParent());
    EXPECT_EQ(ProcArguments(call->GetOperand()), ProcArguments(copy->GetOperand()));
    EXPECT_EQ("CALL", Narrow(copy->GetExecutedSQLInfo().m_statementName));
    EXPECT_EQ(7, copy->GetExecutedSQLInfo().m_statementCode);

    // Moves the procedure out of the copy. The statement is then empty, so taking it a second time
    // is an invalid operation and not a null result.
    AutoPtr<AEProcedure> taken = copy->TakeOperand();
    EXPECT_NE(nullptr, taken.Get());
    EXPECT_EQ("InvalidOperation", KeyOf([&] { copy->TakeOperand(); }));
    // The braces matter: with parentheses this line would declare a function and construct
    // nothing.
    EXPECT_EQ("InvalidArgument", KeyOf([] { AEProcedureCall nothing{AutoPtr<AEProcedure>()}; }));
}

TEST_F(ProcedureBuilderTest, NativeQueriesAndValuesAreRefusedAfterTheirChecks)
{
    struct Case
    {
        const char16_t* m_sql;
        const char* m_key;
    };
    // The first three pass every check and fail only because the data engine has no native
    // support. The last three must report their own error instead: a and A count as one column
    // name, and nosuch cannot be resolved, even where t is in scope.
    const Case cases[] = {
        {u"{native 'x' COLUMNS (a INTEGER)}", "FuncNotSupported"},
        {u"SELECT * FROM ({native 'x' PASSING (1 AS p) COLUMNS (a INTEGER, b INTEGER)}) n", "FuncNotSupported"},
        {u"SELECT {native 'x' RETURNING INTEGER} FROM t", "FuncNotSupported"},
        // The checks before the data engine is asked.
        {u"{native 'x' COLUMNS (a INTEGER, A INTEGER)}", "NonUniqueColRef"},
        {u"{native 'x' PASSING (nosuch AS p) COLUMNS (a INTEGER)}", "ColumnNotFound"},
        {u"SELECT {native 'x' PASSING (nosuch AS p) RETURNING INTEGER} FROM t", "ColumnNotFound"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_key, BuildKey(c.m_sql)) << Narrow(quarn_wstring(c.m_sql));
    }
}
