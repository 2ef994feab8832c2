// The pieces of SQLPutData: the kind of each data-at-execution value chosen,
// each piece converted (a character never split across pieces), the
// concatenation rules of character and binary data enforced, and the
// converted pieces pushed to their target.
#include "ODBC/QueryManager/PushedParamConverter.h"

#include <algorithm>
#include <cstring>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// The conversion states: per kind ready, receiving, finished (the single-shot
// kinds have no receiving state).
namespace
{
    // Indexed by kind. Bases 0, 3 and 6 leave room for base + 1 (receiving) and base + 2
    // (finished); 9 and 11 use just base + 1, for a value already sent. HasReceivedData lists the
    // resulting numbers, so both change together.
    constexpr quarn_int32 BASE_STATE[] = {0, 3, 6, 9, 11};

    // Bytes of a value cut by the end of a piece that do not yet form a whole
    // character in the encoding (UTF-8, UTF-16, UTF-32; other encodings are
    // taken piece by piece as they come).
    size_t CompletePrefix(const quarn_uint8* in_data, size_t in_length, EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF8:
            {
                // Look back over at most three continuation bytes for the lead byte.
                size_t back = 0;
                while ((back < 3) && (back < in_length) && TextBoundary::IsUtf8Continuation(in_data[in_length - 1 - back]))
                {
                    ++back;
                }
                // No lead byte was found in the whole input. One or two continuation bytes are
                // held back; three are handed on, since waiting longer could not complete them.
                if (back == in_length)
                {
                    return (back < 3) ? 0 : in_length;
                }
                const quarn_uint8 lead = in_data[in_length - 1 - back];
                // A byte past 0xF7 opens no sequence: the converter refuses it as it comes.
                const size_t needed =
                    (lead >= 0xF8) ? 1 : static_cast<size_t>(TextBoundary::GetUtf8SequenceLength(lead));
                // A lead byte whose sequence is not complete yet waits for the next piece.
                return (back + 1 < needed) ? in_length - back - 1 : in_length;
            }
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
            {
                // Drops an odd last byte, then a lead surrogate whose partner has not come yet.
                // Five bytes give 4, or 2 if the second unit is a lead surrogate.
                size_t whole = in_length & ~static_cast<size_t>(1);
                if (whole >= 2)
                {
                    const quarn_uint8* last = in_data + whole - 2;
                    const quarn_uint16 unit = (ENC_UTF16_LE == in_encoding)
                                                  ? static_cast<quarn_uint16>(last[0] | (last[1] << 8))
                                                  : static_cast<quarn_uint16>((last[0] << 8) | last[1]);
                    if (TextBoundary::IsLeadSurrogate(unit))
                    {
                        whole -= 2;
                    }
                }
                return whole;
            }
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                return in_length & ~static_cast<size_t>(3);
            default:
                return in_length;
        }
    }

    bool IsCharacterCType(quarn_int16 in_cType)
    {
        return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    }
}

// ChooseKind asks this to decide whether US-ASCII text can be copied into the target encoding
// without recoding. The table holds inclusive ranges of EncodingType values and so depends on the
// numbering of that enum.
bool PushedParamConverter::IsAsciiCompatible(EncodingType in_encoding)
{
    const int e = static_cast<int>(in_encoding);
    if ((e < 0) || (e > 140))
    {
        return false;
    }
    static const std::pair<int, int> ranges[] = {{0, 0},   {5, 16},  {20, 20}, {29, 31}, {33, 36},
                                                 {40, 40}, {54, 61}, {68, 70}, {82, 83}, {85, 89},
                                                 {91, 108}, {140, 140}};
    for (const auto& range : ranges)
    {
        if ((e >= range.first) && (e <= range.second))
        {
            return true;
        }
    }
    return false;
}

// The limit is in bytes, as CheckTotal counts them: a column size of 10 with two-byte code units
// gives 20. Types other than character types use a width of 1.
quarn_uint64 PushedParamConverter::GetMaximumSize(const SqlData& in_target)
{
    const SqlTypeMetadata* meta = in_target.GetMetadata();
    const bool isCharacter = meta->IsAnyCharacterType();
    const quarn_uint64 width = isCharacter ? EncodingInfo::GetNumBytesInCodeUnit(meta->GetEncoding()) : 1;
    const quarn_uint64 columnSize = meta->GetLengthOrIntervalPrecision();
    // A column size of 0 sets no practical limit: the result is the largest 64-bit number that is
    // a multiple of the width, such as 2^64 - 2 for width 2.
    if (0 == columnSize)
    {
        const quarn_uint64 all = ~static_cast<quarn_uint64>(0);
        return all - (all % width);
    }
    return columnSize * width;
}

