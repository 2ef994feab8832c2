// The frame of every descriptor call: diagnostics cleared, the lock taken,
// the record number checked and a failure posted on the descriptor; the
// header fields, the field widths and string copies that all kinds share,
// and the listeners told when an application descriptor goes.
#include "ODBC/Descriptor/Descriptor.h"

#include <cstring>
#include <new>

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IMessageSource.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace DescriptorDetail
{
    constexpr const char* DS_NS = "Quarn::ODBC";
    constexpr const char* DS_CLASS = "Descriptor";

    // Returns the text by value, so the local buffer may go out of scope; the callers need a
    // narrow string for the "%s" of the log macro.
    quarn_string DsNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }

    /// Holds the locks of two descriptors together in one order whichever is
    /// source and target, so two copies in opposite directions cannot wait on
    /// each other: a statement's lock (the implicit descriptors') before a
    /// descriptor's own lock, as statements take them when they fetch; else
    /// the lower address first.
    class DsPairLock
    {
    public:
        // Both initialisers ask DsFirst with the same arguments and so get the same answer: m_low
        // and m_high are the two locks in order, or the same lock twice when the descriptors share
        // one.
        DsPairLock(Descriptor& in_first, Descriptor& in_second)
            : m_low(DsFirst(in_first, in_second) ? in_first.GetLock() : in_second.GetLock()),
              m_high(DsFirst(in_first, in_second) ? in_second.GetLock() : in_first.GetLock())
        {
            m_low.Enter();
            // Implicit descriptors can be built on one shared lock. It is then entered once here
            // and left once in the destructor, which makes the same test to keep the calls
            // balanced.
            if (&m_low != &m_high)
            {
                m_high.Enter();
            }
        }
        ~DsPairLock()
        {
            if (&m_low != &m_high)
            {
                m_high.Leave();
            }
            m_low.Leave();
        }
        DsPairLock(const DsPairLock&) = delete;
        DsPairLock& operator=(const DsPairLock&) = delete;

    private:
        static bool DsFirst(Descriptor& in_one, Descriptor& in_other)
        {
            // Copying explicit A to implicit B, or B to A, enters B's lock first either way,
            // because the answer depends on the kind of descriptor and not on its role in the
            // copy.
            if (in_one.IsExplicit() != in_other.IsExplicit())
            {
                return !in_one.IsExplicit();
            }
            // Compares the addresses of the locks, not of the descriptors. For one shared lock the
            // answer is false both ways, which does no harm since m_low and m_high are then the
            // same object.
            return &in_one.GetLock() < &in_other.GetLock();
        }

    private:
        CriticalSection& m_low;
        CriticalSection& m_high;
    };
}

using namespace DescriptorDetail;

// A lock passed in stays the caller's and must outlive the descriptor; with null the descriptor
// makes its own. The connection is held by reference, so it must outlive the descriptor too.
Descriptor::Descriptor(Connection& in_connection, CriticalSection* in_sharedLock)
    : m_connection(in_connection),
      m_diagManager(in_connection.GetDSIConnection()->GetMessageSource().Get()),
      m_lock(in_sharedLock)
{
    if (nullptr == m_lock)
    {
        // m_ownLock holds the ownership, while the methods go through m_lock, so they need not
        // know whether the lock is shared.
        m_ownLock = MakeAutoPtr<CriticalSection>();
        m_lock = m_ownLock.Get();
    }
    // Locale and ODBC version are copied once, so a later change on the connection does not reach
    // this descriptor through this code.
    m_diagManager.SetLocale(in_connection.GetDiagManager().GetLocale());
    m_diagManager.SetODBCVersion(in_connection.GetDiagManager().GetODBCVersion());
}

Descriptor::~Descriptor() = default;

DSI::IConnection* Descriptor::GetDSIConnection()
{
    return m_connection.GetDSIConnection();
}

ILogger* Descriptor::GetLog()
{
    return m_connection.GetDSIConnection()->GetLog();
}

