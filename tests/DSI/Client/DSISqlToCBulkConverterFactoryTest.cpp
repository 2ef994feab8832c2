// The column-at-a-time converter factory: the composite's split of the SQL
// ids between its two range factories, the range factory's table look-up,
// SQL_C_DEFAULT resolved for the look-up only, ids outside the numbering,
// and one new converter per request.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnDSISqlToCBulkConverterFactoryTest {

using namespace Quarn::DSI;
using namespace Quarn::Support;

/// What a builder of the test table was called with.
struct BuildCall
{
    int m_sqlType;
    int m_cType;
    TDWType m_cMetadataType;
    IConnection* m_connection;
};

std::vector<BuildCall>& BuildCalls()
{
    static std::vector<BuildCall> s_calls;
    return s_calls;
}

struct NoRoutine
{
    void operator()(const void*, quarn_int32, void*, quarn_int32*, IConversionListener*) const {}
};

template <int S, int C>
AutoPtr<ISqlToCBulkConverter> BuildRecorded(IConnection* in_connection, const SqlTypeMetadata&,
                                            const SqlCTypeMetadata& in_cMetadata)
{
    BuildCalls().push_back({ S, C, in_cMetadata.GetTDWType(), in_connection });
    return AutoPtr<ISqlToCBulkConverter>(new SqlToCBulkConverter<NoRoutine>(std::in_place));
}

/// A table with builders for VARCHAR to C CHAR, FLOAT to C BIT, DOUBLE to C
/// BIT and GUID to C GUID, and (never reachable) VARCHAR to the three C
/// types that never have one.
struct TestGenerator
{
    template <int S, int C>
    static constexpr SqlToCBulkBuilderFunc GetBuilder()
    {
        constexpr bool listed = ((TDW_SQL_VARCHAR == S) && (TDW_C_CHAR == C)) ||
                                ((TDW_SQL_FLOAT == S) && (TDW_C_BIT == C)) ||
                                ((TDW_SQL_DOUBLE == S) && (TDW_C_BIT == C)) ||
                                ((TDW_SQL_GUID == S) && (TDW_C_GUID == C)) ||
                                ((TDW_SQL_VARCHAR == S) && (C >= TDW_C_DEFAULT));
        if constexpr (listed)
        {
            return &BuildRecorded<S, C>;
        }
        return nullptr;
    }
};

using LowRange = DSISqlToCBulkConverterFactoryForSqlRange<TestGenerator, TDW_SQL_CHAR, TDW_SQL_FLOAT>;
using HighRange = DSISqlToCBulkConverterFactoryForSqlRange<TestGenerator, TDW_SQL_DOUBLE, TDW_SQL_CUSTOM>;

/// A range factory that only records which SQL ids reach it.
class RecordingRange : public ISqlToCBulkConverterFactory
{
public:
    explicit RecordingRange(std::vector<int>* io_seen) : m_seen(io_seen) {}

    AutoPtr<ISqlToCBulkConverter> Create(const SqlTypeMetadata& in_sqlMetadata, const SqlCTypeMetadata&,
                                         IWarningListener*) override
    {
        m_seen->push_back(in_sqlMetadata.GetTDWType());
        return {};
    }

private:
    std::vector<int>* m_seen;
};

class DSISqlToCBulkConverterFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildCalls().clear(); }

    SqlTypeMetadata& Sql(TDWType in_type)
    {
        m_sql.emplace_back(m_sqlFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR));
        m_sql.back()->SetTDWType(in_type);
        return *m_sql.back();
    }

    SqlCTypeMetadata& C(TDWType in_type)
    {
        m_c.emplace_back(m_cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR));
        m_c.back()->SetTDWType(in_type);
        return *m_c.back();
    }

    SqlTypeMetadataFactory m_sqlFactory{ ENC_UTF8, ENC_UTF16_LE };
    SqlCTypeMetadataFactory m_cFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sql;
    std::vector<AutoPtr<SqlCTypeMetadata>> m_c;
    IConnection* const m_connection = reinterpret_cast<IConnection*>(0x1000);
};

TEST_F(DSISqlToCBulkConverterFactoryTest, CompositeSplitsAfterFloat)
{
    std::vector<int> low;
    std::vector<int> high;
    DSISqlToCBulkConverterFactory factory(AutoPtr<ISqlToCBulkConverterFactory>(new RecordingRange(&low)),
                                          AutoPtr<ISqlToCBulkConverterFactory>(new RecordingRange(&high)));
    for (const TDWType type : { TDW_SQL_CHAR, TDW_SQL_FLOAT, TDW_SQL_DOUBLE, TDW_SQL_CUSTOM })
    {
        EXPECT_TRUE(factory.Create(Sql(type), C(TDW_C_BIT), nullptr).IsNull());
    }
    EXPECT_EQ((std::vector<int>{ TDW_SQL_CHAR, TDW_SQL_FLOAT }), low);
    EXPECT_EQ((std::vector<int>{ TDW_SQL_DOUBLE, TDW_SQL_CUSTOM }), high);
}

