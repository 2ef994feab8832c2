// ISqlToCBulkConverterFactory: the factory of the column-at-a-time SQL-to-C
// converters of a connection; the connection makes it on first request and
// owns it.  The converters and their factory come with the bulk fetch.
#pragma once

namespace Quarn
{
namespace DSI
{
    class ISqlToCBulkConverterFactory
    {
    public:
        virtual ~ISqlToCBulkConverterFactory() = default;
    };
}
}
