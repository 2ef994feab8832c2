// DSIExtIndex: the parts that are not pure forwarding.
#include "SQLEngine/Core/DSIExtIndex.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    const quarn_uint8* DSIExtIndex::GetTableBookmark() const
    {
        if (nullptr == m_tableBookmark)
        {
            QR_THROW_INVALID_OPERATION("GetTableBookmark");
        }
        return m_tableBookmark;
    }
}
}
