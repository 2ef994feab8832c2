// One parameter value's conversion: its source length from the octet
// length and indicator, the target buffer sized, the C-to-SQL conversion
// with its warnings, and the cache of the converter between rows.
#include "ODBC/QueryManager/ParamValueConverter.h"

#include <algorithm>
#include <cstring>

#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace
{
    quarn_uint32 CodeUnitWidth(EncodingType in_encoding)
    {
        return EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    }
}

// ---- WellFormedText ----

WellFormedText::WellFormedText(EncodingType in_encoding) : m_encoding(in_encoding) {}

// Assigning a fresh object clears everything at once: a half-read character, the offset and an
// earlier fault.
void WellFormedText::Reset(EncodingType in_encoding)
{
    *this = WellFormedText(in_encoding);
}

// Judges one whole code unit. In UTF-16 a lead surrogate must be followed at once by a trail: D83D
// DE00 passes, DE00 alone fails, and D83D 0041 fails at the second unit. A UTF-32 unit stands
// alone and must be a scalar value, so surrogates and anything above 10FFFF are refused.
bool WellFormedText::FeedUnit(quarn_uint32 in_unit)
{
    if ((ENC_UTF16_LE == m_encoding) || (ENC_UTF16_BE == m_encoding))
    {
        const bool high = TextBoundary::IsLeadSurrogate(in_unit);
        const bool low = TextBoundary::IsTrailSurrogate(in_unit);
        if (m_highSurrogate)
        {
            // Cleared whether or not the pair is complete, as the lead is used up either way.
            m_highSurrogate = false;
            return low;
        }
        if (low)
        {
            return false;
        }
        m_highSurrogate = high;
        return true;
    }
    return TextBoundary::IsScalarValue(in_unit);
}

// Text may come in pieces split at any byte, since the state of an unfinished character stays in
// the members. A true result means only that nothing is wrong so far; Finish gives the final
// answer. Once faulty, the check refuses all further data until Reset.
bool WellFormedText::Feed(const void* in_data, quarn_uint64 in_length)
{
    if (m_faulty)
    {
        return false;
    }
    const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_data);
    switch (m_encoding)
    {
        case ENC_UTF8:
            for (quarn_uint64 i = 0; i < in_length; ++i, ++m_offset)
            {
                const quarn_uint8 byte = bytes[i];
                if (0 == m_trailing)
                {
                    // A fault may show only some bytes into a character, so the place where the
                    // character began is kept.
                    m_characterStart = m_offset;
                    if (byte < 0x80)
                    {
                        continue;
                    }
                    // C0 and C1 are left out because they could only encode points below 0x80,
                    // which fit in one byte. m_least is the smallest point that this length may
                    // carry. For C3 A9, m_point starts as 3 and becomes (3 << 6) | 0x29 = 0xE9,
                    // which is above 0x80 and passes.
                    if ((byte >= 0xC2) && (byte <= 0xDF))
                    {
                        m_trailing = 1;
                        m_point = byte & 0x1F;
                        m_least = 0x80;
                    }
                    else if ((byte >= 0xE0) && (byte <= 0xEF))
                    {
                        m_trailing = 2;
                        m_point = byte & 0x0F;
                        m_least = 0x800;
                    }
                    else if ((byte >= 0xF0) && (byte <= 0xF4))
                    {
                        m_trailing = 3;
                        m_point = byte & 0x07;
                        m_least = 0x10000;
                    }
                    else
                    {
                        // What remains is 80 to C1 and F5 to FF, none of which can begin a
                        // character.
                        m_faulty = true;
                        return false;
                    }
                    continue;
                }
                if (!TextBoundary::IsUtf8Continuation(byte))
                {
                    m_faulty = true;
                    return false;
                }
                m_point = (m_point << 6) | (byte & 0x3F);
                // The lead byte alone does not rule out all bad forms, so the finished point is
                // judged too. E0 80 80 gives 0, below 0x800, an overlong form; ED A0 80 gives
                // D800, a surrogate; F4 90 80 80 gives 110000, beyond the last code point.
                if ((0 == --m_trailing) &&
                    ((m_point < m_least) || !TextBoundary::IsScalarValue(m_point)))
                {
                    m_faulty = true;
                    return false;
                }
            }
            return true;
        case ENC_UTF16_LE:
        case ENC_UTF16_BE:
        case ENC_UTF32_LE:
        case ENC_UTF32_BE:
        {
            const bool wide16 = (ENC_UTF16_LE == m_encoding) || (ENC_UTF16_BE == m_encoding);
            const bool little = (ENC_UTF16_LE == m_encoding) || (ENC_UTF32_LE == m_encoding);
            const quarn_uint32 size = wide16 ? 2 : 4;
            for (quarn_uint64 i = 0; i < in_length; ++i, ++m_offset)
            {
                // The start does not move while a lead surrogate waits for its partner, so a
                // broken pair is placed at its lead.
                if ((0 == m_unitBytes) && !m_highSurrogate)
                {
                    m_characterStart = m_offset;
                }
                // The bytes gather in a member, not a local, so that a unit split between two
                // calls is still put together.
                m_unit[m_unitBytes++] = bytes[i];
                if (m_unitBytes < size)
                {
                    continue;
                }
                m_unitBytes = 0;
                quarn_uint32 unit = 0;
                for (quarn_uint32 k = 0; k < size; ++k)
                {
                    // The most significant byte is taken first in either order. Little-endian 3D
                    // D8 is read as D8, then 3D, giving D83D.
                    const quarn_uint32 byte = m_unit[little ? (size - 1 - k) : k];
                    unit = (unit << 8) | byte;
                }
                if (!FeedUnit(unit))
                {
                    m_faulty = true;
                    return false;
                }
            }
            return true;
        }
        default:
            // Other encodings are not checked: their text is accepted as it comes.
            return true;
    }
}

