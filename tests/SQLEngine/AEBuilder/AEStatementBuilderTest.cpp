// The builder frame and the dispatch of statement nodes by kind.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

using namespace QuarnAEBuilderTest;
namespace StatementBuilderTests
{
}
using namespace StatementBuilderTests;

namespace StatementBuilderTests
{
    // Runs the statement builder against the fixture's engine and reduces each outcome to the key
    // text KeyOf returns, so a test compares strings instead of catching exceptions.
    class StatementBuilderTest : public BuilderFixture
    {
    protected:
        std::string BuildKey(const char16_t* in_sql)
        {
            PSParseNode* statement = Parse(in_sql);
            return KeyOf([&] {
                AEStatementBuilder builder(&Engine());
                builder.Build(statement);
            });
        }

        /// Builds a bare statement node of the kind.
        std::string BuildKindKey(PSNonTerminalType in_kind, std::vector<std::string>* out_parameters = nullptr)
        {
            // The node gets no children, so the key can rest only on the kind and on the settings
            // of the engine and its connection. It lives on the stack, which is enough because
            // KeyOf finishes the build before returning.
            PSNonTerminalParseNode node(in_kind);
            return KeyOf(
                [&] {
                    AEStatementBuilder builder(&Engine());
                    builder.Build(&node);
                },
                out_parameters);
        }
    };

    /// Builds a value node per identifier, named after it.
    class NameBuilder : public AEBuilderBaseT<AEValueExpr, SharedPtr<AEValueExpr>>
    {
    public:
        // The base accepts an empty scope here. That suits this builder, whose one visit method
        // never reads the scope.
        NameBuilder() : AEBuilderBaseT(SharedPtr<AEQueryScope>()) {}

        // Only identifiers are handled. Other nodes fall to the base class, which is why the null
        // node at the end of the last test gives InvalidParseTree.
        void VisitIdentifierParseNode(PSIdentifierParseNode& in_node) override
        {
            // The concrete type is kept until the name is set. After that m_nodePtr owns the
            // value, and Build takes its result from there.
            auto* value = new QuarnAETreeTest::TestValue();
            value->Description().m_name = in_node.ToString();
            m_nodePtr = SharedPtr<AEValueExpr>(value);
        }
    };
}

TEST_F(StatementBuilderTest, StatementsTheEngineRefusesEndInTheirErrors)
{
    // A writable connection; the builder refuses each kind whatever text
    // made it.
    SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
    // Both settings have to allow writing, since either one alone is enough to make the builder
    // answer with the read-only error.
    SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
    for (PSNonTerminalType kind : {PS_NT_ALTER_TABLE_STATEMENT, PS_NT_CREATE_VIEW_STATEMENT, PS_NT_DROP_VIEW_STATEMENT,
                                   PS_NT_GRANT_STATEMENT, PS_NT_REVOKE_STATEMENT})
    {
        EXPECT_EQ("StatementNotSupported", BuildKindKey(kind)) << kind;
    }
    // A bare SET node is not refused as unsupported. It fails as a malformed tree, so these two
    // kinds take another path than the five above.
    EXPECT_EQ("InvalidParseTree", BuildKindKey(PS_NT_SET_SCHEMA));
    EXPECT_EQ("InvalidParseTree", BuildKindKey(PS_NT_SET_CATALOG));
}

TEST_F(StatementBuilderTest, AReadOnlyConnectionRefusesTheUnsupportedWritingStatementsFirst)
{
    SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(1));
    std::vector<std::string> parameters;
    // The same bare node gives StatementNotSupported on a writable connection, so the read-only
    // check must run before the refusal by kind. The one parameter is the statement's name in
    // words.
    EXPECT_EQ("InvalidOpDriverReadOnly", BuildKindKey(PS_NT_DROP_VIEW_STATEMENT, &parameters));
    EXPECT_EQ(std::vector<std::string>{"DROP VIEW"}, parameters);
    EXPECT_EQ("InvalidOpDriverReadOnly", BuildKindKey(PS_NT_GRANT_STATEMENT, &parameters));
    EXPECT_EQ(std::vector<std::string>{"GRANT"}, parameters);
    EXPECT_EQ("InvalidParseTree", BuildKindKey(PS_NT_SET_SCHEMA)) << "not a writing statement";
}

TEST_F(StatementBuilderTest, ADataSourceMarkedReadOnlyRefusesThemAsWell)
{
    // The access mode alone would permit writing here, so the refusal can come only from the data
    // source's mark.
    SetConnection(DSI::DSI_CONN_ACCESS_MODE, AttributeData::MakeNewUInt32AttributeData(0));
    SetConnection(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"Y")));
    EXPECT_EQ("InvalidOpDriverReadOnly", BuildKindKey(PS_NT_ALTER_TABLE_STATEMENT));
}

TEST_F(StatementBuilderTest, TheFrameRefusesNullArgumentsAndNodesItDoesNotTake)
{
    // The constructor itself throws, before there is a Build call.
    EXPECT_EQ("InvalidArgument", KeyOf([] { AEStatementBuilder builder(nullptr); }));
    EXPECT_EQ("InvalidArgument", KeyOf([&] {
                  AEStatementBuilder builder(&Engine());
                  builder.Build(nullptr);
              }));
    PSIdentifierParseNode identifier(quarn_wstring(u"x"), false);
    EXPECT_EQ("InvalidParseTree", KeyOf([&] {
                  AEStatementBuilder builder(&Engine());
                  builder.Build(&identifier);
              }));
}

TEST_F(StatementBuilderTest, IdentifiersAndTheNullNode)
{
    PSNullParseNode null;
    PSIdentifierParseNode empty(quarn_wstring(u""), false);
    PSIdentifierParseNode name(quarn_wstring(u"abc"), true);
    // The text starts non-empty so that leaving it alone can be told from clearing it: the null
    // node must not touch the output.
    quarn_wstring text(u"kept");
    GetIdentifier(&null, text);
    EXPECT_EQ("kept", QuarnAETreeTest::Narrow(text));
    GetIdentifier(&name, text);
    EXPECT_EQ("abc", QuarnAETreeTest::Narrow(text));
    EXPECT_TRUE(IsNull(&null));
    // The test goes by the sort of node, not by its text, so an identifier with an empty name
    // still counts as present.
    EXPECT_FALSE(IsNull(&empty));
}

TEST_F(StatementBuilderTest, EachBuildGivesAnIndependentResult)
{
    PSIdentifierParseNode a(quarn_wstring(u"a"), false);
    PSIdentifierParseNode b(quarn_wstring(u"b"), false);
    NameBuilder builder;
    SharedPtr<AEValueExpr> first = builder.Build(&a);
    SharedPtr<AEValueExpr> second = builder.Build(&b);
    EXPECT_NE(first.Get(), second.Get());
    quarn_wstring name;
    // The first result is read only after the second build, which would show up here as "b" if the
    // builder reused its object.
    first->GetName(name);
    EXPECT_EQ("a", QuarnAETreeTest::Narrow(name));
    second->GetName(name);
    EXPECT_EQ("b", QuarnAETreeTest::Narrow(name));
    PSNullParseNode null;
    // After two good builds a refused node must raise its error and not hand back the value left
    // from "b".
    EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&null); }));
}
