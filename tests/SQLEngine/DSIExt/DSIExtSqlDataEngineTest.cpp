// The engine-backed data engine and its context: properties and their
// snapshot, the prepare road through the parser, the type-name map, the ids
// it hands out and the checks it makes of the data source.
#include "DSIExtFrameTestSupport.h"

#include "DSI/MemoryManager/StatementMemoryContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "Support/AutoPtr.h"

#include <set>
#include <vector>

using namespace QuarnDsiExtFrameTest;

// Sets the contract of GetProperty: a key the engine holds yields its value, a key it does not
// hold raises an error instead of yielding null.
TEST_F(FrameFixture, PropertiesHaveTheirDefaultsAndAMissingOneIsAnError)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    EXPECT_EQ(quarn_wstring(u"N"), engine->GetProperty(DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS)->GetWStringValue());
    EXPECT_EQ(quarn_wstring(u"Y"), engine->GetProperty(DSIEXT_DATAENGINE_OPTIMIZE)->GetWStringValue());
    EXPECT_EQ(0u, engine->GetProperty(DSIEXT_DATAENGINE_DEBUG_DUMPS)->GetUInt32Value());
    EXPECT_EQ(quarn_wstring(u"N"), engine->GetProperty(DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE)->GetWStringValue());
    std::string parameter;
    // ErrorKey runs the call and hands back the message key of what it throws; the message
    // parameter lands in the second argument. Here that is the refused property key as text, so
    // key 1 gives "1".
    EXPECT_EQ("InvalidDataEngineProp", ErrorKey([&] { engine->GetProperty(1); }, &parameter));
    EXPECT_EQ("1", parameter);

    // SetProperty replaces the default in place: the same key read Y a few lines above and reads N
    // from here on.
    engine->SetProperty(DSIEXT_DATAENGINE_OPTIMIZE, Text(u"N"));
    EXPECT_EQ(quarn_wstring(u"N"), engine->GetProperty(DSIEXT_DATAENGINE_OPTIMIZE)->GetWStringValue());

    // Without the defaults even Prepare, which reads property 6, refuses.
    Quarn::Support::AutoPtr<TinyEngine> bare = MakeEngine(false);
    EXPECT_EQ("InvalidDataEngineProp", ErrorKey([&] { bare->GetProperty(DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS); }, &parameter));
    EXPECT_EQ("6", parameter);
    // The text itself is valid SQL, so the key shows that the missing property stops Prepare and
    // not the parser.
    EXPECT_EQ("InvalidDataEngineProp", ErrorKey([&] { bare->Prepare(quarn_wstring(u"SELECT a FROM t")); }));
}

// Two kinds of refusal come out of the same Prepare call: text that does not parse fails first,
// and only text that parses gets as far as the builder.
TEST_F(FrameFixture, PrepareReportsTheParsersErrorsAndThenTheBuilders)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    EXPECT_EQ("ParsingFailure", ErrorKey([&] { engine->Prepare(quarn_wstring(u"SELECT a FROM WHERE")); }));
    std::string stage;
    // The frame's connection is read-only: the builder refuses a DELETE
    // before it looks at its table.
    for (const char16_t* text : {u"DELETE FROM t", u"delete from T where b = ?"})
    {
        // The second text differs in letter case and carries a condition with a marker, yet key
        // and parameter are the same. The parameter names the kind of statement, not the words as
        // they were typed.
        EXPECT_EQ("InvalidOpDriverReadOnly", ErrorKey([&] { engine->Prepare(quarn_wstring(text)); }, &stage))
            << quarn_wstring(text).GetAsAnsiString(ENC_UTF8);
        EXPECT_EQ("DELETE", stage);
    }
}

// Registers two nodes by hand, as if an earlier text had left them, then lets a Prepare fail.
// Markers that survived would be counted as belonging to the next text.
TEST_F(FrameFixture, AFailedPrepareLeavesNoParameterOfAnEarlierText)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    SharedPtr<DSIExtDataEngineContext> context = engine->GetContext();
    // The context keeps and counts the nodes and reads the index of a
    // non-default one.
    AEParameter first(1, false, context.Get());
    AEParameter second(AE_DEFAULT_VALUE_MARKER_INDEX, true, context.Get());
    // The flag chooses the second list a node goes into. Both nodes enter the full list, so the
    // sizes are 2 in all, 1 non-default and 1 default.
    context->RegisterParameter(&first, false);
    context->RegisterParameter(&second, true);
    EXPECT_EQ(2u, context->GetParameters().size());
    EXPECT_EQ(1u, context->GetNonDefaultParameters().size());
    EXPECT_EQ(1u, context->GetDefaultParameters().size());

    // The lists must be emptied even though this Prepare ends in an exception, so the clearing
    // cannot wait for a successful build.
    EXPECT_EQ("InvalidOpDriverReadOnly", ErrorKey([&] { engine->Prepare(quarn_wstring(u"DELETE FROM t")); }));
    EXPECT_TRUE(context->GetParameters().empty());
    EXPECT_TRUE(context->GetNonDefaultParameters().empty());
    // The failure empties the context but does not replace it: a pointer to it taken before the
    // Prepare still names the engine's context.
    EXPECT_EQ(context.Get(), engine->GetContext().Get());
}

