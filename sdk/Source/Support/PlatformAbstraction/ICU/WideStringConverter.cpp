// WideStringConverter: bytes in any encoding to and from UTF-16, by a plain
// copy, a transcoder kernel or a pooled ICU converter, cheapest first.
//
// A pooled converter belongs to one holder at a time and goes back to its
// pool in its initial state: every road that can leave state in it (a
// truncated or failed conversion, a preflight) resets it first.
#include "Support/PlatformAbstraction/ICU/WideStringConverter.h"

#include "PlatformAbstraction/ICU/ICUConverterSupport.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

#include "buf.h"
#include "quarn_trace.h"
#include "siconv.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>
#include <unicode/ucnv.h>

namespace Quarn
{
namespace Support
{
namespace wide_string_converter_detail
{
    // Twice a code-unit count as a byte count: NumberCastError when it does
    // not fit a signed 32-bit number (a negative count, or 2^30 or more).
    quarn_int32 CheckedByteLength(quarn_int32 in_length, const char* in_function)
    {
        // The doubling is done in unsigned arithmetic because signed overflow is undefined. A
        // count of 2^30 gives 2^31, one past the largest signed 32-bit value, and -1 gives
        // 0xFFFFFFFE, so the range check inside the cast catches both.
        const quarn_uint32 twice = 2u * static_cast<quarn_uint32>(in_length);
        return NumericCast<quarn_int32>(twice, in_function, __FILE__, __LINE__);
    }

    // The same check as an assertion.
    quarn_int32 AssertedByteLength(quarn_int32 in_length)
    {
        const quarn_uint32 twice = 2u * static_cast<quarn_uint32>(in_length);
        // This limit is tested by hand because a failure here ends the process with a message
        // instead of raising an error that a caller could handle.
        if (twice > static_cast<quarn_uint32>(QUARN_INT32_MAX))
        {
            const std::string value = NumberConverter::ConvertUInt64ToString(twice);
            quarn_abort(__func__, __FILE__, __LINE__,
                        "The cast failed: source value: (%s), source type: (%s), destination type: (%s). "
                        "Failed Check: (%s).",
                        value.c_str(), typeid(quarn_uint32).name(), typeid(quarn_int32).name(),
                        "due to being outside the maximum bound of the new type.");
        }
        return static_cast<quarn_int32>(twice);
    }

    // Code-unit size and the byte of the unit that carries the value.
    void GetAsciiUnitLayout(EncodingType in_encoding, quarn_size_t& out_unit, quarn_size_t& out_offset)
    {
        // Little-endian units store the low byte first, so the value sits at offset 0; big-endian
        // units store it last, at unit size minus one. Everything else, UTF-8 and the code pages
        // included, falls to the default of one byte per character.
        switch (in_encoding)
        {
            case ENC_UTF16_LE:
                out_unit = 2;
                out_offset = 0;
                break;
            case ENC_UTF16_BE:
                out_unit = 2;
                out_offset = 1;
                break;
            case ENC_UTF32_LE:
                out_unit = 4;
                out_offset = 0;
                break;
            case ENC_UTF32_BE:
                out_unit = 4;
                out_offset = 3;
                break;
            default:
                out_unit = 1;
                out_offset = 0;
                break;
        }
    }
}

    namespace wsc = wide_string_converter_detail;

    // Pools.

    WideStringConverter::ConverterPool::~ConverterPool()
    {
        // Only idle converters are listed here. One that is still lent out is not closed by this
        // loop, and its holder would later push into a destroyed vector, so every
        // AutoPoolConverter must be gone before its pool. No lock is taken for the same reason.
        for (UConverter* converter : m_converters)
        {
            ucnv_close(converter);
        }
        m_converters.clear();
    }

    // Takes the most recently returned converter, or opens a new one if the pool is empty. The
    // encoding's numeric value is the index into the pool array, so it must lie within that array.
    // If opening throws, the destructor does not run, and thus no null converter reaches the pool.
    WideStringConverter::AutoPoolConverter::AutoPoolConverter(EncodingType in_encoding, ConverterPool* io_pools)
        : m_pool(&io_pools[in_encoding]), m_lock(&m_pool->m_lock), m_converter(nullptr)
    {
        {
            CriticalSectionLock lock(*m_lock);
            if (!m_pool->m_converters.empty())
            {
                m_converter = m_pool->m_converters.back();
                // Removing the entry under the lock is what makes the holder exclusive: an ICU
                // converter carries conversion state and must not be used by two threads at once.
                m_pool->m_converters.pop_back();
                return;
            }
        }
        // Opening happens after the lock is released, so a slow open does not hold up other
        // threads using the same pool. The pool can therefore grow to the largest number of
        // converters that were in use at the same time.
        m_converter = OpenICUConverter(in_encoding);
    }

