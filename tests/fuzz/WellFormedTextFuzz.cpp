// The check of parameter text over any bytes: as UTF-8 it takes a text
// exactly when the ANSI entry's strict reading of UTF-8 does, as UTF-16 it
// takes one exactly when every surrogate is paired, and the answer and the
// place of the fault do not change when the text comes in two pieces cut
// anywhere (the first byte of the input chooses where).
#include "FuzzSupport.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    bool PairedSurrogates(const std::uint8_t* in_data, std::size_t in_size)
    {
        if (0 != (in_size % 2))
        {
            return false;
        }
        bool high = false;
        for (std::size_t i = 0; i < in_size; i += 2)
        {
            const unsigned unit = in_data[i] | (static_cast<unsigned>(in_data[i + 1]) << 8);
            const bool isHigh = (unit >= 0xD800) && (unit <= 0xDBFF);
            const bool isLow = (unit >= 0xDC00) && (unit <= 0xDFFF);
            if (high != isLow)
            {
                return false;
            }
            high = isHigh;
        }
        return !high;
    }

    void CheckInPieces(Quarn::Support::EncodingType in_encoding, const std::uint8_t* in_data, std::size_t in_size,
                       std::size_t in_split, bool in_expected)
    {
        Quarn::ODBC::WellFormedText whole(in_encoding);
        const bool wholeAnswer = whole.Feed(in_data, in_size) && whole.Finish();
        Quarn::ODBC::WellFormedText pieces(in_encoding);
        const bool piecesAnswer =
            pieces.Feed(in_data, in_split) && pieces.Feed(in_data + in_split, in_size - in_split) && pieces.Finish();
        if ((wholeAnswer != in_expected) || (piecesAnswer != in_expected) ||
            (!in_expected && (whole.GetFaultOffset() != pieces.GetFaultOffset())) ||
            (!in_expected && (whole.GetFaultOffset() >= in_size)))
        {
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using namespace Quarn::Support;
    QuarnFuzz::InitializeProcess();
    // The strict reading converts through the platform's converters.
    static const bool s_platform = [] {
        Platform::InitializePlatform(false, DriverType::DRIVER);
        return true;
    }();
    static_cast<void>(s_platform);
    if (0 == in_size)
    {
        return 0;
    }
    const std::size_t split = in_data[0] % in_size;
    const std::uint8_t* text = in_data + 1;
    const std::size_t size = in_size - 1;
    bool strict = true;
    try
    {
        std::vector<quarn_uint8> wide;
        Quarn::ODBC::NarrowTextAdapters::ConvertInput(text, static_cast<quarn_int64>(size), false, ENC_UTF8, wide);
    }
    catch (const ErrorException&)
    {
        strict = false;
    }
    QuarnFuzz::NoteParsed();
    CheckInPieces(ENC_UTF8, text, size, std::min(split, size), strict);
    CheckInPieces(ENC_UTF16_LE, text, size, std::min(split, size), PairedSurrogates(text, size));
    return 0;
}