// The context lists plain pointers to nodes it does not own, so a destroyed node has to leave the
// lists before anyone walks them again.
TEST_F(FrameFixture, TheContextForgetsAMarkerNodeThatWasDestroyedAndListsItsNumberWithTheNextNode)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    SharedPtr<DSIExtDataEngineContext> context = engine->GetContext();
    context->ClearParameters();
    // Number 1 twice, its first node dropped as a rewrite drops the second
    // of two equal aggregates; number 2 and a default marker in between.
    auto first = Quarn::Support::MakeAutoPtr<AEParameter>(1, false, context.Get());
    AEParameter two(2, false, context.Get());
    AEParameter byDefault(AE_DEFAULT_VALUE_MARKER_INDEX, true, context.Get());
    AEParameter again(1, false, context.Get());
    context->RegisterParameter(first.Get(), false);
    context->RegisterParameter(&two, false);
    context->RegisterParameter(&byDefault, true);
    context->RegisterParameter(&again, false);
    // All four nodes are alive, so nothing may be dropped. Two nodes that share number 1 are not
    // duplicates to be merged; each counts on its own.
    context->ForgetDroppedParameters();
    EXPECT_EQ(4u, context->GetParameters().size());

    // Destroys the first node with number 1 while its address has been registered; the call after
    // it has to take that address out.
    first.Reset();
    context->ForgetDroppedParameters();
    // The survivors keep the order in which they were registered. Number 1 is still listed through
    // its second node, which now stands behind number 2: the numbers of the non-default list read
    // 2, 1.
    EXPECT_EQ((std::vector<AEParameter*>{&two, &byDefault, &again}), context->GetParameters());
    EXPECT_EQ((std::vector<AEParameter*>{&two, &again}), context->GetNonDefaultParameters());
    EXPECT_EQ((std::vector<AEParameter*>{&byDefault}), context->GetDefaultParameters());
    // A clone is not registered, and the node it was made from stays.
    Quarn::Support::AutoPtr<AEParameter> clone(again.Clone());
    // Destroying the clone must not strike out the node it was copied from, although both carry
    // number 1. The count stays at 3.
    clone.Reset();
    context->ForgetDroppedParameters();
    EXPECT_EQ(3u, context->GetParameters().size());
    // The nodes are locals declared after the engine and the context, so they are destroyed first.
    // Clearing here keeps the context from holding addresses of dead nodes in between.
    context->ClearParameters();
}

TEST_F(FrameFixture, TheContextKeepsTheSnapshotOfItsFirstUse)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    // Must come before the first GetContext, which takes the snapshot. The lower-case y counts as
    // yes.
    engine->SetProperty(DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS, Text(u"y"));
    SharedPtr<DSIExtDataEngineContext> context = engine->GetContext();
    EXPECT_TRUE(context->GetProperty0Flag());

    engine->SetProperty(DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS, Text(u"N"));
    // Asking the engine again returns the old snapshot, so a property changed after the first use
    // has no effect on this context.
    EXPECT_TRUE(engine->GetContext()->GetProperty0Flag());
    EXPECT_EQ(quarn_wstring(u"y"), context->GetProperty(DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS)->GetWStringValue());
    EXPECT_EQ("InvalidDataEngineProp", ErrorKey([&] { context->GetProperty(99); }));

    // Scope ids start at 1 and grow by one with each call, so two scopes of one context do not
    // share an id.
    EXPECT_EQ(1u, context->GenerateCommonTableExprScopeID());
    EXPECT_EQ(2u, context->GenerateCommonTableExprScopeID());

    ASSERT_NE(nullptr, context->GetEngineServices());
    EXPECT_NE(nullptr, context->GetEngineServices()->GetSupportedConversions());
    EXPECT_EQ(engine.Get(), context->GetEngineServices()->GetDataEngine());

    // The cancel flag is the statement's, which the memory manager reads too.
    SharedPtr<StatementMemoryContext> memory = StatementMemoryContext::Create(&m_statement);
    // Compares the addresses, not the values: both sides must look at one flag, or a cancel set
    // through the context would go unseen by the memory manager.
    EXPECT_EQ(memory->GetCancelFlag(), context->GetCancelFlag());
    context->SetCanceled(true);
    EXPECT_TRUE(memory->GetCancelFlag()->load());
    context->SetCanceled(false);
    EXPECT_FALSE(memory->GetCancelFlag()->load());
}

