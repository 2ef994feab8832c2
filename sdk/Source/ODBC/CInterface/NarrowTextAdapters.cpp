// The output and input adapters of the ANSI entry points.
#include "ODBC/CInterface/NarrowTextAdapters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace NarrowTextAdaptersDetail
{
    /// Narrow text an application passes that is not valid in its encoding
    /// is refused as a text parameter of the same bytes is: 22018, naming
    /// the encoding and the byte offset, so that the fault can be found in
    /// a long SQL text.
    [[noreturn]] void ThrowNotValid(EncodingType in_encoding, quarn_uint64 in_offset)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CHAR_VAL_FOR_CAST, ODBC_ERROR, u"InputStringToUnicodeConvErr",
                                   std::vector<quarn_wstring>{quarn_wstring(ICUUtils::GetEncoding(in_encoding)),
                                                              NumberConverter::ConvertUInt64ToWString(in_offset)}));
    }

    /// The bytes of the longest run of whole characters of in_narrow (the
    /// text in_text in in_encoding) that fits in in_room bytes. A name or a
    /// message has no next piece to go on in, so a character that does not
    /// fit is left out whole: a buffer no character fits gets none.
    quarn_int64 WholeCharacters(const quarn_string& in_narrow, const quarn_wstring& in_text, quarn_int64 in_room,
                                EncodingType in_encoding)
    {
        if (ENC_UTF8 == in_encoding)
        {
            quarn_int64 end = in_room;
            while ((end > 0) && TextBoundary::IsUtf8Continuation(static_cast<quarn_uint8>(in_narrow[end])))
            {
                --end;
            }
            return end;
        }
        if (1 == EncodingInfo::GetMaxBytesPerCodePoint(in_encoding))
        {
            return in_room;
        }
        // Another multi-byte encoding: the characters' own lengths, one by one.
        quarn_int64 end = 0;
        const quarn_int32 units = in_text.GetLength();
        for (quarn_int32 at = 0; at < units;)
        {
            const quarn_int32 width =
                ((at + 1 < units) && TextBoundary::IsLeadSurrogate(in_text.GetConstBuffer()[at]) &&
                 TextBoundary::IsTrailSurrogate(in_text.GetConstBuffer()[at + 1]))
                    ? 2
                    : 1;
            const quarn_int64 bytes = static_cast<quarn_int64>(in_text.Substr(at, width).GetAsAnsiString(in_encoding).size());
            if (end + bytes > in_room)
            {
                break;
            }
            end += bytes;
            at += width;
        }
        return end;
    }

    /// Calls the wide method into a buffer of in_units code units (plus a terminator).
    SQLRETURN CallInto(const NarrowTextAdapters::WideTextMethod& in_method, bool in_inBytes, quarn_int64 in_units,
                       std::vector<quarn_uint8>& out_buffer, quarn_int64& out_length)
    {
        const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
        out_buffer.assign(static_cast<size_t>((in_units + 1) * unit), 0);
        out_length = -1;
        return in_method(out_buffer.data(), in_inBytes ? (in_units + 1) * unit : in_units + 1, &out_length);
    }

    /// Well-formed UTF-8 (no overlong form, no surrogate, nothing past
    /// U+10FFFF) decoded into little-endian UTF-16 code units in one pass;
    /// false at the first byte that is not, which is the text that would not
    /// survive the way back.
    bool DecodeUtf8ToUtf16Le(const quarn_uint8* in_text, size_t in_length, std::vector<quarn_uint8>& out_wide)
    {
        // Room for the terminator the callers add.
        out_wide.reserve(2 * in_length + 2);
        const auto put = [&out_wide](quarn_uint32 in_unit) {
            out_wide.push_back(static_cast<quarn_uint8>(in_unit & 0xFF));
            out_wide.push_back(static_cast<quarn_uint8>(in_unit >> 8));
        };
        size_t i = 0;
        while (i < in_length)
        {
            const quarn_uint8 lead = in_text[i];
            if (lead < 0x80)
            {
                put(lead);
                ++i;
                continue;
            }
            size_t trail = 0;
            quarn_uint32 point = 0;
            quarn_uint32 least = 0;
            if ((lead >= 0xC2) && (lead <= 0xDF))
            {
                trail = 1;
                point = lead & 0x1F;
                least = 0x80;
            }
            else if ((lead >= 0xE0) && (lead <= 0xEF))
            {
                trail = 2;
                point = lead & 0x0F;
                least = 0x800;
            }
            else if ((lead >= 0xF0) && (lead <= 0xF4))
            {
                trail = 3;
                point = lead & 0x07;
                least = 0x10000;
            }
            else
            {
                return false;
            }
            if (in_length - i <= trail)
            {
                return false;
            }
            for (size_t k = 1; k <= trail; ++k)
            {
                if (!TextBoundary::IsUtf8Continuation(in_text[i + k]))
                {
                    return false;
                }
                point = (point << 6) | (in_text[i + k] & 0x3F);
            }
            if ((point < least) || !TextBoundary::IsScalarValue(point))
            {
                return false;
            }
            if (point >= 0x10000)
            {
                put(0xD800 + ((point - 0x10000) >> 10));
                put(0xDC00 + ((point - 0x10000) & 0x3FF));
            }
            else
            {
                put(point);
            }
            i += trail + 1;
        }
        return true;
    }
}

