// The ARD and APD: a record's C type, octet length and the three bound
// pointers with the bind offset applied, the change counters the cursor
// uses to notice a rebinding, the bookmark record, and the descriptor's
// record table, fields, records and copies.
#include "ODBC/Descriptor/AppDescriptor.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "DSI/Core/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace AppDescriptorDetail
{
    // The highest value DESC_ENCODING accepts, itself included: SetField takes 0 to 140 and
    // refuses 141.
    constexpr SQLINTEGER AdLAST_ENCODING = 140;

    // Gives each application descriptor a number of its own, starting at 1. It is atomic because
    // descriptors can be made on several threads at once. Unlike an address, the number does not
    // come back when a descriptor is freed and another is allocated in its place.
    std::atomic<quarn_uint64> s_adIdentities{0};

    /// The record fields of an application descriptor.
    bool AdIsRecordField(SQLSMALLINT in_field)
    {
        switch (in_field)
        {
            case SQL_DESC_TYPE:
            case SQL_DESC_CONCISE_TYPE:
            case SQL_DESC_DATETIME_INTERVAL_CODE:
            case SQL_DESC_LENGTH:
            case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            case SQL_DESC_PRECISION:
            case SQL_DESC_SCALE:
            case SQL_DESC_OCTET_LENGTH:
            case SQL_DESC_NUM_PREC_RADIX:
            case DescriptorHelper::DESC_ENCODING:
            case SQL_DESC_DATA_PTR:
            case SQL_DESC_OCTET_LENGTH_PTR:
            case SQL_DESC_INDICATOR_PTR:
                return true;
            default:
                return false;
        }
    }

    // These fields carry the pointer itself as their value, where the other fields are passed as
    // the address of an integer. CopyDesc needs the distinction to hand a value on in the right
    // form.
    bool AdIsPointerField(SQLSMALLINT in_field)
    {
        return (SQL_DESC_DATA_PTR == in_field) || (SQL_DESC_OCTET_LENGTH_PTR == in_field) ||
               (SQL_DESC_INDICATOR_PTR == in_field);
    }

    // For these types the precision is the number's size, so GetField reports it for the length
    // fields as well.
    bool AdIsNumeric(const SqlCTypeMetadata& in_metadata)
    {
        return in_metadata.IsExactNumericType() || in_metadata.IsApproximateNumericType();
    }

    // For these types GetField answers both the precision and the scale field from the metadata's
    // precision.
    bool AdIsDatetimeOrInterval(const SqlCTypeMetadata& in_metadata)
    {
        return in_metadata.IsDatetimeType() || in_metadata.IsIntervalType();
    }

}

using namespace AppDescriptorDetail;

// ---- AppDescriptorRecord ----

AppDescriptorRecord::AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_parent,
                                         quarn_uint16 in_number)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT),
      m_data(MakeAutoPtr<SqlCData>(in_connection->GetSqlCTypeMetadataFactory(), SQL_C_DEFAULT)),
      m_parent(in_parent),
      m_number(in_number)
{
}

AppDescriptorRecord::~AppDescriptorRecord() = default;

bool AppDescriptorRecord::IsValidType(SQLSMALLINT in_type)
{
    return GetConversions().IsSupportedCType(in_type);
}

// Switches the record to another C type while keeping the bound buffer. The type is checked before
// anything is touched, so a refused one leaves the record as it was. The return value tells
// whether the C type differs from the previous one.
bool AppDescriptorRecord::SetConciseType(SQLSMALLINT in_conciseType)
{
    RefuseUnacceptedConciseType(in_conciseType);
    const SQLSMALLINT previous = m_data->GetMetadata()->GetCType();
    // The data pointer is carried over the Reset by hand, because a change of type must not unbind
    // the buffer.
    void* data = m_data->GetDataPointer();
    m_data->Reset(in_conciseType);
    m_data->SetDataPointer(data);
    StoreTypesOf(in_conciseType);
    // The new type may be of fixed length where the old one was not, or the reverse, so the data
    // length is worked out again from the stored octet length.
    ApplyOctetLength();
    return previous != in_conciseType;
}

// The counter is kept by the parent under the record's number, not in the record, so it goes on
// counting when the record is dropped and made again. The default record has no parent and reports
// 0.
quarn_uint64 AppDescriptorRecord::GetStamp()
{
    return (nullptr == m_parent) ? 0 : m_parent->GetRecordCounter(m_number);
}

// Only types of variable length take their size from the application. With an octet length of 100,
// a character buffer gets a data length of 100, while a type with a 4-byte value gets 4.
// m_octetLength itself stays 100, and GetField returns it unchanged.
void AppDescriptorRecord::ApplyOctetLength()
{
    SqlCTypeMetadata& metadata = *m_data->GetMetadata();
    if (!metadata.IsFixedLength())
    {
        metadata.SetOctetLength(DescriptorHelper::ClampToUInt32(m_octetLength));
    }
    m_data->SetDataLength(metadata.IsFixedLength() ? static_cast<SQLLEN>(metadata.GetValueSize()) : m_octetLength);
}

