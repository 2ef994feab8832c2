// The connection-setting request entry.
#include "Support/ConnectionSetting.h"

namespace Quarn::Support {

ConnectionSetting::ConnectionSetting() : m_kind(SETTING_OPTIONAL), m_flag(true) {}

ConnectionSetting::ConnectionSetting(quarn_int32 in_kind) : m_kind(in_kind), m_flag(true) {}

ConnectionSetting& ConnectionSetting::operator=(const ConnectionSetting& in_other)
{
    m_label = in_other.m_label;
    m_kind = in_other.m_kind;
    if (this != &in_other)
    {
        m_values = in_other.m_values;
    }
    return *this;
}

void ConnectionSetting::AddValue(const Variant& in_value)
{
    if (in_value.IsNull() || (IsSingleValue() && !m_values.empty()))
    {
        return;
    }
    m_values.push_back(in_value);
}

} // namespace Quarn::Support
