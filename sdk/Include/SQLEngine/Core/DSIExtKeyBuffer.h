// DSIExtKeyBuffer: one key value of an index seek held as raw bytes. Seek
// conditions point their segments into key buffers; a buffer either refers
// to bytes that belong to someone else or owns a copy, and keeps values of
// the fixed-size types inline so that setting a new key never allocates.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    /// A key value's bytes (not owned) and their count; a null pointer with
    /// length 0 stands for SQL NULL.
    struct DSIExtKeySegment
    {
        const void* m_data = nullptr;
        quarn_uint32 m_length = 0;
    };

    class DSIExtKeyBuffer
    {
    public:
        virtual ~DSIExtKeyBuffer() = default;

        DSIExtKeyBuffer(const DSIExtKeyBuffer&) = delete;
        DSIExtKeyBuffer& operator=(const DSIExtKeyBuffer&) = delete;

        /// A new buffer with the same value that always owns its bytes.
        virtual Support::AutoPtr<DSIExtKeyBuffer> Clone() const = 0;

        /// Stores the segment's value (referenced or copied, by class).
        virtual void SetData(const DSIExtKeySegment& in_segment) = 0;

        /// Picks the class by the column's type: variable-length types get a
        /// referencing or an owning byte buffer, fixed-size types always a
        /// buffer that keeps its own copy. An unknown type throws
        /// "SQLTypeNotSupported".
        static Support::AutoPtr<DSIExtKeyBuffer> CreateBuffer(const Support::SqlTypeMetadata& in_metadata,
                                                             bool in_ownsData);

        /// Null when the buffer holds no value.
        const void* GetData() const { return m_data; }
        quarn_uint32 GetLength() const { return m_length; }
        bool OwnsData() const { return m_ownsData; }
        DSIExtKeySegment GetSegment() const { return DSIExtKeySegment{m_data, m_length}; }

    protected:
        explicit DSIExtKeyBuffer(bool in_ownsData) : m_ownsData(in_ownsData) {}

        const void* m_data = nullptr;
        quarn_uint32 m_length = 0;
        bool m_ownsData;
    };

    /// Points at the caller's bytes; nothing is copied.
    class DSIExtReferencingKeyBuffer final : public DSIExtKeyBuffer
    {
    public:
        DSIExtReferencingKeyBuffer() : DSIExtKeyBuffer(false) {}

        Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
        void SetData(const DSIExtKeySegment& in_segment) override;
    };

    /// Copies the bytes into an array it reuses while new values fit.
    class DSIExtOwningKeyBuffer final : public DSIExtKeyBuffer
    {
    public:
        DSIExtOwningKeyBuffer() : DSIExtKeyBuffer(true) {}

        /// A copy of exactly the given bytes; a null pointer holds no value.
        DSIExtOwningKeyBuffer(const void* in_data, quarn_uint32 in_length);

        Support::AutoPtr<DSIExtKeyBuffer> Clone() const override;
        void SetData(const DSIExtKeySegment& in_segment) override;

        quarn_uint32 GetCapacity() const { return m_capacity; }

    private:
        quarn_uint32 m_capacity = 0;
        Support::AutoArrayPtr<quarn_uint8> m_bytes;
    };
}
}
