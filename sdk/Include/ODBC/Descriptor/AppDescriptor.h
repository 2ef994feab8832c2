// AppDescriptor: the application descriptors, the ARD (column bindings) and
// the APD (parameter bindings).  Each record describes one application
// buffer: its C type description, its octet length and three pointers
// (data, octet length, indicator).  The ARD is what the cursor reads as its
// row bindings; the identity and the change counters let it notice rebinding
// cheaply.  ImplicitAppDescriptor is a statement's own ARD or APD;
// ExplicitAppDescriptor is one the application allocated on a connection and
// may hand to any statement of that connection.
#pragma once

#include <set>
#include <vector>

#include "ODBC/Cursor/IRowBindings.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/DescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCData.h"

namespace Quarn
{
namespace ODBC
{
    class AppDescriptor;

    class AppDescriptorRecord : public DescriptorRecord, public IRowBindingRecord
    {
    public:
        /// A null parent makes the default record, which answers reads of empty slots.
        AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_parent, quarn_uint16 in_number);
        ~AppDescriptorRecord() override;

        bool IsValidType(SQLSMALLINT in_type) override;
        bool SetConciseType(SQLSMALLINT in_conciseType) override;

        void GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
        /// The value is behind the pointer at the field's width (pointers: the pointer itself).
        void SetField(SQLSMALLINT in_field, SQLPOINTER in_value);

        /// Runs the consistency check of the record's C type.
        void CheckConsistency();

        // IRowBindingRecord
        void* GetDataPointer() override { return m_data->GetDataPointer(); }
        Support::SqlCData* GetTargetValue() override { return m_data.Get(); }
        SQLLEN* GetIndicatorPointer() override { return m_indicatorPointer; }
        SQLLEN* GetOctetLengthPointer() override { return m_octetLengthPointer; }
        quarn_uint64 GetStamp() override;
        SQLSMALLINT GetConciseType() override { return m_data->GetMetadata()->GetCType(); }
        SQLLEN GetOctetLength() override { return m_octetLength; }
        SQLSMALLINT GetPrecision() override { return m_data->GetMetadata()->GetPrecision(); }
        SQLSMALLINT GetScale() override { return m_data->GetMetadata()->GetScale(); }

        Support::SqlCTypeMetadata& GetMetadata() { return *m_data->GetMetadata(); }
        quarn_uint16 GetNumber() const { return m_number; }

        /// The addresses of one row's value, octet length and indicator.
        /// Row 1 is the first; bind type 0 is column-wise binding.
        void SetOffset(SQLULEN in_bindType, SQLLEN in_bindOffset, SQLULEN in_row);
        void* GetDataAddress() const;
        SQLLEN* GetOctetLengthAddress() const;
        SQLLEN* GetIndicatorAddress() const;
        /// The octet length or indicator at in_address copied into
        /// out_copy, and out_copy's address; null for a null address.
        /// Structures bound row-wise may place a length off the alignment of
        /// SQLLEN (packed rows, as pyodbc's fast executemany binds them), so
        /// the application's value is read through a copy.
        static const SQLLEN* CopyLength(const void* in_address, SQLLEN& out_copy);

    private:
        void OnChanged();
        /// The buffer's size as the converters see it.
        void ApplyOctetLength();

        Support::AutoPtr<Support::SqlCData> m_data;
        SQLLEN* m_indicatorPointer = nullptr;
        SQLLEN* m_octetLengthPointer = nullptr;
        SQLLEN m_octetLength = 0;
        SQLLEN m_bindOffset = 0;
        SQLLEN m_lengthOffset = 0;
        SQLLEN m_lengthStride = 0;
        SQLLEN m_dataOffset = 0;
        SQLLEN m_dataStride = 0;
        AppDescriptor* m_parent;
        quarn_uint16 m_number;
    };

    class AppDescriptor : public Descriptor, public IRowBindings
    {
    public:
        /// A null lock: the descriptor's own lock.
        AppDescriptor(Connection& in_connection, Support::CriticalSection* in_sharedLock, bool in_hasBookmark);
        ~AppDescriptor() override;