    // Hands the converter back as it is, without a reset; users must have cleared any leftover
    // state before this runs.
    WideStringConverter::AutoPoolConverter::~AutoPoolConverter()
    {
        CriticalSectionLock lock(*m_lock);
        // Growing the vector can run out of memory, and an exception leaving a destructor would
        // terminate the program. Closing the converter instead loses only a cached object.
        try
        {
            m_pool->m_converters.push_back(m_converter);
        }
        catch (const std::bad_alloc&)
        {
            ucnv_close(m_converter);
        }
    }

    quarn_size_t WideStringConverter::GetPooledConverterCount(EncodingType in_encoding)
    {
        // Counts idle converters only, not those lent out. The number can be stale as soon as the
        // lock is released.
        ConverterPool& pool = m_pools[in_encoding];
        CriticalSectionLock lock(pool.m_lock);
        return pool.m_converters.size();
    }

    int WideStringConverter::GetSiconvId(EncodingType in_encoding)
    {
        // This encoding shares the CP1252 kernel, so it is mapped before the range test below,
        // which could not give it that id.
        if (ENC_IBM_5348 == in_encoding)
        {
            return SICONV_CP1252;
        }
        // The cast relies on the encodings from ENC_UTF8 to ENC_CP1252 having the same numbers as
        // their siconv ids. Inserting or reordering a value in either list would silently select
        // the wrong kernel.
        if ((in_encoding >= ENC_UTF8) && (in_encoding <= ENC_CP1252))
        {
            return static_cast<int>(in_encoding);
        }
        return SICONV_OTHER;
    }

    // Decoding.

