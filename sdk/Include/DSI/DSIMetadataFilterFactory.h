// DSIMetadataFilterFactory: the factory of the filters that catalog-function
// arguments become.  The connection owns the one it makes on first request;
// the filters themselves come with the metadata sources.
#pragma once

namespace Quarn
{
namespace DSI
{
    class DSIMetadataFilterFactory
    {
    public:
        virtual ~DSIMetadataFilterFactory() = default;
    };
}
}
