// The exact-numeric text reader over any text.  A value that reads is
// printed and read again, and must come back equal.
#include "FuzzSupport.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace Quarn::Support;
    QuarnFuzz::InitializeProcess();
    QuarnFuzz::ReadAndRoundTrip<TDWExactNumericType>(
        QuarnFuzz::Text(in_data, in_size), [](const TDWExactNumericType& in_value) { return in_value.ToString(false); });
    return 0;
}
