// DSIOutputMetadataColumn: a fixed column of a catalog result, carrying the
// output column tag by which its cells are asked of the metadata source and
// the kind of value it holds.
#pragma once

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIMetadataTypes.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIOutputMetadataColumn : public DSIColumn
    {
    public:
        /// Takes both over; neither may be null.
        DSIOutputMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                Support::AutoPtr<DSIColumnMetadata> in_columnMetadata, quarn_int32 in_columnTag,
                                DSIOutputColumnValueKind in_valueKind);

        ~DSIOutputMetadataColumn() override = default;

        quarn_int16 GetColumnTag() const { return static_cast<quarn_int16>(m_columnTag); }
        DSIOutputColumnValueKind GetValueKind() const { return m_valueKind; }

        /// Takes over each argument that is not null, deleting what it replaces.
        /// Column metadata without a collation is refused (invalid argument)
        /// before anything changes.
        void ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                             Support::AutoPtr<DSIColumnMetadata> in_columnMetadata);

    private:
        quarn_int32 m_columnTag;
        DSIOutputColumnValueKind m_valueKind;
    };

    /// The fixed columns of one catalog result, in result order.
    typedef std::vector<Support::AutoPtr<DSIOutputMetadataColumn>> DSIOutputMetadataColumnVector;
}
}
