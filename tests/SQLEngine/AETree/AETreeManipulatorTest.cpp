// Value-expression replacement at every place of a parent, its refusals, the
// identity search of lists, and the operand places of every multi-operand
// template instance with their errors.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"

namespace QuarnAETreeTest
{
namespace
{
    using ValuePtr = SharedPtr<AEValueExpr>;
    using BoolPtr = Support::AutoPtr<AEBooleanExpr>;
    using RelPtr = Support::AutoPtr<AERelationalExpr>;

    /// Arithmetic: the value-over-values instance that answers as binary.
    class ManipArithmetic : public TestBinaryBase
    {
    public:
        // Both operands are shared pointers, so a test can keep its own reference and still
        // compare an operand after it has been replaced.
        ManipArithmetic(ValuePtr in_left, ValuePtr in_right) : TestBinaryBase(std::move(in_left), std::move(in_right)) {}
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        // The node classes in this file return null here, so they must not be used in a tree that
        // gets cloned.
        ManipArithmetic* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_ADD; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipArithmetic"); }
        // The node declares itself a binary value expression. The scalar-function node in
        // ParentsWithoutValuePlacesRefuseAndKeepTheTree also has two value operands and is still
        // refused.
        bool IsBinaryValueExpr() const override { return true; }
    };

    using SearchedWhenBase = AEBinaryExprT<AEValueExpr, AEBooleanExpr, AEValueExpr, BoolPtr, ValuePtr>;

    class ManipSearchedWhen : public SearchedWhenBase
    {
    public:
        // The condition is owned by the node alone, while the value is shared. Only the right
        // operand is a value expression that can be replaced.
        ManipSearchedWhen(BoolPtr in_condition, ValuePtr in_then) : SearchedWhenBase(std::move(in_condition), std::move(in_then)) {}
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        ManipSearchedWhen* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_SEARCHEDWHENCLAUSE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipSearchedWhen"); }
    };

    using TwoValuePredicateBase = AEBinaryExprT<AEBooleanExpr, AEValueExpr, AEValueExpr, ValuePtr, ValuePtr>;

    /// A predicate over two values of the given kind (LIKE or a comparison).
    class ManipPredicate : public TwoValuePredicateBase
    {
    public:
        // The kind is passed in so that the same class with the same operands can be tried as
        // LIKE, which allows replacement, and as other predicates, which do not.
        ManipPredicate(AENodeType in_type, ValuePtr in_left, ValuePtr in_right)
            : TwoValuePredicateBase(std::move(in_left), std::move(in_right)), m_type(in_type)
        {
        }
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        ManipPredicate* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipPredicate"); }

    private:
        AENodeType m_type;
    };

    using SetClauseInstance = AEBinaryExprT<AENode, AEColumn, AEValueExpr, SharedPtr<AEColumn>, ValuePtr>;

    class ManipSetClause : public SetClauseInstance
    {
    public:
        // The column goes on the left as a shared pointer, so a test can keep it and check that
        // replacing the value leaves it in place.
        ManipSetClause(SharedPtr<AEColumn> in_column, ValuePtr in_value)
            : SetClauseInstance(std::move(in_column), std::move(in_value))
        {
        }
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        ManipSetClause* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_SETCLAUSE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipSetClause"); }
    };

    class AETreeManipulatorTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// A replacement value the tests can find again.
    Support::AutoPtr<AEValueExpr> Fresh(TestValue** out_node, int in_tag = 99)
    {
        // The raw pointer stays usable after ownership moves into the tree, but only while
        // something there still holds the node.
        TestValue* node = new TestValue(u"fresh", in_tag);
        *out_node = node;
        return Support::AutoPtr<AEValueExpr>(node);
    }

    std::vector<quarn_wstring> RefusalOf(AEValueExpr* in_old, Support::AutoPtr<AEValueExpr> in_new)
    {
        // Runs a replacement that must fail and returns the parameters of its exception. The new
        // value is moved into the helper and does not return to the caller, so after a refusal the
        // pointer given out by Fresh must not be read.
        return ParametersOf<QRInvalidOperationException>(
            [&] { AETreeManipulator::ReplaceValueExpr(in_old, std::move(in_new)); });
    }

