// Queries built from SQL text into algebraic trees: the shape of every query
// form, ORDER BY and row limits, generated names, WITH clauses, set
// operations and VALUES, grouping and outer references, joins, and the
// sub-query predicates and values of conditions.
#include "AEBuilderTestSupport.h"

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEJoinedTableBuilder.h"
#include "SQLEngine/AEBuilder/AEQuerySpecBuilder.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AESetOperationBuilder.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefListBuilder.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <functional>
#include <string>

#include "ETree/SmallStackSupport.h"

namespace QueryBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    /// The relational skeleton of a tree: each relational node by a short
    /// name over its relational children; value and condition nodes are left
    /// out except the sub-queries inside them, shown in braces.
    std::string Shape(const AENode* in_node);

    std::string RelationalName(const AENode* in_node)
    {
        switch (in_node->GetNodeType())
        {
            case AE_NT_RX_AGGREGATE: return "Aggregate";
            case AE_NT_RX_COMMONTABLEEXPR: return "CTE";
            case AE_NT_RX_COMMONTABLEEXPRSCOPE: return "With";
            case AE_NT_RX_CROSSJOIN: return "Cross";
            case AE_NT_RX_DISTINCT: return "Distinct";
            case AE_NT_RX_DUMMYTABLE: return "Dummy";
            case AE_NT_RX_EXCEPT: return "Except";
            case AE_NT_RX_INTERSECT: return "Intersect";
            case AE_NT_RX_JOIN: return "Join";
            case AE_NT_RX_PROJECT: return "Project";
            case AE_NT_RX_SELECT: return "Select";
            case AE_NT_RX_SUBQUERY: return "Sub";
            case AE_NT_RX_TABLE: return "Table";
            case AE_NT_RX_TABLECONSTRUCTOR: return "Row";
            case AE_NT_RX_TOP: return "Top";
            case AE_NT_RX_UNION: return "Union";
            case AE_NT_SORT: return "Sort";
            case AE_NT_TOPNSORT: return "TopNSort";
            default: return "";
        }
    }

    /// The relational nodes directly below in_node, looking through value
    /// and condition nodes (and WITH clauses), in the order of the children.
    /// A walk of its own stack: the deep-sign tests run it on a small stack.
    void CollectRelational(const AENode* in_node, std::vector<const AENode*>& io_found)
    {
        std::vector<std::pair<const AENode*, quarn_uint32>> pending{{in_node, 0}};
        while (!pending.empty())
        {
            auto& [node, next] = pending.back();
            if (next == node->GetChildCount())
            {
                pending.pop_back();
                continue;
            }
            const AENode* child = node->GetChild(next++);
            if (nullptr == child)
            {
                continue;
            }
            if (!RelationalName(child).empty())
            {
                io_found.push_back(child);
            }
            else
            {
                pending.emplace_back(child, 0);
            }
        }
    }

    std::string Shape(const AENode* in_node)
    {
        std::vector<const AENode*> children;
        CollectRelational(in_node, children);
        std::string text = RelationalName(in_node);
        if (children.empty())
        {
            return text;
        }
        text += "(";
        for (size_t i = 0; i < children.size(); ++i)
        {
            text += (0 == i ? "" : ", ") + Shape(children[i]);
        }
        return text + ")";
    }

    /// Every node of the kind in pre-order.
    void FindAll(AENode* in_node, AENodeType in_type, std::vector<AENode*>& io_found)
    {
        if (in_type == in_node->GetNodeType())
        {
            io_found.push_back(in_node);
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (AENode* child = in_node->GetChild(i))
            {
                FindAll(child, in_type, io_found);
            }
        }
    }

    AENode* FindFirst(AENode* in_node, AENodeType in_type)
    {
        std::vector<AENode*> found;
        FindAll(in_node, in_type, found);
        return found.empty() ? nullptr : found.front();
    }

    std::string NameOf(AEValueExpr* in_expr)
    {
        quarn_wstring name;
        in_expr->GetName(name);
        return Narrow(name);
    }

    std::string LiteralOf(AEValueExpr* in_expr)
    {
        return (nullptr == in_expr) ? "-" : Narrow(static_cast<AELiteral*>(in_expr)->GetLiteralValue());
    }

    class QueryBuilderTest : public BuilderFixture
    {
    protected:
        void SetUp() override
        {
            Engine().AddTable(u"T", {u"A", u"B", u"C", u"D"});
            Engine().AddTable(u"U", {u"E", u"F"});
            Engine().AddTable(u"S", {u"K", u"V"});
        }

        /// The query's relational expression (the statement's only child).
        AENode* Build(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            AEStatement* statement = m_statements.back().Get();
            EXPECT_EQ(AE_NT_STMT_QUERY, statement->GetNodeType());
            return statement->GetChild(0);
        }

        std::string ShapeOf(const char16_t* in_sql) { return Shape(Build(in_sql)); }

        std::string ErrorOf(const char16_t* in_sql, std::vector<std::string>* out_parameters = nullptr)
        {
            return KeyOf([&] { Build(in_sql); }, out_parameters);
        }

        /// The names of the query's result columns.
        std::vector<std::string> ColumnNames(const char16_t* in_sql)
        {
            AERelationalExpr* query = Build(in_sql)->GetAsRelationalExpr();
            std::vector<std::string> names;
            for (quarn_uint16 i = 0; i < query->GetColumnCount(); ++i)
            {
                quarn_wstring name;
                query->GetColumn(i)->GetName(name);
                names.push_back(Narrow(name));
            }
            return names;
        }

        std::vector<AutoPtr<AEStatement>> m_statements;
    };


