// Set-function nodes: the result type of each function over each operand
// family with the precision caps, the refused operand types, the result
// column, equality, log texts, the coercion hooks, and the data engine's
// aggregates with their borrowed result type.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace QuarnAETreeTest
{
namespace
{
    // Checks what a set-function node works out from its operand when it is built: result type,
    // result column, or a refusal by exception. AggrOperand makes a typed operand with a full
    // column description, Aggr wraps it in a node, and the tests read the node's metadata back.
    // Two fakes take the place of a coercion handler and a data engine's aggregate; both record
    // what they were asked, so tests can check the calls as well as the results. The guard in the
    // fixture has to exist before the first type is made and outlast the nodes of the test body.
    class AEAggrFunctionTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    /// An operand of the type, with precision and scale for exact numerics,
    /// length and precision for intervals; named like a table column.
    SharedPtr<AEValueExpr> AggrOperand(quarn_int16 in_type, quarn_int16 in_precision = 0, quarn_int16 in_scale = 0,
                                       quarn_uint32 in_length = 0)
    {
        // Typed hands back the concrete node through this pointer so that its description can be
        // filled in; the shared pointer remains the owner.
        TestValue* node = nullptr;
        SharedPtr<AEValueExpr> value = Typed(in_type, &node, in_length);
        // Zero means "leave what Typed set", so a precision of 0 cannot be asked for explicitly.
        // The same goes for the scale below.
        if (0 != in_precision)
        {
            node->GetMetadata()->SetPrecision(in_precision);
        }
        if (0 != in_scale)
        {
            node->GetMetadata()->SetScale(in_scale);
        }
        // Each name part gets a value so that the result-column test can tell a part that was
        // cleared from one that was never set.
        node->Description().m_name = quarn_wstring(u"x");
        node->Description().m_label = quarn_wstring(u"x");
        node->Description().m_tableName = quarn_wstring(u"t");
        node->Description().m_schemaName = quarn_wstring(u"s");
        node->Description().m_catalogName = quarn_wstring(u"c");
        node->Description().m_unnamed = false;
        // Zero is SQL_NO_NULLS, the value that the nullability checks below expect to see.
        node->Description().m_nullable = 0;
        return value;
    }

    // Without a handler the engine's own rules decide the type. The node is built on the spot, so
    // a refused operand throws from this call.
    SharedPtr<AEValueExpr> Aggr(QRAggrFnId in_id, SharedPtr<AEValueExpr> in_operand,
                                QRSetQuantifier in_quantifier = QR_SQ_ALL, ICoercionHandler* in_handler = nullptr)
    {
        return SharedPtr<AEValueExpr>(new AEAggrFunction(in_id, in_quantifier, std::move(in_operand), in_handler));
    }

    // One row of the type table. An operand precision or scale of 0 goes to AggrOperand, where it
    // means "not set".
    struct AggrTypeCase
    {
        QRAggrFnId m_id;
        quarn_int16 m_operandType;
        quarn_int16 m_operandPrecision;
        quarn_int16 m_operandScale;
        quarn_int16 m_resultType;
        quarn_int16 m_resultPrecision;  // -1: not checked
        quarn_int16 m_resultScale;      // -1: not checked
    };

    TEST_F(AEAggrFunctionTest, ResultTypesWithTheirCaps)
    {
        // The exact AVG rows fit a growth of 11 digits in precision and scale: (10,2) gives
        // (21,13), and (30,2) would give 41 digits and is cut to 38 with scale 13. The growth
        // shrinks when precision nears 134: from (130,5) only 4 digits are left, so the scale is 5
        // + 4 = 9, and from (134,0) none are. SUM goes straight to 38 digits and keeps the scale
        // up to that limit, so scale 40 becomes 38. Changing one limit therefore moves several
        // rows.
        const AggrTypeCase cases[] = {
            // Exact results keep within ODBC's 38 digits.
            {QR_FUNCT_SUM, SQL_DECIMAL, 10, 2, SQL_DECIMAL, 38, 2},
            {QR_FUNCT_SUM, SQL_DECIMAL, 38, 10, SQL_DECIMAL, 38, 10},
            {QR_FUNCT_SUM, SQL_DECIMAL, 134, 40, SQL_DECIMAL, 38, 38},
            {QR_FUNCT_AVG, SQL_DECIMAL, 10, 2, SQL_DECIMAL, 21, 13},
            {QR_FUNCT_AVG, SQL_DECIMAL, 30, 2, SQL_DECIMAL, 38, 13},
            {QR_FUNCT_AVG, SQL_DECIMAL, 38, 10, SQL_DECIMAL, 38, 21},
            {QR_FUNCT_AVG, SQL_NUMERIC, 38, 0, SQL_DECIMAL, 38, 11},
            {QR_FUNCT_AVG, SQL_DECIMAL, 130, 5, SQL_DECIMAL, 38, 9},
            {QR_FUNCT_AVG, SQL_DECIMAL, 134, 0, SQL_DECIMAL, 38, 0},
            {QR_FUNCT_SUM, SQL_NUMERIC, 5, 0, SQL_DECIMAL, 38, 0},
            {QR_FUNCT_SUM, SQL_INTEGER, 0, 0, SQL_BIGINT, -1, -1},
            {QR_FUNCT_SUM, SQL_BIGINT, 0, 0, SQL_BIGINT, -1, -1},
            {QR_FUNCT_AVG, SQL_BIGINT, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_SUM, SQL_BIT, 0, 0, SQL_BIGINT, -1, -1},
            {QR_FUNCT_AVG, SQL_REAL, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_SUM, SQL_FLOAT, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_VAR, SQL_DECIMAL, 10, 2, SQL_DECIMAL, 38, 13},
            {QR_FUNCT_STDDEV, SQL_DECIMAL, 38, 30, SQL_DECIMAL, 38, 37},
            {QR_FUNCT_STDDEV_POP, SQL_DECIMAL, 38, 0, SQL_DECIMAL, 38, 11},
            {QR_FUNCT_STDDEV, SQL_INTEGER, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_VAR_POP, SQL_BIT, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_VAR, SQL_DOUBLE, 0, 0, SQL_DOUBLE, -1, -1},
            {QR_FUNCT_MAX, SQL_LONGVARCHAR, 0, 0, SQL_LONGVARCHAR, -1, -1},
            {QR_FUNCT_MIN, SQL_DECIMAL, 12, 3, SQL_DECIMAL, 12, 3},
            {QR_FUNCT_MAX, SQL_TYPE_DATE, 0, 0, SQL_TYPE_DATE, -1, -1},
        };
        for (const AggrTypeCase& c : cases)
        {
            // Names the function and operand type in a failure message, since all rows share the
            // same expectations.
            SCOPED_TRACE(::testing::Message() << "function " << c.m_id << " over type " << c.m_operandType);
            SharedPtr<AEValueExpr> node = Aggr(c.m_id, AggrOperand(c.m_operandType, c.m_operandPrecision, c.m_operandScale));
            Support::SqlTypeMetadata* type = node->GetMetadata();
            EXPECT_EQ(c.m_resultType, type->GetSqlType());
            // The test is for negative values, not for zero, because a scale of 0 is a real
            // expectation in some rows.
            if (c.m_resultPrecision >= 0)
            {
                EXPECT_EQ(c.m_resultPrecision, type->GetPrecision());
            }
            if (c.m_resultScale >= 0)
            {
                EXPECT_EQ(c.m_resultScale, type->GetScale());
            }
        }
    }

    TEST_F(AEAggrFunctionTest, IntervalsKeepTheirTypeAndPrecisions)
    {
        for (QRAggrFnId id : {QR_FUNCT_SUM, QR_FUNCT_AVG})
        {
            // For an interval the precision 3 is that of the seconds and the length 5 is that of
            // the leading field. They are different numbers so that a mix-up of the two would
            // show.
            SharedPtr<AEValueExpr> node = Aggr(id, AggrOperand(SQL_INTERVAL_DAY_TO_SECOND, 3, 0, 5));
            Support::SqlTypeMetadata* type = node->GetMetadata();
            EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND, type->GetSqlType());
            EXPECT_EQ(5u, type->GetLengthOrIntervalPrecision());
            EXPECT_EQ(3, type->GetPrecision());
        }
    }

    TEST_F(AEAggrFunctionTest, RefusedOperandTypesNameTheTypeAndTheFunction)
    {
        // The list also marks borders between functions: MAX and MIN refuse LONGVARBINARY but
        // accept LONGVARCHAR in the type table, and STDDEV refuses an interval, which SUM and AVG
        // keep.
        const std::vector<std::pair<QRAggrFnId, quarn_int16>> refused = {
            {QR_FUNCT_SUM, SQL_VARCHAR},  {QR_FUNCT_SUM, SQL_WCHAR},     {QR_FUNCT_SUM, SQL_VARBINARY},
            {QR_FUNCT_SUM, SQL_TYPE_DATE}, {QR_FUNCT_AVG, SQL_TYPE_TIMESTAMP}, {QR_FUNCT_SUM, SQL_GUID},
            {QR_FUNCT_MAX, SQL_LONGVARBINARY}, {QR_FUNCT_MIN, SQL_LONGVARBINARY},
            {QR_FUNCT_STDDEV, SQL_INTERVAL_DAY}, {QR_FUNCT_VAR, SQL_CHAR}, {QR_FUNCT_VAR_POP, SQL_TYPE_DATE},
        };
        for (const auto& entry : refused)
        {
            SCOPED_TRACE(::testing::Message() << "function " << entry.first << " over type " << entry.second);
            // Built outside the lambdas so that the exception can come only from the aggregate.
            // Each lambda passes a copy of the pointer, so the operand survives the first refusal
            // and serves the second attempt.
            SharedPtr<AEValueExpr> operand = AggrOperand(entry.second);
            EXPECT_EQ(quarn_wstring(u"InvalidOperandTypeForSetFn"),
                      SqlErrorKeyOf([&] { Aggr(entry.first, operand); }));
            std::vector<quarn_wstring> parameters =
                ParametersOf<QRSqlErrorException>([&] { Aggr(entry.first, operand); });
            // Stops the test here on a wrong count, because the next lines index the vector. The
            // type comes first, then the function.
            ASSERT_EQ(2u, parameters.size());
            EXPECT_EQ(Support::GetProcessSqlDataTypeUtilities()->GetStringForSqlType(entry.second), parameters[0]);
            EXPECT_EQ(QRGetStringForAggrFn(entry.first), parameters[1]);
        }
    }

    // COUNT(x) is described as COUNT(*) (a signed BIGINT, never NULL),
    // which the optimizer may make of it.
    TEST_F(AEAggrFunctionTest, CountTakesAnyOperandAndIsDescribedAsCountStar)
    {
        // LONGVARBINARY is included because MAX and MIN refuse it; the described result is the
        // same for every operand type here.
        for (quarn_int16 type : {SQL_VARCHAR, SQL_LONGVARBINARY, SQL_INTEGER})
        {
            SharedPtr<AEValueExpr> count = Aggr(QR_FUNCT_COUNT, AggrOperand(type));
            EXPECT_EQ(SQL_BIGINT, count->GetMetadata()->GetSqlType());
            EXPECT_FALSE(count->GetMetadata()->IsUnsigned());
            EXPECT_EQ(20u, count->GetColumnMetadata()->m_columnLength);
            EXPECT_EQ(SQL_NO_NULLS, count->GetColumnMetadata()->m_nullable);
        }
    }

    TEST_F(AEAggrFunctionTest, ResultColumnIsUnnamedAndKeepsTheOperandsOtherParts)
    {
        SharedPtr<AEValueExpr> sum = Aggr(QR_FUNCT_SUM, AggrOperand(SQL_INTEGER));
        // The description belongs to the node, so the pointer is good only while the sum is alive.
        DSI::DSIColumnMetadata* column = sum->GetColumnMetadata();
        EXPECT_TRUE(column->m_unnamed);
        EXPECT_TRUE(sum->IsUnnamed());
        // The name and the three qualifying parts are cleared, since a sum is no longer a column
        // of that table, while the label "x" is carried over.
        EXPECT_TRUE(column->m_name.IsNull());
        EXPECT_TRUE(column->m_tableName.IsNull());
        EXPECT_TRUE(column->m_schemaName.IsNull());
        EXPECT_TRUE(column->m_catalogName.IsNull());
        EXPECT_EQ(quarn_wstring(u"x"), column->m_label);
        // Nullability is the operand's.
        EXPECT_EQ(0, sum->IsNullable());
    }

    TEST_F(AEAggrFunctionTest, IdsAndOperandsThatMakeNoNode)
    {
        // The operand is a valid one, so the unknown function number is the only reason for the
        // refusal.
        EXPECT_THROW(Aggr(static_cast<QRAggrFnId>(2), AggrOperand(SQL_INTEGER)), QRInvalidArgumentException);
        // A missing operand is reported from the step that works out the metadata, and the first
        // parameter carries that step's name.
        std::vector<quarn_wstring> parameters =
            ParametersOf<QRInvalidOperationException>([] { Aggr(QR_FUNCT_SUM, SharedPtr<AEValueExpr>()); });
        ASSERT_FALSE(parameters.empty());
        EXPECT_EQ(quarn_wstring(u"InitializeMetadata"), parameters[0]);
    }

    TEST_F(AEAggrFunctionTest, EqualityLogAndCopies)
    {
        SharedPtr<AEValueExpr> x = AggrOperand(SQL_INTEGER);
        TestValue* yNode = nullptr;
        SharedPtr<AEValueExpr> y = Typed(SQL_INTEGER, &yNode);
        // The tag separates y from x for IsEquivalent but not for IsEqual, which is how the two
        // comparisons are told apart below.
        yNode->m_tag = 1;
        SharedPtr<AEValueExpr> sumAll = Aggr(QR_FUNCT_SUM, x);
        // The operand becomes a child with a parent link to one node, so further aggregates over x
        // get a clone instead of sharing it.
        SharedPtr<AEValueExpr> sumDistinct = Aggr(QR_FUNCT_SUM, SharedPtr<AEValueExpr>(x->Clone()), QR_SQ_DISTINCT);
        SharedPtr<AEValueExpr> sumOfY = Aggr(QR_FUNCT_SUM, y);
        EXPECT_FALSE(sumAll->IsEqual(sumDistinct.Get()));
        EXPECT_TRUE(sumAll->IsEqual(sumOfY.Get()));
        EXPECT_FALSE(sumAll->IsEquivalent(sumOfY.Get()));
        EXPECT_FALSE(sumAll->IsEqual(Aggr(QR_FUNCT_MAX, SharedPtr<AEValueExpr>(x->Clone())).Get()));

        EXPECT_EQ(quarn_wstring(u"AEAggrFunction: COUNT ALL"), Aggr(QR_FUNCT_COUNT, SharedPtr<AEValueExpr>(x->Clone()))->GetLogString());
        EXPECT_EQ(quarn_wstring(u"AEAggrFunction: SUM DISTINCT"), sumDistinct->GetLogString());

        Support::AutoPtr<AEValueExpr> copy(sumDistinct->Clone());
        EXPECT_TRUE(copy->IsEquivalent(sumDistinct.Get()));
        EXPECT_EQ(QR_SQ_DISTINCT, copy->GetAsAggrFunction()->GetSetQuantifier());
        EXPECT_EQ(SQL_BIGINT, copy->GetMetadata()->GetSqlType());
        // A copy has its own metadata and its own operand, and the operand's parent link must lead
        // to the copy. Otherwise a change to one tree would reach into the other.
        EXPECT_NE(copy->GetMetadata(), sumDistinct->GetMetadata());
        EXPECT_NE(sumDistinct->GetChild(0), copy->GetChild(0));
        EXPECT_EQ(copy.Get(), copy->GetChild(0)->GetParent());
    }

    /// A coercion handler that imposes BIGINT on SUM and marks the result column.
    class AggrHandler : public ICoercionHandler
    {
    public:
        TypePtr CoerceAggrFnMetadata(QRAggrFnId in_id, const Type* in_operand) override
        {
            m_seenType = in_operand->GetSqlType();
            // An empty pointer declines, and the engine then applies its own rule. Only SUM is
            // taken over, so AVG can show the fallback.
            return (QR_FUNCT_SUM == in_id) ? TypePtr(NewType(SQL_BIGINT)) : TypePtr();
        }

        // Changes the finished result column in place. Unlike the type hook, it acts for every
        // function.
        void CoerceAggrFnColumnMetadata(QRAggrFnId, const Column* in_operand, Column* io_result) override
        {
            m_seenOperandName = in_operand->m_name;
            io_result->m_searchable = 1;
        }

        quarn_int16 m_seenType = 0;
        quarn_wstring m_seenOperandName;
    };

    TEST_F(AEAggrFunctionTest, CoercionHandlerIsAskedFirst)
    {
        // Passed to the nodes as a plain pointer and declared before them, so it outlives both.
        AggrHandler handler;
        SharedPtr<AEValueExpr> sum = Aggr(QR_FUNCT_SUM, AggrOperand(SQL_DECIMAL, 10, 2), QR_SQ_ALL, &handler);
        // The engine's own rule would give DECIMAL here, so BIGINT proves that the handler's
        // answer won.
        EXPECT_EQ(SQL_BIGINT, sum->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_DECIMAL, handler.m_seenType);
        EXPECT_EQ(quarn_wstring(u"x"), handler.m_seenOperandName);
        EXPECT_EQ(1, sum->GetColumnMetadata()->m_searchable);
        // A declined hook leaves the engine's rule.
        SharedPtr<AEValueExpr> avg = Aggr(QR_FUNCT_AVG, AggrOperand(SQL_DECIMAL, 10, 2), QR_SQ_ALL, &handler);
        EXPECT_EQ(SQL_DECIMAL, avg->GetMetadata()->GetSqlType());
        // The operand's 10 digits plus the 11 that AVG adds, just as without a handler.
        EXPECT_EQ(21, avg->GetMetadata()->GetPrecision());
    }

    /// A data-engine aggregate whose result type changes with its argument.
    class FakeCustomAggregate : public ICustomAggregateFn
    {
    public:
        FakeCustomAggregate() : m_type(NewType(SQL_INTEGER)) {}

        void GetName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"MEDIAN"); }
        // Hands out the function's own type without giving up ownership; a node that keeps the
        // pointer must not delete it.
        Support::SqlTypeMetadata* GetMetadata() override { return m_type.Get(); }
        quarn_int32 GetSetQuantifier() override { return m_quantifier; }
        // Returns true only when the type was replaced. The flag is recorded first, so it is known
        // even for a call that changes nothing.
        bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_types, bool in_isFirst) override
        {
            m_lastFirstFlag = in_isFirst;
            // The size is tested first, so the first element is never read from an empty vector.
            if (in_types.size() != 1 || in_types[0]->GetSqlType() == m_type->GetSqlType())
            {
                return false;
            }
            // The old type is kept, not destroyed, because nodes may still hold the borrowed
            // pointer until they ask again.
            m_retired.push_back(std::move(m_type));
            // A clone, so the function's type does not depend on the life of the operand.
            m_type.Reset(in_types[0]->Clone());
            return true;
        }

        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_retired;
        quarn_int32 m_quantifier = 0;
        bool m_lastFirstFlag = true;
    };

    TEST_F(AEAggrFunctionTest, CustomAggregateBorrowsTheFunctionsType)
    {
        SharedPtr<FakeCustomAggregate> fn(new FakeCustomAggregate());
        TestValue* operandNode = nullptr;
        SharedPtr<AEValueExpr> operand = Typed(SQL_INTEGER, &operandNode);
        // A second shared pointer made from the raw one relies on the reference count living in
        // the object itself; with a separate count the function would be destroyed twice.
        Support::AutoPtr<AECustomAggregateFn> node(new AECustomAggregateFn(SharedPtr<ICustomAggregateFn>(fn.Get()), operand));
        // Compares addresses, not contents: the node must hold the function's type itself. The
        // operand is INTEGER like the function's first type, so nothing was replaced yet.
        EXPECT_EQ(fn->m_type.Get(), node->GetMetadata());
        EXPECT_EQ(quarn_wstring(u"MEDIAN"), node->GetAggrFnName());
        EXPECT_EQ(quarn_wstring(u"AECustomAggregateFn: MEDIAN ALL"), node->GetLogString());
        // The result's own description: coercibility 0 and the result type's
        // length, whatever the operand's size.
        EXPECT_EQ(0, node->GetColumnMetadata()->m_collatingCoercibility);
        EXPECT_EQ(fn->m_type->GetLengthOrIntervalPrecision(), node->GetColumnMetadata()->m_columnLength);

        // The operand's type changes: asked again, the node borrows the new type.
        operandNode->SetType(NewType(SQL_DOUBLE));
        // A change of the operand's type does not reach the aggregate by itself; this call passes
        // it on. The function then sees a first-call flag of false and swaps INTEGER for DOUBLE.
        node->UpdateMetadata(nullptr);
        EXPECT_FALSE(fn->m_lastFirstFlag);
        EXPECT_EQ(fn->m_type.Get(), node->GetMetadata());
        EXPECT_EQ(SQL_DOUBLE, node->GetMetadata()->GetSqlType());

        // A copy borrows the same type and shares the function object.
        Support::AutoPtr<AECustomAggregateFn> copy(node->Clone());
        EXPECT_EQ(fn->m_type.Get(), copy->GetMetadata());
        EXPECT_EQ(fn.Get(), copy->GetCustomAggregateFn().Get());
        EXPECT_TRUE(copy->IsEqual(node.Get()));
        // The quantifier is read from the shared function at each call, so the existing copy
        // follows the change: 0 reads ALL, 1 reads DISTINCT, and 5 is neither and throws.
        fn->m_quantifier = 1;
        EXPECT_EQ(quarn_wstring(u"AECustomAggregateFn: MEDIAN DISTINCT"), copy->GetLogString());
        fn->m_quantifier = 5;
        EXPECT_THROW(copy->GetLogString(), QRLogicErrorException);
        fn->m_quantifier = 0;
        // Destroying both nodes leaves the function's type alone (ASan sees a double delete).
        node.Reset();
        copy.Reset();
        EXPECT_EQ(SQL_DOUBLE, fn->m_type->GetSqlType());
        // A missing function object is refused as an invalid argument, even with a good operand.
        EXPECT_THROW(AECustomAggregateFn(SharedPtr<ICustomAggregateFn>(), Typed(SQL_INTEGER)), QRInvalidArgumentException);
    }
}
}
