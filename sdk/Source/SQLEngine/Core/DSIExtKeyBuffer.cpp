// DSIExtKeyBuffer: the byte buffers and the fixed-size value buffers, and the
// choice between them by SQL type.
#include "SQLEngine/Core/DSIExtKeyBuffer.h"

#include <cstring>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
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
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace keybuffer_detail
    {
        // A value of a fixed-size type kept inline; the behaviour depends on
        // the size only, so one class per value structure.
        template <typename ValueT>
        class FixedKeyBuffer final : public DSIExtKeyBuffer
        {
        public:
            // The base is told that the data is owned, as in DSIExtOwningKeyBuffer, because the
            // value lives inside this object.
            FixedKeyBuffer() : DSIExtKeyBuffer(true), m_value() {}

            // The copy's m_data has to point at its own m_value. Copying the pointer instead would
            // leave the clone reading this object's memory, even after this object is gone.
            Support::AutoPtr<DSIExtKeyBuffer> Clone() const override
            {
                Support::AutoPtr<FixedKeyBuffer> copy(new FixedKeyBuffer());
                copy->m_value = m_value;
                // Only m_data tells whether there is a value; m_value may still hold an earlier
                // one.
                if (nullptr != m_data)
                {
                    copy->m_data = &copy->m_value;
                    copy->m_length = sizeof(ValueT);
                }
                return copy;
            }

            // Copies sizeof(ValueT) bytes and ignores the length in the segment, so the source
            // must hold a whole value. A buffer for quarn_uint32 reads 4 bytes and reports a
            // length of 4 whatever the segment says.
            void SetData(const DSIExtKeySegment& in_segment) override
            {
                if (nullptr == in_segment.m_data)
                {
                    m_data = nullptr;
                    m_length = 0;
                    return;
                }
                // A byte copy, so the source need not be aligned for ValueT.
                std::memcpy(static_cast<void*>(&m_value), in_segment.m_data, sizeof(ValueT));
                m_data = &m_value;
                m_length = sizeof(ValueT);
            }

        private:
            ValueT m_value;
        };

        // Returns the buffer as its base type, so a case in CreateBuffer has to name only the
        // value structure. That structure fixes how many bytes SetData copies.
        template <typename ValueT>
        Support::AutoPtr<DSIExtKeyBuffer> MakeFixed()
        {
            return Support::AutoPtr<DSIExtKeyBuffer>(new FixedKeyBuffer<ValueT>());
        }
    }

    // The clone owns its bytes although this buffer does not, so it stays valid after the memory
    // referred to here is changed or freed.
    Support::AutoPtr<DSIExtKeyBuffer> DSIExtReferencingKeyBuffer::Clone() const
    {
        return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtOwningKeyBuffer(m_data, m_length));
    }

    // Keeps the caller's pointer without copying, so that memory must stay alive and unchanged for
    // as long as this buffer's data is used.
    void DSIExtReferencingKeyBuffer::SetData(const DSIExtKeySegment& in_segment)
    {
        m_data = in_segment.m_data;
        // Null data always goes with length 0, even if the segment carries another length.
        m_length = (nullptr == in_segment.m_data) ? 0 : in_segment.m_length;
    }

    // Both Clone methods that copy bytes pass their data here, null included. Null leaves the
    // buffer without an array, and a later SetData allocates one.
    DSIExtOwningKeyBuffer::DSIExtOwningKeyBuffer(const void* in_data, quarn_uint32 in_length) : DSIExtKeyBuffer(true)
    {
        if (nullptr == in_data)
        {
            return;
        }
        // An empty value still gets an array, of one byte, while m_capacity records 0. m_data is
        // then not null, which keeps an empty value apart from a null one.
        m_bytes.Reset(new quarn_uint8[in_length == 0 ? 1 : in_length]);
        m_capacity = in_length;
        std::memcpy(m_bytes.Get(), in_data, in_length);
        m_data = m_bytes.Get();
        m_length = in_length;
    }

    // Only the current value is copied, not the spare room: 3 bytes held in a 10-byte array give a
    // clone with capacity 3.
    Support::AutoPtr<DSIExtKeyBuffer> DSIExtOwningKeyBuffer::Clone() const
    {
        return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtOwningKeyBuffer(m_data, m_length));
    }

    void DSIExtOwningKeyBuffer::SetData(const DSIExtKeySegment& in_segment)
    {
        if (nullptr == in_segment.m_data)
        {
            // The array and m_capacity are kept, so a later value that fits needs no allocation.
            m_data = nullptr;
            m_length = 0;
            return;
        }
        // The test for a missing array is needed for empty values: with capacity 0 and length 0
        // the comparison is false, and m_data would have nothing to point at. With capacity 4, a
        // 6-byte value allocates and a 2-byte value after it does not.
        if (!m_bytes || (m_capacity < in_segment.m_length))
        {
            // Grows only: a shorter value reuses the array.
            m_bytes.Reset(new quarn_uint8[in_segment.m_length == 0 ? 1 : in_segment.m_length]);
            m_capacity = in_segment.m_length;
        }
        // memmove allows the segment to point into this buffer's own array, which memcpy does not.
        std::memmove(m_bytes.Get(), in_segment.m_data, in_segment.m_length);
        m_data = m_bytes.Get();
        m_length = in_segment.m_length;
    }

    // Only custom, character and binary types look at in_ownsData. Fixed-size types get an inline
    // copy either way, so a caller that asks for a referencing buffer can receive an owning one.
    Support::AutoPtr<DSIExtKeyBuffer> DSIExtKeyBuffer::CreateBuffer(const Support::SqlTypeMetadata& in_metadata,
                                                                   bool in_ownsData)
    {
        using namespace keybuffer_detail;
        const quarn_int16 sqlType = in_metadata.GetSqlType();
        // Values of a custom type are handled as plain bytes whatever their SQL type code is, so
        // this test has to come before the switch.
        if (0 != in_metadata.GetCustomTypeSubcode())
        {
            return in_ownsData ? Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtOwningKeyBuffer())
                               : Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtReferencingKeyBuffer());
        }
        switch (sqlType)
        {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return in_ownsData ? Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtOwningKeyBuffer())
                               : Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtReferencingKeyBuffer());
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return MakeFixed<Support::TDWExactNumericType>();
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return MakeFixed<double>();
        case SQL_REAL:
        case SQL_INTEGER:
            // Only the size counts here: a REAL travels as its raw 4 bytes in the same buffer
            // class as an INTEGER, with no conversion.
            return MakeFixed<quarn_uint32>();
        case SQL_SMALLINT:
            return MakeFixed<quarn_uint16>();
        case SQL_TINYINT:
        case SQL_BIT:
            return MakeFixed<quarn_uint8>();
        case SQL_BIGINT:
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            // Stops the build if the interval structure changes size, because SetData would then
            // copy the wrong number of bytes.
            static_assert(sizeof(Support::TDWSingleFieldInterval) == sizeof(quarn_uint64),
                          "a single-field interval shares the 64-bit buffer");
            return MakeFixed<quarn_uint64>();
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return MakeFixed<Support::TDWDate>();
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return MakeFixed<Support::TDWTime>();
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return MakeFixed<Support::TDWTimestamp>();
        case SQL_GUID:
            return MakeFixed<Support::TDWGuid>();
        case SQL_INTERVAL_SECOND:
            // SECOND has a structure of its own, so it stays out of the 64-bit group that holds
            // the other single-field intervals.
            return MakeFixed<Support::TDWSecondInterval>();
        case SQL_INTERVAL_YEAR_TO_MONTH:
            return MakeFixed<Support::TDWYearMonthInterval>();
        case SQL_INTERVAL_DAY_TO_HOUR:
            return MakeFixed<Support::TDWDayHourInterval>();
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return MakeFixed<Support::TDWHourMinuteInterval>();
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return MakeFixed<Support::TDWDayMinuteInterval>();
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return MakeFixed<Support::TDWMinuteSecondInterval>();
        case SQL_INTERVAL_DAY_TO_SECOND:
            return MakeFixed<Support::TDWDaySecondInterval>();
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return MakeFixed<Support::TDWHourSecondInterval>();
        default:
            break;
        }
        // There is no fallback buffer, since the number of bytes to copy would be unknown. The
        // message receives the type's name first and its number second.
        QUARN_THROW(Support::SupportException(
            Support::SupportError(Support::QU_ERR_INVALID_SQL_TYPE),
            Support::LocalizableStringVecBuilder(2)
                .AddParameter(Support::quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(sqlType)))
                .AddParameter(Support::IntToString(sqlType))
                .GetParameters()));
    }
}
}
