// DSNameListMetadataSource: the rows of a catalog-function result that lists
// nothing but names, one column of them: the catalogs (DSCatalogOnlyMetadataSource,
// the one catalog the driver reports) or the schemas (DSSchemaOnlyMetadataSource,
// the keyspaces).  Forward only; CloseCursor starts again at the first name.
#pragma once

#include <vector>

#include "DSI/Client/DSIMetadataSource.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSNameListMetadataSource : public DSI::DSIMetadataSource
    {
    public:
        void CloseCursor() override { m_isStarted = false; }

        /// The current name for the list's column; false for every other column.
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;

        /// The next name; the direction and offset are not used.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    protected:
        DSNameListMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                 std::vector<quarn_wstring> in_names, quarn_int32 in_columnTag);

    private:
        std::vector<quarn_wstring> m_names;
        quarn_uint32 m_index;
        bool m_isStarted;
        quarn_int32 m_columnTag;
    };

    class DSCatalogOnlyMetadataSource : public DSNameListMetadataSource
    {
    public:
        DSCatalogOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                    const quarn_wstring& in_catalogName);
    };

    class DSSchemaOnlyMetadataSource : public DSNameListMetadataSource
    {
    public:
        DSSchemaOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                   const std::vector<quarn_wstring>& in_schemaNames);
    };
}
}
