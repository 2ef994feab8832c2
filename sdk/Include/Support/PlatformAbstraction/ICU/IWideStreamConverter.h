// IWideStreamConverter: converts character data between two encodings when
// neither side comes in one piece.
//
// Sources arrive as a series of buffers and the output goes into a series of
// targets of the caller's choosing; the converter keeps what straddles a
// boundary (the start of a character cut by the end of a source, output that
// did not fit a target). A whole value is: SetSource, SetTarget, Convert(true);
// then HasDataToConvert tells whether the target was too small. Reset before
// reuse for a new value.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IWideStreamConverter
    {
    public:
        virtual ~IWideStreamConverter() = default;

        /// in_length in bytes or QUARN_NTS; the buffer must stay valid until
        /// it is used up or the converter is reset.
        virtual void SetSource(const void* in_buffer, quarn_int32 in_length) = 0;
        virtual void SetTarget(void* in_buffer, quarn_int32 in_length) = 0;
        virtual bool IsConverterFor(EncodingType in_sourceEnc, EncodingType in_targetEnc) const = 0;
        /// in_flush: no source follows the current one. -1 when the source is
        /// used up and the target has room; otherwise the bytes written into
        /// the current target.
        virtual quarn_int32 Convert(bool in_flush) = 0;
        virtual bool HasDataToConvert() = 0;
        virtual void Reset() = 0;
        /// Whether bytes of an incomplete source character are held back.
        virtual bool HasPendingSource() { return false; }
    };
}
}
