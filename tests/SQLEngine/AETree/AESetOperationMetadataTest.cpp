// The combined metadata of several values: CASE branches under the UNION
// rules, the result columns of set operations, the data engine's hooks asked
// first, and column descriptions of a relation's output.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Relational/AEProject.h"

namespace QuarnAETreeTest
{
namespace
{
    // Makes a named value of the given SQL type for use as a branch or result column. A length of
    // zero means the type keeps the length the factory gave it. Nullability starts at 0, so a test
    // has to ask for a nullable column.
    SharedPtr<AEValueExpr> SetOpTyped(const char16_t* in_name, quarn_int16 in_sqlType, quarn_uint32 in_length = 0,
                                 quarn_int32 in_nullable = 0)
    {
        // The raw pointer is kept only while the type and description are filled in. The shared
        // pointer returned at the end takes the object over.
        TestValue* value = new TestValue(in_name);
        Support::SqlTypeMetadata* type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType);
        if (0 != in_length)
        {
            type->SetLengthOrIntervalPrecision(in_length);
        }
        value->SetType(type);
        value->Description().m_nullable = in_nullable;
        // The value starts out named, so a test can tell whether a combined result was made
        // unnamed or merely took over the flag of its branch.
        value->Description().m_unnamed = false;
        return SharedPtr<AEValueExpr>(value);
    }

