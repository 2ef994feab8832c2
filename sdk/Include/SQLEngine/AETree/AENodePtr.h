// Uniform access to the two pointer kinds by which nodes hold children
// (sole and shared ownership), and the rules of a child's
// place: attached only to an empty place, taken only from a full one.
#pragma once

#include <utility>

#include "Support/AutoPtr.h"
#include "SQLEngine/AETree/AETemplateChecks.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
namespace detail
{
    template <typename T>
    T* NodePtrGet(const Support::AutoPtr<T>& in_ptr) { return in_ptr.Get(); }

    template <typename T>
    T* NodePtrGet(const Support::SharedPtr<T>& in_ptr) { return in_ptr.Get(); }

    /// Puts a child into an empty place of in_parent. A null child is an
    /// invalid argument, a full place an invalid in_operation; the child
    /// given is destroyed when the call fails.
    template <typename Parent, typename P>
    void AttachToPlace(Parent* in_parent, P& io_place, P in_child, const char* in_operation)
    {
        if (nullptr == NodePtrGet(in_child))
        {
            AE_TEMPLATE_INVALID_ARGUMENT();
        }
        if (nullptr != NodePtrGet(io_place))
        {
            AE_TEMPLATE_INVALID_OPERATION(in_operation);
        }
        io_place = std::move(in_child);
        NodePtrGet(io_place)->SetParent(in_parent);
    }

    /// Hands the child of a full place out, leaving the place empty and the
    /// child's parent link as it was.
    template <typename P>
    P TakeFromPlace(P& io_place, const char* in_operation)
    {
        if (nullptr == NodePtrGet(io_place))
        {
            AE_TEMPLATE_INVALID_OPERATION(in_operation);
        }
        P child(std::move(io_place));
        io_place = P();
        return child;
    }
}
}
}
