// TypeDescriptor: the byte layout of one fixed-size SQL value type (its
// fields as kind, offset and size, the size of the whole value, and an
// optional validation), for code that moves values as raw bytes.  The
// descriptors of the standard types are constants of the data store
// interface; character and binary types have none.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    enum TypeDescriptorFieldKind : quarn_uint32
    {
        TD_INT8 = 0,
        TD_UINT8 = 1,
        TD_INT16 = 2,
        TD_UINT16 = 3,
        TD_INT32 = 4,
        TD_UINT32 = 5,
        TD_INT64 = 6,
        TD_UINT64 = 7,
        TD_DOUBLE = 8,
        TD_FLOAT = 9,
        TD_BYTES = 10
    };

    struct TypeDescriptorField
    {
        quarn_uint32 m_kind;
        quarn_uint32 m_offset;
        quarn_uint32 m_size;
    };

    class TypeDescriptor
    {
    public:
        /// Throws when the bytes are no valid value.
        typedef void (*Validator)(const void* in_data, quarn_size_t in_length);

        TypeDescriptor(std::vector<TypeDescriptorField> in_fields, quarn_uint32 in_size, Validator in_validator = nullptr) :
            m_fields(std::move(in_fields)), m_size(in_size), m_validator(in_validator)
        {
        }

        const std::vector<TypeDescriptorField>& GetFields() const { return m_fields; }
        quarn_uint32 GetSize() const { return m_size; }
        Validator GetValidator() const { return m_validator; }

        /// The descriptor of a fixed-size standard SQL type; SupportException
        /// "SQLTDWTypeNotSupported" for any other type.
        static const TypeDescriptor& GetDescriptorForStandardType(Support::TDWType in_sqlType);

    private:
        std::vector<TypeDescriptorField> m_fields;
        quarn_uint32 m_size;
        Validator m_validator;
    };
}
}