TEST_F(QueryBuilderTest, EachQueryFormBuildsItsNodesInClauseOrder)
{
    const struct
    {
        const char16_t* sql;
        const char* shape;
    } cases[] = {
        {u"SELECT 1", "Project(Dummy)"},
        {u"SELECT A FROM T", "Project(Table)"},
        {u"SELECT ALL A FROM T", "Project(Table)"},
        {u"SELECT DISTINCT A FROM T", "Distinct(Project(Table))"},
        {u"SELECT A FROM T WHERE B = 1", "Project(Select(Table))"},
        {u"SELECT COUNT(*) FROM T", "Project(Aggregate(Table))"},
        {u"SELECT A, COUNT(*) FROM T WHERE B = 1 GROUP BY A HAVING COUNT(*) > 1",
         "Project(Select(Aggregate(Select(Table))))"},
        {u"SELECT DISTINCT TOP 2 A FROM T GROUP BY A", "Top(Distinct(Project(Aggregate(Table))))"},
        // A HAVING without grouping or aggregates filters the block as one
        // group instead of being dropped.
        {u"SELECT 1 FROM T HAVING 1 = 0", "Project(Select(Aggregate(Table)))"},
        {u"SELECT TOP 3 A FROM T", "Top(Project(Table))"},
        {u"SELECT * FROM (SELECT TOP 2 A FROM T) X", "Project(Sub(Top(Project(Table))))"},
        {u"SELECT A FROM T LIMIT 3", "Top(Project(Table))"},
        {u"SELECT A FROM T ORDER BY A", "Sort(Project(Table))"},
        {u"SELECT TOP 3 A FROM T ORDER BY A", "TopNSort(Project(Table))"},
        {u"SELECT A FROM T ORDER BY A LIMIT 2, 3", "TopNSort(Project(Table))"},
        {u"SELECT * FROM T, U, S", "Project(Cross(Cross(Table, Table), Table))"},
        {u"SELECT * FROM (SELECT TOP 2 A FROM T ORDER BY A) X", "Project(Sub(TopNSort(Project(Table))))"},
        {u"SELECT A FROM T UNION SELECT E FROM U", "Union(Project(Table), Project(Table))"},
        // The first operand's TOP is its own when the ORDER BY belongs to the
        // set operation, at the top level and under a WITH clause alike.
        {u"SELECT TOP 2 A FROM T UNION SELECT E FROM U ORDER BY 1",
         "Sort(Union(Top(Project(Table)), Project(Table)))"},
        {u"WITH W AS (SELECT K FROM S) SELECT TOP 2 A FROM T UNION SELECT K FROM W ORDER BY 1",
         "With(Sub(Project(Table)), Sort(Union(Top(Project(Table)), Project(CTE))))"},
        {u"WITH W AS (SELECT A FROM T) SELECT TOP 1 A FROM W ORDER BY A",
         "With(Sub(Project(Table)), TopNSort(Project(CTE)))"},
        {u"VALUES (1, 2), (3, 4), (5, 6)", "Union(Union(Row, Row), Row)"},
        {u"VALUES (1, 2)", "Row"},
        // An ORDER BY that no query block of its scope takes names
        // result columns only.
        {u"VALUES (1), (2) ORDER BY 1 DESC", "Sort(Union(Row, Row))"},
        {u"(WITH W AS (SELECT A FROM T) SELECT A FROM W) UNION SELECT E FROM U ORDER BY A",
         "Sort(Union(With(Sub(Project(Table)), Project(CTE)), Project(Table)))"},
        {u"SELECT * FROM (VALUES (1, 2), (3, 4)) V (X, Y)", "Project(Sub(Union(Row, Row)))"},
        {u"SELECT * FROM T WHERE EXISTS (SELECT * FROM U WHERE E = A)", "Project(Select(Table, Sub(Project(Select(Table)))))"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.shape, ShapeOf(c.sql)) << Narrow(quarn_wstring(c.sql));
    }
}

