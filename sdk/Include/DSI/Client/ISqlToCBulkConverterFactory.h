// ISqlToCBulkConverterFactory: the factory of the column-at-a-time SQL-to-C
// converters of a connection; the connection makes it on first request and
// owns it.  The block fetch asks it once per bound column.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class SqlCTypeMetadata;
    class SqlTypeMetadata;
}

namespace DSI
{
    class ISqlToCBulkConverterFactory
    {
    public:
        virtual ~ISqlToCBulkConverterFactory() = default;

        /// A new converter, owned by the caller, from the column's SQL type
        /// into the bound C type (which may be SQL_C_DEFAULT); null when the
        /// pair has none.  The warning listener is the requesting
        /// statement's and may be null.
        virtual Support::AutoPtr<Support::ISqlToCBulkConverter> Create(
            const Support::SqlTypeMetadata& in_sqlMetadata,
            const Support::SqlCTypeMetadata& in_cMetadata,
            Support::IWarningListener* in_warningListener) = 0;
    };
}
}
