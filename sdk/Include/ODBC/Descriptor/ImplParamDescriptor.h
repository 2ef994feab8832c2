// ImplParamDescriptor: the IPD, the SQL-side description of a statement's
// parameters (SQL type metadata, direction, name, nullability), written by
// the application through SQLBindParameter, SQLSetDescField and
// SQLSetDescRec and checked before execution.  A data engine that describes
// the parameters itself (automatic population) writes the records after
// prepare through the registration interface; before an execution of a
// statement prepared without it, the engine may read the application's
// changed descriptions through the lookup interface.  Both callbacks run
// under the descriptor lock that the calling operation already holds.
#pragma once

#include <vector>

#include "DSI/Core/IParameterDescriptions.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/DescriptorRecord.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    class IQueryExecutor;
}

namespace ODBC
{
    class AppDescriptor;
    class AutoPopulateParamSource;
    class Statement;

    class ImplParamDescriptorRecord : public DescriptorRecord
    {
    public:
        ImplParamDescriptorRecord(DSI::IConnection* in_connection, quarn_uint16 in_number,
                                  quarn_int32 in_odbcVersion);
        ~ImplParamDescriptorRecord() override;

        bool IsValidType(SQLSMALLINT in_type) override;
        bool SetConciseType(SQLSMALLINT in_conciseType) override;

        void GetField(DiagManager* in_diagnostics, SQLSMALLINT in_field, SQLPOINTER out_value,
                      SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength, bool in_lengthsInCharacters);
        /// Integers behind the pointer at the field's width; the name as SQLWCHAR text of the given byte length.
        void SetField(SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER in_bufferLength);
        void CheckConsistency();

        Support::SqlTypeMetadata& GetMetadata() { return *m_metadata; }
        SQLSMALLINT GetParameterType() const { return m_parameterType; }
        SQLSMALLINT GetNullable() const { return m_nullable; }
        const Support::quarn_wstring& GetName() const { return m_name; }
        bool IsChanged() const { return m_isChanged; }
        void ClearChanged() { m_isChanged = false; }
        /// The description is news to the data engine again: the execution
        /// whose source carried the change never reached it.
        void MarkChanged() { m_isChanged = true; }
        /// Whether the column the parameter goes to bounds the length of its
        /// values, as the data engine described it; the application's
        /// description does not change it.
        bool IsLengthBounded() const { return m_lengthBounded; }
        void SetLengthBounded(bool in_value) { m_lengthBounded = in_value; }
        /// Whether the application wrote the description (SQLBindParameter,
        /// SQLSetDescField, SQLSetDescRec, SQLCopyDesc) since the data engine
        /// last described the parameter.
        bool IsDescribedByApplication() const { return m_describedByApplication; }
        void MarkDescribedByDataEngine() { m_describedByApplication = false; }

    private:
        void OnWrite();

        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        SQLSMALLINT m_parameterType = SQL_PARAM_INPUT;
        SQLSMALLINT m_nullable = SQL_NULLABLE;
        SQLINTEGER m_caseSensitive = SQL_FALSE;
        Support::quarn_wstring m_name;
        SQLSMALLINT m_unnamed = SQL_UNNAMED;
        quarn_uint16 m_number;
        bool m_isChanged = true;
        bool m_lengthBounded = true;
        bool m_describedByApplication = true;
        quarn_int32 m_odbcVersion;
    };

    class ImplParamDescriptor : public Descriptor, public DSI::IParameterDescriptions, public DSI::IParameterLookup
    {
    public:
        ImplParamDescriptor(Statement& in_statement, Connection& in_connection);
        ~ImplParamDescriptor() override;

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

        ImplParamDescriptorRecord& GetOrCreateRecord(quarn_uint16 in_record);
        /// The record or null, without the default record.
        ImplParamDescriptorRecord* FindRecord(quarn_uint16 in_record);
        /// The record, the default record for an empty slot; 07009 beyond the records.
        ImplParamDescriptorRecord& GetRecordOrDefault(quarn_uint16 in_record);
        /// All records gone, count 0.
        void Reset();
        /// 07002 "DescRecNotSeq" unless records 1 to the number exist; each passes the consistency check.
        void CheckSequenceAndConsistency(quarn_uint16 in_count);

        /// After prepare with automatic population: the executor registers and
        /// describes each of its parameters; "NotAllParamsPopulated" names the
        /// first it left out.  Every record then passes the consistency check.
        void PopulateParameters(DSI::IQueryExecutor& in_executor);
        /// SQLPrepare with automatic population: the records go and the data
        /// engine describes the statement's parameters, but a parameter that
        /// the application described and binds in in_apd keeps the
        /// application's description, as it does when it is bound after the
        /// prepare.
        void PopulateParametersKeepingBound(DSI::IQueryExecutor& in_executor, AppDescriptor& in_apd);
        /// Records 1 to in_count: whether the column bounds the length of
        /// the values, as the executor of the prepared statement says.
        void TakeLengthBounds(DSI::IQueryExecutor& in_executor, quarn_uint16 in_count);
        /// Before an execution: when one of records 1 to in_count changed since
        /// the engine last saw it, the executor may read them.  The records
        /// must exist.
        void UpdateParameters(DSI::IQueryExecutor& in_executor, quarn_uint16 in_count);

        // DSI::IParameterDescriptions: only while PopulateParameters runs.
        DSI::IParameterSource* RegisterParameter(quarn_uint16 in_parameter) override;
        // DSI::IParameterLookup: only while UpdateParameters runs.
        DSI::IParameterSource* GetParameter(quarn_uint16 in_parameter) override;

    private:
        enum CallbackState
        {
            NOT_IN_POPULATE_OR_UPDATE_PARAMETERS = 0,
            POPULATING_PARAMETERS = 1,
            UPDATING_PARAMETERS = 2
        };

        void ResizeRecords(quarn_size_t in_size);
        void BeginCallback(CallbackState in_state, quarn_uint16 in_count);
        /// Back to no callback; the sources go.
        void EndCallback();
        /// The source of parameter in_parameter of the current callback, made over the record on first use.
        DSI::IParameterSource* CallbackSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_parameter);

        Statement& m_statement;
        std::vector<Support::AutoPtr<ImplParamDescriptorRecord>> m_records;
        Support::AutoPtr<ImplParamDescriptorRecord> m_defaultRecord;
        /// One slot per parameter while a callback runs; empty otherwise.
        std::vector<Support::AutoPtr<AutoPopulateParamSource>> m_callbackSources;
        CallbackState m_callbackState = NOT_IN_POPULATE_OR_UPDATE_PARAMETERS;
        /// The parameters of the current callback.
        quarn_uint16 m_callbackCount = 0;
    };
}
}