TEST_F(QueryBuilderTest, StatementErrorsCarryTheirKeysAndParameters)
{
    const struct
    {
        const char16_t* sql;
        const char* key;
        std::vector<std::string> parameters;
    } cases[] = {
        {u"SELECT A FROM T GROUP BY ?", "DynParamNotAllowed", {"GROUP BY"}},
        {u"SELECT A FROM T GROUP BY A + ?", "DynParamNotAllowed", {"GROUP BY"}},
        {u"SELECT B FROM T GROUP BY A", "NonGroupingColInSelList", {"T.B"}},
        {u"SELECT A, COUNT(*) FROM T", "NonGroupingColInSelList", {"T.A"}},
        {u"SELECT A FROM T HAVING A > 1", "NonGroupingColInSelList", {"T.A"}},
        {u"SELECT A FROM T HAVING 1 = 1", "NonGroupingColInSelList", {"T.A"}},
        {u"SELECT DISTINCT A FROM T ORDER BY B", "OrderByExprNotInSelectDistinct", {}},
        {u"SELECT A FROM T UNION SELECT E FROM U ORDER BY A + 1", "OrderByExprNotInSelectList", {}},
        {u"SELECT A FROM T UNION SELECT E FROM U ORDER BY C", "OrderByExprNotInSelectList", {}},
        {u"SELECT * FROM (SELECT A FROM T ORDER BY A) X", "OrderByInSubQueryWithoutTop", {}},
        {u"SELECT * FROM (SELECT A FROM T UNION SELECT E FROM U ORDER BY 1) X", "OrderByInSubQueryWithoutTop", {}},
        {u"VALUES (1), (2) ORDER BY 2", "OrderByPositionNumberOutOfRange", {}},
        {u"VALUES (1, 2) UNION SELECT A, B FROM T ORDER BY A + 1", "OrderByExprNotInSelectList", {}},
        {u"(WITH W AS (SELECT A FROM T) SELECT A FROM W) UNION SELECT E FROM U ORDER BY Z", "OrderByExprNotInSelectList", {}},
        {u"WITH RECURSIVE R AS (SELECT A FROM T) SELECT * FROM R", "RecursiveWithClauseNotSupported", {}},
        {u"WITH R AS (SELECT A FROM T) SEARCH DEPTH FIRST BY A SET O SELECT * FROM R",
         "SearchOrCycleClauseWithoutRecursive", {}},
        {u"WITH W AS (SELECT 1 X), W AS (SELECT 2 X) SELECT * FROM W", "CteNameNotUniqueWithinWithClause", {"W"}},
        {u"WITH W (X, Y) AS (SELECT 1) SELECT * FROM W", "CorrelationSpecInvalidNumColumns", {"W", "1", "2"}},
        // An element sees only the elements before it.
        {u"WITH W1 AS (SELECT * FROM W2), W2 AS (SELECT A FROM T) SELECT * FROM W1", "TableOrViewNotFound", {}},
        {u"SELECT A, B FROM T UNION SELECT E FROM U", "InvalidNumberColumnsSet", {"UNION"}},
        // EXCEPT and INTERSECT are refused before their operands are read.
        {u"SELECT A FROM T INTERSECT ALL SELECT E, F FROM U", "SetOperationNotSupported", {"INTERSECT ALL"}},
        {u"SELECT A FROM T EXCEPT SELECT E FROM U ORDER BY 1", "SetOperationNotSupported", {"EXCEPT"}},
        {u"SELECT A FROM T UNION ALL SELECT K FROM S INTERSECT SELECT E FROM U", "SetOperationNotSupported",
         {"INTERSECT"}},
        {u"VALUES (1, 2), (3)", "TableValueConstructorRowsInconsistentCardinality", {}},
        {u"SELECT * FROM T X INNER JOIN T Y ON A = 1", "NonUniqueColRef", {"A"}},
        // ON resolves against its own join's two operands only.
        {u"SELECT * FROM S, T INNER JOIN U ON U.E = S.K", "MultiPartColNameNotBound", {"S.K"}},
        {u"SELECT * FROM S, T INNER JOIN U ON E = K", "ColumnNotFound", {"K"}},
        {u"SELECT A, (SELECT MAX(V) FROM S WHERE S.K = T.B) FROM T GROUP BY A", "NonGroupingColInSelList", {"T.B"}},
        {u"SELECT COUNT(*), (SELECT V FROM S WHERE S.K = T.A) FROM T", "NonGroupingColInSelList", {"T.A"}},
        // The block aggregates only after the sub-query named T.A: through
        // HAVING alone, or through an outer aggregate met later.
        {u"SELECT (SELECT V FROM S WHERE S.K = T.A) FROM T HAVING 1 = 1", "NonGroupingColInSelList", {"T.A"}},
        {u"SELECT (SELECT V FROM S WHERE S.K = T.A), (SELECT SUM(T.C) FROM S) FROM T", "NonGroupingColInSelList", {"T.A"}},
        {u"SELECT A FROM T WHERE A IN (SELECT E, F FROM U)", "MultiExprsInSubQuery", {}},
        {u"SELECT (SELECT E, F FROM U) FROM T", "MultiExprsInSubQuery", {}},
        {u"SELECT A FROM T GROUP BY A, (SELECT K FROM S WHERE K = B)", "AggrFnAndSubQueryInGroupBy", {}},
        {u"SELECT A FROM T WHERE COUNT(*) > 1", "AggrFunctionInWhere", {}},
        // A column of a table by its table, an expression by its position
        // and the name the result gives it.
        {u"SELECT A FROM T UNION SELECT 'x' FROM U", "IncompatibleUnionColumnTypes", {"T.A", "1 (EXPR_1)"}},
        {u"SELECT A, 'x' AS L FROM T UNION SELECT A, 3 FROM T", "IncompatibleUnionColumnTypes", {"2 (L)", "2 (EXPR_1)"}},
        // A NULL takes the other side's type: the column that clashes is named.
        {u"SELECT NULL, 'x' UNION ALL SELECT 1, 2", "IncompatibleUnionColumnTypes", {"2 (EXPR_2)", "2 (EXPR_2)"}},
        {u"SELECT A, 'x' FROM T UNION ALL SELECT NULL, 2", "IncompatibleUnionColumnTypes", {"2 (EXPR_1)", "2 (EXPR_2)"}},
        {u"SELECT A FROM T EXCEPT ALL SELECT 'x' FROM U", "SetOperationNotSupported", {"EXCEPT ALL"}},
        {u"SELECT * FROM T INNER JOIN U ON COUNT(*) > 1", "AggrFunctionInOn", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> parameters;
        EXPECT_EQ(c.key, ErrorOf(c.sql, &parameters)) << Narrow(quarn_wstring(c.sql));
        if (!c.parameters.empty())
        {
            EXPECT_EQ(c.parameters, parameters) << Narrow(quarn_wstring(c.sql));
        }
    }
}

// Thousands of nested signs over a value the grouping refuses: the rewrite
// of the select list, of HAVING and of a sub-query's outer references goes
// down to it without recursion and reports it as it would at one level.
TEST_F(QueryBuilderTest, DeepSignsKeepTheGroupingErrorsOnAQuarterMebibyteStack)
{
    // Two such nestings, one inside the other, stay within the parser's depth.
    constexpr int LEVELS = 1200;
    std::u16string open;
    for (int i = 0; i < LEVELS; ++i)
    {
        open += (0 == i % 2) ? u"-(" : u"1 - (-(";
    }
    const std::u16string close(LEVELS + LEVELS / 2, u')');
    auto deep = [&](const std::u16string& in_inner) { return open + in_inner + close; };
    const std::vector<std::pair<std::u16string, std::string>> cases{
        {u"SELECT " + deep(u"B") + u" FROM T GROUP BY A", "T.B"},
        {u"SELECT " + deep(u"A + " + deep(u"B")) + u" FROM T GROUP BY A", "T.B"},
        {u"SELECT A FROM T GROUP BY A HAVING " + deep(u"C") + u" > 1", "T.C"},
        {u"SELECT A, (SELECT MAX(V) FROM S WHERE S.K = " + deep(u"T.B") + u") FROM T GROUP BY A", "T.B"},
    };
    QuarnETreeTest::RunOnSmallStack(
        [&] {
            for (const auto& [sql, column] : cases)
            {
                std::vector<std::string> parameters;
                EXPECT_EQ("NonGroupingColInSelList", ErrorOf(sql.c_str(), &parameters)) << column;
                EXPECT_EQ(std::vector<std::string>{column}, parameters);
            }
            // The grouping column at the bottom, or the whole signed
            // expression as the grouping expression, builds.
            EXPECT_EQ("Project(Aggregate(Table))", ShapeOf((u"SELECT " + deep(u"A") + u" FROM T GROUP BY A").c_str()));
            EXPECT_EQ("Project(Aggregate(Table))",
                      ShapeOf((u"SELECT " + deep(u"A") + u", COUNT(*) FROM T GROUP BY " + deep(u"A")).c_str()));
            m_statements.clear();
        },
        QuarnETreeTest::QUARTER_MEBIBYTE);
}

TEST_F(QueryBuilderTest, UnnamedExpressionsAreNamedPerBlockInOrder)
{
    EXPECT_EQ((std::vector<std::string>{"A", "EXPR_1", "EXPR_2"}), ColumnNames(u"SELECT A, A + 1, B * 2 FROM T"));
    EXPECT_EQ((std::vector<std::string>{"EXPR_1", "X", "EXPR_2"}), ColumnNames(u"SELECT A + 1, B AS X, B * 2 FROM T"));
    // Each query block counts by itself; a bare VALUES list names its
    // columns for the statement.
    EXPECT_EQ((std::vector<std::string>{"EXPR_1", "EXPR_1"}),
              ColumnNames(u"SELECT A + 1, Y.EXPR_1 FROM T, (SELECT E + 1 FROM U) Y"));
    EXPECT_EQ((std::vector<std::string>{"EXPR_1", "EXPR_2"}), ColumnNames(u"VALUES (1, 'a'), (2, 'b')"));
    // A negated column is an expression, not the column: it gets a name of
    // its own instead of an empty one.
    EXPECT_EQ((std::vector<std::string>{"EXPR_1", "A", "X"}), ColumnNames(u"SELECT -A, A, -B AS X FROM T"));
}

// A derived table's column list names its columns for every outer
// reference, also where the inner columns had no names of their own.
TEST_F(QueryBuilderTest, DerivedTableColumnListsNameTheResultColumns)
{
    const struct
    {
        const char16_t* sql;
        std::vector<std::string> names;
    } cases[] = {
        {u"SELECT * FROM (VALUES (1, 'a'), (2, 'b')) V(X, Y)", {"X", "Y"}},
        {u"SELECT V.Y, X FROM (VALUES (1, 'a'), (2, 'b')) AS V (X, Y)", {"Y", "X"}},
        {u"SELECT * FROM (SELECT A + 1, B FROM T) D(P, Q)", {"P", "Q"}},
        {u"SELECT D.Q, P FROM (SELECT A, B FROM T) D(P, Q)", {"Q", "P"}},
        // An alias of the outer select list still wins, and an unnamed outer
        // expression over a renamed column is still named by its block.
        {u"SELECT X AS Z, X + 1 FROM (VALUES (1)) V(X)", {"Z", "EXPR_1"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.names, ColumnNames(c.sql)) << Narrow(quarn_wstring(c.sql));
        AERelationalExpr* query = m_statements.back()->GetChild(0)->GetAsRelationalExpr();
        for (quarn_uint16 i = 0; i < query->GetColumnCount(); ++i)
        {
            EXPECT_FALSE(query->GetColumn(i)->GetColumnMetadata()->m_unnamed) << Narrow(quarn_wstring(c.sql));
        }
    }

    // The list replaces the inner names, and must match the column count.
    std::vector<std::string> parameters;
    EXPECT_EQ("MultiPartColNameNotBound", ErrorOf(u"SELECT V.EXPR_1 FROM (VALUES (1)) V(X)"));
    EXPECT_EQ("MultiPartColNameNotBound", ErrorOf(u"SELECT D.A FROM (SELECT A FROM T) D(P)"));
    EXPECT_EQ("CorrelationSpecInvalidNumColumns", ErrorOf(u"SELECT * FROM (VALUES (1, 2)) V(X)", &parameters));
    EXPECT_EQ((std::vector<std::string>{"V", "2", "1"}), parameters);
}

// Each derived table keeps the names its query was built with (they do not
// change after the build), so that a column of an enclosing level reads one
// level, not every level below it; a column of its query that is replaced
// (as the optimizer replaces them) is read again, not answered from what
// was kept.
TEST_F(QueryBuilderTest, NestedDerivedTablesNameTheirColumnsFromTheLevelBelowUntilAColumnIsReplaced)
{
    const char16_t* sql = u"SELECT * FROM (SELECT * FROM (SELECT * FROM (SELECT A, B, A + 1 FROM T) X0) X1) X2";
    EXPECT_EQ((std::vector<std::string>{"A", "B", "EXPR_1"}), ColumnNames(sql));
    AERelationalExpr* query = m_statements.back()->GetChild(0)->GetAsRelationalExpr();
    for (quarn_uint16 i = 0; i < query->GetColumnCount(); ++i)
    {
        EXPECT_FALSE(query->GetColumn(i)->GetColumnMetadata()->m_unnamed);
    }

    AESubQuery* outermost = nullptr;
    AETreeWalker walker(query);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if ((nullptr != node) && (AE_NT_RX_SUBQUERY == node->GetNodeType()) &&
            (u"X2" == node->GetAsRelationalExpr()->GetAsNamedRelationalExpr()->GetCorrelationName()))
        {
            outermost = node->GetAsRelationalExpr()->GetAsNamedRelationalExpr()->GetAsSubQuery();
        }
    }
    ASSERT_NE(nullptr, outermost);
    ASSERT_EQ(AE_NT_RX_PROJECT, outermost->GetOperand()->GetNodeType());
    AEValueList* list = outermost->GetOperand()->GetAsProject()->GetProjectionList();
    list->ReplaceNode(1, SharedPtr<AEValueExpr>(new AERename(
                             SharedPtr<AEValueExpr>(list->GetChild(1)->GetAsValueExpr()), quarn_wstring(u"Z"))));
    std::vector<std::string> names;
    for (quarn_uint16 i = 0; i < query->GetColumnCount(); ++i)
    {
        quarn_wstring name;
        query->GetColumn(i)->GetName(name);
        names.push_back(Narrow(name));
    }
    EXPECT_EQ((std::vector<std::string>{"A", "Z", "EXPR_1"}), names);
}

// What an application reads as each result column's base table and column
// (and its name): the table's column through aliases, derived tables and
// their column lists and set operations; nothing for a computed value, named
// or not, however many levels hand it on.
TEST_F(QueryBuilderTest, ResultColumnsNameTheColumnReadAsTheirBaseAndNothingForAComputedValue)
{
    const struct
    {
        const char16_t* sql;
        std::vector<std::string> columns;  // base table.base column:name
    } cases[] = {
        {u"SELECT A FROM T", {"T.A:A"}},
        {u"SELECT A AS KK FROM T", {"T.A:KK"}},
        {u"SELECT X.BK FROM (SELECT B.A AS BK FROM T B) X", {"T.A:BK"}},
        {u"SELECT * FROM (SELECT A AS P, E FROM T, U) D", {"T.A:P", "U.E:E"}},
        {u"SELECT D.Q FROM (SELECT A, B FROM T) D(P, Q)", {"T.B:Q"}},
        {u"SELECT A + 1, A + 1 AS KK, -A, 2 AS C FROM T", {".:EXPR_1", ".:KK", ".:EXPR_2", ".:C"}},
        {u"SELECT COUNT(*) AS N, MAX(A), MIN(B) AS M FROM T", {".:N", ".:EXPR_1", ".:M"}},
        {u"SELECT KK FROM (SELECT A + 1 AS KK FROM T) X", {".:KK"}},
        {u"SELECT A, C FROM T GROUP BY A, C ORDER BY C", {"T.A:A", "T.C:C"}},
        {u"SELECT CASE WHEN A > 0 THEN A END AS W, COALESCE(A, B) FROM T", {".:W", ".:EXPR_1"}},
        {u"SELECT A AS KK FROM T UNION SELECT E FROM U", {"T.A:KK"}},
        {u"SELECT A + 1 AS KK FROM T UNION ALL SELECT E FROM U", {".:KK"}},
        // An expression over a column that carries base names stays computed.
        {u"SELECT CASE WHEN X.C > 0 THEN X.C END, MAX(X.C), X.C FROM (SELECT A AS C FROM T UNION ALL SELECT E FROM U) X "
         u"GROUP BY X.C",
         {".:EXPR_1", ".:EXPR_2", "T.A:C"}},
    };
    for (const auto& c : cases)
    {
        AutoPtr<DSI::DSIResultSetColumns> columns =
            AEMetadataUtils::CreateRelationalColumnMetadata(Build(c.sql)->GetAsQueryOperation());
        std::vector<std::string> got;
        for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
        {
            DSI::DSIColumn* column = columns->GetColumn(i);
            quarn_wstring name;
            column->GetName(name);
            got.push_back(Narrow(column->GetBaseTableName()) + "." + Narrow(column->GetBaseColumnName()) + ":" + Narrow(name));
        }
        EXPECT_EQ(c.columns, got) << Narrow(quarn_wstring(c.sql));
    }
}

TEST_F(QueryBuilderTest, AScopeThatMayNotNameExpressionsRefusesTheFirstUnnamedOne)
{
    // As CREATE TABLE AS SELECT without a column list sets it.
    SharedPtr<AEQueryScope> scope = TopScope();
    scope->SetCanNameUnnamedExprs(false);
    PSParseNode* select = Parse(u"SELECT A, B + 1 FROM T");
    ASSERT_EQ(PS_NT_SELECT_STATEMENT, select->GetNonTerminalType());
    std::vector<std::string> parameters;
    EXPECT_EQ("NoColumnNameSpecifiedRelationNameUnknown", KeyOf(
                                                             [&] {
                                                                 AEQuerySpecBuilder builder(scope);
                                                                 builder.Build(select);
                                                             },
                                                             &parameters));
    EXPECT_EQ(std::vector<std::string>{"2"}, parameters);
}

TEST_F(QueryBuilderTest, AGroupedQueryLeavesItsScopeToTheCallerWhetherBuiltOrRefused)
{
    // The grouping and aggregate entries wait in the scope until the
    // aggregation takes them, and their columns hold the scope: neither a
    // built nor a refused query may leave the two holding each other.
    const struct
    {
        const char16_t* sql;
        const char* key;
    } cases[] = {
        {u"SELECT A, COUNT(*) FROM T GROUP BY A", "no error"},
        {u"SELECT A + 1, SUM(C) FROM T GROUP BY A + 1 HAVING SUM(C) > 1", "no error"},
        {u"SELECT B FROM T GROUP BY A", "NonGroupingColInSelList"},
        {u"SELECT A, B + 1 FROM T GROUP BY A, C", "NonGroupingColInSelList"},
        {u"SELECT A, COUNT(*) FROM T", "NonGroupingColInSelList"},
        {u"SELECT A FROM T GROUP BY A HAVING B > 1", "NonGroupingColInSelList"},
        {u"SELECT A FROM T GROUP BY A, (SELECT K FROM S WHERE K = B)", "AggrFnAndSubQueryInGroupBy"},
        {u"SELECT A, (SELECT MAX(V) FROM S WHERE S.K = T.B) FROM T GROUP BY A", "NonGroupingColInSelList"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(quarn_wstring(c.sql)));
        SharedPtr<AEQueryScope> scope = TopScope();
        PSParseNode* select = Parse(c.sql);
        ASSERT_EQ(PS_NT_SELECT_STATEMENT, select->GetNonTerminalType());
        EXPECT_EQ(c.key, KeyOf([&] {
                      AEQuerySpecBuilder builder(scope);
                      builder.Build(select);
                  }));
        EXPECT_EQ(1u, scope->GetRefCount());
    }
}

TEST_F(QueryBuilderTest, SortKeysOutsideTheSelectListAreHiddenColumnsOfTheProjection)
{
    const struct
    {
        const char16_t* sql;
        quarn_uint16 projected;
        quarn_uint16 visible;
        quarn_uint16 sortColumn;
    } cases[] = {
        {u"SELECT A FROM T ORDER BY 1", 1, 1, 0},
        {u"SELECT A AS X FROM T ORDER BY X", 1, 1, 0},
        {u"SELECT A, B FROM T ORDER BY B", 2, 2, 1},
        {u"SELECT A FROM T ORDER BY B", 2, 1, 1},
        {u"SELECT A FROM T ORDER BY A + 1", 2, 1, 1},
        {u"SELECT A, B FROM T ORDER BY C DESC", 3, 2, 2},
        // Found under the alias's rename: nothing appended.
        {u"SELECT A + 1 AS X FROM T ORDER BY A + 1", 1, 1, 0},
        // Grouped: the key is composed with the select list.
        {u"SELECT A FROM T GROUP BY A ORDER BY COUNT(*)", 2, 1, 1},
    };
    for (const auto& c : cases)
    {
        AENode* root = Build(c.sql);
        ASSERT_EQ(AE_NT_SORT, root->GetNodeType()) << Narrow(quarn_wstring(c.sql));
        AESort* sort = static_cast<AESort*>(root->GetAsRelationalExpr());
        EXPECT_EQ(c.visible, sort->GetRestrictedColCount()) << Narrow(quarn_wstring(c.sql));
        ASSERT_EQ(1u, sort->GetSortSpecs().size());
        EXPECT_EQ(c.sortColumn, sort->GetSortSpecs()[0].m_column) << Narrow(quarn_wstring(c.sql));
        AEProject* project = FindFirst(root, AE_NT_RX_PROJECT)->GetAsRelationalExpr()->GetAsProject();
        EXPECT_EQ(c.projected, project->GetProjectionList()->GetChildCount()) << Narrow(quarn_wstring(c.sql));
    }
}

TEST_F(QueryBuilderTest, RowLimitsCarryTheirCountsAndSkips)
{
    AETop* top = Build(u"SELECT TOP 10 A FROM T")->GetAsRelationalExpr()->GetAsTop();
    EXPECT_FALSE(top->IsPercent());
    EXPECT_EQ("10", LiteralOf(top->GetTopValueExpr()));
    EXPECT_EQ(nullptr, top->GetSkipValueExpr());

    top = Build(u"SELECT TOP 50 PERCENT A FROM T")->GetAsRelationalExpr()->GetAsTop();
    EXPECT_TRUE(top->IsPercent());
    EXPECT_EQ("50", LiteralOf(top->GetTopValueExpr()));
    EXPECT_EQ(nullptr, top->GetSkipValueExpr());
    EXPECT_EQ(1, top->GetColumnCount());

        top = Build(u"SELECT A FROM T LIMIT 5")->GetAsRelationalExpr()->GetAsTop();
    EXPECT_FALSE(top->IsPercent());
    EXPECT_EQ("5", LiteralOf(top->GetTopValueExpr()));

    top = Build(u"SELECT A FROM T LIMIT 10, 5")->GetAsRelationalExpr()->GetAsTop();
    EXPECT_EQ("10", LiteralOf(top->GetSkipValueExpr()));
    EXPECT_EQ("5", LiteralOf(top->GetTopValueExpr()));

    AETopNSort* sorted = static_cast<AETopNSort*>(Build(u"SELECT TOP 5 A FROM T ORDER BY B")->GetAsRelationalExpr());
    EXPECT_FALSE(sorted->IsPercent());
    EXPECT_EQ("5", LiteralOf(sorted->GetTopValueExpr().Get()));
    EXPECT_EQ(1, sorted->GetRestrictedColCount());
    ASSERT_EQ(1u, sorted->GetSortSpecs().size());
    EXPECT_EQ(1, sorted->GetSortSpecs()[0].m_column);

    sorted = static_cast<AETopNSort*>(Build(u"SELECT TOP 20 PERCENT A FROM T ORDER BY B")->GetAsRelationalExpr());
    EXPECT_TRUE(sorted->IsPercent());
    EXPECT_EQ("20", LiteralOf(sorted->GetTopValueExpr().Get()));
    EXPECT_EQ(nullptr, sorted->GetSkipValueExpr().Get());

        sorted = static_cast<AETopNSort*>(Build(u"SELECT A FROM T ORDER BY A DESC LIMIT 10, 5")->GetAsRelationalExpr());
    EXPECT_EQ("10", LiteralOf(sorted->GetSkipValueExpr().Get()));
    EXPECT_EQ("5", LiteralOf(sorted->GetTopValueExpr().Get()));
    EXPECT_FALSE(sorted->GetSortSpecs()[0].m_isAscending);
}

TEST_F(QueryBuilderTest, SetOperationsCarryTheirAllFlag)
{
    const struct
    {
        const char16_t* word;
        AENodeType type;
    } cases[] = {
        {u"UNION", AE_NT_RX_UNION}};
    for (const auto& c : cases)
    {
        for (bool all : {false, true})
        {
            const std::u16string sql =
                std::u16string(u"SELECT A FROM T ") + c.word + (all ? u" ALL" : u"") + u" SELECT E FROM U";
            AENode* root = Build(sql.c_str());
            ASSERT_EQ(c.type, root->GetNodeType()) << Narrow(quarn_wstring(sql.c_str()));
            EXPECT_EQ(all, static_cast<AESetOperationExpr*>(root->GetAsRelationalExpr())->IsAll())
                << Narrow(quarn_wstring(sql.c_str()));
        }
    }
}

TEST_F(QueryBuilderTest, WithClausesGetTheirOwnScopeIdentifiers)
{
    AENode* root = Build(u"WITH W AS (SELECT A FROM T) SELECT * FROM W, (WITH V AS (SELECT E FROM U) SELECT E FROM V) X");
    std::vector<AENode*> scopes;
    FindAll(root, AE_NT_RX_COMMONTABLEEXPRSCOPE, scopes);
    ASSERT_EQ(2u, scopes.size());
    const std::string outer = Narrow(scopes[0]->GetLogString());
    const std::string inner = Narrow(scopes[1]->GetLogString());
    EXPECT_NE(outer, inner);
    EXPECT_EQ(0u, outer.rfind("AECommonTableExprScope ", 0));

    // A column list renames the element's columns.
    EXPECT_EQ((std::vector<std::string>{"X", "Y"}), ColumnNames(u"WITH W (X, Y) AS (SELECT A, B FROM T) SELECT * FROM W"));
}

TEST_F(QueryBuilderTest, GroupingCompositionReplacesGroupedExpressionsAndAggregatesByProxies)
{
    // The whole A + B is one grouping expression; SUM(C) a registered aggregate.
    AENode* root = Build(u"SELECT A + B, SUM(C) FROM T GROUP BY A + B");
    AEValueList* list = FindFirst(root, AE_NT_RX_PROJECT)->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
    ASSERT_EQ(2u, list->GetChildCount());
    // Both unnamed: renamed, over proxies.
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, list->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, list->GetChild(1)->GetChild(0)->GetNodeType());
    AEAggregate* aggregate = FindFirst(root, AE_NT_RX_AGGREGATE)->GetAsRelationalExpr()->GetAsAggregate();
    EXPECT_EQ(1u, aggregate->GetGroupingList()->GetChildCount());

    // A + 1 does not match the grouping A: only its left operand becomes a
    // proxy, the literal stays.
    root = Build(u"SELECT A + 1 FROM T GROUP BY A");
    AENode* add = FindFirst(FindFirst(root, AE_NT_RX_PROJECT), AE_NT_VX_ADD);
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, add->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_LITERAL, add->GetChild(1)->GetNodeType());

    // Two uses of one aggregate share its entry.
    root = Build(u"SELECT COUNT(A), COUNT(A) + 1 FROM T");
    aggregate = FindFirst(root, AE_NT_RX_AGGREGATE)->GetAsRelationalExpr()->GetAsAggregate();
    EXPECT_EQ(1u, aggregate->GetAggregateList()->GetChildCount());
    EXPECT_FALSE(aggregate->HasGroupingList());
}

