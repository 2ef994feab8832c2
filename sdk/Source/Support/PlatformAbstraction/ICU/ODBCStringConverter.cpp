// ODBCStringConverter: application text buffers to and from quarn_wstring.
//
// Decoding hands the bytes to the platform's wide-string converter. Encoding
// runs the object's own ICU converter under its lock: one call while the
// target has room to spare, then one UTF-16 code unit per call for the tail,
// so that the cut falls where TextCut says (a wide buffer filled to its last
// code unit, a surrogate pair split if need be) and the terminator always
// fits. An encoding that stopped short leaves the converter marked for a
// reset before its next use.
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"

#include "PlatformAbstraction/ICU/ICUConverterSupport.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

#include <algorithm>
#include <cstring>
#include <unicode/ucnv.h>

namespace Quarn
{
namespace Support
{
namespace odbc_string_converter_detail
{
    [[noreturn]] void ThrowInvalidLength()
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }

    [[noreturn]] void ThrowAlignmentError()
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"StrByteAlignErr"));
    }

    // The byte count up to the first zero byte of narrow text.
    quarn_int32 NarrowLength(const void* in_buffer)
    {
        return QUARN_NUMERIC_CAST(quarn_int32, std::strlen(static_cast<const char*>(in_buffer)));
    }

    // The decoder is the platform's and not this object's m_converter, so the decoding methods
    // need neither m_lock nor FlushConverter.
    IWideStringConverter* GetDecoder()
    {
        Platform* platform = Platform::GetPlatform();
        QUARN_ASSERT(platform);
        return platform->GetWStringConverter();
    }
}

    namespace osc = odbc_string_converter_detail;

    // The sizes are worked out from m_encoding and from each other, and members are initialized in
    // the order of their declaration, so the class must declare them in this order. For UTF-16LE
    // they are 2 bytes, 2 units and 4 bytes; for UTF-32LE 4, 1 and 4.
    ODBCStringConverter::ODBCStringConverter()
        : m_encoding(quarn_wstring::GetDriverManagerEncoding()),
          m_codeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(m_encoding)),
          m_maxCodeUnitsPerCodePoint(EncodingInfo::GetMaxCodeUnitsPerCodePoint(m_encoding)),
          m_maxBytesPerCodePoint(static_cast<quarn_uint8>(m_codeUnitSize * m_maxCodeUnitsPerCodePoint)),
          m_converter(nullptr),
          m_needsReset(false)
    {
        // If this throws, the destructor does not run, and nothing is left to close because
        // OpenICUConverter has already cleaned up.
        m_converter = OpenICUConverter(m_encoding);
    }

    ODBCStringConverter::~ODBCStringConverter()
    {
        ucnv_close(m_converter);
    }

    void IODBCStringConverter::ConvertSQLCHARCharsToWString(
        const void* in_buffer,
        quarn_int32 in_length,
        bool in_isLengthInBytes,
        quarn_wstring& out_string)
    {
        // The application encoding is asked for on each call and not kept, so a later change of it
        // applies to the next conversion.
        ConvertSQLCHARCharsToWString(
            in_buffer, quarn_wstring::GetAppCharEncoding(), in_length, in_isLengthInBytes, out_string);
    }

    quarn_int32 ODBCStringConverter::GetSQLWCHARStringLength(const void* in_buffer)
    {
        return osc::GetDecoder()->GetNullTerminatedStringLength(in_buffer, m_encoding);
    }

    // Call this with m_lock held, before the converter's first use in a method. The reset discards
    // output or a lead surrogate that an earlier text left inside, which would otherwise appear at
    // the start of the next one.
    void ODBCStringConverter::FlushConverter()
    {
        QUARN_ASSERT(m_converter);
        if (m_needsReset)
        {
            ucnv_reset(m_converter);
            m_needsReset = false;
        }
    }

    // Decoding.

    void ODBCStringConverter::ConvertSQLCHARCharsToWString(
        const void* in_buffer,
        EncodingType in_encoding,
        quarn_int32 in_length,
        bool /*in_isLengthInBytes*/,
        quarn_wstring& out_string)
    {
        // Null is tested before the length, so a null buffer gives a null string even with an
        // invalid length. A real buffer of length 0 gives the empty string instead.
        if (nullptr == in_buffer)
        {
            out_string.SetNull();
            return;
        }
        // QUARN_NTS is itself negative, so it has to be recognised before the test that refuses
        // negative lengths.
        if (QUARN_NTS == in_length)
        {
            in_length = osc::NarrowLength(in_buffer);
        }
        else if (in_length < 0)
        {
            osc::ThrowInvalidLength();
        }
        if (0 == in_length)
        {
            out_string = quarn_wstring::GetEmptyString();
            return;
        }
        osc::GetDecoder()->ConvertToWString(in_buffer, in_length, in_encoding, out_string);
    }

    void ODBCStringConverter::ConvertSQLWCHARCharsToWString(
        const void* in_buffer,
        quarn_int32 in_length,
        bool in_isLengthInBytes,
        quarn_wstring& out_string,
        bool in_keepEmbeddedNuls)
    {
        if (nullptr == in_buffer)
        {
            out_string.SetNull();
            return;
        }
        if (0 == in_length)
        {
            out_string = quarn_wstring::GetEmptyString();
            return;
        }
        quarn_int32 byteLength = 0;
        if (QUARN_NTS == in_length)
        {
            byteLength = GetSQLWCHARStringLength(in_buffer);
        }
        else
        {
            if (in_length < 0)
            {
                osc::ThrowInvalidLength();
            }
            // The product is formed in 64 bits and then narrowed with a check: 1,500,000,000 units
            // of 2 bytes are 3,000,000,000 bytes, more than 32 signed bits hold.
            byteLength = in_isLengthInBytes
                ? in_length
                : QUARN_NUMERIC_CAST(quarn_int32, static_cast<quarn_int64>(in_length) * m_codeUnitSize);
            // Only a length given in bytes can fail here, such as 5 bytes of UTF-16. The check
            // also keeps the scan below from reading past the end with its last unit.
            if (0 != (byteLength % m_codeUnitSize))
            {
                osc::ThrowAlignmentError();
            }
            // The text ends at its first zero unit unless the caller wants such units kept. For
            // the UTF-16 units A, 0, B the 6 bytes shrink to 2. Text measured by QUARN_NTS already
            // ends there and needs no scan.
            if (!in_keepEmbeddedNuls)
            {
                const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_buffer);
                for (quarn_int32 offset = 0; offset < byteLength; offset += m_codeUnitSize)
                {
                    const quarn_uint8* unit = bytes + offset;
                    if (std::all_of(unit, unit + m_codeUnitSize, [](quarn_uint8 in_byte) { return 0 == in_byte; }))
                    {
                        byteLength = offset;
                        break;
                    }
                }
            }
        }
        osc::GetDecoder()->ConvertToWString(in_buffer, byteLength, m_encoding, out_string);
    }

    // An upper bound that looks only at the byte count: each narrow byte may become one character
    // of the longest form. With UTF-16, 10 bytes and a terminator give 11 * 4 = 44 bytes, or 11 *
    // 2 = 22 units. The 64-bit result keeps the product from overflowing.
    quarn_int64 ODBCStringConverter::GetSQLCHARToSQLWCHARMaxBufferLength(
        const void* in_buffer,
        quarn_int32 in_length,
        bool in_isInBytes,
        bool in_includeNull)
    {
        if (nullptr == in_buffer)
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"InvalidNullParam"));
        }
        quarn_int64 count = in_length;
        if (QUARN_NTS == in_length)
        {
            count = osc::NarrowLength(in_buffer);
        }
        else if (in_length < 0)
        {
            osc::ThrowInvalidLength();
        }
        if (in_includeNull)
        {
            ++count;
        }
        return count * (in_isInBytes ? m_maxBytesPerCodePoint : m_maxCodeUnitsPerCodePoint);
    }

    // Encoding.

    quarn_int32 ODBCStringConverter::GetLengthAsSQLWCHARString(const quarn_wstring& in_source, bool in_isLengthInBytes)
    {
        if (in_source.IsNull())
        {
            return 0;
        }
        quarn_int32 byteCount = 0;
        {
            // The converter carries state from call to call, so the lock has to cover the reset,
            // the use and the new mark together. The arithmetic after the block no longer needs
            // it.
            CriticalSectionLock lock(m_lock);
            FlushConverter();
            UErrorCode status = U_ZERO_ERROR;
            // Without a buffer ICU only counts the bytes. It reports that as an overflow, or as a
            // missing terminator when the count is 0, so both are expected results and not errors.
            byteCount = ucnv_fromUChars(m_converter, nullptr, 0, in_source.GetConstBuffer(), in_source.GetLength(), &status);
            if (U_ZERO_ERROR != status)
            {
                // Set ahead of the throw below, so that a failed count cannot affect the next text
                // either.
                m_needsReset = true;
            }
            if ((U_ZERO_ERROR != status) && (U_BUFFER_OVERFLOW_ERROR != status) &&
                (U_STRING_NOT_TERMINATED_WARNING != status))
            {
                ThrowICUConvError(status);
            }
        }
        if (0 != (byteCount % m_codeUnitSize))
        {
            osc::ThrowAlignmentError();
        }
        return in_isLengthInBytes ? byteCount : (byteCount / m_codeUnitSize);
    }

    quarn_int32 ODBCStringConverter::ConvertWStringToSQLWCHARString(
        const quarn_wstring& in_source,
        void* out_buffer,
        quarn_int32 in_bufferLength,
        bool in_isLengthInBytes,
        bool& out_isTruncated)
    {
        // Nothing is written, not even a terminator, and truncation is reported even when the
        // source is null or empty.
        if (0 == in_bufferLength)
        {
            out_isTruncated = true;
            return 0;
        }
        if (in_bufferLength < 0)
        {
            // SQL_NTS included: an output buffer has no terminator to measure.
            osc::ThrowInvalidLength();
        }
        quarn_int64 capacity = in_isLengthInBytes ? in_bufferLength : (static_cast<quarn_int64>(in_bufferLength) * m_codeUnitSize);
        // From here on the capacity is in bytes. It is capped at what the text and its terminator
        // can need at worst, so a larger stated size changes nothing: 3 units to UTF-16 use at
        // most (3 + 1) * 4 = 16 bytes.
        capacity = std::min<quarn_int64>(capacity, (static_cast<quarn_int64>(in_source.GetLength()) + 1) * m_maxBytesPerCodePoint);
        // Less than one code unit, such as 1 byte for UTF-16, cannot take even the terminator, so
        // the buffer stays untouched.
        if (capacity < m_codeUnitSize)
        {
            out_isTruncated = true;
            return 0;
        }
        char* const start = static_cast<char*>(out_buffer);
        if (in_source.IsNull())
        {
            // A null source leaves an empty text in the buffer; the return value cannot tell it
            // from an empty one.
            std::memset(start, 0, m_codeUnitSize);
            out_isTruncated = false;
            return 0;
        }

        // Held to the end, because the calls below build on each other through what the converter
        // keeps between them.
        CriticalSectionLock lock(m_lock);
        FlushConverter();
        const UChar* source = in_source.GetConstBuffer();
        const UChar* const sourceEnd = source + in_source.GetLength();
        char* target = start;
        bool truncated = false;
        bool careful = true;
        // For UTF-16 the fast call needs more than 4 + 2 = 6 bytes. Its limit lies one longest
        // character short of the end, so the exact cut is always left to the loop below.
        if (capacity > (m_maxBytesPerCodePoint + m_codeUnitSize))
        {
            char* const limit = start + TextCut::GetTextRoom(capacity - m_maxBytesPerCodePoint, m_codeUnitSize);
            UErrorCode status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter, &target, limit, &source, sourceEnd, nullptr, false, &status);
            // Success means that the whole source was consumed and fitted, so the tail needs no
            // work. On an overflow source and target stand where ICU stopped, and the careful part
            // carries on from there.
            if (U_ZERO_ERROR == status)
            {
                careful = false;
            }
            else if (U_BUFFER_OVERFLOW_ERROR != status)
            {
                m_needsReset = true;
                ThrowICUConvError(status);
            }
        }
        if (careful)
        {
            char* const limit = start + TextCut::GetTextRoom(capacity, m_codeUnitSize);
            UErrorCode status = U_ZERO_ERROR;
            // Output held back from the fast call comes first.
            ucnv_fromUnicode(m_converter, &target, limit, &source, source, nullptr, false, &status);
            if (U_ZERO_ERROR != status)
            {
                m_needsReset = true;
                ThrowICUConvError(status);
            }
            // A lead surrogate given alone yields no output and waits in the converter; the next
            // unit completes the pair and writes the character. This works because flush is false
            // in each call.
            while (source < sourceEnd)
            {
                char* const before = target;
                status = U_ZERO_ERROR;
                ucnv_fromUnicode(m_converter, &target, limit, &source, source + 1, nullptr, false, &status);
                if (U_BUFFER_OVERFLOW_ERROR == status)
                {
                    // What did not fit waits in the converter until its reset.
                    char* kept = before;
                    if (TextCut::MaySplitCharacterOfWholeText(m_codeUnitSize))
                    {
                        // Rounds the bytes that did fit down to whole code units. If 2 of the 4
                        // bytes of a UTF-16 pair were written, both stay as its first half. Where
                        // splitting is not allowed, kept remains at before and the whole character
                        // is dropped.
                        kept += (target - before) / m_codeUnitSize * m_codeUnitSize;
                    }
                    // Clears whatever part of the character was written beyond the cut, so no
                    // stray bytes remain behind the end of the text.
                    std::memset(kept, 0, static_cast<quarn_size_t>(limit - kept));
                    target = kept;
                    truncated = true;
                    break;
                }
                if (U_FAILURE(status))
                {
                    m_needsReset = true;
                    ThrowICUConvError(status);
                }
                // A full target counts as truncation only while source is left. With text room for
                // 4 bytes of UTF-16, "ABC" stops after B as truncated, while "AB" ends the loop
                // normally.
                if ((source < sourceEnd) && (target == limit))
                {
                    truncated = true;
                    break;
                }
            }
        }
        std::memset(target, 0, m_codeUnitSize);
        // The length test comes first because an empty text has no last unit to read. An unpaired
        // lead at the end was taken in without an error and still sits in the converter, where it
        // would join the next text.
        const bool endsInLead = (in_source.GetLength() > 0) && U16_IS_LEAD(sourceEnd[-1]);
        if (truncated || endsInLead)
        {
            m_needsReset = true;
        }
        // Tells only of missing room; an unpaired lead surrogate at the end does not set it.
        out_isTruncated = truncated;
        // Counts the text actually written, without the terminator. The full length of a truncated
        // text has to come from GetLengthAsSQLWCHARString.
        const quarn_int32 bytes = static_cast<quarn_int32>(target - start);
        return in_isLengthInBytes ? bytes : (bytes / m_codeUnitSize);
    }
}
}
