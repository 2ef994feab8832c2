// The converter factory: refusal of pairs without a creator (with both type
// names), the SQL_C_DEFAULT step, the custom hooks, and the builders that
// converter modules register.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnSqlConverterFactoryTest {

using namespace Quarn::Support;

// Drives the converter factory with a test table and a derived factory, and looks at which
// converter or which exception comes back. A registered builder fills the table when a factory is
// constructed, so registration has to come first and later changes do not reach factories that
// already exist. A request goes to the custom hook, then resolves SQL_C_DEFAULT to a concrete C
// type, then looks for a creator. The registration is static and shared by the tests, so the
// fixture clears it after each one.
class NullListener : public IWarningListener
{
public:
    void Post(const PostedDiagnostic&) override {}
};

class MarkerConverter : public ISqlToCConverter
{
public:
    explicit MarkerConverter(TDWType in_target) : m_target(in_target) {}
    // No test converts data with this class. It only carries the target id, from which a test can
    // tell which creator or hook made it.
    AutoPtr<ConversionResult> Convert(SqlData&, SqlCData&) override { return nullptr; }
    TDWType m_target;
};

// The signature has to match SqlToCConverterCreator because the address goes into the table. The
// result is delivered through the reference argument, which is also returned.
AutoPtr<ISqlToCConverter>& MakeFloatToDouble(AutoPtr<ISqlToCConverter>& out_converter, SqlTypeMetadata*,
                                             SqlCTypeMetadata*, IConversionSettings*)
{
    out_converter.Reset(new MarkerConverter(TDW_C_DOUBLE));
    return out_converter;
}

void BuildTestSqlToCTable(IConversionSettings* in_settings, SqlToCConverterCreator* io_table)
{
    // The factories here are constructed without settings, so the builder is handed a null
    // pointer.
    EXPECT_EQ(nullptr, in_settings);
    // The table is flat, with one row of TDW_TYPE_COUNT entries for each SQL type and the C type
    // as the column. With a count of 100, SQL id 5 and C id 7 would meet at entry 507.
    io_table[TDW_SQL_FLOAT * TDW_TYPE_COUNT + TDW_C_DOUBLE] = &MakeFloatToDouble;
}

class SqlConverterFactoryTest : public ::testing::Test
{
protected:
    SqlConverterFactoryTest() : m_sqlMetaFactory(ENC_UTF8, ENC_UTF16_LE) {}

    // Registration outlives the factory that used it. Without this call a test expecting empty
    // tables could find the creator left by an earlier one, even if that one had failed.
    void TearDown() override { SqlConverterFactory::RegisterSqlToCTableBuilder(nullptr); }

    AutoPtr<SqlData> MakeSqlData(quarn_int16 in_sqlType)
    {
        // The value refers to its description by raw pointer, so the fixture keeps the description
        // alive. When the vector grows it moves the owning pointers, not the descriptions, and
        // earlier values stay valid.
        m_sqlMetas.emplace_back(m_sqlMetaFactory.CreateNewSqlTypeMetadata(in_sqlType));
        return m_sqlDataFactory.CreateNewSqlData(m_sqlMetas.back().Get());
    }

    SqlTypeMetadataFactory m_sqlMetaFactory;
    SqlDataFactory m_sqlDataFactory;
    SqlCTypeMetadataFactory m_cMetaFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sqlMetas;
    NullListener m_listener;
};

TEST_F(SqlConverterFactoryTest, EmptyTablesRefuseWithBothTypeNames)
{
    SqlConverterFactory factory;
    AutoPtr<SqlData> guid = MakeSqlData(SQL_GUID);
    SqlCData target(&m_cMetaFactory, SQL_C_DOUBLE);
    try
    {
        factory.CreateNewSqlToCConverter(guid.Get(), &target, &m_listener);
        FAIL();
    }
    catch (const InvalidTypeConversionException& e)
    {
        EXPECT_EQ(quarn_wstring(u"DataConvAlgorithmNotSupported"), e.GetMessageKeyOrText());
        // The count is asserted before the parameters are indexed, since a shorter list would be
        // read past its end.
        ASSERT_EQ(2u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring(u"SQL_GUID"), e.GetParameterTexts()[0]);
        EXPECT_EQ(quarn_wstring(u"SQL_C_DOUBLE"), e.GetParameterTexts()[1]);
    }
    // GUID has no binary image.
    AutoPtr<SqlData> other = MakeSqlData(SQL_BINARY);
    EXPECT_THROW(factory.CreateNewSqlToSqlConverter(guid.Get(), other.Get(), &m_listener),
                 InvalidTypeConversionException);
    EXPECT_THROW(factory.CreateNewCToSqlConverter(&target, guid.Get(), &m_listener), InvalidTypeConversionException);
}