PushedParamConverter::PushedParamConverter(IWarningListener* in_listener, SqlConverterFactory* in_factory,
                                           SqlCTypeMetadataFactory* in_cFactory, const TypeConversionInfo* in_typeInfo,
                                           quarn_uint32 in_chunkLimit)
    : m_listener(in_listener),
      m_factory(in_factory),
      m_cFactory(in_cFactory),
      m_typeInfo((nullptr != in_typeInfo) ? in_typeInfo : &TypeConversionInfo::GetDefaultInstance()),
      m_chunkLimit(in_chunkLimit),
      m_valueConverter(in_listener, in_factory)
{
    // A limit of 0 asks for the driver's setting, and DEFAULT_CHUNK_LIMIT steps in if that is not
    // positive. CopyPiece needs a limit above 0, since a chunk of 0 bytes would never advance its
    // loop.
    if (0 == m_chunkLimit)
    {
        const quarn_int32 driverLimit = DSI::DSIDriverSingleton::GetMaxPushParamDataChunkSize();
        m_chunkLimit = (driverLimit > 0) ? static_cast<quarn_uint32>(driverLimit) : DEFAULT_CHUNK_LIMIT;
    }
}

PushedParamConverter::~PushedParamConverter() = default;

// Moves the converter out of this object. Single-shot values and digit pairs, including a pair
// left for FinishCurrentParameter, are converted through that member, so take it after the last
// value is finished.
ParamValueConverter PushedParamConverter::TakeParamValueConverter()
{
    return std::move(m_valueConverter);
}

// True for the receiving and finished states, that is, for any state other than the base of a
// kind. A null or default value counts as received too.
bool PushedParamConverter::HasReceivedData() const
{
    switch (m_state)
    {
        case 1:
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return true;
        default:
            return false;
    }
}

// Keeps one C value wrapper per parameter and reuses it across pieces and sets. It is rebuilt when
// the metadata pointer differs, as it was made for that metadata. m_parameter must not be 0 here,
// because it is used as a 1-based index.
SqlCData& PushedParamConverter::CValueHolder()
{
    if (m_cValues.size() < m_parameter)
    {
        m_cValues.resize(m_parameter);
    }
    AutoPtr<SqlCData>& holder = m_cValues[m_parameter - 1];
    if (!holder || (holder->GetMetadata() != m_cMetadata))
    {
        holder = MakeAutoPtr<SqlCData>(m_cFactory, m_cMetadata);
    }
    holder->SetOffset(0);
    return *holder;
}

// Raised when a null or default value would be combined with other pieces, in either order.
void PushedParamConverter::ThrowConcat() const
{
    QUARN_THROW(ErrorException(DIAG_NULL_CONCAT, ODBC_ERROR, u"SendConcatDataForDefaultOrNullParam",
                               static_cast<quarn_signed_native>(m_set), m_parameter));
}

// Raised for a second piece of a single-shot kind, whose value must arrive whole in one call.
void PushedParamConverter::ThrowPieces() const
{
    QUARN_THROW(ErrorException(DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES, ODBC_ERROR, u"SendNonCharBinaryConcatData",
                               static_cast<quarn_signed_native>(m_set), m_parameter));
}

// The check keeps its state between calls, so a character cut by a piece or chunk boundary is no
// error here; FinishCurrentParameter finds out whether the text ended inside one.
void PushedParamConverter::CheckText(const quarn_uint8* in_data, quarn_uint64 in_length)
{
    if (m_checkText && !m_textCheck.Feed(in_data, in_length))
    {
        ParamValueConverter::ThrowTextNotWellFormed(m_set, m_parameter, m_textCheck);
    }
}

// Clears what belongs to one value and goes back to the ready state of the kind. The kind, the
// maximum and the stream converter are kept.
void PushedParamConverter::ResetForNewValue()
{
    m_total = 0;
    m_carry.clear();
    m_textCheck.Reset(m_cEncoding);
    if (KIND_NONE != m_kind)
    {
        m_state = BASE_STATE[m_kind];
    }
}

