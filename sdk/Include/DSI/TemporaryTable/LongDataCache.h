// LongDataCache: an append-only spill file of whole long values.  A value
// is copied into it chunk by chunk from its source and described afterwards
// by an 8-byte locator: its length and the position of its first byte, both
// 32-bit, so one cache addresses at most 4294967295 bytes.  A value that
// would reach past that is refused before any of it is written.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class SqlDataFactory;
    class SqlTypeMetadataFactory;
}
namespace DSI
{
    class IConnection;

    class LongDataCache
    {
    public:
        /// Bytes of a locator: the u32 length, then the u32 position.
        static constexpr quarn_uint32 LOCATOR_LENGTH = 8;
        /// Chunk size when the driver's retrieve-data chunk size is below 1.
        static constexpr quarn_int32 DEFAULT_CHUNK_SIZE = 1048576;
        /// The greatest end position a locator can describe.
        static constexpr quarn_uint64 MAX_END_POSITION = 0xFFFFFFFFULL;

        /// The connection's factories (may be null: the process's, or before
        /// start-up ones of their own).
        static Support::SqlTypeMetadataFactory* GetTypeFactory(IConnection* in_connection);
        static Support::SqlDataFactory* GetDataFactory(IConnection* in_connection);

        /// Types and values from the connection's factories, else the
        /// process's; the file from FileFactory, at the first value cached.
        explicit LongDataCache(IConnection* in_connection);

        /// Over the file given (tests): values are appended at its end.
        LongDataCache(IConnection* in_connection, Support::AutoPtr<Support::IFile> in_file);

        virtual ~LongDataCache();

        LongDataCache(const LongDataCache&) = delete;
        LongDataCache& operator=(const LongDataCache&) = delete;

        /// Appends the source column's current value whole; the locator,
        /// the same scratch object each time.
        Support::SqlData* CacheData(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch);

        /// Reads at most in_maxSize bytes (-1: all) of the located value from
        /// in_offset; true when more remains.
        bool RetrieveData(Support::SqlData* in_locator, Support::SqlData* io_value, quarn_int32 in_offset,
                          quarn_int32 in_maxSize);

        /// Forgets every value cached (their locators no longer read) and
        /// closes the file; the next value opens a new one from FileFactory.
        void Clear();

        quarn_int32 GetChunkSize() const { return m_chunkSize; }
        quarn_uint64 GetEndPosition() const { return m_endPosition; }

    protected:
        /// Fills the scratch value with the next piece of the column's
        /// current value from in_offset, at most in_chunkSize bytes; true
        /// while more remains.
        virtual bool RetrieveSourceDataToCache(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch,
                                               quarn_int32 in_offset, quarn_int32 in_chunkSize) = 0;

        /// The locator cell's value type and scratch value.
        Support::SqlData* GetLocator() { return m_locator.Get(); }

    private:
        LongDataCache(IConnection* in_connection, Support::AutoPtr<Support::IFile> in_file, bool in_fileGiven);

        [[noreturn]] void ThrowTooLarge(quarn_uint64 in_start, quarn_uint64 in_length);

        Support::AutoPtr<Support::SqlTypeMetadata> m_locatorType;
        Support::AutoPtr<Support::SqlData> m_locator;
        quarn_int32 m_chunkSize;
        Support::AutoPtr<Support::IFile> m_file;
        quarn_uint32 m_bufferCapacity;
        Support::AutoArrayPtr<quarn_uint8> m_buffer;
        /// Where the next value is appended; kept wide so that the check
        /// against the locator's range cannot wrap.
        quarn_uint64 m_endPosition;
    };
}
}
