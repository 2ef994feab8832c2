// Raising DSI errors; see DSIErrorRaising.h.
#include "Messages/DSIErrorRaising.h"

#include "Support/QuarnAssert.h"

#include "DSI/Core/DSIException.h"

namespace Quarn
{
namespace DSI
{
// Both functions narrow the wide message key, record the throw through TraceThrow and then throw,
// so neither returns to its caller.
void RaiseDSIError(
    const char* in_function,
    const char* in_file,
    int in_line,
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>& in_parameters,
    Support::DiagState in_state)
{
    quarn_string key;
    in_key.GetAsAnsiString(key);
    // The trace has to come first, since nothing after the throw runs; the exception itself
    // carries the wide key, not this narrowed copy.
    Support::detail::TraceThrow(in_function, in_file, in_line, key.c_str());
    throw DSIException(in_key, in_parameters, in_state);
}

void RaiseBadColumn(
    const char* in_function,
    const char* in_file,
    int in_line,
    const quarn_wstring& in_key,
    const std::vector<quarn_wstring>& in_parameters)
{
    quarn_string key;
    in_key.GetAsAnsiString(key);
    Support::detail::TraceThrow(in_function, in_file, in_line, key.c_str());
    throw BadColumnException(in_key, in_parameters);
}
}
}
