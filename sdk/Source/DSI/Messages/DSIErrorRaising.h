// The one place this layer's own code raises errors of the DSI component:
// message key, text parameters and diagnostic state, with the throw trace.
#pragma once

#include <vector>

#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    [[noreturn]] void RaiseDSIError(
        const char* in_function,
        const char* in_file,
        int in_line,
        const quarn_wstring& in_key,
        const std::vector<quarn_wstring>& in_parameters = {},
        Support::DiagState in_state = Support::DIAG_GENERAL_ERROR);

    /// The same as a BadColumnException, which callers catch apart.
    [[noreturn]] void RaiseBadColumn(
        const char* in_function,
        const char* in_file,
        int in_line,
        const quarn_wstring& in_key,
        const std::vector<quarn_wstring>& in_parameters = {});
}
}

#define QUARN_RAISE_DSI_ERROR(...) ::Quarn::DSI::RaiseDSIError(__func__, __FILE__, __LINE__, __VA_ARGS__)
#define QUARN_RAISE_BAD_COLUMN(...) ::Quarn::DSI::RaiseBadColumn(__func__, __FILE__, __LINE__, __VA_ARGS__)