TEST_F(FrameFixture, TypeNamesMapToTheSmallestTypeInAnyLetterCase)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    SharedPtr<DSIExtDataEngineContext> context = engine->GetContext();
    EXPECT_EQ(-9, context->GetDataTypeForTypeName(quarn_wstring(u"VARCHAR")));
    EXPECT_EQ(-9, context->GetDataTypeForTypeName(quarn_wstring(u"varchar")));
    EXPECT_EQ(4, context->GetDataTypeForTypeName(quarn_wstring(u"Integer")));
    // A name without a mapping gives 0 and no exception, so a caller has to test for 0 before it
    // uses the result as a type.
    EXPECT_EQ(0, context->GetDataTypeForTypeName(quarn_wstring(u"BLOB")));
}

// The generator is static and needs neither engine nor fixture.
TEST(DSIExtDataEngineContextTest, RandomIdentifiersAreThirtyLettersAndDigitsStartingWithALetter)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::string identifier = DSIExtDataEngineContext::GenerateRandomIdentifier().GetAsAnsiString(ENC_UTF8);
        ASSERT_EQ(30u, identifier.size());
        // Only the first character is held to a letter; the loop below lets digits in as well, but
        // no lower-case letters.
        EXPECT_TRUE(identifier[0] >= 'A' && identifier[0] <= 'Z') << identifier;
        for (char c : identifier)
        {
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << identifier;
        }
        seen.insert(identifier);
    }
    // A set keeps one copy of a repeated value, so 200 entries after 200 rounds mean that no
    // identifier came twice.
    EXPECT_EQ(200u, seen.size());
}

TEST_F(FrameFixture, IdentifierCasesOfTheDataSourceMustAgree)
{
    struct Case
    {
        quarn_uint16 m_identifier;
        quarn_uint16 m_quoted;
        bool m_isAccepted;
    };
    // Equal values agree, and 3 and 4 also agree with each other in either order. The refused
    // pairs set 1 against 3, 2 against 1 and 3 against 2.
    for (const Case& c : {Case{3, 4, true}, Case{4, 3, true}, Case{1, 1, true}, Case{2, 2, true}, Case{1, 3, false},
                          Case{2, 1, false}, Case{3, 2, false}})
    {
        m_connection.SetProperty(DSI_CONN_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(c.m_identifier));
        m_connection.SetProperty(DSI_CONN_QUOTED_IDENTIFIER_CASE, AttributeData::MakeNewUInt16AttributeData(c.m_quoted));
        // Each pair needs a new engine, made after the properties are set: the check runs when the
        // context is first asked for, and an engine keeps the context it has.
        Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
        const std::string key = ErrorKey([&] { engine->GetContext(); });
        EXPECT_EQ(c.m_isAccepted, "no error" == key) << c.m_identifier << "/" << c.m_quoted << ": " << key;
    }
}

TEST_F(FrameFixture, TheDefaultsOfWhatADataSourceMayOverride)
{
    Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
    EXPECT_FALSE(engine->DoesTableExist(quarn_wstring(u"c"), quarn_wstring(u"s"), quarn_wstring(u"missing")));
    // The default answer comes from trying to open the table: the attempt is recorded under the
    // table name, and a table that does not open counts as absent.
    EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"missing")}, engine->m_opened);

    // The refusal does not depend on the argument, so null is enough to provoke it.
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] { engine->CreateTable(nullptr); }));
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] { engine->BeginCreateTable(nullptr); }));
    EXPECT_EQ("FuncNotSupported",
              ErrorKey([&] { engine->DropTable(quarn_wstring(u"c"), quarn_wstring(u"s"), quarn_wstring(u"t"), 0); }));
    // These optional parts answer with null instead of an error, unlike the table calls above, so
    // whoever asks for them must check the result.
    EXPECT_TRUE(engine->CreateOperationHandlerFactory().IsNull());
    EXPECT_TRUE(engine->CreateMetadataHelper().IsNull());
    EXPECT_FALSE(engine->OpenProcedure(quarn_wstring(u"c"), quarn_wstring(u"s"), quarn_wstring(u"p")));
    AutoPtr<DSIExtDefaultBehavior> behavior = engine->CreateDefaultBehavior();
    EXPECT_TRUE(behavior->IsAllowed(1) && behavior->IsSupported(2));
    EXPECT_EQ("InvalidArgument", ErrorKey([] { TinyEngine(nullptr, true); }));

    // A built query gets its result factory and its prepared columns.
    AutoPtr<AEStatements> statements(new AEStatements());
    statements->AddStatement(
        std::make_shared<AEQuery>(AutoPtr<AEQueryOperation>(new AEDummyTable())));
    // The move gives the statements to the engine; the local pointer must not be used afterwards.
    // The dummy table lets the query be built without opening a table of the data source.
    EXPECT_EQ("no error", ErrorKey([&] { engine->CreateQueryExecutor(std::move(statements)); }));
}
