// DSIExtIndexMetadataList: checked access to the entries.
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    DSIExtIndexMetadata* DSIExtIndexMetadataList::GetIndexMetadata(quarn_uint32 in_position)
    {
        if (in_position >= m_entries.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_entries[in_position];
    }
}
}