// To be called after the last piece of a value and before the next OnNewPushedParam, which asserts
// that no carried bytes remain.
void PushedParamConverter::FinishCurrentParameter(IPushTarget& io_target)
{
    if (m_checkText && !m_textCheck.Finish())
    {
        // The text ends inside a character.
        m_carry.clear();
        ParamValueConverter::ThrowTextNotWellFormed(m_set, m_parameter, m_textCheck);
    }
    if (!m_carry.empty())
    {
        // The value ended inside a character or a digit pair: it is
        // converted as it stands and the conversion reports it.
        std::vector<quarn_uint8> rest;
        // The carry is emptied before the conversion, so it is empty even if the conversion
        // throws.
        rest.swap(m_carry);
        if (KIND_RECODE == m_kind)
        {
            RecodeAndPush(rest.data(), rest.size(), io_target);
        }
        else if (KIND_TO_BINARY == m_kind)
        {
            ConvertToBinaryAndPush(rest.data(), rest.size(), io_target);
        }
    }
}

// Prepares for the pieces of one value. The target and the C metadata are kept as plain pointers,
// so both must outlive the PutData and FinishCurrentParameter calls for this value.
void PushedParamConverter::OnNewPushedParam(quarn_uint32 in_set, quarn_uint16 in_parameter,
                                            SqlCTypeMetadata* in_cMetadata, SqlData& in_target, bool in_skip)
{
    QUARN_ASSERT((0 != in_parameter) && (nullptr != in_cMetadata));
    // Kind, encodings and maximum are not worked out again on this path, so the metadata of the
    // next set has to agree with that of the first in these respects.
    if ((0 != m_parameter) && (in_parameter == m_parameter))
    {
        // The same parameter in its next set: the kind stays.
        QUARN_ASSERT(m_carry.empty());
        ResetForNewValue();
        m_set = in_set;
        m_skip = in_skip;
        m_target = &in_target;
        m_cMetadata = in_cMetadata;
        return;
    }
    QUARN_ASSERT(m_carry.empty());
    m_kind = KIND_NONE;
    m_streamConverter = nullptr;
    m_set = in_set;
    m_parameter = in_parameter;
    m_skip = in_skip;
    m_cMetadata = in_cMetadata;
    m_target = &in_target;
    m_total = 0;
    // ChooseKind reads m_target and m_cMetadata and needs both set. The base state can be looked
    // up only once the kind is known.
    ChooseKind();
    m_maximum = GetMaximumSize(in_target);
    m_state = BASE_STATE[m_kind];
}

