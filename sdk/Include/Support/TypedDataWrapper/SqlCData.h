// SqlCData: one application buffer seen through its C type description.
//
// While the buffer-valid flag is set converters write the value at
// GetBufferAtOffset; while it is clear they only report the length.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class SqlCData
    {
    public:
        /// Around a description the caller keeps alive (not owned).
        SqlCData(SqlCTypeMetadataFactory* in_factory, SqlCTypeMetadata* in_metadata);

        /// For a C code: the factory makes the description, which this object owns.
        SqlCData(SqlCTypeMetadataFactory* in_factory, quarn_int16 in_cType);

        ~SqlCData();

        SqlCData(const SqlCData&) = delete;
        SqlCData& operator=(const SqlCData&) = delete;

        SqlCTypeMetadata* GetMetadata() const { return m_metadata; }

        void* GetDataPointer() const { return m_data; }
        void SetDataPointer(void* in_data) { m_data = in_data; }
        quarn_signed_native GetDataLength() const { return m_dataLength; }
        void SetDataLength(quarn_signed_native in_length) { m_dataLength = in_length; }
        quarn_signed_native GetOffset() const { return m_offset; }
        void SetOffset(quarn_signed_native in_offset) { m_offset = in_offset; }
        void* GetBufferAtOffset() const { return static_cast<quarn_uint8*>(m_data) + m_offset; }

        quarn_signed_native GetConvertedLength() const { return m_convertedLength; }
        void SetConvertedLength(quarn_signed_native in_length) { m_convertedLength = in_length; }
        bool IsNull() const { return m_isNull; }
        void SetNull(bool in_isNull) { m_isNull = in_isNull; }
        bool IsBufferValid() const { return m_isBufferValid; }
        void SetBufferValid(bool in_isValid) { m_isBufferValid = in_isValid; }
        bool OwnsMetadata() const { return nullptr != m_ownedMetadata; }

        /// Back to a fresh object for the code: pointer, offset and converted
        /// length 0, not null, buffer valid. The description is reset in
        /// place when its code matches, else replaced by an owned new one.
        void Reset(quarn_int16 in_cType);

    private:
        SqlCTypeMetadataFactory* m_factory;
        // Set when this object made its description; m_metadata then points at it.
        AutoPtr<SqlCTypeMetadata> m_ownedMetadata;
        SqlCTypeMetadata* m_metadata;
        void* m_data = nullptr;
        quarn_signed_native m_dataLength = 0;
        quarn_signed_native m_offset = 0;
        quarn_signed_native m_convertedLength = 0;
        bool m_isNull = false;
        bool m_isBufferValid = true;
    };
}
}

// The pool is declared in a header of its own, which those who include
// this one for it still get.
#include "Support/TypedDataWrapper/SqlCDataPool.h"
