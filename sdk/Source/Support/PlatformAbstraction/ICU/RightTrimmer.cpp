// The five scanning trimmers are one template over the code unit width and
// byte order; the copying trimmer goes through the platform's wide-string
// converter.
#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"

#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace Support
{
namespace RightTrimmerDetail
{
    // Trailing units of value 0x20 or 0x09 in a fixed-width encoding; an
    // incomplete last unit is dropped.
    template <unsigned UnitBytes, bool BigEndian>
    class ScanningRightTrimmer : public RightTrimmer
    {
    public:
        RightTrimResult RightTrim(const quarn_uint8* in_data, quarn_uint32 in_length) override
        {
            if (!in_data)
            {
                return RightTrimResult(nullptr, 0);
            }
            quarn_uint32 units = in_length / UnitBytes;
            while (units > 0 && IsBlank(in_data + (units - 1) * UnitBytes))
            {
                --units;
            }
            return RightTrimResult(in_data, units * UnitBytes);
        }

    private:
        static bool IsBlank(const quarn_uint8* in_unit)
        {
            quarn_uint32 value = 0;
            for (unsigned i = 0; i < UnitBytes; ++i)
            {
                const unsigned byte = BigEndian ? i : UnitBytes - 1 - i;
                value = (value << 8) | in_unit[byte];
            }
            return 0x20 == value || 0x09 == value;
        }
    };

    class CopyingRightTrimmer : public RightTrimmer
    {
    public:
        explicit CopyingRightTrimmer(EncodingType in_encoding) :
            m_converter(Platform::GetPlatform()->GetWStringConverter()),
            m_encoding(in_encoding)
        {
        }

        RightTrimResult RightTrim(const quarn_uint8* in_data, quarn_uint32 in_length) override
        {
            if (!in_data)
            {
                return RightTrimResult(nullptr, 0);
            }
            if (0 == in_length)
            {
                return RightTrimResult(in_data, 0);
            }
            m_converter->ConvertToWString(in_data, static_cast<quarn_int32>(in_length), m_encoding, m_scratch);
            m_scratch.TrimRight();
            if (m_buffer.size() < in_length)
            {
                m_buffer.assign(in_length, 0);
            }
            bool truncated = false;
            const quarn_int32 written = m_converter->ConvertFromWString(
                m_scratch, m_buffer.data(), static_cast<quarn_int32>(in_length), m_encoding, truncated);
            QUARN_ASSERT(!truncated);
            return RightTrimResult(m_buffer.data(), static_cast<quarn_uint32>(written));
        }

    private:
        IWideStringConverter* m_converter;
        quarn_wstring m_scratch;
        std::vector<quarn_uint8> m_buffer;
        EncodingType m_encoding;
    };
}

    typedef RightTrimmerDetail::ScanningRightTrimmer<1, false> SingleByteRightTrimmer;
    typedef RightTrimmerDetail::ScanningRightTrimmer<2, false> UTF16LERightTrimmer;
    typedef RightTrimmerDetail::ScanningRightTrimmer<2, true> UTF16BERightTrimmer;
    typedef RightTrimmerDetail::ScanningRightTrimmer<4, false> UTF32LERightTrimmer;
    typedef RightTrimmerDetail::ScanningRightTrimmer<4, true> UTF32BERightTrimmer;

    bool RightTrimmer::IsSingleByteBlankEncoding(EncodingType in_encoding)
    {
        const int e = static_cast<int>(in_encoding);
        return 0 == e || (e >= 5 && e <= 16) || 20 == e || (e >= 29 && e <= 31) || (e >= 33 && e <= 36) || 40 == e ||
               (e >= 54 && e <= 61) || (e >= 68 && e <= 70) || 82 == e || 83 == e || (e >= 85 && e <= 89);
    }

    void RightTrimmer::Create(AutoPtr<RightTrimmer>& out_trimmer, EncodingType in_encoding)
    {
        RightTrimmer* trimmer = nullptr;
        if (IsSingleByteBlankEncoding(in_encoding))
        {
            trimmer = new SingleByteRightTrimmer();
        }
        else
        {
            switch (static_cast<int>(in_encoding))
            {
                case 1:
                    trimmer = new UTF16LERightTrimmer();
                    break;
                case 2:
                    trimmer = new UTF16BERightTrimmer();
                    break;
                case 3:
                    trimmer = new UTF32LERightTrimmer();
                    break;
                case 4:
                    trimmer = new UTF32BERightTrimmer();
                    break;
                default:
                    trimmer = new RightTrimmerDetail::CopyingRightTrimmer(in_encoding);
                    break;
            }
        }
        out_trimmer.Reset(trimmer);
    }
}
}
