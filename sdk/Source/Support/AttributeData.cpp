// The attribute value's factories, getters, comparison and clone.
#include "Support/AttributeData.h"

#include <utility>

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn::Support {

AttributeData* AttributeData::MakeNewInt16AttributeData(quarn_int16 in_value)
{
    Value v{};
    v.m_int16 = in_value;
    return new AttributeData(ATTR_INT16, v);
}

AttributeData* AttributeData::MakeNewInt32AttributeData(quarn_int32 in_value)
{
    Value v{};
    v.m_int32 = in_value;
    return new AttributeData(ATTR_INT32, v);
}

AttributeData* AttributeData::MakeNewIntNativeAttributeData(quarn_signed_native in_value)
{
    Value v{};
    v.m_intNative = in_value;
    return new AttributeData(ATTR_INT_NATIVE, v);
}

AttributeData* AttributeData::MakeNewPointerAttributeData(void* in_value)
{
    Value v{};
    v.m_pointer = in_value;
    return new AttributeData(ATTR_POINTER, v);
}

AttributeData* AttributeData::MakeNewUInt16AttributeData(quarn_uint16 in_value)
{
    Value v{};
    v.m_uint16 = in_value;
    return new AttributeData(ATTR_UINT16, v);
}

AttributeData* AttributeData::MakeNewUInt32AttributeData(quarn_uint32 in_value)
{
    Value v{};
    v.m_uint32 = in_value;
    return new AttributeData(ATTR_UINT32, v);
}

AttributeData* AttributeData::MakeNewUIntNativeAttributeData(quarn_unsigned_native in_value)
{
    Value v{};
    v.m_uintNative = in_value;
    return new AttributeData(ATTR_UINT_NATIVE, v);
}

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
    std::unique_ptr<quarn_wstring> owned(in_value);
    Value v{};
    v.m_string = owned.get();
    AttributeData* data = new AttributeData(ATTR_WSTRING, v);
    owned.release();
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

quarn_int16 AttributeData::GetInt16Value() const
{
    CheckType();
    if (ATTR_INT16 != m_type)
    {
        ThrowWrongType("GetInt16Value", __LINE__);
    }
    return m_value.m_int16;
}

quarn_int32 AttributeData::GetInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT32:
            return m_value.m_int32;
        case ATTR_INT16:
            return m_value.m_int16;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            ThrowWrongType("GetInt32Value", __LINE__);
    }
}

quarn_signed_native AttributeData::GetIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_INT_NATIVE:
            return m_value.m_intNative;
        case ATTR_INT32:
            return m_value.m_int32;
        default:
            ThrowWrongType("GetIntNativeValue", __LINE__);
    }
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

quarn_uint16 AttributeData::GetUInt16Value() const
{
    CheckType();
    if (ATTR_UINT16 != m_type)
    {
        ThrowWrongType("GetUInt16Value", __LINE__);
    }
    return m_value.m_uint16;
}

quarn_uint32 AttributeData::GetUInt32Value() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT32:
            return m_value.m_uint32;
        case ATTR_UINT16:
            return m_value.m_uint16;
        default:
            ThrowWrongType("GetUInt32Value", __LINE__);
    }
}

quarn_unsigned_native AttributeData::GetUIntNativeValue() const
{
    CheckType();
    switch (m_type)
    {
        case ATTR_UINT_NATIVE:
            return m_value.m_uintNative;
        case ATTR_UINT32:
            return m_value.m_uint32;
        default:
            ThrowWrongType("GetUIntNativeValue", __LINE__);
    }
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
