// The composite column-at-a-time converter factory, the two range factories
// it owns, instantiated here once for every user of the header, and the
// builders of their tables: every pair of IsSqlToCBulkPair gets a converter
// over the routine the value-at-a-time table uses for it.
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"

#include "DSI/Client/DSISqlToCEncodings.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"

#include <type_traits>

namespace Quarn
{
namespace DSI
{
    namespace
    {
        constexpr bool IsCharacterSource(int in_sqlTypeId)
        {
            return (in_sqlTypeId >= Support::TDW_SQL_CHAR) && (in_sqlTypeId <= Support::TDW_SQL_WLONGVARCHAR);
        }

        constexpr int CountBulkPairs(int in_firstSqlType, int in_lastSqlType)
        {
            int count = 0;
            for (int s = in_firstSqlType; s <= in_lastSqlType; ++s)
            {
                for (int c = Support::TDW_C_CHAR; c <= Support::TDW_C_CUSTOM; ++c)
                {
                    count += Support::IsSqlToCBulkPair(s, c) ? 1 : 0;
                }
            }
            return count;
        }

        // Low range: six character sources into the 35 C types less four C
        // LONG cells, three binary sources into three text types, and 13
        // other sources into 28, 26 or 27 C types, less the 13 intervals of
        // BIT, REAL and FLOAT.
        static_assert(575 == CountBulkPairs(Support::TDW_SQL_CHAR, Support::TDW_SQL_FLOAT));
        // High range: DOUBLE into 18 C types, the date-time types into 5, 5
        // and 6, the six single-field intervals into 25 or 18 (24 for
        // MINUTE, without C TINYINT), the seven others into 13 or 6, GUID
        // into 4, and nothing from NOTYPE and the custom type.
        static_assert(257 == CountBulkPairs(Support::TDW_SQL_DOUBLE, Support::TDW_SQL_CUSTOM));

        /// A character source into C BINARY.  With the default encoding for
        /// binary conversion on, text not already in the connection's
        /// string-data encoding is transcoded, which only the value-at-a-time
        /// path does: such a column gets no converter.
        template <int SqlTypeId>
        Support::AutoPtr<Support::ISqlToCBulkConverter> BuildCharToBinarySqlToCBulkConverter(
            IConnection* in_connection, const Support::SqlTypeMetadata& in_sqlMetadata,
            const Support::SqlCTypeMetadata& in_cMetadata)
        {
            if (GetCharToBinaryEncoding(in_connection, in_sqlMetadata))
            {
                return {};
            }
            return BuildSqlToCBulkConverter<Support::SqlToCFunctor<SqlTypeId, Support::TDW_C_BINARY>>(
                in_connection, in_sqlMetadata, in_cMetadata);
        }
    }

    Support::AutoPtr<Support::ISqlToCBulkConverter> CreateCharToCharSqlToCBulkConverter(
        IConnection* in_connection, const Support::SqlTypeMetadata& in_sqlMetadata,
        const Support::SqlCTypeMetadata& in_cMetadata)
    {
        return Support::VisitCharToCharFunctor(
            in_sqlMetadata.GetEncoding(), in_cMetadata.GetEncoding(), [&](auto in_functor) {
                using F = typename decltype(in_functor)::type;
                return Support::AutoPtr<Support::ISqlToCBulkConverter>(
                    new Support::SqlToCBulkConverter<F>(in_sqlMetadata, in_cMetadata, in_connection));
            });
    }

    template <int SqlTypeId, int CTypeId>
    SqlToCBulkBuilderFunc Impl::DefaultSqlToCBulkBuilderFuncGenerator::GetBuilder()
    {
        if constexpr (!Support::IsSqlToCBulkPair(SqlTypeId, CTypeId))
        {
            return nullptr;
        }
        else if constexpr (IsCharacterSource(SqlTypeId) &&
                           ((Support::TDW_C_CHAR == CTypeId) || (Support::TDW_C_WCHAR == CTypeId)))
        {
            return &CreateCharToCharSqlToCBulkConverter;
        }
        else if constexpr (IsCharacterSource(SqlTypeId) && (Support::TDW_C_BINARY == CTypeId))
        {
            return &BuildCharToBinarySqlToCBulkConverter<SqlTypeId>;
        }
        else
        {
            using F = Support::SqlToCFunctor<SqlTypeId, CTypeId>;
            static_assert(requires { sizeof(F); }, "every column-at-a-time pair has its value-at-a-time routine");
            return &BuildSqlToCBulkConverter<F>;
        }
    }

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
