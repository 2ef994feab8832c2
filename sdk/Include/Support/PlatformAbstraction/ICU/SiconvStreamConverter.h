// SiconvStreamConverter: the stream converter over a tools transcoder kernel,
// for the common Unicode and Western encodings; no ICU.
//
// The start of a source character cut by the end of a source buffer waits in
// m_unconvertedBuff; output of a character that did not fit a target waits
// in m_convertedBuff.
#pragma once

#include "Support/PlatformAbstraction/ICU/AbstractWideStreamConverter.h"

#include "buf.h"
#include "siconv.h"

namespace Quarn
{
namespace Support
{
    class SiconvStreamConverter : public AbstractWideStreamConverter
    {
    public:
        SiconvStreamConverter(
            EncodingType in_sourceEnc,
            EncodingType in_targetEnc,
            bool in_addNul,
            siconv_kernel in_siconvConv);

        bool HasPendingSource() override;
        void Reset() override;

    protected:
        void DoConvert() override;
        void DoConvertWithNul() override;

    private:
        bool SourceIntoTarget(buf* io_target);
        bool SourceIntoTargetUpTo(quarn_uint8* in_limit);
        // Fills the target up to the end pointer; before a NUL a character
        // is split only where TextCut allows it.
        bool ConvertWithPartials(quarn_uint8* in_targetEndPtr, bool in_beforeNul);
        // A character still cut when the input ends becomes U+FFFD.
        bool SubstituteCutCharacter(buf* io_target);
        int RunKernel(buf* io_source, buf* io_target, bool in_holdsTheRest);
        [[noreturn]] void ThrowBadInput(const buf* in_source) const;

        siconv_kernel m_siconvConv;
        buf m_unconvertedBuff;
        buf m_convertedBuff;
        quarn_uint8 m_unconvertedBytes[7];
        quarn_uint8 m_convertedBytes[16];
    };
}
}