// Picks the kind from the C and SQL types, and with it whether the value may come in pieces. It
// also sets the text check, the encoding used to measure null-terminated input and, for recoding,
// the stream converter.
void PushedParamConverter::ChooseKind()
{
    const SqlTypeMetadata* sqlMeta = m_target->GetMetadata();
    const quarn_int16 cType = m_cMetadata->GetCType();
    const bool sqlCharacter = sqlMeta->IsAnyCharacterType();
    const bool sqlBinary = sqlMeta->IsBinaryType();
    // SQL_C_DEFAULT counts as text if the column is a character column.
    const bool characterSource = IsCharacterCType(cType) || ((SQL_C_DEFAULT == cType) && sqlCharacter);
    const EncodingType targetEncoding = sqlMeta->GetEncoding();
    m_cEncoding = m_cMetadata->GetEncoding();
    // Only text going into a character column is checked for being well formed; binary data sent
    // to such a column is copied unchecked.
    m_checkText = characterSource && sqlCharacter && (SQL_C_BINARY != cType);
    m_textCheck.Reset(m_cEncoding);

    if ((SQL_C_BINARY == cType) && (sqlBinary || sqlCharacter))
    {
        m_kind = KIND_COPY;
    }
    else if (characterSource && sqlCharacter)
    {
        // Bytes can be copied if both encodings are equal, or if the source is US-ASCII and the
        // target represents ASCII by the same bytes. Other pairs go through a stream converter.
        const bool sameBytes = (targetEncoding == m_cEncoding) ||
                               ((ENC_US_ASCII == m_cEncoding) && IsAsciiCompatible(targetEncoding));
        m_kind = sameBytes ? KIND_COPY : KIND_RECODE;
    }
    else if (characterSource && sqlBinary)
    {
        // Text for a binary column is read as pairs of hexadecimal digits, two characters to a
        // byte.
        m_kind = KIND_TO_BINARY;
    }
    else if (sqlBinary || sqlCharacter)
    {
        // Other C types, a number for instance, are converted in one go. This kind differs from
        // KIND_SINGLE in that SinglePiece compares the result with the maximum size.
        m_kind = KIND_SINGLE_TO_CHAR_OR_BINARY;
    }
    else
    {
        m_kind = KIND_SINGLE;
    }

    // Text and binary data move into text and binary columns without a
    // converter; the other kinds need one for the pair.
    if ((KIND_COPY != m_kind) && (KIND_RECODE != m_kind))
    {
        TDWType cId = m_typeInfo->GetTDWTypeForCType(cType);
        if (SQL_C_DEFAULT == cType)
        {
            // SQL_C_DEFAULT names no type itself, so the C type is derived from the type of the
            // column.
            cId = TypeConversionInfo::GetCDefaultType(sqlMeta->GetTDWType());
        }
        // A custom conversion for the pair is enough; otherwise the C type must be known and a
        // standard converter must exist. Without a factory nothing is convertible.
        const bool convertible =
            (nullptr != m_factory) &&
            (m_factory->IsCustomCToSqlPair(m_cMetadata, sqlMeta) ||
             ((TDW_SQL_NOTYPE != cId) && (nullptr != m_factory->GetCToSqlCreator(cId, sqlMeta->GetTDWType()))));
        if (!convertible)
        {
            const quarn_uint16 parameter = m_parameter;
            // Forgetting the parameter makes PutData refuse pieces, and a later call for the same
            // parameter chooses the kind afresh rather than taking the next-set shortcut. The
            // number is saved first for the error.
            m_parameter = 0;
            QUARN_THROW(ErrorException(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, ODBC_ERROR, u"DataConvNotSupported",
                                       static_cast<quarn_signed_native>(m_set), parameter));
        }
    }

    if ((SQL_C_BINARY == cType) || ((SQL_C_DEFAULT == cType) && sqlBinary))
    {
        // This makes StreamedPieceStart use strlen for SQL_NTS, so binary data ends at the first
        // zero byte.
        m_measure = ENC_US_ASCII;
    }
    else
    {
        m_measure = (KIND_COPY == m_kind) ? targetEncoding : m_cEncoding;
    }
    if (KIND_RECODE == m_kind)
    {
        // Converters are cached per pair of encodings and owned by the map; m_streamConverter
        // merely borrows one. A cached converter may have served another parameter, hence the
        // reset.
        auto& cached = m_streamConverters[{m_cEncoding, targetEncoding}];
        if (cached.IsNull())
        {
            cached = Platform::GetPlatform()->GetStreamConverterFactory()->CreateStreamConverter(m_cEncoding,
                                                                                                 targetEncoding, false);
        }
        m_streamConverter = cached.Get();
        m_streamConverter->Reset();
    }
}

// For a skipped set just the push is left out: conversion, checks and state changes still take
// place, so errors are raised as usual. A null in_value stands for the default value.
void PushedParamConverter::PushValue(IPushTarget& io_target, SqlData* in_value)
{
    if (!m_skip)
    {
        io_target.Push(m_set, m_parameter, in_value);
    }
}

// Adds up the bytes of the value over all its pieces, counted in the target's form.
void PushedParamConverter::CheckTotal(quarn_uint64 in_bytes)
{
    // Subtracting keeps the test free of overflow, as m_total stays at or below m_maximum. With a
    // maximum of 20 and 16 bytes so far, 4 more pass and 6 throw.
    if (in_bytes > m_maximum - m_total)
    {
        ParamValueConverter::ThrowValueTooLong(m_set, m_parameter,
                                               m_target->GetMetadata()->GetLengthOrIntervalPrecision());
    }
    m_total += in_bytes;
}

