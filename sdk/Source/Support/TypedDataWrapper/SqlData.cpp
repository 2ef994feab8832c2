// SqlData and its three kinds, and the factory that picks the kind and the
// value structure from a type description.
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include "Support/AutoArrayPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstring>

namespace Quarn
{
namespace Support
{
namespace SqlDataDetail
{
    /// Owned arrays start at most this large, whatever the description says.
    constexpr quarn_uint32 MAX_INITIAL_CAPACITY = 256;

    // The inline sizes that the value kinds are known by.
    static_assert(sizeof(TDWDate) == 6);
    // These are the sizes of the internal structures, which differ from the ODBC C values: a
    // TDWTime takes 12 bytes where SQL_C_TYPE_TIME has 6, and a TDWGuid 20 where SQL_C_GUID has
    // 16. A member added to one of them stops the build here.
    static_assert(sizeof(TDWTime) == 12);
    static_assert(sizeof(TDWTimestamp) == 16);
    static_assert(sizeof(TDWGuid) == 20);
    static_assert(sizeof(TDWSingleFieldInterval) == 8);
    static_assert(sizeof(TDWYearMonthInterval) == 12);
    static_assert(sizeof(TDWDayHourInterval) == 12);
    static_assert(sizeof(TDWHourMinuteInterval) == 12);
    static_assert(sizeof(TDWSecondInterval) == 12);
    static_assert(sizeof(TDWDayMinuteInterval) == 16);
    static_assert(sizeof(TDWMinuteSecondInterval) == 16);
    static_assert(sizeof(TDWHourSecondInterval) == 20);
    static_assert(sizeof(TDWDaySecondInterval) == 24);

    // T decides only how the value is stored. What the bytes mean, sign included, has to be read
    // from the metadata.
    template <typename T>
    SqlData* MakeFixed(SqlTypeMetadata* in_metadata)
    {
        return new SqlFixedLengthType<T>(in_metadata);
    }

    // Marked noreturn because the cases that call it have neither break nor return.
    [[noreturn]] void ThrowTypeNotSupported(const char16_t* in_typeName)
    {
        QUARN_THROW(SupportException(SupportError(QU_ERR_INVALID_SQL_TDW_TYPE),
                                     LocalizableStringVecBuilder(1).AddParameter(in_typeName).GetParameters()));
    }

    // Returns a raw new object; CreateNewSqlData puts it into an AutoPtr at once.
    SqlData* MakeStandard(SqlTypeMetadata* in_metadata)
    {
        const TDWType type = in_metadata->GetTDWType();
        switch (type)
        {
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            // Signed and unsigned types share unsigned storage, here and for the wider integers. A
            // TDW_SQL_STINYINT of -1 is held as 255, so a reader must go by the TDW type before
            // comparing or printing.
            return MakeFixed<quarn_uint8>(in_metadata);
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return MakeFixed<quarn_uint16>(in_metadata);
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
            return MakeFixed<quarn_uint32>(in_metadata);
        case TDW_SQL_REAL:
            return MakeFixed<quarn_double32>(in_metadata);
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
            return MakeFixed<quarn_uint64>(in_metadata);
        // As in ODBC, FLOAT is double precision like DOUBLE; only REAL uses the 32-bit storage.
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            return MakeFixed<quarn_double64>(in_metadata);
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return MakeFixed<TDWExactNumericType>(in_metadata);
        case TDW_SQL_TYPE_DATE:
            return MakeFixed<TDWDate>(in_metadata);
        case TDW_SQL_TYPE_TIME:
            return MakeFixed<TDWTime>(in_metadata);
        case TDW_SQL_TYPE_TIMESTAMP:
            return MakeFixed<TDWTimestamp>(in_metadata);
        case TDW_SQL_GUID:
            return MakeFixed<TDWGuid>(in_metadata);
        // These intervals have one field and share one structure. TDW_SQL_INTERVAL_SECOND is not
        // among them: it has its own structure of 12 bytes instead of 8.
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
            return MakeFixed<TDWSingleFieldInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return MakeFixed<TDWDayHourInterval>(in_metadata);
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return MakeFixed<TDWHourMinuteInterval>(in_metadata);
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return MakeFixed<TDWYearMonthInterval>(in_metadata);
        case TDW_SQL_INTERVAL_SECOND:
            return MakeFixed<TDWSecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return MakeFixed<TDWDayMinuteInterval>(in_metadata);
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return MakeFixed<TDWMinuteSecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return MakeFixed<TDWHourSecondInterval>(in_metadata);
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return MakeFixed<TDWDaySecondInterval>(in_metadata);
        case TDW_SQL_CHAR:
        case TDW_SQL_VARCHAR:
        case TDW_SQL_LONGVARCHAR:
        case TDW_SQL_WCHAR:
        case TDW_SQL_WVARCHAR:
        case TDW_SQL_WLONGVARCHAR:
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        case TDW_SQL_LONGVARBINARY:
            // Text and binary values use the same two classes, and the choice depends on who owns
            // the bytes, not on the type. The ownership must therefore be set in the metadata
            // before the data object is made.
            switch (in_metadata->GetBufferOwnership())
            {
            case TDW_BUFFER_OWNED:
                return new SqlVarLengthOwnedType(in_metadata);
            case TDW_BUFFER_ATTACHED:
                return new SqlVarLengthAttachedType(in_metadata);
            default:
                // No break follows, so if this returned, control would run on into the
                // TDW_SQL_NOTYPE case.
                QUARN_INVALID_ENUM(in_metadata->GetBufferOwnership());
            }
        case TDW_SQL_NOTYPE:
            ThrowTypeNotSupported(u"TDW_SQL_NOTYPE");
        // A custom type gets this far only when CreateNewCustomSqlData returned null for it.
        case TDW_SQL_CUSTOM:
            ThrowTypeNotSupported(u"TDW_SQL_CUSTOM");
        default:
            QUARN_INVALID_ENUM(type);
        }
    }
}

