// The scope guard that closes an open relation on every way out of a scope.
#include "ETPredicateTestSupport.h"

#include <stdexcept>

namespace QuarnETreeTest
{
namespace
{
    TEST(ETRelationalCloserTest, ClosesOnLeavingTheScopeAlsoByAnException)
    {
        ScriptedRows rows;
        rows.Open(ETRelationalExpr::Context());
        {
            ETRelationalExpr::Closer closer(rows);
            EXPECT_EQ(0, rows.m_closes);
        }
        EXPECT_EQ(1, rows.m_closes);
        EXPECT_FALSE(rows.IsOpen());

        rows.Open(ETRelationalExpr::Context());
        EXPECT_THROW(
            {
                ETRelationalExpr::Closer closer(rows);
                throw std::runtime_error("statement failed");
            },
            std::runtime_error);
        EXPECT_EQ(2, rows.m_closes);
    }

    TEST(ETRelationalCloserTest, AFailingCloseNeitherEndsTheProcessNorHidesTheFirstError)
    {
        ScriptedRows rows;
        rows.m_closeFails = true;
        rows.Open(ETRelationalExpr::Context());
        EXPECT_THROW({ ETRelationalExpr::Closer closer(rows); }, std::runtime_error);

        // While the statement's own error unwinds, that error is the one that arrives.
        rows.Open(ETRelationalExpr::Context());
        try
        {
            ETRelationalExpr::Closer closer(rows);
            throw std::logic_error("statement failed");
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ("statement failed", e.what());
        }
        EXPECT_EQ(2, rows.m_closes);
    }
}
}
