// The message key and parameters of the ErrorException a call throws, as
// plain strings, for tests that check failures by their diagnostic.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

namespace QuarnTest
{
    inline std::string Utf8Of(const Quarn::Support::quarn_wstring& in_text)
    {
        Quarn::Support::quarn_string out;
        in_text.GetAsAnsiString(out);
        return out;
    }

    inline std::string KeyOf(const Quarn::Support::ErrorException& in_e)
    {
        return Utf8Of(in_e.GetMessageKeyOrText());
    }

    inline std::vector<std::string> ParamsOf(const Quarn::Support::ErrorException& in_e)
    {
        std::vector<std::string> out;
        for (const Quarn::Support::quarn_wstring& p : in_e.GetParameterTexts())
        {
            out.push_back(Utf8Of(p));
        }
        return out;
    }

    /// The key, then the parameters; a key of "(no exception)" when the call throws none.
    template <typename Call>
    std::vector<std::string> CaughtError(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            std::vector<std::string> out = ParamsOf(e);
            out.insert(out.begin(), KeyOf(e));
            return out;
        }
        return {"(no exception)"};
    }
}
