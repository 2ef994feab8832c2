// SqlCTypeMetadata: the description of an application buffer's C type (the
// SQL_C_ code, its octet length, precision, scale and encoding), and
// SqlCTypeMetadataFactory, which makes descriptions with the standard values
// of each C type code.
//
// The octet length is 0 after the standard set-up; for a C type that is not
// fixed-length the binding of a buffer sets it to the buffer's size.
#pragma once

#include "Support/TypedDataWrapper/TypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class SqlCDataTypeUtilities;
    class SqlCTypeMetadataFactory;

    class SqlCTypeMetadata : public TypeMetadata
    {
    public:
        /// in_cTypeFlag comes from the C-type utilities of the factory.
        SqlCTypeMetadata(quarn_int16 in_cType, bool in_cTypeFlag);
        SqlCTypeMetadata(const SqlCTypeMetadata& in_other) = default;
        ~SqlCTypeMetadata() override;

        /// SQL_C_NUMERIC with a negative precision throws BadPrecisionException
        /// "PrecLessThanZero"; nothing else is checked.
        void CheckValidity() const override;

        quarn_int16 GetCType() const { return m_cType; }
        quarn_uint32 GetValueSize() const { return m_valueSize; }
        quarn_uint32 GetLengthOrIntervalPrecision() const { return m_lengthOrIntervalPrecision; }
        quarn_int16 GetPrecision() const { return m_precision; }
        quarn_int16 GetScale() const { return m_scale; }
        bool IsFixedLength() const { return m_isFixedLength; }
        bool GetCTypeFlag() const { return m_cTypeFlag; }
        bool IsDefaultLength() const { return m_isDefaultLength; }
        bool IsDefaultPrecision() const { return m_isDefaultPrecision; }

        /// The size a converter may fill: the value size of a fixed-length
        /// type, else the octet length (the application buffer's size).
        quarn_uint32 GetAvailableSize() const { return m_isFixedLength ? m_valueSize : m_octetLength; }

        void SetCType(quarn_int16 in_cType) { m_cType = in_cType; }
        void SetValueSize(quarn_uint32 in_size) { m_valueSize = in_size; }
        void SetLengthOrIntervalPrecision(quarn_uint32 in_value) { m_lengthOrIntervalPrecision = in_value; }
        void SetPrecision(quarn_int16 in_precision) { m_precision = in_precision; }
        void SetScale(quarn_int16 in_scale) { m_scale = in_scale; }
        void SetFixedLength(bool in_flag) { m_isFixedLength = in_flag; }
        void SetDefaultLength(bool in_flag) { m_isDefaultLength = in_flag; }
        void SetDefaultPrecision(bool in_flag) { m_isDefaultPrecision = in_flag; }

    private:
        quarn_int16 m_cType;
        quarn_uint32 m_valueSize;
        quarn_uint32 m_lengthOrIntervalPrecision;
        quarn_int16 m_precision;
        quarn_int16 m_scale;
        bool m_isFixedLength;
        bool m_cTypeFlag;
        bool m_isDefaultLength;
        bool m_isDefaultPrecision;
    };

    class SqlCTypeMetadataFactory
    {
    public:
        /// Takes the application character encoding of this moment; a null
        /// utilities pointer means the process-wide C-type utilities.
        explicit SqlCTypeMetadataFactory(SqlCDataTypeUtilities* in_utilities = nullptr);
        virtual ~SqlCTypeMetadataFactory();

        SqlCTypeMetadataFactory(const SqlCTypeMetadataFactory&) = delete;
        SqlCTypeMetadataFactory& operator=(const SqlCTypeMetadataFactory&) = delete;

        /// False below 16384, otherwise the C-type utilities' answer.
        virtual bool IsCustomCType(quarn_int16 in_cType);

        /// Custom defaults; false declines.
        virtual bool SetCustomTypeDefaults(SqlCTypeMetadata* io_metadata);

        /// Throws InvalidOperationException: the standard factory has no custom types.
        virtual SqlCTypeMetadata* CreateNewCustomSqlCTypeMetadata(quarn_int16 in_cType);

        /// A new owned description of the code.
        SqlCTypeMetadata* CreateNewSqlCTypeMetadata(quarn_int16 in_cType);

        /// Back to the standard values of the description's own code.
        void ResetTypeDefaults(SqlCTypeMetadata* io_metadata);

        /// The standard values of each code; "InvalidArgumentParam" for an unknown code.
        void SetupStandardTypeDefaults(SqlCTypeMetadata* io_metadata);

        void SetCharEncoding(EncodingType in_encoding) { m_appCharEncoding = in_encoding; }
        EncodingType GetCharEncoding() const { return m_appCharEncoding; }

        /// Utilities to use in place of the process-wide ones (not owned).
        void SetSqlCDataTypeUtilities(SqlCDataTypeUtilities* in_utilities) { m_cDataTypeUtilities = in_utilities; }
        bool HasSqlCDataTypeUtilities() const { return nullptr != m_cDataTypeUtilities; }
        SqlCDataTypeUtilities* GetUtilities() const;

    private:
        EncodingType m_appCharEncoding;
        SqlCDataTypeUtilities* m_cDataTypeUtilities;
    };

    /// The process-wide C-type utilities: the installed singleton, or the
    /// standard utilities before one is installed.
    SqlCDataTypeUtilities* GetProcessSqlCDataTypeUtilities();

    /// The process-wide C description factory: the installed singleton, or a
    /// standard factory before one is installed.
    SqlCTypeMetadataFactory* GetProcessSqlCTypeMetadataFactory();
}
}
