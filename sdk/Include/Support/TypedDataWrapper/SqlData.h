// SqlData: one SQL typed value (a result cell, a parameter value, a literal,
// an intermediate value of the engine): its type description, a null flag, a
// length in bytes and the value itself.
//
// Fixed-size types keep their value structure inline (SqlFixedLengthType);
// character and binary types keep their bytes in an owned, growing array
// (SqlVarLengthOwnedType) or in a caller's buffer (SqlVarLengthAttachedType).
// Converters read and write values only through GetBuffer, GetLength,
// SetLength and the null flag. Values are made by SqlDataFactory.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;

    class SqlData
    {
    public:
        virtual ~SqlData();

        /// The inline value, the owned array or the attached buffer.
        virtual void* GetBuffer() = 0;
        const void* GetBuffer() const { return const_cast<SqlData*>(this)->GetBuffer(); }

        /// Fixed-size values keep their length; owned arrays grow to hold
        /// in_length bytes; attached buffers refuse.
        virtual void SetLength(quarn_uint32 in_length) = 0;

        /// Only attached values take a caller's buffer; the others throw
        /// "InvalidOperation".
        virtual void AttachBuffer(void* in_buffer, quarn_uint32 in_length);

        /// The description, owned by the value's owner and kept alive at
        /// least as long as the value.
        SqlTypeMetadata* GetMetadata() const { return m_metadata; }

        quarn_uint32 GetLength() const { return m_length; }
        bool IsNull() const { return m_isNull; }
        void SetNull(bool in_isNull) { m_isNull = in_isNull; }

        /// The byte length that the last converter into this value wrote.
        quarn_int32 GetConvertedLength() const { return m_convertedLength; }
        void SetConvertedLength(quarn_int32 in_length) { m_convertedLength = in_length; }

        /// Distance from the start of the object to the inline value or to the
        /// field that holds the buffer pointer.
        quarn_uint8 GetDataOffset() const { return m_dataOffset; }

        SqlData(const SqlData&) = delete;
        SqlData& operator=(const SqlData&) = delete;

    protected:
        SqlData(SqlTypeMetadata* in_metadata, quarn_uint32 in_length);

        /// Records where the data lies; called by each kind once it exists.
        void SetDataOffset(const void* in_data);

        SqlTypeMetadata* m_metadata;
        quarn_uint32 m_length;
        quarn_int32 m_convertedLength;
        bool m_isNull;
        quarn_uint8 m_dataOffset;
    };

    /// A value of a fixed-size type: the value structure T inline.
    template <typename T>
    class SqlFixedLengthType final : public SqlData
    {
    public:
        explicit SqlFixedLengthType(SqlTypeMetadata* in_metadata) :
            SqlData(in_metadata, sizeof(T)), m_value()
        {
            SetDataOffset(&m_value);
        }

        void* GetBuffer() override { return &m_value; }

        /// The length of a fixed-size value never changes.
        void SetLength(quarn_uint32 in_length) override {}

        T& GetValue() { return m_value; }
        const T& GetValue() const { return m_value; }

    private:
        T m_value;
    };

    /// A character or binary value in an array it owns.
    class SqlVarLengthOwnedType final : public SqlData
    {
    public:
        /// Capacity and length: the description's length, at most 256.
        explicit SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata);

        void* GetBuffer() override { return m_buffer.Get(); }

        /// Grows the array by halves (exactly to in_length from an empty one or
        /// from 65,536 bytes on), always keeping the bytes already held; never
        /// shrinks it.
        void SetLength(quarn_uint32 in_length) override;

        quarn_uint32 GetCapacity() const { return m_capacity; }

    private:
        quarn_uint32 m_capacity;
        AutoArrayPtr<quarn_uint8> m_buffer;
    };

    /// A character or binary value in a caller's buffer, which it never owns.
    class SqlVarLengthAttachedType final : public SqlData
    {
    public:
        /// No buffer, length 0.
        explicit SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata);

        void* GetBuffer() override { return m_buffer; }

        /// Throws "InvalidOperation": the caller's buffer has the length it attached.
        void SetLength(quarn_uint32 in_length) override;

        void AttachBuffer(void* in_buffer, quarn_uint32 in_length) override;

    private:
        void* m_buffer;
    };
}
}
