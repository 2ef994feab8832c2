// Native queries and values: declared or fetched columns, refreshes that must
// keep the width, copies that share the data engine's object, validation.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Builds a column set of in_count INTEGER columns and hands it over under the interface type
    // the nodes take. Zero gives an empty set rather than a null pointer, and the first test
    // relies on that to make a node fetch its columns instead.
    Support::AutoPtr<DSI::IColumns> NativeColumns(quarn_uint16 in_count)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 i = 0; i < in_count; ++i)
        {
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_INTEGER)),
                                   Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }
        return columns;
    }

    // Stands in for the data engine's result set. The tests steer it through m_width and read back
    // what the node passed to it through m_lastFlag.
    class TestNativeResultSet : public DSIExtNativeResultSet
    {
    public:
        // Each call builds a new set of the current width, so a test can change m_width between
        // two fetches. Detach gives up ownership, leaving the caller to free the set.
        DSI::IColumns* GetResultColumns(AEValueList*) override { return NativeColumns(m_width).Detach(); }
        void GetParameterMetadata(AESqlTypeMetadataList& io_metadata, bool in_isFirstRequest) override
        {
            m_lastFlag = in_isFirstRequest;
            // Replaces whatever the list held with exactly one BIGINT, however many arguments the
            // query has. That is why a refreshed node reports one parameter type even when its
            // argument list is empty.
            io_metadata.clear();
            io_metadata.emplace_back(NewType(SQL_BIGINT));
        }

        quarn_uint16 m_width = 3;
        // Starts as true so that reading false later proves a refresh called in with false.
        bool m_lastFlag = true;
    };

    class TestNativeValue : public DSIExtNativeValueExpr
    {
    public:
        void GetParameterMetadata(AESqlTypeMetadataList&, bool) override {}
    };

    class AENativeExprTest : public ::testing::Test
    {
    protected:
        // As a fixture member it is built before the test body runs and destroyed after the body's
        // locals, so it outlives the nodes a test declares.
        TypeFactoryGuard m_factory;
    };

    TEST_F(AENativeExprTest, DeclaredColumnsStandAndFetchedOnesKeepTheirWidth)
    {
        SharedPtr<TestNativeResultSet> native(new TestNativeResultSet());
        AESqlTypeMetadataList types;
        // Two columns are declared while the native object would give three, so a count of 2 shows
        // that the declared set won.
        AENativeRelationalExpr declared(native, Arguments({}), types, {}, NativeColumns(2));
        EXPECT_EQ(2u, declared.GetColumnCount());
        EXPECT_EQ(std::vector<bool>({false, false}), declared.GetDataNeededCols());
        // The index counts from zero: 1 marks the second column and leaves the first unmarked.
        declared.SetDataNeeded(1, true);
        EXPECT_EQ(std::vector<bool>({false, true}), declared.GetDataNeededCols());
        // The argument list is empty and still counts as one child, so index 1 is already past the
        // end.
        EXPECT_EQ(1u, declared.GetChildCount());
        EXPECT_TRUE(declared.HasParameters());
        EXPECT_EQ("AENativeRelationalExpr: ", Narrow(declared.GetLogString()));
        EXPECT_THROW(declared.GetChild(1), QRInvalidArgumentException);

        // No declared columns: they come from the native result set.
        AESqlTypeMetadataList more;
        AENativeRelationalExpr fetched(native, Arguments({}), more, {}, NativeColumns(0));
        EXPECT_EQ(3u, fetched.GetColumnCount());
        EXPECT_EQ(3u, fetched.GetDataNeededCols().size());
        // Kept for comparing addresses only. The refresh below replaces the column objects even
        // when the width stays at three, so this pointer must not be dereferenced afterwards.
        DSI::IColumn* before = fetched.GetColumn(0);
        fetched.RefreshParamMetadata();
        EXPECT_FALSE(native->m_lastFlag);
        EXPECT_EQ(1u, fetched.GetParamMetadata().size());
        EXPECT_NE(before, fetched.GetColumn(0));
        // Growing from three to four columns must make the refresh fail, since the width was
        // settled when the node was built.
        native->m_width = 4;
        EXPECT_THROW(fetched.RefreshParamMetadata(), QRLogicErrorException);

        // A missing argument list is refused even with a declared column, whereas the empty list
        // used above is accepted.
        EXPECT_THROW(AENativeRelationalExpr(native, SharedPtr<AEValueList>(), more, {}, NativeColumns(1)),
                     QRInvalidArgumentException);
    }

    TEST_F(AENativeExprTest, CopiesShareTheNativeObjectAndOwnTheirDescriptions)
    {
        SharedPtr<TestNativeResultSet> native(new TestNativeResultSet());
        AESqlTypeMetadataList types;
        types.emplace_back(NewType(SQL_VARCHAR));
        AENativeRelationalExpr query(native, Arguments({Typed(SQL_INTEGER)}), types,
                                     {quarn_wstring(u"p")}, NativeColumns(2));
        // The constructor takes the type descriptions out of the caller's list, so a list has to
        // be filled again before it can serve another node.
        EXPECT_TRUE(types.empty());
        // Read after the query is built, so the count already includes the query's own reference
        // and a copy should add exactly one.
        const quarn_size_t held = native->GetRefCount();
        {
            // The inner scope ends the copy's life, which lets the count be checked again for the
            // reference it must give back.
            Support::AutoPtr<AENativeRelationalExpr> copy(query.Clone());
            EXPECT_EQ(held + 1, native->GetRefCount());
            EXPECT_NE(query.GetParamMetadata()[0].Get(), copy->GetParamMetadata()[0].Get());
            EXPECT_NE(query.GetColumn(0), copy->GetColumn(0));
            EXPECT_EQ(2u, copy->GetColumnCount());
            EXPECT_NE(query.GetParamList(), copy->GetParamList());
            // The copied argument list must point up at the copy. A link still leading to the
            // source would dangle once the source is gone.
            EXPECT_EQ(copy.Get(), copy->GetParamList()->GetParent());
            EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"p")}, copy->GetParamNames());
        }
        EXPECT_EQ(held, native->GetRefCount());
        // One argument, one type and one name agree here, so this passes simply by not throwing.
        query.Validate();

        // A passed parameter without a type is refused at validation.
        AESqlTypeMetadataList missing;
        missing.emplace_back(nullptr);
        // Construction accepts the null type; only Validate reports it, with the single message
        // parameter "NULL".
        AENativeRelationalExpr untyped(native, Arguments({Typed(SQL_INTEGER)}), missing, {quarn_wstring(u"p")},
                                       NativeColumns(1));
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"NULL")},
                  ParametersOf<QRSqlErrorException>([&] { untyped.Validate(); }));
    }

    TEST_F(AENativeExprTest, NativeValuesCopyTheirTypeAndParameters)
    {
        SharedPtr<TestNativeValue> native(new TestNativeValue());
        // Receives a raw pointer to the node that passed owns, so the flag can be set through the
        // test type. It is valid only while that node lives.
        TestValue* flagged = nullptr;
        SharedPtr<AEValueExpr> passed = Typed(SQL_INTEGER, &flagged);
        flagged->SetContainsParameter(true);
        Support::AutoPtr<Support::SqlTypeMetadata> declared(NewType(SQL_DOUBLE));
        AESqlTypeMetadataList types;
        types.emplace_back(NewType(SQL_INTEGER));
        AENativeValueExpr value(native, declared.Get(), Arguments({passed}), types, {quarn_wstring(u"p")});
        // The node holds its own copy of the type, so declared stays with the test and is freed by
        // its AutoPtr.
        EXPECT_NE(declared.Get(), value.GetMetadata());
        EXPECT_EQ(SQL_DOUBLE, value.GetMetadata()->GetSqlType());
        EXPECT_TRUE(value.ContainsParameter());
        EXPECT_EQ("AENativeValueExpr", Narrow(value.GetLogString()));
        EXPECT_EQ(native.Get(), value.GetNativeValue().Get());
        Support::AutoPtr<AENativeValueExpr> copy(value.Clone());
        // The copy refers to the same native object, while its parameter types are new objects.
        EXPECT_EQ(native.Get(), copy->GetNativeValue().Get());
        EXPECT_EQ(1u, copy->GetParamMetadata().size());
        EXPECT_NE(value.GetParamMetadata()[0].Get(), copy->GetParamMetadata()[0].Get());
        copy->Validate();
    }
}
}
