// StreamConverterFactory: makes the stream converter of an encoding pair.
//
// A byte copier when the encodings agree, a converter over the tools
// transcoder when the optimised converters are on and it has a kernel for
// the pair, an ICU converter pair otherwise. The platform owns one factory;
// the "DisableOptimizedEncodingConverter" setting switches it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/IWideStreamConverter.h"

#include <atomic>

namespace Quarn
{
namespace Support
{
    class StreamConverterFactory
    {
    public:
        StreamConverterFactory() = default;
        virtual ~StreamConverterFactory() = default;

        /// Returns the new setting.
        virtual bool SetUseOptimizedConverters(bool in_useOptimizedConverters);
        bool GetUseOptimizedConverters() const { return m_useOptimizedConverters.load(std::memory_order_relaxed); }

        /// A new converter owned by the caller.
        virtual AutoPtr<IWideStreamConverter> CreateStreamConverter(
            EncodingType in_sourceEnc,
            EncodingType in_targetEnc,
            bool in_addNul);

        /// A converter for which a character that the target encoding cannot
        /// hold is an error (ErrorException "ICUEncodingError") rather than
        /// the encoding's substitute character.
        AutoPtr<IWideStreamConverter> CreateStrictStreamConverter(
            EncodingType in_sourceEnc,
            EncodingType in_targetEnc,
            bool in_addNul);

        /// Whether bytes of the two encodings agree for a plain copy.
        static bool IsBlittable(EncodingType in_sourceEnc, EncodingType in_targetEnc);

    private:
        // Written by the settings listener, read at creation.
        std::atomic<bool> m_useOptimizedConverters{true};
    };
}
}
