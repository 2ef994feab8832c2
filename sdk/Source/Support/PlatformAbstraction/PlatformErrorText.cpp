// Error-number texts.  strerrordesc_np gives the C library's English text
// whatever the process locale (the logs and traces are read by support); a
// text with a carriage-return line-feed pair inside has every
// pair removed, as the messages of the loggers are single lines.
#include "Support/PlatformAbstraction/PlatformErrorText.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn::Support {

namespace PlatformErrorTextDetail {

quarn_wstring WithoutLineBreaks(std::string in_text)
{
    for (std::string::size_type pos = in_text.find("\r\n"); std::string::npos != pos; pos = in_text.find("\r\n", pos))
    {
        in_text.erase(pos, 2);
    }
    return quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()), ENC_UTF8);
}

} // namespace PlatformErrorTextDetail

quarn_wstring GetLastErrorText(quarn_uint32 in_errorCode)
{
    const char* text = strerrordesc_np(static_cast<int>(in_errorCode));
    if (nullptr == text)
    {
        return PlatformErrorTextDetail::WithoutLineBreaks("Unknown error " +
                                                          std::to_string(static_cast<quarn_int32>(in_errorCode)));
    }
    return PlatformErrorTextDetail::WithoutLineBreaks(text);
}

quarn_wstring GetLastErrorText()
{
    const int error = errno;
    return GetLastErrorText(static_cast<quarn_uint32>(error));
}

quarn_wstring GetNtStatusText(quarn_int32 in_status)
{
    return quarn_wstring(u"Unknown NTSTATUS ") +
           NumberConverter::ConvertUInt64ToWString(static_cast<quarn_uint64>(static_cast<quarn_int64>(in_status)));
}

} // namespace Quarn::Support
