// DSITableTypeOnlyMetadataSource: the rows of SQLTables when it lists the
// table types: "TABLE", "SYSTEM TABLE" and "VIEW", forward only, rewound by
// CloseCursor.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSITableTypeOnlyMetadataSource : public DSIMetadataSource
    {
    public:
        explicit DSITableTypeOnlyMetadataSource(const DSIMetadataRestrictions& in_restrictions);

        void CloseCursor() override { m_isStarted = false; }

        /// Only the table-type column; NULL when not on a row.
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;

        /// Only forward; the offset is ignored.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        bool m_isStarted;
        std::vector<Support::quarn_wstring> m_tableTypes;
        quarn_size_t m_position;
    };
}
}
