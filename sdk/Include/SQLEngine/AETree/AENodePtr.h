// Uniform access to the three pointer kinds by which nodes hold children
// (sole, shared and standard sole ownership).
#pragma once

#include <memory>

#include "Support/AutoPtr.h"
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

    template <typename T>
    T* NodePtrGet(const std::unique_ptr<T>& in_ptr) { return in_ptr.get(); }
}
}
}
