// WideStreamBlitter: the stream converter of encodings whose bytes agree;
// it copies unchanged, cutting at any byte boundary.
#pragma once

#include "Support/PlatformAbstraction/ICU/AbstractWideStreamConverter.h"

namespace Quarn
{
namespace Support
{
    class WideStreamBlitter : public AbstractWideStreamConverter
    {
    public:
        WideStreamBlitter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_addNul);

    protected:
        void DoConvert() override;
        void DoConvertWithNul() override;

    private:
        void CopyStep(quarn_int64 in_space);
    };
}
}
