// A copy of an SQL typed value that owns its type description too, so that
// it stays valid after the value it was taken from (and that value's
// description) are gone.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The same null flag, length and bytes, in a new value of the given
    // description (borrowed: the caller keeps it alive).
    Support::AutoPtr<Support::SqlData> CopySqlData(const Support::SqlData& in_source,
                                                   Support::SqlTypeMetadata* in_metadata);

    struct COValueCopy
    {
        // Declared first so that it outlives the value.
        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        Support::AutoPtr<Support::SqlData> m_value;

        // Copies the description as well as the value.
        explicit COValueCopy(const Support::SqlData& in_source);
    };
}
}
