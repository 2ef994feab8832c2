// CASE expressions: the result type from the THEN and ELSE results with the
// NULL keywords set aside, the comparison types of a simple CASE and the
// clauses that point at them, ELSE and operand replacement, aliases kept
// through copies and updates, and markers typed from every place in a CASE.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A typed value of no special kind (a native value), like a column.
    class CaseColumn : public AETerminalExprT<AEValueExpr>
    {
    public:
        // A length of 0 means that none was given: the type keeps the lengths NewType gave it, and
        // the column length becomes 0.
        CaseColumn(quarn_int16 in_type, const char16_t* in_name, quarn_uint32 in_length)
        {
            m_typeMetadata.Reset(NewType(in_type));
            if (0 != in_length)
            {
                m_typeMetadata->SetLengthOrIntervalPrecision(in_length);
                m_typeMetadata->SetOctetLength(in_length);
            }
            // The column description is dereferenced without being created here, so the base class
            // must already have supplied it.
            m_colMetadata->m_name = quarn_wstring(in_name);
            m_colMetadata->m_label = quarn_wstring(in_name);
            // The column counts as named, which lets the tests tell a CASE that clears this flag
            // from one that merely copies it.
            m_colMetadata->m_unnamed = false;
            m_colMetadata->m_columnLength = in_length;
        }

        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        CaseColumn* Clone() const override { return new CaseColumn(*this); }
        AENodeType GetNodeType() const override { return AE_NT_VX_NATIVE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"CaseColumn"); }

    private:
        CaseColumn(const CaseColumn&) = default;
    };

    SharedPtr<AEValueExpr> CaseCol(quarn_int16 in_type, const char16_t* in_name = u"c", quarn_uint32 in_length = 0)
    {
        return SharedPtr<AEValueExpr>(new CaseColumn(in_type, in_name, in_length));
    }

    /// A column described as never NULL, as a key column or a COUNT is.
    SharedPtr<AEValueExpr> NotNullCol(quarn_int16 in_type)
    {
        SharedPtr<AEValueExpr> column = CaseCol(in_type);
        // Must be set before the column goes into a CASE, because the CASE works out its own
        // nullability while it is being constructed.
        column->GetColumnMetadata()->m_nullable = SQL_NO_NULLS;
        return column;
    }

    SharedPtr<AEValueExpr> CaseLit(PSLiteralType in_kind, const char16_t* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(in_kind, quarn_wstring(in_text), false, false));
    }

    SharedPtr<AEValueExpr> CaseNull() { return SharedPtr<AEValueExpr>(new AENull()); }

    SharedPtr<AEValueExpr> Searched(SharedPtr<AEValueExpr> in_result)
    {
        // Condition() supplies the WHEN condition, so callers choose just the THEN result, which
        // is what the type derivation looks at.
        return SharedPtr<AEValueExpr>(new AESearchedWhenClause(Condition(), std::move(in_result)));
    }

    SharedPtr<AEValueExpr> Simple(SharedPtr<AEValueExpr> in_value, SharedPtr<AEValueExpr> in_result)
    {
        return SharedPtr<AEValueExpr>(new AESimpleWhenClause(std::move(in_value), std::move(in_result)));
    }

    // Builds the list a CASE constructor takes over. The clauses stay in the order given, so the
    // tests can find them again by index.
    Support::AutoPtr<AEValueList> WhenList(std::vector<SharedPtr<AEValueExpr>> in_clauses)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& clause : in_clauses)
        {
            list->AddNode(clause);
        }
        return list;
    }

    /// Compares everything as BIGINT and combines every pair of results as WVARCHAR.
    class CaseHandler : public ICoercionHandler
    {
    public:
        TypePtr CoerceComparisonType(const Type*, const Type*, quarn_uint32, quarn_uint32) override
        {
            // Counts the calls so that a test can check how often the CASE asked. Both input types
            // are ignored, so a BIGINT answer can only have come from this handler.
            ++m_comparisons;
            return TypePtr(NewType(SQL_BIGINT));
        }
        TypePtr CoerceUnionType(const Type*, const Type*, quarn_uint32, quarn_uint32) override
        {
            // The answer is the same even for pairs the UNION rules refuse, such as a date with an
            // integer, which shows who decided.
            return TypePtr(NewType(SQL_WVARCHAR));
        }
        int m_comparisons = 0;
    };

    class AECaseExprTest : public ::testing::Test
    {
    protected:
        SharedPtr<AEValueExpr> Marker(quarn_uint16 in_index)
        {
            // The marker receives the address of the fixture's context, which outlives the nodes
            // local to a test body.
            return SharedPtr<AEValueExpr>(new AEParameter(in_index, false, &m_context));
        }

        // Declared first and therefore destroyed last, after the context and the handler below.
        TypeFactoryGuard m_factory;
        FakeContext m_context;
        // The plain base handler makes no decision of its own in these tests, so the built-in
        // UNION and comparison rules show through.
        ICoercionHandler m_handler;
    };

    TEST_F(AECaseExprTest, ResultTypesOfSearchedCases)
    {
        // WHEN a THEN 1 WHEN b THEN NULL ELSE 2.5: the NULL is set aside and
        // INTEGER meets the decimal literal under the UNION rules.
        AESearchedCase mixed(WhenList({Searched(CaseLit(PS_LITERAL_USINT, u"1")), Searched(CaseNull())}),
                             CaseLit(PS_LITERAL_DECNUM, u"2.5"), &m_handler);
        // The literal 1 counts as INTEGER and 2.5 as DECIMAL, and the two combine to DECIMAL. The
        // NULL in the second clause has no say.
        EXPECT_EQ(SQL_DECIMAL, mixed.GetMetadata()->GetSqlType());
        EXPECT_TRUE(mixed.IsUnnamed());

        // Every result NULL: the first NULL's type.
        AESearchedCase allNull(WhenList({Searched(CaseNull())}), SharedPtr<AEValueExpr>(), &m_handler);
        // The expected type is read from a fresh AENull, so the test does not depend on which type
        // a NULL keyword carries.
        EXPECT_EQ(AENull().GetMetadata()->GetSqlType(), allNull.GetMetadata()->GetSqlType());

        // One literal: the column length is the literal's length.
        AESearchedCase literal(WhenList({Searched(CaseLit(PS_LITERAL_CHAR_STR, u"abc"))}), SharedPtr<AEValueExpr>(),
                               &m_handler);
        EXPECT_EQ(3u, literal.GetColumnMetadata()->m_columnLength);
        EXPECT_TRUE(literal.IsUnnamed());

        // One column beside a NULL ELSE: that column's type and description, unnamed.
        AESearchedCase column(WhenList({Searched(CaseCol(SQL_VARCHAR, u"c1", 17))}), CaseNull(), &m_handler);
        EXPECT_EQ(SQL_VARCHAR, column.GetMetadata()->GetSqlType());
        // The 17 given to CaseCol must come through in the type's length, the column size and the
        // column description, since a single remaining result needs no combining.
        EXPECT_EQ(17u, column.GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(17u, column.GetColumnSize());
        EXPECT_EQ("c1", Narrow(column.GetColumnMetadata()->m_name));
        // The name c1 is copied with the description, but the column's own unnamed flag was false.
        // The CASE has to set it back to true, as it has no alias.
        EXPECT_TRUE(column.IsUnnamed());

        // Results the UNION rules cannot combine leave no node.
        EXPECT_EQ("IncompatibleBinaryOperandTypes", Narrow(SqlErrorKeyOf([&] {
                      // The exception leaves the constructor, so the temporary never comes into
                      // being. DATE and INTEGER have no common type, and the plain handler offers
                      // none.
                      AESearchedCase(WhenList({Searched(CaseCol(SQL_TYPE_DATE)), Searched(CaseCol(SQL_INTEGER))}),
                                     SharedPtr<AEValueExpr>(), &m_handler);
                  })));

        // The handler decides the combination first.
        CaseHandler handler;
        // The same DATE and INTEGER pair that failed above now succeeds, because the handler is
        // asked before the UNION rules can refuse it.
        AESearchedCase coerced(WhenList({Searched(CaseCol(SQL_TYPE_DATE)), Searched(CaseCol(SQL_INTEGER))}),
                               SharedPtr<AEValueExpr>(), &handler);
        EXPECT_EQ(SQL_WVARCHAR, coerced.GetMetadata()->GetSqlType());
    }

    TEST_F(AECaseExprTest, ACaseThatCanAnswerNullIsNullableWhateverItsResultsAre)
    {
        // An empty pointer stands for a missing ELSE, which differs from an ELSE NULL although
        // both make the CASE nullable.
        const SharedPtr<AEValueExpr> none;
        using CasePtr = Support::AutoPtr<AECaseExprBase>;
        struct Case
        {
            const char* m_what;
            // Holding the nodes through the common base lets searched and simple cases share one
            // table. The row owns its node.
            CasePtr m_node;
            bool m_nullable;
        };
        // A CASE without ELSE answers NULL when no WHEN matches, so never-NULL results are not
        // enough. The first five rows can give NULL through a missing ELSE or a NULL result. The
        // last two have an ELSE and nothing nullable among their results.
        Case cases[] = {
            {"one result, no ELSE",
             CasePtr(new AESearchedCase(WhenList({Searched(NotNullCol(SQL_BIGINT))}), none, &m_handler)), true},
            {"one result, ELSE NULL",
             CasePtr(new AESearchedCase(WhenList({Searched(NotNullCol(SQL_BIGINT))}), CaseNull(), &m_handler)), true},
            {"a NULL result beside two others",
             CasePtr(new AESearchedCase(WhenList({Searched(CaseNull()), Searched(NotNullCol(SQL_BIGINT))}),
                                        NotNullCol(SQL_BIGINT), &m_handler)),
             true},
            {"two results, no ELSE",
             CasePtr(new AESearchedCase(
                 WhenList({Searched(NotNullCol(SQL_BIGINT)), Searched(NotNullCol(SQL_INTEGER))}), none, &m_handler)),
             true},
            {"a simple CASE without ELSE",
             CasePtr(new AESimpleCase(NotNullCol(SQL_INTEGER),
                                      WhenList({Simple(NotNullCol(SQL_INTEGER), NotNullCol(SQL_BIGINT))}), none, &m_handler)),
             true},
            {"every result and the ELSE never NULL",
             CasePtr(new AESearchedCase(WhenList({Searched(NotNullCol(SQL_BIGINT))}), NotNullCol(SQL_BIGINT), &m_handler)),
             false},
            {"a simple CASE whose results and ELSE are never NULL",
             CasePtr(new AESimpleCase(NotNullCol(SQL_INTEGER),
                                      WhenList({Simple(NotNullCol(SQL_INTEGER), NotNullCol(SQL_BIGINT))}),
                                      NotNullCol(SQL_BIGINT), &m_handler)),
             false},
        };
        for (Case& c : cases)
        {
            // Adds the row's text to a failure message, which would otherwise not tell which CASE
            // was wrong.
            SCOPED_TRACE(c.m_what);
            EXPECT_EQ(c.m_nullable ? SQL_NULLABLE : SQL_NO_NULLS, c.m_node->GetColumnMetadata()->m_nullable);
        }

        // An ELSE set later is weighed as well: the CASE can no longer be NULL.
        AESearchedCase later(WhenList({Searched(NotNullCol(SQL_BIGINT))}), none, &m_handler);
        EXPECT_EQ(SQL_NULLABLE, later.GetColumnMetadata()->m_nullable);
        // Setting the ELSE derives the column description again. The missing ELSE was the one
        // source of NULL, so the flag moves from SQL_NULLABLE to SQL_NO_NULLS.
        later.SetElseClause(NotNullCol(SQL_BIGINT));
        EXPECT_EQ(SQL_NO_NULLS, later.GetColumnMetadata()->m_nullable);
    }

    TEST_F(AECaseExprTest, TheTreeManipulatorReplacesTheElseAndTheOperand)
    {
        // The places an aggregate's column takes in a query without GROUP BY:
        // CASE WHEN ... ELSE COUNT(*) END, CASE COUNT(*) WHEN ... END.
        auto column = [](quarn_int16 in_type, const char16_t* in_name) {
            // Returns an AutoPtr where CaseCol returns a SharedPtr, because the replacement node
            // is handed to the manipulator in that form.
            return Support::AutoPtr<AEValueExpr>(new CaseColumn(in_type, in_name, 0));
        };
        // This handle keeps the replaced node alive after it leaves the tree, so its address can
        // still be compared with what the manipulator returns.
        SharedPtr<AEValueExpr> otherwise = CaseCol(SQL_INTEGER, u"e");
        AESearchedCase searched(WhenList({Searched(CaseCol(SQL_INTEGER))}), otherwise, &m_handler);
        // The call names the old node and its replacement but not the CASE, so the place has to be
        // found from the old node. The node taken out comes back to the caller.
        EXPECT_EQ(otherwise.Get(), AETreeManipulator::ReplaceValueExpr(otherwise.Get(), column(SQL_DOUBLE, u"f")).Get());
        EXPECT_EQ("f", Narrow(searched.GetElseClause()->GetColumnMetadata()->m_name));
        EXPECT_EQ(&searched, searched.GetElseClause()->GetParent());
        // The replacement also derives the type again: the THEN result is INTEGER and the new ELSE
        // is DOUBLE, so the CASE goes from INTEGER to DOUBLE.
        EXPECT_EQ(SQL_DOUBLE, searched.GetMetadata()->GetSqlType());

        SharedPtr<AEValueExpr> operand = CaseCol(SQL_INTEGER, u"x");
        SharedPtr<AEValueExpr> simpleElse = CaseCol(SQL_INTEGER, u"e");
        AESimpleCase simple(operand, WhenList({Simple(CaseCol(SQL_INTEGER), CaseCol(SQL_INTEGER))}), simpleElse, &m_handler);
        EXPECT_EQ(operand.Get(), AETreeManipulator::ReplaceValueExpr(operand.Get(), column(SQL_DOUBLE, u"y")).Get());
        EXPECT_EQ("y", Narrow(simple.GetCaseOperand()->GetColumnMetadata()->m_name));
        EXPECT_EQ(&simple, simple.GetCaseOperand()->GetParent());
        // The operand affects the comparison types, not the result type. INTEGER against INTEGER
        // becomes DOUBLE against INTEGER, and entry 0 must follow to DOUBLE.
        EXPECT_EQ(SQL_DOUBLE, simple.GetWhenComparisonMetadata()[0]->GetSqlType());
        // The ELSE can still be replaced after the operand has been, so the first replacement left
        // the other children properly attached.
        EXPECT_EQ(simpleElse.Get(), AETreeManipulator::ReplaceValueExpr(simpleElse.Get(), column(SQL_INTEGER, u"g")).Get());
        EXPECT_EQ("g", Narrow(simple.GetElseClause()->GetColumnMetadata()->m_name));
    }

    TEST_F(AECaseExprTest, SearchedCaseChildrenAndItsElse)
    {
        AESearchedCase node(WhenList({Searched(CaseCol(SQL_INTEGER)), Searched(CaseNull())}), SharedPtr<AEValueExpr>(),
                            &m_handler);
        EXPECT_EQ(AE_NT_VX_SEARCHEDCASE, node.GetNodeType());
        EXPECT_EQ("AESearchedCase", Narrow(node.GetLogString()));
        // The WHEN list counts as one child however many clauses it holds. An absent ELSE is not
        // counted at all.
        EXPECT_EQ(1u, node.GetChildCount());
        EXPECT_EQ(node.GetWhenClauseList(), node.GetChild(0));
        // Index 1 belongs to the ELSE and is refused while there is none, so callers must go by
        // GetChildCount or HasElseClause and not expect a null.
        EXPECT_THROW(node.GetChild(1), QRInvalidArgumentException);
        EXPECT_THROW(node.GetElseClause(), QRInvalidOperationException);
        EXPECT_THROW(node.TakeElseClause(), QRInvalidOperationException);
        // The second clause's NULL is set aside, which leaves INTEGER as the single result type.
        EXPECT_EQ(SQL_INTEGER, node.GetMetadata()->GetSqlType());

        // A new ELSE takes part in the type at once.
        SharedPtr<AEValueExpr> elseResult = CaseCol(SQL_DOUBLE);
        node.SetElseClause(elseResult);
        EXPECT_EQ(2u, node.GetChildCount());
        EXPECT_EQ(&node, elseResult->GetParent());
        EXPECT_EQ(SQL_DOUBLE, node.GetMetadata()->GetSqlType());
        // An occupied ELSE is not overwritten: it has to be taken out before another can be set.
        // The refused call must change nothing, as the check after it confirms.
        EXPECT_EQ("SetElseClause",
                  Narrow(ParametersOf<QRInvalidOperationException>([&] { node.SetElseClause(CaseCol(SQL_CHAR)); }).at(0)));
        EXPECT_EQ(elseResult.Get(), node.GetElseClause());
        std::vector<AENode*> pointers;
        node.CollectChildPointers(pointers);
        // The order matches the child indexes: the WHEN list first, then the ELSE.
        EXPECT_EQ((std::vector<AENode*>{node.GetWhenClauseList(), elseResult.Get()}), pointers);

        // Taking it out leaves the type as it was.
        EXPECT_EQ(elseResult.Get(), node.TakeElseClause().Get());
        EXPECT_FALSE(node.HasElseClause());
        // The remaining results gave INTEGER earlier, so DOUBLE here shows that TakeElseClause
        // does not derive the type again.
        EXPECT_EQ(SQL_DOUBLE, node.GetMetadata()->GetSqlType());

        // A WHEN clause reports its result's type and collects only the result.
        AESearchedWhenClause* clause = node.GetWhenClauseList()->GetChild(0)->GetAsValueExpr()->GetAsSearchedWhenClause();
        // The pointers are equal, not just the types: the clause passes on its result's
        // description and keeps none of its own.
        EXPECT_EQ(clause->GetRightOperand()->GetMetadata(), clause->GetMetadata());
        pointers.clear();
        clause->CollectChildPointers(pointers);
        EXPECT_EQ((std::vector<AENode*>{clause->GetRightOperand()}), pointers);
        // With its result taken, the clause has nothing to report a type from, so both getters
        // throw until a result is put back. The local handle keeps the result alive in between.
        SharedPtr<AEValueExpr> result = clause->TakeRightOperand();
        EXPECT_THROW(clause->GetMetadata(), QRInvalidOperationException);
        EXPECT_THROW(clause->GetColumnMetadata(), QRInvalidOperationException);
        clause->SetRightOperand(result);

        // The WHEN list is required even when an ELSE is given.
        EXPECT_THROW(AESearchedCase(Support::AutoPtr<AEValueList>(), CaseCol(SQL_INTEGER), &m_handler),
                     QRInvalidArgumentException);
        // The handler is required too, even with a single result that needs no combining.
        EXPECT_THROW(AESearchedCase(WhenList({Searched(CaseCol(SQL_INTEGER))}), SharedPtr<AEValueExpr>(), nullptr),
                     QRInvalidArgumentException);
    }

    TEST_F(AECaseExprTest, SimpleCaseComparesItsOperandWithEveryWhenValue)
    {
        AESimpleCase node(CaseCol(SQL_SMALLINT, u"x"),
                          WhenList({Simple(CaseCol(SQL_INTEGER), CaseLit(PS_LITERAL_CHAR_STR, u"a")),
                                    Simple(CaseNull(), CaseLit(PS_LITERAL_CHAR_STR, u"b")),
                                    Simple(CaseCol(SQL_DOUBLE), CaseLit(PS_LITERAL_CHAR_STR, u"c"))}),
                          SharedPtr<AEValueExpr>(), &m_handler);
        // This is a reference to the node's own list, not a copy, so the code after the update
        // fetches the entries from the node again.
        const AESqlTypeMetadataList& comparisons = node.GetWhenComparisonMetadata();
        ASSERT_EQ(3u, comparisons.size());
        ASSERT_EQ(3u, node.GetWhenComparisonColumnMetadata().size());
        // SMALLINT against INTEGER compares as INTEGER, and for entry 2 SMALLINT against DOUBLE
        // compares as DOUBLE. Entries follow the order of the WHEN clauses.
        EXPECT_EQ(SQL_INTEGER, comparisons[0]->GetSqlType());
        // WHEN NULL compares in the operand's own type.
        EXPECT_EQ(SQL_SMALLINT, comparisons[1]->GetSqlType());
        EXPECT_EQ(SQL_DOUBLE, comparisons[2]->GetSqlType());
        for (quarn_uint32 i = 0; i < 3; ++i)
        {
            AESimpleWhenClause* clause = node.GetWhenClauseList()->GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause();
            // The clause holds the address of the node's entry, not an equal description. Whenever
            // the entries are rebuilt, the clauses must be pointed at the new ones or they would
            // refer to old objects.
            EXPECT_EQ(comparisons[i].Get(), clause->GetComparisonMetadata());
        }
        // Kept just as an address to compare with later. It is not dereferenced after the update,
        // which may have released the object.
        const Support::SqlTypeMetadata* before = comparisons[0].Get();

        // An update rebuilds the entries and the clauses follow them.
        node.UpdateMetadata(&m_context);
        AESimpleWhenClause* first = node.GetWhenClauseList()->GetChild(0)->GetAsValueExpr()->GetAsSimpleWhenClause();
        EXPECT_EQ(node.GetWhenComparisonMetadata()[0].Get(), first->GetComparisonMetadata());
        EXPECT_NE(before, first->GetComparisonMetadata());

        // The handler decides every comparison first.
        CaseHandler handler;
        AESimpleCase coerced(CaseCol(SQL_SMALLINT), WhenList({Simple(CaseCol(SQL_INTEGER), CaseCol(SQL_CHAR)),
                                                              Simple(CaseCol(SQL_DOUBLE), CaseCol(SQL_CHAR))}),
                             SharedPtr<AEValueExpr>(), &handler);
        // Two WHEN clauses give two calls, one comparison per clause.
        EXPECT_EQ(2, handler.m_comparisons);
        // The second clause would compare as DOUBLE under the built-in rules, so BIGINT shows that
        // the handler's answer was used.
        EXPECT_EQ(SQL_BIGINT, coerced.GetWhenComparisonMetadata()[1]->GetSqlType());

        // A binary operand is compared with binary values only.
        EXPECT_EQ("CompareBinaryTypesNotSupported", Narrow(SqlErrorKeyOf([&] {
                      // VARBINARY against CHAR is refused while the node is being constructed,
                      // with an error key of its own rather than the one for results that do not
                      // combine.
                      AESimpleCase(CaseCol(SQL_VARBINARY), WhenList({Simple(CaseCol(SQL_CHAR), CaseCol(SQL_CHAR))}),
                                   SharedPtr<AEValueExpr>(), &m_handler);
                  })));
        AESimpleCase bytes(CaseCol(SQL_VARBINARY), WhenList({Simple(CaseCol(SQL_BINARY), CaseCol(SQL_CHAR))}),
                           SharedPtr<AEValueExpr>(), &m_handler);
        // VARBINARY and BINARY are different types but both binary, so they are accepted and
        // compared as VARBINARY.
        EXPECT_EQ(SQL_VARBINARY, bytes.GetWhenComparisonMetadata()[0]->GetSqlType());
    }

    TEST_F(AECaseExprTest, SimpleCaseChildrenOperandAndElse)
    {
        SharedPtr<AEValueExpr> operand = CaseCol(SQL_INTEGER, u"x");
        AESimpleCase node(operand, WhenList({Simple(CaseCol(SQL_INTEGER), CaseCol(SQL_INTEGER))}), SharedPtr<AEValueExpr>(),
                          &m_handler);
        EXPECT_EQ(AE_NT_VX_SIMPLECASE, node.GetNodeType());
        EXPECT_EQ(2u, node.GetChildCount());
        // The operand comes first and the WHEN list second, so an ELSE is child 2 here, while in a
        // searched CASE it is child 1.
        EXPECT_EQ(operand.Get(), node.GetChild(0));
        EXPECT_EQ(node.GetWhenClauseList(), node.GetChild(1));
        // Index 2 is the empty ELSE slot and index 3 lies beyond any child a simple CASE can have.
        // Both are refused in the same way.
        EXPECT_THROW(node.GetChild(2), QRInvalidArgumentException);
        EXPECT_THROW(node.GetChild(3), QRInvalidArgumentException);

        node.SetElseClause(CaseCol(SQL_DOUBLE));
        EXPECT_EQ(3u, node.GetChildCount());
        // The THEN result is INTEGER and the ELSE is DOUBLE, so the result type widens as soon as
        // the ELSE is set.
        EXPECT_EQ(SQL_DOUBLE, node.GetMetadata()->GetSqlType());
        std::vector<AENode*> pointers;
        node.CollectChildPointers(pointers);
        EXPECT_EQ(3u, pointers.size());

        // The operand taken out stays alive with its holder; then a new one is needed.
        SharedPtr<AEValueExpr> taken = node.TakeCaseOperand();
        EXPECT_EQ(operand.Get(), taken.Get());
        EXPECT_THROW(node.GetCaseOperand(), QRInvalidOperationException);
        EXPECT_THROW(node.TakeCaseOperand(), QRInvalidOperationException);
        // A simple CASE without its operand cannot be copied. The AutoPtr would own the copy if
        // Clone returned one instead of throwing.
        EXPECT_THROW(Support::AutoPtr<AESimpleCase>(node.Clone()), QRInvalidOperationException);
        // An empty operand is refused and the slot stays open, which is why the next call can
        // still fill it.
        EXPECT_THROW(node.SetCaseOperand(SharedPtr<AEValueExpr>()), QRInvalidArgumentException);
        node.SetCaseOperand(CaseCol(SQL_DOUBLE, u"y"));
        // The new DOUBLE operand meets the INTEGER WHEN value, so setting it derives the
        // comparison types again without a separate update.
        EXPECT_EQ(SQL_DOUBLE, node.GetWhenComparisonMetadata()[0]->GetSqlType());
        // As with the ELSE, an occupied operand slot must be emptied by the matching Take method
        // before a new operand is accepted.
        EXPECT_EQ("SetCaseOperand",
                  Narrow(ParametersOf<QRInvalidOperationException>([&] { node.SetCaseOperand(CaseCol(SQL_INTEGER)); }).at(0)));

        AESimpleWhenClause* clause = node.GetWhenClauseList()->GetChild(0)->GetAsValueExpr()->GetAsSimpleWhenClause();
        pointers.clear();
        clause->CollectChildPointers(pointers);
        EXPECT_EQ((std::vector<AENode*>{clause->GetRightOperand()}), pointers);
        // The clause counts two children, the WHEN value and the result, although
        // CollectChildPointers gave just the result. Code that must reach the WHEN value has to go
        // through the child indexes.
        EXPECT_EQ(2u, clause->GetChildCount());
        EXPECT_EQ("AESimpleWhenClause", Narrow(clause->GetLogString()));

        // The operand is what sets a simple CASE apart, so its constructor refuses an empty one.
        EXPECT_THROW(AESimpleCase(SharedPtr<AEValueExpr>(), WhenList({Simple(CaseCol(SQL_INTEGER), CaseCol(SQL_INTEGER))}),
                                  SharedPtr<AEValueExpr>(), &m_handler),
                     QRInvalidArgumentException);
        // A simple CASE takes simple WHEN clauses only.
        EXPECT_THROW(AESimpleCase(CaseCol(SQL_INTEGER), WhenList({Searched(CaseCol(SQL_INTEGER))}), SharedPtr<AEValueExpr>(),
                                  &m_handler),
                     QRInvalidArgumentException);
    }

    TEST_F(AECaseExprTest, CopiesAreDeepRederivedAndKeepTheAlias)
    {
        AESimpleCase simple(CaseCol(SQL_INTEGER, u"x"),
                            WhenList({Simple(CaseCol(SQL_INTEGER), CaseCol(SQL_INTEGER, u"a")),
                                      Simple(CaseCol(SQL_SMALLINT), CaseCol(SQL_DOUBLE, u"b"))}),
                            CaseNull(), &m_handler);
        // Naming the node fills both the name and the label and ends its unnamed state. The copy
        // must carry all three, although its description is derived afresh.
        simple.SetName(quarn_wstring(u"total"));
        Support::AutoPtr<AESimpleCase> copy(simple.Clone());
        EXPECT_TRUE(copy->IsEquivalent(&simple));
        EXPECT_EQ("total", Narrow(copy->GetColumnMetadata()->m_name));
        EXPECT_EQ("total", Narrow(copy->GetColumnMetadata()->m_label));
        EXPECT_FALSE(copy->IsUnnamed());
        EXPECT_EQ(simple.GetMetadata()->GetSqlType(), copy->GetMetadata()->GetSqlType());
        EXPECT_NE(simple.GetCaseOperand(), copy->GetCaseOperand());
        // The operand, the WHEN list and the ELSE must all have the copy as parent. A link back to
        // the original would dangle once that node is gone.
        EXPECT_EQ(copy.Get(), copy->GetCaseOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetWhenClauseList()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetElseClause()->GetParent());
        // The copy's clauses point at the copy's comparison types.
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            // Copied clauses that kept the original's addresses would go on looking right until
            // the original was destroyed or updated, so identity is checked here and not just the
            // type.
            EXPECT_EQ(copy->GetWhenComparisonMetadata()[i].Get(),
                      copy->GetWhenClauseList()->GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause()->GetComparisonMetadata());
        }
        // An update keeps the alias too.
        simple.UpdateMetadata(&m_context);
        // The update derives the column description again, so the alias has to be carried over it
        // or the CASE would become unnamed.
        EXPECT_EQ("total", Narrow(simple.GetColumnMetadata()->m_name));
        EXPECT_FALSE(simple.IsUnnamed());

        AESearchedCase searched(WhenList({Searched(CaseCol(SQL_INTEGER))}), CaseCol(SQL_DOUBLE), &m_handler);
        searched.SetName(quarn_wstring(u"s"));
        Support::AutoPtr<AESearchedCase> searchedCopy(searched.Clone());
        EXPECT_EQ("s", Narrow(searchedCopy->GetColumnMetadata()->m_name));
        // INTEGER from the THEN and DOUBLE from the ELSE combine to DOUBLE in the copy as they did
        // in the original.
        EXPECT_EQ(SQL_DOUBLE, searchedCopy->GetMetadata()->GetSqlType());
        EXPECT_NE(searched.GetElseClause(), searchedCopy->GetElseClause());
    }

    TEST_F(AECaseExprTest, MarkersTakeTheirTypesFromTheCase)
    {
        // CASE ? WHEN 1 THEN ? WHEN 2.5 THEN 'abc' ELSE ? END
        SharedPtr<AEValueExpr> operand = Marker(1);
        // The test keeps its own handles to the markers, so it can read the types that
        // constructing the CASE writes into them.
        SharedPtr<AEValueExpr> then = Marker(2);
        SharedPtr<AEValueExpr> elseMarker = Marker(3);
        AESimpleCase simple(operand,
                            WhenList({Simple(CaseLit(PS_LITERAL_USINT, u"1"), then),
                                      Simple(CaseLit(PS_LITERAL_DECNUM, u"2.5"), CaseCol(SQL_VARCHAR, u"v", 30))}),
                            elseMarker, &m_handler);
        EXPECT_TRUE(simple.ContainsParameter());
        // The operand is compared with the WHEN values: their common type.
        EXPECT_EQ(SQL_DECIMAL, operand->GetMetadata()->GetSqlType());
        // Two calls must return the same pointer, so the operand's type is held by the node and
        // not built anew for each caller.
        EXPECT_EQ(simple.GetCaseOperandMetadata(), simple.GetCaseOperandMetadata());
        // A THEN result and the ELSE take another result's type.
        EXPECT_EQ(SQL_VARCHAR, then->GetMetadata()->GetSqlType());
        // The length comes along with the type: column v is VARCHAR with length 30, and the marker
        // in the other THEN takes both.
        EXPECT_EQ(30u, then->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(SQL_VARCHAR, elseMarker->GetMetadata()->GetSqlType());

        // A WHEN value takes the operand's type.
        SharedPtr<AEValueExpr> whenMarker = Marker(4);
        // The operand is DOUBLE and the THEN result INTEGER, so the marker's type shows which of
        // the two a WHEN value looks at.
        AESimpleCase byOperand(CaseCol(SQL_DOUBLE, u"x"), WhenList({Simple(whenMarker, CaseCol(SQL_INTEGER))}),
                               SharedPtr<AEValueExpr>(), &m_handler);
        EXPECT_EQ(SQL_DOUBLE, whenMarker->GetMetadata()->GetSqlType());

        // Markers everywhere find nothing, and every one is INTEGER.
        std::vector<SharedPtr<AEValueExpr>> markers = {Marker(5), Marker(6), Marker(7), Marker(8), Marker(9)};
        // Marker 5 is the operand, 6 and 8 are WHEN values, and 7 and 9 are results. Neither the
        // comparisons nor the results offer a known type to borrow.
        AESimpleCase allMarkers(markers[0], WhenList({Simple(markers[1], markers[2]), Simple(markers[3], markers[4])}),
                                SharedPtr<AEValueExpr>(), &m_handler);
        for (const SharedPtr<AEValueExpr>& marker : markers)
        {
            EXPECT_EQ(SQL_INTEGER, marker->GetMetadata()->GetSqlType());
        }
        // The CASE is typed from its markers' fallback, so it has a usable type even when nothing
        // in it was known.
        EXPECT_EQ(SQL_INTEGER, allMarkers.GetMetadata()->GetSqlType());

        // Searched: a THEN marker takes the ELSE's type.
        SharedPtr<AEValueExpr> searchedThen = Marker(10);
        AESearchedCase searched(WhenList({Searched(searchedThen), Searched(Marker(11))}), CaseCol(SQL_BIGINT), &m_handler);
        // The other THEN is a marker as well, so the BIGINT ELSE is the one result with a type to
        // give.
        EXPECT_EQ(SQL_BIGINT, searchedThen->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_BIGINT, searched.GetMetadata()->GetSqlType());
        EXPECT_TRUE(searched.ContainsParameter());
        // The copy must find markers in its own children. The temporary AutoPtr frees it at the
        // end of the statement.
        EXPECT_TRUE(Support::AutoPtr<AESearchedCase>(searched.Clone())->ContainsParameter());
        // The counterpart without any marker shows that the flag reflects the children and is not
        // simply true for each CASE.
        AESearchedCase none(WhenList({Searched(CaseCol(SQL_INTEGER))}), CaseCol(SQL_BIGINT), &m_handler);
        EXPECT_FALSE(none.ContainsParameter());
    }
}
}
