// The narrow string helpers shared by every layer.

#include "Support/PlatformAbstraction/quarn_string.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "buf.h"
#include "quarn_trace.h"

namespace Quarn::Support {

namespace NarrowStringDetail {

// Edits, formats, splits and compares narrow strings, and supplies powers of ten. The functions
// work byte by byte and know nothing of multibyte characters. The in-place replacements settle
// null arguments first and then share one loop that takes explicit lengths, while both trims share
// this set of characters. No state is kept between calls.
constexpr const char* WHITE_SPACE = " \v\n\t\r\f";

// Replaces every hit of in_search, continuing after each inserted text so
// that it is never searched again.
void ReplaceAll(quarn_string& io_string, const char* in_search, std::size_t in_searchLength,
                const char* in_replacement, std::size_t in_replacementLength)
{
    // An empty search text matches at any position up to the end, so the loop below would never
    // finish.
    if (0 == in_searchLength)
    {
        return;
    }
    // Neither pointer may point into io_string, whose buffer can move or change during a replace.
    // Replacing "a" with "aa" in "aba" goes from position 0 to 2, finds the next hit at 3 and ends
    // with "aabaa".
    std::size_t position = 0;
    while (quarn_string::npos != (position = io_string.find(in_search, position, in_searchLength)))
    {
        io_string.replace(position, in_searchLength, in_replacement, in_replacementLength);
        position += in_replacementLength;
    }
}

} // namespace NarrowStringDetail

quarn_string FormatString(const char* in_format, ...)
{
    stack_buf<> text;
    std::va_list args;
    va_start(args, in_format);
    // va_end has to run on both ways out, so an exception from the formatting is caught, traced
    // and passed on.
    try
    {
        buf_vprintf(text, in_format, args);
    }
    catch (...)
    {
        va_end(args);
        quarn_trace(1, QUARN_TRACE_FUNC, __FILE__, __LINE__, "Rethrowing current exception");
        throw;
    }
    va_end(args);
    // The length comes from the buffer, so the copy does not depend on a closing NUL.
    return quarn_string(reinterpret_cast<const char*>(text->data + text->get), buf_len(text));
}

void TrimLeftInPlace(quarn_string& io_string)
{
    // For "  ab " the first kept character is at 2, leaving "ab ". A string of nothing but white
    // space has no such character and is emptied.
    const std::size_t first = io_string.find_first_not_of(NarrowStringDetail::WHITE_SPACE);
    io_string.erase(0, (quarn_string::npos == first) ? io_string.size() : first);
}

void TrimRightInPlace(quarn_string& io_string)
{
    // For " ab  " the last kept character is at 2, so the erase starts at 3 and leaves " ab".
    const std::size_t last = io_string.find_last_not_of(NarrowStringDetail::WHITE_SPACE);
    io_string.erase((quarn_string::npos == last) ? 0 : last + 1);
}

void RemoveCharInPlace(quarn_string& io_string, char in_char)
{
    std::erase(io_string, in_char);
}

// A null or empty replacement removes the character. The search has length 1 instead of a closing
// NUL, so even a NUL character can be replaced.
void ReplaceCharInPlace(quarn_string& io_string, char in_char, const char* in_replacement)
{
    const char* replacement = (nullptr != in_replacement) ? in_replacement : "";
    NarrowStringDetail::ReplaceAll(io_string, &in_char, 1, replacement, std::strlen(replacement));
}

// A null or empty in_search leaves the string as it is; a null in_replacement deletes the hits.
void ReplaceAllInPlace(quarn_string& io_string, const char* in_search, const char* in_replacement)
{
    if (nullptr == in_search)
    {
        return;
    }
    const char* replacement = (nullptr != in_replacement) ? in_replacement : "";
    NarrowStringDetail::ReplaceAll(io_string, in_search, std::strlen(in_search), replacement,
                                   std::strlen(replacement));
}

void ReplaceAllInPlace(quarn_string& io_string, const char* in_search, char in_replacement)
{
    if (nullptr == in_search)
    {
        return;
    }
    // The replacement is one byte whatever its value, so '\0' is inserted as a real character and
    // does not delete the hit.
    NarrowStringDetail::ReplaceAll(io_string, in_search, std::strlen(in_search), &in_replacement, 1);
}

// Appends to out_pieces without clearing it. Empty pieces are kept, so n delimiters give n + 1
// pieces: "a,,b," gives "a", "", "b" and "". An empty string adds nothing, not one empty piece.
void Split(const quarn_string& in_string, char in_delimiter, std::vector<quarn_string>& out_pieces)
{
    if (in_string.empty())
    {
        return;
    }
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = in_string.find(in_delimiter, start);
        if (quarn_string::npos == end)
        {
            // After a trailing delimiter start equals the size, which is still a valid position
            // and yields the empty last piece.
            out_pieces.emplace_back(in_string, start);
            return;
        }
        out_pieces.emplace_back(in_string, start, end - start);
        start = end + 1;
    }
}

void ToLowerInPlace(quarn_string& io_string)
{
    for (char& c : io_string)
    {
        // A negative char other than EOF is outside the range tolower accepts, hence the cast to
        // unsigned char. The mapping follows the current C locale.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

void ToUpperInPlace(quarn_string& io_string)
{
    for (char& c : io_string)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

bool StartsWith(const quarn_string& in_string, const quarn_string& in_prefix)
{
    return StartsWith(in_string.data(), in_string.size(), in_prefix);
}

bool StartsWith(const char* in_bytes, std::size_t in_length, const quarn_string& in_prefix)
{
    // The size test comes before memcmp so that it never reads past in_length: "abc" is no prefix
    // of the two bytes "ab". An empty prefix matches without in_bytes being read.
    return in_prefix.empty() ||
           ((in_prefix.size() <= in_length) && (0 == std::memcmp(in_bytes, in_prefix.data(), in_prefix.size())));
}

quarn_string IntToString(quarn_int32 in_value)
{
    return std::to_string(in_value);
}

// Gives 1000 for 3. 10 to the 19th is the largest power that fits in 64 unsigned bits, so higher
// counts are held at 19: 25 gives the same result as 19, and the caller gets no sign of it.
quarn_uint64 Pow10(quarn_uint32 in_count)
{
    static constexpr quarn_uint64 s_powers[20] = {1ULL,
                                                   10ULL,
                                                   100ULL,
                                                   1000ULL,
                                                   10000ULL,
                                                   100000ULL,
                                                   1000000ULL,
                                                   10000000ULL,
                                                   100000000ULL,
                                                   1000000000ULL,
                                                   10000000000ULL,
                                                   100000000000ULL,
                                                   1000000000000ULL,
                                                   10000000000000ULL,
                                                   100000000000000ULL,
                                                   1000000000000000ULL,
                                                   10000000000000000ULL,
                                                   100000000000000000ULL,
                                                   1000000000000000000ULL,
                                                   10000000000000000000ULL};
    return s_powers[(in_count > 19) ? 19 : in_count];
}

} // namespace Quarn::Support