namespace
{
    /// The application encoding of the connection a found object belongs to.
    template <typename T>
    std::optional<EncodingType> EncodingOf(const HandleUse<T>& in_use)
    {
        if (!in_use)
        {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, Connection>)
        {
            return in_use->GetApplicationEncoding();
        }
        else
        {
            Connection* connection = in_use->GetParentConnection();
            return (nullptr == connection) ? std::nullopt : std::optional<EncodingType>(connection->GetApplicationEncoding());
        }
    }
}

EncodingType NarrowTextAdapters::GetApplicationEncoding(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (Driver::HasInstance())
    {
        Driver* driver = Driver::GetInstanceUnlocked();
        std::optional<EncodingType> encoding;
        switch (in_handleType)
        {
            case SQL_HANDLE_DBC:
                encoding = EncodingOf(driver->UseConnection(in_handle));
                break;
            case SQL_HANDLE_STMT:
                encoding = EncodingOf(driver->UseStatement(in_handle));
                break;
            case SQL_HANDLE_DESC:
                encoding = EncodingOf(driver->UseDescriptor(in_handle));
                break;
            default:
                break;
        }
        if (encoding)
        {
            return *encoding;
        }
    }
    return quarn_wstring::GetAppCharEncoding();
}

SQLRETURN NarrowTextAdapters::ReadText(const WideTextMethod& in_method, bool in_wideLengthInBytes, quarn_int64 in_cap,
                                       SQLCHAR* out_buffer, quarn_int64 in_bufferLength, quarn_int64* out_length,
                                       EncodingType in_encoding, bool& out_truncated)
{
    using namespace NarrowTextAdaptersDetail;
    out_truncated = false;
    if (nullptr != out_buffer && in_bufferLength < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    // n narrow bytes hold at most n characters, and none needs more code units than bytes.
    quarn_int64 units = (nullptr == out_buffer) ? 0 : std::min(in_bufferLength, in_cap);
    std::vector<quarn_uint8> wide;
    quarn_int64 reported = -1;
    SQLRETURN rc = CallInto(in_method, in_wideLengthInBytes, units, wide, reported);
    if (!SQL_SUCCEEDED(rc))
    {
        return rc;
    }
    if (reported < 0)
    {
        // The method gave no text (a field that is not text).
        return rc;
    }
    quarn_int64 reportedUnits = in_wideLengthInBytes ? reported / unit : reported;
    if (reportedUnits > units)
    {
        // The wide text was cut: the application's length counts bytes of the
        // whole text in its own encoding, so ask for all of it.
        units = std::min<quarn_int64>(reportedUnits, 2147483646 / unit);
        rc = CallInto(in_method, in_wideLengthInBytes, units, wide, reported);
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        reportedUnits = std::min(units, in_wideLengthInBytes ? reported / unit : reported);
    }
    const quarn_wstring text(wide.data(), static_cast<quarn_int32>(reportedUnits * unit),
                             quarn_wstring::GetDriverManagerEncoding());
    const quarn_string narrow = text.GetAsAnsiString(in_encoding);
    const quarn_int64 length = static_cast<quarn_int64>(narrow.size());
    if (nullptr != out_length)
    {
        *out_length = length;
    }
    if (nullptr != out_buffer)
    {
        out_truncated = (length + 1) > in_bufferLength;
        if (in_bufferLength > 0)
        {
            const quarn_int64 copied = out_truncated
                                           ? WholeCharacters(narrow, text, in_bufferLength - 1, in_encoding)
                                           : length;
            std::memcpy(out_buffer, narrow.data(), static_cast<size_t>(copied));
            out_buffer[copied] = 0;
        }
    }
    return rc;
}

quarn_int64 NarrowTextAdapters::ConvertInput(const SQLCHAR* in_text, quarn_int64 in_length, bool in_lengthInBytes,
                                             EncodingType in_encoding, std::vector<quarn_uint8>& out_wide)
{
    out_wide.clear();
    if (nullptr == in_text)
    {
        return 0;
    }
    if (SQL_NTS == in_length)
    {
        in_length = static_cast<quarn_int64>(std::strlen(reinterpret_cast<const char*>(in_text)));
    }
    else if (in_length < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    if (in_length > 2147483647)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    if ((ENC_UTF8 == in_encoding) && (std::endian::native == std::endian::little) &&
        (ENC_UTF16_LE == quarn_wstring::GetDriverManagerEncoding()))
    {
        // UTF-8 becomes the driver manager's units in one pass; text that is
        // not well formed is refused as the way back below refuses it.
        if (!NarrowTextAdaptersDetail::DecodeUtf8ToUtf16Le(in_text, static_cast<size_t>(in_length), out_wide))
        {
            out_wide.clear();
            WellFormedText check(ENC_UTF8);
            const bool whole = check.Feed(in_text, static_cast<quarn_uint64>(in_length)) && check.Finish();
            NarrowTextAdaptersDetail::ThrowNotValid(in_encoding, whole ? 0 : check.GetFaultOffset());
        }
        const quarn_int64 wideBytes = static_cast<quarn_int64>(out_wide.size());
        return in_lengthInBytes ? wideBytes : wideBytes / unit;
    }
    const quarn_wstring text(in_text, static_cast<quarn_int32>(in_length), in_encoding);
    // Text that does not survive the way back was not valid in the encoding.
    const quarn_string back = text.GetAsAnsiString(in_encoding);
    if (back.size() != static_cast<size_t>(in_length) || 0 != std::memcmp(back.data(), in_text, back.size()))
    {
        // The first byte that came back otherwise stands in the character
        // the encoding could not read.
        const size_t common = std::min(back.size(), static_cast<size_t>(in_length));
        const auto* const text = reinterpret_cast<const char*>(in_text);
        NarrowTextAdaptersDetail::ThrowNotValid(
            in_encoding, static_cast<quarn_uint64>(std::mismatch(text, text + common, back.data()).first - text));
    }
    const char16_t* const units = text.GetConstBuffer();
    const char16_t* const unitsEnd = units + text.GetLength();
    if ((std::endian::native == std::endian::little) && (ENC_UTF16_LE == quarn_wstring::GetDriverManagerEncoding()) &&
        std::none_of(units, unitsEnd, [](char16_t in_unit) {
            return TextBoundary::IsLeadSurrogate(in_unit) || TextBoundary::IsTrailSurrogate(in_unit);
        }))
    {
        // The text's own code units are already the driver manager's (no
        // surrogate to check in pairs): taken as they are.
        // Room for the terminator the callers add.
        const quarn_uint8* const bytes = reinterpret_cast<const quarn_uint8*>(units);
        out_wide.reserve(static_cast<size_t>(2 * text.GetLength() + unit));
        out_wide.assign(bytes, reinterpret_cast<const quarn_uint8*>(unitsEnd));
    }
    else
    {
        IODBCStringConverter* converter = Platform::GetPlatform()->GetODBCStringConverter();
        const quarn_int32 needed = converter->GetLengthAsSQLWCHARString(text, true);
        out_wide.assign(static_cast<size_t>(needed + unit), 0);
        bool truncated = false;
        const quarn_int32 written = converter->ConvertWStringToSQLWCHARString(
            text, out_wide.data(), static_cast<quarn_int32>(out_wide.size()), true, truncated);
        out_wide.resize(static_cast<size_t>(written));
    }
    const quarn_int64 wideBytes = static_cast<quarn_int64>(out_wide.size());
    return in_lengthInBytes ? wideBytes : wideBytes / unit;
}
