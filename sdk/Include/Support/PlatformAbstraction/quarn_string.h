// The narrow string and the small free functions the layers share for it:
// formatting, trimming, replacing, splitting, case mapping, prefix tests, and
// two numeric helpers.  White space here is exactly blank, vertical tab, line
// feed, horizontal tab, carriage return and form feed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn::Support {

typedef std::string quarn_string;

// The formatted text, however long.
quarn_string FormatString(const char* in_format, ...) __attribute__((format(printf, 1, 2)));

void TrimLeftInPlace(quarn_string& io_string);
void TrimRightInPlace(quarn_string& io_string);

// Removes every occurrence of the byte.
void RemoveCharInPlace(quarn_string& io_string, char in_char);

// Replaces every occurrence of the byte by the text (null counts as empty).
void ReplaceCharInPlace(quarn_string& io_string, char in_char, const char* in_replacement);

// Replaces every occurrence of the search text; the inserted text is never
// searched again.  An empty or null search text changes nothing; a null
// replacement deletes the hits.
void ReplaceAllInPlace(quarn_string& io_string, const char* in_search, const char* in_replacement);
void ReplaceAllInPlace(quarn_string& io_string, const char* in_search, char in_replacement);

// Appends the pieces between delimiters, empty pieces included; an empty
// string appends nothing.
void Split(const quarn_string& in_string, char in_delimiter, std::vector<quarn_string>& out_pieces);

// Per-byte case mapping of the standard library (default locale).
void ToLowerInPlace(quarn_string& io_string);
void ToUpperInPlace(quarn_string& io_string);

bool StartsWith(const quarn_string& in_string, const quarn_string& in_prefix);
bool StartsWith(const char* in_bytes, std::size_t in_length, const quarn_string& in_prefix);

// Decimal text, "-" before negative values.
quarn_string IntToString(quarn_int32 in_value);

// 10 to the power; counts above 19 give 10^19.
quarn_uint64 Pow10(quarn_uint32 in_count);

} // namespace Quarn::Support