    TEST_F(AETreeManipulatorTest, ProxyColumnsOfAScopeFollowTheNodeThatProducesThem)
    {
        // The source supplies the columns being grouped. The other two tables play the node that
        // produces the groups, one after the other.
        AETable source(MakeTable({u"a", u"b"}));
        AETable first(MakeTable({u"g1", u"g2"}, u"c", u"s", u"first"));
        AETable second(MakeTable({u"g1", u"g2"}, u"c", u"s", u"second"));
        SharedPtr<AEQueryScope> scope(new AEQueryScope());
        SharedPtr<AEQueryScope> other(new AEQueryScope());

        // A scope without proxy columns: nothing to do.
        scope->UpdateProxyColumns(&first);
        EXPECT_TRUE(scope->GetProxyColumns().empty());

        // Each scope is switched to its GROUP BY clause before grouping expressions are added to
        // it.
        scope->SetCurrentClause(AE_QS_GROUP_BY);
        other->SetCurrentClause(AE_QS_GROUP_BY);
        SharedPtr<AEProxyColumn> a = scope->AddGroupingExpr(ValuePtr(new AEColumn(&source, 0)));
        SharedPtr<AEProxyColumn> b = scope->AddGroupingExpr(ValuePtr(new AEColumn(&source, 1)));
        // Asking again for an expression that is already grouped gives a further proxy for it. The
        // scope now lists three proxies for two grouping expressions.
        SharedPtr<AEProxyColumn> again = scope->ProxyGroupingExpr(a->GetRefExpr());
        // This proxy groups the same source column but in another scope. It shows that an update
        // goes by scope and not by expression.
        SharedPtr<AEProxyColumn> foreign = other->AddGroupingExpr(ValuePtr(new AEColumn(&source, 0)));
        // Stops the test here if any proxy is null, since the lines below read through all of
        // them.
        ASSERT_FALSE(a.IsNull() || b.IsNull() || again.IsNull() || foreign.IsNull());

        scope->UpdateProxyColumns(&first);
        for (AEProxyColumn* proxy : {a.Get(), b.Get(), again.Get()})
        {
            EXPECT_EQ(&first, proxy->GetRelationalExpr());
        }
        EXPECT_EQ(nullptr, foreign->GetRelationalExpr()) << "another scope's proxy stays unbound";
        // The number is the position among the grouping expressions. The expression of b was added
        // second, so its proxy reads column 1 of the producing node.
        EXPECT_EQ(1, b->GetColumnNum());

        // A later rewrite re-points them again.
        scope->UpdateProxyColumns(&second);
        // Proxies that are already bound are bound anew. An update that only filled empty ones
        // would leave them on the first table.
        EXPECT_EQ(&second, a->GetRelationalExpr());
        EXPECT_EQ(&second, b->GetRelationalExpr());
        EXPECT_EQ(&second, again->GetRelationalExpr());

        // A proxy that is gone leaves the scope's list, so a later update cannot reach it.
        again.Reset();
        // Three proxies were listed, and dropping the last reference to one takes it out, leaving
        // two.
        EXPECT_EQ(2u, scope->GetProxyColumns().size());
        scope->UpdateProxyColumns(&first);
        EXPECT_EQ(&first, a->GetRelationalExpr());
    }

    TEST_F(AETreeManipulatorTest, ListItemIsFoundByIdentityAmongEqualItems)
    {
        // Three structurally equal items: only the one given is replaced.
        SharedPtr<AEValueList> list = Arguments({Value<TestValue>(), Value<TestValue>(), Value<TestValue>()});
        // The addresses are noted before the replacement, because the items look alike and only
        // the address tells them apart.
        AENode* first = list->GetChild(0);
        AENode* second = list->GetChild(1);
        AENode* third = list->GetChild(2);
        TestValue* fresh = nullptr;
        // The middle item is chosen on purpose. A search by equality would stop at the first item
        // and replace the wrong one.
        ValuePtr old = AETreeManipulator::ReplaceValueExpr(second->GetAsValueExpr(), Fresh(&fresh));
        EXPECT_EQ(second, old.Get());
        // The item handed back still names the list as its parent. The parent pointer therefore
        // does not prove that a node is still part of the tree.
        EXPECT_EQ(list.Get(), old->GetParent());
        EXPECT_EQ(first, list->GetChild(0));
        EXPECT_EQ(fresh, list->GetChild(1));
        EXPECT_EQ(third, list->GetChild(2));
        EXPECT_EQ(list.Get(), fresh->GetParent());

        // The index kept up with the replacement: the new item is found, and
        // an item added later too.
        list->AddNode(Value<TestValue>());
        quarn_uint32 position = 0;
        EXPECT_TRUE(list->FindNodeByIdentity(fresh, position));
        EXPECT_EQ(1u, position);
        EXPECT_TRUE(list->FindNodeByIdentity(list->GetChild(3), position));
        // The list had three items and got a fourth, so the last one is found at position 3.
        EXPECT_EQ(3u, position);
        // The replaced item must be gone from the index, even though its parent pointer still
        // leads to the list.
        EXPECT_FALSE(list->FindNodeByIdentity(old.Get(), position));
    }

