// Formatting and runtime-library helpers shared by the tools library and the
// Support layer: bounded formatting into character buffers, formatting to
// streams, error texts and symbolic error names, and wrappers of the
// environment, file-open and bounded-copy services behind one convention
// (null or -1 on failure, errno left set).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace Quarn {

// At most in_count characters into a buffer of in_size bytes: -1 when
// in_count is not below in_size, or when the text did not fit (it is then cut
// and NUL-terminated inside the buffer); otherwise the number of characters.
int quarn_vsnprintf(char* out_buffer, std::size_t in_size, std::size_t in_count,
                    const char* in_format, std::va_list in_args);

int quarn_fprintf(std::FILE* in_stream, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
int quarn_vfprintf(std::FILE* in_stream, const char* in_format, std::va_list in_args);

// The runtime library's message for an error number.
std::string quarn_strerror(int in_errno);

// The constant symbolic name of an error number ("ENOENT"), "" for 0 and
// "Eunknown" for a number without a name.
const char* errname(int in_errno);

// A malloc'ed copy of the variable's value, or null when it is absent.
char* quarn_getenv(const char* in_name);

// Opens a stream (close-on-exec); the stream, also stored in out_stream, or
// null with errno set.
std::FILE* quarn_fopen(std::FILE** out_stream, const char* in_fileName, const char* in_mode);

// Copies at most in_count characters and a NUL; null (and an empty
// destination) when they do not fit or an argument is null.
char* quarn_strncpy(char* out_dest, std::size_t in_destSize, const char* in_src, std::size_t in_count);

namespace Support {

// The number of characters written, or -1 when in_size is 0 or the text did
// not fit (it is then cut and NUL-terminated inside the buffer).
int quarn_sprintf(char* out_buffer, std::size_t in_size, const char* in_format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace Support

} // namespace Quarn
