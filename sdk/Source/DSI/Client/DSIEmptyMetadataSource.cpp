// The source without rows.
#include "DSI/Client/DSIEmptyMetadataSource.h"

#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
bool DSIEmptyMetadataSource::GetMetadata(quarn_int32, Support::SqlData* io_data, quarn_signed_native,
                                         quarn_signed_native)
{
    io_data->SetNull(true);
    return false;
}
}
}