// Handles the null cases and turns io_length into a real byte count. False means that the value is
// null and has already been pushed, so the caller must not process the piece further.
bool PushedParamConverter::StreamedPieceStart(const void* in_data, SQLLEN& io_length, EncodingType in_measure,
                                              IPushTarget& io_target)
{
    if (SQL_NULL_DATA == io_length)
    {
        m_target->SetNull(true);
        PushValue(io_target, m_target);
        return false;
    }
    // This comes before the SQL_NTS branch, so the length functions are not given a null pointer.
    // A null pointer with length 0 means a null value; with any other length that gets here it is
    // an error.
    if (nullptr == in_data)
    {
        if (0 == io_length)
        {
            m_target->SetNull(true);
            PushValue(io_target, m_target);
            return false;
        }
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(m_set, m_parameter);
    }
    if (SQL_NTS == io_length)
    {
        io_length = (ENC_US_ASCII == in_measure) ? static_cast<SQLLEN>(std::strlen(static_cast<const char*>(in_data)))
                                                 : EncodingInfo::GetNullTerminatedStringLength(in_data, in_measure);
    }
    else if (io_length < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen",
                                   static_cast<quarn_signed_native>(m_set), m_parameter));
    }
    m_target->SetNull(false);
    return true;
}

// Takes one piece through the state machine. The state moves on after the piece was handled, so a
// piece that throws leaves the state as it was.
void PushedParamConverter::PutData(const void* in_data, SQLLEN in_length, IPushTarget& io_target)
{
    if (KIND_NONE == m_kind || (0 == m_parameter))
    {
        QUARN_THROW(ODBCInternalException(u"FuncSeqErr"));
    }
    const quarn_int32 base = BASE_STATE[m_kind];
    const bool streamed = (KIND_COPY == m_kind) || (KIND_TO_BINARY == m_kind) || (KIND_RECODE == m_kind);
    if (!streamed)
    {
        if (m_state != base)
        {
            ThrowPieces();
        }
        if (SQL_DEFAULT_PARAM == in_length)
        {
            PushValue(io_target, nullptr);
        }
        else
        {
            SinglePiece(in_data, in_length, io_target);
        }
        m_state = base + 1;
        return;
    }

    if (m_state == base)
    {
        if (SQL_DEFAULT_PARAM == in_length)
        {
            PushValue(io_target, nullptr);
            // A default or null value is complete at once: it goes straight to finished, where any
            // further piece ends in ThrowConcat.
            m_state = base + 2;
            return;
        }
        if (!StreamedPieceStart(in_data, in_length, m_measure, io_target))
        {
            m_state = base + 2;
            return;
        }
    }
    else if (m_state == base + 1)
    {
        if ((SQL_DEFAULT_PARAM == in_length) || (SQL_NULL_DATA == in_length) || (nullptr == in_data))
        {
            ThrowConcat();
        }
        // The result can be ignored: the cases that return false need SQL_NULL_DATA or a null
        // pointer, and both were refused above. The call is made to resolve SQL_NTS and reject
        // negative lengths.
        StreamedPieceStart(in_data, in_length, m_measure, io_target);
    }
    else
    {
        ThrowConcat();
    }

    const auto* data = static_cast<const quarn_uint8*>(in_data);
    const quarn_uint64 length = static_cast<quarn_uint64>(in_length);
    const bool first = (m_state == base);
    switch (m_kind)
    {
        case KIND_COPY:
            // CopyPiece does not enter its loop for length 0, so the empty value is pushed here.
            // Later empty pieces add nothing and push nothing.
            if ((0 == length) && first)
            {
                // An empty value still reaches the data store as a value.
                m_target->SetLength(0);
                PushValue(io_target, m_target);
            }
            CopyPiece(data, length, io_target);
            break;
        case KIND_TO_BINARY:
            ToBinaryPiece(data, length, io_target);
            break;
        case KIND_RECODE:
            if ((0 == length) && first)
            {
                m_target->SetLength(0);
                PushValue(io_target, m_target);
            }
            // The whole piece is checked before recoding starts, so text that is not well formed
            // is reported before anything from this piece is pushed.
            CheckText(data, length);
            RecodePiece(data, length, io_target);
            break;
        default:
            QUARN_INVALID_ENUM(m_kind);
    }
    m_state = base + 1;
}

