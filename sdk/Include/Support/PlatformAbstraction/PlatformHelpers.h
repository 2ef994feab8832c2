// Small Support helpers that many places share: hexadecimal and bit-by-bit
// renderings of bytes, the location of the driver's own library file (kept
// for the process), and the test whether a path is relative.  The narrow
// formatting and runtime-library wrappers live with the tools library
// ("quarn_format.h") and are available here too.
#pragma once

#include <cstddef>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "quarn_format.h"

namespace Quarn::Support {

// Two upper-case hexadecimal digits per byte, high nibble first, into
// out_buffer (2 x in_count characters, no terminator); with in_reverse the
// bytes are taken from the last to the first.
void BinaryToHexString(const void* in_bytes, std::size_t in_count, char* out_buffer, bool in_reverse);

// The eight bits as '0' and '1', most significant first, and a NUL.
void ByteToBinaryString(quarn_uint8 in_byte, char out_buffer[9]);

// The full path of the library file that holds this code.
quarn_wstring GetModulePath();

// The directory part of that path, ending with "/".
quarn_wstring GetModuleDirectory();

// True when the path is empty, begins with a full stop, or is not absolute.
bool IsRelativePath(const quarn_wstring& in_path);
bool IsRelativePath(const quarn_string& in_path);

} // namespace Quarn::Support