    // Wraps the values in a projection, whose output columns are these values in list order. The
    // set operation tests pair two such branches by position.
    Support::AutoPtr<AEQueryOperation> SetOpBranch(std::vector<SharedPtr<AEValueExpr>> in_items)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& item : in_items)
        {
            list->AddNode(item);
        }
        // The table below has a single column and serves only as an input. The column count the
        // tests see comes from the list, so a branch may have two columns over it.
        return Support::AutoPtr<AEQueryOperation>(new AEProject(TableRef({u"a"}), std::move(list)));
    }

    /// Answers DOUBLE for every union pair and records what it was asked.
    class RecordingHandler : public ICoercionHandler
    {
    public:
        // Returns a new type object on each call, handed over in the returned pointer. The sizes
        // are logged left before right, so two calls leave four entries in m_sizes.
        TypePtr CoerceUnionType(const Type*, const Type*, quarn_uint32 in_leftSize, quarn_uint32 in_rightSize) override
        {
            m_calls.push_back("union");
            m_sizes.push_back(in_leftSize);
            m_sizes.push_back(in_rightSize);
            return TypePtr(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_DOUBLE));
        }
        // The empty pointer means the handler has no answer. The caller then falls back to the
        // built-in rules, which is why EXCEPT over INTEGER and SMALLINT still gives INTEGER below.
        TypePtr CoerceExceptType(const Type*, const Type*, quarn_uint32, quarn_uint32) override
        {
            m_calls.push_back("except");
            return TypePtr();
        }
        // Setting m_updatable to 1 leaves a mark on the result, so a test can see that the
        // description the hook changed is the one that comes out.
        void CoerceUnionColumnMetadata(const Column* in_left, const Column*, Column* io_result) override
        {
            m_calls.push_back("union columns");
            m_leftNullable.push_back(in_left->m_nullable);
            io_result->m_updatable = 1;
        }
        void CoerceExceptColumnMetadata(const Column*, const Column*, Column*) override { m_calls.push_back("except columns"); }
        void CoerceIntersectColumnMetadata(const Column*, const Column*, Column*) override
        {
            m_calls.push_back("intersect columns");
        }

        // Holds type and column calls in one list, so that a test can check their order as well as
        // their number.
        std::vector<std::string> m_calls;
        std::vector<quarn_uint32> m_sizes;
        std::vector<quarn_int32> m_leftNullable;
    };

    std::string SetOpNameOf(DSI::IColumn* in_column)
    {
        quarn_wstring name;
        in_column->GetName(name);
        return Narrow(name);
    }

    // GoogleTest builds a new fixture object for each test, so the guard is set up before the body
    // runs and released after it.
    class AESetOperationMetadataTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    TEST_F(AESetOperationMetadataTest, CaseBranchesCombineUnderTheUnionRules)
    {
        SharedPtr<AEValueExpr> first = SetOpTyped(u"a", SQL_VARCHAR, 200, 0);
        SharedPtr<AEValueExpr> second = SetOpTyped(u"b", SQL_VARCHAR, 100, 1);
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> description;
        // With a null handler only the built-in rules apply. Lengths 200 and 100 give 200, and
        // nullabilities 0 and 1 give 1, since one nullable branch is enough to make the result
        // nullable.
        AEMetadataUtils::CoerceMetadataForUnion(nullptr, {first.Get(), second.Get()}, type, description);
        EXPECT_EQ(SQL_VARCHAR, type->GetSqlType());
        EXPECT_EQ(200u, type->GetLengthOrIntervalPrecision());
        EXPECT_EQ(200u, description->m_columnLength);
        EXPECT_EQ(1, description->m_nullable);
        // Both branches have names, yet neither name is carried over to the result.
        EXPECT_TRUE(description->m_unnamed);

        // A single branch: copies of its own metadata, unnamed.
        AEMetadataUtils::CoerceMetadataForUnion(nullptr, {second.Get()}, type, description);
        // The output pointers own what they hold, so they must receive a copy. Sharing the
        // branch's type object would give it two owners.
        EXPECT_NE(second->GetMetadata(), type.Get());
        EXPECT_EQ(100u, type->GetLengthOrIntervalPrecision());
        EXPECT_TRUE(description->m_unnamed);
        // The unnamed flag was set on the copy alone; the branch keeps its own name.
        EXPECT_FALSE(second->GetColumnMetadata()->m_unnamed);

        SharedPtr<AEValueExpr> wide = SetOpTyped(u"c", SQL_VARCHAR, 300);
        SharedPtr<AEValueExpr> narrow = SetOpTyped(u"d", SQL_CHAR, 10);
        // The longer length decides the type as well: 300 beside CHAR(10) becomes LONGVARCHAR,
        // while 200 above stayed VARCHAR. The switch lies somewhere between the two, and this test
        // does not pin the exact limit.
        AEMetadataUtils::CoerceMetadataForUnion(nullptr, {wide.Get(), narrow.Get()}, type, description);
        EXPECT_EQ(SQL_LONGVARCHAR, type->GetSqlType());

        // An empty list is a mistake of the calling code and raises an argument error. Types that
        // cannot be combined, such as GUID and INTEGER below, raise an SQL error instead.
        EXPECT_THROW(AEMetadataUtils::CoerceMetadataForUnion(nullptr, {}, type, description), QRInvalidArgumentException);
        SharedPtr<AEValueExpr> guid = SetOpTyped(u"g", SQL_GUID);
        SharedPtr<AEValueExpr> integer = SetOpTyped(u"i", SQL_INTEGER);
        EXPECT_THROW(AEMetadataUtils::CoerceMetadataForUnion(nullptr, {guid.Get(), integer.Get()}, type, description),
                     QRSqlErrorException);
    }

    TEST_F(AESetOperationMetadataTest, TheHandlerIsAskedFirstForEachBranch)
    {
        RecordingHandler handler;
        SharedPtr<AEValueExpr> first = SetOpTyped(u"a", SQL_INTEGER, 0, 1);
        SharedPtr<AEValueExpr> second = SetOpTyped(u"b", SQL_SMALLINT);
        SharedPtr<AEValueExpr> third = SetOpTyped(u"c", SQL_VARCHAR, 30);
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        Support::AutoPtr<DSI::DSIColumnMetadata> description;
        // Three branches make two pairs, each asked for its type first and its column description
        // second. The sizes are 10 for INTEGER and 5 for SMALLINT, then 15 for the DOUBLE answered
        // to the first pair and 30 for the VARCHAR.
        AEMetadataUtils::CoerceMetadataForUnion(&handler, {first.Get(), second.Get(), third.Get()}, type, description);
        EXPECT_EQ(SQL_DOUBLE, type->GetSqlType());
        EXPECT_EQ(std::vector<std::string>({"union", "union columns", "union", "union columns"}), handler.m_calls);
        // The second pair starts from the running (handler's) type.
        EXPECT_EQ(std::vector<quarn_uint32>({10, 5, 15, 30}), handler.m_sizes);
        EXPECT_EQ(1, description->m_updatable);
    }

    TEST_F(AESetOperationMetadataTest, SetOperationColumnsPairTheBranches)
    {
        Support::AutoPtr<AEQueryOperation> left = SetOpBranch({SetOpTyped(u"id", SQL_INTEGER), SetOpTyped(u"name", SQL_VARCHAR, 10)});
        Support::AutoPtr<AEQueryOperation> right = SetOpBranch({SetOpTyped(u"n", SQL_SMALLINT, 0, 1), SetOpTyped(u"x", SQL_VARCHAR, 300)});
        // Columns are matched by position, not by name: id goes with n, and name goes with x. The
        // last argument is the error code to use for incompatible column types.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = AEMetadataUtils::GetMetadataColsForSetOperation(
            nullptr, left.Get(), right.Get(), AE_LTC_UNION, QR_ERR_INCOMP_COLUMN_TYPES);
        ASSERT_EQ(2, columns->GetColumnCount());
        EXPECT_EQ(SQL_INTEGER, columns->GetColumn(0)->GetMetadata()->GetSqlType());
        // The left column is not nullable but the right one is, so the result must allow nulls.
        EXPECT_EQ(1, columns->GetColumn(0)->IsNullable());
        // Names come from the left branch; the right one called this column n.
        EXPECT_EQ("id", SetOpNameOf(columns->GetColumn(0)));
        EXPECT_EQ(SQL_LONGVARCHAR, columns->GetColumn(1)->GetMetadata()->GetSqlType());
        // Lengths 10 and 300 give 300, which also explains the change to LONGVARCHAR.
        EXPECT_EQ(300u, columns->GetColumn(1)->GetColumnMetadata()->m_columnLength);

        RecordingHandler handler;
        columns = AEMetadataUtils::GetMetadataColsForSetOperation(&handler, left.Get(), right.Get(), AE_LTC_EXCEPT,
                                                                  QR_ERR_INCOMP_COLUMN_TYPES);
        // The handler was asked and returned no type, so the built-in choice stands.
        EXPECT_EQ(SQL_INTEGER, columns->GetColumn(0)->GetMetadata()->GetSqlType());
        EXPECT_EQ(std::vector<std::string>({"except", "except columns", "except", "except columns"}), handler.m_calls);
        handler.m_calls.clear();
        columns = AEMetadataUtils::GetMetadataColsForSetOperation(&handler, left.Get(), right.Get(), AE_LTC_UNION,
                                                                  QR_ERR_INCOMP_COLUMN_TYPES);
        // Both inputs are VARCHAR here, so DOUBLE can only have come from the handler. Its answer
        // replaces the built-in rule.
        EXPECT_EQ(SQL_DOUBLE, columns->GetColumn(1)->GetMetadata()->GetSqlType());
        EXPECT_EQ(1, columns->GetColumn(1)->GetUpdatable());

        Support::AutoPtr<AEQueryOperation> narrow = SetOpBranch({SetOpTyped(u"id", SQL_INTEGER)});
        // The left branch has two columns and this one has one, so there is no partner for the
        // second column.
        EXPECT_THROW(AEMetadataUtils::GetMetadataColsForSetOperation(nullptr, left.Get(), narrow.Get(), AE_LTC_UNION,
                                                                     QR_ERR_INCOMP_COLUMN_TYPES),
                     QRInvalidArgumentException);
        // The branches fit each other; the call is refused because the code for comparisons is not
        // a set operation.
        EXPECT_THROW(AEMetadataUtils::GetMetadataColsForSetOperation(nullptr, left.Get(), right.Get(), AE_LTC_BOOLEAN_OP,
                                                                     QR_ERR_INCOMP_COLUMN_TYPES),
                     QRInvalidArgumentException);
    }

    TEST_F(AESetOperationMetadataTest, HooksAreDispatchedBySetOperation)
    {
        RecordingHandler handler;
        SharedPtr<AEValueExpr> value = SetOpTyped(u"a", SQL_INTEGER);
        EXPECT_FALSE(AEMetadataUtils::CoerceTypeMetadataSetOpDSII(&handler, value->GetMetadata(), value->GetMetadata(), 4, 4,
                                                                  QR_OP_UNION)
                         .IsNull());
        // The helper passes the handler's empty answer on as it is. The fallback to the built-in
        // rules belongs to its callers.
        EXPECT_TRUE(AEMetadataUtils::CoerceTypeMetadataSetOpDSII(&handler, value->GetMetadata(), value->GetMetadata(), 4, 4,
                                                                 QR_OP_EXCEPT)
                        .IsNull());
        DSI::DSIColumnMetadata result;
        // One object can serve as left, right and result because the recording hook for INTERSECT
        // reads and writes none of them.
        AEMetadataUtils::CoerceColumnMetadataSetOpDSII(&handler, &result, &result, &result, QR_OP_INTERSECT);
        EXPECT_EQ(std::vector<std::string>({"union", "except", "intersect columns"}), handler.m_calls);
        // Operators other than set operations have no hook and are refused. The log was compared
        // before these calls, so it covers only the three that were dispatched.
        EXPECT_THROW(AEMetadataUtils::CoerceTypeMetadataSetOpDSII(&handler, value->GetMetadata(), value->GetMetadata(), 4, 4,
                                                                  QR_ARITH_ADDITION),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEMetadataUtils::CoerceColumnMetadataSetOpDSII(&handler, &result, &result, &result, QR_OP_COMPARISON),
                     QRInvalidArgumentException);
    }

    TEST_F(AESetOperationMetadataTest, ColumnDescriptionsOfARelationsOutput)
    {
        Support::AutoPtr<AEQueryOperation> branch = SetOpBranch({SetOpTyped(u"id", SQL_INTEGER), SetOpTyped(u"name", SQL_VARCHAR, 10)});
        Support::AutoPtr<DSI::DSIResultSetColumns> all = AEMetadataUtils::CreateRelationalColumnMetadata(branch.Get());
        ASSERT_EQ(2, all->GetColumnCount());
        EXPECT_EQ("id", SetOpNameOf(all->GetColumn(0)));
        EXPECT_EQ(SQL_VARCHAR, all->GetColumn(1)->GetMetadata()->GetSqlType());
        // The result columns hold their own type objects, so they do not depend on those of the
        // relation.
        EXPECT_NE(branch->GetColumn(1)->GetMetadata(), all->GetColumn(1)->GetMetadata());

        // The order of the indexes is the order of the output, and a repeated index gives a
        // repeated column: {1, 0, 1} yields name, id, name.
        Support::AutoPtr<DSI::DSIResultSetColumns> picked = AEMetadataUtils::CreateColumnsFromIndexes(branch.Get(), {1, 0, 1});
        ASSERT_EQ(3, picked->GetColumnCount());
        EXPECT_EQ("name", SetOpNameOf(picked->GetColumn(0)));
        EXPECT_EQ("id", SetOpNameOf(picked->GetColumn(1)));
        // Indexes count from zero, so 2 is the first one past the two columns.
        EXPECT_THROW(AEMetadataUtils::CreateColumnsFromIndexes(branch.Get(), {2}), QRInvalidArgumentException);

        // A table's columns under the names its correlation gives them.
        Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
        table->GetAsNamedRelationalExpr()->OverrideColumnNames({quarn_wstring(u"x"), quarn_wstring(u"y")});
        Support::AutoPtr<DSI::DSIResultSetColumns> renamed = AEMetadataUtils::CreateRelationalColumnMetadata(table.Get());
        EXPECT_EQ("y", SetOpNameOf(renamed->GetColumn(1)));
    }
}
}
