// AbstractWideStreamConverter: the buffer bookkeeping shared by every stream
// converter; an implementation supplies DoConvert and DoConvertWithNul.
//
// A NUL is one target code unit of zero bytes, written at the current target
// position but neither counted in the bytes written nor passed.
#pragma once

#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"

namespace Quarn
{
namespace Support
{
    class AbstractWideStreamConverter : public IWideStreamConverter
    {
    public:
        void SetSource(const void* in_buffer, quarn_int32 in_length) override;
        void SetTarget(void* in_buffer, quarn_int32 in_length) override;
        bool IsConverterFor(EncodingType in_sourceEnc, EncodingType in_targetEnc) const override;
        quarn_int32 Convert(bool in_flush) override;
        bool HasDataToConvert() override;
        void Reset() override;

    protected:
        AbstractWideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_addNul);

        virtual void DoConvert() = 0;
        virtual void DoConvertWithNul() = 0;

        /// Writes one NUL code unit at the target position (room checked by the caller).
        void WriteNul();
        /// Bytes between the target position and the target end.
        quarn_int64 GetTargetSpace() const;
        /// The source bytes not yet taken.
        quarn_int64 GetSourceRemaining() const;
        /// With NUL: where text in the current target must stop (TextCut).
        quarn_uint8* GetTextLimit() const;
        /// With NUL: whether a character that does not fit whole before the
        /// limit gives this target its first code units (TextCut).
        bool MaySplitCharacter() const;

        EncodingType m_sourceEnc;
        EncodingType m_targetEnc;
        bool m_addNul;
        bool m_finishedSource;
        bool m_targetFull;
        bool m_outputPending;
        const quarn_uint8* m_sourceStart;
        const quarn_uint8* m_sourcePtr;
        quarn_int32 m_sourceLength;
        quarn_uint8* m_targetStart;
        quarn_uint8* m_targetPtr;
        quarn_int32 m_targetLength;
        quarn_int32 m_bytesWritten;
        quarn_uint8 m_targetCodeUnitSize;
        quarn_uint8 m_maxBytesInTargetCodePoint;
        bool m_flush;
    };
}
}