        // Descriptor
        void GetField(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value,
                      SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                      bool in_lengthsInCharacters) override;
        void SetField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                      SQLINTEGER in_bufferLength) override;
        bool HasRecord(SQLSMALLINT in_record) override;
        void DropRecord(SQLSMALLINT in_record) override;
        void SetDescField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                          SQLINTEGER in_bufferLength) override;
        void CopyDesc(Descriptor& in_source) override;
        void GetRecord(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLWCHAR* out_name,
                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                       SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                       SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) override;
        void SetRecord(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                       SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                       SQLLEN* in_indicator) override;
        void RejectReadOnlyField(SQLSMALLINT in_field) override;
        bool IsHeaderField(SQLSMALLINT in_field) override;

        // IRowBindings
        DescriptorIdentity GetIdentity() override;
        quarn_uint64 GetChangeCount() override;
        /// The bound record of a column (null when the slot is empty).
        IRowBindingRecord* GetRecord(quarn_uint16 in_column) override;
        SQLLEN* GetBindOffsetPointer() override;
        SQLULEN GetBindType() override;
        SQLULEN GetArraySize() override;
        Support::CriticalSection* GetSharedLock() override;

        /// SQLBindCol and SQLBindParameter: C type, buffer length and the three pointers.
        void BindRecord(quarn_uint16 in_record, SQLSMALLINT in_cType, SQLLEN in_bufferLength, SQLPOINTER in_data,
                        SQLLEN* in_octetLength, SQLLEN* in_indicator);
        /// Grows the records to the number (setting the count) and creates the record in its slot.
        AppDescriptorRecord& GetOrCreateRecord(quarn_uint16 in_record);
        /// The record or null, without the default record.
        AppDescriptorRecord* FindRecord(quarn_uint16 in_record);
        /// The record, the default record for an empty slot; SQL_NO_DATA beyond the records.
        AppDescriptorRecord& GetRecordOrDefault(quarn_uint16 in_record);
        /// The number of consecutive bound records from record 1.
        quarn_uint16 GetBoundParameterCount();
        /// 07002 "DescRecNotSeq" unless records 1 to the number exist.
        void CheckSequence(quarn_uint16 in_count);
        bool HasBookmarkRecord() const { return m_hasBookmark; }

        /// The bind offset in force for one execution (taken from SQL_DESC_BIND_OFFSET_PTR at its start).
        void CaptureBindOffset();
        SQLLEN GetCapturedBindOffset() const { return m_capturedBindOffset; }

        /// The counter of a record number (moves when the record is created, dropped or changed).
        quarn_uint64 GetRecordCounter(quarn_uint16 in_record);
        /// A change of a record's conversion-relevant fields.
        void OnRecordChanged(quarn_uint16 in_record);

    private:
        void GrowCounters(quarn_size_t in_size);
        void ResizeRecords(quarn_size_t in_size);

        std::vector<Support::AutoPtr<AppDescriptorRecord>> m_records;
        Support::AutoPtr<AppDescriptorRecord> m_defaultRecord;
        bool m_hasBookmark;
        SQLLEN m_capturedBindOffset = 0;
        quarn_uint64 m_identity;
        std::vector<quarn_uint64> m_recordCounters;
        quarn_uint64 m_changeCount = 0;
    };

    /// A statement's own ARD (with a bookmark record) or APD (without); it uses the statement's lock.
    class ImplicitAppDescriptor : public AppDescriptor
    {
    public:
        ImplicitAppDescriptor(Connection& in_connection, Support::CriticalSection& in_statementLock,
                              bool in_isRowDescriptor);
    };

    /// A descriptor the application allocated on a connection: its own lock and its delete listeners.
    class ExplicitAppDescriptor : public AppDescriptor
    {
    public:
        explicit ExplicitAppDescriptor(Connection& in_connection);
        /// Tells every listener first, so that statements take their implicit descriptors back.
        ~ExplicitAppDescriptor() override;

        bool IsExplicit() const override { return true; }
        void RegisterListener(DescriptorDeleteListener* in_listener) override;
        void UnregisterListener(DescriptorDeleteListener* in_listener) override;

    private:
        std::set<DescriptorDeleteListener*> m_listeners;
    };
}
}
