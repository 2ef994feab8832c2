// The long-data cache: whole values appended to one spill file, found again
// through their locators.  The end position is checked against the range of
// a locator before each piece is written, so a value that would not fit is
// refused and the locators already given out stay true.
#include "DSI/TemporaryTable/LongDataCache.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace DSI
{
namespace LongDataCacheDetail
{
    // Appends whole long values to one spill file and hands out binary locators by which they are
    // read back. A locator holds the value's length in bytes 0 to 3 and its start position in
    // bytes 4 to 7. CacheData pulls a value from the source piece by piece, writes it at
    // m_endPosition and fills the shared m_locator; RetrieveData decodes a locator and reads the
    // wanted range. m_endPosition moves only once a value is complete, so a value given up halfway
    // does not count as stored.
    quarn_uint32 ReadU32(const quarn_uint8* in_bytes)
    {
        return static_cast<quarn_uint32>(in_bytes[0]) | (static_cast<quarn_uint32>(in_bytes[1]) << 8) |
               (static_cast<quarn_uint32>(in_bytes[2]) << 16) | (static_cast<quarn_uint32>(in_bytes[3]) << 24);
    }

    // Lowest byte first, whatever the byte order of the host: 0x01020304 is stored as 04 03 02 01,
    // which ReadU32 puts together again.
    void WriteU32(quarn_uint8* out_bytes, quarn_uint32 in_value)
    {
        for (int i = 0; i < 4; ++i)
        {
            out_bytes[i] = static_cast<quarn_uint8>(in_value >> (8 * i));
        }
    }
}

using namespace LongDataCacheDetail;

    // The connection's own factory comes first, then the process-wide one if it exists, then a
    // local static built on first use. The caller does not own the result.
    Support::SqlTypeMetadataFactory* LongDataCache::GetTypeFactory(IConnection* in_connection)
    {
        if (nullptr != in_connection)
        {
            return in_connection->GetSqlTypeMetadataFactory();
        }
        if (Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
        {
            return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
        }
        // Before start-up (tools, tests): a binary type has no encoding to set.
        static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
        return &s_factory;
    }

    // Chooses in the same order as GetTypeFactory, so the locator's type and data come from
    // matching sources.
    Support::SqlDataFactory* LongDataCache::GetDataFactory(IConnection* in_connection)
    {
        if (nullptr != in_connection)
        {
            return in_connection->GetSqlDataFactory();
        }
        if (Support::SingletonWrapperT<Support::SqlDataFactory>::HasInstance())
        {
            return Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
        }
        static Support::SqlDataFactory s_factory;
        return &s_factory;
    }


    // Most caches never see a long value: the file is opened for the first.
    LongDataCache::LongDataCache(IConnection* in_connection) : LongDataCache(in_connection, Support::AutoPtr<Support::IFile>(), false) {}

    // The flag true makes the constructor below insist on a file, whereas a cache built from a
    // connection alone may start without one.
    LongDataCache::LongDataCache(IConnection* in_connection, Support::AutoPtr<Support::IFile> in_file) :
        LongDataCache(in_connection, std::move(in_file), true)
    {
    }

    LongDataCache::LongDataCache(IConnection* in_connection, Support::AutoPtr<Support::IFile> in_file,
                                 bool in_fileGiven) :
        m_chunkSize(DSIDriverSingleton::GetMaxRetrieveDataChunkSize()),
        m_file(std::move(in_file)),
        m_bufferCapacity(0),
        m_endPosition(0)
    {
        QUARN_ASSERT(!in_fileGiven || !m_file.IsNull());
        // CacheData passes this as the largest size of a piece, so it has to be at least 1.
        if (m_chunkSize < 1)
        {
            m_chunkSize = DEFAULT_CHUNK_SIZE;
        }
        if (!m_file.IsNull())
        {
            m_file->SetErrorMode(Support::ERRORMODE_THROW);
            // A file handed over may hold bytes already.
            const quarn_int64 end = m_file->Seek(0, Support::DIRECTION_FROM_END);
            // New values go behind those bytes: in a file of 500 bytes the first value starts at
            // position 500.
            m_endPosition = (end > 0) ? static_cast<quarn_uint64>(end) : 0;
        }
        m_locatorType.Reset(GetTypeFactory(in_connection)->CreateNewSqlTypeMetadata(SQL_BINARY));
        m_locatorType->SetLengthOrIntervalPrecision(LOCATOR_LENGTH);
        m_locator = GetDataFactory(in_connection)->CreateNewSqlData(m_locatorType.Get());
        m_locator->SetNull(false);
        m_locator->SetLength(LOCATOR_LENGTH);
        std::memset(m_locator->GetBuffer(), 0, LOCATOR_LENGTH);
    }

    LongDataCache::~LongDataCache()
    {
        m_buffer.Reset();
        m_file.Reset();
        // The locator was created with a raw pointer to the type, so it is released before the
        // type.
        m_locator.Reset();
        m_locatorType.Reset();
    }

    // Gives the file up, and with it the values behind all locators handed out so far. The null
    // m_file makes the next CacheData create a new file and start again at position 0.
    void LongDataCache::Clear()
    {
        m_file.Reset();
        m_endPosition = 0;
    }

    // Needs m_file to be set, since its name goes into the message. The detail with start and
    // length is nested as the third parameter of the general swap file error.
    void LongDataCache::ThrowTooLarge(quarn_uint64 in_start, quarn_uint64 in_length)
    {
        Support::LocalizableDiagnosticBuilder inner(DSI_ERROR, quarn_wstring(u"LongDataCacheFull"), 2);
        inner.AddParameter(Support::NumberConverter::ConvertUInt64ToWString(in_start));
        inner.AddParameter(Support::NumberConverter::ConvertUInt64ToWString(in_length));
        Support::LocalizableDiagnosticBuilder builder(DSI_ERROR, quarn_wstring(u"SwapFileErr"), 3);
        builder.AddParameter(m_file->GetName());
        builder.AddParameter(quarn_wstring(u"written"));
        builder.AddParameter(inner.Build());
        QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, builder.Build()));
    }

    // The result is the one shared m_locator, which the next call overwrites, so its bytes must be
    // stored before another value is cached. A value of 10 bytes cached at position 500 gives
    // length 10 and start 500, and moves m_endPosition to 510.
    Support::SqlData* LongDataCache::CacheData(quarn_uint16 in_sourceColumn, Support::SqlData* io_scratch)
    {
        QUARN_ASSERT(nullptr != io_scratch);
        if (m_file.IsNull())
        {
            m_file = FileFactory::Create(nullptr);
            m_file->SetErrorMode(Support::ERRORMODE_THROW);
        }
        const quarn_uint64 start = m_endPosition;
        // An earlier value or read that failed may have left the file position anywhere.
        m_file->Seek(static_cast<quarn_int64>(start), Support::DIRECTION_FROM_START);
        quarn_uint64 offset = 0;
        bool more = true;
        while (more)
        {
            more = RetrieveSourceDataToCache(in_sourceColumn, io_scratch, QUARN_NUMERIC_CAST(quarn_int32, offset),
                                             m_chunkSize);
            // A NULL piece counts as zero bytes, so a NULL source value gets a valid locator of
            // length 0.
            const quarn_uint64 length = io_scratch->IsNull() ? 0 : io_scratch->GetLength();
            // Nothing of a piece that would leave the locator's range is
            // written; the pieces before it are overwritten by the next value.
            if (length > MAX_END_POSITION - start - offset)
            {
                ThrowTooLarge(start, offset + length);
            }
            if (0 < length)
            {
                m_file->Write(io_scratch->GetBuffer(), static_cast<quarn_int64>(length));
            }
            offset += length;
        }
        m_endPosition = start + offset;
        quarn_uint8* locator = static_cast<quarn_uint8*>(m_locator->GetBuffer());
        WriteU32(locator, static_cast<quarn_uint32>(offset));
        WriteU32(locator + 4, static_cast<quarn_uint32>(start));
        m_locator->SetNull(false);
        return m_locator.Get();
    }

    // Reads up to in_maxSize bytes from in_offset on and returns whether bytes remain after them;
    // -1 asks for all the rest. Of a 10-byte value, offset 4 with size 4 reads bytes 4 to 7 and
    // returns true, while offset 8 with size 4 reads 2 bytes and returns false. An offset equal to
    // the length is valid and gives an empty piece.
    bool LongDataCache::RetrieveData(Support::SqlData* in_locator, Support::SqlData* io_value, quarn_int32 in_offset,
                                     quarn_int32 in_maxSize)
    {
        if ((nullptr == in_locator) || in_locator->IsNull() || (in_locator->GetLength() < LOCATOR_LENGTH) ||
            (nullptr == io_value))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint8* locator = static_cast<const quarn_uint8*>(in_locator->GetBuffer());
        const quarn_uint32 length = ReadU32(locator);
        const quarn_uint32 position = ReadU32(locator + 4);
        // No value was cached: no locator can be ours.
        if (m_file.IsNull() || (in_offset < 0) || (static_cast<quarn_uint32>(in_offset) > length) || (in_maxSize < -1))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint32 offset = static_cast<quarn_uint32>(in_offset);
        quarn_uint32 count = length - offset;
        bool more = false;
        if ((-1 != in_maxSize) && (static_cast<quarn_uint32>(in_maxSize) < count))
        {
            count = static_cast<quarn_uint32>(in_maxSize);
            more = true;
        }
        m_file->Seek(static_cast<quarn_int64>(position) + offset, Support::DIRECTION_FROM_START);
        io_value->SetNull(false);
        if (Support::TDW_BUFFER_OWNED == io_value->GetMetadata()->GetBufferOwnership())
        {
            io_value->SetLength(count);
            if (0 < count)
            {
                m_file->ReadFully(io_value->GetBuffer(), static_cast<quarn_int64>(count));
            }
        }
        else
        {
            // A value that does not own its buffer is pointed at m_buffer. Its bytes hold only
            // until the next such read, which overwrites the buffer or replaces it with a larger
            // one.
            if (m_bufferCapacity < count)
            {
                m_buffer.Reset(new quarn_uint8[count]);
                m_bufferCapacity = count;
            }
            if (0 < count)
            {
                m_file->ReadFully(m_buffer.Get(), static_cast<quarn_int64>(count));
            }
            io_value->AttachBuffer(m_buffer.Get(), count);
        }
        m_file->Seek(static_cast<quarn_int64>(m_endPosition), Support::DIRECTION_FROM_START);
        return more;
    }
}
}
