// Fixed-width integer names and size limits shared by every layer.
//
// The widths are those of the 64-bit Linux build: native integers and sizes
// are 64 bits, SQLWCHAR is unixODBC's 16-bit unsigned short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

typedef std::int8_t quarn_int8;
typedef std::uint8_t quarn_uint8;
typedef std::int16_t quarn_int16;
typedef std::uint16_t quarn_uint16;
typedef std::int32_t quarn_int32;
typedef std::uint32_t quarn_uint32;
typedef std::int64_t quarn_int64;
typedef std::uint64_t quarn_uint64;
typedef std::size_t quarn_size_t;
typedef float quarn_double32;
typedef double quarn_double64;
typedef std::int64_t quarn_signed_native;
typedef std::uint64_t quarn_unsigned_native;

// The wide character of the driver manager's buffers (SQLWCHAR of unixODBC).
// The Support layer does not include the ODBC headers, so it names the type
// itself; the ODBC layer checks that the two agree.
typedef unsigned short quarn_sqlwchar;

// A text length meaning "up to the NUL terminator of the buffer's encoding".
#define QUARN_NTS (-3)

#define QUARN_INT8_MIN (std::numeric_limits<quarn_int8>::min())
#define QUARN_INT8_MAX (std::numeric_limits<quarn_int8>::max())
#define QUARN_UINT8_MAX (std::numeric_limits<quarn_uint8>::max())
#define QUARN_INT16_MIN (std::numeric_limits<quarn_int16>::min())
#define QUARN_INT16_MAX (std::numeric_limits<quarn_int16>::max())
#define QUARN_UINT16_MAX (std::numeric_limits<quarn_uint16>::max())
#define QUARN_INT32_MIN (std::numeric_limits<quarn_int32>::min())
#define QUARN_INT32_MAX (std::numeric_limits<quarn_int32>::max())
#define QUARN_UINT32_MAX (std::numeric_limits<quarn_uint32>::max())
#define QUARN_INT64_MIN (std::numeric_limits<quarn_int64>::min())
#define QUARN_INT64_MAX (std::numeric_limits<quarn_int64>::max())
#define QUARN_UINT64_MAX (std::numeric_limits<quarn_uint64>::max())
#define QUARN_SIZE_MAX (std::numeric_limits<quarn_size_t>::max())
