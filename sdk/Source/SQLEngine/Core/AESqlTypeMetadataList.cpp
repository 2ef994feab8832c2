// AESqlTypeMetadataList: cloning, viewing and comparing lists of types.
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Makes a deep copy, in which each entry owns its own metadata.
    AESqlTypeMetadataList CloneMetadataList(const AESqlTypeMetadataList& in_list)
    {
        AESqlTypeMetadataList copy;
        copy.reserve(in_list.size());
        for (const Support::AutoPtr<Support::SqlTypeMetadata>& entry : in_list)
        {
            // A null entry stays null instead of being skipped, so positions in the copy match
            // those in the source.
            copy.emplace_back(entry ? entry->Clone() : nullptr);
        }
        return copy;
    }

    // The pointers are borrowed from in_list and must not be deleted or used after its entries are
    // gone. Null entries are kept, so indexes match here too.
    std::vector<Support::SqlTypeMetadata*> ViewMetadataList(const AESqlTypeMetadataList& in_list)
    {
        std::vector<Support::SqlTypeMetadata*> view;
        view.reserve(in_list.size());
        for (const Support::AutoPtr<Support::SqlTypeMetadata>& entry : in_list)
        {
            view.push_back(entry.Get());
        }
        return view;
    }

    bool IsSameTypeMetadata(const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right)
    {
        // Two nulls count as the same type, while a null and a real type do not.
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            return in_left == in_right;
        }
        // Only these seven attributes decide. DECIMAL(10,2) and DECIMAL(10,3), for example, differ
        // by scale; a difference in anything else goes unnoticed.
        return (in_left->GetSqlType() == in_right->GetSqlType()) && (in_left->IsUnsigned() == in_right->IsUnsigned()) &&
               (in_left->GetLengthOrIntervalPrecision() == in_right->GetLengthOrIntervalPrecision()) &&
               (in_left->GetPrecision() == in_right->GetPrecision()) && (in_left->GetScale() == in_right->GetScale()) &&
               (in_left->GetOctetLength() == in_right->GetOctetLength()) &&
               (in_left->GetEncoding() == in_right->GetEncoding());
    }

    // Compares position by position, so the same types in another order are not equal. Two empty
    // lists are.
    bool IsSameTypeMetadataList(const AESqlTypeMetadataList& in_left, const AESqlTypeMetadataList& in_right)
    {
        // Must come before the loop, which indexes both lists by the size of the left one.
        if (in_left.size() != in_right.size())
        {
            return false;
        }
        for (size_t i = 0; i < in_left.size(); ++i)
        {
            if (!IsSameTypeMetadata(in_left[i].Get(), in_right[i].Get()))
            {
                return false;
            }
        }
        return true;
    }
}
}
