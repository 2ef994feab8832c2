// The filter base: a kind that keeps no copy of its own cannot be cloned.
#include "DSI/DSIMetadataFilter.h"

#include "Support/Exceptions/SupportException.h"

namespace Quarn
{
namespace DSI
{
Support::AutoPtr<DSIMetadataFilter> DSIMetadataFilter::Clone()
{
    QUARN_THROW_INVALID_OPERATION("DSIMetadataFilter::Clone");
}
}
}
