// The relational and value materializers hand each algebraic kind to the
// materializer's operation of that kind; the SET clause nodes.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AEWithClause.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <sql.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::Arguments;
    using QuarnAETreeTest::NewType;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    // Checks that each algebraic node ends up in the matching operation of ETMaterializer, and
    // that SET clause nodes forward to their value and share ownership. RecordingMaterializer logs
    // the name of every operation reached and remembers the last node it made, so a test can
    // compare that address with what the dispatching materializer returned. StubValue serves both
    // halves: it is the node the value operations return, and it records deletions, open state and
    // the last data request for the clause tests.
    class StubValue : public ETValueExpr
    {
    public:
        explicit StubValue(int* io_deletions = nullptr) : m_deletions(io_deletions) {}
        ~StubValue() override
        {
            // The counter is optional; values made by RecordingMaterializer pass none and are not
            // counted.
            if (m_deletions)
            {
                ++*m_deletions;
            }
        }
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitLiteral(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"StubValue"); }
        void Open() override { m_open = true; }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // Keeps the address of the request, so a test can prove that the very same object
            // arrived and not a copy.
            m_request = &io_request;
            return true;
        }

        ETDataRequest* m_request = nullptr;

    private:
        int* m_deletions;
        bool m_open = false;
    };

    /// Records which operation each dispatch reached and with which container.
    class RecordingMaterializer : public ETMaterializer
    {
    public:
        // The dispatch never reads the executor context; any non-null address stands in.
        RecordingMaterializer() : ETMaterializer(reinterpret_cast<DSIExtExecutorContext*>(this)) {}

// The operation's name is turned into text by #Name, so the strings the tests compare with are the
// names from the macro lists.
#define QUARN_TEST_BOOLEAN(Name, AEClass)                                         \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override         \
    {                                                                             \
        m_calls.push_back(#Name);                                                 \
        return {};                                                                \
    }
// m_container is overwritten on each call, with null too, so it always tells about the latest of
// these operations.
#define QUARN_TEST_RELATIONAL(Name, AEClass)                                                          \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer* in_container) override \
    {                                                                                                 \
        m_calls.push_back(#Name);                                                                     \
        m_container = in_container;                                                                   \
        return Relation();                                                                            \
    }
// Ownership goes to the caller with the returned pointer; m_lastValue is only an address to
// compare with and dangles once the caller drops the node.
#define QUARN_TEST_VALUE(Name, AEClass)                                          \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override          \
    {                                                                            \
        m_calls.push_back(#Name);                                                \
        Support::AutoPtr<ETValueExpr> node(new StubValue());                     \
        m_lastValue = node.Get();                                                \
        return node;                                                             \
    }
        // The lists generate one override for each kind they name, Table and Null among them. A
        // kind added to a list is recorded here without further work.
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_ET_MATERIALIZE_RELATIONAL(QUARN_TEST_RELATIONAL)
        QUARN_ET_MATERIALIZE_VALUE(QUARN_TEST_VALUE)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_RELATIONAL
#undef QUARN_TEST_VALUE

        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override
        {
            // Unpivot and Procedure receive no container, so they leave m_container as the
            // previous operation set it.
            m_calls.push_back("Unpivot");
            return Relation();
        }
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override
        {
            m_calls.push_back("Procedure");
            return Relation();
        }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }

        // Makes a new stub on each call and notes its address before the ownership moves out.
        Support::AutoPtr<ETRelationalExpr> Relation()
        {
            Support::AutoPtr<ETRelationalExpr> node(new RelationStub());
            m_lastRelation = node.Get();
            return node;
        }

        std::vector<std::string> m_calls;
        IPushDownContainer* m_container = nullptr;
        ETRelationalExpr* m_lastRelation = nullptr;
        ETValueExpr* m_lastValue = nullptr;
    };

    // Every test gets a new fixture, so m_calls starts empty each time.
    class ETMaterializerDispatchTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
        RecordingMaterializer m_materializer;
    };

    // Calls the relational dispatcher directly with a container, then the materializer's own entry
    // without one.
    TEST_F(ETMaterializerDispatchTest, RelationalKindsReachTheirOperationWithTheContainer)
    {
        ETPushDownContainer container(nullptr);
        // The container is fixed when the dispatcher is constructed and passed on with each node
        // it materializes.
        ETRelationalExprMaterializer materializer(&m_materializer, &container);
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});

        Support::AutoPtr<ETRelationalExpr> first = materializer.Materialize(table.Get());
        EXPECT_EQ(m_materializer.m_lastRelation, first.Get());
        EXPECT_EQ(&container, m_materializer.m_container);

        // The materializer is empty again: a second run works and gives a new node.
        Support::AutoPtr<ETRelationalExpr> second = materializer.Materialize(table.Get());
        // Both results are alive here, so differing addresses really mean two nodes and not reused
        // memory.
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ((std::vector<std::string>{"Table", "Table"}), m_materializer.m_calls);

        // Through the entry, with no container at the root of a query.
        Support::AutoPtr<ETRelationalExpr> third = m_materializer.MaterializeRelationalExpr(table.Get(), nullptr);
        // The earlier runs left &container in this field, so null shows that the entry passed its
        // own argument down.
        EXPECT_EQ(nullptr, m_materializer.m_container);
        EXPECT_EQ(m_materializer.m_lastRelation, third.Get());

        // A null node is refused on the call and a null materializer already in the constructor.
        EXPECT_THROW(materializer.Materialize(nullptr), QRInvalidArgumentException);
        EXPECT_THROW(ETRelationalExprMaterializer(nullptr, &container), QRInvalidArgumentException);
    }

    // The scope holds two tables, one in its WITH clause and one as its operand, which makes
    // visible which of them gets materialized.
    TEST_F(ETMaterializerDispatchTest, AScopeMaterializesToItsOperandAndExpressionsAreRefused)
    {
        Support::AutoPtr<AEWithClause> with(new AEWithClause());
        Support::AutoPtr<AENamedRelationalExpr> named(new AETable(QuarnAETreeTest::MakeTable({u"x"}, u"c", u"s", u"a")));
        // Taken before the move below empties the AutoPtr; the column further down still needs the
        // table.
        AENamedRelationalExpr* cteTable = named.Get();
        with->AddCommonTableExpression(std::move(named));
        AECommonTableExprScope scope(std::move(with), TableRef({u"y"}), 1);

        ETRelationalExprMaterializer materializer(&m_materializer, nullptr);
        Support::AutoPtr<ETRelationalExpr> node = materializer.Materialize(&scope);
        EXPECT_EQ(m_materializer.m_lastRelation, node.Get());
        // A single "Table" entry: only the operand was dispatched, and the table of the WITH
        // clause was not touched on the way.
        EXPECT_EQ((std::vector<std::string>{"Table"}), m_materializer.m_calls) << "the scope adds no node";

        // A value expression and a pivot have no relational form.
        AEColumn column(cteTable, 0);
        // A column is no relational expression and cannot be given to Materialize, so it visits
        // the dispatcher directly and lands in the refusing default.
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { column.AcceptVisitor(materializer); }));
        // Null is enough here because the refusal comes before anything is read from the node.
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { materializer.VisitPivot(nullptr); }));
        // The refusal reads nothing of the node; any non-null node stands in.
        EXPECT_EQ("VisitCommonTableExpr",
                  RefusedOperation([&] { materializer.VisitCommonTableExpr(reinterpret_cast<AECommonTableExpr*>(&scope)); }));
    }

    // The value side of the dispatch, including the link from the algebraic node back to its
    // materialized value.
    TEST_F(ETMaterializerDispatchTest, ValueKindsReachTheirOperationAndLinkTheAlgebraicNode)
    {
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a"});
        // TableRef returns the general relational type, while a column needs the named one.
        AEColumn column(static_cast<AENamedRelationalExpr*>(table.Get()), 0);
        ETValueExprMaterializer materializer(&m_materializer);

        Support::AutoPtr<ETValueExpr> node = materializer.Materialize(&column);
        EXPECT_EQ(m_materializer.m_lastValue, node.Get());
        // The recording operation never sets this link, so it is the dispatcher that writes it.
        // Both sides are compared as plain addresses.
        EXPECT_EQ(static_cast<void*>(node.Get()), column.GetMaterializedValueExpr());
        EXPECT_EQ((std::vector<std::string>{"Column"}), m_materializer.m_calls);

        // A NULL goes straight to its operation through the entry.
        AENull null;
        Support::AutoPtr<ETValueExpr> nullNode = m_materializer.MaterializeValueExpr(&null);
        EXPECT_EQ("Null", m_materializer.m_calls.back());
        EXPECT_EQ(m_materializer.m_lastValue, nullNode.Get());

        AEValueList list;
        // A value list is not a single value, so this dispatcher refuses it.
        EXPECT_EQ("DefaultVisit", RefusedOperation([&] { list.AcceptVisitor(materializer); }));
        EXPECT_THROW(materializer.Materialize(nullptr), QRInvalidArgumentException);
        EXPECT_THROW(ETValueExprMaterializer(nullptr), QRInvalidArgumentException);
    }

    // Two things decide the outcome, the function id and the format: the refusal applies to
    // QR_FN_CAST when a format was given.
    TEST_F(ETMaterializerDispatchTest, CastWithAFormatIsRefusedAndOtherCastsAreScalarFunctions)
    {
        // Builds a cast to VARCHAR with no arguments; only the id and the format vary between the
        // cases.
        auto cast = [](QRScalarFnId in_id, const quarn_wstring& in_format)
        {
            AESqlTypeMetadataList none;
            return Support::AutoPtr<AECastFn>(new AECastFn(
                quarn_wstring(u"CAST"), in_id, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_VARCHAR)),
                Support::AutoPtr<DSI::DSIColumnMetadata>(), Support::SharedPtr<AEValueList>(), none, in_format));
        };
        ETValueExprMaterializer materializer(&m_materializer);

        // Both formats in this loop count as given and are refused, whereas the
        // default-constructed string used further down counts as absent.
        for (const quarn_wstring& format : {quarn_wstring(u"YYYY"), quarn_wstring(u"")})
        {
            Support::AutoPtr<AECastFn> node = cast(QR_FN_CAST, format);
            try
            {
                materializer.Materialize(node.Get());
                // Reached only when nothing was thrown; without it a cast that went through would
                // pass the test silently.
                ADD_FAILURE() << "a CAST with FORMAT was materialized";
            }
            catch (const QRSqlErrorException& e)
            {
                // The exception carries the message key and no parameters, so the test does not
                // depend on translated text.
                EXPECT_EQ("CastFormatNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
                EXPECT_TRUE(e.GetParameterTexts().empty());
            }
        }
        // The refusal happens before any operation of the materializer is called.
        EXPECT_TRUE(m_materializer.m_calls.empty());

        Support::AutoPtr<AECastFn> plain = cast(QR_FN_CAST, quarn_wstring());
        // Carries the same format that was refused above, but under QR_FN_CONVERT, and goes
        // through as a scalar function.
        Support::AutoPtr<AECastFn> convert = cast(QR_FN_CONVERT, quarn_wstring(u"YYYY"));
        EXPECT_FALSE(materializer.Materialize(plain.Get()).IsNull());
        EXPECT_FALSE(materializer.Materialize(convert.Get()).IsNull());
        EXPECT_EQ((std::vector<std::string>{"ScalarFn", "ScalarFn"}), m_materializer.m_calls);
    }

    // Follows one clause by itself, then inside a list, and counts deletions to show who owns
    // what.
    TEST(ETSetClauseTest, AClauseForwardsToItsValueAndTheListSharesItsClauses)
    {
        // Declared first because the destructors of the values write to it, so it must outlive
        // them all.
        int deletions = 0;
        Support::SharedPtr<ETValueExpr> value(new StubValue(&deletions));
        Support::SharedPtr<ETSetClause> kept(new ETSetClause(4, value));
        EXPECT_EQ(4, kept->GetColumnIndex());
        EXPECT_EQ(ET_NT_SET_CLAUSE, kept->GetNodeType());
        EXPECT_EQ(value.Get(), kept->GetChild(0));
        // A clause has exactly one child, its value, and an index past it throws; the list below
        // asserts instead.
        EXPECT_THROW(kept->GetChild(1), QRInvalidArgumentException);
        EXPECT_TRUE(kept->IsValueExpr());
        kept->Open();
        EXPECT_TRUE(kept->IsOpen());
        kept->Close();
        // Asked of the value and not of the clause: Close has reached the node underneath.
        EXPECT_FALSE(value->IsOpen());
        Support::SqlTypeMetadataFactory types(Support::ENC_UTF8, Support::ENC_UTF16_LE);
        Support::AutoPtr<Support::SqlTypeMetadata> integer(types.CreateNewSqlTypeMetadata(SQL_INTEGER));
        Support::SqlDataFactory dataFactory;
        Support::AutoPtr<Support::SqlData> data = dataFactory.CreateNewSqlData(integer.Get());
        ETDataRequest request(data.Get(), 0, -1);
        EXPECT_TRUE(kept->RetrieveData(request)) << "the value's answer passes unchanged";
        // The request is handed on by reference, so the address the value saw is that of the local
        // object.
        EXPECT_EQ(&request, static_cast<StubValue*>(value.Get())->m_request);
        // A clause without a value cannot be built, so the forwarding methods can count on having
        // one.
        EXPECT_THROW(ETSetClause(0, Support::SharedPtr<ETValueExpr>()), QRInvalidArgumentException);

        {
            // The inner block ends the list's life before the ownership checks that follow it.
            ETSetClauseList list;
            EXPECT_EQ(0u, list.GetChildCount());
            EXPECT_EQ(ET_NT_SET_CLAUSE_LIST, list.GetNodeType());
            EXPECT_FALSE(list.IsValueExpr() || list.IsRelationalExpr());
            // The list takes a share, so this clause now has two owners.
            list.AppendNode(kept);
            // This clause and its value have no owner outside the list and must disappear with it.
            list.AppendNode(Support::SharedPtr<ETSetClause>(new ETSetClause(1, Support::SharedPtr<ETValueExpr>(new StubValue(&deletions)))));
            EXPECT_THROW(list.AppendNode(Support::SharedPtr<ETSetClause>()), QRInvalidArgumentException);
            // Still two: the refused null left no entry behind.
            ASSERT_EQ(2u, list.GetChildCount());
            EXPECT_EQ(kept.Get(), list.GetChild(0));
            // Index 1 here is the column given to the second clause, which shows that the order of
            // appending is kept.
            EXPECT_EQ(1, list.GetChild(1)->GetColumnIndex());

            // Only the list's visit method is overridden, so m_node stays null if AcceptVisitor
            // calls a different one.
            class ListVisitor : public ETNodeVisitor
            {
            public:
                void VisitSetClauseList(ETNode* in_node) override { m_node = in_node; }
                ETNode* m_node = nullptr;
            } visitor;
            list.AcceptVisitor(&visitor);
            EXPECT_EQ(&list, visitor.m_node);
        }
        // The list released each clause once: the unshared one is gone, the kept one lives.
        EXPECT_EQ(1, deletions);
        // The list gave back its share, which leaves the test as the sole owner.
        EXPECT_EQ(1u, kept->GetRefCount());
    }

    // Index 0 on an empty list fails the check 0 < 0, so even the first index is out of range
    // until something is appended.
    TEST(ETSetClauseDeathTest, AChildPastTheEndOfTheListIsAnAssertion)
    {
        ETSetClauseList list;
        EXPECT_DEATH(list.GetChild(0), "in_index < m_nodes.size");
    }
}
}