    TEST_F(AETreeManipulatorTest, ArithmeticOperandsByIdentity)
    {
        // The two operands are built alike, so a comparison by value could not say which one is
        // meant.
        ValuePtr a = Value<TestValue>();
        ValuePtr b = Value<TestValue>();
        ManipArithmetic sum(a, b);
        TestValue* fresh = nullptr;
        // The right operand is replaced first. If equality decided, the left one would match
        // earlier and be lost.
        ValuePtr old = AETreeManipulator::ReplaceValueExpr(b.Get(), Fresh(&fresh));
        EXPECT_EQ(b.Get(), old.Get());
        EXPECT_EQ(a.Get(), sum.GetLeftOperand());
        EXPECT_EQ(fresh, sum.GetRightOperand());
        EXPECT_EQ(&sum, fresh->GetParent());
        TestValue* other = nullptr;
        // The value returned is the operand taken out, and the test's own reference keeps it alive
        // for the comparison. The second replacement must work on a node that has been changed
        // before.
        EXPECT_EQ(a.Get(), AETreeManipulator::ReplaceValueExpr(a.Get(), Fresh(&other)).Get());
        EXPECT_EQ(other, sum.GetLeftOperand());
    }

    TEST_F(AETreeManipulatorTest, OneOperandParents)
    {
        ValuePtr x = Typed(SQL_INTEGER);
        AERename rename(x, quarn_wstring(u"r"));
        TestValue* fresh = nullptr;
        // The parent is found from the value itself, so the caller passes only the old and the new
        // expression.
        EXPECT_EQ(x.Get(), AETreeManipulator::ReplaceValueExpr(x.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, rename.GetOperand());
        EXPECT_EQ(&rename, fresh->GetParent());

        ValuePtr y = Typed(SQL_INTEGER);
        AEAggrFunction sum(QR_FUNCT_SUM, QR_SQ_ALL, y, nullptr);
        TestValue* replacement = nullptr;
        Support::AutoPtr<AEValueExpr> typed = Fresh(&replacement);
        // The new operand is given the same type as the one it replaces before it goes into the
        // aggregate, so the type check at the end is not about a changed operand type.
        replacement->SetType(NewType(SQL_INTEGER));
        EXPECT_EQ(y.Get(), AETreeManipulator::ReplaceValueExpr(y.Get(), std::move(typed)).Get());
        EXPECT_EQ(replacement, sum.GetOperand());
        // The aggregate's type was fixed when it was made.
        EXPECT_EQ(SQL_BIGINT, sum.GetMetadata()->GetSqlType());
    }

    TEST_F(AETreeManipulatorTest, WhenClausesAndTheirValuePlaces)
    {
        ValuePtr whenValue = Value<TestValue>();
        ValuePtr thenValue = Value<TestValue>();
        // In the simple form the left operand is also a value to compare with, so both places can
        // be replaced.
        TestBinary simpleWhen(whenValue, thenValue, AE_NT_VX_SIMPLEWHENCLAUSE);
        TestValue* fresh = nullptr;
        EXPECT_EQ(whenValue.Get(), AETreeManipulator::ReplaceValueExpr(whenValue.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, simpleWhen.GetLeftOperand());
        // The pointer now refers to the second replacement. The first one stays in the left place,
        // already checked above.
        EXPECT_EQ(thenValue.Get(), AETreeManipulator::ReplaceValueExpr(thenValue.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, simpleWhen.GetRightOperand());

        ValuePtr result = Value<TestValue>();
        // In the searched form the left operand is a condition, which is no value expression, so
        // only the result on the right has a replaceable place.
        ManipSearchedWhen searchedWhen(Condition(), result);
        EXPECT_EQ(result.Get(), AETreeManipulator::ReplaceValueExpr(result.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, searchedWhen.GetRightOperand());
        EXPECT_EQ(&searchedWhen, fresh->GetParent());
    }

    TEST_F(AETreeManipulatorTest, LikeOperandsButNoOtherPredicate)
    {
        ValuePtr x = Value<TestValue>();
        ValuePtr p = Value<TestValue>();
        // LIKE is the one two-value predicate whose operands may be exchanged here, the value as
        // well as the pattern.
        ManipPredicate like(AE_NT_BX_LIKE, x, p);
        TestValue* fresh = nullptr;
        EXPECT_EQ(x.Get(), AETreeManipulator::ReplaceValueExpr(x.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, like.GetLeftOperand());
        EXPECT_EQ(p.Get(), AETreeManipulator::ReplaceValueExpr(p.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, like.GetRightOperand());

        // These nodes have the same class and the same operands as the LIKE node above. Only the
        // reported kind differs, so the kind alone decides on the refusal.
        for (AENodeType kind : {AE_NT_BX_COMPARISON, AE_NT_BX_IN, AE_NT_BX_NULL})
        {
            ValuePtr left = Value<TestValue>();
            ValuePtr right = Value<TestValue>();
            ManipPredicate predicate(kind, left, right);
            std::vector<quarn_wstring> parameters = RefusalOf(right.Get(), Fresh(&fresh));
            // The list must not be empty before its first entry is read below. That entry names
            // the refused operation.
            ASSERT_FALSE(parameters.empty());
            EXPECT_EQ(quarn_wstring(u"ReplaceValueExpr"), parameters[0]);
            // A refusal has to come before anything is changed, so both operands are still the
            // ones given to the constructor.
            EXPECT_EQ(right.Get(), predicate.GetRightOperand());
            EXPECT_EQ(left.Get(), predicate.GetLeftOperand());
        }
    }

    TEST_F(AETreeManipulatorTest, TopCountAndSkip)
    {
        ValuePtr skip = Typed(SQL_INTEGER);
        ValuePtr count = Typed(SQL_INTEGER);
        // The skip value comes before the count in the argument list. Both are INTEGER values, so
        // swapping them would compile and only the address checks below would notice.
        AETop top(TableRef({u"a"}), skip, count);
        TestValue* fresh = nullptr;
        // The count is replaced while the skip value is checked to be untouched, and then the
        // other way round. This shows that the two places are told apart by address.
        EXPECT_EQ(count.Get(), AETreeManipulator::ReplaceValueExpr(count.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, top.GetTopValueExpr());
        EXPECT_EQ(skip.Get(), top.GetSkipValueExpr());
        EXPECT_EQ(skip.Get(), AETreeManipulator::ReplaceValueExpr(skip.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, top.GetSkipValueExpr());
        EXPECT_EQ(&top, fresh->GetParent());
    }

    TEST_F(AETreeManipulatorTest, SetClauseValue)
    {
        // The column refers to this table without owning it, so the table is declared first and is
        // destroyed last.
        AETable table(MakeTable({u"c"}));
        SharedPtr<AEColumn> column(new AEColumn(&table, 0));
        ValuePtr v = Typed(SQL_INTEGER);
        ManipSetClause clause(column, v);
        TestValue* fresh = nullptr;
        // Only the assigned value is exchanged. The target column on the left has to remain the
        // same object.
        EXPECT_EQ(v.Get(), AETreeManipulator::ReplaceValueExpr(v.Get(), Fresh(&fresh)).Get());
        EXPECT_EQ(fresh, clause.GetRightOperand());
        EXPECT_EQ(column.Get(), clause.GetLeftOperand());
    }

    TEST_F(AETreeManipulatorTest, ParentsWithoutValuePlacesRefuseAndKeepTheTree)
    {
        TestValue* fresh = nullptr;
        // A value parent of no replaceable kind (a binary node that is not arithmetic).
        ValuePtr argument = Value<TestValue>();
        TestBinary function(argument, Value<TestValue>(), AE_NT_VX_SCALAR_FN);
        EXPECT_EQ(quarn_wstring(u"ReplaceValueExpr"), RefusalOf(argument.Get(), Fresh(&fresh)).at(0));
        // The argument is still in its place, so a caller that meets the refusal can go on using
        // the tree.
        EXPECT_EQ(argument.Get(), function.GetLeftOperand());

        // A relational parent other than TOP: the count of a TOP-N sort.
        Support::AutoPtr<AESortSpecs> specs(new AESortSpecs(1));
        ValuePtr count = Typed(SQL_INTEGER);
        // The count of this node is also a value expression held by a relational parent, just as
        // in TOP, yet it cannot be replaced through the manipulator.
        AETopNSort sorted(TableRef({u"a"}), count, false, std::move(specs), 0);
        EXPECT_EQ(quarn_wstring(u"ReplaceValueExpr"), RefusalOf(count.Get(), Fresh(&fresh)).at(0));
        EXPECT_EQ(count.Get(), sorted.GetTopValueExpr().Get());

        // A parent of no family at all.
        ValuePtr orphan = Value<TestValue>();
        TestNode statement(AE_NT_STMT_QUERY);
        // The parent is neither a value, a boolean nor a relational expression. Adding the value
        // makes the node its parent, which is all the manipulator has to go by.
        statement.Add(orphan);
        EXPECT_EQ(quarn_wstring(u"ReplaceValueExpr"), RefusalOf(orphan.Get(), Fresh(&fresh)).at(0));
        // Both directions are checked: the value still points to its parent, and the parent still
        // holds the value.
        EXPECT_EQ(&statement, orphan->GetParent());
        EXPECT_EQ(orphan.Get(), statement.GetChild(0));
    }

    // The operand places of each multi-operand instance: a full place
    // refuses a set by the operation's name, an empty one a take, a null
    // operand is an invalid argument, and a refused owning operand is
    // deleted with the call (ASan reports a leak otherwise).
    template <typename Node, typename Ptr, typename Make>
    void CheckPlace(Node& io_node, Ptr (Node::*in_take)(), void (Node::*in_set)(Ptr), const char16_t* in_setName,
                    const char16_t* in_takeName, Make in_make)
    {
        // The helper runs for many places, so a failure message carries the name of the setter it
        // was checking.
        SCOPED_TRACE(Narrow(quarn_wstring(in_setName)));
        // The place is full on entry, so setting must throw. The operand made for this attempt is
        // lost to the caller, which is why a new one is made for the final set.
        EXPECT_EQ(quarn_wstring(in_setName),
                  ParametersOf<QRInvalidOperationException>([&] { (io_node.*in_set)(in_make()); }).at(0));
        // Taking empties the place and passes ownership to the local variable, which keeps the
        // node alive for the checks that follow.
        Ptr taken = (io_node.*in_take)();
        ASSERT_NE(nullptr, detail::NodePtrGet(taken));
        // A taken operand keeps its old parent pointer; taking does not clear it.
        EXPECT_EQ(&io_node, detail::NodePtrGet(taken)->GetParent());
        EXPECT_EQ(quarn_wstring(in_takeName), ParametersOf<QRInvalidOperationException>([&] { (io_node.*in_take)(); }).at(0));
        // The place is empty at this point, so the exception can only be about the null operand
        // and not about a full place.
        EXPECT_THROW((io_node.*in_set)(Ptr()), QRInvalidArgumentException);
        Ptr fresh = in_make();
        // The address is noted before the move, because the local pointer gives up the node when
        // it is set.
        AENode* freshNode = detail::NodePtrGet(fresh);
        (io_node.*in_set)(std::move(fresh));
        // The last set succeeds and makes the node the parent. It also shows that the null attempt
        // left the place empty, and it returns the node to the caller with all its places filled.
        EXPECT_EQ(&io_node, freshNode->GetParent());
    }

    using BooleanPairBase = AEBinaryExprT<AEBooleanExpr, AEBooleanExpr, AEBooleanExpr, BoolPtr, BoolPtr>;
    using RelationalPairBase = AEBinaryExprT<AERelationalExpr, AERelationalExpr, AERelationalExpr, RelPtr, RelPtr>;

    class ManipBooleanPair : public BooleanPairBase
    {
    public:
        // Both places start filled, as CheckPlace expects of the node it is given.
        ManipBooleanPair() : AEBinaryExprT(Condition(), Condition()) {}
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        ManipBooleanPair* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_BX_AND; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipBooleanPair"); }
    };

    class ManipRelationalPair : public RelationalPairBase
    {
    public:
        ManipRelationalPair() : AEBinaryExprT(TableRef({u"a"}), TableRef({u"b"})) {}
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        ManipRelationalPair* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_RX_CROSSJOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipRelationalPair"); }
        // The column functions answer with nothing. The tests on this node deal only with its
        // operands and never ask for its columns.
        quarn_uint16 GetColumnCount() override { return 0; }
        DSI::IColumn* GetColumn(quarn_uint16) override { return nullptr; }
        void SetDataNeeded(quarn_uint16, bool) override {}
    };

    /// The statement instances: the condition is the third of three or five.
    class ManipStatementBase : public AEStatement
    {
    public:
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return DSI::ExecutedSQLInfo::GetEmpty(); }
        void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
        AEStatement* Clone() const override { return nullptr; }
        // All statement instances below share this kind, whatever number of operands they have.
        // The checks reach their operands through the template's own functions and not through the
        // kind.
        AENodeType GetNodeType() const override { return AE_NT_STMT_SEARCHEDUPDATE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ManipStatement"); }
    };

    using TablePtr = Support::AutoPtr<AETable>;
    using ListPtr = Support::AutoPtr<AEValueList>;

    class ManipTernary : public AETernaryExprT<ManipStatementBase, AETable, AEValueList, AEBooleanExpr, TablePtr, ListPtr, BoolPtr>
    {
    public:
        // Table, list and condition fill the three places in this order, so the condition under
        // test is the third operand.
        ManipTernary() : AETernaryExprT(TablePtr(new AETable(MakeTable({u"a"}))), ListPtr(new AEValueList()), Condition()) {}
    };

    class ManipQuinary : public AEQuinaryExprT<ManipStatementBase, AETable, AERelationalExpr, AEBooleanExpr, AEValueList,
                                               AEValueList, TablePtr, RelPtr, BoolPtr, ListPtr, ListPtr>
    {
    public:
        // The condition is again third, now with two lists behind it. The two lists have the same
        // type, so only their order tells them apart.
        ManipQuinary()
            : AEQuinaryExprT(TablePtr(new AETable(MakeTable({u"a"}))), TableRef({u"b"}), Condition(),
                             ListPtr(new AEValueList()), ListPtr(new AEValueList()))
        {
        }
    };

    class ManipRowCountPair : public AEBinaryExprT<ManipStatementBase, AETable, AEBooleanExpr, TablePtr, BoolPtr>
    {
    public:
        // With just a table and a condition, the condition is the right operand of a binary node
        // instead of a third one.
        ManipRowCountPair() : AEBinaryExprT(TablePtr(new AETable(MakeTable({u"a"}))), Condition()) {}
    };

    TEST_F(AETreeManipulatorTest, OperandPlacesOfEveryInstance)
    {
        // CheckPlace calls its maker twice, once for the set that is refused and once for the one
        // that succeeds, so it needs a function that builds a new operand on every call and not a
        // ready operand.
        auto condition = [] { return Condition(); };
        auto value = [] { return Value<TestValue>(); };

        ManipBooleanPair booleans;
        // The template base is named explicitly because the member pointers belong to it while the
        // object is of the derived class. Left to deduction, the two would give different node
        // types and the call would not compile.
        CheckPlace<BooleanPairBase>(booleans, &BooleanPairBase::TakeLeftOperand, &BooleanPairBase::SetLeftOperand, u"SetLeftOperand",
                   u"TakeLeftOperand", condition);
        // The left place has been refilled by the check before, so the node is complete again when
        // its right place is tried.
        CheckPlace<BooleanPairBase>(booleans, &BooleanPairBase::TakeRightOperand, &BooleanPairBase::SetRightOperand, u"SetRightOperand",
                   u"TakeRightOperand", condition);

        ManipRelationalPair relations;
        auto table = [] { return TableRef({u"c"}); };
        CheckPlace<RelationalPairBase>(relations, &RelationalPairBase::TakeLeftOperand, &RelationalPairBase::SetLeftOperand,
                   u"SetLeftOperand", u"TakeLeftOperand", table);
        CheckPlace<RelationalPairBase>(relations, &RelationalPairBase::TakeRightOperand, &RelationalPairBase::SetRightOperand,
                   u"SetRightOperand", u"TakeRightOperand", table);

        ManipArithmetic values(value(), value());
        // These operands are shared pointers, unlike the owning ones above. The same helper serves
        // both, since it reads the raw node through NodePtrGet.
        CheckPlace<TestBinaryBase>(values, &TestBinaryBase::TakeLeftOperand, &TestBinaryBase::SetLeftOperand,
                                   u"SetLeftOperand", u"TakeLeftOperand", value);
        CheckPlace<TestBinaryBase>(values, &TestBinaryBase::TakeRightOperand, &TestBinaryBase::SetRightOperand,
                                   u"SetRightOperand", u"TakeRightOperand", value);

        ManipSearchedWhen when(Condition(), value());
        // The two places hold different families here, so each check gets the maker that fits: a
        // condition for the left and a value for the right.
        CheckPlace<SearchedWhenBase>(when, &SearchedWhenBase::TakeLeftOperand, &SearchedWhenBase::SetLeftOperand,
                                     u"SetLeftOperand", u"TakeLeftOperand", condition);
        CheckPlace<SearchedWhenBase>(when, &SearchedWhenBase::TakeRightOperand, &SearchedWhenBase::SetRightOperand,
                                     u"SetRightOperand", u"TakeRightOperand", value);

        ManipPredicate predicate(AE_NT_BX_LIKE, value(), value());
        CheckPlace<TwoValuePredicateBase>(predicate, &TwoValuePredicateBase::TakeRightOperand,
                                          &TwoValuePredicateBase::SetRightOperand, u"SetRightOperand",
                                          u"TakeRightOperand", value);

        // The column inside the clause points at this table, so the table must be declared before
        // the clause to be destroyed after it.
        AETable target(MakeTable({u"c"}));
        ManipSetClause clause(SharedPtr<AEColumn>(new AEColumn(&target, 0)), value());
        // Only the value side is exercised. The column on the left stays in place throughout.
        CheckPlace<SetClauseInstance>(clause, &SetClauseInstance::TakeRightOperand, &SetClauseInstance::SetRightOperand,
                                      u"SetRightOperand", u"TakeRightOperand", value);

        ManipRowCountPair rowCount;
        using RowCountBase = AEBinaryExprT<ManipStatementBase, AETable, AEBooleanExpr, TablePtr, BoolPtr>;
        // For the statement instances only the condition's place is checked; the table beside it
        // is left alone.
        CheckPlace<RowCountBase>(rowCount, &RowCountBase::TakeRightOperand, &RowCountBase::SetRightOperand,
                                 u"SetRightOperand", u"TakeRightOperand", condition);

        ManipTernary ternary;
        using TernaryBase = AETernaryExprT<ManipStatementBase, AETable, AEValueList, AEBooleanExpr, TablePtr, ListPtr, BoolPtr>;
        // The same rules hold for the third place of a three-operand node, with the errors naming
        // SetThirdOperand and TakeThirdOperand.
        CheckPlace<TernaryBase>(ternary, &TernaryBase::TakeThirdOperand, &TernaryBase::SetThirdOperand,
                                u"SetThirdOperand", u"TakeThirdOperand", condition);

        ManipQuinary quinary;
        using QuinaryBase = AEQuinaryExprT<ManipStatementBase, AETable, AERelationalExpr, AEBooleanExpr, AEValueList,
                                           AEValueList, TablePtr, RelPtr, BoolPtr, ListPtr, ListPtr>;
        // The five-operand node uses the same operation names for its condition, so the error text
        // does not depend on how many operands follow.
        CheckPlace<QuinaryBase>(quinary, &QuinaryBase::TakeThirdOperand, &QuinaryBase::SetThirdOperand,
                                u"SetThirdOperand", u"TakeThirdOperand", condition);
    }
}
}
