// GROUP BY and ORDER BY lists: positions, names, aliases and expressions,
// with the errors of each.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEGroupListBuilder.h"
#include "SQLEngine/AEBuilder/AESelectListBuilder.h"
#include "SQLEngine/AEBuilder/AESortSpecListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

namespace GroupAndSortTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    PSParseNode* Find(PSParseNode* in_node, PSNonTerminalType in_type)
    {
        if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
        {
            return nullptr;
        }
        if (in_type == in_node->GetNonTerminalType())
        {
            return in_node;
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (PSParseNode* found = Find(in_node->GetChild(i), in_type))
            {
                return found;
            }
        }
        return nullptr;
    }

    class GroupAndSortTest : public BuilderFixture
    {
    protected:
        void SetUp() override { Engine().AddTable(u"T", {u"A", u"B", u"C"}); }

        SharedPtr<AEQueryScope> ScopeOver(PSParseNode* in_statement, DSIExtSqlDataEngine* in_engine = nullptr)
        {
            SharedPtr<AEQueryScope> scope =
                (nullptr == in_engine) ? TopScope() : AEQueryScope::MakeTopLevelScope(in_engine);
            AETableRefBuilder tables(scope);
            m_tables.push_back(tables.Build(Find(in_statement, PS_NT_TABLE_REFERENCE)));
            return scope;
        }

        /// The grouping list of the statement: its size and the position map,
        /// as "n:i->p ...", or the error key.
        std::string Group(const char16_t* in_sql, DSIExtSqlDataEngine* in_engine = nullptr)
        {
            std::string text;
            SharedPtr<AEQueryScope> scope;
            const std::string key = KeyOf([&] {
                PSParseNode* statement = Parse(in_sql);
                scope = ScopeOver(statement, in_engine);
                scope->SetCurrentClause(AE_QS_GROUP_BY);
                AEGroupListBuilder builder(scope, Find(statement, PS_NT_SELECT_LIST));
                AutoPtr<AEValueList> list = builder.Build(Find(statement, PS_NT_GROUPBY_EXPRESSION_LIST));
                text = std::to_string(list->GetChildCount());
                for (const auto& entry : builder.GetPositionMap())
                {
                    text += " " + std::to_string(entry.first) + "->" + std::to_string(entry.second);
                }
                m_lastGroup = std::move(list);
            });
            // The builder leaves each grouping expression in the scope's
            // aggregation list, where the query specification would take it
            // (or drop it when the query is refused). Nothing takes it here,
            // and its columns hold the scope: drop it as the specification
            // does, or scope and list keep each other alive.
            if (!scope.IsNull())
            {
                scope->DropAggrList();
            }
            return ("no error" == key) ? text : key;
        }

        /// The sort keys of the statement as "column/A|D ...", or
        /// the error key; the keys stay in m_keys.
        std::string Sort(const char16_t* in_sql)
        {
            std::string text;
            const std::string key = KeyOf([&] {
                PSParseNode* statement = Parse(in_sql);
                SharedPtr<AEQueryScope> scope = ScopeOver(statement);
                scope->SetCurrentClause(AE_QS_SELECT_LIST);
                AESelectListBuilder select(scope);
                m_selectList = select.Build(Find(statement, PS_NT_SELECT_LIST));
                scope->SetCurrentClause(AE_QS_ORDER_BY);
                AESortSpecListBuilder builder(scope, m_selectList.Get());
                m_keys = builder.Build(Find(statement, PS_NT_SORT_SPECIFICATION_LIST));
                AutoPtr<std::vector<AESortSpec>> specs = builder.TakeSortSpecs();
                for (const AESortSpec& spec : *specs)
                {
                    text += (text.empty() ? "" : " ") + std::to_string(spec.m_column) + (spec.m_isAscending ? "/A" : "/D");
                }
                EXPECT_EQ("InvalidOperation", KeyOf([&] { builder.TakeSortSpecs(); }));
            });
            return ("no error" == key) ? text : key;
        }

        std::vector<AutoPtr<AERelationalExpr>> m_tables;
        AutoPtr<AEValueList> m_lastGroup;
        AutoPtr<AEValueList> m_selectList;
        AutoPtr<AEValueList> m_keys;
    };

    TEST_F(GroupAndSortTest, GroupByPositionsNamesAndTheirErrors)
    {
        EXPECT_EQ("1 0->1", Group(u"SELECT A, B + 1 FROM T GROUP BY 2"));
        // The position is rebuilt in GROUP BY: a fresh B + 1 under the proxy.
        AEProxyColumn* proxy = static_cast<AEProxyColumn*>(m_lastGroup->GetChild(0));
        EXPECT_EQ(AE_NT_VX_ADD, proxy->GetRefExpr()->GetNodeType());

        EXPECT_EQ("2", Group(u"SELECT A, B FROM T GROUP BY A, B"));
        EXPECT_EQ("1", Group(u"SELECT A FROM T GROUP BY A, A"));
        EXPECT_EQ("2 1->0", Group(u"SELECT A, B FROM T GROUP BY B, 1"));
        // A constant reads no column and is a key of its own.
        EXPECT_EQ("2", Group(u"SELECT A FROM T GROUP BY A, 'x'"));
        EXPECT_EQ("2", Group(u"SELECT A FROM T GROUP BY 1 + 0, A"));
        const struct
        {
            const char16_t* m_sql;
            const char* m_key;
        } errors[] = {
            {u"SELECT A, B + 1 FROM T GROUP BY 3", "GroupByPositionNumberOutOfRange"},
            {u"SELECT A FROM T GROUP BY 0", "GroupByPositionNumberOutOfRange"},
            {u"SELECT A FROM T GROUP BY 70000", "GroupByPositionNumberOutOfRange"},
            {u"SELECT A, * FROM T GROUP BY 1", "GroupByPositionNumberWithStar"},
            {u"SELECT A FROM T GROUP BY COUNT(*)", "AggrFnAndSubQueryInGroupBy"},
            {u"SELECT A AS X FROM T GROUP BY X", "ColumnNotFound"},
            {u"SELECT A + ? FROM T GROUP BY 1", "DynParamNotAllowed"},
        };
        for (const auto& e : errors)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(e.m_sql)));
            EXPECT_EQ(e.m_key, Group(e.m_sql));
        }
    }

    TEST_F(GroupAndSortTest, DuplicatesStayApartWhenCoalescingIsOff)
    {
        TableEngine engine(&m_statement);
        engine.m_tables = Engine().m_tables;
        engine.SetProperty(DSIEXT_DATAENGINE_QUERY_SCOPE, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
        EXPECT_EQ("2", Group(u"SELECT A FROM T GROUP BY A, A", &engine));
    }

    TEST_F(GroupAndSortTest, OrderByPositionsNamesAliasesAndExpressions)
    {
        EXPECT_EQ("0/A 1/D 0/A", Sort(u"SELECT A, B FROM T ORDER BY 1, 2 DESC, A ASC"));
        // An alias names its item; the key becomes the position literal.
        EXPECT_EQ("1/A", Sort(u"SELECT A, B + 1 AS X FROM T ORDER BY X"));
        ASSERT_EQ(AE_NT_VX_LITERAL, m_keys->GetChild(0)->GetNodeType());
        EXPECT_EQ("2", Narrow(static_cast<AELiteral*>(m_keys->GetChild(0))->GetLiteralValue()));
        // A qualified key does not match an alias, and C is no item at all.
        EXPECT_EQ("MultiPartColNameNotBound", Sort(u"SELECT A, B + 1 AS X FROM T ORDER BY T.X"));
        EXPECT_EQ("65535/A", Sort(u"SELECT A FROM T ORDER BY C"));
        EXPECT_EQ("65535/D", Sort(u"SELECT A FROM T ORDER BY B + 1 DESC"));
        EXPECT_EQ("0/A", Sort(u"SELECT A, A FROM T ORDER BY A"));
        EXPECT_EQ("NonUniqueColRef", Sort(u"SELECT A, B AS A FROM T ORDER BY A"));
        EXPECT_EQ("InvalidOrderByExpression", Sort(u"SELECT A FROM T ORDER BY 1.5"));
        EXPECT_EQ("OrderByPositionNumberOutOfRange", Sort(u"SELECT A FROM T ORDER BY 0"));
        EXPECT_EQ("OrderByPositionNumberOutOfRange", Sort(u"SELECT A FROM T ORDER BY 2"));
        EXPECT_EQ("DynParamNotAllowed", Sort(u"SELECT A FROM T ORDER BY ?"));
        EXPECT_EQ("DynParamNotAllowed", Sort(u"SELECT A FROM T ORDER BY A + ?"));
    }
}
