// AttributeData: the tagged value of one ODBC or data-store attribute.
//
// An integer of a stated width, a pointer (never owned), or an owned wide
// string.  Always made on the heap by the factories and owned by whoever
// receives it.  Reading through a getter that does not accept the tag is an
// InvalidOperationException; a tag outside the known ones is a program error.
#pragma once

#include <initializer_list>
#include <memory>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

enum AttributeType
{
    ATTR_POINTER = 0,
    ATTR_WSTRING = 2,
    ATTR_INT32 = 3,
    ATTR_UINT32 = 4,
    ATTR_INT16 = 5,
    ATTR_UINT16 = 6,
    ATTR_INT_NATIVE = 7,
    ATTR_UINT_NATIVE = 8
};

class AttributeData
{
public:
    static AttributeData* MakeNewInt16AttributeData(quarn_int16 in_value);
    static AttributeData* MakeNewInt32AttributeData(quarn_int32 in_value);
    static AttributeData* MakeNewIntNativeAttributeData(quarn_signed_native in_value);
    static AttributeData* MakeNewPointerAttributeData(void* in_value);
    static AttributeData* MakeNewUInt16AttributeData(quarn_uint16 in_value);
    static AttributeData* MakeNewUInt32AttributeData(quarn_uint32 in_value);
    static AttributeData* MakeNewUIntNativeAttributeData(quarn_unsigned_native in_value);
    // Takes over the argument's text; the argument is left null.
    static AttributeData* MakeNewWStringAttributeData(quarn_wstring&& io_value);
    static AttributeData* MakeNewWStringAttributeData(const quarn_wstring& in_value);
    // Takes ownership of the string.
    static AttributeData* MakeNewWStringAttributeData(quarn_wstring* in_value);

    ~AttributeData();

    AttributeData(const AttributeData&) = delete;
    AttributeData& operator=(const AttributeData&) = delete;

    // A new object with the same tag and value (a string is deep-copied).
    AttributeData* Clone() const;

    AttributeType GetAttributeType() const { return m_type; }

    quarn_int16 GetInt16Value() const;
    quarn_int32 GetInt32Value() const;
    quarn_signed_native GetIntNativeValue() const;
    void* GetPointerValue() const;
    quarn_uint16 GetUInt16Value() const;
    quarn_uint32 GetUInt32Value() const;
    quarn_unsigned_native GetUIntNativeValue() const;
    const quarn_wstring& GetWStringValue() const;

    bool operator==(const AttributeData& in_other) const;
    bool operator!=(const AttributeData& in_other) const { return !(*this == in_other); }

private:
    union Value
    {
        void* m_pointer;
        quarn_wstring* m_string;
        quarn_int16 m_int16;
        quarn_uint16 m_uint16;
        quarn_int32 m_int32;
        quarn_uint32 m_uint32;
        quarn_signed_native m_intNative;
        quarn_unsigned_native m_uintNative;
    };

    AttributeData(AttributeType in_type, Value in_value) : m_type(in_type), m_value(in_value) {}

    // Ends the process unless the tag is one of the known ones.
    void CheckType() const;

    [[noreturn]] void ThrowWrongType(const char* in_getter, int in_line) const;

    // The integer of one of the accepted tags, widened to T; any other tag
    // raises InvalidOperationException naming the getter.
    template <typename T>
    T GetIntegerAs(const char* in_getter, std::initializer_list<AttributeType> in_accepted) const;

    AttributeType m_type;
    Value m_value;
};

} // namespace Quarn::Support
