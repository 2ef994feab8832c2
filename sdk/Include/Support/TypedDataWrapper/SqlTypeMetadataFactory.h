// SqlTypeMetadataFactory: makes every SqlTypeMetadata of the system and fills
// it with the standard description of an ODBC SQL type code.
//
// It also switches integer descriptions between their signed and unsigned
// forms and resets a description to the defaults of a new type. Its virtual
// hooks let a derived factory take over custom type codes; this one declines.
#pragma once

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlDataTypeUtilities;

    class SqlTypeMetadataFactory
    {
    public:
        /// in_charEncoding goes to every type but the wide character ones,
        /// which get in_wcharEncoding.
        SqlTypeMetadataFactory(EncodingType in_charEncoding, EncodingType in_wcharEncoding);
        virtual ~SqlTypeMetadataFactory();

        SqlTypeMetadataFactory(const SqlTypeMetadataFactory&) = delete;
        SqlTypeMetadataFactory& operator=(const SqlTypeMetadataFactory&) = delete;

        /// A custom description for a code; null declines.
        virtual SqlTypeMetadata* CreateNewCustomSqlTypeMetadata(
            quarn_int16 in_sqlType,
            bool in_isUnsigned,
            TDWBufferOwnership in_bufferOwnership);

        /// Custom defaults for a code; false declines.
        virtual bool SetCustomTypeDefaults(quarn_int16 in_sqlType, SqlTypeMetadata* io_metadata);

        /// A custom signed/unsigned switch; false declines.
        virtual bool SetCustomUnsigned(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

        /// True for TINYINT only.
        virtual bool IsUnsignedByDefault(quarn_int16 in_sqlType);

        /// A new owned description of the code; "SQLTypeNotSupported" for an unknown code.
        SqlTypeMetadata* CreateNewSqlTypeMetadata(
            quarn_int16 in_sqlType,
            bool in_isUnsigned = false,
            TDWBufferOwnership in_bufferOwnership = TDW_BUFFER_OWNED);

        /// Fills a description with the standard values of the code.
        void SetupStandardMetadata(
            SqlTypeMetadata* io_metadata,
            quarn_int16 in_sqlType,
            bool in_isUnsigned,
            TDWBufferOwnership in_bufferOwnership);

        /// Resets a description to the code's defaults, keeping by type group
        /// its length, precision or scale.
        void SetStandardTypeDefaults(quarn_int16 in_sqlType, SqlTypeMetadata* io_metadata);

        /// Switches signed and unsigned forms; nothing when the flag is already set so.
        void SetUnsigned(SqlTypeMetadata* io_metadata, bool in_isUnsigned);

        void SetConversionSettings(IConversionSettings* in_settings) { m_conversionSettings = in_settings; }
        IConversionSettings* GetConversionSettings() const { return m_conversionSettings; }

        /// Utilities to use in place of the process-wide ones (not owned).
        void SetSqlDataTypeUtilities(SqlDataTypeUtilities* in_utilities) { m_sqlDataTypeUtilities = in_utilities; }

        EncodingType GetCharEncoding() const { return m_charEncoding; }
        EncodingType GetWCharEncoding() const { return m_wcharEncoding; }

    private:
        SqlDataTypeUtilities* GetUtilities() const;
        void SwitchSignedness(SqlTypeMetadata* io_metadata, bool in_isUnsigned);
        [[noreturn]] void ThrowNotSupported(quarn_int16 in_sqlType) const;

        SqlDataTypeUtilities* m_sqlDataTypeUtilities;
        EncodingType m_charEncoding;
        EncodingType m_wcharEncoding;
        IConversionSettings* m_conversionSettings;
    };

    /// The process-wide SQL type utilities that factories use when none are
    /// given: the installed singleton, or the standard utilities before one is installed.
    SqlDataTypeUtilities* GetProcessSqlDataTypeUtilities();
}
}