// To be asked after the last piece. It catches text that ends in the middle of a character: E2 82
// passes Feed, but one continuation byte is still due, so this returns false. A lone lead
// surrogate or half a unit at the end fails likewise.
bool WellFormedText::Finish() const
{
    return !m_faulty && (0 == m_trailing) && (0 == m_unitBytes) && !m_highSurrogate;
}

// ---- ParamValueConverter ----

ParamValueConverter::ParamValueConverter(IWarningListener* in_listener, SqlConverterFactory* in_factory)
    : m_listener(in_listener), m_factory(in_factory)
{
}

ParamValueConverter::~ParamValueConverter() = default;

// The cached converters change hands, while the listener and factory pointers are copied. The
// source is left with an empty cache and can build new converters.
ParamValueConverter::ParamValueConverter(ParamValueConverter&& in_other) noexcept
    : m_converters(std::move(in_other.m_converters)), m_listener(in_other.m_listener), m_factory(in_other.m_factory)
{
    in_other.m_converters.clear();
}

ParamValueConverter& ParamValueConverter::operator=(ParamValueConverter&& in_other) noexcept
{
    m_converters = std::move(in_other.m_converters);
    // A vector that was move-assigned from is in an unspecified state, so it is emptied
    // explicitly.
    in_other.m_converters.clear();
    m_listener = in_other.m_listener;
    m_factory = in_other.m_factory;
    return *this;
}

// Drops the converters but keeps their slots; the next Convert for a parameter builds a new one.
// Needed when a parameter's types change, because a cached converter was made for the types of the
// value it first met.
void ParamValueConverter::ResetCache()
{
    for (auto& converter : m_converters)
    {
        converter.Reset();
    }
}

void ParamValueConverter::ThrowInvalidUseOfNullPointerException(quarn_uint32 in_set, quarn_uint16 in_parameter)
{
    QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPointerInputParamConv",
                               static_cast<quarn_signed_native>(in_set), in_parameter));
}

// The column size goes into the message text; the set and parameter go along as the row and column
// of the diagnostic.
void ParamValueConverter::ThrowValueTooLong(quarn_uint32 in_set, quarn_uint16 in_parameter, quarn_uint64 in_columnSize)
{
    QUARN_THROW(ErrorException(DIAG_STR_RIGHT_TRUNC_ERR, ODBC_ERROR, u"ParamValueTooLong",
                               {NumberConverter::ConvertUInt32ToWString(in_parameter),
                                NumberConverter::ConvertUInt64ToWString(in_columnSize)},
                               static_cast<quarn_signed_native>(in_set), in_parameter));
}

void ParamValueConverter::ThrowValueNotHeld(quarn_uint32 in_set, quarn_uint16 in_parameter)
{
    ThrowParamValueNotHeld(in_parameter, TDWExactNumericType::MAX_NUMERIC_DIGITS,
                           static_cast<quarn_signed_native>(in_set), in_parameter);
}

