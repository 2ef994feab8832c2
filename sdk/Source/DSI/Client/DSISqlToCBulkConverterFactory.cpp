// The composite column-at-a-time converter factory and the two range
// factories it owns, instantiated here once for every user of the header.
#include "DSI/DSISqlToCBulkConverterFactory.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    template class DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator,
                                                            Support::TDW_SQL_CHAR, Support::TDW_SQL_FLOAT>;
    template class DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator,
                                                            Support::TDW_SQL_DOUBLE, Support::TDW_SQL_CUSTOM>;

    DSISqlToCBulkConverterFactory::DSISqlToCBulkConverterFactory(IConnection* in_connection)
        : DSISqlToCBulkConverterFactory(
              Support::AutoPtr<ISqlToCBulkConverterFactory>(
                  new DSISqlToCBulkConverterFactoryForLowSqlRange(in_connection)),
              Support::AutoPtr<ISqlToCBulkConverterFactory>(
                  new DSISqlToCBulkConverterFactoryForHighSqlRange(in_connection)))
    {
    }

    DSISqlToCBulkConverterFactory::DSISqlToCBulkConverterFactory(
        Support::AutoPtr<ISqlToCBulkConverterFactory> in_lowFactory,
        Support::AutoPtr<ISqlToCBulkConverterFactory> in_highFactory)
        : m_lowFactory(std::move(in_lowFactory)), m_highFactory(std::move(in_highFactory))
    {
        QUARN_ASSERT(!m_lowFactory.IsNull());
        QUARN_ASSERT(!m_highFactory.IsNull());
    }

    Support::AutoPtr<Support::ISqlToCBulkConverter> DSISqlToCBulkConverterFactory::Create(
        const Support::SqlTypeMetadata& in_sqlMetadata, const Support::SqlCTypeMetadata& in_cMetadata,
        Support::IWarningListener* in_warningListener)
    {
        ISqlToCBulkConverterFactory& range =
            (in_sqlMetadata.GetTDWType() > Support::TDW_SQL_FLOAT) ? *m_highFactory : *m_lowFactory;
        return range.Create(in_sqlMetadata, in_cMetadata, in_warningListener);
    }
}
}
