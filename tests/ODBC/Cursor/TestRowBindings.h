// Column bindings for the cursor tests, as an application row descriptor
// holds them: a record per bound column with its buffers, the bind offset,
// bind type and array size, and counters that move on every change.
#pragma once

#include <map>

#include "DSI/Core/IConnection.h"
#include "ODBC/Cursor/IRowBindings.h"

#include <sqlext.h>
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

namespace QuarnOdbcTest
{
    // One bound column: it keeps the caller's buffer pointers next to a typed view of the same
    // data buffer, so both describe the same memory. It owns none of these buffers, so they must
    // outlive the record. No member changes after construction except through the pointer
    // GetTargetValue hands out; a rebind builds a new record.
    class TestBindingRecord : public Quarn::ODBC::IRowBindingRecord
    {
    public:
        TestBindingRecord(Quarn::DSI::IConnection* in_connection, SQLSMALLINT in_cType, void* in_data,
                          SQLLEN in_bufferLength, SQLLEN* in_octetLength, SQLLEN* in_indicator, quarn_uint64 in_stamp)
            : m_target(in_connection->GetSqlCTypeMetadataFactory(), in_cType),
              m_data(in_data),
              m_octetLengthPointer(in_octetLength),
              m_indicatorPointer(in_indicator),
              m_bufferLength(in_bufferLength),
              m_stamp(in_stamp),
              m_cType(in_cType)
        {
            m_target.SetDataPointer(in_data);
            m_target.SetDataLength(in_bufferLength);
            // A variable-length type has no size of its own, so its metadata takes the buffer
            // length: bound with 20 bytes, it reports 20. A fixed-length type keeps the length its
            // metadata came with.
            if (!m_target.GetMetadata()->IsFixedLength())
            {
                m_target.GetMetadata()->SetOctetLength(static_cast<quarn_uint32>(in_bufferLength));
            }
        }

        void* GetDataPointer() override { return m_data; }
        Quarn::Support::SqlCData* GetTargetValue() override { return &m_target; }
        SQLLEN* GetIndicatorPointer() override { return m_indicatorPointer; }
        SQLLEN* GetOctetLengthPointer() override { return m_octetLengthPointer; }
        quarn_uint64 GetStamp() override { return m_stamp; }
        SQLSMALLINT GetConciseType() override { return m_cType; }
        SQLLEN GetOctetLength() override { return m_bufferLength; }
        // Precision and scale are not stored, so both read 0 for every C type.
        SQLSMALLINT GetPrecision() override { return 0; }
        SQLSMALLINT GetScale() override { return 0; }

    private:
        Quarn::Support::SqlCData m_target;
        void* m_data;
        SQLLEN* m_octetLengthPointer;
        SQLLEN* m_indicatorPointer;
        SQLLEN m_bufferLength;
        quarn_uint64 m_stamp;
        SQLSMALLINT m_cType;
    };

    class TestRowBindings : public Quarn::ODBC::IRowBindings
    {
    public:
        explicit TestRowBindings(Quarn::DSI::IConnection* in_connection) : m_connection(in_connection) {}

        /// Binds (or, with a null data pointer, unbinds) a column as SQLBindCol does.
        void Bind(quarn_uint16 in_column, SQLSMALLINT in_cType, void* in_data, SQLLEN in_bufferLength,
                  SQLLEN* in_lengthAndIndicator)
        {
            // One pointer serves as both octet length and indicator, so a null value and a length
            // are reported in the same place.
            BindSeparately(in_column, in_cType, in_data, in_bufferLength, in_lengthAndIndicator, in_lengthAndIndicator);
        }

        // Each call replaces the column's record, which ends the life of any pointer GetRecord
        // gave out for it. Binding columns 1, 2 and 1 again leaves stamps 3 and 2 and a change
        // count of 3. A null data pointer still stores a record, so an unbound column shows as one
        // whose data pointer is null.
        void BindSeparately(quarn_uint16 in_column, SQLSMALLINT in_cType, void* in_data, SQLLEN in_bufferLength,
                            SQLLEN* in_octetLength, SQLLEN* in_indicator)
        {
            ++m_changes;
            m_records[in_column] = Quarn::Support::MakeAutoPtr<TestBindingRecord>(m_connection, in_cType, in_data, in_bufferLength,
                                                                       in_octetLength, in_indicator, ++m_stamps);
        }

        Quarn::ODBC::DescriptorIdentity GetIdentity() override { return {1, m_generation}; }
        quarn_uint64 GetChangeCount() override { return m_changes; }
        Quarn::ODBC::IRowBindingRecord* GetRecord(quarn_uint16 in_column) override
        {
            // Looks up with find because operator[] would insert an empty entry for a column never
            // bound.
            const auto found = m_records.find(in_column);
            return (m_records.end() == found) ? nullptr : found->second.Get();
        }
        SQLLEN* GetBindOffsetPointer() override { return m_bindOffset; }
        SQLULEN GetBindType() override { return m_bindType; }
        SQLULEN GetArraySize() override { return m_arraySize; }
        Quarn::Support::CriticalSection* GetSharedLock() override { return nullptr; }

        Quarn::DSI::IConnection* m_connection;
        std::map<quarn_uint16, Quarn::Support::AutoPtr<TestBindingRecord>> m_records;
        // Tests set this and the next two fields directly; such a write leaves m_changes as it
        // was.
        SQLLEN* m_bindOffset = nullptr;
        SQLULEN m_bindType = SQL_BIND_BY_COLUMN;
        SQLULEN m_arraySize = 1;
        quarn_uint64 m_changes = 0;
        quarn_uint64 m_stamps = 0;
        // Nothing in this class changes it, so the identity stays {1, 1} until a test writes here.
        quarn_uint64 m_generation = 1;
    };
}
