// The exact-numeric text reader over any text.  A value that reads is
// printed and read again, and must come back equal.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::Support;
    const std::string text = QuarnFuzz::Text(in_data, in_size);
    QuarnFuzz::Expecting([&] {
        TDWExactNumericType value;
        value.Set(text.data(), text.size(), true);
        const quarn_string printed = value.ToString(false);
        TDWExactNumericType again;
        again.Set(printed.data(), printed.size(), true);
        if (!(again == value))
        {
            std::abort();
        }
    });
    QuarnFuzz::Expecting([&] {
        TDWExactNumericType lenient;
        lenient.Set(text.data(), text.size(), false);
    });
    return 0;
}
