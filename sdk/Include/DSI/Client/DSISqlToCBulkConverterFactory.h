// DSISqlToCBulkConverterFactory: a connection's column-at-a-time converter
// factory.  The composite sends each request by its SQL type id to one of two
// range factories, SQL ids 39 to 60 and 61 to 80; a range factory is a table
// of builder functions by SQL id and C id, filled once when it is made from
// what its generator gives for each pair.  SQL_C_DEFAULT is resolved for the
// look-up only: the builder sees the C description as the caller gave it.
// A pair without a builder, or an id outside the shared numbering, gives no
// converter; the caller decides what that means.
#pragma once

#include "DSI/Core/IConnection.h"
#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <utility>

namespace Quarn
{
namespace DSI
{
    /// Makes the converter of one pair, its routine's state read from the
    /// two descriptions and the connection's conversion settings.
    using SqlToCBulkBuilderFunc = Support::AutoPtr<Support::ISqlToCBulkConverter> (*)(
        IConnection* in_connection, const Support::SqlTypeMetadata& in_sqlMetadata,
        const Support::SqlCTypeMetadata& in_cMetadata);

    /// The builder of every pair whose converter runs the routine F.
    template <typename F>
    Support::AutoPtr<Support::ISqlToCBulkConverter> BuildSqlToCBulkConverter(
        IConnection* in_connection, const Support::SqlTypeMetadata& in_sqlMetadata,
        const Support::SqlCTypeMetadata& in_cMetadata)
    {
        return Support::AutoPtr<Support::ISqlToCBulkConverter>(
            new Support::SqlToCBulkConverter<F>(in_sqlMetadata, in_cMetadata, in_connection));
    }

    /// The builder of the character sources into C CHAR and C WCHAR: the
    /// routine is chosen by the two encodings as the value-at-a-time
    /// converter chooses it.
    Support::AutoPtr<Support::ISqlToCBulkConverter> CreateCharToCharSqlToCBulkConverter(
        IConnection* in_connection, const Support::SqlTypeMetadata& in_sqlMetadata,
        const Support::SqlCTypeMetadata& in_cMetadata);

    namespace Impl
    {
        /// The builder of each pair of an SQL id and a C id, or null when the
        /// pair has no column-at-a-time converter (IsSqlToCBulkPair).  Its
        /// definition, with every routine it names, is in the factory's
        /// source file, the only place the tables are filled.
        struct DefaultSqlToCBulkBuilderFuncGenerator
        {
            template <int SqlTypeId, int CTypeId>
            static SqlToCBulkBuilderFunc GetBuilder();
        };
    }

    /// The factory of the SQL ids StartSqlType to EndSqlType.
    template <typename Generator, int StartSqlType, int EndSqlType>
    class DSISqlToCBulkConverterFactoryForSqlRange final : public ISqlToCBulkConverterFactory
    {
    public:
        /// The connection is passed to every builder; not owned.
        explicit DSISqlToCBulkConverterFactoryForSqlRange(IConnection* in_connection);

        Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_sqlMetadata,
                                                               const Support::SqlCTypeMetadata& in_cMetadata,
                                                               Support::IWarningListener*) override
        {
            const int sqlType = in_sqlMetadata.GetTDWType();
            if ((sqlType < StartSqlType) || (sqlType > EndSqlType))
            {
                return {};
            }
            int cType = in_cMetadata.GetTDWType();
            if (Support::TDW_C_DEFAULT == cType)
            {
                // Throws for an SQL type without a default C type.
                cType = Support::TypeConversionInfo::GetCDefaultType(static_cast<Support::TDWType>(sqlType));
            }
            if ((cType < Support::TDW_C_CHAR) || (cType >= C_TYPE_COUNT))
            {
                return {};
            }
            const SqlToCBulkBuilderFunc builder = m_builders[sqlType - StartSqlType][cType];
            if (nullptr == builder)
            {
                return {};
            }
            return builder(m_connection, in_sqlMetadata, in_cMetadata);
        }

    private:
        static constexpr int ROW_COUNT = EndSqlType - StartSqlType + 1;
        /// The C ids 0 to TDW_C_CUSTOM; SQL_C_DEFAULT, XML and the custom C
        /// type never have a builder.
        static constexpr int C_TYPE_COUNT = Support::TDW_C_CUSTOM + 1;

        template <int... Row>
        void FillRows(std::integer_sequence<int, Row...>)
        {
            (FillRow<StartSqlType + Row>(std::make_integer_sequence<int, Support::TDW_C_DEFAULT>()), ...);
        }

        template <int SqlTypeId, int... CTypeId>
        void FillRow(std::integer_sequence<int, CTypeId...>)
        {
            ((m_builders[SqlTypeId - StartSqlType][CTypeId] =
                  Generator::template GetBuilder<SqlTypeId, CTypeId>()),
             ...);
        }

        IConnection* m_connection;
        SqlToCBulkBuilderFunc m_builders[ROW_COUNT][C_TYPE_COUNT];
    };

    // Defined outside the class, so that the instantiations declared below
    // are made only where the tables are filled.
    template <typename Generator, int StartSqlType, int EndSqlType>
    DSISqlToCBulkConverterFactoryForSqlRange<Generator, StartSqlType, EndSqlType>::
        DSISqlToCBulkConverterFactoryForSqlRange(IConnection* in_connection)
        : m_connection(in_connection), m_builders{}
    {
        FillRows(std::make_integer_sequence<int, ROW_COUNT>());
    }

    /// The SQL ids of the low range end with FLOAT; DOUBLE starts the high one.
    using DSISqlToCBulkConverterFactoryForLowSqlRange =
        DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator, Support::TDW_SQL_CHAR,
                                                 Support::TDW_SQL_FLOAT>;
    using DSISqlToCBulkConverterFactoryForHighSqlRange =
        DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator, Support::TDW_SQL_DOUBLE,
                                                 Support::TDW_SQL_CUSTOM>;

    extern template class DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator,
                                                                   Support::TDW_SQL_CHAR, Support::TDW_SQL_FLOAT>;
    extern template class DSISqlToCBulkConverterFactoryForSqlRange<Impl::DefaultSqlToCBulkBuilderFuncGenerator,
                                                                   Support::TDW_SQL_DOUBLE, Support::TDW_SQL_CUSTOM>;

    class DSISqlToCBulkConverterFactory final : public ISqlToCBulkConverterFactory
    {
    public:
        /// The two range factories of the connection (not owned).
        explicit DSISqlToCBulkConverterFactory(IConnection* in_connection);

        /// Around two range factories made by the caller; neither may be null.
        DSISqlToCBulkConverterFactory(Support::AutoPtr<ISqlToCBulkConverterFactory> in_lowFactory,
                                      Support::AutoPtr<ISqlToCBulkConverterFactory> in_highFactory);

        /// SQL ids up to FLOAT go to the low factory, the others to the high one.
        Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_sqlMetadata,
                                                               const Support::SqlCTypeMetadata& in_cMetadata,
                                                               Support::IWarningListener* in_warningListener) override;

    private:
        // Declared low first, so the high factory is destroyed first.
        Support::AutoPtr<ISqlToCBulkConverterFactory> m_lowFactory;
        Support::AutoPtr<ISqlToCBulkConverterFactory> m_highFactory;
    };
}
}
