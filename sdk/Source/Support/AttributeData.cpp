// The attribute value's factories, getters, comparison and clone.
#include "Support/AttributeData.h"

#include <utility>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn::Support {

#define QUARN_ATTRIBUTE_FACTORY(name, type, tag, member) \
    AttributeData* AttributeData::name(type in_value)     \
    {                                                      \
        Value v{};                                         \
        v.member = in_value;                               \
        return new AttributeData(tag, v);                  \
    }

QUARN_ATTRIBUTE_FACTORY(MakeNewInt16AttributeData, quarn_int16, ATTR_INT16, m_int16)
QUARN_ATTRIBUTE_FACTORY(MakeNewInt32AttributeData, quarn_int32, ATTR_INT32, m_int32)
QUARN_ATTRIBUTE_FACTORY(MakeNewIntNativeAttributeData, quarn_signed_native, ATTR_INT_NATIVE, m_intNative)
QUARN_ATTRIBUTE_FACTORY(MakeNewPointerAttributeData, void*, ATTR_POINTER, m_pointer)
QUARN_ATTRIBUTE_FACTORY(MakeNewUInt16AttributeData, quarn_uint16, ATTR_UINT16, m_uint16)
QUARN_ATTRIBUTE_FACTORY(MakeNewUInt32AttributeData, quarn_uint32, ATTR_UINT32, m_uint32)
QUARN_ATTRIBUTE_FACTORY(MakeNewUIntNativeAttributeData, quarn_unsigned_native, ATTR_UINT_NATIVE, m_uintNative)
#undef QUARN_ATTRIBUTE_FACTORY

AttributeData* AttributeData::MakeNewWStringAttributeData(quarn_wstring&& io_value)
{
    return MakeNewWStringAttributeData(new quarn_wstring(std::move(io_value)));
}

AttributeData* AttributeData::MakeNewWStringAttributeData(const quarn_wstring& in_value)
{
    return MakeNewWStringAttributeData(new quarn_wstring(in_value));
}

AttributeData* AttributeData::MakeNewWStringAttributeData(quarn_wstring* in_value)
{
    AutoPtr<quarn_wstring> owned(in_value);
    Value v{};
    v.m_string = owned.Get();
    AttributeData* data = new AttributeData(ATTR_WSTRING, v);
    owned.Detach();
    return data;
}

AttributeData::~AttributeData()
{
    if (ATTR_WSTRING == m_type)
    {
        delete m_value.m_string;
    }
}

void AttributeData::CheckType() const
{
    switch (m_type)
    {
        case ATTR_POINTER:
        case ATTR_WSTRING:
        case ATTR_INT32:
        case ATTR_UINT32:
        case ATTR_INT16:
        case ATTR_UINT16:
        case ATTR_INT_NATIVE:
        case ATTR_UINT_NATIVE:
            return;
    }
    quarn_abort(__func__, __FILE__, __LINE__, "Invalid attribute type %d", static_cast<int>(m_type));
}

void AttributeData::ThrowWrongType(const char* in_getter, int in_line) const
{
    QUARN_THROW(InvalidOperationException(SupportError(QU_ERR_INVALID_OPR),
                                          MakeInvalidOperationParameters(in_getter, __FILE__, in_line)));
}

AttributeData* AttributeData::Clone() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_WSTRING:
            return MakeNewWStringAttributeData(*m_value.m_string);
        case ATTR_INT16:
            return MakeNewInt16AttributeData(m_value.m_int16);
        case ATTR_UINT16:
            return MakeNewUInt16AttributeData(m_value.m_uint16);
        default:
            return new AttributeData(m_type, m_value);
    }
}

template <typename T>
T AttributeData::GetIntegerAs(const char* in_getter, std::initializer_list<AttributeType> in_accepted) const
{
    CheckType();
    for (const AttributeType accepted : in_accepted)
    {
        if (accepted != m_type)
        {
            continue;
        }
        // The signed tags sign-extend, the unsigned ones zero-extend.
        switch (m_type)
        {
            case ATTR_INT16:
                return static_cast<T>(m_value.m_int16);
            case ATTR_UINT16:
                return static_cast<T>(m_value.m_uint16);
            case ATTR_INT32:
                return static_cast<T>(m_value.m_int32);
            case ATTR_UINT32:
                return static_cast<T>(m_value.m_uint32);
            case ATTR_INT_NATIVE:
                return static_cast<T>(m_value.m_intNative);
            case ATTR_UINT_NATIVE:
                return static_cast<T>(m_value.m_uintNative);
            default:
                break;
        }
    }
    ThrowWrongType(in_getter, __LINE__);
}

quarn_int16 AttributeData::GetInt16Value() const
{
    return GetIntegerAs<quarn_int16>("GetInt16Value", {ATTR_INT16});
}

quarn_int32 AttributeData::GetInt32Value() const
{
    return GetIntegerAs<quarn_int32>("GetInt32Value", {ATTR_INT32, ATTR_INT16, ATTR_UINT16});
}

quarn_signed_native AttributeData::GetIntNativeValue() const
{
    return GetIntegerAs<quarn_signed_native>("GetIntNativeValue", {ATTR_INT_NATIVE, ATTR_INT32});
}

quarn_uint16 AttributeData::GetUInt16Value() const
{
    return GetIntegerAs<quarn_uint16>("GetUInt16Value", {ATTR_UINT16});
}

quarn_uint32 AttributeData::GetUInt32Value() const
{
    return GetIntegerAs<quarn_uint32>("GetUInt32Value", {ATTR_UINT32, ATTR_UINT16});
}

quarn_unsigned_native AttributeData::GetUIntNativeValue() const
{
    // The statement reads its query timeout, stored in this form, on every
    // call that does its work.
    if (ATTR_UINT_NATIVE == m_type)
    {
        return m_value.m_uintNative;
    }
    return GetIntegerAs<quarn_unsigned_native>("GetUIntNativeValue", {ATTR_UINT_NATIVE, ATTR_UINT32});
}

void* AttributeData::GetPointerValue() const
{
    CheckType();
    if (ATTR_POINTER != m_type)
    {
        ThrowWrongType("GetPointerValue", __LINE__);
    }
    return m_value.m_pointer;
}

const quarn_wstring& AttributeData::GetWStringValue() const
{
    CheckType();
    if (ATTR_WSTRING != m_type)
    {
        ThrowWrongType("GetWStringValue", __LINE__);
    }
    return *m_value.m_string;
}

bool AttributeData::operator==(const AttributeData& in_other) const
{
    CheckType();
    in_other.CheckType();
    if (m_type != in_other.m_type)
    {
        return false;
    }
    switch (m_type)
    {
        case ATTR_WSTRING:
            return *m_value.m_string == *in_other.m_value.m_string;
        case ATTR_INT16:
        case ATTR_UINT16:
            return m_value.m_uint16 == in_other.m_value.m_uint16;
        case ATTR_INT32:
        case ATTR_UINT32:
            return m_value.m_uint32 == in_other.m_value.m_uint32;
        default:
            return m_value.m_uintNative == in_other.m_value.m_uintNative;
    }
}

} // namespace Quarn::Support
