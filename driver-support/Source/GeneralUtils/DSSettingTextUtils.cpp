// Sizes and counts go through the data store interface's own parsers, so a
// LogFileSize or LogFileCount means the same to every logger of the process.
#include "GeneralUtils/DSSettingTextUtils.h"

#include <charconv>

#include "DSI/Logging/DSIFileLogger.h"
#include "GeneralUtils/DSTextConversion.h"

namespace Quarn
{
namespace DriverSupport
{
    quarn_uint32 ParseSize(const std::string& in_text, quarn_uint32 in_fallback)
    {
        return DSI::ParseLogFileSize(in_text, in_fallback);
    }

    quarn_int32 ParseCount(const std::string& in_text, quarn_int32 in_fallback)
    {
        // A count beyond the signed range is as unusable as no count at all.
        const quarn_uint32 fallback = static_cast<quarn_uint32>(in_fallback);
        const quarn_uint32 count = DSI::ParseLogFileCount(in_text, fallback);
        return (count > static_cast<quarn_uint32>(QUARN_INT32_MAX)) ? in_fallback : static_cast<quarn_int32>(count);
    }

    bool ReadDecimal(const Support::quarn_wstring& in_text, quarn_int64 in_min, quarn_int64 in_max,
                     quarn_int64& out_value)
    {
        if (in_text.IsNull())
        {
            return false;
        }
        const std::string text = ToUtf8(in_text);
        if (text.empty() || (('-' == text[0]) && (0 <= in_min)))
        {
            return false;
        }
        quarn_int64 value = 0;
        const char* last = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), last, value);
        if ((std::errc() != result.ec) || (last != result.ptr) || (value < in_min) || (value > in_max))
        {
            return false;
        }
        out_value = value;
        return true;
    }

    void SkipWhitespace(const char*& io_cursor, const char* in_last)
    {
        while ((io_cursor <= in_last) && (((*io_cursor >= 9) && (*io_cursor <= 13)) || (' ' == *io_cursor)))
        {
            ++io_cursor;
        }
    }
}
}