// Clears the consistency mark, as the fields checked earlier are no longer the ones in force, and
// raises the parent's counters so that a cursor can see the change.
void AppDescriptorRecord::OnChanged()
{
    m_isConsistent = false;
    if (nullptr != m_parent)
    {
        m_parent->OnRecordChanged(m_number);
    }
}

void AppDescriptorRecord::GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength)
{
    const SqlCTypeMetadata& metadata = *m_data->GetMetadata();
    switch (in_field)
    {
        case SQL_DESC_TYPE:
            Descriptor::WriteIntegerField(in_field, m_type, out_value, out_stringLength);
            return;
        case SQL_DESC_CONCISE_TYPE:
            Descriptor::WriteIntegerField(in_field, metadata.GetCType(), out_value, out_stringLength);
            return;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            Descriptor::WriteIntegerField(in_field, m_subcode, out_value, out_stringLength);
            return;
        case SQL_DESC_LENGTH:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            // A numeric type has no character length of its own, so its precision is reported
            // instead.
            Descriptor::WriteIntegerField(in_field,
                                          AdIsNumeric(metadata) ? static_cast<SQLLEN>(metadata.GetPrecision())
                                                                : static_cast<SQLLEN>(
                                                                      metadata.GetLengthOrIntervalPrecision()),
                                          out_value, out_stringLength);
            return;
        case SQL_DESC_PRECISION:
            // For character and binary types the length stands in for the precision, cut to the 16
            // bits of the field. A length of 70000 is therefore read as 4464.
            Descriptor::WriteIntegerField(
                in_field,
                (AdIsNumeric(metadata) || AdIsDatetimeOrInterval(metadata))
                    ? static_cast<SQLLEN>(metadata.GetPrecision())
                    : static_cast<SQLLEN>(static_cast<SQLSMALLINT>(metadata.GetLengthOrIntervalPrecision() & 0xFFFF)),
                out_value, out_stringLength);
            return;
        case SQL_DESC_SCALE:
            Descriptor::WriteIntegerField(in_field,
                                          AdIsDatetimeOrInterval(metadata) ? metadata.GetPrecision()
                                                                           : metadata.GetScale(),
                                          out_value, out_stringLength);
            return;
        case SQL_DESC_OCTET_LENGTH:
            // The value as the application set it, even for a fixed-length type whose data length
            // ignores it.
            Descriptor::WriteIntegerField(in_field, m_octetLength, out_value, out_stringLength);
            return;
        case SQL_DESC_NUM_PREC_RADIX:
            Descriptor::WriteIntegerField(in_field, metadata.GetNumPrecRadix(), out_value, out_stringLength);
            return;
        case DescriptorHelper::DESC_ENCODING:
            Descriptor::WriteIntegerField(in_field, static_cast<SQLLEN>(metadata.GetEncoding()), out_value,
                                          out_stringLength);
            return;
        case SQL_DESC_DATA_PTR:
            // The pointer as bound, without the bind offset or the row; GetDataAddress is the one
            // that adds them.
            Descriptor::WritePointerField(m_data->GetDataPointer(), out_value, out_stringLength);
            return;
        case SQL_DESC_OCTET_LENGTH_PTR:
            Descriptor::WritePointerField(m_octetLengthPointer, out_value, out_stringLength);
            return;
        case SQL_DESC_INDICATOR_PTR:
            Descriptor::WritePointerField(m_indicatorPointer, out_value, out_stringLength);
            return;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
}

void AppDescriptorRecord::CheckConsistency()
{
    DescriptorRecord::CheckConsistency(m_data->GetMetadata()->GetCType(), *m_data->GetMetadata());
}

// Pointer fields take in_value itself, the others read an integer of the field's width from where
// it points. The three pointer fields return before OnChanged is reached, so moving a buffer alone
// does not raise the counters. The assertion keeps the parentless default record read-only.
void AppDescriptorRecord::SetField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    QUARN_ASSERT(nullptr != m_parent);
    switch (in_field)
    {
        case SQL_DESC_DATA_PTR:
            // Setting the data pointer is what completes a binding, so type, precision and the
            // rest are checked first. If the check throws, the old pointer stays. This is also why
            // callers that set many fields put the data pointer after the type and length.
            CheckConsistency();
            m_data->SetDataPointer(in_value);
            return;
        case SQL_DESC_INDICATOR_PTR:
            m_indicatorPointer = static_cast<SQLLEN*>(in_value);
            return;
        case SQL_DESC_OCTET_LENGTH_PTR:
            m_octetLengthPointer = static_cast<SQLLEN*>(in_value);
            return;
        default:
            break;
    }
    if (!AdIsRecordField(in_field))
    {
        QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
    const SQLLEN value = Descriptor::ReadIntegerField(in_field, in_value);
    SqlCTypeMetadata& metadata = *m_data->GetMetadata();
    bool changed = false;
    switch (in_field)
    {
        case SQL_DESC_CONCISE_TYPE:
            changed = SetConciseType(static_cast<SQLSMALLINT>(value));
            break;
        case SQL_DESC_TYPE:
        {
            // The verbose type can change although SetType reports no change, so it is compared as
            // well.
            const SQLSMALLINT previousType = m_type;
            changed = SetType(static_cast<SQLSMALLINT>(value)) || (previousType != m_type);
            break;
        }
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            changed = (m_subcode != static_cast<SQLSMALLINT>(value));
            m_subcode = static_cast<SQLSMALLINT>(value);
            break;
        case SQL_DESC_LENGTH:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
        {
            // For all but intervals, length and precision are written together: a length of 20
            // also gives a precision of 20. An interval keeps them apart, because there the length
            // slot holds the leading precision and the precision slot the one for seconds.
            const quarn_uint32 length = DescriptorHelper::ClampToUInt32(value);
            changed = (metadata.GetLengthOrIntervalPrecision() != length);
            metadata.SetLengthOrIntervalPrecision(length);
            if (SQL_INTERVAL != m_type)
            {
                changed = changed || (metadata.GetPrecision() != static_cast<quarn_int16>(value));
                metadata.SetPrecision(static_cast<quarn_int16>(value));
            }
            break;
        }
        case SQL_DESC_PRECISION:
        {
            const quarn_int16 precision = static_cast<quarn_int16>(value);
            changed = (metadata.GetPrecision() != precision);
            metadata.SetPrecision(precision);
            // An interval's seconds precision is kept in both precision and scale, so either field
            // reads back the same. For other types the value goes into the length instead,
            // mirroring the case above.
            if (SQL_INTERVAL == m_type)
            {
                changed = changed || (metadata.GetScale() != precision);
                metadata.SetScale(precision);
            }
            else
            {
                changed = changed || (metadata.GetLengthOrIntervalPrecision() != DescriptorHelper::ClampToUInt32(value));
                metadata.SetLengthOrIntervalPrecision(DescriptorHelper::ClampToUInt32(value));
            }
            break;
        }
        case SQL_DESC_SCALE:
        {
            const quarn_int16 scale = static_cast<quarn_int16>(value);
            changed = (metadata.GetScale() != scale);
            metadata.SetScale(scale);
            // The same pairing from the other side: on an interval, setting the scale sets the
            // precision too. Other types change only the scale.
            if (SQL_INTERVAL == m_type)
            {
                changed = changed || (metadata.GetPrecision() != scale);
                metadata.SetPrecision(scale);
            }
            break;
        }
        case SQL_DESC_OCTET_LENGTH:
            changed = (m_octetLength != value);
            m_octetLength = value;
            break;
        case SQL_DESC_NUM_PREC_RADIX:
            // Only 0, 2 and 10 are taken, 0 standing for types without a radix; anything else is
            // refused before the metadata is touched.
            if ((0 != value) && (2 != value) && (10 != value))
            {
                QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, u"InvalidNumPrecRadix"));
            }
            changed = (metadata.GetNumPrecRadix() != static_cast<quarn_int32>(value));
            metadata.SetNumPrecRadix(static_cast<quarn_int32>(value));
            break;
        case DescriptorHelper::DESC_ENCODING:
            // The range is checked on the full SQLLEN before the cast, so a value outside it never
            // becomes an encoding.
            if ((value < 0) || (value > AdLAST_ENCODING))
            {
                QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, u"InvalidEncodingType"));
            }
            changed = (static_cast<SQLLEN>(metadata.GetEncoding()) != value);
            metadata.SetEncoding(static_cast<EncodingType>(value));
            break;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
    // Runs after every integer field, changed or not, so the data length always follows from the
    // current type and octet length. It comes before OnChanged, so the record is complete by the
    // time the counters move.
    ApplyOctetLength();
    if (changed)
    {
        OnChanged();
    }
}