TEST_F(QueryBuilderTest, ArithmeticChainsComposeEveryOperandWholeBeforeItsParts)
{
    // Inside the chain, a grouped operand becomes one proxy; the rest is
    // composed part by part.
    AENode* root = Build(u"SELECT (A + B) * 2 + A FROM T GROUP BY A + B, A");
    AENode* add = FindFirst(FindFirst(root, AE_NT_RX_PROJECT)->GetChild(1), AE_NT_VX_ADD);
    ASSERT_NE(nullptr, add);
    ASSERT_EQ(AE_NT_VX_MULTIPLY, add->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, add->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_LITERAL, add->GetChild(0)->GetChild(1)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, add->GetChild(1)->GetNodeType());

    // A long chain, in the select list and in HAVING: every column becomes
    // a proxy, every comparison of the ANDs is composed.
    std::u16string sql = u"SELECT A";
    std::u16string having;
    for (int i = 1; i < 1000; ++i)
    {
        sql += u" + A";
        having += std::u16string(1 == i ? u"" : u" AND ") + u"A > 0";
    }
    sql += u" FROM T GROUP BY A HAVING " + having;
    root = Build(sql.c_str());
    std::vector<AENode*> columns;
    FindAll(root->GetAsRelationalExpr()->GetAsProject()->GetProjectionList(), AE_NT_VX_COLUMN, columns);
    EXPECT_TRUE(columns.empty());
    std::vector<AENode*> proxies;
    FindAll(root->GetAsRelationalExpr()->GetAsProject()->GetProjectionList(), AE_NT_VX_PROXYCOLUMN, proxies);
    EXPECT_EQ(1000u, proxies.size());
    std::vector<AENode*> comparisons;
    FindAll(root->GetChild(0), AE_NT_BX_COMPARISON, comparisons);
    ASSERT_EQ(999u, comparisons.size());
    for (AENode* comparison : comparisons)
    {
        EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, comparison->GetChild(0)->GetChild(0)->GetNodeType());
    }
}

