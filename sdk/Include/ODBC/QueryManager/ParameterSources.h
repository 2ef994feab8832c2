// The parameter sources: how a data engine sees one statement parameter
// without reading the descriptors.  Each answers the parameter's
// description from its IPD record and, in its phase, hands a value over or
// receives one:
//   AutoPopulateParamSource  the data engine describes the parameters (it
//                            writes the record; values are refused);
//   ExecuteParamSource       execution: the converted application value for
//                            an input source, the value the engine writes
//                            for an output source;
//   PushParamSource          data at execution: the converted piece pushed.
// A source made over a record captures whether the record changed since a
// source was last made over it, and clears that mark (an input source of an
// input/output parameter leaves it for the output source made after it; a
// source of pieces leaves it for the execution's sources made after the
// pieces, through which the data engine hears of it).
#pragma once

#include <memory>

#include <sql.h>

#include "DSI/Core/IParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class SqlCTypeMetadata;
    class SqlData;
    class SqlDataFactory;
    class SqlTypeMetadata;
}

namespace ODBC
{
    class ImplParamDescriptorRecord;

    /// The description, read from the record.
    class ImplParamSource : public DSI::IParameterSource
    {
    public:
        ~ImplParamSource() override;

        // DSI::IParameterSource
        quarn_uint16 GetParameterNumber() override { return m_number; }
        /// 1, 2 and 4 as they are; anything else "InvalidParameterType".
        DSI::DSIParameterType GetParameterType() override;
        quarn_int16 GetSQLType() override;
        bool IsUnsigned() override;
        Support::SqlTypeMetadata* GetMetadata() override;
        bool IsMetadataChanged() override { return m_isMetadataChanged; }

        quarn_int32 GetIntervalPrecision() override;
        quarn_uint32 GetLength() override;
        const Support::quarn_wstring& GetName() override;
        quarn_int32 GetNumPrecRadix() override;
        quarn_int16 GetPrecision() override;
        quarn_int16 GetScale() override;
        Support::EncodingType GetEncoding() override;
        /// 0, 1 or 2; anything else "DescFieldNotRecg".
        quarn_int16 IsNullable() override;
        bool IsCaseSensitive() override;
        bool IsUnnamed() override;
        /// Wide text counts two bytes a character whatever the encoding; narrow
        /// text and binary their length; other types their octet length.
        quarn_int32 GetOctetLength() override;

        // Description writes: only the data engine describing the parameters
        // may; each kind of source says what it does with one.

    protected:
        ImplParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number);

        /// An integer field of the record through its GetField; failures become CallbackException.
        SQLLEN ReadField(SQLSMALLINT in_field);

        ImplParamDescriptorRecord& m_record;
        quarn_uint16 m_number;
        bool m_isMetadataChanged;
    };

    class AutoPopulateParamSource final : public ImplParamSource
    {
    public:
        AutoPopulateParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number);

        bool IsPushedValue() override;
        bool IsNull() override;
        bool IsInputDefaultValue() override;
        const void* GetInputData(quarn_uint32& io_length) override;
        Support::SqlData* GetSqlDataForOutput() override;
        Support::SqlData* GetInputSqlData() override;

        void SetCaseSensitive(bool in_value) override;
        void SetIntervalPrecision(quarn_int32 in_value) override;
        void SetLength(quarn_uint32 in_value) override;
        void SetName(const Support::quarn_wstring& in_value) override;
        void SetParameterType(DSI::DSIParameterType in_value) override;
        void SetPrecision(quarn_int16 in_value) override;
        void SetScale(quarn_int16 in_value) override;
        void SetEncoding(Support::EncodingType in_value) override;
        void SetNullable(quarn_int16 in_value) override;
        void SetSQLType(quarn_int16 in_value) override;
        void SetUnnamed(bool in_value) override;
        void SetUnsigned(bool in_value) override;
        void SetLengthBounded(bool in_value) override;

    private:
        /// A write through the record's SetField; failures become CallbackException.
        void WriteField(SQLSMALLINT in_field, SQLLEN in_value);
    };

    /// A source with a value of the parameter's type.
    class DataParamSource : public ImplParamSource
    {
    public:
        ~DataParamSource() override;

        bool IsNull() override;
        bool IsInputDefaultValue() override { return m_isDefault; }

        void SetCaseSensitive(bool in_value) override;
        void SetIntervalPrecision(quarn_int32 in_value) override;
        void SetLength(quarn_uint32 in_value) override;
        void SetName(const Support::quarn_wstring& in_value) override;
        void SetParameterType(DSI::DSIParameterType in_value) override;
        void SetPrecision(quarn_int16 in_value) override;
        void SetScale(quarn_int16 in_value) override;
        void SetEncoding(Support::EncodingType in_value) override;
        void SetNullable(quarn_int16 in_value) override;
        void SetSQLType(quarn_int16 in_value) override;
        void SetUnnamed(bool in_value) override;
        void SetUnsigned(bool in_value) override;

        Support::SqlData& GetValue() { return *m_value; }
        /// The value an application value of this C type is converted into,
        /// which the later reads then see: for character or binary C data
        /// whose column bounds no length, a value without the length, so
        /// that none is cut or refused for it; the record's type otherwise.
        Support::SqlData& SelectValue(const Support::SqlCTypeMetadata& in_cType);
        void SetDefault(bool in_isDefault) { m_isDefault = in_isDefault; }

    protected:
        DataParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number,
                        Support::SqlDataFactory& in_dataFactory);

        [[noreturn]] static void RefuseDescriptionWrite();
        /// The bytes of a value that is not null, or null data for a null one.
        const void* ValueBytes(quarn_uint32& io_length);

        /// The value of the record's type and, for a character or binary
        /// parameter whose column bounds no length, one of a copy of that
        /// type without the length; m_value is the one in use.
        Support::AutoPtr<Support::SqlData> m_boundedValue;
        Support::AutoPtr<Support::SqlTypeMetadata> m_unboundedType;
        Support::AutoPtr<Support::SqlData> m_unboundedValue;
        Support::SqlData* m_value = nullptr;
        bool m_isDefault = false;
    };

    class ExecuteParamSource final : public DataParamSource
    {
    public:
        ExecuteParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number, bool in_forInput,
                           Support::SqlDataFactory& in_dataFactory);

        bool IsPushedValue() override { return m_isPushed; }
        const void* GetInputData(quarn_uint32& io_length) override;
        Support::SqlData* GetSqlDataForOutput() override;
        Support::SqlData* GetInputSqlData() override;

        bool IsForInput() const { return m_forInput; }
        bool IsOutputRequested() const { return m_isOutputRequested; }
        void SetPushed(bool in_isPushed) { m_isPushed = in_isPushed; }

    private:
        void RefuseInputReads();

        bool m_forInput;
        bool m_isPushed = false;
        bool m_isOutputRequested = false;
    };

    class PushParamSource final : public DataParamSource
    {
    public:
        PushParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number,
                        Support::SqlDataFactory& in_dataFactory);

        bool IsPushedValue() override;
        const void* GetInputData(quarn_uint32& io_length) override;
        Support::SqlData* GetSqlDataForOutput() override;
        Support::SqlData* GetInputSqlData() override;
    };
}
}
