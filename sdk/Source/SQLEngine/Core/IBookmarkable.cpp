// IBookmarkable: the refusing defaults of a row source without bookmarks.
#include "SQLEngine/Core/IBookmarkable.h"

#include "DSI/Core/DSIException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    // ---------------------------------------------------------------- bookmarks

    void IBookmarkable::GetBookmark(quarn_uint8* /* out_bookmark */)
    {
        QR_THROW_INVALID_OPERATION("GetBookmark");
    }

    bool IBookmarkable::GotoBookmark(const quarn_uint8* /* in_bookmark */)
    {
        QR_THROW_INVALID_OPERATION("GotoBookmark");
    }
}
}
