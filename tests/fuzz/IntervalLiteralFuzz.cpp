// The interval literal parser over any text, and the value text of every
// literal it accepts read by the interval values of its qualifier.
#include <algorithm>

#include "FuzzSupport.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace
{
    /// Reads the text by every interval value, with the literal's precisions.
    void ReadValue(const std::string& in_value, quarn_uint32 in_leading, quarn_uint32 in_fraction)
    {
        using namespace Quarn::Support;
        const char* text = in_value.data();
        const quarn_size_t length = in_value.size();
        QuarnFuzz::Expecting([&] { TDWSingleFieldInterval().Set(text, length, in_leading, true); });
        QuarnFuzz::Expecting([&] { TDWYearMonthInterval().Set(text, length, in_leading, true); });
        QuarnFuzz::Expecting([&] { TDWDayHourInterval().Set(text, length, in_leading, true); });
        QuarnFuzz::Expecting([&] { TDWDayMinuteInterval().Set(text, length, in_leading, true); });
        QuarnFuzz::Expecting([&] { TDWHourMinuteInterval().Set(text, length, in_leading, true); });
        QuarnFuzz::Expecting([&] { TDWDaySecondInterval().Set(text, length, in_leading, in_fraction, true); });
        QuarnFuzz::Expecting([&] { TDWHourSecondInterval().Set(text, length, in_leading, in_fraction, true); });
        QuarnFuzz::Expecting([&] { TDWMinuteSecondInterval().Set(text, length, in_leading, in_fraction, true); });
        QuarnFuzz::Expecting([&] { TDWSecondInterval().Set(text, length, in_leading, in_fraction, true); });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::Support;
    const std::string text = QuarnFuzz::Text(in_data, in_size);
    IntervalParser parser;
    IntervalData data;
    bool parsed = false;
    try
    {
        parsed = parser.Parse(text.data(), text.size(), data);
    }
    catch (const ErrorException&)
    {
    }
    catch (const quarn_wstring&)
    {
        // The parser could not grow its stack: reported to the converters.
    }
    if (parsed)
    {
        QuarnFuzz::NoteParsed();
    }
    if (parsed && data.m_value)
    {
        // The values take the precisions of SQL (up to 9), which the
        // converters check before they read a value.
        ReadValue(std::string(*data.m_value), std::min<quarn_uint32>(data.m_leadingPrecision, 9),
                  std::min<quarn_uint32>(data.m_fractionalPrecision, 9));
    }
    // The whole input as a value text too, with small and large precisions.
    ReadValue(text, 2, 6);
    ReadValue(text, 9, 9);
    return 0;
}