// Takes the check that failed, because the encoding and the fault's offset in the message are read
// from it.
void ParamValueConverter::ThrowTextNotWellFormed(quarn_uint32 in_set, quarn_uint16 in_parameter,
                                                 const WellFormedText& in_check)
{
    QUARN_THROW(ErrorException(DIAG_INVALID_CHAR_VAL_FOR_CAST, ODBC_ERROR, u"ParamTextNotWellFormed",
                               {NumberConverter::ConvertUInt32ToWString(in_parameter),
                                quarn_wstring(ICUUtils::GetEncoding(in_check.GetEncoding())),
                                NumberConverter::ConvertUInt64ToWString(in_check.GetFaultOffset())},
                               static_cast<quarn_signed_native>(in_set), in_parameter));
}

// Gives a length in bytes, or SQL_NTS for the caller to resolve. A missing length pointer counts
// as SQL_NTS, 0 is a valid empty value, and any other negative number is an error. Nulls, defaults
// and data-at-execution values must be sorted out beforehand, as their negative codes would be
// refused here.
quarn_int32 ParamValueConverter::GetLengthOfSourceData(const SQLLEN* in_octetLength, quarn_uint32 in_set,
                                                       quarn_uint16 in_parameter)
{
    if (nullptr == in_octetLength)
    {
        return SQL_NTS;
    }
    const SQLLEN length = *in_octetLength;
    if (SQL_NTS == length)
    {
        return SQL_NTS;
    }
    if (length < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen",
                                   static_cast<quarn_signed_native>(in_set), in_parameter));
    }
    if (length > INT32_MAX)
    {
        // Values reach the data store with 32-bit lengths.
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen",
                                   static_cast<quarn_signed_native>(in_set), in_parameter));
    }
    return static_cast<quarn_int32>(length);
}

// Finds how many bytes the source holds and which C type it really has, SQL_C_DEFAULT being
// resolved from the SQL type. The application's octet length counts only for character and binary
// data; for other types the length comes from the metadata. The C metadata may be changed on the
// way.
quarn_int32 ParamValueConverter::GetSourceTypeAndLength(const SQLLEN* in_octetLength, SqlCData& io_cValue,
                                                        quarn_uint32 in_set, quarn_uint16 in_parameter,
                                                        SqlData& in_target, quarn_int16& out_effectiveCType)
{
    SqlCTypeMetadata* cMeta = io_cValue.GetMetadata();
    SqlTypeMetadata* sqlMeta = in_target.GetMetadata();
    out_effectiveCType = cMeta->GetCType();
    quarn_int32 length = 0;
    if (cMeta->IsCharacterOrBinaryType())
    {
        length = GetLengthOfSourceData(in_octetLength, in_set, in_parameter);
    }
    else if (SQL_C_DEFAULT == out_effectiveCType)
    {
        // The default C type follows from the column's type. Later steps must use this effective
        // type, because the metadata still says SQL_C_DEFAULT.
        out_effectiveCType = TypeConversionInfo::GetODBCTypeForTDWType(
            TypeConversionInfo::GetCDefaultType(sqlMeta->GetTDWType()));
        if (sqlMeta->IsCharacterOrBinaryType() || (SQL_C_CHAR == out_effectiveCType) ||
            (SQL_C_WCHAR == out_effectiveCType))
        {
            length = GetLengthOfSourceData(in_octetLength, in_set, in_parameter);
        }
        else
        {
            length = static_cast<quarn_int32>(in_target.GetLength());
            if (sqlMeta->IsIntervalType())
            {
                // Only what the application left at its default is filled in from the column. It
                // is written into the value's own metadata, since Convert passes that same value
                // on to the converter.
                if (cMeta->IsDefaultLength())
                {
                    cMeta->SetLengthOrIntervalPrecision(sqlMeta->GetLengthOrIntervalPrecision());
                }
                if (cMeta->IsDefaultPrecision())
                {
                    cMeta->SetPrecision(sqlMeta->GetPrecision());
                    cMeta->SetScale(sqlMeta->GetScale());
                }
            }
        }
    }
    else
    {
        length = static_cast<quarn_int32>(cMeta->IsFixedLength() ? cMeta->GetValueSize() : cMeta->GetOctetLength());
    }

    // Resolved only here, because how the end is found depends on the effective type.
    if (SQL_NTS == length)
    {
        const void* data = io_cValue.GetBufferAtOffset();
        if ((SQL_C_CHAR == out_effectiveCType) || (SQL_C_WCHAR == out_effectiveCType))
        {
            length = EncodingInfo::GetNullTerminatedStringLength(data, cMeta->GetEncoding());
        }
        else if (SQL_C_BINARY == out_effectiveCType)
        {
            // Binary data given with SQL_NTS ends at its first zero byte, so a value containing
            // zeros needs an explicit length.
            length = static_cast<quarn_int32>(std::strlen(static_cast<const char*>(data)));
        }
        else
        {
            // For the remaining types a terminator has no meaning, so the length cannot be found.
            QUARN_THROW(ODBCInternalException(u"DataConvError"));
        }
    }
    return length;
}

