// The product file's key material: the build setting split into pass phrase,
// hexadecimal salt and iteration count, checked, and kept once per process.
#include "Product/DSProductFileSecret.h"

#include <charconv>

#include "Support/QuarnAssert.h"

#ifndef QUARN_PRODUCT_FILE_SECRET
#error "QUARN_PRODUCT_FILE_SECRET must be set by the build"
#endif

namespace Quarn
{
namespace DriverSupport
{
    namespace SecretDetail
    {
        int HexDigit(char in_char)
        {
            if ((in_char >= '0') && (in_char <= '9')) return in_char - '0';
            if ((in_char >= 'a') && (in_char <= 'f')) return in_char - 'a' + 10;
            if ((in_char >= 'A') && (in_char <= 'F')) return in_char - 'A' + 10;
            return -1;
        }
    }

    bool DSProductFileSecret::Parse(const std::string& in_setting, DSProductFileSecret& out_secret)
    {
        const size_t first = in_setting.find(':');
        const size_t second = (std::string::npos == first) ? first : in_setting.find(':', first + 1);
        if ((std::string::npos == second) || (0 == first) || (16 != second - first - 1))
        {
            return false;
        }
        out_secret.m_passPhrase = in_setting.substr(0, first);
        for (size_t i = 0; i < 8; ++i)
        {
            const int high = SecretDetail::HexDigit(in_setting[first + 1 + 2 * i]);
            const int low = SecretDetail::HexDigit(in_setting[first + 2 + 2 * i]);
            if ((high < 0) || (low < 0))
            {
                return false;
            }
            out_secret.m_salt[i] = static_cast<unsigned char>((high << 4) | low);
        }
        const char* begin = in_setting.data() + second + 1;
        const char* end = in_setting.data() + in_setting.size();
        int count = 0;
        const auto parsed = std::from_chars(begin, end, count);
        if ((parsed.ec != std::errc()) || (parsed.ptr != end) || (begin == end) || (count <= 0))
        {
            return false;
        }
        out_secret.m_iterationCount = count;
        return true;
    }

    const DSProductFileSecret& DSProductFileSecret::Get()
    {
        static const DSProductFileSecret secret = []() {
            DSProductFileSecret parsed{};
            const bool isValid = Parse(QUARN_PRODUCT_FILE_SECRET, parsed);
            QUARN_ASSERT(isValid);
            return parsed;
        }();
        return secret;
    }
}
}