// The base refuses listeners by throwing; a kind of descriptor that accepts them has to supply its
// own version of this and of UnregisterListener.
void Descriptor::RegisterListener(DescriptorDeleteListener*)
{
    QUARN_THROW(ODBCInternalException(u"CannotAssocNonExpDescWithDeleteListener"));
}

void Descriptor::UnregisterListener(DescriptorDeleteListener*)
{
    QUARN_THROW(ODBCInternalException(u"CannotAssocNonExpDescWithDeleteListener"));
}

void Descriptor::DropRecord(SQLSMALLINT)
{
    QUARN_THROW(ODBCInternalException(u"CannotDropRecOfImplRowDesc"));
}

// Turns what the operation throws into an ODBC return code, so the entry points below just pass a
// lambda. The lambda takes the lock itself, which means a bad record number is refused before any
// locking. in_mapInvalidType is true for the calls that set or copy and false for those that read.
template <typename TOperation>
SQLRETURN Descriptor::RunEntry(const char* in_name, SQLSMALLINT in_record, bool in_mapInvalidType,
                               TOperation in_operation)
{
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), DS_NS, DS_CLASS, in_name);
    m_diagManager.Clear();
    try
    {
        // Only negative numbers are stopped here. Record 0 passes because it addresses the header,
        // and SQLCopyDesc passes 0 as it has no record; an upper limit is left to the operation.
        if (in_record < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
        }
        in_operation();
        // An operation can succeed and still leave a warning, since the reading calls hand
        // m_diagManager down to GetField and GetRecord. The Clear above ensures that a warning
        // from an earlier call is not counted.
        return m_diagManager.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (const NoDataException&)
    {
        // Having no data is an ordinary outcome, so nothing is logged or posted for it.
        return SQL_NO_DATA;
    }
    catch (...)
    {
        // Building, logging or posting the error can itself throw. This inner try keeps that from
        // crossing the ODBC boundary; the caller still gets SQL_ERROR, though perhaps without a
        // diagnostic record.
        try
        {
            ErrorException error = CurrentExceptionAsODBCError();
            if (in_mapInvalidType && (DIAG_INVALID_APP_BUFFER_TYPE == error.GetDiagState()))
            {
                // A type a record refuses is inconsistent descriptor information.
                error = ErrorException(DIAG_INCONSISTENT_DSCPTR_INFO, error.GetLocalizableDiagnostic());
            }
            // The log describes the exception as it was thrown, while the record posted below
            // carries the state after the mapping above, so the two can differ.
            QUARN_LOG_ERROR(GetLog(), DS_NS, DS_CLASS, in_name, "%s", DsNarrow(DescribeCurrentException()).c_str());
            m_diagManager.PostError(error);
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", in_name);
        }
        return SQL_ERROR;
    }
}

SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunEntry("SQLGetDescFieldW", in_record, false, [&]() {
        QUARN_LOG_DEBUG(GetLog(), DS_NS, DS_CLASS, "SQLGetDescFieldW", "FieldIdentifier: %s (%d)",
                        DescriptorHelper::GetFieldLogName(in_field), static_cast<int>(in_field));
        CriticalSectionLock lock(*m_lock);
        // The bind type goes through a local of 32 bits, so exactly 4 bytes reach the caller
        // whatever in_bufferLength says. The length 4 is reported even when out_value is null.
        if (SQL_DESC_BIND_TYPE == in_field)
        {
            SQLINTEGER bindType = 0;
            GetField(&m_diagManager, in_record, in_field, &bindType, sizeof(bindType), nullptr, false);
            if (nullptr != out_value)
            {
                std::memcpy(out_value, &bindType, sizeof(bindType));
            }
            if (nullptr != out_stringLength)
            {
                *out_stringLength = static_cast<SQLINTEGER>(sizeof(bindType));
            }
            return;
        }
        GetField(&m_diagManager, in_record, in_field, out_value, in_bufferLength, out_stringLength, false);
    });
}

SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                       SQLINTEGER in_bufferLength)
{
    return RunEntry("SQLSetDescFieldW", in_record, true, [&]() {
        QUARN_LOG_DEBUG(GetLog(), DS_NS, DS_CLASS, "SQLSetDescFieldW", "FieldIdentifier: %s (%d)",
                        DescriptorHelper::GetFieldLogName(in_field), static_cast<int>(in_field));
        CriticalSectionLock lock(*m_lock);
        // For the bind type the caller's length is replaced by 4, because SetDescField hands on
        // the address of a SQLINTEGER of its own.
        SetDescField(in_record, in_field, in_value,
                     (SQL_DESC_BIND_TYPE == in_field) ? static_cast<SQLINTEGER>(sizeof(SQLINTEGER)) : in_bufferLength);
    });
}

SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT in_record, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                                     SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                     SQLSMALLINT* out_nullable)
{
    return RunEntry("SQLGetDescRecW", in_record, false, [&]() {
        CriticalSectionLock lock(*m_lock);
        GetRecord(&m_diagManager, in_record, out_name, in_bufferLength, out_stringLength, out_type, out_subType,
                  out_length, out_precision, out_scale, out_nullable);
    });
}

SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                    SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                    SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator)
{
    return RunEntry("SQLSetDescRec", in_record, true, [&]() {
        CriticalSectionLock lock(*m_lock);
        SetRecord(in_record, in_type, in_subType, in_length, in_precision, in_scale, in_data, in_stringLength,
                  in_indicator);
    });
}

SQLRETURN Descriptor::SQLCopyDesc(Descriptor& in_source)
{
    return RunEntry("SQLCopyDesc", 0, true, [&]() {
        // Copying a descriptor onto itself succeeds without touching it; otherwise CopyDesc would
        // read and overwrite the same object.
        if (&in_source == this)
        {
            return;
        }
        // The source is read while this descriptor is written, so both locks are held until the
        // copy ends, including when it throws.
        DsPairLock locks(*this, in_source);
        // Left alone, a NoDataException would make RunEntry return SQL_NO_DATA with no diagnostic.
        // Rethrown as an internal error it gives SQL_ERROR and a posted record.
        try
        {
            CopyDesc(in_source);
        }
        catch (const NoDataException& e)
        {
            // A source with nothing to read (a result without columns) is no copy.
            QUARN_THROW(ODBCInternalException(quarn_wstring(e.what())));
        }
    });
}

// For use inside the driver: it throws instead of returning a code, and passes no diagnostics
// manager. out_value must be as wide as the field, since the length handed on is 0;
// CopyCommonHeader, for instance, passes a SQLSMALLINT for the count.
void Descriptor::GetHeaderField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength)
{
    if (!IsHeaderField(in_field))
    {
        QUARN_THROW(ODBCInternalException(u"DescFieldNotSupported"));
    }
    CriticalSectionLock lock(*m_lock);
    GetField(nullptr, 0, in_field, out_value, 0, out_stringLength, false);
}

void Descriptor::SetHeaderField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    // A wrong field here is reported with the ODBC state for a bad field identifier, whereas
    // GetHeaderField treats it as an internal error.
    if (!IsHeaderField(in_field))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
    CriticalSectionLock lock(*m_lock);
    SetField(0, in_field, in_value, 0);
}

void Descriptor::GetNonStringField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value)
{
    CriticalSectionLock lock(*m_lock);
    if (nullptr == out_value)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidOutputBuff"));
    }
    // A string needs a buffer length, and this method has none to give: it passes 0 to GetField.
    // Fields of fixed width do not need one, but the caller must supply enough room.
    if (DescriptorHelper::IsStringField(in_field))
    {
        QUARN_THROW(ODBCInternalException(u"CannotGetStrDescFieldInNonStrMethod"));
    }
    GetField(nullptr, in_record, in_field, out_value, 0, nullptr, false);
}

