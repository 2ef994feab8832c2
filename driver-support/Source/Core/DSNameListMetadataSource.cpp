// The one-column name lists of the catalog functions: the name under the
// cursor for its column tag, and a forward walk through the names.
#include "Core/DSNameListMetadataSource.h"

#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"

namespace Quarn
{
namespace DriverSupport
{
    DSNameListMetadataSource::DSNameListMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       std::vector<quarn_wstring> in_names, quarn_int32 in_columnTag)
        : DSI::DSIMetadataSource(in_restrictions),
          m_names(std::move(in_names)),
          m_index(0),
          m_isStarted(false),
          m_columnTag(in_columnTag)
    {
    }

    bool DSNameListMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                               quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        if ((in_columnTag != m_columnTag) || !m_isStarted || (m_index >= m_names.size()))
        {
            return false;
        }
        return DSI::DSITypeUtilities::OutputWVarCharStringData(&m_names[m_index], io_data, in_offset, in_maxSize);
    }

    bool DSNameListMetadataSource::Move(quarn_int32, quarn_signed_native)
    {
        if (!m_isStarted)
        {
            m_isStarted = true;
            m_index = 0;
            return !m_names.empty();
        }
        if (m_index < m_names.size())
        {
            ++m_index;
        }
        return m_index < m_names.size();
    }

    DSCatalogOnlyMetadataSource::DSCatalogOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                             const quarn_wstring& in_catalogName)
        : DSNameListMetadataSource(in_restrictions, {in_catalogName}, DSI::DSI_CATALOG_NAME_COLUMN_TAG)
    {
    }

    DSSchemaOnlyMetadataSource::DSSchemaOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                           const std::vector<quarn_wstring>& in_schemaNames)
        : DSNameListMetadataSource(in_restrictions, in_schemaNames, DSI::DSI_SCHEMA_NAME_COLUMN_TAG)
    {
    }
}
}
