// The fixed column of a catalog result: a DSIColumn that also remembers the
// output column tag by which its cells are asked of the metadata source, and
// whose metadata a metadata source may replace once the column list is built.
#include "DSI/Client/DSIOutputMetadataColumn.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace OutputMetadataColumnDetail
{
    /// Passes the metadata on to the base, which must never see it null.
    template <typename T>
    Support::AutoPtr<T> Required(Support::AutoPtr<T> in_metadata, const char* in_name, const char* in_function)
    {
        if (in_metadata.IsNull())
        {
            Support::quarn_abort(in_function, __FILE__, __LINE__, "Assertion Failed: %s", in_name);
        }
        return in_metadata;
    }
}

DSIOutputMetadataColumn::DSIOutputMetadataColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                                 Support::AutoPtr<DSIColumnMetadata> in_columnMetadata,
                                                 quarn_int32 in_columnTag,
                                                 DSIOutputColumnValueKind in_valueKind) :
    DSIColumn(OutputMetadataColumnDetail::Required(std::move(in_metadata), "in_metadata", __func__),
              OutputMetadataColumnDetail::Required(std::move(in_columnMetadata), "in_columnMetadata", __func__)),
    m_columnTag(in_columnTag),
    m_valueKind(in_valueKind)
{
}

void DSIOutputMetadataColumn::ReplaceMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                                              Support::AutoPtr<DSIColumnMetadata> in_columnMetadata)
{
    if (m_metadata.IsNull() || m_columnMetadata.IsNull())
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "m_metadata && m_dsiColumnMetadata");
    }

    // The column keeps the base's rule that its metadata always has a
    // collation: comparisons and hashers of the column rely on it.  Checked
    // before anything is taken over, so a refused call changes nothing.
    if (!in_columnMetadata.IsNull() && (nullptr == in_columnMetadata->m_collation.Get()))
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }

    if (!in_metadata.IsNull())
    {
        m_metadata = std::move(in_metadata);
    }
    if (!in_columnMetadata.IsNull())
    {
        m_columnMetadata = std::move(in_columnMetadata);
    }
}
}
}
