// The two refusals of a text in the fallback mode: the engine's first and
// the node's after it, unless the node could not be reached at all.
#include "DataEngine/COFallbackRefusal.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using namespace Quarn;

    std::string KeyOf(const Support::ErrorException& in_error)
    {
        return in_error.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
    }
}

TEST(COFallbackRefusalTest, TheEngineFirstUnlessTheNodeWasNotReached)
{
    const Support::ErrorException engine(Support::DIAG_COLUMN_NOT_FOUND, 4, Support::quarn_wstring(u"ColumnNotFound"));
    struct Case
    {
        Support::ErrorException m_node;
        bool m_nodeFirst;
    };
    const Case cases[] = {
        // The node's judgement of the text, whatever state it comes with.
        {Support::ErrorException(Support::DIAG_GENERAL_ERROR, 101, Support::quarn_wstring(u"Node")), false},
        {Support::ErrorException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, 101, Support::quarn_wstring(u"Node")),
         false},
        {Support::ErrorException(Support::SQLState("42S02"), 101, Support::quarn_wstring(u"Node")), false},
        // The node not reached: the text may have been CQL after all.
        {Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, 101, Support::quarn_wstring(u"Node")), true},
        {Support::ErrorException(Support::DIAG_TIMEOUT_EXPIRED, 101, Support::quarn_wstring(u"Node")), true},
        {Support::ErrorException(Support::SQLState("08001"), 101, Support::quarn_wstring(u"Node")), true},
        {Support::ErrorException(Support::SQLState("HY008"), 101, Support::quarn_wstring(u"Node")), true},
    };
    for (const Case& c : cases)
    {
        const Support::ErrorException both = ZizedovirIROZ::BothRefusals(engine, c.m_node);
        ASSERT_EQ(1u, both.GetFollowingRecords().size());
        const std::string first = KeyOf(both);
        const std::string second = KeyOf(both.GetFollowingRecords()[0]);
        EXPECT_EQ(c.m_nodeFirst ? "Node" : "ColumnNotFound", first);
        EXPECT_EQ(c.m_nodeFirst ? "ColumnNotFound" : "Node", second);
        EXPECT_EQ(c.m_nodeFirst, ZizedovirIROZ::IsRequestFailure(c.m_node));
        // The first record keeps its own state.
        EXPECT_EQ(c.m_nodeFirst ? c.m_node.GetDiagState() : Support::DIAG_COLUMN_NOT_FOUND, both.GetDiagState());
    }
}
