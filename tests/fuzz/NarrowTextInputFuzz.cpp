// The ANSI entry's reading of UTF-8 text over any bytes: it takes a text
// exactly when the text survives the way to UTF-16 and back, and then gives
// that text's own code units.
#include "FuzzSupport.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace Quarn::Support;
    QuarnFuzz::InitializeProcess();
    quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    const std::string text = QuarnFuzz::Text(in_data, in_size);
    const quarn_wstring decoded = QuarnFuzz::WideText(text);
    const bool survives = decoded.GetAsAnsiString(ENC_UTF8) == text;
    std::vector<quarn_uint8> wide;
    try
    {
        const quarn_int64 units = Quarn::ODBC::NarrowTextAdapters::ConvertInput(
            in_data, static_cast<quarn_int64>(in_size), false, ENC_UTF8, wide);
        QuarnFuzz::NoteParsed();
        const std::u16string expected = decoded.GetAsPlatformWString();
        if (!survives || (units != decoded.GetLength()) ||
            (std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size() / 2) != expected))
        {
            std::abort();
        }
    }
    catch (const ErrorException&)
    {
        if (survives)
        {
            std::abort();
        }
    }
    return 0;
}
