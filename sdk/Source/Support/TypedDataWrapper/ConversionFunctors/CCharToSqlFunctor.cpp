// The copy and the transcoding of application text into character columns,
// and the shared creator of the twelve text pairs.
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/TypedDataWrapper/Conversions/QrvCToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    // Moves application text into character columns under two limits: a byte limit, formed here
    // from the column size and the widest code point, and the column size itself in code points.
    // CreateCharToCharCToSqlConverter picks the route: equal encodings are copied, different ones
    // are converted. Both routes use m_maxTargetSize as the capacity of the target, so it must be
    // brought up to date before a call with a larger source. Text with too many code points is
    // refused with a right truncation error, not cut, and a column size of 0 switches that check
    // off.
    quarn_uint32 CToSqlDetail::GetTextByteLimit(const SqlTypeMetadata& in_target)
    {
        const quarn_uint64 limit = static_cast<quarn_uint64>(in_target.GetLengthOrIntervalPrecision()) *
                                   EncodingInfo::GetMaxBytesPerCodePoint(in_target.GetEncoding());
        return static_cast<quarn_uint32>(std::min<quarn_uint64>(limit, std::numeric_limits<quarn_uint32>::max()));
    }

    // Returns false, with out_count at 0, for a multi-byte encoding it has no rule for, so callers
    // must test the result before using the count. The text is not validated; malformed input is
    // counted by the same rules.
    bool CToSqlDetail::CountCodePoints(const void* in_text, quarn_uint32 in_length, EncodingType in_encoding,
                                       quarn_uint64& out_count)
    {
        const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_text);
        out_count = 0;
        switch (in_encoding)
        {
            case ENC_UTF8:
                // Every byte but a continuation byte starts a code point.
                for (quarn_uint32 i = 0; i < in_length; ++i)
                {
                    // The bytes 61 C3 A9 count as 2: 61 and C3 each start a code point, while A9
                    // continues one.
                    out_count += TextBoundary::IsUtf8Continuation(bytes[i]) ? 0 : 1;
                }
                return true;
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
            {
                // Every unit but a low surrogate starts a code point.
                const quarn_uint32 high = (ENC_UTF16_LE == in_encoding) ? 1 : 0;
                // A unit needs both its bytes, so with a length of 5 the units at 0 and 2 are read
                // and the last byte is not counted.
                for (quarn_uint32 i = 0; i + 1 < in_length; i += 2)
                {
                    // In little-endian text, 3D D8 00 DE gives the units 0xD83D and 0xDE00. The
                    // second is a low surrogate and adds nothing, so the pair counts as one.
                    const quarn_uint32 unit = (static_cast<quarn_uint32>(bytes[i + high]) << 8) | bytes[i + 1 - high];
                    out_count += TextBoundary::IsTrailSurrogate(unit) ? 0 : 1;
                }
                return true;
            }
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                out_count = in_length / 4;
                return true;
            default:
                // With at most one byte per code point, the byte length is the count.
                if (1 != EncodingInfo::GetMaxBytesPerCodePoint(in_encoding))
                {
                    return false;
                }
                out_count = in_length;
                return true;
        }
    }

    bool CToSqlDetail::IsOverColumnSize(const void* in_text, quarn_uint32 in_length, EncodingType in_encoding,
                                        quarn_uint32 in_columnSize)
    {
        // This shortcut spares most short texts the scan: 10 bytes can never exceed a column size
        // of 10, while 12 bytes must be counted.
        if ((0 == in_columnSize) || (in_length <= in_columnSize))
        {
            // No code point is shorter than one byte.
            return false;
        }
        quarn_uint64 count = 0;
        // Text that cannot be counted is reported as not over the size, which leaves only the byte
        // limit to hold it.
        return CountCodePoints(in_text, in_length, in_encoding, count) && (count > in_columnSize);
    }

    CToSqlByteCopyFunctor::CToSqlByteCopyFunctor(quarn_uint32 in_byteLimit, quarn_uint32 in_size)
        : m_byteLimit(in_byteLimit)
    {
        UpdateMaxTargetSize(in_size);
    }

    void CToSqlByteCopyFunctor::UpdateMaxTargetSize(quarn_uint32 in_size)
    {
        // A byte limit of 0 means no limit, so the size alone is the bound. Otherwise the smaller
        // wins: a limit of 40 gives 40 for a size of 100 and 12 for a size of 12.
        if (0 == m_byteLimit)
        {
            m_maxTargetSize = in_size;
            return;
        }
        const quarn_int32 size = QUARN_NUMERIC_CAST(quarn_int32, in_size);
        m_maxTargetSize = std::min(m_byteLimit, static_cast<quarn_uint32>(size));
    }

    void CToSqlByteCopyFunctor::operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                           quarn_int32* io_targetLength, IConversionListener* in_listener) const
    {
        *io_targetLength = static_cast<quarn_int32>(m_maxTargetSize);
        // Both sides are widened to 64 bits so that a signed length and an unsigned size compare
        // by value. On refusal, io_targetLength keeps the capacity set above.
        if (static_cast<quarn_int64>(in_sourceLength) > static_cast<quarn_int64>(m_maxTargetSize))
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        // memcpy requires valid pointers even for zero bytes, and empty text may come without one.
        if (0 != in_sourceLength)
        {
            std::memcpy(io_target, in_source, static_cast<quarn_size_t>(in_sourceLength));
        }
        *io_targetLength = in_sourceLength;
    }

    template <int W>
    CToSqlIdentEncodingFunctor<W>::CToSqlIdentEncodingFunctor(const SqlCTypeMetadata& in_source,
                                                              const SqlTypeMetadata& in_target,
                                                              IConversionSettings*)
        : CToSqlByteCopyFunctor(CToSqlDetail::GetTextByteLimit(in_target), in_source.GetAvailableSize()),
          m_encoding(in_target.GetEncoding()),
          m_columnSize(in_target.GetLengthOrIntervalPrecision())
    {
    }

    template <int W>
    void CToSqlIdentEncodingFunctor<W>::operator()(const void* in_source, quarn_int32 in_sourceLength,
                                                   void* io_target, quarn_int32* io_targetLength,
                                                   IConversionListener* in_listener) const
    {
        // The byte limit alone would let too much through. If a code point may take 4 bytes, a
        // column size of 10 allows 40 bytes, and 20 ASCII letters would fit; counted as code
        // points they are refused. Here a refusal sets the length to 0, unlike one by the base
        // class.
        if ((0 < in_sourceLength) && CToSqlDetail::IsOverColumnSize(in_source, static_cast<quarn_uint32>(in_sourceLength),
                                                                    m_encoding, m_columnSize))
        {
            *io_targetLength = 0;
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        CToSqlByteCopyFunctor::operator()(in_source, in_sourceLength, io_target, io_targetLength, in_listener);
    }

    // The member bodies live in this source file, so other files can link only against the widths
    // instantiated here.
    template class CToSqlIdentEncodingFunctor<1>;
    template class CToSqlIdentEncodingFunctor<2>;
    template class CToSqlIdentEncodingFunctor<4>;

    CToSqlDiffEncodingFunctor::CToSqlDiffEncodingFunctor(const SqlCTypeMetadata& in_source,
                                                         const SqlTypeMetadata& in_target, IConversionSettings*)
        : m_byteLimit(CToSqlDetail::GetTextByteLimit(in_target)),
          m_columnSize(in_target.GetLengthOrIntervalPrecision()),
          m_sourceEncoding(in_source.GetEncoding()),
          m_targetEncoding(in_target.GetEncoding())
    {
        const quarn_uint32 size = in_source.GetAvailableSize();
        // Called for its effect on m_maxTargetSize; the return value is not needed. The size is
        // capped first because the parameter is signed and a larger value would turn negative.
        GetTargetSize(static_cast<quarn_int32>(std::min<quarn_uint32>(size, std::numeric_limits<quarn_int32>::max())));
    }

    // Takes the worst-case length after conversion and lowers it to the byte limit, if there is
    // one: a bound of 30 with a limit of 20 gives 20. The result is also stored, as operator()
    // uses it as the capacity.
    quarn_uint32 CToSqlDiffEncodingFunctor::GetTargetSize(quarn_int32 in_sourceLength)
    {
        quarn_uint32 bound = EncodingInfo::GetMaxConvertedLength(static_cast<quarn_uint32>(in_sourceLength),
                                                                 m_sourceEncoding, m_targetEncoding);
        if ((0 != m_byteLimit) && (m_byteLimit < bound))
        {
            bound = m_byteLimit;
        }
        // The routine's capacity is a signed 32-bit count.
        m_maxTargetSize = std::min<quarn_uint32>(bound, std::numeric_limits<quarn_int32>::max());
        return m_maxTargetSize;
    }

    // Checks the column size before converting where the source can be counted, so text that is
    // too long costs no conversion; otherwise the check waits for the converted text.
    void CToSqlDiffEncodingFunctor::operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                                               quarn_int32* io_targetLength, IConversionListener* in_listener)
    {
        *io_targetLength = static_cast<quarn_int32>(m_maxTargetSize);
        if (0 == in_sourceLength)
        {
            // Empty text is empty in every encoding; the stream converter
            // would see no room for it.
            *io_targetLength = 0;
            return;
        }
        quarn_uint64 count = 0;
        const bool counted =
            CToSqlDetail::CountCodePoints(in_source, static_cast<quarn_uint32>(in_sourceLength), m_sourceEncoding, count);
        // Code points are compared because the byte length changes with the encoding, so source
        // bytes say little about the fit in the column.
        if (counted && (0 != m_columnSize) && (count > m_columnSize))
        {
            *io_targetLength = 0;
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        quarn_int32 written = 0;
        quarn_int32 total = 0;
        ConversionUtilities::ConvertCharBetweenEncodings(in_source, in_sourceLength, m_sourceEncoding, io_target,
                                                         static_cast<quarn_int32>(m_maxTargetSize), m_targetEncoding,
                                                         written, &total, false, true, m_cachedConverter,
                                                         in_listener);
        *io_targetLength = total;
        // The output is counted only if the source could not be. By now the converted bytes are
        // already in io_target, so the zero length and the posted error are what mark the refusal.
        if (!counted && (0 < total) &&
            CToSqlDetail::IsOverColumnSize(io_target, static_cast<quarn_uint32>(total), m_targetEncoding, m_columnSize))
        {
            *io_targetLength = 0;
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
        }
    }

    AutoPtr<ICToSqlConverter>& CreateCharToCharCToSqlConverter(AutoPtr<ICToSqlConverter>& out_converter,
                                                               SqlCTypeMetadata* in_source,
                                                               SqlTypeMetadata* in_target,
                                                               IConversionSettings* in_settings)
    {
        const EncodingType encoding = in_source->GetEncoding();
        // Byte order is part of the encoding, so little-endian UTF-16 for a big-endian column is
        // converted, not copied, although the unit width is the same.
        if (encoding != in_target->GetEncoding())
        {
            return CreateCToSqlConverter<CToSqlDiffEncodingFunctor>(out_converter, in_source, in_target,
                                                                    in_settings);
        }
        switch (EncodingInfo::GetNumBytesInCodeUnit(encoding))
        {
            case 2:
                return CreateCToSqlConverter<CToSqlIdentEncodingFunctor<2>>(out_converter, in_source, in_target,
                                                                            in_settings);
            case 4:
                return CreateCToSqlConverter<CToSqlIdentEncodingFunctor<4>>(out_converter, in_source, in_target,
                                                                            in_settings);
            // Takes single-byte units and any width not named above.
            default:
                return CreateCToSqlConverter<CToSqlIdentEncodingFunctor<1>>(out_converter, in_source, in_target,
                                                                            in_settings);
        }
    }
}
}