// Works out strides and offsets for one row, counted from 1. Bound by column with a 4-byte type,
// an offset of 16 and row 3, the data offset is 16 + 4 * 2 = 24 and, with 8-byte lengths, the
// length offset is 16 + 8 * 2 = 32. The address getters below use what was stored by the last
// call.
void AppDescriptorRecord::SetOffset(SQLULEN in_bindType, SQLLEN in_bindOffset, SQLULEN in_row)
{
    QUARN_ASSERT(in_row > 0);
    const SQLLEN row = static_cast<SQLLEN>(in_row - 1);
    if (SQL_BIND_BY_COLUMN != in_bindType)
    {
        // Bound by row, the bind type is the size of the application's row structure, and data and
        // lengths step by it alike. A size of 48 puts row 3 at 96 bytes.
        m_dataStride = static_cast<SQLLEN>(in_bindType);
        m_lengthStride = static_cast<SQLLEN>(in_bindType);
    }
    else
    {
        const SqlCTypeMetadata& metadata = *m_data->GetMetadata();
        m_lengthStride = static_cast<SQLLEN>(sizeof(SQLLEN));
        // Bound by column, the values lie back to back. A fixed-length type steps by its value
        // size and a variable one by the buffer length given at binding.
        m_dataStride = metadata.IsFixedLength() ? static_cast<SQLLEN>(metadata.GetValueSize()) : m_octetLength;
    }
    m_lengthOffset = in_bindOffset + m_lengthStride * row;
    m_dataOffset = in_bindOffset + m_dataStride * row;
    m_data->SetOffset(m_dataOffset);
    m_bindOffset = in_bindOffset;
}

