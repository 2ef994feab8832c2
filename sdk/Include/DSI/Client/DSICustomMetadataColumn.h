// DSICustomMetadataColumn: an extra column that a metadata source adds after
// the fixed output columns of a catalog result, with a tag of the source's
// own choosing by which the result asks the source for its cells.
#pragma once

#include "DSI/Client/DSIColumn.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSICustomMetadataColumn : public DSIColumn
    {
    public:
        DSICustomMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                Support::AutoPtr<DSIColumnMetadata> in_columnMetadata, quarn_uint16 in_columnTag) :
            DSIColumn(std::move(in_metadata), std::move(in_columnMetadata)),
            m_columnTag(in_columnTag)
        {
        }

        quarn_uint16 GetColumnTag() const { return m_columnTag; }

    private:
        quarn_uint16 m_columnTag;
    };

    typedef std::vector<Support::AutoPtr<DSICustomMetadataColumn>> DSICustomMetadataColumns;
}
}
