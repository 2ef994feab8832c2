// The clone validator: copied cross references point into the copy, a copy
// that still refers into its source is refused, and so are kinds without a
// visit.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECommonTableExpr.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A node of a kind the validator has no visit for.
    class TestModifiedRowsNode : public TestNode
    {
    public:
        // The node type passed to the base class has to match the visit called in AcceptVisitor,
        // so that the validator meets one consistent kind.
        TestModifiedRowsNode() : TestNode(AE_NT_STMT_MODIFIEDROWS) {}
        // Null goes to the visit instead of this node. That works as long as the visit throws
        // before it looks at its argument, which is what the test using this class expects.
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.VisitModifiedRows(nullptr); }
    };

    /// WITH a AS (table t) over a VALUES row that reads t's first column
    /// through a column reference and a proxy column.
    struct ScopeTree
    {
        // Builds from the inside out: the table goes into the clause, the row refers to the table,
        // and the scope then takes both the clause and the row. Raw pointers are taken before each
        // owner is moved away.
        explicit ScopeTree(AEQueryScope* in_queryScope)
        {
            Support::AutoPtr<AEWithClause> with(new AEWithClause());
            Support::AutoPtr<AENamedRelationalExpr> table(new AETable(MakeTable({u"x", u"y"}, u"c", u"s", u"a")));
            // Must come before the move below, which leaves table empty. The column and the proxy
            // need this address.
            m_table = table.Get();
            with->AddCommonTableExpression(std::move(table));
            m_with = with.Get();
            // Column numbers start at zero, so 1 is y, the second of x and y.
            SharedPtr<AEValueExpr> column(new AEColumn(m_table, 1));
            // The proxy gets the table as well as the column, so it carries a relation reference
            // of its own that has to be redirected separately from the column's.
            SharedPtr<AEValueExpr> proxy(new AEProxyColumn(column, in_queryScope, m_table, 0));
            // The order matters: the test fetches the column as child 0 and the proxy as child 1
            // of the row's operand.
            Support::AutoPtr<AERelationalExpr> row(new AETableConstructor(Arguments({column, proxy})));
            m_scope.Reset(new AECommonTableExprScope(std::move(with), std::move(row), 3));
        }

        AETableConstructor* Row() const { return m_scope->GetRightOperand()->GetAsTableConstructor(); }

        // Owns the whole tree. m_table and m_with point into it and dangle once it is reset.
        Support::AutoPtr<AECommonTableExprScope> m_scope;
        AENamedRelationalExpr* m_table = nullptr;
        AEWithClause* m_with = nullptr;
    };

    class AECloneValidatorTest : public ::testing::Test
    {
    protected:
        // Declared first, so it is constructed before the query scope and the trees the tests
        // build, and destroyed after them.
        TypeFactoryGuard m_factory;
        SharedPtr<AEQueryScope> m_queryScope{new AEQueryScope()};
    };

    // Clones first and validates second, checking the references in between. Cloning alone leaves
    // them on the source, and one Validate call moves them over.
    TEST_F(AECloneValidatorTest, CopiedReferencesPointIntoTheCopy)
    {
        ScopeTree source(m_queryScope.Get());
        Support::AutoPtr<AECommonTableExprScope> copy(source.m_scope->Clone());
        // These pointers are fetched before the walk, so the later checks show that the same nodes
        // were redirected in place and not replaced.
        AENamedRelationalExpr* copiedTable = copy->GetWithClause()->GetCommonTableExpression(0);
        AEColumn* copiedColumn = copy->GetRightOperand()->GetAsTableConstructor()->GetOperand()->GetChild(0)
                                     ->GetAsValueExpr()->GetAsColumn();
        AEProxyColumn* copiedProxy = copy->GetRightOperand()->GetAsTableConstructor()->GetOperand()->GetChild(1)
                                         ->GetAsValueExpr()->GetAsProxyColumn();
        // Before the walk the copy still reads the source's table.
        EXPECT_EQ(source.m_table, copiedColumn->GetNamedRelationalExpr());
        EXPECT_EQ(source.m_table, copiedProxy->GetRelationalExpr());
        // Counted after cloning, so the copied column's registration with the source's table is
        // included. Moving that column away must lower the count by exactly one.
        const size_t sourceRegistrations = source.m_table->GetRegisteredColumns().size();

        AECloneValidator validator;
        validator.Validate(copy.Get());
        EXPECT_EQ(copiedTable, copiedColumn->GetNamedRelationalExpr());
        EXPECT_EQ(copiedTable, copiedProxy->GetRelationalExpr());
        // A single entry is expected: the copied column is registered once, and the proxy adds no
        // registration.
        EXPECT_EQ(std::vector<AEColumn*>{copiedColumn}, copiedTable->GetRegisteredColumns());
        EXPECT_EQ(sourceRegistrations - 1, source.m_table->GetRegisteredColumns().size());
        // Copies are recorded under their originals, so asking with a source node gives its
        // counterpart in the copy. Both source nodes must still be alive here.
        EXPECT_EQ(copy->GetWithClause(), validator.GetClone(*source.m_with));
        EXPECT_EQ(copiedTable, validator.GetClone(*source.m_table));

        // The copy outlives its source.
        source.m_scope.Reset();
        quarn_wstring name;
        // A column left on the source's table would hold a dangling pointer by now, because the
        // reset destroyed that table.
        copiedColumn->GetName(name);
        EXPECT_EQ("y", Narrow(name));
    }

    TEST_F(AECloneValidatorTest, CommonTableExpressionReferencesFollowTheirClause)
    {
        Support::AutoPtr<AEWithClause> with(new AEWithClause());
        with->AddCommonTableExpression(Support::AutoPtr<AENamedRelationalExpr>(new AETable(MakeTable({u"x"}, u"c", u"s", u"a"))));
        // Resolved while the clause is still held here. The reference stays good after the move
        // below, which passes on ownership but leaves the clause object where it is.
        std::optional<AEWithClause::CTERef> reference = with->ResolveCommonTableExpression(quarn_wstring(u"a"), true);
        ASSERT_TRUE(reference.has_value());
        AECommonTableExprScope scope(std::move(with),
                                     Support::AutoPtr<AERelationalExpr>(new AECommonTableExpr(*reference)), 9);
        // The reference was built before the scope received the number 9, so Scope=9 in its text
        // shows that the number reaches it afterwards.
        EXPECT_EQ("AECommonTableExpr: a (CTE=\"a\" Scope=9)", Narrow(scope.GetRightOperand()->GetLogString()));

        Support::AutoPtr<AECommonTableExprScope> copy(scope.Clone());
        // The static_cast is unchecked and relies on Clone giving back the same kind of relation
        // as the source's right operand.
        AECommonTableExpr* copiedReference =
            static_cast<AECommonTableExpr*>(copy->GetRightOperand()->GetAsRelationalExpr()->GetAsNamedRelationalExpr());
        // As with columns, cloning alone leaves the reference on the source's clause until the
        // validator has run.
        EXPECT_EQ(scope.GetWithClause(), copiedReference->GetWithClause());
        AECloneValidator validator;
        validator.Validate(copy.Get());
        EXPECT_EQ(copy->GetWithClause(), copiedReference->GetWithClause());
        EXPECT_EQ(1u, copiedReference->GetColumnCount());
    }

    // Four inputs that Validate refuses, with a new validator for each so that nothing recorded in
    // one case affects the next. The exception type tells the causes apart: a logic error for an
    // outside reference, an invalid argument for a tree that is no copy, an invalid operation for
    // the other two.
    TEST_F(AECloneValidatorTest, CopiesThatReachOutsideAreRefused)
    {
        // A column of a table that is not part of the copied tree.
        AETable outside(MakeTable({u"x"}));
        // The row holds the column, but the table stays a separate object. Cloning the row
        // therefore produces a column whose table has no recorded copy.
        AETableConstructor row(Arguments({Value<AEColumn>(&outside, 0)}));
        Support::AutoPtr<AETableConstructor> copy(row.Clone());
        AECloneValidator validator;
        EXPECT_THROW(validator.Validate(copy.Get()), QRLogicErrorException);

        // A relation that was not copied has no origin to be recorded under.
        AECloneValidator fresh;
        EXPECT_THROW(fresh.Validate(&row), QRInvalidArgumentException);

        // A kind without a visit.
        TestModifiedRowsNode rows;
        AECloneValidator refusing;
        // The first exception parameter names the operation that refused.
        EXPECT_EQ("DefaultVisit", Narrow(ParametersOf<QRInvalidOperationException>([&] { refusing.Validate(&rows); }).at(0)));

        // A procedure call without an argument list.
        class NoArguments : public DSIExtProcedure
        {
        public:
            const std::vector<DSIExtParameterMetadata*>* GetParameters() override { return nullptr; }
            void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"p"); }
            // Hands out the address of a member, so the results live as long as the procedure and
            // the receiver must not delete them.
            DSI::IResults* GetResults() override { return &m_results; }
            bool HasReturnValue() override { return false; }

            // Member function bodies are compiled once the enclosing class is complete, so
            // GetResults above can name m_results although it is declared here.
            class OneResult : public DSI::IResults
            {
            public:
                DSI::IResult* GetCurrentResult() override { return nullptr; }
                bool GetCurrentResultParamSet(quarn_uint32&) override { return false; }
                quarn_uint16 GetCount() override { return 1; }
                bool MoveToNextResult() override { return false; }
                void Reset() override {}
            } m_results;
        };
        // The empty shared pointer is the missing argument list. Construction accepts it, and the
        // refusal comes when the validator visits the call.
        AEProcedure procedure(SharedPtr<DSIExtProcedure>(new NoArguments()), SharedPtr<AEValueList>(), false);
        AECloneValidator calls;
        EXPECT_EQ("GetArguments", Narrow(ParametersOf<QRInvalidOperationException>([&] { calls.Validate(&procedure); }).at(0)));
    }
}
}