// A null pointer means not bound and must stay null. Adding the offset to it would make an unbound
// column look bound.
void* AppDescriptorRecord::GetDataAddress() const
{
    void* data = m_data->GetDataPointer();
    return (nullptr == data) ? nullptr : static_cast<quarn_uint8*>(data) + m_dataOffset;
}

SQLLEN* AppDescriptorRecord::GetOctetLengthAddress() const
{
    return (nullptr == m_octetLengthPointer)
               ? nullptr
               : reinterpret_cast<SQLLEN*>(reinterpret_cast<quarn_uint8*>(m_octetLengthPointer) + m_lengthOffset);
}

SQLLEN* AppDescriptorRecord::GetIndicatorAddress() const
{
    return (nullptr == m_indicatorPointer)
               ? nullptr
               : reinterpret_cast<SQLLEN*>(reinterpret_cast<quarn_uint8*>(m_indicatorPointer) + m_lengthOffset);
}

// The bytes are copied because the application's address need not be aligned for an SQLLEN, for
// instance in a packed row structure. The result points at out_copy and lives no longer than it
// does; for a null address out_copy is left untouched.
const SQLLEN* AppDescriptorRecord::CopyLength(const void* in_address, SQLLEN& out_copy)
{
    if (nullptr == in_address)
    {
        return nullptr;
    }
    std::memcpy(&out_copy, in_address, sizeof(out_copy));
    return &out_copy;
}

// ---- AppDescriptor ----

AppDescriptor::AppDescriptor(Connection& in_connection, CriticalSection* in_sharedLock, bool in_hasBookmark)
    : Descriptor(in_connection, in_sharedLock),
      m_defaultRecord(MakeAutoPtr<AppDescriptorRecord>(in_connection.GetDSIConnection(), nullptr, 0)),
      m_hasBookmark(in_hasBookmark),
      m_identity(++s_adIdentities),
      m_recordCounters(1, 0)
{
    // A rowset of one row and one empty slot is the starting state. Slot 0 belongs to the bookmark
    // record even where there is none, so a record's number is also its index and the table holds
    // one entry more than the count.
    m_header.SetArraySize(1);
    m_records.resize(1);
    if (m_hasBookmark)
    {
        m_records[0] = MakeAutoPtr<AppDescriptorRecord>(in_connection.GetDSIConnection(), this, 0);
    }
}

AppDescriptor::~AppDescriptor() = default;

bool AppDescriptor::IsHeaderField(SQLSMALLINT in_field)
{
    switch (in_field)
    {
        case SQL_DESC_ALLOC_TYPE:
        case SQL_DESC_ARRAY_SIZE:
        case SQL_DESC_ARRAY_STATUS_PTR:
        case SQL_DESC_BIND_OFFSET_PTR:
        case SQL_DESC_BIND_TYPE:
        case SQL_DESC_COUNT:
            return true;
        default:
            return false;
    }
}

// Applied only on the route through SetDescField. The internal SetField does not ask it, so the
// radix can still be written from inside.
void AppDescriptor::RejectReadOnlyField(SQLSMALLINT in_field)
{
    if ((SQL_DESC_ALLOC_TYPE == in_field) || (SQL_DESC_NUM_PREC_RADIX == in_field))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"ReadOnlyDescField"));
    }
}

// A number inside the table may still have an empty slot, so both are tested. The negative case
// has to come before the cast, which would turn it into a huge index.
bool AppDescriptor::HasRecord(SQLSMALLINT in_record)
{
    CriticalSectionLock lock(GetLock());
    return (in_record >= 0) && (static_cast<quarn_size_t>(in_record) < m_records.size()) &&
           (nullptr != m_records[in_record]);
}

