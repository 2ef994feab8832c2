// WITH clauses: unique names, resolution of table names with either case
// rule, the owning scope's identifier and deep copies.
#include "AETreeTestSupport.h"

#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Builds one-column tables as named expressions, adds them to an AEWithClause and looks them
    // up again. The clause takes each one over in an AutoPtr and becomes its parent. A lookup
    // gives an optional CTERef made of the clause and an index, and through that reference the
    // identifier of the scope holding the clause can be read. Clones are checked at both levels,
    // the clause alone and the clause inside its scope.
    Support::AutoPtr<AENamedRelationalExpr> Named(const char16_t* in_name)
    {
        // Catalog, schema and column are the same for each table, so the uniqueness checks depend
        // on the table name alone.
        return Support::AutoPtr<AENamedRelationalExpr>(new AETable(MakeTable({u"x"}, u"c", u"s", in_name)));
    }

    // Reads the name back through the clause, which lets an original and its copy be compared
    // index by index.
    quarn_wstring NameAt(AEWithClause& in_clause, quarn_uint32 in_index)
    {
        quarn_wstring name;
        in_clause.GetCommonTableExpression(in_index)->GetTableName(name);
        return name;
    }

    class AEWithClauseTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AEWithClauseTest, NamesStayUniqueAndResolveByTheCaseRule)
    {
        AEWithClause clause;
        clause.AddCommonTableExpression(Named(u"a"));
        clause.AddCommonTableExpression(Named(u"b"));
        // The error's parameter is the repeated name. The call is made a second time below to read
        // the key.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"a")},
                  ParametersOf<QRSqlErrorException>([&] { clause.AddCommonTableExpression(Named(u"a")); }));
        EXPECT_EQ("CteNameNotUniqueWithinWithClause", Narrow(SqlErrorKeyOf([&] { clause.AddCommonTableExpression(Named(u"a")); })));
        // Still two: neither of the refused additions left a child behind.
        EXPECT_EQ(2u, clause.GetChildCount());
        EXPECT_THROW(clause.AddCommonTableExpression(nullptr), QRInvalidArgumentException);

        // Names are unique exactly, so "A" is a name of its own.
        clause.AddCommonTableExpression(Named(u"A"));
        ASSERT_EQ(3u, clause.GetChildCount());
        // Adding an expression also sets its parent to the clause.
        EXPECT_EQ(&clause, clause.GetChild(2)->GetParent());

        // True asks for an exact match, so "a" and "A" lead to different entries, at index 0 and
        // index 2.
        std::optional<AEWithClause::CTERef> lower = clause.ResolveCommonTableExpression(quarn_wstring(u"a"), true);
        ASSERT_TRUE(lower.has_value());
        EXPECT_EQ(&clause, lower->m_withClause);
        EXPECT_EQ(0u, lower->m_index);
        std::optional<AEWithClause::CTERef> upper = clause.ResolveCommonTableExpression(quarn_wstring(u"A"), true);
        ASSERT_TRUE(upper.has_value());
        EXPECT_EQ(2u, upper->m_index);
        // With case ignored, "a" fits both "a" and "A". The lookup reports the ambiguity with the
        // name as asked for, and does not pick the first match.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"a")}, ParametersOf<QRSqlErrorException>([&] {
                      clause.ResolveCommonTableExpression(quarn_wstring(u"a"), false);
                  }));
        // Only one entry fits "B" when case is ignored, so the loose rule still gives a clear
        // answer, index 1.
        std::optional<AEWithClause::CTERef> b = clause.ResolveCommonTableExpression(quarn_wstring(u"B"), false);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(1u, b->m_index);
        // An unknown name is no error under either rule; the optional is simply empty.
        EXPECT_FALSE(clause.ResolveCommonTableExpression(quarn_wstring(u"none"), true).has_value());
        EXPECT_FALSE(clause.ResolveCommonTableExpression(quarn_wstring(u"none"), false).has_value());
    }

    TEST_F(AEWithClauseTest, ScopeIdentifierComesFromTheOwningScope)
    {
        Support::AutoPtr<AEWithClause> clause(new AEWithClause());
        clause->AddCommonTableExpression(Named(u"a"));
        std::optional<AEWithClause::CTERef> loose = clause->ResolveCommonTableExpression(quarn_wstring(u"a"), true);
        ASSERT_TRUE(loose.has_value());
        // Resolving works in a clause that stands alone, but the reference then has no scope to
        // ask, and asking is a logic error.
        EXPECT_THROW(loose->GetScopeIdentifier(), QRLogicErrorException);

        // Kept because the move below empties the AutoPtr. The pointer stays valid as long as the
        // scope lives.
        AEWithClause* held = clause.Get();
        AECommonTableExprScope scope(std::move(clause),
                                     Support::AutoPtr<AERelationalExpr>(new AETable(MakeTable({u"p", u"q"}))), 7);
        // The same lookup now succeeds in full, since the identifier is found through the owning
        // scope at the time of the call.
        EXPECT_EQ(7u, held->ResolveCommonTableExpression(quarn_wstring(u"a"), true)->GetScopeIdentifier());
        EXPECT_EQ("AECommonTableExprScope 7", Narrow(scope.GetLogString()));
        // The two columns are "p" and "q" of the scope's query; the clause's own table has just
        // one column, "x".
        EXPECT_EQ(2u, scope.GetColumnCount());
        EXPECT_EQ(held, scope.GetWithClause());

        // A copy of the scope carries its identifier and a copy of the clause.
        Support::AutoPtr<AECommonTableExprScope> copy(scope.Clone());
        EXPECT_EQ(7u, copy->GetScopeIdentifier());
        EXPECT_NE(held, copy->GetWithClause());
        // The copied clause remembers the clause it was cloned from.
        EXPECT_EQ(held, copy->GetWithClause()->GetOrigin());
        // The copied clause must hang under the copied scope, or this lookup would fail as it did
        // for the clause without an owner.
        EXPECT_EQ(7u, copy->GetWithClause()->ResolveCommonTableExpression(quarn_wstring(u"a"), true)->GetScopeIdentifier());
    }

    TEST_F(AEWithClauseTest, CopiesHoldTheirOwnExpressionsInOrder)
    {
        AEWithClause clause;
        clause.AddCommonTableExpression(Named(u"first"));
        clause.AddCommonTableExpression(Named(u"second"));
        Support::AutoPtr<AEWithClause> copy(clause.Clone());
        // A clause cloned by itself has no parent until something takes it over, yet it does know
        // its origin. An original has no origin.
        EXPECT_EQ(nullptr, copy->GetParent());
        EXPECT_EQ(&clause, copy->GetOrigin());
        EXPECT_EQ(nullptr, clause.GetOrigin());
        ASSERT_EQ(2u, copy->GetChildCount());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            // The expressions are cloned too, hang under the copy and keep their order. References
            // hold an index, so a changed order would make them point to another expression.
            EXPECT_NE(clause.GetChild(i), copy->GetChild(i));
            EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
            EXPECT_EQ(NameAt(clause, i), NameAt(*copy, i));
        }
        // Valid indexes end at the count minus one; an index equal to the count is refused, not
        // answered with null.
        EXPECT_THROW(copy->GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(copy.Get(), copy->GetAsWithClause());
        // A WITH clause belongs to none of the general node kinds, so code that branches on them
        // must ask for it separately.
        EXPECT_FALSE(copy->IsValueExpr() || copy->IsRelationalExpr() || copy->IsBooleanExpr() || copy->IsStatement() ||
                     copy->IsQueryOperation());
        EXPECT_EQ("AEWithClause", Narrow(copy->GetLogString()));
    }
}
}