TEST_F(QueryBuilderTest, CompositionLeavesConstantsAndKeepsAliases)
{
    // Literals, markers and NULL need no grouping.
    AENode* root = Build(u"SELECT 5, ?, NULL FROM T GROUP BY A");
    AEValueList* list = FindFirst(root, AE_NT_RX_PROJECT)->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
    EXPECT_EQ(AE_NT_VX_LITERAL, list->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PARAMETER, list->GetChild(1)->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_NULL, list->GetChild(2)->GetChild(0)->GetNodeType());

    // The alias stays, over the grouping proxy.
    root = Build(u"SELECT A AS X FROM T GROUP BY A");
    list = FindFirst(root, AE_NT_RX_PROJECT)->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
    ASSERT_EQ(AE_NT_VX_RENAME, list->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, list->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ((std::vector<std::string>{"X"}), ColumnNames(u"SELECT A AS X FROM T GROUP BY A"));

    // An aggregate over constants belongs to the block.
    EXPECT_EQ("Project(Aggregate(Table))", ShapeOf(u"SELECT SUM(1) FROM T"));

    // HAVING: an EXISTS is not entered; IN composes only its left value.
    root = Build(u"SELECT A FROM T GROUP BY A HAVING A IN (SELECT E FROM U WHERE F = 1)");
    AENode* in = FindFirst(root, AE_NT_BX_IN);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, in->GetChild(0)->GetChild(0)->GetNodeType());
    AENode* inner = FindFirst(in->GetChild(1), AE_NT_BX_COMPARISON);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(AE_NT_VX_COLUMN, inner->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ("Project(Select(Aggregate(Table), Sub(Project(Select(Table)))))",
              ShapeOf(u"SELECT A FROM T GROUP BY A HAVING EXISTS (SELECT * FROM U WHERE E = 1)"));
}

TEST_F(QueryBuilderTest, SelectListsWiderThanColumnNumbersAreStatementErrors)
{
    auto wide = [](quarn_uint32 in_items, const char16_t* in_tail) {
        std::u16string sql = u"SELECT A";
        for (quarn_uint32 i = 1; i < in_items; ++i)
        {
            sql += u", A";
        }
        return sql + u" FROM T" + in_tail;
    };
    std::vector<std::string> parameters;
    EXPECT_EQ("MaxColumnsInSelectExceeded", ErrorOf(wide(65535, u"").c_str(), &parameters));
    // The figure is the limit an application meets, the widest result.
    EXPECT_EQ(std::vector<std::string>{"32767"}, parameters);
    // 65534 visible columns fit, but not one hidden sort key more.
    EXPECT_EQ("MaxColumnsInSelectExceeded", ErrorOf(wide(65534, u" ORDER BY B").c_str()));
    EXPECT_EQ("no error", ErrorOf(wide(65534, u" ORDER BY A").c_str()));
}

TEST_F(QueryBuilderTest, OuterReferencesToAnAggregatingBlockBecomeItsProxies)
{
    // Inside the select-list sub-query T.A names the outer grouping A.
    AENode* root = Build(u"SELECT A, (SELECT MAX(V) FROM S WHERE S.K = T.A) FROM T GROUP BY A");
    AEValueSubQuery* subQuery = static_cast<AEValueSubQuery*>(FindFirst(root, AE_NT_VX_SUBQUERY));
    ASSERT_NE(nullptr, subQuery);
    AENode* comparison = FindFirst(subQuery, AE_NT_BX_COMPARISON);
    ASSERT_NE(nullptr, comparison);
    EXPECT_EQ(AE_NT_VX_COLUMN, comparison->GetChild(0)->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, comparison->GetChild(1)->GetChild(0)->GetNodeType());

    // SUM(T.C) inside the HAVING sub-query is the outer block's aggregate.
    root = Build(u"SELECT A FROM T GROUP BY A HAVING EXISTS (SELECT * FROM S WHERE S.V > SUM(T.C))");
    AEAggregate* outer = static_cast<AEAggregate*>(root->GetChild(0)->GetChild(0));
    ASSERT_EQ(AE_NT_RX_AGGREGATE, outer->GetNodeType()) << Shape(root);
    std::vector<AENode*> sums;
    FindAll(outer->GetAggregateList(), AE_NT_VX_AGGR_FN, sums);
    EXPECT_EQ(1u, sums.size());
    AENode* inner = FindFirst(FindFirst(root, AE_NT_RX_SUBQUERY), AE_NT_BX_COMPARISON);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, inner->GetChild(1)->GetChild(0)->GetNodeType());

    // An outer sub-expression grouped as a whole becomes one proxy.
    root = Build(u"SELECT A + 1, (SELECT MAX(V) FROM S WHERE S.K = T.A + 1) FROM T GROUP BY A + 1");
    comparison = FindFirst(FindFirst(root, AE_NT_VX_SUBQUERY), AE_NT_BX_COMPARISON);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, comparison->GetChild(1)->GetChild(0)->GetNodeType());

    // A sub-query's HAVING may name the outer grouping; the proxy survives
    // the sub-query's own composition.
    root = Build(u"SELECT A FROM T GROUP BY A HAVING EXISTS (SELECT K FROM S GROUP BY K HAVING T.A IN (1, 2))");
    AENode* in = FindFirst(FindFirst(root, AE_NT_RX_SUBQUERY), AE_NT_BX_IN);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, in->GetChild(0)->GetChild(0)->GetNodeType());

    // In the outer WHERE clause outer references stay plain columns.
    root = Build(u"SELECT A FROM T WHERE EXISTS (SELECT * FROM S WHERE S.K = T.A)");
    comparison = FindFirst(FindFirst(root, AE_NT_RX_SUBQUERY), AE_NT_BX_COMPARISON);
    EXPECT_EQ(AE_NT_VX_COLUMN, comparison->GetChild(1)->GetChild(0)->GetNodeType());
}

