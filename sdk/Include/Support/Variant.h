// Variant: the value of a setting, held as text with the kind of value the
// text came from.
//
// Connection-string keys, data-source and driver-wide settings and data-store
// properties pass between layers in this form.  Numbers are kept as their
// decimal text; a narrow text is kept converted to wide text in the
// application encoding.  The numeric readers parse the text strictly,
// whatever the type.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

class Variant
{
public:
    enum DataType
    {
        TYPE_WSTRING = 0,
        TYPE_STRING = 1,
        TYPE_UINT16 = 2,
        TYPE_UINT32 = 3,
        TYPE_UINT64 = 4,
        TYPE_INT16 = 5,
        TYPE_NULL = 8
    };

    // A null value.
    Variant();
    Variant(const char16_t* in_value);
    Variant(const quarn_wstring& in_value);
    // Takes over the text; the argument is left null.
    Variant(quarn_wstring&& io_value) noexcept;
    Variant(const quarn_string& in_value);
    Variant(quarn_int16 in_value);
    Variant(quarn_uint16 in_value);
    Variant(quarn_uint32 in_value);
    Variant(quarn_uint64 in_value);
    Variant(const Variant& in_other) = default;
    // The source's text becomes null.
    Variant(Variant&& io_other) noexcept;
    ~Variant() = default;

    Variant& operator=(const Variant& in_other) = default;
    Variant& operator=(const quarn_wstring& in_value);

    DataType GetValueType() const { return m_type; }
    // A null value, or a text value whose text is null.
    bool IsNull() const { return (TYPE_NULL == m_type) || m_value.IsNull(); }
    const quarn_wstring& GetWStringValue() const { return m_value; }

    quarn_int16 GetInt16Value() const;
    quarn_int32 GetInt32Value() const;
    quarn_uint16 GetUInt16Value() const;
    quarn_uint32 GetUInt32Value() const;
    quarn_uint64 GetUInt64Value() const;

    // Texts: false when null or empty, "false" or "no" in any case, or one of
    // f F 0 n N alone; true otherwise.  Numbers: false when empty or starting
    // with "0".  A null value is false.
    bool GetBoolValue() const;

    // Compares the texts only (code units; two null texts are equal).
    bool operator!=(const Variant& in_other) const { return m_value != in_other.m_value; }
    bool operator==(const Variant& in_other) const { return !(*this != in_other); }

private:
    quarn_wstring m_value;
    DataType m_type;
};

} // namespace Quarn::Support
