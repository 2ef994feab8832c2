// The date, time, timestamp and GUID text readers over any text, strict and
// lenient.  A value that reads strictly is printed (with all nine fraction
// digits) and read again, and must come back equal.
#include "FuzzSupport.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace Quarn::Support;
    QuarnFuzz::InitializeProcess();
    const std::string text = QuarnFuzz::Text(in_data, in_size);
    QuarnFuzz::ReadAndRoundTrip<TDWDate>(text, [](const TDWDate& in_value) { return in_value.ToString(); });
    QuarnFuzz::ReadAndRoundTrip<TDWTime>(text, [](const TDWTime& in_value) { return in_value.ToString(9, true); });
    QuarnFuzz::ReadAndRoundTrip<TDWTimestamp>(text,
                                              [](const TDWTimestamp& in_value) { return in_value.ToString(9, true); });
    QuarnFuzz::ReadAndRoundTrip<TDWGuid>(text, [](const TDWGuid& in_value) { return in_value.ToString(); });
    return 0;
}