// Sends the bytes unchanged in chunks: 10 bytes with a limit of 4 go out as 4, 4 and 2. A chunk
// may end inside a character. Each chunk passes the size and text checks before it is pushed, so
// earlier chunks may already have gone out when a later one fails.
void PushedParamConverter::CopyPiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target)
{
    quarn_uint64 offset = 0;
    while (offset < in_length)
    {
        const quarn_uint32 chunk = static_cast<quarn_uint32>(std::min<quarn_uint64>(in_length - offset, m_chunkLimit));
        CheckTotal(chunk);
        CheckText(in_data + offset, chunk);
        m_target->SetLength(chunk);
        std::memcpy(m_target->GetBuffer(), in_data + offset, chunk);
        PushValue(io_target, m_target);
        offset += chunk;
    }
}

// Callers pass whole digit pairs, except for the leftover from FinishCurrentParameter.
void PushedParamConverter::ConvertToBinaryAndPush(const quarn_uint8* in_data, quarn_uint64 in_length,
                                                  IPushTarget& io_target)
{
    SqlCData& holder = CValueHolder();
    // The wrapper points at the given bytes without copying them, so they must stay valid until
    // Convert returns.
    holder.SetDataPointer(const_cast<quarn_uint8*>(in_data));
    const SQLLEN length = static_cast<SQLLEN>(in_length);
    bool isDefault = false;
    m_valueConverter.Convert(&length, &length, holder, m_set, m_parameter, *m_target, isDefault);
    if (!m_target->IsNull())
    {
        // Counts converted bytes, not digits: the text A1B2 adds 2.
        CheckTotal(m_target->GetLength());
    }
    PushValue(io_target, m_target);
}

// Converts complete digit pairs and carries a cut one over. In a single-byte encoding, A1B
// converts A1 and keeps B; a following 2C3 completes B2 and then converts C3.
void PushedParamConverter::ToBinaryPiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target)
{
    // A digit pair is two characters of the C encoding.
    const size_t unit = 2 * static_cast<size_t>(EncodingInfo::GetNumBytesInCodeUnit(m_cEncoding));
    const quarn_uint8* data = in_data;
    quarn_uint64 length = in_length;
    if (!m_carry.empty())
    {
        // The carry is shorter than one unit here, since it is the remainder of a division by unit
        // or was returned still incomplete, so the subtraction stays positive.
        const size_t take = std::min<quarn_uint64>(unit - m_carry.size(), length);
        m_carry.insert(m_carry.end(), data, data + take);
        data += take;
        length -= take;
        if (m_carry.size() < unit)
        {
            return;
        }
        std::vector<quarn_uint8> pair;
        pair.swap(m_carry);
        ConvertToBinaryAndPush(pair.data(), pair.size(), io_target);
    }
    const quarn_uint64 whole = length - (length % unit);
    // Rounds the chunk limit down to whole pairs, but to no less than one: with a unit of 4, a
    // limit of 10 gives 8 and a limit of 3 gives 4. A result of 0 would keep the loop below from
    // advancing.
    const quarn_uint64 perChunk = std::max<quarn_uint64>(unit, (m_chunkLimit / unit) * unit);
    for (quarn_uint64 offset = 0; offset < whole; offset += perChunk)
    {
        ConvertToBinaryAndPush(data + offset, std::min(perChunk, whole - offset), io_target);
    }
    m_carry.assign(data + whole, data + length);
}

// Recodes the bytes and pushes the output in chunks. The converter is reset on each call and keeps
// nothing from the previous one, which is why RecodePiece passes only complete characters.
void PushedParamConverter::RecodeAndPush(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target)
{
    if (0 == in_length)
    {
        return;
    }
    const EncodingType targetEncoding = m_target->GetMetadata()->GetEncoding();
    const quarn_uint64 needed = EncodingInfo::GetMaxConvertedLength(
        static_cast<quarn_uint32>(std::min<quarn_uint64>(in_length + 1, UINT32_MAX)), m_cEncoding, targetEncoding);
    // Room for the longest character, so every round makes progress.
    const quarn_uint32 capacity = static_cast<quarn_uint32>(std::max<quarn_uint64>(std::min<quarn_uint64>(needed, m_chunkLimit), 16));
    m_streamConverter->Reset();
    quarn_uint64 offset = 0;
    while (offset < in_length)
    {
        const quarn_uint32 part = static_cast<quarn_uint32>(std::min<quarn_uint64>(in_length - offset, INT32_MAX));
        m_streamConverter->SetSource(in_data + offset, static_cast<quarn_int32>(part));
        offset += part;
        do
        {
            // Set again in every round, because the previous round shrank the target to the bytes
            // written.
            m_target->SetLength(capacity);
            m_streamConverter->SetTarget(m_target->GetBuffer(), static_cast<quarn_int32>(capacity));
            const quarn_int32 written = m_streamConverter->Convert(true);
            if (written <= 0)
            {
                // No output while input remains would repeat forever, so it is an error. No output
                // and no input left just ends this part.
                if (m_streamConverter->HasDataToConvert())
                {
                    QUARN_THROW(ODBCInternalException(u"FlushFailed"));
                }
                break;
            }
            CheckTotal(static_cast<quarn_uint64>(written));
            m_target->SetLength(static_cast<quarn_uint32>(written));
            PushValue(io_target, m_target);
        } while (m_streamConverter->HasDataToConvert());
    }
}