// Bridges two conventions. ODBC packs an integer into the pointer argument, while SetField expects
// the address of a value of the field's own width; pointers and strings go on unchanged. The
// addresses passed are those of locals, so SetField must copy the value and not keep the address.
void Descriptor::SetDescField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                              SQLINTEGER in_bufferLength)
{
    // Runs before the type lookup, so a refusal for a read-only field comes ahead of the error for
    // an unknown one.
    RejectReadOnlyField(in_field);
    DescriptorHelper::FieldType type = DescriptorHelper::FIELD_POINTER;
    if (!DescriptorHelper::GetStandardFieldType(in_field, type))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
    // Integers arrive in the pointer argument itself.
    const SQLLEN raw = static_cast<SQLLEN>(reinterpret_cast<intptr_t>(in_value));
    if (SQL_DESC_BIND_TYPE == in_field)
    {
        // The bind type is a row size or 0; the header keeps it in 32 bits.
        const SQLULEN requested = static_cast<SQLULEN>(raw);
        // The unsigned comparison catches negatives as well: -1 becomes the largest SQLULEN and is
        // refused, while 0 and 2147483647 pass. Without the check, 0x100000008 on a 64-bit
        // platform would be cut to a row size of 8.
        if (requested > 0x7FFFFFFFu)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, u"InvalidAttrVal"));
        }
        SQLINTEGER bindType = static_cast<SQLINTEGER>(requested);
        SetField(in_record, in_field, &bindType, in_bufferLength);
        return;
    }
    switch (type)
    {
        case DescriptorHelper::FIELD_POINTER:
        case DescriptorHelper::FIELD_STRING:
            SetField(in_record, in_field, in_value, in_bufferLength);
            return;
        case DescriptorHelper::FIELD_INT16:
        {
            // The cast keeps the low 16 bits, so a -5 that arrives without sign extension as
            // 4294967291 (0xFFFFFFFB) is still stored as -5. The 32-bit cases below work the same
            // way.
            SQLSMALLINT value = static_cast<SQLSMALLINT>(raw);
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
        case DescriptorHelper::FIELD_UINT16:
        {
            SQLUSMALLINT value = static_cast<SQLUSMALLINT>(raw);
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
        case DescriptorHelper::FIELD_INT32:
        {
            SQLINTEGER value = static_cast<SQLINTEGER>(raw);
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
        case DescriptorHelper::FIELD_UINT32:
        {
            SQLUINTEGER value = static_cast<SQLUINTEGER>(raw);
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
        case DescriptorHelper::FIELD_SIGNED_LENGTH:
        {
            SQLLEN value = raw;
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
        case DescriptorHelper::FIELD_UNSIGNED_LENGTH:
        {
            SQLULEN value = static_cast<SQLULEN>(raw);
            SetField(in_record, in_field, &value, in_bufferLength);
            return;
        }
    }
    // Each case returns, so this is reached only by a type with no case. A new FieldType has to be
    // added to the switch or setting such a field fails here.
    QUARN_THROW(ODBCInternalException(u"InvalidDescFieldType"));
}

// Copies the two header fields directly into m_header, bypassing SetField. No lock of this
// descriptor is taken, so the caller must hold it.
void Descriptor::CopyCommonHeader(Descriptor& in_source)
{
    SQLSMALLINT count = 0;
    // GetHeaderField takes the source's lock for each call. The count and the status pointer
    // belong together only if the caller already holds that lock across both, which in turn needs
    // a lock the same thread can enter again.
    in_source.GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
    SQLUSMALLINT* statusPointer = nullptr;
    in_source.GetHeaderField(SQL_DESC_ARRAY_STATUS_PTR, &statusPointer, nullptr);
    m_header.SetCount(count);
    // The address is copied, not the array behind it, so both descriptors then point at the same
    // status array.
    m_header.SetField(SQL_DESC_ARRAY_STATUS_PTR, statusPointer);
}

void Descriptor::CopyStringToBuffer(DiagManager* in_diagnostics, const quarn_wstring& in_value, SQLPOINTER out_buffer,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                    bool in_lengthsInCharacters)
{
    // Refused before the extraction, which would otherwise receive a negative size. A length of 0
    // passes.
    if (in_bufferLength < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    bool truncated = false;
    QuarnWStringHelper::DoExtract(in_value, in_lengthsInCharacters, out_buffer, static_cast<quarn_int32>(in_bufferLength),
                                  out_stringLength, in_diagnostics, &truncated);
}

// Writes the value in the width of the field and reports that width. For a 16-bit field the value
// 5 takes 2 bytes; writing the whole SQLLEN would run past the caller's SQLSMALLINT.
void Descriptor::WriteIntegerField(SQLSMALLINT in_field, SQLLEN in_value, SQLPOINTER out_value,
                                   SQLINTEGER* out_stringLength)
{
    DescriptorHelper::FieldType type = DescriptorHelper::FIELD_INT32;
    DescriptorHelper::GetStandardFieldType(in_field, type);
    // The cast at each call fixes the type of in_typed, and with it both the bytes copied and the
    // length reported. Either output may be null, and memcpy puts no demand on the alignment of
    // out_value.
    auto write = [&](auto in_typed) {
        if (nullptr != out_value)
        {
            std::memcpy(out_value, &in_typed, sizeof(in_typed));
        }
        if (nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLINTEGER>(sizeof(in_typed));
        }
    };
    switch (type)
    {
        case DescriptorHelper::FIELD_INT16:
            write(static_cast<SQLSMALLINT>(in_value));
            return;
        case DescriptorHelper::FIELD_UINT16:
            write(static_cast<SQLUSMALLINT>(in_value));
            return;
        case DescriptorHelper::FIELD_UINT32:
            write(static_cast<SQLUINTEGER>(in_value));
            return;
        case DescriptorHelper::FIELD_SIGNED_LENGTH:
            write(in_value);
            return;
        case DescriptorHelper::FIELD_UNSIGNED_LENGTH:
            write(static_cast<SQLULEN>(in_value));
            return;
        // Takes FIELD_INT32, which is also the preset above, and any type not listed; all of them
        // are written as 4 bytes.
        default:
            write(static_cast<SQLINTEGER>(in_value));
            return;
    }
}

// The counterpart of WriteIntegerField: in_value must point to a value of the field's own width,
// as the locals in SetDescField do. The type decides how it is widened: the 16 bits 0xFFFF give -1
// for FIELD_INT16 and 65535 for FIELD_UINT16.
SQLLEN Descriptor::ReadIntegerField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    if (nullptr == in_value)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidDescFieldValue"));
    }
    DescriptorHelper::FieldType type = DescriptorHelper::FIELD_INT32;
    DescriptorHelper::GetStandardFieldType(in_field, type);
    switch (type)
    {
        case DescriptorHelper::FIELD_INT16:
            return *static_cast<const SQLSMALLINT*>(in_value);
        case DescriptorHelper::FIELD_UINT16:
            return *static_cast<const SQLUSMALLINT*>(in_value);
        case DescriptorHelper::FIELD_UINT32:
            return static_cast<SQLLEN>(*static_cast<const SQLUINTEGER*>(in_value));
        case DescriptorHelper::FIELD_SIGNED_LENGTH:
            return *static_cast<const SQLLEN*>(in_value);
        case DescriptorHelper::FIELD_UNSIGNED_LENGTH:
            // A value above the SQLLEN maximum comes out negative, so all bits set reads as -1.
            // The cast back to SQLULEN in WriteIntegerField restores the original.
            return static_cast<SQLLEN>(*static_cast<const SQLULEN*>(in_value));
        default:
            return *static_cast<const SQLINTEGER*>(in_value);
    }
}

void Descriptor::WritePointerField(void* in_value, SQLPOINTER out_value, SQLINTEGER* out_stringLength)
{
    if (nullptr != out_value)
    {
        // Copies the address held in in_value, not what it points to, so out_value must have room
        // for a pointer: 8 bytes on a 64-bit platform. A null in_value is written as a null
        // pointer.
        std::memcpy(out_value, &in_value, sizeof(in_value));
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<SQLINTEGER>(sizeof(in_value));
    }
}
