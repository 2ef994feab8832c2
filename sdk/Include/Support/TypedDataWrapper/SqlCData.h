// SqlCData: one application buffer seen through its C type description, and
// SqlCDataPool, which recycles these objects for the statements of a
// connection (or of the process) under a lock.
//
// While the buffer-valid flag is set converters write the value at
// GetBufferAtOffset; while it is clear they only report the length.
#pragma once

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <memory>
#include <vector>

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
        bool OwnsMetadata() const { return m_ownsMetadata; }

        /// Back to a fresh object for the code: pointer, offset and converted
        /// length 0, not null, buffer valid. The description is reset in
        /// place when its code matches, else replaced by an owned new one.
        void Reset(quarn_int16 in_cType);

    private:
        SqlCTypeMetadataFactory* m_factory;
        SqlCTypeMetadata* m_metadata;
        void* m_data;
        quarn_signed_native m_dataLength;
        quarn_signed_native m_offset;
        quarn_signed_native m_convertedLength;
        bool m_isNull;
        bool m_isBufferValid;
        bool m_ownsMetadata;
    };

    class SqlCDataPool
    {
    public:
        /// Null means the process-wide C description factory.
        explicit SqlCDataPool(SqlCTypeMetadataFactory* in_factory = nullptr);
        ~SqlCDataPool();

        SqlCDataPool(const SqlCDataPool&) = delete;
        SqlCDataPool& operator=(const SqlCDataPool&) = delete;

        /// A pooled object reset for the code, or a new one; the caller owns
        /// it until it gives it back. Objects are made and reset outside the
        /// lock, so a failure leaves the pool unchanged.
        std::unique_ptr<SqlCData> Acquire(quarn_int16 in_cType);

        /// Gives an object back; a null object is a programming error.
        void Release(std::unique_ptr<SqlCData> in_data);

        /// The number of free objects (for tests and logs).
        quarn_size_t GetFreeCount();

    private:
        std::vector<SqlCData*> m_freeList;
        CriticalSection m_lock;
        SqlCTypeMetadataFactory* m_factory;
    };
}
}
