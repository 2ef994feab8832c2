// Proxy columns: what they describe before and after binding, equality by
// binding, copies, logs and the misuses that must raise rather than crash.
#include "AETreeTestSupport.h"

#include <sql.h>
#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A relation whose columns are the given value nodes (unnamed unless
    /// the node carries a name).
    class TestColumnsRelation : public AETerminalExprT<AERelationalExpr>
    {
    public:
        // The value nodes are shared and not copied, so a column seen through a proxy is the very
        // node the test made.
        explicit TestColumnsRelation(std::vector<SharedPtr<AEValueExpr>> in_columns) : m_columns(std::move(in_columns)) {}

        void AcceptVisitor(AENodeVisitor&) override {}
        // A clone is a new relation over the same value nodes.
        TestColumnsRelation* Clone() const override { return new TestColumnsRelation(m_columns); }
        AENodeType GetNodeType() const override { return AE_NT_RX_PROJECT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Relation"); }
        quarn_uint16 GetColumnCount() override { return static_cast<quarn_uint16>(m_columns.size()); }
        // A number past the end raises from at() instead of reading outside the vector.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.at(in_column).Get(); }
        void SetDataNeeded(quarn_uint16, bool) override {}

    private:
        std::vector<SharedPtr<AEValueExpr>> m_columns;
    };

    SharedPtr<AEValueExpr> TypedValue(const char16_t* in_name, quarn_int16 in_sqlType, bool in_unnamed = false)
    {
        // The raw pointer is kept until type and flag are set, because those setters belong to the
        // test class and not to AEValueExpr. Ownership passes to the SharedPtr on return.
        TestValue* value = new TestValue(in_name);
        value->SetType(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
        value->Description().m_unnamed = in_unnamed;
        return SharedPtr<AEValueExpr>(value);
    }

    class AEProxyColumnTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        // Holds the first count on the scope. Every living proxy adds one, which the
        // reference-count checks rely on.
        SharedPtr<AEQueryScope> m_scope{new AEQueryScope()};
    };

    TEST_F(AEProxyColumnTest, DescribesItsExpressionUntilBoundThenTheRelationsColumn)
    {
        SharedPtr<AEValueExpr> sum = TypedValue(u"SUM_B", SQL_DOUBLE);
        TestColumnsRelation aggregate({TypedValue(u"c", SQL_INTEGER), TypedValue(u"total", SQL_BIGINT)});
        // With no relation given, column number 1 is accepted and has no effect yet; the proxy
        // describes the expression.
        AEProxyColumn proxy(sum, m_scope.Get(), nullptr, 1);
        EXPECT_EQ(2, m_scope->GetRefCount());
        EXPECT_EQ(sum.Get(), proxy.GetColumn());
        EXPECT_EQ(SQL_DOUBLE, proxy.GetMetadata()->GetSqlType());
        quarn_wstring name;
        proxy.GetName(name);
        EXPECT_EQ("SUM_B", Narrow(name));

        // Binding switches the description to column 1 of the relation: BIGINT "total" in place of
        // DOUBLE "SUM_B". Column 0 has another type and name, so a wrong position would show.
        proxy.SetRelationalExpr(&aggregate);
        EXPECT_EQ(SQL_BIGINT, proxy.GetMetadata()->GetSqlType());
        proxy.GetName(name);
        EXPECT_EQ("total", Narrow(name));
        EXPECT_EQ(&aggregate, proxy.GetRelationalExpr());
        EXPECT_EQ(m_scope.Get(), proxy.GetQueryScopeResolved());
        EXPECT_EQ(1, proxy.GetColumnNum());
        EXPECT_EQ(AE_NT_VX_PROXYCOLUMN, proxy.GetNodeType());
        EXPECT_EQ(&proxy, proxy.GetAsProxyColumn());
    }

    TEST_F(AEProxyColumnTest, ConstructionChecksItsArguments)
    {
        TestColumnsRelation three({TypedValue(u"a", SQL_INTEGER), TypedValue(u"b", SQL_INTEGER),
                                   TypedValue(u"c", SQL_INTEGER)});
        SharedPtr<AEValueExpr> expr = TypedValue(u"x", SQL_INTEGER);
        // Three columns allow numbers 0 to 2, so 3 is the first one refused and the next line
        // covers the last one accepted.
        EXPECT_THROW(AEProxyColumn(expr, m_scope.Get(), &three, 3), QRInvalidArgumentException);
        EXPECT_NO_THROW(AEProxyColumn(expr, m_scope.Get(), &three, 2));
        EXPECT_THROW(AEProxyColumn(SharedPtr<AEValueExpr>(), m_scope.Get(), nullptr, 0), QRInvalidArgumentException);
        EXPECT_THROW(AEProxyColumn(expr, nullptr, nullptr, 0), QRInvalidArgumentException);
        // No count of the scope is left behind by a failed construction.
        EXPECT_EQ(1, m_scope->GetRefCount());

        AEProxyColumn proxy(expr, m_scope.Get(), nullptr, 0);
        // A proxy may start out without a relation, but neither setter can be used to put it back
        // to none.
        EXPECT_THROW(proxy.SetRelationalExpr(nullptr), QRInvalidArgumentException);
        EXPECT_THROW(proxy.SetMaterializedRelationalExpr(nullptr), QRInvalidArgumentException);
    }

    TEST_F(AEProxyColumnTest, EqualityIsByBinding)
    {
        TestColumnsRelation relation({TypedValue(u"a", SQL_INTEGER), TypedValue(u"b", SQL_INTEGER)});
        TestColumnsRelation other({TypedValue(u"a", SQL_INTEGER), TypedValue(u"b", SQL_INTEGER)});
        AEProxyColumn first(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), &relation, 1);
        // Expression name and type differ from those of the first proxy on purpose. Relation and
        // column number agree, and that alone makes the two equal.
        AEProxyColumn second(TypedValue(u"y", SQL_DOUBLE), m_scope.Get(), &relation, 1);
        AEProxyColumn otherColumn(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), &relation, 0);
        // The other relation has columns of the same names and types but is another object, so the
        // proxies differ.
        AEProxyColumn otherRelation(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), &other, 1);
        EXPECT_TRUE(first.IsEqual(&second));
        EXPECT_TRUE(first.IsEquivalent(&second));
        EXPECT_FALSE(first.IsEqual(&otherColumn));
        EXPECT_FALSE(first.IsEqual(&otherRelation));
        TestValue notAProxy(u"x");
        // A node of another kind is simply unequal; only null or an unbound proxy raises.
        EXPECT_FALSE(first.IsEqual(&notAProxy));

        // An unbound proxy, or a null argument, raises instead of ending the
        // process: repeated-subtree detection reaches this from SQL text.
        AEProxyColumn unbound(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), nullptr, 1);
        EXPECT_THROW(unbound.IsEqual(&first), QRInvalidOperationException);
        EXPECT_THROW(first.IsEqual(nullptr), QRInvalidOperationException);
        // The invalid number gets through construction and binding, and the error appears on use.
        // Comparing raises an invalid operation, while fetching the column raises a logic error.
        AEProxyColumn invalidNumber(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), nullptr, QR_INVALID_COLUMN_NUMBER);
        invalidNumber.SetRelationalExpr(&relation);
        EXPECT_THROW(invalidNumber.IsEqual(&first), QRInvalidOperationException);
        EXPECT_THROW(invalidNumber.GetColumn(), QRLogicErrorException);
    }

    TEST_F(AEProxyColumnTest, CopiesKeepTheBindingOnly)
    {
        TestColumnsRelation relation({TypedValue(u"a", SQL_INTEGER)});
        AEProxyColumn proxy(TypedValue(u"x", SQL_DOUBLE), m_scope.Get(), &relation, 0);
        Quarn::Support::AutoPtr<AEProxyColumn> copy(proxy.Clone());
        // One count each for the fixture, the proxy and the copy.
        EXPECT_EQ(3, m_scope->GetRefCount());
        // The copy drops the expression and keeps relation and number. Its type is therefore the
        // INTEGER of the relation's column, not the DOUBLE of the expression.
        EXPECT_EQ(nullptr, copy->GetRefExpr());
        EXPECT_EQ(nullptr, copy->GetRefExprShared().Get());
        EXPECT_EQ(&relation, copy->GetRelationalExpr());
        EXPECT_EQ(nullptr, copy->GetMaterializedRelationalExpr());
        EXPECT_TRUE(copy->IsEqual(&proxy));
        EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
        std::vector<AENode*> pointers;
        copy->CollectChildPointers(pointers);
        // The expression's slot stays in the list as null, so the relation keeps its second place.
        EXPECT_EQ((std::vector<AENode*>{nullptr, &relation}), pointers);
        copy.Reset();
        // Destroying the copy gives back its count on the scope.
        EXPECT_EQ(2, m_scope->GetRefCount());

        // A copy of an unbound proxy has nothing to describe: its column face
        // raises rather than reading through null.
        AEProxyColumn unbound(TypedValue(u"x", SQL_DOUBLE), m_scope.Get(), nullptr, 0);
        Quarn::Support::AutoPtr<AEProxyColumn> empty(unbound.Clone());
        // The expression was not copied and there is no relation either. GetColumn() may answer
        // null here, but GetMetadata() must raise.
        EXPECT_EQ(nullptr, empty->GetColumn());
        EXPECT_THROW(empty->GetMetadata(), QRInvalidOperationException);
    }

    TEST_F(AEProxyColumnTest, LogNamesTheColumnOrTheRelationAndPosition)
    {
        AETable table(MakeTable({u"a", u"b"}, u"", u"", u"t"));
        AEProxyColumn named(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), &table, 1);
        // Column 1 of table "t" is "b". The name "x" of the expression plays no part once the
        // proxy is bound.
        EXPECT_EQ("AEProxyColumn: t.b", Narrow(named.GetLogString()));

        TestColumnsRelation relation({TypedValue(u"a", SQL_INTEGER), TypedValue(nullptr, SQL_INTEGER, true)});
        AEProxyColumn unnamed(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), &relation, 1);
        // The column is flagged as unnamed, so the text falls back to the relation's own log
        // string and the position counted from 0.
        EXPECT_EQ("AEProxyColumn: Relation - column #1", Narrow(unnamed.GetLogString()));

        AEProxyColumn unbound(TypedValue(u"x", SQL_INTEGER), m_scope.Get(), nullptr, 0);
        // An unbound proxy has an expression but no relation to name, and the log raises instead
        // of printing the expression.
        EXPECT_THROW(unbound.GetLogString(), QRLogicErrorException);
    }
}
}