    namespace sdd = SqlDataDetail;

    // The offset stays 0 until a derived constructor calls SetDataOffset, since the base does not
    // know where the value will sit.
    SqlData::SqlData(SqlTypeMetadata* in_metadata, quarn_uint32 in_length) :
        m_metadata(in_metadata), m_length(in_length), m_convertedLength(0), m_isNull(false), m_dataOffset(0)
    {
    }

    SqlData::~SqlData() = default;

    void SqlData::SetDataOffset(const void* in_data)
    {
        // The distance from the start of the object is kept in a single byte, so the member passed
        // in has to begin within the first 255 bytes of the object.
        m_dataOffset = static_cast<quarn_uint8>(static_cast<const char*>(in_data) - reinterpret_cast<const char*>(this));
    }

    // The base has no outside buffer to point at; SqlVarLengthAttachedType supplies the version
    // that works.
    void SqlData::AttachBuffer(void* in_buffer, quarn_uint32 in_length)
    {
        QUARN_THROW_INVALID_OPERATION("AttachBuffer");
    }

    SqlVarLengthOwnedType::SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata) :
        SqlData(in_metadata, 0), m_capacity(0)
    {
        QUARN_ASSERT(TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership());
        const quarn_uint32 requested = in_metadata->GetLengthOrIntervalPrecision();
        // A described length of 40 allocates 40 bytes, one of 8000 only 256; SetLength makes the
        // rest available when a value needs it.
        m_capacity = (requested < sdd::MAX_INITIAL_CAPACITY) ? requested : sdd::MAX_INITIAL_CAPACITY;
        m_buffer.Reset(new quarn_uint8[m_capacity]);
        // A new object reports its full capacity as length, not 0, so SetLength has to be called
        // once the real size is known.
        m_length = m_capacity;
        // Records where the m_buffer member is, not where the bytes are, so the offset stays right
        // when SetLength swaps the array.
        SetDataOffset(&m_buffer);
    }

    // Grows the array when needed and never shrinks it, so a shorter length keeps the capacity for
    // later values. Growing moves the bytes, and pointers taken earlier are then no longer valid.
    void SqlVarLengthOwnedType::SetLength(quarn_uint32 in_length)
    {
        if (in_length > m_capacity)
        {
            // Geometric at every size, so a value appended in small pieces is
            // copied a logarithmic number of times, not once per piece.
            quarn_uint32 capacity = in_length;
            // Multiplying 0 would never reach the wanted length and the loop would not end, so an
            // empty buffer gets exactly in_length bytes.
            if (0 != m_capacity)
            {
                // Computed as a double so that growth past the 32-bit range cannot wrap. From 256
                // to a length of 1000 it goes 384, 576, 864, 1296, and 1296 becomes the capacity.
                double grown = m_capacity;
                while (grown < static_cast<double>(in_length))
                {
                    grown *= 1.5;
                }
                // Capped at the largest 32-bit value, which is still enough because in_length has
                // the same type.
                capacity = (grown >= static_cast<double>(QUARN_UINT32_MAX)) ? QUARN_UINT32_MAX
                                                                           : static_cast<quarn_uint32>(grown);
            }
            // The new array exists before the old one goes, and takes its bytes.
            AutoArrayPtr<quarn_uint8> buffer(new quarn_uint8[capacity]);
            // Copies the whole old capacity, not just m_length bytes, so data beyond a shortened
            // length survives. Bytes above the old capacity are uninitialised until the caller
            // writes them.
            if (0 != m_capacity)
            {
                std::memcpy(buffer.Get(), m_buffer.Get(), m_capacity);
            }
            // The members change only after the allocation succeeded; if it throws, the buffer,
            // capacity and length are still the old ones.
            m_buffer = std::move(buffer);
            m_capacity = capacity;
        }
        m_length = in_length;
    }

    // Starts with no buffer and length 0, so AttachBuffer has to be called before the data is
    // read.
    SqlVarLengthAttachedType::SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata) :
        SqlData(in_metadata, 0), m_buffer(nullptr)
    {
        QUARN_ASSERT(TDW_BUFFER_ATTACHED == in_metadata->GetBufferOwnership());
        SetDataOffset(&m_buffer);
    }

    // The length belongs to the attached memory and changes only together with it, through
    // AttachBuffer.
    void SqlVarLengthAttachedType::SetLength(quarn_uint32 in_length)
    {
        QUARN_THROW_INVALID_OPERATION("SetLength");
    }

    void SqlVarLengthAttachedType::AttachBuffer(void* in_buffer, quarn_uint32 in_length)
    {
        // Keeps the address without copying, so the memory has to stay alive for as long as this
        // object is read. A second call simply replaces the first.
        m_buffer = in_buffer;
        m_length = in_length;
    }

    SqlDataFactory::~SqlDataFactory() = default;

    // Null means the type is not custom and the standard kinds apply.
    SqlData* SqlDataFactory::CreateNewCustomSqlData(SqlTypeMetadata* in_metadata)
    {
        return nullptr;
    }

    AutoPtr<SqlData> SqlDataFactory::CreateNewSqlData(SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(in_metadata);
        // The hook is asked first for every type, so it can also replace the class of a standard
        // one.
        AutoPtr<SqlData> result(CreateNewCustomSqlData(in_metadata));
        if (result.IsNull())
        {
            result = AutoPtr<SqlData>(sdd::MakeStandard(in_metadata));
        }
        QUARN_ASSERT(!result.IsNull());
        return result;
    }
}
}
