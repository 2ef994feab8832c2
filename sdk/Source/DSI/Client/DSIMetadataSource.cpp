// What every metadata source inherits: extra columns are the source's own
// business, so asking a source that declares none for one is refused.
#include "DSI/DSIMetadataSource.h"

#include "Messages/DSIErrorRaising.h"

namespace Quarn
{
namespace DSI
{
bool DSIMetadataSource::GetCustomMetadata(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_signed_native)
{
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported");
}
}
}
