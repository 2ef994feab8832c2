// The two refusals of a text in the fallback mode: the engine's first and
// the node's after it, unless the node could not be reached at all.
#include "Core/Client/ClientErrors.h"
#include "Core/DSI/COError.h"
#include "DataEngine/COFallbackRefusal.h"

#include "cass.h"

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

// Mode 2 sends a refused text as CQL only when the engine's refusal was of
// the text: a cause beside it would come back with CQL's refusal added (its
// markers, its SQL words), which names a fault the statement did not have.
TEST(COFallbackRefusalTest, OnlyARefusalOfTheTextFallsBackToCql)
{
    using ZizedovirIROZ::ClientError;
    const auto driver = [](Support::DiagState in_state, const char16_t* in_key)
    { return Support::ErrorException(in_state, ZizedovirIROZ::CO_MESSAGE_COMPONENT, Support::quarn_wstring(in_key)); };
    struct Case
    {
        const char* m_what;
        Support::ErrorException m_refusal;
        bool m_beside;
    };
    const Case cases[] = {
        // The engine's own judgement of the text.
        {"a syntax error", Support::ErrorException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, 4,
                                                   Support::quarn_wstring(u"SyntaxError")), false},
        {"a table not in an agreed schema", Support::ErrorException(Support::DIAG_TABLE_NOT_FOUND, 4,
                                                                    Support::quarn_wstring(u"TableNotFound")), false},
        {"a driver refusal of the text", driver(Support::DIAG_GENERAL_ERROR, u"COCounterChangeError"), false},
        // The node's refusal of the CQL the engine built is the text's too.
        {"the node's syntax refusal", ClientError("COPrepareFailed", CASS_ERROR_SERVER_SYNTAX_ERROR, u"no"), false},
        {"the node's invalid query", ClientError("COExecutionFailed", CASS_ERROR_SERVER_INVALID_QUERY, u"no"), false},
        // Causes beside the text.
        {"a schema read not in agreement",
         Support::ErrorException(Support::DIAG_GENERAL_ERROR, ZizedovirIROZ::CO_MESSAGE_COMPONENT,
                                 Support::quarn_wstring(u"COSchemaUnreadForTable"),
                                 {Support::quarn_wstring(u"38"), Support::quarn_wstring(u"not agreed"),
                                  Support::quarn_wstring(u"the schema was not read in agreement")}),
         true},
        {"a schema read the node refused", ClientError("COSchemaUnreadForTable", CASS_ERROR_SERVER_SERVER_ERROR, u"x"),
         true},
        {"a schema read without a node", ClientError("COSchemaUnreadForTable", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, u"x"),
         true},
        {"a table made again", ClientError("COExecutionFailed", CASS_ERROR_LIB_TABLE_CHANGED, u"x"), true},
        {"a statement the node forgot", ClientError("COExecutionFailed", CASS_ERROR_SERVER_UNPREPARED, u"x"), true},
        {"the node's failure", ClientError("COExecutionFailed", CASS_ERROR_SERVER_SERVER_ERROR, u"x"), true},
        {"a write failure", ClientError("COExecutionFailed", CASS_ERROR_SERVER_WRITE_FAILURE, u"x"), true},
        {"a time-out", ClientError("COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT, u"x"), true},
        {"a lost link", ClientError("COPrepareFailed", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, u"x"), true},
        {"a session of another process", ZizedovirIROZ::SessionOfOtherProcessError(), true},
        {"no session", driver(Support::DIAG_GENERAL_ERROR, u"CONoSessionFound"), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_beside, ZizedovirIROZ::IsFailureBesideTheText(c.m_refusal)) << c.m_what;
    }
}
