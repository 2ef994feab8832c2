// siconv: the tools library's own transcoder for the encodings that matter
// most (UTF-8, UTF-16 and UTF-32 in both byte orders, latin1, cp1252).
//
// A kernel converts the unread bytes of a source record into a target record
// without ICU. Ill-formed input becomes U+FFFD and characters the target
// cannot hold become 0x1A; only a character cut by the end of a non-final
// source (-2) or a full target (-3) stops a kernel early. Kernels keep no
// state, so any number of threads may convert at once on their own records.
#pragma once

#include "buf.h"

#include <cstdint>

namespace Quarn
{
// Transcoder encoding ids.
enum siconv_id : int
{
    SICONV_UTF8 = 0,
    SICONV_UTF16LE = 1,
    SICONV_UTF16BE = 2,
    SICONV_UTF32LE = 3,
    SICONV_UTF32BE = 4,
    SICONV_LATIN1 = 5,
    SICONV_CP1252 = 6,
    SICONV_OTHER = 7
};

// Flag bits of a kernel call.
constexpr std::uint32_t SICONV_FINAL = 0x1;   // the input ends with this source
constexpr std::uint32_t SICONV_STRICT = 0x2;  // UTF-8 input through the strict decoder

// Kernel results.
constexpr int SICONV_OK = 0;          // every source byte consumed
constexpr int SICONV_INVALID = -1;    // reserved: these kernels replace bad input
constexpr int SICONV_INCOMPLETE = -2; // the source ends inside a character (not consumed)
constexpr int SICONV_FULL = -3;       // the next character does not fit the target

typedef int (*siconv_kernel)(buf* io_source, buf* io_target, std::uint32_t in_flags);

// The kernel of a pair, or null when there is none. An id outside 0..7 ends
// the process.
siconv_kernel siconv_proc(int in_source, int in_target);

// An upper bound of the target bytes for in_count source bytes; -1 when an id
// is 7 or more or the bound does not fit 32 bits.
std::int32_t siconv_max_output(int in_source, int in_target, std::uint32_t in_count);

// The final conversion of one pair: the pair's kernel with the final flag and,
// for UTF-8 sources, the strict flag. Results 0, -3, and -2 for UTF-16 input
// ending in an odd byte. Instantiated for every pair that has a kernel.
template <int Source, int Target>
int siconv_proc_icu69_final(buf* io_source, buf* io_target);

// Whether the kernels may use their SSE4.2 paths. Starts as the processor's
// answer; a false setting forces the scalar paths (both produce the same
// bytes). Returns the previous setting; an attempt to enable them on a
// processor without SSE4.2 leaves them off.
bool siconv_use_sse42(bool in_use);
bool siconv_uses_sse42();

// Whether the kernels may take their many-characters-per-step paths (on by
// default; off leaves the character-at-a-time loop alone, which gives the
// same bytes). Returns the previous setting.
bool siconv_use_fast_paths(bool in_use);
} // namespace Quarn