    void WideStringConverter::ConvertToWString(
        const void* in_buffer,
        quarn_int32 in_lengthInBytes,
        EncodingType in_encoding,
        quarn_wstring& out_string)
    {
        // A null pointer gives a null string, which is kept distinct from the empty string
        // produced for zero bytes further down.
        if (nullptr == in_buffer)
        {
            out_string.SetNull();
            return;
        }
        // The marker must be replaced by a real byte count before the assertion, since any other
        // negative length is treated as a caller error.
        if (QUARN_NTS == in_lengthInBytes)
        {
            in_lengthInBytes = GetNullTerminatedStringLength(in_buffer, in_encoding);
        }
        QUARN_ASSERT(in_lengthInBytes >= 0);
        if (0 == in_lengthInBytes)
        {
            // Not a copy of the shared empty string: that one is built through
            // this very call.
            out_string.GetWritableBuffer(0);
            out_string.ReleaseWritableBuffer(0);
            return;
        }
        // Same encoding on both sides, so the bytes are copied unexamined; an unpaired surrogate
        // in the input passes through unchanged.
        if (ENC_UTF16_LE == in_encoding)
        {
            char16_t* target = out_string.GetWritableBuffer(in_lengthInBytes);
            std::memcpy(target, in_buffer, static_cast<quarn_size_t>(in_lengthInBytes & ~1));
            out_string.ReleaseWritableBuffer(in_lengthInBytes);
            return;
        }

        const int sourceId = GetSiconvId(in_encoding);
        const siconv_kernel kernel = siconv_proc(sourceId, SICONV_UTF16LE);
        // The bound is in bytes of UTF-16. A missing kernel and a pair without a usable bound both
        // end up negative, which sends the input to the pooled converter.
        const std::int32_t maxLength =
            kernel ? siconv_max_output(sourceId, SICONV_UTF16LE, static_cast<std::uint32_t>(in_lengthInBytes)) : -1;
        if (maxLength >= 0)
        {
            buf source;
            buf dest;
            buf_map_data(&source, const_cast<void*>(in_buffer), static_cast<quarn_size_t>(in_lengthInBytes),
                         static_cast<quarn_size_t>(in_lengthInBytes));
            // Reserving the worst case up front lets the kernel finish in one pass, with no
            // growing or retrying. Both bufs are mapped over existing memory, so the result lands
            // directly in the string.
            char16_t* target = out_string.GetWritableBuffer(maxLength);
            buf_map(&dest, target, static_cast<quarn_size_t>(maxLength));
            // Any result but SICONV_OK discards the partial output, and the ICU path below decodes
            // the input again from its first byte. ICU thus has the final say on input the kernel
            // would not take.
            if (SICONV_OK == kernel(&source, &dest, SICONV_FINAL))
            {
                QUARN_ASSERT(buf_len(&dest) <= static_cast<quarn_size_t>(maxLength));
                out_string.ReleaseWritableBuffer(static_cast<quarn_int32>(buf_len(&dest)));
                return;
            }
            out_string.ReleaseWritableBuffer(0);
        }

        AutoPoolConverter converter(in_encoding, m_pools);
        const char* source = static_cast<const char*>(in_buffer);
        // Each byte gives at most two code units in every ICU table; the
        // exact count is asked for only if that ever proves short.
        quarn_int32 capacity = QUARN_NUMERIC_CAST(quarn_int32, 2 * static_cast<quarn_int64>(in_lengthInBytes) + 2);
        // The second pass is reached only after an overflow in the first, and each pass otherwise
        // returns or throws.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            UErrorCode status = U_ZERO_ERROR;
            // Capacity counts code units while the string buffer is sized in bytes, hence the
            // second doubling. Three input bytes give a capacity of 8 units and a buffer of 16
            // bytes. From 536870911 input bytes on, the size reaches 2^31 and the cast rejects it.
            char16_t* target = out_string.GetWritableBuffer(QUARN_NUMERIC_CAST(quarn_int32, 2 * static_cast<quarn_int64>(capacity)));
            const quarn_int32 length =
                ucnv_toUChars(converter.Get(), target, capacity, source, in_lengthInBytes, &status);
            if (U_BUFFER_OVERFLOW_ERROR == status && (0 == attempt))
            {
                out_string.ReleaseWritableBuffer(0);
                ucnv_reset(converter.Get());
                // On overflow ICU still returns the full length the text needs, without the
                // terminator, so one unit is added for that.
                capacity = length + 1;
                continue;
            }
            // An overflow on the second pass also lands here, as it is no longer excused by the
            // attempt number.
            if (U_FAILURE(status))
            {
                out_string.ReleaseWritableBuffer(0);
                // The reset must come before the throw, because unwinding returns the converter to
                // its pool for the next holder.
                ucnv_reset(converter.Get());
                ThrowICUConvError(status);
            }
            out_string.ReleaseWritableBuffer(2 * length);
            return;
        }
    }

    // Lengths.

    quarn_int32 WideStringConverter::GetUpperBoundLengthAsEncoding(
        const char16_t* in_source,
        quarn_int32 in_length,
        EncodingType in_encoding)
    {
        // Null is answered before the length is looked at, so a null source with any length gives
        // 0.
        if (nullptr == in_source)
        {
            return 0;
        }
        const quarn_int32 byteLength = wsc::CheckedByteLength(in_length, __func__);
        if (ENC_UTF16_LE == in_encoding)
        {
            return byteLength;
        }
        // This costs no conversion, but may exceed the true size. A buffer of this size also meets
        // the capacity test for the kernel path in ConvertFromWString.
        const std::int32_t bound =
            siconv_max_output(SICONV_UTF16LE, GetSiconvId(in_encoding), static_cast<std::uint32_t>(byteLength));
        if (bound < 0)
        {
            // Without a bound the exact count is used, which means running the whole conversion
            // once just to measure it.
            return GetLengthAsEncoding(in_source, in_length, in_encoding);
        }
        return bound;
    }

