// Copies of SQL typed values.
#include "Core/COValueCopy.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    Support::AutoPtr<Support::SqlData> CopySqlData(const Support::SqlData& in_source,
                                                   Support::SqlTypeMetadata* in_metadata)
    {
        Support::AutoPtr<Support::SqlData> copy =
                Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(in_metadata);
        // Set before the copy, because the copy's own length is one of the two bounds of the
        // memcpy; the smaller one wins, so neither buffer is overrun.
        copy->SetLength(in_source.GetLength());
        if ((nullptr != copy->GetBuffer()) && (nullptr != in_source.GetBuffer()))
        {
            std::memcpy(copy->GetBuffer(), in_source.GetBuffer(), std::min(copy->GetLength(), in_source.GetLength()));
        }
        copy->SetNull(in_source.IsNull());
        return copy;
    }

    // Members are built in the order of their declaration, so the cloned description exists when
    // m_metadata.Get() lends it to the new value. Swapping the declarations would pass on an
    // unconstructed pointer.
    COValueCopy::COValueCopy(const Support::SqlData& in_source)
        : m_metadata(in_source.GetMetadata()->Clone()), m_value(CopySqlData(in_source, m_metadata.Get()))
    {
    }
}
}