TEST_F(SqlConverterFactoryTest, DefaultTargetUsesTheDefaultCType)
{
    SqlConverterFactory::RegisterSqlToCTableBuilder(&BuildTestSqlToCTable);
    SqlConverterFactory factory;
    AutoPtr<SqlData> flt = MakeSqlData(SQL_FLOAT);
    SqlCData target(&m_cMetaFactory, SQL_C_DEFAULT);
    AutoPtr<ISqlToCConverter> converter = factory.CreateNewSqlToCConverter(flt.Get(), &target, &m_listener);
    ASSERT_FALSE(converter.IsNull());
    // The cast is valid because the one creator in the table makes a MarkerConverter. SQL_FLOAT
    // into SQL_C_DEFAULT was resolved to TDW_C_DOUBLE before the lookup.
    EXPECT_EQ(TDW_C_DOUBLE, static_cast<MarkerConverter*>(converter.Get())->m_target);

    // A factory made before the registration keeps its empty table.
    SqlConverterFactory::RegisterSqlToCTableBuilder(nullptr);
    SqlConverterFactory later;
    EXPECT_EQ(nullptr, later.GetSqlToCCreator(TDW_SQL_FLOAT, TDW_C_DOUBLE));
    // The older factory still finds its creator after the builder was cleared, because its table
    // was filled when it was constructed.
    EXPECT_NE(nullptr, factory.GetSqlToCCreator(TDW_SQL_FLOAT, TDW_C_DOUBLE));
}

TEST_F(SqlConverterFactoryTest, NoTypeIntoDefaultFailsInTheDefaultStep)
{
    SqlConverterFactory factory;
    AutoPtr<SqlData> value = MakeSqlData(SQL_VARCHAR);
    value->GetMetadata()->SetTDWType(TDW_SQL_NOTYPE);
    SqlCData target(&m_cMetaFactory, SQL_C_DEFAULT);
    try
    {
        // An SQL type without a default C type fails while the target is being resolved, so the
        // error is an invalid argument and not the unsupported conversion that an empty table
        // entry gives.
        factory.CreateNewSqlToCConverter(value.Get(), &target, &m_listener);
        FAIL();
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ(quarn_wstring(u"InvalidArgumentParam"), e.GetMessageKeyOrText());
    }
}

class HookedFactory : public SqlConverterFactory
{
public:
    AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(SqlData*, SqlCData*, IWarningListener*) override
    {
        // The marker differs from the requested SQL_C_DOUBLE, so finding it proves that the hook's
        // answer was used as it stood. The same pair is refused by a plain factory with an empty
        // table.
        return AutoPtr<ISqlToCConverter>(new MarkerConverter(TDW_C_XML));
    }
};

TEST_F(SqlConverterFactoryTest, TheCustomHookAnswersFirst)
{
    HookedFactory factory;
    AutoPtr<SqlData> guid = MakeSqlData(SQL_GUID);
    SqlCData target(&m_cMetaFactory, SQL_C_DOUBLE);
    AutoPtr<ISqlToCConverter> converter = factory.CreateNewSqlToCConverter(guid.Get(), &target, &m_listener);
    ASSERT_FALSE(converter.IsNull());
    EXPECT_EQ(TDW_C_XML, static_cast<MarkerConverter*>(converter.Get())->m_target);
}

TEST_F(SqlConverterFactoryTest, IdsOutsideTheTablesAreUnsupported)
{
    SqlConverterFactory factory;
    AutoPtr<SqlData> value = MakeSqlData(SQL_VARCHAR);
    // The id is used to compute a table position, so one beyond the known types has to be refused
    // before the lookup.
    value->GetMetadata()->SetTDWType(static_cast<TDWType>(200));
    SqlCData target(&m_cMetaFactory, SQL_C_CHAR);
    EXPECT_THROW(factory.CreateNewSqlToCConverter(value.Get(), &target, &m_listener), InvalidTypeConversionException);
}

} // namespace QuarnSqlConverterFactoryTest
