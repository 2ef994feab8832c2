// Recognising the driver's own failures.
#include "Core/DSI/COError.h"

#include <cstdlib>
#include <string>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Both parts must match: a key of the same name raised by another component is not taken for
    // this driver's.
    bool IsCOError(const Support::ErrorException& in_exception, const char* in_key)
    {
        return (CO_MESSAGE_COMPONENT == in_exception.GetComponentId()) &&
               (in_exception.GetLocalizableDiagnostic().GetMessageKey() == Support::quarn_wstring(in_key));
    }

    // Reads the code back from the first message parameter, so that parameter must stay the number
    // in these three messages. 0 also stands for "no code found".
    quarn_int64 ClientErrorCodeOf(const Support::ErrorException& in_exception)
    {
        if (!IsCOError(in_exception, "COExecutionFailed") && !IsCOError(in_exception, "COPrepareFailed") &&
            !IsCOError(in_exception, "COTableMadeAgain"))
        {
            return 0;
        }
        const std::vector<Support::quarn_wstring>& parameters = in_exception.GetParameterTexts();
        if (parameters.empty())
        {
            return 0;
        }
        const std::string text = parameters.front().GetAsAnsiString(Support::ENC_UTF8);
        char* end = nullptr;
        const long long code = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be a number: "4608" gives 4608, while "4608x" stops at the x and
        // gives 0, as empty text does.
        return (text.empty() || (nullptr == end) || ('\0' != *end)) ? 0 : static_cast<quarn_int64>(code);
    }
}
}