// Returns null both for a number past the table and for an empty slot. It takes no lock of its
// own.
AppDescriptorRecord* AppDescriptor::FindRecord(quarn_uint16 in_record)
{
    return (in_record < m_records.size()) ? m_records[in_record].Get() : nullptr;
}

// Tells two kinds of missing record apart. With a count of 5 and only record 5 bound, record 3
// reads the default values, while record 6 ends in the no-data result. The default record is
// shared by all empty slots and must not be written through this reference.
AppDescriptorRecord& AppDescriptor::GetRecordOrDefault(quarn_uint16 in_record)
{
    if (in_record >= m_records.size())
    {
        throw NoDataException("InvalidDescIndex");
    }
    AppDescriptorRecord* record = m_records[in_record].Get();
    return (nullptr == record) ? *m_defaultRecord : *record;
}

// The counters only ever grow in number, even when the record table shrinks. A record that is
// dropped and bound again therefore continues its old count and cannot repeat a value a cursor has
// already seen.
void AppDescriptor::GrowCounters(quarn_size_t in_size)
{
    if (m_recordCounters.size() < in_size)
    {
        m_recordCounters.resize(in_size, 0);
    }
}

quarn_uint64 AppDescriptor::GetRecordCounter(quarn_uint16 in_record)
{
    return (in_record < m_recordCounters.size()) ? m_recordCounters[in_record] : 0;
}

// Two levels are raised: m_changeCount says that something in the descriptor changed, and the
// record's own counter says which record it was.
void AppDescriptor::OnRecordChanged(quarn_uint16 in_record)
{
    GrowCounters(static_cast<quarn_size_t>(in_record) + 1);
    ++m_recordCounters[in_record];
    ++m_changeCount;
}

// Used by the writing paths; reading goes through GetRecordOrDefault and makes nothing. The new
// record gets this descriptor as its parent, without which its SetField would fail the assertion.
AppDescriptorRecord& AppDescriptor::GetOrCreateRecord(quarn_uint16 in_record)
{
    GrowCounters(static_cast<quarn_size_t>(in_record) + 1);
    return GetOrMakeRecord(m_records, in_record, [this, in_record] {
        // A new record is a change of its number.
        OnRecordChanged(in_record);
        return MakeAutoPtr<AppDescriptorRecord>(GetDSIConnection(), this, in_record);
    });
}

// in_size is the new count plus one. Going from a count of 5 to 2 gives 3 slots, destroys records
// 3 to 5 and raises their counters, so a cursor that used them notices.
void AppDescriptor::ResizeRecords(quarn_size_t in_size)
{
    const quarn_size_t old = m_records.size();
    m_records.resize(in_size);
    // The old size is included so that each record just removed has a counter to raise.
    GrowCounters(std::max(old, in_size));
    // Every record number above the new count counts as changed.
    for (quarn_size_t number = in_size; number < m_recordCounters.size(); ++number)
    {
        ++m_recordCounters[number];
    }
    ++m_changeCount;
    // With a bookmark, slot 0 is kept filled whatever the count is set to.
    if (m_hasBookmark && !m_records[0])
    {
        m_records[0] = MakeAutoPtr<AppDescriptorRecord>(GetDSIConnection(), this, 0);
    }
}

void AppDescriptor::GetField(DiagManager*, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value,
                             SQLINTEGER, SQLINTEGER* out_stringLength, bool)
{
    CriticalSectionLock lock(GetLock());
    // For header fields the record number is not looked at.
    if (IsHeaderField(in_field))
    {
        m_header.GetField(in_field, out_value, out_stringLength);
        return;
    }
    if (!AdIsRecordField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    if ((0 == in_record) && !m_hasBookmark)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    // A negative number turns into a large unsigned one, -1 into 65535, which lies past the table
    // and so ends as no data.
    GetRecordOrDefault(static_cast<quarn_uint16>(in_record)).GetField(in_field, out_value, out_stringLength);
}

void AppDescriptor::SetDescField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                 SQLINTEGER in_bufferLength)
{
    // Read-only fields are refused first, so they get their own message and not that of an unknown
    // field. Both tests come before the base class is asked to do anything.
    RejectReadOnlyField(in_field);
    if (!IsHeaderField(in_field) && !AdIsRecordField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    Descriptor::SetDescField(in_record, in_field, in_value, in_bufferLength);
}

void AppDescriptor::SetField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_field))
    {
        // The count is compared before and after, because only a real change may resize the table
        // and raise counters. Setting the same count again changes nothing. Other header fields,
        // such as the bind type, raise the overall count but no single record's.
        const SQLSMALLINT before = m_header.GetCount();
        m_header.SetField(in_field, in_value);
        if ((SQL_DESC_COUNT == in_field) && (before != m_header.GetCount()))
        {
            ResizeRecords(static_cast<quarn_size_t>(m_header.GetCount()) + 1);
        }
        else if (SQL_DESC_COUNT != in_field)
        {
            ++m_changeCount;
        }
        return;
    }
    if (!AdIsRecordField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    if ((0 == in_record) && !m_hasBookmark)
    {
        // A write to the bookmark record of a descriptor without one is dropped.
        return;
    }
    // The record is made if it is missing, so setting any field of a new number is enough to bring
    // it into being.
    GetOrCreateRecord(static_cast<quarn_uint16>(in_record)).SetField(in_field, in_value);
}