TEST_F(DSISqlToCBulkConverterFactoryTest, RangesBuildTheirListedPairs)
{
    DSISqlToCBulkConverterFactory factory(AutoPtr<ISqlToCBulkConverterFactory>(new LowRange(m_connection)),
                                          AutoPtr<ISqlToCBulkConverterFactory>(new HighRange(m_connection)));
    EXPECT_FALSE(factory.Create(Sql(TDW_SQL_FLOAT), C(TDW_C_BIT), nullptr).IsNull());
    EXPECT_FALSE(factory.Create(Sql(TDW_SQL_DOUBLE), C(TDW_C_BIT), nullptr).IsNull());
    ASSERT_EQ(2u, BuildCalls().size());
    EXPECT_EQ(TDW_SQL_FLOAT, BuildCalls()[0].m_sqlType);
    EXPECT_EQ(TDW_SQL_DOUBLE, BuildCalls()[1].m_sqlType);
    EXPECT_EQ(m_connection, BuildCalls()[1].m_connection);

    // Empty cells, the three C types that never have a converter, and ids
    // outside the numbering give none, and build nothing.
    const std::vector<std::pair<int, int>> none = {
        { TDW_SQL_CHAR, TDW_C_CHAR },   { TDW_SQL_DOUBLE, TDW_C_CHAR },    { TDW_SQL_VARCHAR, TDW_C_XML },
        { TDW_SQL_VARCHAR, TDW_C_CUSTOM }, { TDW_SQL_VARCHAR, TDW_C_CUSTOM + 1 }, { TDW_SQL_VARCHAR, -1 },
        { TDW_SQL_CHAR - 1, TDW_C_CHAR }, { TDW_SQL_CUSTOM + 1, TDW_C_BIT }, { 0, TDW_C_BIT },
    };
    for (const auto& [sqlType, cType] : none)
    {
        EXPECT_TRUE(factory.Create(Sql(static_cast<TDWType>(sqlType)), C(static_cast<TDWType>(cType)), nullptr)
                        .IsNull())
            << sqlType << " " << cType;
    }
    EXPECT_EQ(2u, BuildCalls().size());
}

TEST_F(DSISqlToCBulkConverterFactoryTest, DefaultCTypeIsResolvedForTheLookUpOnly)
{
    LowRange low(m_connection);
    HighRange high(m_connection);
    EXPECT_FALSE(low.Create(Sql(TDW_SQL_VARCHAR), C(TDW_C_DEFAULT), nullptr).IsNull());
    EXPECT_FALSE(high.Create(Sql(TDW_SQL_GUID), C(TDW_C_DEFAULT), nullptr).IsNull());
    ASSERT_EQ(2u, BuildCalls().size());
    EXPECT_EQ(TDW_C_CHAR, BuildCalls()[0].m_cType);
    EXPECT_EQ(TDW_C_DEFAULT, BuildCalls()[0].m_cMetadataType);
    EXPECT_EQ(TDW_C_GUID, BuildCalls()[1].m_cType);
    EXPECT_EQ(TDW_C_DEFAULT, BuildCalls()[1].m_cMetadataType);

    // The default of the custom SQL type, C BINARY, has no cell: none.
    EXPECT_TRUE(high.Create(Sql(TDW_SQL_CUSTOM), C(TDW_C_DEFAULT), nullptr).IsNull());
    // No type has no default C type: the error leaves Create, nothing built.
    EXPECT_THROW(high.Create(Sql(TDW_SQL_NOTYPE), C(TDW_C_DEFAULT), nullptr), InvalidArgumentException);
    EXPECT_EQ(2u, BuildCalls().size());
}

TEST_F(DSISqlToCBulkConverterFactoryTest, EveryRequestMakesItsOwnConverter)
{
    LowRange low(m_connection);
    AutoPtr<ISqlToCBulkConverter> first = low.Create(Sql(TDW_SQL_VARCHAR), C(TDW_C_CHAR), nullptr);
    AutoPtr<ISqlToCBulkConverter> second = low.Create(Sql(TDW_SQL_VARCHAR), C(TDW_C_CHAR), nullptr);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(first->WritesFinalIndicators());
}

TEST_F(DSISqlToCBulkConverterFactoryTest, ConnectionTablesHoldNoImpossiblePair)
{
    DSISqlToCBulkConverterFactory factory(m_connection);
    EXPECT_TRUE(factory.Create(Sql(TDW_SQL_NOTYPE), C(TDW_C_CHAR), nullptr).IsNull());
    EXPECT_TRUE(factory.Create(Sql(TDW_SQL_CUSTOM), C(TDW_C_BINARY), nullptr).IsNull());
    EXPECT_TRUE(factory.Create(Sql(TDW_SQL_CHAR), C(TDW_C_XML), nullptr).IsNull());
    EXPECT_TRUE(factory.Create(Sql(TDW_SQL_DOUBLE), C(TDW_C_CUSTOM), nullptr).IsNull());
}

} // namespace QuarnDSISqlToCBulkConverterFactoryTest
