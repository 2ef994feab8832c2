// DSIEmptyMetadataSource: a catalog source without rows, for requests a data
// source has nothing to answer for; the result keeps its full columns.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"

namespace Quarn
{
namespace DSI
{
    class DSIEmptyMetadataSource : public DSIMetadataSource
    {
    public:
        explicit DSIEmptyMetadataSource(const DSIMetadataRestrictions& in_restrictions) :
            DSIMetadataSource(in_restrictions)
        {
        }

        void CloseCursor() override {}

        /// NULL: there is no row.
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;

        bool Move(quarn_int32, quarn_signed_native) override { return false; }
    };
}
}