// Joins the carry with the new piece, recodes what is complete and carries the rest.
void PushedParamConverter::RecodePiece(const quarn_uint8* in_data, quarn_uint64 in_length, IPushTarget& io_target)
{
    const quarn_uint8* data = in_data;
    quarn_uint64 length = in_length;
    if (!m_carry.empty())
    {
        // Complete the character the last piece cut with this piece's first bytes.
        std::vector<quarn_uint8> joined(m_carry);
        // A cut character leaves at most three bytes in the carry, so four more are enough to
        // complete it.
        const size_t take = std::min<quarn_uint64>(4, length);
        joined.insert(joined.end(), data, data + take);
        const size_t complete = CompletePrefix(joined.data(), joined.size(), m_cEncoding);
        // This happens only when the piece had fewer than four bytes, so joined holds all of it
        // and nothing is lost by returning.
        if (complete <= m_carry.size())
        {
            m_carry.swap(joined);
            return;
        }
        // Bytes of this piece already consumed through joined. With E2 82 carried and a piece AC
        // 41 42 43 44, joined takes four bytes and complete is 6, so used is 4 and only 44
        // remains.
        const size_t used = complete - m_carry.size();
        m_carry.clear();
        RecodeAndPush(joined.data(), complete, io_target);
        data += used;
        length -= used;
    }
    const size_t complete = CompletePrefix(data, static_cast<size_t>(length), m_cEncoding);
    RecodeAndPush(data, complete, io_target);
    // Replaces the carry, which becomes empty if the piece ended on a character boundary.
    m_carry.assign(data + complete, data + length);
}

// Converts a whole value in one call. PutData has already dealt with SQL_DEFAULT_PARAM, so the
// negative lengths accepted here are SQL_NULL_DATA and SQL_NTS.
void PushedParamConverter::SinglePiece(const void* in_data, SQLLEN in_length, IPushTarget& io_target)
{
    if ((in_length < 0) && (SQL_NULL_DATA != in_length) && (SQL_NTS != in_length))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen",
                                   static_cast<quarn_signed_native>(m_set), m_parameter));
    }
    if ((nullptr == in_data) && (SQL_NULL_DATA != in_length) && (0 != in_length))
    {
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(m_set, m_parameter);
    }
    SqlCData& holder = CValueHolder();
    holder.SetDataPointer(const_cast<void*>(in_data));
    // A null pointer with length 0 is a null value, as for the streamed kinds.
    const SQLLEN length = (nullptr == in_data) ? SQL_NULL_DATA : in_length;
    bool isDefault = false;
    m_valueConverter.Convert(&length, &length, holder, m_set, m_parameter, *m_target, isDefault);
    // The size is known only after conversion. For a column size of 5 with two-byte code units the
    // maximum is 10, so the number 123456 as text takes 12 bytes and is refused before the push.
    if ((KIND_SINGLE_TO_CHAR_OR_BINARY == m_kind) && !m_target->IsNull() && (m_target->GetLength() > m_maximum))
    {
        QUARN_THROW(ErrorException(DIAG_STR_RIGHT_TRUNC_ERR, SUPPORT_ERROR, u"StrRightTruncErr",
                                   static_cast<quarn_signed_native>(m_set), m_parameter));
    }
    PushValue(io_target, m_target);
}
