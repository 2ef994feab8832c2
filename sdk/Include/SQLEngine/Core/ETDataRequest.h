// ETDataRequest: the value-transfer record of every RetrieveData of the
// engine: the buffer that receives the value, its type, and the piece asked
// for (a byte offset and a most-bytes size, -1 for all).
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETDataRequest
    {
    public:
        /// Wraps a buffer the caller owns; a null buffer is an assertion failure.
        ETDataRequest(Support::SqlData* in_sqlData, quarn_int64 in_offset, quarn_int64 in_maxSize);

        /// A request with its own buffer for the type (a copy of the type too
        /// when in_ownsMetadata); offset and maximum size 0.
        ETDataRequest(Support::SqlTypeMetadata* in_metadata, bool in_ownsMetadata);

        /// An owning source is copied into a new buffer of the same type; a
        /// wrapping one shares the caller's buffer.
        ETDataRequest(const ETDataRequest& in_another);
        ETDataRequest& operator=(ETDataRequest in_another);

        ~ETDataRequest();

        /// Binds the request to a new buffer for the type; requires an unbound
        /// request; a null type throws the invalid-argument error.
        void Initialize(Support::SqlTypeMetadata* in_metadata);

        /// Replaces the buffer by a new owned one for the type.
        void ResetData(Support::SqlTypeMetadata* in_metadata, bool in_ownsMetadata);
        void ResetData(quarn_int16 in_sqlType, bool in_isUnsigned);

        /// Delivers the piece of the given bytes the request asks for; true
        /// when more remains. A null pointer makes a fixed-length value NULL.
        bool SatisfyWith(const void* in_bytes, quarn_uint32 in_length);

        /// The other value's null flag, then its bytes.
        bool SatisfyWith(const Support::SqlData* in_other);

        /// The text in the value's own encoding; a null string makes it NULL.
        bool SatisfyWith(const Support::quarn_wstring* in_text);

        void Swap(ETDataRequest& io_other);

        Support::SqlTypeMetadata* GetMetadata() const { return m_metadata; }
        Support::SqlData* GetSqlData() const { return m_sqlData; }
        quarn_int64 GetOffset() const { return m_offset; }
        void SetOffset(quarn_int64 in_offset) { m_offset = in_offset; }
        quarn_int64 GetMaxSize() const { return m_maxSize; }
        void SetMaxSize(quarn_int64 in_maxSize) { m_maxSize = in_maxSize; }
        bool OwnsData() const { return m_ownsData; }
        bool OwnsMetadata() const { return m_ownsMetadata; }

        /// Set by the DEFAULT node to ask the writer for the column's default.
        bool IsDefault() const { return m_isDefault; }
        void SetIsDefault(bool in_isDefault) { m_isDefault = in_isDefault; }

    private:
        ETDataRequest();

        Support::SqlTypeMetadata* m_metadata;
        Support::SqlData* m_sqlData;
        quarn_int64 m_offset;
        quarn_int64 m_maxSize;
        bool m_ownsData;
        bool m_ownsMetadata;
        bool m_isDefault;
    };
}
}