// Unbinds one record. A number that is negative, past the table or already empty is ignored and
// does not count as a change.
void AppDescriptor::DropRecord(SQLSMALLINT in_record)
{
    CriticalSectionLock lock(GetLock());
    if ((in_record < 0) || (static_cast<quarn_size_t>(in_record) >= m_records.size()) || !m_records[in_record])
    {
        return;
    }
    m_records[in_record].Reset();
    ShrinkAfterDroppingRecord(m_records, in_record);
    // The bookmark record is replaced by a fresh one with default values, since the rest of the
    // class expects slot 0 to be filled when there is a bookmark.
    if (m_hasBookmark && (0 == in_record))
    {
        m_records[0] = MakeAutoPtr<AppDescriptorRecord>(GetDSIConnection(), this, 0);
    }
    OnRecordChanged(static_cast<quarn_uint16>(in_record));
}

void AppDescriptor::GetRecord(DiagManager*, SQLSMALLINT in_record, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                              SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                              SQLSMALLINT* out_precision, SQLSMALLINT* out_scale, SQLSMALLINT*)
{
    CriticalSectionLock lock(GetLock());
    if ((0 == in_record) && !m_hasBookmark)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    // The values are read through the record's GetField, so they follow the same rules as single
    // fields, and the length returned is the octet length. Each output is optional, and a null
    // pointer skips it.
    AppDescriptorRecord& record = GetRecordOrDefault(static_cast<quarn_uint16>(in_record));
    if (nullptr != out_type)
    {
        record.GetField(SQL_DESC_TYPE, out_type, nullptr);
    }
    if (nullptr != out_subType)
    {
        record.GetField(SQL_DESC_DATETIME_INTERVAL_CODE, out_subType, nullptr);
    }
    if (nullptr != out_length)
    {
        record.GetField(SQL_DESC_OCTET_LENGTH, out_length, nullptr);
    }
    if (nullptr != out_precision)
    {
        record.GetField(SQL_DESC_PRECISION, out_precision, nullptr);
    }
    if (nullptr != out_scale)
    {
        record.GetField(SQL_DESC_SCALE, out_scale, nullptr);
    }
}

void AppDescriptor::SetRecord(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                              SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data,
                              SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    CriticalSectionLock lock(GetLock());
    if ((0 == in_record) && !m_hasBookmark)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    // From here the fields are set one by one. If one of them throws, those already set keep their
    // new values.
    AppDescriptorRecord& record = GetOrCreateRecord(static_cast<quarn_uint16>(in_record));
    // The type is set first, as it decides how the precision and scale below are stored. For
    // SQL_DATETIME and SQL_INTERVAL the subtype is needed to find the concise type, and setting
    // that stores the verbose type and subcode too.
    if (SQL_DATETIME == in_type)
    {
        SQLSMALLINT concise = DescriptorHelper::GetDatetimeConciseType(in_subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise);
    }
    else if (SQL_INTERVAL == in_type)
    {
        SQLSMALLINT concise = DescriptorHelper::GetIntervalConciseType(in_subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise);
    }
    else
    {
        record.SetField(SQL_DESC_TYPE, &in_type);
    }
    record.SetField(SQL_DESC_OCTET_LENGTH, &in_length);
    record.SetField(SQL_DESC_PRECISION, &in_precision);
    record.SetField(SQL_DESC_SCALE, &in_scale);
    record.SetField(SQL_DESC_OCTET_LENGTH_PTR, in_stringLength);
    record.SetField(SQL_DESC_INDICATOR_PTR, in_indicator);
    // The data pointer comes last because setting it checks the record as a whole. SetField takes
    // the lock again on the same thread, so the lock has to allow re-entry.
    SetField(in_record, SQL_DESC_DATA_PTR, in_data, 0);
}

