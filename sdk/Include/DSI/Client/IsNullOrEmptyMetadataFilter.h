// IsNullOrEmptyMetadataFilter: an empty catalog or schema name, which selects
// the rows whose column is NULL or empty.
#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Quarn
{
namespace DSI
{
    class IsNullOrEmptyMetadataFilter : public StringMetadataFilter
    {
    public:
        IsNullOrEmptyMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag, bool in_isWide);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;
        bool Matches() override;
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;
    };
}
}
