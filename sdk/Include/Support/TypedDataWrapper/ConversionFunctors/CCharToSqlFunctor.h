// The routines of application text (C CHAR, C WCHAR) into the six character
// SQL types: an unchanged copy when the two encodings agree, a transcoding
// when they differ. Both keep the target within a byte limit worked out from
// the column size (column size x the most bytes of one code point of the
// column's encoding; 0 means no limit) and refuse text over it with
// StrRightTruncErr (22001), storing nothing. Text of more characters than
// the column size is refused the same way, whatever its bytes.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlCTypeMetadata;
    class SqlTypeMetadata;

    namespace CToSqlDetail
    {
        /// The byte limit of a text column: column size x the most bytes of
        /// one code point of its encoding, saturated at 2^32 - 1; 0 for a
        /// column size of 0 (no limit).
        quarn_uint32 GetTextByteLimit(const SqlTypeMetadata& in_target);

        /// The code points of in_length bytes of text into out_count; false
        /// when the encoding is a multi-byte one other than UTF-8, UTF-16 and
        /// UTF-32, whose characters the bytes alone do not tell.
        bool CountCodePoints(const void* in_text, quarn_uint32 in_length, EncodingType in_encoding,
                             quarn_uint64& out_count);

        /// Whether text in that encoding holds more characters than the
        /// column size (0: no limit); false when they cannot be counted.
        bool IsOverColumnSize(const void* in_text, quarn_uint32 in_length, EncodingType in_encoding,
                              quarn_uint32 in_columnSize);
    }

    /// An unchanged copy of the source bytes within a byte limit (0: no
    /// limit); a value over the limit is StrRightTruncErr and nothing is
    /// copied. Text whose encoding is the column's and C BINARY into
    /// character and binary columns copy so.
    class CToSqlByteCopyFunctor
    {
    public:
        /// in_size is the size of the first value, as the description has it.
        CToSqlByteCopyFunctor(quarn_uint32 in_byteLimit, quarn_uint32 in_size);

        /// The maximum target size for a value of in_size bytes: in_size, cut
        /// to the byte limit when there is one. NumberCastError for a size of
        /// 2^31 or more under a limit.
        void UpdateMaxTargetSize(quarn_uint32 in_size);

        quarn_uint32 GetTargetSize(quarn_int32 in_sourceLength)
        {
            UpdateMaxTargetSize(static_cast<quarn_uint32>(in_sourceLength));
            return m_maxTargetSize;
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const;

    private:
        quarn_uint32 m_byteLimit;
        quarn_uint32 m_maxTargetSize = 0;
    };

    /// The copy of text whose encoding is the column's; W, the code-unit
    /// width (1, 2 or 4), only names the instance.
    template <int W>
    class CToSqlIdentEncodingFunctor : public CToSqlByteCopyFunctor
    {
    public:
        CToSqlIdentEncodingFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                                   IConversionSettings* in_settings);

        /// The byte copy, after the count of characters against the column
        /// size.
        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const;

    private:
        EncodingType m_encoding;
        quarn_uint32 m_columnSize;
    };

    /// The transcoding of text from the application's encoding into the
    /// column's, through one stream converter made at the first value and
    /// kept for the converter's life.
    class CToSqlDiffEncodingFunctor
    {
    public:
        CToSqlDiffEncodingFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                                  IConversionSettings* in_settings);

        /// The bound of the converted text of a value of that many bytes, cut
        /// to the byte limit when there is one; also kept as the capacity.
        quarn_uint32 GetTargetSize(quarn_int32 in_sourceLength);

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener);

        const IWideStreamConverter* GetCachedConverter() const { return m_cachedConverter.Get(); }

    private:
        quarn_uint32 m_byteLimit;
        quarn_uint32 m_columnSize;
        EncodingType m_sourceEncoding;
        EncodingType m_targetEncoding;
        quarn_uint32 m_maxTargetSize = 0;
        AutoPtr<IWideStreamConverter> m_cachedConverter;
    };

    /// The one creator of the twelve pairs of C CHAR and C WCHAR with the
    /// character SQL types: the copy of the encoding's width, or the
    /// transcoding. Reads no conversion settings.
    AutoPtr<ICToSqlConverter>& CreateCharToCharCToSqlConverter(AutoPtr<ICToSqlConverter>& out_converter,
                                                               SqlCTypeMetadata* in_source,
                                                               SqlTypeMetadata* in_target,
                                                               IConversionSettings* in_settings);
}
}
