// INSERT statements: the width of the source against the target columns,
// columns named twice, type conversions asked in the value-to-column
// direction on every validation, DEFAULT markers and numeric literals typed
// from their columns, rows of other widths deeper in the source left alone,
// the self-reference test by the data engine's table names, markers typed
// from their columns, and copies bound to their own table.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include <set>
#include <utility>

#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // One column of a fake target or source table. m_nullable is copied as it stands into the
    // column's metadata, and the marker test reads the same 0 or 1 back through GetNullable().
    struct InsertColumnSpec
    {
        const char16_t* m_name;
        quarn_int16 m_type;
        quarn_int32 m_nullable;
    };

    /// A data-engine table of typed columns (VARCHAR ones 40 long).
    SharedPtr<DSIExtResultSet> InsertTable(const std::vector<InsertColumnSpec>& in_columns, const char16_t* in_name = u"t")
    {
        // The fake starts with an empty name list because the loop appends columns that carry
        // their own types. Their order in in_columns is the column number the tests use later.
        FakeTable* table = new FakeTable({}, u"c", u"s", in_name);
        for (const InsertColumnSpec& spec : in_columns)
        {
            Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(spec.m_name);
            metadata->m_label = metadata->m_name;
            metadata->m_tableName = quarn_wstring(in_name);
            metadata->m_unnamed = false;
            metadata->m_nullable = spec.m_nullable;
            Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(spec.m_type));
            // Only VARCHAR gets explicit lengths here; the other types keep what NewType() gave
            // them. The marker test relies on the 40, which it finds again as the length of a
            // parameter bound to w.
            if (SQL_VARCHAR == spec.m_type)
            {
                type->SetLengthOrIntervalPrecision(40);
                type->SetOctetLength(40);
                metadata->m_columnLength = 40;
            }
            // Type and metadata are both moved into the new column, so everything has to be set on
            // them before this line.
            table->m_columns.AddColumn(new DSI::DSIColumn(std::move(type), std::move(metadata)));
        }
        return SharedPtr<DSIExtResultSet>(table);
    }

    /// Refuses the conversions it is told to and records every question.
    class InsertConversions : public DSIExtSupportedConversions
    {
    public:
        // The question is recorded before it is answered, so refused pairs show up in m_asked too.
        // A pair of equal types is accepted even if it stands in m_refused. The pairs are ordered:
        // with {VARCHAR, value} refused, asking for value into VARCHAR still returns true.
        bool IsSupportedConversion(quarn_int16 in_source, quarn_int16 in_target) override
        {
            m_asked.emplace_back(in_source, in_target);
            return (in_source == in_target) || (0 == m_refused.count({in_source, in_target}));
        }
        // Source type first, target type second. Empty, as at the start, it refuses nothing.
        std::set<std::pair<quarn_int16, quarn_int16>> m_refused;
        // Grows with each question, including those asked while a statement is being constructed.
        // A test that counts questions must clear it first.
        std::vector<std::pair<quarn_int16, quarn_int16>> m_asked;
    };

    // A context whose behavior provider answers conversion questions through InsertConversions, so
    // that a test can change the answers while a statement exists.
    class InsertContext : public FakeContext
    {
    public:
        InsertContext()
        {
            auto conversions = Support::MakeAutoPtr<InsertConversions>();
            // The plain pointer has to be taken before the move on the next line, which leaves the
            // local AutoPtr without the object.
            m_conversions = conversions.Get();
            m_provider = Support::MakeAutoPtr<CustomBehaviorProvider>(Support::MakeAutoPtr<ICoercionHandler>(), std::move(conversions));
        }
        CustomBehaviorProvider* GetCustomBehaviorProvider() override { return m_provider.Get(); }

        // Borrowed: the object belongs to m_provider and is valid only as long as that provider
        // is.
        InsertConversions* m_conversions;
        Support::AutoPtr<CustomBehaviorProvider> m_provider;
    };

    SharedPtr<AEValueExpr> InsertLit(PSLiteralType in_kind, const char16_t* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(in_kind, quarn_wstring(in_text), false, false));
    }

    // Wraps the values into a VALUES row. The vector holds shared pointers, so a test that keeps
    // its own pointer to a value can look at that node's type after the INSERT has been built.
    Support::AutoPtr<AERelationalExpr> Row(std::vector<SharedPtr<AEValueExpr>> in_values)
    {
        return Support::AutoPtr<AERelationalExpr>(new AETableConstructor(Arguments(std::move(in_values))));
    }

    // Builds INSERT statements against one fixed four-column table. The statements get a pointer
    // to m_context, so they have to be locals of the test body, which are gone before the
    // fixture's members are.
    class AEInsertTest : public ::testing::Test
    {
    protected:
        /// INSERT INTO a (x DOUBLE, y DECIMAL, z INTEGER, w VARCHAR) [(columns by number)] source.
        Support::AutoPtr<AEInsert> Insert(std::vector<quarn_uint16> in_columns, Support::AutoPtr<AERelationalExpr> in_source)
        {
            // The column numbers used throughout the tests are zero-based positions in this list:
            // 0 is x, 1 is y, 2 is z and 3 is w. x and z have nullable 1, y and w have 0.
            Support::AutoPtr<AETable> target(new AETable(InsertTable(
                {{u"x", SQL_DOUBLE, 1}, {u"y", SQL_DECIMAL, 0}, {u"z", SQL_INTEGER, 1}, {u"w", SQL_VARCHAR, 0}}, u"a")));
            // An empty in_columns leaves this list empty, which stands for an INSERT without a
            // column list: the source must then supply all four columns in table order.
            Support::AutoPtr<AEValueList> list(new AEValueList());
            for (quarn_uint16 column : in_columns)
            {
                // Each column node is made from the target table node itself, so the list must be
                // filled before target is moved into the statement below.
                list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(target.Get(), column)));
            }
            return Support::AutoPtr<AEInsert>(new AEInsert(std::move(target), std::move(list), std::move(in_source), &m_context));
        }

        SharedPtr<AEValueExpr> Marker(quarn_uint16 in_index)
        {
            return SharedPtr<AEValueExpr>(new AEParameter(in_index, false, &m_context));
        }

        // Declared before m_context, so it is constructed first and destroyed last.
        TypeFactoryGuard m_factory;
        InsertContext m_context;
    };

    // Both mistakes are raised while the statement is constructed; no separate Validate() call is
    // needed to see them.
    TEST_F(AEInsertTest, WidthsAndDuplicateColumnsAreRefused)
    {
        struct Case
        {
            std::vector<quarn_uint16> m_columns;
            size_t m_values;
            const char* m_key;
            std::vector<std::string> m_parameters;
        };
        // For a wrong width the parameters are the number of values, then the number of columns:
        // two values for the whole table give "2" and "4", one value for (x, y) gives "1" and "2".
        // The duplicate cases supply as many values as listed columns, so the width is right and
        // only the repeated name can fail. In {0, 2, 0} the two x are not neighbours.
        const Case cases[] = {
            {{}, 2, "InvalidNumberInsertValues", {"2", "4"}},
            {{0, 1}, 1, "InvalidNumberInsertValues", {"1", "2"}},
            {{}, 5, "InvalidNumberInsertValues", {"5", "4"}},
            {{2, 2}, 2, "DuplicateInsertColumn", {"z"}},
            {{0, 2, 0}, 3, "DuplicateInsertColumn", {"x"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_key);
            std::vector<SharedPtr<AEValueExpr>> values;
            for (size_t i = 0; i < c.m_values; ++i)
            {
                values.push_back(InsertLit(PS_LITERAL_USINT, u"1"));
            }
            // Caught by hand rather than with EXPECT_THROW, because the message key and its
            // parameters are compared as well as the exception's type.
            try
            {
                Insert(c.m_columns, Row(values));
                ADD_FAILURE() << "no error";
            }
            catch (const QRSqlErrorException& e)
            {
                EXPECT_EQ(c.m_key, Narrow(e.GetLocalizableDiagnostic().GetMessageKey()));
                std::vector<std::string> parameters;
                for (const quarn_wstring& text : e.GetParameterTexts())
                {
                    parameters.push_back(Narrow(text));
                }
                EXPECT_EQ(c.m_parameters, parameters);
            }
        }
    }

    TEST_F(AEInsertTest, ChildrenAndTheStatementRecord)
    {
        Support::AutoPtr<AEInsert> all = Insert({}, Row({InsertLit(PS_LITERAL_USINT, u"1"), InsertLit(PS_LITERAL_USINT, u"2"),
                                                         InsertLit(PS_LITERAL_USINT, u"3"), InsertLit(PS_LITERAL_CHAR_STR, u"v")}));
        // The empty column list is not counted as a child, so index 2 is already out of range
        // here. With a list, as in the statement below, index 2 is the list and 3 is the first bad
        // index.
        EXPECT_EQ(2u, all->GetChildCount());
        EXPECT_THROW(all->GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(AE_NT_STMT_INSERT, all->GetNodeType());
        EXPECT_EQ(50, all->GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ("INSERT", Narrow(all->GetExecutedSQLInfo().m_statementName));
        EXPECT_EQ(all.Get(), all->GetAsRowCountStatement());
        EXPECT_EQ(all.Get(), all->GetAsInsert());

        Support::AutoPtr<AEInsert> some = Insert({2}, Row({InsertLit(PS_LITERAL_USINT, u"1")}));
        EXPECT_EQ(3u, some->GetChildCount());
        EXPECT_EQ(some->GetInsertColumnList(), some->GetChild(2));
        EXPECT_EQ(some->GetLeftOperand(), some->GetChild(0));
        EXPECT_EQ(some->GetRightOperand(), some->GetChild(1));
        EXPECT_THROW(some->GetChild(3), QRInvalidArgumentException);
        // The column list is not among the collected pointers.
        std::vector<AENode*> pointers;
        some->CollectChildPointers(pointers);
        EXPECT_EQ(2u, pointers.size());

        // A null target table is a caller's error and is reported as an invalid argument, not as
        // an SQL error.
        EXPECT_THROW(AEInsert(Support::AutoPtr<AETable>(), Support::AutoPtr<AEValueList>(new AEValueList()),
                              Row({InsertLit(PS_LITERAL_USINT, u"1")}), &m_context),
                     QRInvalidArgumentException);
    }

    TEST_F(AEInsertTest, DefaultsAndNumericLiteralsTakeTheirColumnsTypes)
    {
        SharedPtr<AEValueExpr> intoDouble = InsertLit(PS_LITERAL_USINT, u"7");
        SharedPtr<AEValueExpr> intoDecimal = InsertLit(PS_LITERAL_USINT, u"8");
        SharedPtr<AEValueExpr> defaultMarker(new AEDefault());
        SharedPtr<AEValueExpr> text = InsertLit(PS_LITERAL_CHAR_STR, u"9");
        // Noted before the INSERT is built, since construction is what may change a value's type.
        const quarn_int16 textType = text->GetMetadata()->GetSqlType();
        // The list order decides, not the table order: 7 goes to x, 8 to y, DEFAULT to w (column
        // 3) and the text to z (column 2).
        Support::AutoPtr<AEInsert> insert = Insert({0, 1, 3, 2}, Row({intoDouble, intoDecimal, defaultMarker, text}));
        EXPECT_EQ(SQL_DOUBLE, intoDouble->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_DECIMAL, intoDecimal->GetMetadata()->GetSqlType());
        // Compares pointers: the marker refers to the column's own metadata object, not to an
        // equal copy.
        EXPECT_EQ(insert->GetLeftOperand()->GetColumn(3)->GetMetadata(), defaultMarker->GetMetadata());
        // Character data into an INTEGER column keeps its type.
        EXPECT_EQ(textType, text->GetMetadata()->GetSqlType());
    }

    TEST_F(AEInsertTest, ConversionsAreAskedFromTheValueIntoTheColumnOnEveryValidation)
    {
        // Construction already validates once, which is why m_asked is expected to hold a question
        // before any explicit Validate().
        Support::AutoPtr<AEInsert> insert = Insert({3}, Row({InsertLit(PS_LITERAL_USINT, u"1")}));
        // Read from the finished statement, so it is the type the literal has after any retyping,
        // and thus the source type the question must name.
        const quarn_int16 value = insert->GetRightOperand()->GetColumn(0)->GetMetadata()->GetSqlType();
        ASSERT_FALSE(m_context.m_conversions->m_asked.empty());
        EXPECT_EQ(std::make_pair(value, static_cast<quarn_int16>(SQL_VARCHAR)), m_context.m_conversions->m_asked.back());

        // Only the opposite direction is refused: the insert stands.
        m_context.m_conversions->m_refused = {{SQL_VARCHAR, value}};
        // Drops the questions asked during construction, so the count below covers exactly one
        // validation: one listed column, one question.
        m_context.m_conversions->m_asked.clear();
        insert->Validate();
        EXPECT_EQ(1u, m_context.m_conversions->m_asked.size());

        // Refused in the direction the value goes: the next validation fails.
        m_context.m_conversions->m_refused = {{value, SQL_VARCHAR}};
        // The statement is the same one that passed just before; it fails now because the answers
        // are asked for anew and not remembered. The first parameter names the column's type.
        const std::vector<quarn_wstring> parameters =
            ParametersOf<QRSqlErrorException>([&] { insert->Validate(); });
        ASSERT_EQ(2u, parameters.size());
        EXPECT_EQ("SQL_VARCHAR", Narrow(parameters[0]));

        // Without a column list the table's columns are checked in order.
        m_context.m_conversions->m_refused.clear();
        m_context.m_conversions->m_asked.clear();
        Support::AutoPtr<AEInsert> all = Insert({}, Row({InsertLit(PS_LITERAL_APPROX_NUM, u"1E0"), InsertLit(PS_LITERAL_USINT, u"1"),
                                                         InsertLit(PS_LITERAL_USINT, u"2"), InsertLit(PS_LITERAL_CHAR_STR, u"v")}));
        // One question per column, so the index into m_asked is the column number: 0 is x with
        // DOUBLE, 3 is w with VARCHAR.
        ASSERT_EQ(4u, m_context.m_conversions->m_asked.size());
        EXPECT_EQ(SQL_DOUBLE, m_context.m_conversions->m_asked[0].second);
        EXPECT_EQ(SQL_VARCHAR, m_context.m_conversions->m_asked[3].second);
    }

    TEST_F(AEInsertTest, ARowOfAnotherWidthInsideTheSourceIsLeftAlone)
    {
        // INSERT INTO a (x) SELECT 5 FROM (VALUES (1, 2))
        SharedPtr<AEValueExpr> inner = InsertLit(PS_LITERAL_USINT, u"1");
        Support::AutoPtr<AEValueList> projection(new AEValueList());
        SharedPtr<AEValueExpr> projected = InsertLit(PS_LITERAL_USINT, u"5");
        projection->AddNode(projected);
        // The projection yields one column, the 5, which matches the one listed column x. The
        // VALUES row beneath it has two.
        Support::AutoPtr<AERelationalExpr> source(
            new AEProject(Row({inner, InsertLit(PS_LITERAL_USINT, u"2")}), std::move(projection)));
        // Taken before the INSERT exists. If typing reached every row in the source, the inner 1
        // would be paired with x and become a DOUBLE.
        const quarn_int16 innerType = inner->GetMetadata()->GetSqlType();
        Support::AutoPtr<AEInsert> insert = Insert({0}, std::move(source));
        EXPECT_EQ(innerType, inner->GetMetadata()->GetSqlType());
    }

    TEST_F(AEInsertTest, TheSourceReadsTheTargetByTheDataEngineTablesNames)
    {
        struct Case
        {
            const char16_t* m_sourceTable;
            const char16_t* m_correlation;
            bool m_expected;
        };
        // The last two columns vary independently: a correlation name neither hides a table called
        // a (second case) nor makes b count as the target when it is called a (fourth case).
        for (const Case& c : {Case{u"a", u"", true}, Case{u"a", u"other", true}, Case{u"b", u"", false},
                              Case{u"b", u"a", false}})
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.m_sourceTable)) + " AS " + Narrow(quarn_wstring(c.m_correlation)));
            Support::AutoPtr<AETable> source(new AETable(InsertTable(
                {{u"x", SQL_DOUBLE, 1}, {u"y", SQL_DECIMAL, 0}, {u"z", SQL_INTEGER, 1}, {u"w", SQL_VARCHAR, 0}},
                c.m_sourceTable)));
            source->SetCorrelationName(quarn_wstring(c.m_correlation));
            Support::AutoPtr<AEInsert> insert = Insert({}, std::move(source));
            EXPECT_EQ(c.m_expected, insert->IsTargetReferencedInSource());
            // Asked again on purpose: a repeated call has to give the same answer as the first.
            EXPECT_EQ(c.m_expected, insert->IsTargetReferencedInSource());
        }
    }

    TEST_F(AEInsertTest, MarkersTakeTheirTargetColumnsTypeAndNullability)
    {
        // (w, x) VALUES (?, ?)
        SharedPtr<AEValueExpr> first = Marker(1);
        SharedPtr<AEValueExpr> second = Marker(2);
        // The markers follow the list: the first takes w, so VARCHAR of length 40 and nullable 0,
        // the second takes x, so DOUBLE and nullable 1.
        Support::AutoPtr<AEInsert> listed = Insert({3, 0}, Row({first, second}));
        EXPECT_EQ(SQL_VARCHAR, first->GetMetadata()->GetSqlType());
        EXPECT_EQ(40u, first->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(0, first->GetAsParameter()->GetNullable());
        EXPECT_EQ(SQL_DOUBLE, second->GetMetadata()->GetSqlType());
        EXPECT_EQ(1, second->GetAsParameter()->GetNullable());

        // Without a list: the table's columns in order.
        std::vector<SharedPtr<AEValueExpr>> markers = {Marker(1), Marker(2), Marker(3), Marker(4)};
        // Row() receives a copy of the vector, so markers still points to the same nodes for the
        // checks in the loop.
        Support::AutoPtr<AEInsert> all = Insert({}, Row(markers));
        const quarn_int16 expected[] = {SQL_DOUBLE, SQL_DECIMAL, SQL_INTEGER, SQL_VARCHAR};
        const quarn_int32 nullable[] = {1, 0, 1, 0};
        for (size_t i = 0; i < markers.size(); ++i)
        {
            EXPECT_EQ(expected[i], markers[i]->GetMetadata()->GetSqlType());
            EXPECT_EQ(nullable[i], markers[i]->GetAsParameter()->GetNullable());
        }
    }

    TEST_F(AEInsertTest, ACopyIsBoundToItsOwnTable)
    {
        SharedPtr<AEValueExpr> defaultMarker(new AEDefault());
        // The 1 goes to y and DEFAULT to z, which makes z's metadata the object the marker
        // borrows.
        Support::AutoPtr<AEInsert> insert = Insert({1, 2}, Row({InsertLit(PS_LITERAL_USINT, u"1"), defaultMarker}));
        Support::AutoPtr<AEInsert> copy(insert->Clone());
        AETable* copiedTable = copy->GetLeftOperand();
        // An assertion that stops the test, since the comparisons below say nothing if both
        // statements share one table node.
        ASSERT_NE(insert->GetLeftOperand(), copiedTable);
        EXPECT_EQ(copy.Get(), copiedTable->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetInsertColumnList()->GetParent());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            AEColumn* column = copy->GetInsertColumnList()->GetChild(i)->GetAsValueExpr()->GetAsColumn();
            // The copied list's columns must refer to the copied table; a reference to the
            // original's table node would dangle once the original is reset below.
            EXPECT_EQ(copiedTable, column->GetNamedRelationalExpr());
        }
        AEValueExpr* copiedDefault =
            copy->GetRightOperand()->GetAsTableConstructor()->GetOperand()->GetChild(1)->GetAsValueExpr();
        // Child 1 of the row is the DEFAULT marker and column 2 is z. Since the marker only
        // borrows its type, copying the pointer is not enough: it has to be set again from the
        // copy's own table.
        EXPECT_EQ(copiedTable->GetColumn(2)->GetMetadata(), copiedDefault->GetMetadata());

        // The copy outlives its source.
        insert.Reset(nullptr);
        EXPECT_EQ(SQL_INTEGER, copiedDefault->GetMetadata()->GetSqlType());
        // Goes through the copy's columns and values once more with the original destroyed. No
        // conversion is refused in this test, so it is expected to pass without throwing.
        copy->Validate();
    }
}
}