// Sizes character and binary targets in bytes and leaves others alone. The result is what the
// source can need, limited by the column if it declares a size. A column of 4000 with 10 binary
// bytes gets 10; a column of 5 with 8 bytes gets 5, and the overrun is left for the conversion to
// report.
void ParamValueConverter::AllocateTargetBuffer(const SqlCData& in_cValue, quarn_int16 in_effectiveCType,
                                               SqlData& io_target, quarn_uint32 in_length)
{
    const SqlTypeMetadata* sqlMeta = io_target.GetMetadata();
    if (!sqlMeta->IsCharacterOrBinaryType())
    {
        return;
    }
    const SqlCTypeMetadata* cMeta = in_cValue.GetMetadata();
    const EncodingType cEncoding = cMeta->GetEncoding();
    const EncodingType sqlEncoding = sqlMeta->GetEncoding();
    const bool cIsCharacter = (SQL_C_CHAR == in_effectiveCType) || (SQL_C_WCHAR == in_effectiveCType);
    const quarn_uint32 columnSize = sqlMeta->GetLengthOrIntervalPrecision();
    quarn_uint32 capacity = 0;
    // Without a declared size there is no limit to apply, so the source alone decides.
    if (0 == columnSize)
    {
        if (cIsCharacter)
        {
            // Text for a binary column is read as hexadecimal, two digits per byte. Four digits in
            // UTF-16 take 8 bytes, and 8 / (2 * 2) gives 2 bytes.
            capacity = sqlMeta->IsBinaryType() ? in_length / (2 * CodeUnitWidth(cEncoding))
                                               : EncodingInfo::GetMaxConvertedLength(in_length, cEncoding, sqlEncoding);
        }
        else
        {
            capacity = in_length;
        }
    }
    else
    {
        quarn_uint32 room = columnSize;
        if (sqlMeta->IsWideCharacterType())
        {
            // The size of a wide column counts code units, so it is turned into bytes. The product
            // is taken in 64 bits and capped: 0x80000000 units of 2 bytes would wrap to 0 in 32
            // bits.
            const quarn_uint64 wide = static_cast<quarn_uint64>(columnSize) * CodeUnitWidth(sqlEncoding);
            room = static_cast<quarn_uint32>(std::min<quarn_uint64>(wide, UINT32_MAX));
        }
        if (SQL_C_BINARY == in_effectiveCType)
        {
            capacity = std::min(room, in_length);
        }
        else if (!cIsCharacter)
        {
            // The byte length of a number says nothing about the length of its text: a 4-byte
            // integer can need 11 characters. The whole column is therefore made available.
            capacity = room;
        }
        else if (sqlMeta->IsBinaryType())
        {
            // Two hexadecimal digits per byte.
            capacity = std::min(room, in_length / (2 * CodeUnitWidth(cEncoding)));
        }
        else
        {
            // Text may grow when its encoding changes, so the longest possible result is assumed,
            // up to the column's room.
            capacity = std::min(room, EncodingInfo::GetMaxConvertedLength(in_length, cEncoding, sqlEncoding));
        }
    }
    io_target.SetLength(capacity);
}

