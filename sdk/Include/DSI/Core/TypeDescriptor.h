// TypeDescriptor: how the bytes of one value of an SQL type lie in memory:
// its primitive fields (type, offset, size), the size of the whole value
// (0 when it is not fixed) and, for the exact numerics, a routine that
// checks a value's bytes.  Consumers that move raw value bytes (row
// buffers, keys, exchange with a data source) read values through it
// without the typed value classes.  The descriptors of the fixed-size
// standard types mirror the typed value structures exactly; character and
// binary types have one variable-length field.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace DSI
{
    enum FieldType : quarn_int32
    {
        FIELD_INT8 = 0,
        FIELD_UINT8 = 1,      // also flags and signs stored as one byte
        FIELD_INT16 = 2,
        FIELD_UINT16 = 3,
        FIELD_INT32 = 4,
        FIELD_UINT32 = 5,
        FIELD_INT64 = 6,
        FIELD_UINT64 = 7,
        FIELD_DOUBLE = 8,
        FIELD_FLOAT = 9,
        FIELD_BYTES = 10,     // a fixed-length run of bytes
        FIELD_VAR_BYTES = 11  // a variable-length run of bytes; its size is the maximum
    };

    /// One field of a value: its type, its byte offset within the value and
    /// its byte size (the maximum for FIELD_VAR_BYTES).
    struct Field
    {
        FieldType m_type;
        quarn_uint32 m_offset;
        quarn_uint32 m_size;
    };

    class TypeDescriptor
    {
    public:
        /// Throws when the bytes (in_length of them) do not form a valid
        /// value; in_context is the descriptor's context word.
        typedef void (*Validator)(quarn_uint32 in_context, const void* in_data, quarn_size_t in_length);

        /// Checks the fields: not empty, no two overlapping, a FIELD_VAR_BYTES
        /// field only at the highest offset, and a non-zero type size that
        /// holds the highest field.  The fields keep the order given.
        /// std::runtime_error on a failed check.
        TypeDescriptor(const std::vector<Field>& in_fields, quarn_size_t in_typeSize, Validator in_validator = nullptr,
                       quarn_uint32 in_context = 0);

        /// A descriptor of exactly one field; a non-zero type size must hold it.
        TypeDescriptor(const Field& in_field, quarn_size_t in_typeSize, Validator in_validator = nullptr,
                       quarn_uint32 in_context = 0);

        TypeDescriptor(const TypeDescriptor& in_other) = default;
        TypeDescriptor& operator=(const TypeDescriptor& in_other) = default;

        const std::vector<Field>& GetFields() const { return m_fields; }

        /// The size of a whole value including gaps; 0 when it is not fixed.
        quarn_size_t GetTypeSize() const { return m_typeSize; }

        Validator GetValidator() const { return m_validator; }
        quarn_uint32 GetContext() const { return m_context; }

        /// A copy of the descriptor of a standard SQL type: one FIELD_VAR_BYTES
        /// field of the length in bytes for the character and binary types,
        /// the layout of the value structure for the others.  std::runtime_error
        /// for a custom type or an id that is no SQL type (logged first).
        static TypeDescriptor GetDescriptorForStandardType(const Support::SqlTypeMetadata* in_metadata);

    private:
        std::vector<Field> m_fields;
        quarn_size_t m_typeSize;
        Validator m_validator;
        quarn_uint32 m_context;
    };
}
}
