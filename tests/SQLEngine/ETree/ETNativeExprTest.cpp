// Native queries and values of a data engine that runs them (the Cassandra
// engine refuses them while the statement is built): what the data engine
// receives, the checks of what comes back, the forwarding of rows, the
// conversions the materializer adds, and the closed-node answers.
#include "../AETree/AETreeTestSupport.h"
#include "ETreeTestSupport.h"

#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/DSIExtInputParameterValue.h"
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace NativeExprTests
{
    using namespace QuarnAETreeTest;

    Support::AutoPtr<DSI::IColumns> IntegerColumns(quarn_uint16 in_count)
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

    /// Two rows; column c of row r holds r * 10 + c.
    class NativeRows : public FakeTable
    {
    public:
        explicit NativeRows(const std::vector<std::u16string>& in_columns) : FakeTable(in_columns) {}

        bool Move(quarn_int32, quarn_signed_native) override { return ++m_row <= 2; }
        using FakeTable::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native, quarn_unsigned_native) override
        {
            *static_cast<quarn_int32*>(io_data->GetBuffer()) = m_row * 10 + in_column;
            io_data->SetNull(false);
            return false;
        }
        bool TryGetRowCount(quarn_uint64& out_count) override
        {
            out_count = 2;
            return true;
        }
        void Reset() override { m_row = 0; }
        void CloseCursor() override { ++m_closes; }
        quarn_uint16 GetBookmarkSize() override { return m_bookmarkSize; }

        int m_row = 0;
        int m_closes = 0;
        quarn_uint16 m_bookmarkSize = 0;
    };

    class RunningNativeResultSet : public DSIExtNativeResultSet
    {
    public:
        DSI::IColumns* GetResultColumns(AEValueList*) override { return IntegerColumns(2).Detach(); }
        void GetParameterMetadata(AESqlTypeMetadataList&, bool) override { ++m_refreshes; }

        quarn_uint16 GetBookmarkSize() override { return 0; }

        Support::SharedPtr<DSIExtResultSet> Execute(const std::vector<DSIExtNamedInputParameterValue*>& in_values) override
        {
            m_seen.clear();
            for (DSIExtNamedInputParameterValue* value : in_values)
            {
                value->RetrieveValue();
                m_seen.push_back(Narrow(value->GetName()) + (value->GetDataRequest().GetSqlData()->IsNull() ? "=NULL" : "=?") +
                                 " type " + std::to_string(value->GetSqlType()));
            }
            ++m_runs;
            if (m_returnNothing)
            {
                return {};
            }
            m_result = new NativeRows(m_columnNames);
            m_result->m_bookmarkSize = m_resultBookmarkSize;
            return Support::SharedPtr<DSIExtResultSet>(m_result);
        }

        bool NeedsConversion(const std::vector<const Support::SqlTypeMetadata*>& in_columns,
                             std::vector<Support::AutoPtr<Support::SqlTypeMetadata>>& io_sources) override
        {
            m_declaredColumns = in_columns.size();
            if (!m_convertSecond)
            {
                return false;
            }
            io_sources.at(1).Reset(NewType(SQL_BIGINT));
            return true;
        }

        std::vector<std::u16string> m_columnNames{u"a", u"b", u"c"};
        std::vector<std::string> m_seen;
        NativeRows* m_result = nullptr;
        quarn_size_t m_declaredColumns = 0;
        quarn_uint16 m_resultBookmarkSize = 0;
        int m_runs = 0;
        int m_refreshes = 0;
        bool m_returnNothing = false;
        bool m_convertSecond = false;
    };

    class RunningNativeValue : public DSIExtNativeValueExpr
    {
    public:
        class Result : public DSIExtNativeValueResult
        {
        public:
            explicit Result(int in_value) : m_value(in_value) {}
            bool RetrieveData(ETDataRequest& io_request) override
            {
                *static_cast<quarn_int32*>(io_request.GetSqlData()->GetBuffer()) = m_value;
                io_request.GetSqlData()->SetNull(false);
                return false;
            }
            int m_value;
        };

        void GetParameterMetadata(AESqlTypeMetadataList&, bool) override {}
        Support::AutoPtr<DSIExtNativeValueResult> Execute(const std::vector<DSIExtNamedInputParameterValue*>&) override
        {
            return Support::MakeAutoPtr<Result>(++m_runs * 100);
        }
        bool ProvidesMetadata(const Support::SqlTypeMetadata*, Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata) override
        {
            if (0 == m_supplied)
            {
                return false;
            }
            out_metadata.Reset(NewType(m_supplied));
            return true;
        }

        int m_runs = 0;
        quarn_int16 m_supplied = 0;
    };

    class NativeExecutorContext : public DSIExtExecutorContext
    {
    public:
        explicit NativeExecutorContext(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    class Listener : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic&) override {}
    };

    class ETNativeExprTest : public ::testing::Test
    {
    protected:
        ETNativeExprTest() { m_executor.SetWarningListener(&m_listener); }

        /// A native query of two declared columns, the first of them needed.
        Support::AutoPtr<AENativeRelationalExpr> Query()
        {
            AESqlTypeMetadataList types;
            Support::AutoPtr<AENativeRelationalExpr> node(
                new AENativeRelationalExpr(m_native, Arguments({}), types, {}, IntegerColumns(2)));
            node->SetDataNeeded(0, true);
            return node;
        }

        std::vector<int> Rows(ETRelationalExpr& io_node)
        {
            std::vector<int> values;
            Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(SQL_INTEGER));
            ETDataRequest request(type.Get(), true);
            while (io_node.Move(ETMoveRequest{DSI::DSI_DIR_NEXT, 0}))
            {
                for (quarn_uint16 c = 0; c < 2; ++c)
                {
                    io_node.RetrieveData(c, request);
                    values.push_back(*static_cast<const quarn_int32*>(request.GetSqlData()->GetBuffer()));
                }
            }
            return values;
        }

        TypeFactoryGuard m_factory;
        FakeContext* m_context = new FakeContext();
        NativeExecutorContext m_executor{m_context};
        Listener m_listener;
        ETQuarnMaterializer m_materializer{&m_executor};
        SharedPtr<RunningNativeResultSet> m_native{new RunningNativeResultSet()};
    };

    TEST_F(ETNativeExprTest, AQueryRunsAtOpenAndItsRowsComeFromTheResult)
    {
        Support::AutoPtr<AENativeRelationalExpr> query = Query();
        Support::AutoPtr<ETRelationalExpr> node = m_materializer.MaterializeRelationalExpr(query.Get(), nullptr);
        ASSERT_EQ(ET_NT_NATIVE_RELATIONAL_EXPR, node->GetNodeType());
        EXPECT_EQ(2u, m_native->m_declaredColumns) << "asked about the declared columns";
        EXPECT_EQ(0, m_native->m_runs) << "nothing runs before Open";

        quarn_uint64 count = 7;
        EXPECT_FALSE(node->GetRowCount(count));
        EXPECT_EQ(7u, count) << "closed: the count is left as it was";
        EXPECT_EQ(0, node->GetBookmarkSize());
        EXPECT_EQ("RetrieveData", QuarnETreeTest::RefusedOperation([&] {
                      Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(SQL_INTEGER));
                      ETDataRequest request(type.Get(), true);
                      node->RetrieveData(0, request);
                  }));
        EXPECT_THROW(node->Reset(), QRLogicErrorException);

        node->Open(ETRelationalExpr::Context());
        EXPECT_TRUE(m_native->m_seen.empty()) << "no parameters: an empty list";
        EXPECT_EQ(1, m_native->m_runs);
        EXPECT_TRUE(m_native->m_result->m_needed.at(0));
        EXPECT_FALSE(m_native->m_result->m_needed.at(1));
        EXPECT_EQ(0u, m_native->m_result->m_needed.count(2)) << "a column beyond the declared ones is left alone";
        EXPECT_THROW(node->Open(ETRelationalExpr::Context()), QRLogicErrorException);
        EXPECT_TRUE(node->GetRowCount(count));
        EXPECT_EQ(2u, count);
        EXPECT_EQ((std::vector<int>{10, 11, 20, 21}), Rows(*node));
        node->Reset();
        EXPECT_EQ((std::vector<int>{10, 11, 20, 21}), Rows(*node)) << "rewound, not run again";
        EXPECT_EQ(1, m_native->m_runs);

        NativeRows* first = m_native->m_result;
        first->Retain();
        node->Close();
        node->Close();
        EXPECT_EQ(1, first->m_closes);
        EXPECT_FALSE(node->IsOpen());
        first->Release();
        node->Open(ETRelationalExpr::Context());
        EXPECT_EQ(2, m_native->m_runs) << "reopened: the query runs again";
        node->Close();
    }

    TEST_F(ETNativeExprTest, WhatComesBackIsCheckedAndColumnsInAnotherTypeAreConverted)
    {
        struct Case
        {
            std::vector<std::u16string> m_columns;
            quarn_uint16 m_bookmarkSize;
            bool m_returnNothing;
            bool m_refused;
        };
        const Case cases[] = {
            {{u"a", u"b"}, 0, false, false},
            {{u"a"}, 0, false, true},         // fewer columns than declared
            {{u"a", u"b"}, 4, false, true},   // another bookmark size
            {{u"a", u"b"}, 0, true, true},    // no result
        };
        for (const Case& test : cases)
        {
            m_native->m_columnNames = test.m_columns;
            m_native->m_resultBookmarkSize = test.m_bookmarkSize;
            m_native->m_returnNothing = test.m_returnNothing;
            Support::AutoPtr<AENativeRelationalExpr> query = Query();
            ETNativeRelationalExpr node(query.Get(), Support::AutoPtr<ETValueList>(new ETValueList()));
            if (test.m_refused)
            {
                EXPECT_THROW(node.Open(ETRelationalExpr::Context()), QRLogicErrorException);
            }
            else
            {
                node.Open(ETRelationalExpr::Context());
                node.Close();
            }
        }

        m_native->m_columnNames = {u"a", u"b"};
        m_native->m_resultBookmarkSize = 0;
        m_native->m_returnNothing = false;
        m_native->m_convertSecond = true;
        Support::AutoPtr<AENativeRelationalExpr> query = Query();
        Support::AutoPtr<ETRelationalExpr> wrapped = m_materializer.MaterializeRelationalExpr(query.Get(), nullptr);
        EXPECT_EQ(ET_NT_RELATIONAL_CONVERT, wrapped->GetNodeType());
        ETNativeRelationalExpr* native = static_cast<ETNativeRelationalExpr*>(wrapped->GetChild(0));
        EXPECT_TRUE(native->GetConversionMetadata()[0].IsNull());
        ASSERT_FALSE(native->GetConversionMetadata()[1].IsNull());
        EXPECT_EQ(SQL_BIGINT, native->GetConversionMetadata()[1]->GetSqlType());

        EXPECT_THROW(ETNativeRelationalExpr(query.Get(), Support::AutoPtr<ETValueList>()), QRInvalidArgumentException);
    }

    TEST_F(ETNativeExprTest, PassedParametersReachTheQueryNamedAndEvaluated)
    {
        AESqlTypeMetadataList types;
        types.emplace_back(NewType(SQL_VARCHAR));
        types.emplace_back(NewType(SQL_DECIMAL));
        AENativeRelationalExpr query(m_native, Arguments({Typed(SQL_INTEGER), Typed(SQL_INTEGER)}), types,
                                     {quarn_wstring(u"first"), quarn_wstring(u"second")}, IntegerColumns(2));
        Support::AutoPtr<ETValueList> values(new ETValueList());
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETNull()));
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETNull()));
        ETNativeRelationalExpr node(&query, std::move(values));
        EXPECT_EQ(2u, node.GetChildCount());
        node.Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<std::string>{"first=NULL type " + std::to_string(Support::TDW_SQL_CHAR),
                                            "second=NULL type " + std::to_string(Support::TDW_SQL_NUMERIC)}),
                  m_native->m_seen)
            << "in clause order, types in their fixed forms";
        node.Close();
    }

    TEST_F(ETNativeExprTest, ANativeValueIsComputedAtEachOpenAndConvertedWhenItComesInAnotherType)
    {
        SharedPtr<RunningNativeValue> native(new RunningNativeValue());
        Support::AutoPtr<Support::SqlTypeMetadata> declared(NewType(SQL_INTEGER));
        AESqlTypeMetadataList types;
        AENativeValueExpr value(native, declared.Get(), Arguments({}), types, {});

        for (const quarn_int16 supplied : {0, SQL_INTEGER, SQL_BIGINT})
        {
            native->m_supplied = supplied;
            Support::AutoPtr<ETValueExpr> node = m_materializer.MaterializeValueExpr(&value);
            EXPECT_EQ(SQL_BIGINT == supplied ? ET_NT_CONVERT : ET_NT_NATIVE_VALUE_EXPR, node->GetNodeType())
                << "supplied " << supplied;
        }

        native->m_supplied = 0;
        Support::AutoPtr<ETValueExpr> node = m_materializer.MaterializeValueExpr(&value);
        ETNativeValueExpr* expr = node->GetAsNativeValueExpr();
        Support::AutoPtr<Support::SqlTypeMetadata> type(NewType(SQL_INTEGER));
        ETDataRequest request(type.Get(), true);
        EXPECT_EQ("RetrieveData", QuarnETreeTest::RefusedOperation([&] { expr->RetrieveData(request); }));
        expr->Open();
        EXPECT_THROW(expr->Open(), QRLogicErrorException);
        expr->RetrieveData(request);
        EXPECT_EQ(100, *static_cast<const quarn_int32*>(request.GetSqlData()->GetBuffer()));
        expr->Close();
        expr->Open();
        expr->RetrieveData(request);
        EXPECT_EQ(200, *static_cast<const quarn_int32*>(request.GetSqlData()->GetBuffer())) << "computed again";
        expr->Close();

        EXPECT_THROW(ETNativeValueExpr(SharedPtr<DSIExtNativeValueExpr>(), types, {}, Support::AutoPtr<ETValueList>(new ETValueList())),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETNativeValueExpr(native, types, {quarn_wstring(u"extra")}, Support::AutoPtr<ETValueList>(new ETValueList())),
                     QRInvalidArgumentException);
    }
}
