// ConnectionSetting: how one connection setting that is still missing is
// asked for: its label, the values a user may choose from, and whether it is
// optional (kind 0), required (1) or a single-value setting (2) that the
// missing-required report skips.  The value type of the response maps that a
// connection fills when it checks the settings it was given.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Variant.h"

namespace Quarn::Support {

class ConnectionSetting
{
public:
    enum Kind
    {
        SETTING_OPTIONAL = 0,
        SETTING_REQUIRED = 1,
        SETTING_SINGLE_VALUE = 2
    };

    // Null label, no values, optional, flag set.
    ConnectionSetting();
    // Null label, no values, the kind given; the creator sets the flag.
    explicit ConnectionSetting(quarn_int32 in_kind);
    ConnectionSetting(const ConnectionSetting& in_other) = default;
    // Copies label, kind and values; the target's flag stays.
    ConnectionSetting& operator=(const ConnectionSetting& in_other);
    ~ConnectionSetting() = default;

    void GetLabel(quarn_wstring& out_label) const { out_label = m_label; }
    const quarn_wstring& GetLabel() const { return m_label; }
    void SetLabel(const quarn_wstring& in_label) { m_label = in_label; }
    void SetFlag(bool in_flag) { m_flag = in_flag; }
    bool GetFlag() const { return m_flag; }
    quarn_int32 GetKind() const { return m_kind; }

    // A null value is ignored; a single-value setting keeps its first value.
    void AddValue(const Variant& in_value);
    const std::vector<Variant>& GetValues() const { return m_values; }

    bool IsOptional() const { return SETTING_OPTIONAL == m_kind; }
    bool IsRequired() const { return SETTING_REQUIRED == m_kind; }
    bool IsSingleValue() const { return SETTING_SINGLE_VALUE == m_kind; }

private:
    quarn_wstring m_label;
    std::vector<Variant> m_values;
    quarn_int32 m_kind;
    bool m_flag;
};

} // namespace Quarn::Support
