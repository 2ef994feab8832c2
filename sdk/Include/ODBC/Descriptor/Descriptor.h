// Descriptor: the object behind an ODBC descriptor handle.  It holds the
// header, the descriptor's own diagnostics and the lock its operations take
// (the statement's lock for the implicit descriptors of a statement, a lock
// of its own for a descriptor the application allocated).  The entry
// operations reached by the exported descriptor functions run the frame
// every call shares (cleared diagnostics, the lock, the record number check,
// failures posted on the descriptor); the kinds supply the fields and
// records.  AppDescriptor is declared in AppDescriptor.h.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/Descriptor/DescriptorHeader.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    class IConnection;
}

namespace ODBC
{
    class AppDescriptor;
    class Connection;

    /// Told when an explicitly allocated application descriptor goes away.
    class DescriptorDeleteListener
    {
    public:
        virtual ~DescriptorDeleteListener() = default;
        virtual void DropDescriptor(AppDescriptor* in_descriptor) = 0;
    };

    class Descriptor : public ObjectWithHandle
    {
    public:
        /// A null lock gives the descriptor a lock of its own.
        Descriptor(Connection& in_connection, Support::CriticalSection* in_sharedLock);
        ~Descriptor() override;

        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        Connection* GetParentConnection() { return &m_connection; }
        DSI::IConnection* GetDSIConnection();
        DiagManager& GetDiagManager() { return m_diagManager; }
        Support::ILogger* GetLog();
        Support::CriticalSection& GetLock() { return *m_lock; }
        DescriptorHeader& GetHeader() { return m_header; }

        virtual bool IsExplicit() const { return false; }
        /// Implicit descriptors refuse listeners (HY000).
        virtual void RegisterListener(DescriptorDeleteListener* in_listener);
        virtual void UnregisterListener(DescriptorDeleteListener* in_listener);

        // Entry operations of the exported functions.
        SQLRETURN SQLGetDescFieldW(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value,
                                   SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetDescFieldW(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                   SQLINTEGER in_bufferLength);
        SQLRETURN SQLGetDescRecW(SQLSMALLINT in_record, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                 SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type, SQLSMALLINT* out_subType,
                                 SQLLEN* out_length, SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                 SQLSMALLINT* out_nullable);
        SQLRETURN SQLSetDescRec(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                SQLPOINTER in_data, SQLLEN* in_stringLength, SQLLEN* in_indicator);
        /// Copies the source onto this descriptor; a copy onto itself does nothing.
        SQLRETURN SQLCopyDesc(Descriptor& in_source);

        /// A header field the kind exposes; "DescFieldNotSupported" otherwise.
        void GetHeaderField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
        /// A header field the kind exposes; HY091 otherwise.
        void SetHeaderField(SQLSMALLINT in_field, SQLPOINTER in_value);
        /// A field that is no character string, without diagnostics.
        void GetNonStringField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value);

        // What the kinds supply.
        virtual void GetField(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLSMALLINT in_field,
                              SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                              bool in_lengthsInCharacters) = 0;
        /// The value is behind the pointer, at the field's width (pointer and string fields: the pointer itself).
        virtual void SetField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                              SQLINTEGER in_bufferLength) = 0;
        virtual bool HasRecord(SQLSMALLINT in_record) = 0;
        virtual void DropRecord(SQLSMALLINT in_record);
        /// The application's value as SQLSetDescField passes it (integers in the pointer itself).
        virtual void SetDescField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                  SQLINTEGER in_bufferLength);
        virtual void CopyDesc(Descriptor& in_source) = 0;
        virtual void GetRecord(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLWCHAR* out_name,
                               SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                               SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                               SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) = 0;
        virtual void SetRecord(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                               SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data,
                               SQLLEN* in_stringLength, SQLLEN* in_indicator) = 0;
        virtual void RejectReadOnlyField(SQLSMALLINT in_field) = 0;
        virtual bool IsHeaderField(SQLSMALLINT in_field) = 0;

        /// Writes a wide string into an application buffer (01004 on the diagnostics when cut).
        static void CopyStringToBuffer(DiagManager* in_diagnostics, const Support::quarn_wstring& in_value,
                                       SQLPOINTER out_buffer, SQLINTEGER in_bufferLength,
                                       SQLINTEGER* out_stringLength, bool in_lengthsInCharacters);

        /// A field's integer value written at the field's width (its length too, when asked).
        static void WriteIntegerField(SQLSMALLINT in_field, SQLLEN in_value, SQLPOINTER out_value,
                                      SQLINTEGER* out_stringLength);
        /// A field's integer value read at the field's width from behind the pointer.
        static SQLLEN ReadIntegerField(SQLSMALLINT in_field, SQLPOINTER in_value);
        static void WritePointerField(void* in_value, SQLPOINTER out_value, SQLINTEGER* out_stringLength);

    protected:
        /// The copy steps every kind shares: count and array status pointer.
        void CopyCommonHeader(Descriptor& in_source);

        /// The record of a kind's record table, made by in_make when it is
        /// missing; a number beyond the table raises the count to it.
        template <typename TRecord, typename TMake>
        TRecord& GetOrMakeRecord(std::vector<Support::AutoPtr<TRecord>>& io_records, quarn_uint16 in_record,
                                 TMake in_make)
        {
            if (in_record >= io_records.size())
            {
                io_records.resize(static_cast<quarn_size_t>(in_record) + 1);
                m_header.SetCount(static_cast<SQLSMALLINT>(in_record));
            }
            if (!io_records[in_record])
            {
                io_records[in_record] = in_make();
            }
            return *io_records[in_record];
        }

        /// After the highest record was dropped, the count falls to the
        /// highest record still there and the table shrinks to it.
        template <typename TRecord>
        void ShrinkAfterDroppingRecord(std::vector<Support::AutoPtr<TRecord>>& io_records, SQLSMALLINT in_record)
        {
            if (in_record != m_header.GetCount())
            {
                return;
            }
            quarn_size_t highest = static_cast<quarn_size_t>(in_record);
            while ((highest > 0) && !io_records[highest])
            {
                --highest;
            }
            io_records.resize(highest + 1);
            m_header.SetCount(static_cast<SQLSMALLINT>(highest));
        }

        DescriptorHeader m_header;

    private:
        template <typename TOperation>
        SQLRETURN RunEntry(const char* in_name, SQLSMALLINT in_record, bool in_mapInvalidType,
                           TOperation in_operation);

        Connection& m_connection;
        DiagManager m_diagManager;
        Support::AutoPtr<Support::CriticalSection> m_ownLock;
        Support::CriticalSection* m_lock;
    };
}
}
