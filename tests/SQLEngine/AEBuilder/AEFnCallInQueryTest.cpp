// Function calls and CASE forms inside whole queries: in the select list of
// grouped blocks, with custom aggregates of the engine, and the markers the
// CASE rewrites repeat.
#include "AEScalarFnTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"

namespace FnCallInQueryTests
{
    using namespace ScalarFnTestSupport;

    /// Every node of the kind in pre-order.
    void FindAll(AENode* in_node, AENodeType in_type, std::vector<AENode*>& io_found)
    {
        if (in_type == in_node->GetNodeType())
        {
            io_found.push_back(in_node);
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            // Child slots may be null, so each is tested before the descent. Matches are appended
            // and io_found is never cleared, so a caller wanting a fresh count passes an empty
            // vector.
            if (AENode* child = in_node->GetChild(i))
            {
                FindAll(child, in_type, io_found);
            }
        }
    }

    class FnCallInQueryTest : public FnBuilderFixture
    {
    protected:
        AENode* Build(const char16_t* in_sql)
        {
            AEStatementBuilder builder(&Engine());
            m_statements.push_back(builder.Build(Parse(in_sql)));
            // The returned node is borrowed from the statement kept in m_statements. Without that
            // member the tree would die with this call and Count would walk freed nodes.
            return m_statements.back()->GetChild(0);
        }

        size_t Count(const char16_t* in_sql, AENodeType in_type)
        {
            std::vector<AENode*> found;
            FindAll(Build(in_sql), in_type, found);
            return found.size();
        }

        std::string ErrorOf(const char16_t* in_sql)
        {
            std::vector<std::string> parameters;
            // A build that succeeds gives "no error". A refused one gives its key followed by each
            // parameter after a bar, as in "NonGroupingColInSelList|S.BI".
            std::string text = KeyOf([&] { Build(in_sql); }, &parameters);
            for (const std::string& parameter : parameters)
            {
                text += "|" + parameter;
            }
            return text;
        }

        std::vector<AutoPtr<AEStatement>> m_statements;
    };

    TEST_F(FnCallInQueryTest, CallsAndCaseFormsBuildInEveryClause)
    {
        // ABS, UPPER and LENGTH make the three; the position in ORDER BY adds no further call
        // node.
        EXPECT_EQ(3u, Count(u"SELECT ABS(I), UPPER(V10) FROM S WHERE LENGTH(V10) > 2 ORDER BY 1", AE_NT_VX_SCALAR_FN));
        EXPECT_EQ(1u, Count(u"SELECT CASE WHEN I > 1 THEN V10 ELSE V5 END FROM S GROUP BY I, V10, V5",
                            AE_NT_VX_SEARCHEDCASE));
        // COALESCE has no node type of its own here: it is found as a searched CASE.
        EXPECT_EQ(1u, Count(u"SELECT COALESCE(SUM(I), 0) FROM S", AE_NT_VX_SEARCHEDCASE));
    }

    TEST_F(FnCallInQueryTest, GroupingRulesReachIntoCallsAndCaseForms)
    {
        EXPECT_EQ("NonGroupingColInSelList|S.BI", ErrorOf(u"SELECT ABS(BI) FROM S GROUP BY I"));
        EXPECT_EQ("NonGroupingColInSelList|S.V10", ErrorOf(u"SELECT IF(I > 1, V10, V5) FROM S GROUP BY I, V5"));
        EXPECT_EQ("no error", ErrorOf(u"SELECT ABS(I) + 1 FROM S GROUP BY I"));
        EXPECT_EQ("no error", ErrorOf(u"SELECT NULLIF(MAX(I), 0) FROM S"));
        EXPECT_EQ("AggrFunctionInWhere", ErrorOf(u"SELECT I FROM S WHERE COALESCE(SUM(I), 0) > 1"));
    }

    TEST_F(FnCallInQueryTest, CustomAggregatesGroupTheirBlock)
    {
        EXPECT_EQ(1u, Count(u"SELECT MYAGG(DISTINCT I) FROM S", AE_NT_RX_AGGREGATE));
        // There is no GROUP BY here: the custom aggregate alone makes the block a grouped one,
        // which is why the bare V10 is refused.
        EXPECT_EQ("NonGroupingColInSelList|S.V10", ErrorOf(u"SELECT V10, MYAGG(I) FROM S"));
        EXPECT_EQ("no error", ErrorOf(u"SELECT V10, MYAGG(I) FROM S GROUP BY V10"));
    }

    TEST_F(FnCallInQueryTest, MarkersRepeatedByARewriteCountOnce)
    {
        // NULLIF(a, b) and COALESCE(a, b) each use their first operand twice once written as CASE.
        // Counting every copy would give five markers here instead of the three in the text.
        Build(u"SELECT NULLIF(?, 1), COALESCE(?, I) FROM S WHERE I = ?");
        EXPECT_EQ(3u, Context()->GetNonDefaultParameters().size());
    }
}
