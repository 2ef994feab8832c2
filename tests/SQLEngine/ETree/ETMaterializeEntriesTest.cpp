// The materializer's entries: a query into its statement node, value lists
// in order, argument lists converted where their types differ, and the
// relational conversion put above a source whose columns differ.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::FakeContext;
    using QuarnAETreeTest::NewType;
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    class EntriesListener : public Support::IWarningListener
    {
    public:
        // Posted diagnostics are dropped, so no test here can tell whether a conversion raised a
        // warning.
        void Post(const Support::PostedDiagnostic&) override {}
    };

    class EntriesExecutorContext : public DSIExtExecutorContext
    {
    public:
        // The raw context goes into a SharedPtr at once, so whoever passes it in must not delete
        // it afterwards.
        EntriesExecutorContext(DSIExtDataEngineContext* in_context, Support::IWarningListener* in_listener) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
            // The listener is passed as a raw pointer and has to stay alive while the executor can
            // still post to it.
            SetWarningListener(in_listener);
        }
    };

    /// A NULL of a given type whose position in a list its value node keeps.
    class PlacedNull : public AENull
    {
    public:
        PlacedNull(quarn_int16 in_type, int in_position) : m_type(NewType(in_type)), m_position(in_position) {}
        // Returns a borrowed pointer: m_type keeps ownership, so the metadata is valid only as
        // long as this node.
        Support::SqlTypeMetadata* GetMetadata() override { return m_type.Get(); }

        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        int m_position;
    };

    // The materialized counterpart of PlacedNull. It holds no data and no open state; its position
    // is the one thing the tests read from it.
    class PlacedValue : public ETValueExpr
    {
    public:
        explicit PlacedValue(int in_position) : m_position(in_position) {}
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitNull(this); }
        // Reporting ET_NT_NULL lets a test tell a bare value from one wrapped in a node of type
        // ET_NT_CONVERT.
        ETNodeType GetNodeType() const override { return ET_NT_NULL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"PlacedValue"); }
        void Close() override {}
        bool IsOpen() const override { return false; }
        void Open() override {}
        bool RetrieveData(ETDataRequest&) override { return false; }

        int m_position;
    };

    /// NULLs become placed values, tables rows of a stub.
    class EntriesMaterializer : public ETMaterializer
    {
    public:
        explicit EntriesMaterializer(DSIExtExecutorContext* in_context) : ETMaterializer(in_context) {}

// These three macros stub out the operations the tests never reach: each override returns an empty
// pointer, which is enough to make the class concrete.
#define QUARN_TEST_BOOLEAN(Name, AEClass) \
    Support::AutoPtr<ETBooleanExpr> Materialize##Name(AEClass*) override { return {}; }
#define QUARN_TEST_RELATIONAL(Name, AEClass) \
    Support::AutoPtr<ETRelationalExpr> Materialize##Name(AEClass*, IPushDownContainer*) override { return {}; }
#define QUARN_TEST_VALUE(Name, AEClass) \
    Support::AutoPtr<ETValueExpr> Materialize##Name(AEClass*) override { return {}; }
        // The boolean list is expanded whole, but the relational and value kinds are spelled out
        // one by one. Table and Null have real overrides below, and expanding the complete lists
        // would define those two twice. A kind newly added to either list therefore needs a line
        // here as well.
        QUARN_ET_MATERIALIZE_BOOLEAN(QUARN_TEST_BOOLEAN)
        QUARN_TEST_RELATIONAL(Aggregate, AEAggregate)
        QUARN_TEST_RELATIONAL(CrossJoin, AECrossJoin)
        QUARN_TEST_RELATIONAL(Distinct, AEDistinct)
        QUARN_TEST_RELATIONAL(DummyTable, AEDummyTable)
        QUARN_TEST_RELATIONAL(Except, AEExcept)
        QUARN_TEST_RELATIONAL(Intersect, AEIntersect)
        QUARN_TEST_RELATIONAL(Join, AEJoin)
        QUARN_TEST_RELATIONAL(Project, AEProject)
        QUARN_TEST_RELATIONAL(NativeRelationalExpr, AENativeRelationalExpr)
        QUARN_TEST_RELATIONAL(Select, AESelect)
        QUARN_TEST_RELATIONAL(Sort, AESort)
        QUARN_TEST_RELATIONAL(SubQuery, AESubQuery)
        QUARN_TEST_RELATIONAL(TableConstructor, AETableConstructor)
        QUARN_TEST_RELATIONAL(Top, AETop)
        QUARN_TEST_RELATIONAL(TopNSort, AETopNSort)
        QUARN_TEST_RELATIONAL(Union, AEUnion)
        QUARN_TEST_RELATIONAL(InsertionTable, AEInsertionTable)
        QUARN_TEST_VALUE(BooleanValue, AEBooleanValueExpr)
        QUARN_TEST_VALUE(Add, AEAdd)
        QUARN_TEST_VALUE(AggrFunction, AEAggrFunction)
        QUARN_TEST_VALUE(Column, AEColumn)
        QUARN_TEST_VALUE(CountStarAggrFunction, AECountStarAggrFunction)
        QUARN_TEST_VALUE(CustomAggregateFn, AECustomAggregateFn)
        QUARN_TEST_VALUE(CustomScalarFn, AECustomScalarFn)
        QUARN_TEST_VALUE(Default, AEDefault)
        QUARN_TEST_VALUE(Divide, AEDivide)
        QUARN_TEST_VALUE(Literal, AELiteral)
        QUARN_TEST_VALUE(IntervalLiteral, AEIntervalLiteral)
        QUARN_TEST_VALUE(Multiply, AEMultiply)
        QUARN_TEST_VALUE(NativeValue, AENativeValueExpr)
        QUARN_TEST_VALUE(Negate, AENegate)
        QUARN_TEST_VALUE(Parameter, AEParameter)
        QUARN_TEST_VALUE(ProxyColumn, AEProxyColumn)
        QUARN_TEST_VALUE(Rename, AERename)
        QUARN_TEST_VALUE(ScalarFn, AEScalarFn)
        QUARN_TEST_VALUE(SearchedCase, AESearchedCase)
        QUARN_TEST_VALUE(SearchedWhenClause, AESearchedWhenClause)
        QUARN_TEST_VALUE(SimpleCase, AESimpleCase)
        QUARN_TEST_VALUE(SimpleWhenClause, AESimpleWhenClause)
        QUARN_TEST_VALUE(Subtract, AESubtract)
        QUARN_TEST_VALUE(ValueSubQuery, AEValueSubQuery)
#undef QUARN_TEST_BOOLEAN
#undef QUARN_TEST_RELATIONAL
#undef QUARN_TEST_VALUE
        Support::AutoPtr<ETRelationalExpr> MaterializeUnpivot(AEUnpivot*) override { return {}; }
        Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure*) override { return {}; }
        Support::AutoPtr<ETSetClause> MaterializeSetClause(AESetClause*) override { return {}; }

        Support::AutoPtr<ETValueExpr> MaterializeNull(AENull* in_node) override
        {
            // The cast is unchecked, so every AENull that reaches this materializer must be a
            // PlacedNull; a plain AENull would be read as the wrong type.
            return Support::AutoPtr<ETValueExpr>(new PlacedValue(static_cast<PlacedNull*>(in_node)->m_position));
        }

        Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* in_node, IPushDownContainer* in_container) override
        {
            // Recorded on every call, null included, so the size of the vector also counts how
            // many tables were materialized.
            m_containers.push_back(in_container);
            RelationStub* rows = new RelationStub();
            // The algebraic table gets a plain pointer to the stub while the returned AutoPtr owns
            // it. The link is therefore good only as long as the caller keeps the result.
            in_node->SetMaterializedRelationalExpr(rows);
            return Support::AutoPtr<ETRelationalExpr>(rows);
        }

        std::vector<IPushDownContainer*> m_containers;
    };

    // Members are built in declaration order and destroyed in reverse. The listener and context
    // must come before the executor that takes them, and the executor before the materializer,
    // which stores or uses its address from construction on.
    class ETMaterializeEntriesTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        EntriesListener m_listener;
        // Not deleted by the fixture: the executor's constructor wraps this pointer in a
        // SharedPtr.
        FakeContext* m_context = new FakeContext();
        EntriesExecutorContext m_executor{m_context, &m_listener};
        EntriesMaterializer m_materializer{&m_executor};
    };

    // Gives the position of a value whether or not a conversion was put above it. For a convert
    // node over PlacedValue(0) it steps to child 0 and returns 0. One level is unwrapped, and
    // whatever is found there must be a PlacedValue.
    int PositionOf(ETNode* in_node)
    {
        if (ET_NT_CONVERT == in_node->GetNodeType())
        {
            in_node = in_node->GetChild(0);
        }
        return static_cast<PlacedValue*>(in_node)->m_position;
    }

    // Runs the statement entry on the smallest query, a single table, and checks the resulting
    // node, its memory manager and the container handed down.
    TEST_F(ETMaterializeEntriesTest, AQueryBecomesItsStatementNodeOverTheWholeRelationalTree)
    {
        AEQuery query(TableRef({u"a"}));
        Support::AutoPtr<ETStatement> statement = m_materializer.Materialize(&query);
        // An ASSERT, because the lines below go through GetAsQuery and would make no sense on
        // another statement kind.
        ASSERT_EQ(ET_NT_QUERY, statement->GetNodeType());
        ETQuery* root = statement->GetAsQuery();
        EXPECT_EQ(ET_NT_TABLE, root->GetRelationalExpr()->GetNodeType());
        // The relational tree is the query's child 0, the same node and not a second one.
        EXPECT_EQ(root->GetRelationalExpr(), root->GetChild(0));
        EXPECT_NE(nullptr, root->GetMemoryManager());
        // Exactly one table was visited, which also makes the index 0 on the next line valid.
        ASSERT_EQ(1u, m_materializer.m_containers.size());
        EXPECT_EQ(nullptr, m_materializer.m_containers[0]) << "the root of a query has no container";
        // With both arguments empty the constructor throws, so a query node cannot exist without
        // its parts.
        EXPECT_THROW(ETQuery(Support::AutoPtr<ETRelationalExpr>(), Support::AutoPtr<ETMemoryManager>()),
                     QRInvalidArgumentException);
    }

    // Materializes one argument list twice, first as it is and then against target types, and
    // follows the positions through both results.
    TEST_F(ETMaterializeEntriesTest, ValueListsKeepTheirOrderAndArgumentsAreConvertedWhereTypesDiffer)
    {
        AEValueList empty;
        // An empty list still yields a list node, with no children, and not a null pointer.
        EXPECT_EQ(0u, m_materializer.MaterializeValueList(&empty)->GetChildCount());

        AEValueList arguments;
        // The types alternate INTEGER, BIGINT, INTEGER, so that a BIGINT target differs from the
        // first argument and equals the second.
        arguments.AddNode(Support::SharedPtr<AEValueExpr>(new PlacedNull(SQL_INTEGER, 0)));
        arguments.AddNode(Support::SharedPtr<AEValueExpr>(new PlacedNull(SQL_BIGINT, 1)));
        arguments.AddNode(Support::SharedPtr<AEValueExpr>(new PlacedNull(SQL_INTEGER, 2)));
        Support::AutoPtr<ETValueList> plain = m_materializer.MaterializeValueList(&arguments);
        ASSERT_EQ(3u, plain->GetChildCount());
        for (quarn_size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(static_cast<int>(i), PositionOf(plain->GetChild(i)));
            // Without target types no conversion is added, although the arguments differ in type
            // among themselves.
            EXPECT_EQ(ET_NT_NULL, plain->GetChild(i)->GetNodeType());
        }
        // A null element is refused when it is appended, so code walking a list need not expect
        // one.
        EXPECT_THROW(plain->AppendNode(Support::SharedPtr<ETValueExpr>()), QRInvalidArgumentException);

        // Two target types for three arguments: the last goes in as it is.
        Support::AutoPtr<Support::SqlTypeMetadata> integer(NewType(SQL_INTEGER));
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(NewType(SQL_BIGINT));
        // Worked through: argument 0 is INTEGER against BIGINT and gets a convert node; argument 1
        // is BIGINT against BIGINT and stays bare; argument 2 has no target and stays bare. A
        // target list shorter than the argument list is thus valid input.
        Support::AutoPtr<ETValueList> converted =
            ETMaterializerUtils::MaterializeConvertedValueList(&m_materializer, &arguments, {bigint.Get(), bigint.Get()});
        ASSERT_EQ(3u, converted->GetChildCount());
        EXPECT_EQ(ET_NT_CONVERT, converted->GetChild(0)->GetNodeType());
        EXPECT_EQ(ET_NT_NULL, converted->GetChild(1)->GetNodeType());
        EXPECT_EQ(ET_NT_NULL, converted->GetChild(2)->GetNodeType());
        // The positions must still read 0, 1, 2: a conversion takes the place of its argument and
        // does not shift the others.
        for (quarn_size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(static_cast<int>(i), PositionOf(converted->GetChild(i)));
        }
    }

    // AddConversionNode receives the operand's AutoPtr by reference and may replace its content
    // with a convert node that owns the old operand. The test covers no difference, one difference
    // among three columns, and the overload for a single column.
    TEST_F(ETMaterializeEntriesTest, ASourceIsWrappedOnceAndOnlyItsDifferingColumnsAreConverted)
    {
        // The columns made by TableRef are INTEGER here, as the source type read back further down
        // confirms.
        Support::AutoPtr<AERelationalExpr> source = TableRef({u"a", u"b", u"c"});
        Support::AutoPtr<Support::SqlTypeMetadata> integer(NewType(SQL_INTEGER));
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(NewType(SQL_BIGINT));

        Support::AutoPtr<ETRelationalExpr> same(new RelationStub());
        // The raw pointer is taken before the call, since afterwards the AutoPtr may hold a
        // different node.
        RelationStub* sameRows = static_cast<RelationStub*>(same.Get());
        ETMaterializerUtils::AddConversionNode({integer.Get(), integer.Get(), integer.Get()}, source.Get(), same,
                                               &m_listener, true, nullptr);
        EXPECT_EQ(sameRows, same.Get()) << "all columns match: used as it is";

        Support::AutoPtr<ETRelationalExpr> differing(new RelationStub());
        RelationStub* rows = static_cast<RelationStub*>(differing.Get());
        // Only the middle column differs, INTEGER in the source and BIGINT as target, yet the
        // whole source is wrapped in one node.
        ETMaterializerUtils::AddConversionNode({integer.Get(), bigint.Get(), integer.Get()}, source.Get(), differing,
                                               &m_listener, true, nullptr);
        // Must hold before the static_cast on the next line, which checks nothing itself.
        ASSERT_EQ(ET_NT_RELATIONAL_CONVERT, differing->GetNodeType());
        ETRelationalConvert* convert = static_cast<ETRelationalConvert*>(differing.Get());
        EXPECT_EQ(rows, convert->GetOperand());
        // A null source type marks a column that passes through unconverted; only column 1 has
        // one.
        EXPECT_EQ(nullptr, convert->GetSourceType(0));
        ASSERT_NE(nullptr, convert->GetSourceType(1));
        EXPECT_EQ(SQL_INTEGER, convert->GetSourceType(1)->GetSqlType()) << "read in the column's own type";
        EXPECT_EQ(nullptr, convert->GetSourceType(2));
        EXPECT_NO_THROW(convert->Open(ETRelationalExpr::Context())) << "the operand opens; rows are converted as read";
        convert->Close();

        // One column: lengths are never compared.
        Support::AutoPtr<AERelationalExpr> single = TableRef({u"a"});
        Support::AutoPtr<ETRelationalExpr> one(new RelationStub());
        // This overload takes one target type in place of a list. INTEGER against INTEGER leaves
        // the stub in place, and the stub reports itself as ET_NT_TABLE.
        ETMaterializerUtils::AddConversionNode(integer.Get(), single.Get(), one, &m_listener, nullptr);
        EXPECT_EQ(ET_NT_TABLE, one->GetNodeType());
        // The same pointer can be used again because the call before left it unwrapped, so the
        // result is one conversion directly over the stub.
        ETMaterializerUtils::AddConversionNode(bigint.Get(), single.Get(), one, &m_listener, nullptr);
        EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, one->GetNodeType());
    }

    /// A value recording, in one shared log, the operations it receives.
    class LoggedListValue : public ETValueExpr
    {
    public:
        LoggedListValue(char in_name, std::string* io_log) : m_name(in_name), m_log(io_log) {}
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitNull(this); }
        ETNodeType GetNodeType() const override { return ET_NT_NULL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"LoggedListValue"); }
        // Unlike PlacedValue this value keeps an open state, so the list's IsOpen has something to
        // combine.
        void Open() override { Log('o'); m_open = true; }
        void Close() override { Log('c'); m_open = false; }
        void Reset() override { Log('r'); }
        void Update() override { Log('u'); }
        bool IsOpen() const override { return m_open; }
        bool MarkCell() override { Log('m'); return true; }
        // Only the value named 'b' reports true, which lets a test see whose answer the list
        // passed back.
        bool RetrieveData(ETDataRequest&) override { Log('d'); return 'b' == m_name; }

        // Public so that a test can flip it directly, without a Close that would add an entry to
        // the log.
        bool m_open = false;

    private:
        // Writes the operation, the name and a space: opening the value named 'a' appends "oa ".
        void Log(char in_operation) { *m_log += in_operation; *m_log += m_name; *m_log += ' '; }
        char m_name;
        // Borrowed and shared by several values; the string has to outlive every one of them.
        std::string* m_log;
    };

    // Two values write into one log, so the log text fixes both which elements were reached and in
    // what order.
    TEST_F(ETMaterializeEntriesTest, ValueListOperationsReachEveryElementInListOrder)
    {
        ETValueList empty;
        // With no element closed, an empty list counts as open even though Open was never called.
        EXPECT_TRUE(empty.IsOpen());

        std::string log;
        ETValueList list;
        // The test keeps its own references, so it can still reach b after the list has taken a
        // share in it.
        Support::SharedPtr<ETValueExpr> a(new LoggedListValue('a', &log));
        Support::SharedPtr<ETValueExpr> b(new LoggedListValue('b', &log));
        list.AppendNode(a);
        list.AppendNode(b);
        EXPECT_FALSE(list.IsOpen());

        list.Open();
        EXPECT_TRUE(list.IsOpen());
        // One closed element is enough to make the whole list report closed, while the indexed
        // form still answers for each element alone.
        static_cast<LoggedListValue*>(b.Get())->m_open = false;
        EXPECT_FALSE(list.IsOpen());
        EXPECT_TRUE(list.IsOpen(0));
        EXPECT_FALSE(list.IsOpen(1));
        // Update, Reset and Close are sent to b as well although it now says it is closed: the
        // list does not filter by open state.
        list.Update();
        list.Reset();
        list.Close();
        // Each operation finishes the whole list before the next one starts, and Close runs in the
        // same forward order as Open, not in reverse. The IsOpen queries leave no trace.
        EXPECT_EQ("oa ob ua ub ra rb ca cb ", log);

        log.clear();
        Support::AutoPtr<Support::SqlTypeMetadata> integer(NewType(SQL_INTEGER));
        ETDataRequest request(integer.Get(), false);
        // The indexed operations touch just the element named: "mb" is logged and no "ma".
        EXPECT_TRUE(list.MarkCell(1));
        // False comes from a and true from b, so the result is the element's own answer.
        EXPECT_FALSE(list.RetrieveData(0, request));
        EXPECT_TRUE(list.RetrieveData(1, request));
        EXPECT_EQ("mb da db ", log);
    }
}
}