TEST_F(QueryBuilderTest, SubQueriesOfConditionsAndValuesReportTheirCorrelation)
{
    const struct
    {
        const char16_t* sql;
        AENodeType node;
        bool correlated;
    } cases[] = {
        {u"SELECT A FROM T WHERE EXISTS (SELECT * FROM U WHERE E = A)", AE_NT_RX_SUBQUERY, true},
        {u"SELECT A FROM T WHERE EXISTS (SELECT * FROM U WHERE E = 1)", AE_NT_RX_SUBQUERY, false},
        {u"SELECT A FROM T WHERE A IN (SELECT E FROM U WHERE F = B)", AE_NT_RX_SUBQUERY, true},
        {u"SELECT A FROM T WHERE A = ANY (SELECT E FROM U)", AE_NT_RX_SUBQUERY, false},
        {u"SELECT A FROM T WHERE A > ALL (SELECT E FROM U WHERE F = T.B)", AE_NT_RX_SUBQUERY, true},
        {u"SELECT A FROM T WHERE A = (SELECT MAX(E) FROM U)", AE_NT_VX_SUBQUERY, false},
        {u"SELECT (SELECT MAX(E) FROM U WHERE F = A) FROM T", AE_NT_VX_SUBQUERY, true},
        // Through a derived table in the sub-query, two scopes down.
        {u"SELECT A FROM T WHERE EXISTS (SELECT * FROM (SELECT E FROM U WHERE F = A) X)", AE_NT_RX_SUBQUERY, true},
        // A join's ON condition inside a sub-query may name the outer block.
        {u"SELECT K FROM S WHERE EXISTS (SELECT * FROM T INNER JOIN U ON A = S.K)", AE_NT_RX_SUBQUERY, true},
    };
    for (const auto& c : cases)
    {
        AENode* found = FindFirst(Build(c.sql), c.node);
        ASSERT_NE(nullptr, found) << Narrow(quarn_wstring(c.sql));
        const bool correlated = (AE_NT_RX_SUBQUERY == c.node) ? static_cast<AESubQuery*>(found)->IsCorrelated()
                                                              : static_cast<AEValueSubQuery*>(found)->IsCorrelated();
        EXPECT_EQ(c.correlated, correlated) << Narrow(quarn_wstring(c.sql));
    }
    // A correlated operand makes its set operation correlated.
    AENode* root = Build(u"SELECT A FROM T WHERE EXISTS (SELECT E FROM U UNION SELECT K FROM S WHERE K = A)");
    EXPECT_TRUE(static_cast<AESubQuery*>(FindFirst(root, AE_NT_RX_SUBQUERY))->IsCorrelated());
}