// Returns false only for a data-at-execution value, which the caller must get elsewhere. True
// means the parameter is settled: null, default or converted. io_isDefault is set but never
// cleared here, so the caller must pass it in as false.
bool ParamValueConverter::Convert(const SQLLEN* in_octetLength, const SQLLEN* in_indicator, SqlCData& io_cValue,
                                  quarn_uint32 in_set, quarn_uint16 in_parameter, SqlData& io_target,
                                  bool& io_isDefault)
{
    // Tested before data-at-execution, so that a default is never taken for a value still to come.
    const bool isDefault = (nullptr != in_octetLength) && (SQL_DEFAULT_PARAM == *in_octetLength);
    const bool atExec = !isDefault && (nullptr != in_octetLength) && IsDataAtExecution(*in_octetLength);
    const bool hasData = (nullptr != io_cValue.GetDataPointer());

    // A null value is told by the indicator alone; without an indicator a
    // missing buffer is an application error.
    const bool isNull = (nullptr != in_indicator) &&
                        ((SQL_NULL_DATA == *in_indicator) || (!hasData && !isDefault && !atExec));
    quarn_int16 effectiveCType = io_cValue.GetMetadata()->GetCType();
    if (isNull)
    {
        // A null skips the length, the text check and the buffer, but still goes through the
        // converter below, so its types are matched like those of a value.
        io_cValue.SetNull(true);
        io_cValue.SetDataLength(0);
    }
    else
    {
        io_cValue.SetNull(false);
        if (isDefault)
        {
            // Returns before a converter is made or the target is written, so the target holds
            // nothing to use.
            io_isDefault = true;
            return true;
        }
        if (atExec)
        {
            return false;
        }
        // Reached only without an indicator: with one, a missing buffer has already counted as a
        // null.
        if (!hasData)
        {
            ThrowInvalidUseOfNullPointerException(in_set, in_parameter);
        }
        const quarn_int32 length =
            GetSourceTypeAndLength(in_octetLength, io_cValue, in_set, in_parameter, io_target, effectiveCType);
        io_cValue.SetDataLength(length);
        // Checked only when text goes to a character column. Text meant for a number or for binary
        // is left to the conversion to judge.
        if (((SQL_C_CHAR == effectiveCType) || (SQL_C_WCHAR == effectiveCType)) &&
            io_target.GetMetadata()->IsAnyCharacterType())
        {
            // Text that is not well formed would reach Cassandra as bytes it
            // refuses, or as characters the application never wrote.
            WellFormedText check(io_cValue.GetMetadata()->GetEncoding());
            if (!check.Feed(io_cValue.GetBufferAtOffset(), static_cast<quarn_uint32>(length)) || !check.Finish())
            {
                ThrowTextNotWellFormed(in_set, in_parameter, check);
            }
        }
        AllocateTargetBuffer(io_cValue, effectiveCType, io_target, static_cast<quarn_uint32>(length));
    }

    // The cache grows on demand. Parameter 5 with a cache of 2 makes it 5, the slots between
    // staying empty until used. Numbers start at 1, hence the index one lower.
    if (m_converters.size() < in_parameter)
    {
        m_converters.resize(in_parameter);
    }
    AutoPtr<ICToSqlConverter>& converter = m_converters[in_parameter - 1];
    // Built once from this pair and reused for the later sets, which spares choosing a conversion
    // for each row. It relies on the parameter keeping its types until ResetCache.
    if (converter.IsNull())
    {
        converter = m_factory->CreateNewCToSqlConverter(&io_cValue, &io_target, m_listener);
    }
    AutoPtr<ConversionResult> result = converter->Convert(io_cValue, io_target);
    // No result object means the conversion had nothing to report.
    if (result)
    {
        const SqlTypeMetadata* target = io_target.GetMetadata();
        // These two cases are taken before the general Check so that the error can name the
        // parameter and the limit it broke. They apply only where that limit has a meaning: the
        // length of a character or binary column, the digits of an exact numeric.
        if ((CONV_STRING_RIGHT_TRUNCATION_ERROR == result->GetConversionState()) &&
            target->IsCharacterOrBinaryType())
        {
            ThrowValueTooLong(in_set, in_parameter, target->GetLengthOrIntervalPrecision());
        }
        if ((CONV_NUMERIC_OUT_OF_RANGE == result->GetConversionState()) && target->IsExactNumericType())
        {
            ThrowValueNotHeld(in_set, in_parameter);
        }
        // The remaining outcomes are judged here, with the listener for warnings and the set
        // number as the row.
        result->Check(m_listener, in_parameter, static_cast<quarn_signed_native>(in_set), true);
    }
    return true;
}
