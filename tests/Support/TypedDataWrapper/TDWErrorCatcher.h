// Runs a callable and reports the Support error it threw: its message key and
// the texts of its parameters, so tests can compare both in one line.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

namespace TDWTestSupport {

struct CaughtError
{
    bool m_thrown = false;
    std::u16string m_key;
    std::vector<std::u16string> m_parameters;
    /// Whether each parameter was the null string.
    std::vector<bool> m_nullParameters;
};

template <typename Callable>
CaughtError CatchError(Callable&& in_callable)
{
    CaughtError caught;
    try
    {
        in_callable();
    }
    catch (const Quarn::Support::ErrorException& e)
    {
        caught.m_thrown = true;
        caught.m_key = e.GetLocalizableDiagnostic().GetMessageKey().GetAsPlatformWString();
        for (const Quarn::Support::quarn_wstring& parameter : e.GetParameterTexts())
        {
            caught.m_parameters.push_back(parameter.GetAsPlatformWString());
            caught.m_nullParameters.push_back(parameter.IsNull());
        }
    }
    return caught;
}

/// The key and parameters as one comparable text: "Key(p1|p2)".
inline std::u16string Describe(const CaughtError& in_error)
{
    if (!in_error.m_thrown)
    {
        return u"(nothing thrown)";
    }
    std::u16string text = in_error.m_key + u"(";
    for (std::size_t i = 0; i < in_error.m_parameters.size(); ++i)
    {
        text += (0 == i) ? u"" : u"|";
        text += in_error.m_parameters[i];
    }
    return text + u")";
}

template <typename Callable>
std::u16string ErrorOf(Callable&& in_callable)
{
    return Describe(CatchError(in_callable));
}

} // namespace TDWTestSupport