void AppDescriptor::CopyDesc(Descriptor& in_source)
{
    CriticalSectionLock lock(GetLock());
    CopyCommonHeader(in_source);
    // Kept aside, because setting the count to 0 further down overwrites it in the header.
    const SQLSMALLINT count = m_header.GetCount();
    const SQLSMALLINT headerFields[] = {SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR, SQL_DESC_BIND_TYPE};
    for (const SQLSMALLINT field : headerFields)
    {
        // A source that does not have one of these as a header field leaves the value here as it
        // was.
        if (!in_source.IsHeaderField(field))
        {
            continue;
        }
        // Wide enough for a pointer as well as an integer, and zeroed because a narrower field
        // fills only part of it.
        SQLULEN value = 0;
        in_source.GetNonStringField(0, field, &value);
        // The bind offset is a pointer and is passed as the value itself; the array size and bind
        // type are passed by address.
        if (SQL_DESC_BIND_OFFSET_PTR == field)
        {
            m_header.SetField(field, reinterpret_cast<SQLPOINTER>(value));
        }
        else
        {
            m_header.SetField(field, &value);
        }
    }
    // Every record goes, then the source's records come over one field at a time.
    SQLSMALLINT zero = 0;
    SetField(0, SQL_DESC_COUNT, &zero, 0);
    m_header.SetCount(count);
    // The order matters. The concise type resets the metadata, so it goes first, and the data
    // pointer goes last among the pointers because it triggers the consistency check. The length
    // follows the precision to repair it: for text of length 70000 the precision reads as 4464 and
    // is stored as the length too, until SQL_DESC_LENGTH writes 70000 again.
    const SQLSMALLINT recordFields[] = {SQL_DESC_CONCISE_TYPE, SQL_DESC_DATETIME_INTERVAL_CODE,
                                        SQL_DESC_DATETIME_INTERVAL_PRECISION, SQL_DESC_PRECISION,
                                        SQL_DESC_SCALE, SQL_DESC_LENGTH, SQL_DESC_OCTET_LENGTH,
                                        SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR, SQL_DESC_DATA_PTR};
    // Record 0 is copied only if this descriptor has a bookmark. Empty slots of the source are
    // skipped and stay empty here.
    for (SQLSMALLINT number = m_hasBookmark ? 0 : 1; number <= count; ++number)
    {
        if (!in_source.HasRecord(number))
        {
            continue;
        }
        try
        {
            for (const SQLSMALLINT field : recordFields)
            {
                SQLLEN value = 0;
                in_source.GetNonStringField(number, field, &value);
                if ((SQL_DESC_CONCISE_TYPE == field) &&
                    !GetOrCreateRecord(static_cast<quarn_uint16>(number))
                         .IsAcceptedConciseType(*reinterpret_cast<SQLSMALLINT*>(&value)))
                {
                    // A type of the source that names no C type (an SQL type of an
                    // implementation descriptor): the record keeps SQL_C_DEFAULT, the
                    // default conversion, and nothing else of it comes across.
                    break;
                }
                if (AdIsPointerField(field))
                {
                    SetField(number, field, reinterpret_cast<SQLPOINTER>(value), 0);
                }
                else
                {
                    // The source wrote the field at its width, which is where SetField reads it.
                    SetField(number, field, &value, 0);
                }
            }
        }
        catch (const ErrorException& e)
        {
            // A source that lacks a field ends the copying of that record only. What was set
            // before stays, and the loop goes on with the next number. All other errors are logged
            // and end the copy.
            if (DIAG_INVALID_DSCPTR_FIELD_IDENT != e.GetDiagState())
            {
                QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "AppDescriptor", "CopyDesc", "Rethrowing current exception");
                throw;
            }
        }
    }
    // The count is the source's, whatever records it had.
    if (m_records.size() < static_cast<quarn_size_t>(count) + 1)
    {
        m_records.resize(static_cast<quarn_size_t>(count) + 1);
    }
    m_header.SetCount(count);
}

// ---- IRowBindings ----

DescriptorIdentity AppDescriptor::GetIdentity()
{
    return DescriptorIdentity{m_identity, 0};
}

// A caller that kept an earlier value can compare it to learn whether anything changed, and only
// then needs to look at the stamps of single records.
quarn_uint64 AppDescriptor::GetChangeCount()
{
    return m_changeCount;
}

// Null means the column is not bound, unlike the reading of a descriptor field, where an empty
// slot answers with defaults.
IRowBindingRecord* AppDescriptor::GetRecord(quarn_uint16 in_column)
{
    return FindRecord(in_column);
}

SQLLEN* AppDescriptor::GetBindOffsetPointer()
{
    return m_header.GetBindOffsetPtr();
}

SQLULEN AppDescriptor::GetBindType()
{
    // The value passes through the unsigned 32-bit type first so that it is not sign-extended. A
    // bind type with its top bit set, 0x80000000, becomes 2147483648 and not a huge 64-bit number.
    return static_cast<SQLULEN>(static_cast<SQLUINTEGER>(m_header.GetBindType()));
}

SQLULEN AppDescriptor::GetArraySize()
{
    return m_header.GetArraySize();
}

