// AESqlTypeMetadataList: an ordered list of owned SQL type descriptions, as
// the tree keeps argument and parameter types.
#pragma once

#include <vector>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    using AESqlTypeMetadataList = std::vector<Support::AutoPtr<Support::SqlTypeMetadata>>;

    /// A list of clones of every entry (a null entry stays null).
    AESqlTypeMetadataList CloneMetadataList(const AESqlTypeMetadataList& in_list);

    /// The entries as plain pointers, for readers that do not own them.
    std::vector<Support::SqlTypeMetadata*> ViewMetadataList(const AESqlTypeMetadataList& in_list);

    /// Whether two descriptions describe the same type in every field the tree
    /// derives: code, sign, length, precision, scale, octet length, encoding.
    bool IsSameTypeMetadata(const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right);

    /// The same, entry by entry, for two lists.
    bool IsSameTypeMetadataList(const AESqlTypeMetadataList& in_left, const AESqlTypeMetadataList& in_right);
}
}
