#include "Setup/COSetupChoices.h"

#include "GeneralUtils/DSSettingTextUtils.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace SetupChoicesDetail
    {
        std::vector<quarn_wstring>* Labels(std::initializer_list<const char16_t*> in_texts)
        {
            auto* labels = new std::vector<quarn_wstring>();
            for (const char16_t* text : in_texts)
            {
                labels->emplace_back(text);
            }
            return labels;
        }

        quarn_int32 Kept(const quarn_wstring& in_text, quarn_int32 in_low, quarn_int32 in_high, quarn_int32 in_fallback)
        {
            const quarn_int32 value = ReadInt32(in_text, in_fallback);
            return ((in_low <= value) && (value <= in_high)) ? value : in_fallback;
        }
    }

    using SetupChoicesDetail::Kept;
    using SetupChoicesDetail::Labels;

    const std::vector<quarn_wstring>& GetAuthMechanismLabels()
    {
        static const std::vector<quarn_wstring>* s_labels =
            Labels({u"No Authentication", u"User Name and Password", u"Cloud Secure Connection Bundle"});
        return *s_labels;
    }

    const std::vector<quarn_wstring>& GetTunableConsistencyLabels()
    {
        static const std::vector<quarn_wstring>* s_labels = Labels(
            {u"ANY", u"ONE", u"TWO", u"THREE", u"QUORUM", u"ALL", u"LOCAL_QUORUM", u"EACH_QUORUM", u"LOCAL_ONE"});
        return *s_labels;
    }

    const std::vector<quarn_wstring>& GetLoadBalancingPolicyLabels()
    {
        static const std::vector<quarn_wstring>* s_labels = Labels({u"DC Aware", u"Round Robin"});
        return *s_labels;
    }

    const std::vector<quarn_wstring>& GetQueryModeLabels()
    {
        static const std::vector<quarn_wstring>* s_labels = Labels({u"SQL", u"CQL", u"SQL with CQL fallback"});
        return *s_labels;
    }

    quarn_int32 ReadInt32(const quarn_wstring& in_text, quarn_int32 in_fallback)
    {
        quarn_int64 value = 0;
        return DriverSupport::ReadDecimal(in_text, QUARN_INT32_MIN, QUARN_INT32_MAX, value)
                   ? static_cast<quarn_int32>(value)
                   : in_fallback;
    }

    quarn_int32 ParseQueryMode(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 2, 0);
    }

    quarn_uint16 ParseTunableConsistency(const quarn_wstring& in_text)
    {
        return static_cast<quarn_uint16>(Kept(in_text, 0, 10, 1));
    }

    quarn_int32 ParseLoadBalancingPolicy(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 1, 0);
    }

    quarn_int32 ParseSSLMode(const quarn_wstring& in_text)
    {
        return Kept(in_text, 0, 3, 0);
    }

    quarn_int32 ParseEncryptionMode(const quarn_wstring& in_text)
    {
        return (0 == ReadInt32(in_text, 1)) ? 0 : 1;
    }
}
}
