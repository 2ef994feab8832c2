// StreamConverterFactory: the choice of stream converter for an encoding pair.
#include "Support/PlatformAbstraction/ICU/StreamConverterFactory.h"

#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/SiconvStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/WideStreamBlitter.h"
#include "Support/PlatformAbstraction/ICU/WideStreamConverter.h"
#include "Support/PlatformAbstraction/ICU/WideStringConverter.h"

#include <cstring>

namespace Quarn
{
namespace Support
{
namespace stream_converter_factory_detail
{
    // Encodings in which US-ASCII text has the same bytes (ICU names).
    const char* const g_asciiSupersets[] = {
        "UTF-8", "latin1", "cp1252", "US-ASCII", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
        "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO_646.irv:1991", "ISO-8859-13",
        "ISO-8859-14", "ISO-8859-15", "HP-ROMAN8", "CP850", "IBM852", "IBM437", "macintosh", "IBM855", "IBM857",
        "IBM860", "IBM861", "IBM863", "IBM864", "IBM865", "IBM869", "IBM866", "IBM775", "IBM00858", "cp1250",
        "cp1251", "cp1254", "cp1255", "cp1256", "cp1257", "cp1258", "ibm-1250", "ibm-5346", "ibm-1251", "ibm-5347",
        "ibm-1252", "ibm-5348", "ibm-1253", "ibm-5349", "ibm-1254", "ibm-5350", "ibm-9447", "ibm-5351", "ibm-9448",
        "ibm-5352", "ibm-9449", "ibm-5353", "ibm-1258", "ibm-5354", "CESU-8"};

    bool IsAsciiSuperset(EncodingType in_encoding)
    {
        const char* name = ICUUtils::GetEncoding(in_encoding);
        for (const char* superset : g_asciiSupersets)
        {
            if (0 == std::strcmp(superset, name))
            {
                return true;
            }
        }
        return false;
    }

    bool IsCp1252Alike(EncodingType in_encoding)
    {
        return (ENC_CP1252 == in_encoding) || (ENC_IBM_5348 == in_encoding);
    }

    bool HasSiconvId(EncodingType in_encoding)
    {
        return ((in_encoding >= ENC_UTF8) && (in_encoding <= ENC_CP1252)) || (ENC_IBM_5348 == in_encoding);
    }
}

    namespace scfd = stream_converter_factory_detail;

    bool StreamConverterFactory::SetUseOptimizedConverters(bool in_useOptimizedConverters)
    {
        m_useOptimizedConverters.store(in_useOptimizedConverters, std::memory_order_relaxed);
        return in_useOptimizedConverters;
    }

    bool StreamConverterFactory::IsBlittable(EncodingType in_sourceEnc, EncodingType in_targetEnc)
    {
        return (in_sourceEnc == in_targetEnc) ||
               (scfd::IsCp1252Alike(in_sourceEnc) && scfd::IsCp1252Alike(in_targetEnc)) ||
               ((ENC_US_ASCII == in_sourceEnc) && scfd::IsAsciiSuperset(in_targetEnc));
    }

    AutoPtr<IWideStreamConverter> StreamConverterFactory::CreateStreamConverter(
        EncodingType in_sourceEnc,
        EncodingType in_targetEnc,
        bool in_addNul)
    {
        if (IsBlittable(in_sourceEnc, in_targetEnc))
        {
            return AutoPtr<IWideStreamConverter>(new WideStreamBlitter(in_sourceEnc, in_targetEnc, in_addNul));
        }
        if (GetUseOptimizedConverters() && scfd::HasSiconvId(in_sourceEnc) && scfd::HasSiconvId(in_targetEnc))
        {
            const siconv_kernel kernel = siconv_proc(
                WideStringConverter::GetSiconvId(in_sourceEnc), WideStringConverter::GetSiconvId(in_targetEnc));
            if (kernel)
            {
                return AutoPtr<IWideStreamConverter>(
                    new SiconvStreamConverter(in_sourceEnc, in_targetEnc, in_addNul, kernel));
            }
        }
        return AutoPtr<IWideStreamConverter>(new WideStreamConverter(in_sourceEnc, in_targetEnc, in_addNul));
    }

    AutoPtr<IWideStreamConverter> StreamConverterFactory::CreateStrictStreamConverter(
        EncodingType in_sourceEnc,
        EncodingType in_targetEnc,
        bool in_addNul)
    {
        // The tools transcoder writes a substitute for what the target cannot
        // hold, so it serves only targets that hold every character.
        const bool holdsEveryCharacter = (in_targetEnc >= ENC_UTF8) && (in_targetEnc <= ENC_UTF32_BE);
        if (IsBlittable(in_sourceEnc, in_targetEnc) || holdsEveryCharacter)
        {
            return CreateStreamConverter(in_sourceEnc, in_targetEnc, in_addNul);
        }
        return AutoPtr<IWideStreamConverter>(new WideStreamConverter(in_sourceEnc, in_targetEnc, in_addNul, true));
    }
}
}
