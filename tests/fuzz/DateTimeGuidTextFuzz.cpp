// The date, time, timestamp and GUID text readers over any text, strict and
// lenient.  A value that reads strictly is printed and read again, and must
// come back equal.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace
{
    // The full text of each value: all nine fraction digits.
    Quarn::Support::quarn_string Print(const Quarn::Support::TDWDate& in_value) { return in_value.ToString(); }
    Quarn::Support::quarn_string Print(const Quarn::Support::TDWGuid& in_value) { return in_value.ToString(); }
    Quarn::Support::quarn_string Print(const Quarn::Support::TDWTime& in_value) { return in_value.ToString(9, true); }
    Quarn::Support::quarn_string Print(const Quarn::Support::TDWTimestamp& in_value)
    {
        return in_value.ToString(9, true);
    }

    template <typename T>
    void ReadAndRoundTrip(const std::string& in_text)
    {
        QuarnFuzz::Expecting([&] {
            T value;
            value.Set(in_text.data(), in_text.size(), true);
            const Quarn::Support::quarn_string printed = Print(value);
            T again;
            again.Set(printed.data(), printed.size(), true);
            if (!(again == value))
            {
                std::abort();
            }
        });
        QuarnFuzz::Expecting([&] {
            T lenient;
            lenient.Set(in_text.data(), in_text.size(), false);
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::Support;
    const std::string text = QuarnFuzz::Text(in_data, in_size);
    ReadAndRoundTrip<TDWDate>(text);
    ReadAndRoundTrip<TDWTime>(text);
    ReadAndRoundTrip<TDWTimestamp>(text);
    ReadAndRoundTrip<TDWGuid>(text);
    return 0;
}
