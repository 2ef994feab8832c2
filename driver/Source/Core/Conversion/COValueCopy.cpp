// Copies of SQL typed values.
#include "Core/Conversion/COValueCopy.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Duplicates a typed value: CopySqlData has the factory make a new value from in_metadata and
    // leaves the filling to AssignSqlData, so both share one rule for length, bytes and null flag.
    Support::AutoPtr<Support::SqlData> CopySqlData(const Support::SqlData& in_source,
                                                   Support::SqlTypeMetadata* in_metadata)
    {
        Support::AutoPtr<Support::SqlData> copy =
                Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(in_metadata);
        AssignSqlData(*copy, in_source);
        return copy;
    }

    void AssignSqlData(Support::SqlData& io_target, const Support::SqlData& in_source)
    {
        // The length goes first: the copy below is bounded by the target's own length as well as
        // the source's.
        io_target.SetLength(in_source.GetLength());
        if ((nullptr != io_target.GetBuffer()) && (nullptr != in_source.GetBuffer()))
        {
            std::memcpy(io_target.GetBuffer(), in_source.GetBuffer(),
                        std::min(io_target.GetLength(), in_source.GetLength()));
        }
        io_target.SetNull(in_source.IsNull());
    }
}
}