// Only an explicit descriptor can serve several statements and needs its lock taken by whoever
// reads the bindings. An implicit one is built on its statement's lock, so null says that there is
// no further lock to take.
CriticalSection* AppDescriptor::GetSharedLock()
{
    return IsExplicit() ? &GetLock() : nullptr;
}

// ---- Binding and execution helpers ----

void AppDescriptor::BindRecord(quarn_uint16 in_record, SQLSMALLINT in_cType, SQLLEN in_bufferLength,
                               SQLPOINTER in_data, SQLLEN* in_octetLength, SQLLEN* in_indicator)
{
    // One lock covers all the fields, so another thread that takes it cannot see a half-made
    // binding. The type and buffer length are set ahead of the data pointer, whose setting checks
    // them.
    CriticalSectionLock lock(GetLock());
    AppDescriptorRecord& record = GetOrCreateRecord(in_record);
    record.SetField(SQL_DESC_CONCISE_TYPE, &in_cType);
    record.SetField(SQL_DESC_OCTET_LENGTH, &in_bufferLength);
    record.SetField(SQL_DESC_DATA_PTR, in_data);
    record.SetField(SQL_DESC_OCTET_LENGTH_PTR, in_octetLength);
    record.SetField(SQL_DESC_INDICATOR_PTR, in_indicator);
}

// Counts the records from 1 upwards and stops at the first gap: with records 1, 2 and 4 the answer
// is 2. The bookmark slot is not counted.
quarn_uint16 AppDescriptor::GetBoundParameterCount()
{
    CriticalSectionLock lock(GetLock());
    quarn_uint16 count = 0;
    while ((static_cast<quarn_size_t>(count) + 1 < m_records.size()) && m_records[count + 1])
    {
        ++count;
    }
    return count;
}

// Makes sure that parameters 1 to in_count all have a record. Asking for 3 fails if the count is
// below 3, and also if the count is 5 but record 2 is empty; both give the same diagnostic. A
// count of 0 passes.
void AppDescriptor::CheckSequence(quarn_uint16 in_count)
{
    CriticalSectionLock lock(GetLock());
    if (m_header.GetCount() < static_cast<SQLSMALLINT>(in_count))
    {
        QUARN_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, u"DescRecNotSeq"));
    }
    for (quarn_uint16 number = 1; number <= in_count; ++number)
    {
        if (nullptr == FindRecord(number))
        {
            QUARN_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, u"DescRecNotSeq"));
        }
    }
}

// Reads the application's offset variable at this moment and keeps the value, so later changes to
// the variable do not alter what was captured. No offset pointer means an offset of 0.
void AppDescriptor::CaptureBindOffset()
{
    CriticalSectionLock lock(GetLock());
    const SQLLEN* offset = m_header.GetBindOffsetPtr();
    m_capturedBindOffset = (nullptr == offset) ? 0 : *offset;
}

// ---- Implicit and explicit descriptors ----

ImplicitAppDescriptor::ImplicitAppDescriptor(Connection& in_connection, CriticalSection& in_statementLock,
                                             bool in_isRowDescriptor)
    : AppDescriptor(in_connection, &in_statementLock, in_isRowDescriptor)
{
}

// It has no statement lock to share, so it passes null, and it has a bookmark record from the
// start because it may be used as a row descriptor.
ExplicitAppDescriptor::ExplicitAppDescriptor(Connection& in_connection) : AppDescriptor(in_connection, nullptr, true)
{
    // Makes SQL_DESC_ALLOC_TYPE read as allocated by the application.
    m_header.SetAllocType(SQL_DESC_ALLOC_USER);
}

ExplicitAppDescriptor::~ExplicitAppDescriptor()
{
    // The loop runs over a copy, because a listener may unregister itself while it is being told,
    // and erasing from the set being walked would invalidate the iterator.
    const std::set<DescriptorDeleteListener*> listeners = m_listeners;
    for (DescriptorDeleteListener* listener : listeners)
    {
        // An exception must not leave a destructor, which would end the process. Catching it for
        // each listener also lets the remaining ones be told.
        try
        {
            listener->DropDescriptor(this);
        }
        catch (...)
        {
            QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "ExplicitAppDescriptor", "~ExplicitAppDescriptor",
                            "A statement could not take its implicit descriptor back.");
        }
    }
}

// The pointers are borrowed, not owned. A listener has to unregister before it is destroyed, or
// the destructor above would call into a dead object. Since this is a set, registering twice has
// no further effect, and a single UnregisterListener removes the entry.
void ExplicitAppDescriptor::RegisterListener(DescriptorDeleteListener* in_listener)
{
    CriticalSectionLock lock(GetLock());
    m_listeners.insert(in_listener);
}

void ExplicitAppDescriptor::UnregisterListener(DescriptorDeleteListener* in_listener)
{
    CriticalSectionLock lock(GetLock());
    m_listeners.erase(in_listener);
}
