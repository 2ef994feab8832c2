// The argument check of the typed-data layer: InvalidArgumentException
// "InvalidArgumentParam" with the argument's name, the source file and the
// line.
#pragma once

#include <utility>

#include "Support/Exceptions/SupportException.h"

namespace Quarn::Support::TypedDataDetail {

[[noreturn]] inline void ThrowInvalidArgumentParam(const char16_t* in_argumentName, const char* in_file, int in_line)
{
    LocalizableStringVec parameters;
    parameters.emplace_back(quarn_wstring(in_argumentName));
    for (LocalizableString& p : MakeInvalidArgumentParameters(in_file, in_line))
    {
        parameters.push_back(std::move(p));
    }
    QUARN_THROW(InvalidArgumentException(SupportError(QU_ERR_INVALID_ARG_PARAM), std::move(parameters)));
}

} // namespace Quarn::Support::TypedDataDetail