TEST_F(QueryBuilderTest, JoinsBuildLeftDeepWithTheirTypesAndOuterJoinFlags)
{
    const struct
    {
        const char16_t* sql;
        AEJoinType type;
        bool outer;
    } cases[] = {
        {u"SELECT * FROM T INNER JOIN U ON A = E", AE_INNER_JOIN, false},
        {u"SELECT * FROM T LEFT OUTER JOIN U ON A = E", AE_LEFT_OUTER_JOIN, true},
        {u"SELECT * FROM T RIGHT OUTER JOIN U ON A = E", AE_RIGHT_OUTER_JOIN, true},
        {u"SELECT * FROM T FULL OUTER JOIN U ON A = E", AE_FULL_OUTER_JOIN, true},
        {u"SELECT * FROM {oj T LEFT OUTER JOIN U ON A = E}", AE_LEFT_OUTER_JOIN, true},
    };
    for (const auto& c : cases)
    {
        AEJoin* join = FindFirst(Build(c.sql), AE_NT_RX_JOIN)->GetAsRelationalExpr()->GetAsJoin();
        EXPECT_EQ(c.type, join->GetJoinType()) << Narrow(quarn_wstring(c.sql));
        EXPECT_EQ(c.outer, join->GetChild(0)->GetAsRelationalExpr()->IsOuterJoinOperand()) << Narrow(quarn_wstring(c.sql));
        EXPECT_EQ(c.outer, join->GetChild(1)->GetAsRelationalExpr()->IsOuterJoinOperand()) << Narrow(quarn_wstring(c.sql));
        EXPECT_NE(nullptr, join->GetJoinCond());
    }
    AENode* cross = FindFirst(Build(u"SELECT * FROM T CROSS JOIN U"), AE_NT_RX_CROSSJOIN);
    ASSERT_NE(nullptr, cross);
    EXPECT_FALSE(cross->GetChild(0)->GetAsRelationalExpr()->IsOuterJoinOperand());

    // Nested: the inner join's left operand is the outer join, not flagged
    // itself, over flagged tables; each ON sees its own join.
    AENode* root = Build(u"SELECT * FROM T LEFT OUTER JOIN U ON A = E INNER JOIN S ON K = E");
    EXPECT_EQ("Project(Join(Join(Table, Table), Table))", Shape(root));
    AEJoin* inner = FindFirst(root, AE_NT_RX_JOIN)->GetAsRelationalExpr()->GetAsJoin();
    EXPECT_EQ(AE_INNER_JOIN, inner->GetJoinType());
    AERelationalExpr* left = inner->GetChild(0)->GetAsRelationalExpr();
    EXPECT_FALSE(left->IsOuterJoinOperand());
    EXPECT_TRUE(left->GetChild(0)->GetAsRelationalExpr()->IsOuterJoinOperand());
    EXPECT_FALSE(inner->GetChild(1)->GetAsRelationalExpr()->IsOuterJoinOperand());
}

