// Shared checks of the node templates, kept out of line so that every
// instance raises its errors through one place.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
namespace detail
{
    /// Throws the invalid-argument error for a child index or a null child.
    [[noreturn]] void ThrowTemplateInvalidArgument(const char* in_file, int in_line);

    /// Throws the invalid-operation error of the named template operation.
    [[noreturn]] void ThrowTemplateInvalidOperation(const char* in_operation, const char* in_file, int in_line);
}
}
}

#define AE_TEMPLATE_INVALID_ARGUMENT() ::Quarn::SQLEngine::detail::ThrowTemplateInvalidArgument(__FILE__, __LINE__)
#define AE_TEMPLATE_INVALID_OPERATION(name) \
    ::Quarn::SQLEngine::detail::ThrowTemplateInvalidOperation((name), __FILE__, __LINE__)
