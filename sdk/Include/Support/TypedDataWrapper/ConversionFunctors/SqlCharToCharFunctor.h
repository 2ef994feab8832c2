// The routines that write character data into C CHAR and C WCHAR buffers:
// the unchanged copy (the bytes already are the target's), the fixed-pair
// transcoders of the tools library for thirty common encoding pairs, and the
// general transcoder over a cached stream converter for every other pair.
//
// All three write the text with one terminator of the target's code-unit
// width, report the byte length of the whole converted text, post
// StrRightTrunc when it does not fit, and cut where TextCut says: a wide
// buffer filled to its last code unit, a narrow one after a whole character
// unless none fits.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "buf.h"
#include "siconv.h"

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        /// Where a cut may fall in text of an encoding.
        enum class CharBoundary : quarn_uint8
        {
            CODE_UNIT,
            UTF8,
            CESU8,
            UTF16_LE,
            UTF16_BE
        };

        CharBoundary GetCharBoundary(EncodingType in_encoding);

        /// The bounded unchanged copy of W-byte code units.
        void CopyTextUnchanged(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                               quarn_int32* io_targetLength, IConversionListener* in_listener,
                               quarn_int32 in_capacity, quarn_int32 in_width, CharBoundary in_boundary);

        /// A fixed-pair transcoding routine of the tools library.
        typedef int (*SiconvRoutine)(buf* io_source, buf* io_target);

        /// The tools transcoder id of an encoding; cp1252 and ibm-5348 are one.
        constexpr int GetSiconvId(EncodingType in_encoding)
        {
            return (ENC_UTF8 == in_encoding)       ? SICONV_UTF8
                   : (ENC_UTF16_LE == in_encoding) ? SICONV_UTF16LE
                   : (ENC_UTF16_BE == in_encoding) ? SICONV_UTF16BE
                   : (ENC_UTF32_LE == in_encoding) ? SICONV_UTF32LE
                   : (ENC_UTF32_BE == in_encoding) ? SICONV_UTF32BE
                   : (ENC_LATIN1 == in_encoding)   ? SICONV_LATIN1
                   : ((ENC_CP1252 == in_encoding) || (ENC_IBM_5348 == in_encoding)) ? SICONV_CP1252
                                                                                     : SICONV_OTHER;
        }

        /// A pointer and a byte count.
        struct TextSpan
        {
            const void* m_data;
            quarn_int32 m_length;
        };

        /// Runs the routine over the source span into the target room: the
        /// target's length becomes the bytes written and the source span the
        /// unread rest. True when the target filled before the source ended.
        bool DoSiconvConvert(SiconvRoutine in_routine, TextSpan& io_source, void* io_target,
                             quarn_int32& io_targetLength);

        /// The whole optimized routine for one pair's transcoder.
        void ConvertWithSiconv(SiconvRoutine in_routine, quarn_int32 in_targetWidth, const void* in_source,
                               quarn_int32 in_sourceLength, void* io_target, quarn_int32* io_targetLength,
                               IConversionListener* in_listener);
    }

    /// Text whose bytes are already the target's, copied by code unit of W
    /// bytes within the capacity; a narrow cut backs off to a character
    /// boundary (TextCut).
    template <quarn_int32 W>
    class CharToCharIdentEncCvtFunctor
    {
    public:
        CharToCharIdentEncCvtFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                     IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target)),
              m_boundary(SqlToCDetail::GetCharBoundary(in_source.GetEncoding()))
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            SqlToCDetail::CopyTextUnchanged(in_source, in_sourceLength, io_target, io_targetLength, in_listener,
                                            SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength), W,
                                            m_boundary);
        }

    private:
        quarn_int32 m_capacity;
        SqlToCDetail::CharBoundary m_boundary;
    };

    /// One of the thirty encoding pairs of the tools transcoder.
    template <EncodingType SourceEnc, EncodingType TargetEnc>
    class OptimizedSqlToCEncodingConverter
    {
    public:
        OptimizedSqlToCEncodingConverter(const SqlTypeMetadata& in_sqlMetadata, const SqlCTypeMetadata& in_cMetadata,
                                         IConversionSettings*)
        {
            QUARN_ASSERT(in_sqlMetadata.GetEncoding() == SourceEnc);
            QUARN_ASSERT(in_cMetadata.GetEncoding() == TargetEnc);
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            constexpr int source = SqlToCDetail::GetSiconvId(SourceEnc);
            constexpr int target = SqlToCDetail::GetSiconvId(TargetEnc);
            constexpr quarn_int32 width = ((ENC_UTF16_LE == TargetEnc) || (ENC_UTF16_BE == TargetEnc))   ? 2
                                          : ((ENC_UTF32_LE == TargetEnc) || (ENC_UTF32_BE == TargetEnc)) ? 4
                                                                                                         : 1;
            SqlToCDetail::ConvertWithSiconv(&siconv_proc_icu69_final<source, target>, width, in_source,
                                            in_sourceLength, io_target, io_targetLength, in_listener);
        }
    };

    /// Every other pair: the encoding layer's stream converter, made on first
    /// use and kept for the converter's later values.
    class CharToFromWCharCvtFunctor
    {
    public:
        CharToFromWCharCvtFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                  IConversionSettings*)
            : m_sourceEncoding(in_source.GetEncoding()), m_targetEncoding(in_target.GetEncoding())
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener);

        /// Whether the stream converter has been made (tests).
        bool HasStreamConverter() const { return !m_converter.IsNull(); }

    private:
        EncodingType m_sourceEncoding;
        EncodingType m_targetEncoding;
        AutoPtr<IWideStreamConverter> m_converter;
    };
}
}