TEST_F(QueryBuilderTest, MalformedShapesAreInvalidParseTreesAndMissingScopesInvalidArguments)
{
    // A node of the kind with the given number of children, each the null
    // node; the tree is destroyed with the test.
    std::vector<std::unique_ptr<PSNonTerminalParseNode, void (*)(PSNonTerminalParseNode*)>> trees;
    auto shape = [&](PSNonTerminalType in_kind, quarn_uint32 in_children) {
        trees.emplace_back(new PSNonTerminalParseNode(in_kind), [](PSNonTerminalParseNode* in_root) {
            PSParseNode::DestroyTree(AutoPtr<PSParseNode>(in_root));
        });
        for (quarn_uint32 i = 0; i < in_children; ++i)
        {
            trees.back()->AddChild(new PSNullParseNode());
        }
        return trees.back().get();
    };
    SharedPtr<AEQueryScope> scope = TopScope();
    const struct
    {
        PSNonTerminalType kind;
        quarn_uint32 children;
    } joins[] = {
        {PS_NT_CROSS_JOIN, 1}, {PS_NT_CROSS_JOIN, 2}, {PS_NT_INNER_JOIN, 2}, {PS_NT_LEFT_OUTER_JOIN, 3},
        {PS_NT_OUTER_JOIN_VT, 0}, {PS_NT_OUTER_JOIN_VT, 1}, {PS_NT_TABLE_NAME, 2},
    };
    for (const auto& c : joins)
    {
        AEJoinedTableBuilder builder(scope);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(shape(c.kind, c.children)); })) << c.kind;
    }
    for (PSNonTerminalType kind : {PS_NT_QUERY_SPEC_WITH_WITH_CLAUSE, PS_NT_SORTED_SELECT_STATEMENT, PS_NT_SELECT_STATEMENT,
                                   PS_NT_WHERE_CLAUSE})
    {
        AERelationalExprBuilder builder(scope, true);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(shape(kind, 2)); })) << kind;
    }
    {
        AESetOperationBuilder builder(scope, true);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(shape(PS_NT_UNION, 2)); }));
        AETableRefListBuilder list(scope);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { list.Build(shape(PS_NT_TABLE_REFERENCE_LIST, 0)); }));
        AETableConstructorListBuilder rows(scope);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { rows.Build(shape(PS_NT_TABLE_VALUE_LIST, 0)); }));
    }
    EXPECT_EQ("InvalidArgument", KeyOf([] { AETableRefListBuilder builder{SharedPtr<AEQueryScope>()}; }));
    EXPECT_EQ("InvalidArgument", KeyOf([] { AETableConstructorListBuilder builder{SharedPtr<AEQueryScope>()}; }));
}
}