    quarn_int32 WideStringConverter::GetUpperBoundLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding)
    {
        return GetUpperBoundLengthAsEncoding(in_source.GetConstBuffer(), in_source.GetLength(), in_encoding);
    }

    quarn_int32 WideStringConverter::GetLengthAsEncoding(
        const char16_t* in_source,
        quarn_int32 in_length,
        EncodingType in_encoding)
    {
        if (nullptr == in_source)
        {
            return 0;
        }
        if (ENC_UTF16_LE == in_encoding)
        {
            return wsc::AssertedByteLength(in_length);
        }
        AutoPoolConverter converter(in_encoding, m_pools);
        UErrorCode status = U_ZERO_ERROR;
        // With no target and zero capacity ICU only measures. Non-empty output therefore reports
        // an overflow, which is the expected outcome here, and empty output reports a missing
        // terminator, which is a warning.
        const quarn_int32 length = ucnv_fromUChars(converter.Get(), nullptr, 0, in_source, in_length, &status);
        if (U_ZERO_ERROR != status)
        {
            ucnv_reset(converter.Get());
        }
        // ICU errors are positive and warnings negative, so this test lets warnings through and
        // raises every error except the expected overflow.
        if ((U_BUFFER_OVERFLOW_ERROR != status) && (status > U_ZERO_ERROR))
        {
            ThrowICUConvError(status);
        }
        return length;
    }

    quarn_int32 WideStringConverter::GetLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding)
    {
        return GetLengthAsEncoding(in_source.GetConstBuffer(), in_source.GetLength(), in_encoding);
    }

    // Encoding.

    quarn_int32 WideStringConverter::ConvertFromWString(
        const char16_t* in_source,
        quarn_int32 in_length,
        void* out_buffer,
        quarn_int32 in_bufferLength,
        EncodingType in_encoding,
        bool& out_isTruncated)
    {
        QUARN_ASSERT(in_bufferLength >= 0);
        QUARN_ASSERT(out_buffer);
        // The length is checked before the null test, unlike in the length methods, so a null
        // source with a length of -1 is still rejected.
        const quarn_int32 byteLength = wsc::CheckedByteLength(in_length, __func__);
        if (nullptr == in_source)
        {
            out_isTruncated = false;
            return 0;
        }
        if (ENC_UTF16_LE == in_encoding)
        {
            // Clearing the low bit keeps whole code units. With 3 units and a 5-byte buffer,
            // min(5, 6) is 5 and the count becomes 4, which is truncated. If the second unit is a
            // lead surrogate, the count drops to 2.
            quarn_int32 count = std::min(in_bufferLength, byteLength) & ~1;
            out_isTruncated = count < byteLength;
            if (out_isTruncated && (count > 0) && TextBoundary::IsLeadSurrogate(in_source[count / 2 - 1]))
            {
                // The cut would leave half a character: its lead goes too.
                count -= 2;
            }
            quarn_memcpy(out_buffer, static_cast<quarn_size_t>(in_bufferLength), in_source, static_cast<quarn_size_t>(count));
            return count;
        }

        const int targetId = GetSiconvId(in_encoding);
        const siconv_kernel kernel = siconv_proc(SICONV_UTF16LE, targetId);
        const std::int32_t maxSize =
            kernel ? siconv_max_output(SICONV_UTF16LE, targetId, static_cast<std::uint32_t>(byteLength)) : -1;
        // The kernel runs only when even its worst case fits, so it never has to stop midway. A
        // smaller buffer goes to ICU, even if the actual output would have fitted.
        if ((maxSize >= 0) && (in_bufferLength >= maxSize))
        {
            buf source;
            buf dest;
            buf_map_data(&source, const_cast<char16_t*>(in_source), static_cast<quarn_size_t>(byteLength),
                         static_cast<quarn_size_t>(byteLength));
            buf_map(&dest, out_buffer, static_cast<quarn_size_t>(in_bufferLength));
            // After a kernel failure ICU starts again at the beginning of out_buffer and
            // overwrites whatever the kernel left there.
            if (SICONV_OK == kernel(&source, &dest, SICONV_FINAL))
            {
                QUARN_ASSERT(buf_len(&dest) <= static_cast<quarn_size_t>(maxSize));
                out_isTruncated = false;
                return static_cast<quarn_int32>(buf_len(&dest));
            }
        }

        AutoPoolConverter converter(in_encoding, m_pools);
        UErrorCode status = U_ZERO_ERROR;
        const quarn_int32 length = ucnv_fromUChars(
            converter.Get(), static_cast<char*>(out_buffer), in_bufferLength, in_source, in_length, &status);
        // The status tells how the output met the buffer. For 5 bytes of output, a 6-byte buffer
        // gives U_ZERO_ERROR with a terminator, a 5-byte one gives the warning with all text
        // present, and a 4-byte one overflows. In that last case the returned length is the full 5
        // bytes needed, whereas the UTF-16LE branch returns the bytes copied.
        switch (status)
        {
            case U_ZERO_ERROR:
                out_isTruncated = false;
                break;
            case U_STRING_NOT_TERMINATED_WARNING:
                ucnv_reset(converter.Get());
                out_isTruncated = false;
                break;
            case U_BUFFER_OVERFLOW_ERROR:
                ucnv_reset(converter.Get());
                out_isTruncated = true;
                break;
            default:
                ucnv_reset(converter.Get());
                ThrowICUConvError(status);
        }
        return length;
    }

    quarn_int32 WideStringConverter::ConvertFromWString(
        const quarn_wstring& in_source,
        void* out_buffer,
        quarn_int32 in_bufferLength,
        EncodingType in_encoding,
        bool& out_isTruncated)
    {
        return ConvertFromWString(
            in_source.GetConstBuffer(), in_source.GetLength(), out_buffer, in_bufferLength, in_encoding, out_isTruncated);
    }

    quarn_int32 WideStringConverter::GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding)
    {
        return EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
    }

    // ASCII.

    bool WideStringConverter::ConvertFromASCIIString(
        const char* in_source,
        quarn_int32 in_length,
        void* out_buffer,
        quarn_int32 in_bufferLength,
        EncodingType in_encoding,
        bool in_addNull)
    {
        // A negative length counts as nothing to do: the result is success and the buffer is left
        // untouched, without a terminator.
        if (in_length < 0)
        {
            return true;
        }
        quarn_size_t unit = 1;
        quarn_size_t offset = 0;
        wsc::GetAsciiUnitLayout(in_encoding, unit, offset);
        // The terminator is as wide as a code unit: 3 characters in UTF-32 with a terminator need
        // 4 * 3 + 4 = 16 bytes.
        const quarn_size_t needed = unit * static_cast<quarn_size_t>(in_length) + (in_addNull ? unit : 0);
        unsigned char* target = static_cast<unsigned char*>(out_buffer);
        if (needed > static_cast<quarn_size_t>(in_bufferLength))
        {
            // On failure the buffer is zeroed instead of being filled partway, so no cut-off text
            // is left in it.
            std::memset(target, 0, static_cast<quarn_size_t>(in_bufferLength));
            return false;
        }
        // Zeroing first supplies both the high bytes of each unit and the terminator, so the loop
        // writes just one byte per character. 'A' in UTF-16BE becomes 00 41.
        std::memset(target, 0, needed);
        for (quarn_int32 i = 0; i < in_length; ++i)
        {
            target[static_cast<quarn_size_t>(i) * unit + offset] = static_cast<unsigned char>(in_source[i]);
        }
        return true;
    }

    bool WideStringConverter::ConvertToASCIIString(
        const void* in_source,
        quarn_int32 in_lengthInBytes,
        EncodingType in_encoding,
        char* out_buffer,
        quarn_int32 in_bufferLength)
    {
        if (in_lengthInBytes < 0)
        {
            return true;
        }
        quarn_size_t unit = 1;
        quarn_size_t offset = 0;
        wsc::GetAsciiUnitLayout(in_encoding, unit, offset);
        // The division drops an incomplete last unit: 7 bytes of UTF-16 count as 3 units.
        const quarn_size_t count = static_cast<quarn_size_t>(in_lengthInBytes) / unit;
        // The extra one is for the terminator. A negative buffer length is raised to 0 first,
        // since the cast would otherwise turn it into a huge size. Here false means nothing was
        // written.
        if (count + 1 > static_cast<quarn_size_t>(std::max(in_bufferLength, 0)))
        {
            return false;
        }
        const unsigned char* source = static_cast<const unsigned char*>(in_source);
        bool allFit = true;
        for (quarn_size_t i = 0; i < count; ++i)
        {
            const unsigned char* codeUnit = source + i * unit;
            for (quarn_size_t k = 0; k < unit; ++k)
            {
                // A nonzero byte beside the value byte means the character does not fit in 8 bits.
                // The loop carries on and keeps the value byte: U+0141 is written as 'A' and the
                // result is false. Values from 0x80 to 0xFF are accepted, as only the other bytes
                // are tested.
                if ((k != offset) && (0 != codeUnit[k]))
                {
                    allFit = false;
                }
            }
            out_buffer[i] = static_cast<char>(codeUnit[offset]);
        }
        out_buffer[count] = '\0';
        return allFit;
    }
}
}
