// Copies of SQL typed values into values of a description the caller keeps
// alive, so that they stay valid after the values they were taken from are
// gone.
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

    // The same null flag, length and bytes in io_target, a value of the
    // same description as in_source's.
    void AssignSqlData(Support::SqlData& io_target, const Support::SqlData& in_source);
}
}
