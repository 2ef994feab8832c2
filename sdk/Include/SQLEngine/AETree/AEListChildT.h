// The one child of the nodes whose only child is an optional list (function
// arguments, procedure arguments, passed native parameters): index 0, and
// only while the list is present.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"

namespace Quarn
{
namespace SQLEngine
{
namespace detail
{
    inline AENode* ListChild(AENode* in_list, quarn_uint32 in_index)
    {
        if (0 != in_index)
        {
            AE_TEMPLATE_INVALID_ARGUMENT();
        }
        if (nullptr == in_list)
        {
            AE_TEMPLATE_INVALID_OPERATION("GetChild");
        }
        return in_list;
    }

    /// Attaches a list where none (or, with in_replaceEmpty, an empty one) is.
    template <typename Ptr>
    void AttachList(AENode* in_owner, Ptr& io_slot, Ptr in_list, bool in_replaceEmpty)
    {
        if (in_list.IsNull())
        {
            AE_TEMPLATE_INVALID_ARGUMENT();
        }
        if (!io_slot.IsNull() && !(in_replaceEmpty && (0 == io_slot->GetChildCount())))
        {
            AE_TEMPLATE_INVALID_OPERATION("SetArguments");
        }
        io_slot = std::move(in_list);
        io_slot->SetParent(in_owner);
    }
}
}
}
