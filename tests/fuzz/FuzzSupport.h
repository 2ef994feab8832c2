// What the fuzz targets share: the input as text, and the one rule of every
// target, that a parser of outside input reports bad input by the system's
// own exceptions and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzReach.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace QuarnFuzz
{
    /// What the driver's start-up establishes before any outside text is
    /// read: the application's narrow encoding.  Once per process.
    inline void InitializeProcess()
    {
        static const bool s_initialized = [] {
            Quarn::Support::quarn_wstring::InitializeAppCharEncoding();
            return true;
        }();
        static_cast<void>(s_initialized);
    }

    inline std::string Text(const std::uint8_t* in_data, std::size_t in_size)
    {
        return std::string(reinterpret_cast<const char*>(in_data), in_size);
    }

    /// The input read as UTF-8 into the wide string of the system (invalid
    /// sequences become replacement characters, as for any outside text).
    inline Quarn::Support::quarn_wstring WideText(const std::string& in_text)
    {
        return Quarn::Support::quarn_wstring(in_text.data(), static_cast<quarn_int32>(in_text.size()),
                                             Quarn::Support::ENC_UTF8);
    }

    /// Runs one parse; the system's exceptions are the expected answers to
    /// bad input, anything else escapes and fails the target.
    template <typename Parse>
    void Expecting(Parse in_parse)
    {
        try
        {
            in_parse();
        }
        catch (const Quarn::Support::ErrorException&)
        {
        }
    }

    /// Reads a value from the text strictly and leniently; a value that
    /// reads strictly is printed and read again, and must come back equal.
    template <typename T, typename Print>
    void ReadAndRoundTrip(const std::string& in_text, Print in_print)
    {
        Expecting([&] {
            T value;
            value.Set(in_text.data(), in_text.size(), true);
            NoteParsed();
            const std::string printed = in_print(value);
            T again;
            again.Set(printed.data(), printed.size(), true);
            if (!(again == value))
            {
                std::abort();
            }
        });
        Expecting([&] {
            T lenient;
            lenient.Set(in_text.data(), in_text.size(), false);
        });
    }
}
