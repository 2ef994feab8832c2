// SqlTypeMetadataFactory: the standard description of every ODBC SQL type
// code, kept as one table of rows, and the signed/unsigned switch of the four
// integer types.
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Quarn
{
namespace Support
{
    namespace SqlTypeMetadataFactoryDetail
    {
        // The classification flags of a row.
        enum TypeFlag : quarn_uint32
        {
            F_NONE = 0,
            F_APPROX = 1u << 0,
            F_BINARY = 1u << 1,
            F_CHAR = 1u << 2,
            F_DATETIME = 1u << 3,
            F_EXACT = 1u << 4,
            F_INTEGER = 1u << 5,
            F_INTERVAL = 1u << 6,
            F_LOB = 1u << 7,
            F_TIME_PART = 1u << 8,
            F_WCHAR = 1u << 9
        };

        enum UnsignedRule
        {
            U_YES,
            U_NO,
            U_BY_FLAG
        };

        // A size of NOT_SET is left as the description had it.
        const quarn_int64 NOT_SET = -1;

        struct StandardRow
        {
            quarn_int16 m_sqlType;
            TDWType m_tdwType;
            quarn_int64 m_columnSize;
            quarn_int64 m_displaySize;
            quarn_int64 m_octetLength;
            quarn_int16 m_precision;
            quarn_uint32 m_length;
            UnsignedRule m_unsigned;
            const char16_t* m_createParams;
            const char16_t* m_prefix;
            const char16_t* m_suffix;
            quarn_uint32 m_flags;
            quarn_int32 m_radix;
        };

        const quarn_int64 X = NOT_SET;

        // Interval sizes and the sizes of exact numerics, times and timestamps
        // are derived from their precisions by the description itself; the
        // integer sizes by signedness come from the switch. The display sizes
        // of dates and timestamps hold the text of every 16-bit year, a sign
        // and five digits (-32768-01-01), two more than the four digits of
        // the column sizes ODBC defines.
        const StandardRow s_rows[] = {
            { 1, TDW_SQL_CHAR, X, X, X, 1, 1, U_YES, u"length", u"'", u"'", F_CHAR, 0 },
            { 12, TDW_SQL_VARCHAR, X, X, X, 1, 1, U_YES, u"length", u"'", u"'", F_CHAR, 0 },
            { -1, TDW_SQL_LONGVARCHAR, X, X, X, 1, 1, U_YES, u"length", u"'", u"'", F_CHAR | F_LOB, 0 },
            { -8, TDW_SQL_WCHAR, X, X, X, 0, 0, U_YES, u"max length", u"'", u"'", F_WCHAR, 0 },
            { -9, TDW_SQL_WVARCHAR, X, X, X, 0, 0, U_YES, u"length", u"'", u"'", F_WCHAR, 0 },
            { -10, TDW_SQL_WLONGVARCHAR, X, X, X, 0, 0, U_YES, u"length", u"'", u"'", F_WCHAR | F_LOB, 0 },
            { -7, TDW_SQL_BIT, 1, 1, 1, 1, 1, U_YES, u"", u"", u"", F_NONE, 0 },
            { -2, TDW_SQL_BINARY, X, X, X, 1, 1, U_YES, u"length", u"0x", u"", F_BINARY, 0 },
            { -3, TDW_SQL_VARBINARY, X, X, X, 1, 1, U_YES, u"length", u"0x", u"", F_BINARY, 0 },
            { -4, TDW_SQL_LONGVARBINARY, X, X, X, 1, 1, U_YES, u"length", u"0x", u"", F_BINARY | F_LOB, 0 },
            { 2, TDW_SQL_NUMERIC, X, X, X, 38, 38, U_NO, u"precision,scale", u"", u"", F_EXACT, 10 },
            { 3, TDW_SQL_DECIMAL, X, X, X, 38, 38, U_NO, u"precision,scale", u"", u"", F_EXACT, 10 },
            { -6, TDW_SQL_STINYINT, 3, X, 1, 3, 3, U_BY_FLAG, u"", u"", u"", F_INTEGER, 10 },
            { 5, TDW_SQL_SSMALLINT, 5, X, 2, 5, 5, U_BY_FLAG, u"", u"", u"", F_INTEGER, 10 },
            { 4, TDW_SQL_SINTEGER, 10, X, 4, 10, 10, U_BY_FLAG, u"", u"", u"", F_INTEGER, 10 },
            { -5, TDW_SQL_SBIGINT, X, 20, 20, X, 19, U_BY_FLAG, u"", u"", u"", F_INTEGER, 10 },
            { 7, TDW_SQL_REAL, 7, 16, 4, 24, 16, U_NO, u"", u"", u"", F_APPROX, 2 },
            { 6, TDW_SQL_FLOAT, 15, 24, 8, 53, 24, U_NO, u"", u"", u"", F_APPROX, 2 },
            { 8, TDW_SQL_DOUBLE, 15, 24, 8, 53, 24, U_NO, u"", u"", u"", F_APPROX, 2 },
            { 9, TDW_SQL_TYPE_DATE, 10, 12, 6, 0, 10, U_YES, u"", u"'", u"'", F_DATETIME, 0 },
            { 91, TDW_SQL_TYPE_DATE, 10, 12, 6, 0, 10, U_YES, u"", u"'", u"'", F_DATETIME, 0 },
            { 10, TDW_SQL_TYPE_TIME, 8, 8, 6, 0, 8, U_YES, u"", u"'", u"'", F_DATETIME | F_TIME_PART, 0 },
            { 92, TDW_SQL_TYPE_TIME, 8, 8, 6, 0, 8, U_YES, u"", u"'", u"'", F_DATETIME | F_TIME_PART, 0 },
            { 11, TDW_SQL_TYPE_TIMESTAMP, 26, 28, 16, 6, 26, U_YES, u"", u"'", u"'", F_DATETIME | F_TIME_PART, 0 },
            { 93, TDW_SQL_TYPE_TIMESTAMP, 26, 28, 16, 6, 26, U_YES, u"", u"'", u"'", F_DATETIME | F_TIME_PART, 0 },
            { -11, TDW_SQL_GUID, 36, 36, 16, 16, 36, U_YES, u"", u"", u"", F_NONE, 0 },
            { 101, TDW_SQL_INTERVAL_YEAR, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 102, TDW_SQL_INTERVAL_MONTH, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 103, TDW_SQL_INTERVAL_DAY, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 104, TDW_SQL_INTERVAL_HOUR, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 105, TDW_SQL_INTERVAL_MINUTE, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 106, TDW_SQL_INTERVAL_SECOND, X, X, 34, 6, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 107, TDW_SQL_INTERVAL_YEAR_TO_MONTH, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 108, TDW_SQL_INTERVAL_DAY_TO_HOUR, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 109, TDW_SQL_INTERVAL_DAY_TO_MINUTE, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 110, TDW_SQL_INTERVAL_DAY_TO_SECOND, X, X, 34, 6, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 111, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, X, X, 34, 0, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 112, TDW_SQL_INTERVAL_HOUR_TO_SECOND, X, X, 34, 6, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 113, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, X, X, 34, 6, 2, U_YES, u"precision", u"", u"", F_INTERVAL, 0 },
            { 0, TDW_SQL_NOTYPE, X, X, X, 1, 1, U_YES, u"", u"", u"", F_NONE, 0 },
        };

        const StandardRow* FindRow(quarn_int16 in_sqlType)
        {
            for (const StandardRow& row : s_rows)
            {
                if (row.m_sqlType == in_sqlType)
                {
                    return &row;
                }
            }
            return nullptr;
        }

        bool IsWideCharacterCode(quarn_int16 in_sqlType)
        {
            return (-8 == in_sqlType) || (-9 == in_sqlType) || (-10 == in_sqlType);
        }

        bool IsCharacterOrBinaryCode(quarn_int16 in_sqlType)
        {
            switch (in_sqlType)
            {
                case 1:
                case 12:
                case -1:
                case -8:
                case -9:
                case -10:
                case -2:
                case -3:
                case -4: return true;
                default: return false;
            }
        }

        // The local type names of the signed and unsigned integer forms.
        struct IntegerForm
        {
            quarn_int16 m_sqlType;
            TDWType m_signedType;
            TDWType m_unsignedType;
            const char16_t* m_signedName;
            const char16_t* m_unsignedName;
        };

        const IntegerForm s_integerForms[] = {
            { -6, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, u"STINYINT", u"UTINYINT" },
            { 5, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, u"SSMALLINT", u"USMALLINT" },
            { 4, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, u"SINTEGER", u"UINTEGER" },
            { -5, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT, u"SBIGINT", u"UBIGINT" },
        };
    }

    namespace stmf = SqlTypeMetadataFactoryDetail;

    SqlDataTypeUtilities* GetProcessSqlDataTypeUtilities()
    {
        if (SingletonWrapperT<SqlDataTypeUtilities>::HasInstance())
        {
            return SingletonWrapperT<SqlDataTypeUtilities>::GetInstance();
        }
        // Before the start-up installs the singleton (tools, tests) the
        // standard utilities answer, so a description can always be made.
        static SqlDataTypeUtilities s_standardUtilities;
        return &s_standardUtilities;
    }

    SqlTypeMetadataFactory::SqlTypeMetadataFactory(EncodingType in_charEncoding, EncodingType in_wcharEncoding) :
        m_sqlDataTypeUtilities(nullptr),
        m_charEncoding(in_charEncoding),
        m_wcharEncoding(in_wcharEncoding),
        m_conversionSettings(nullptr)
    {
    }

    SqlTypeMetadataFactory::~SqlTypeMetadataFactory() = default;

    SqlTypeMetadata* SqlTypeMetadataFactory::CreateNewCustomSqlTypeMetadata(quarn_int16, bool, TDWBufferOwnership)
    {
        return nullptr;
    }

    bool SqlTypeMetadataFactory::SetCustomTypeDefaults(quarn_int16, SqlTypeMetadata*)
    {
        return false;
    }

    bool SqlTypeMetadataFactory::SetCustomUnsigned(SqlTypeMetadata*, bool)
    {
        return false;
    }

    bool SqlTypeMetadataFactory::IsUnsignedByDefault(quarn_int16 in_sqlType)
    {
        return -6 == in_sqlType;
    }

    SqlTypeMetadata* SqlTypeMetadataFactory::CreateNewSqlTypeMetadata(
        quarn_int16 in_sqlType,
        bool in_isUnsigned,
        TDWBufferOwnership in_bufferOwnership)
    {
        SqlTypeMetadata* custom = CreateNewCustomSqlTypeMetadata(in_sqlType, in_isUnsigned, in_bufferOwnership);
        if (nullptr != custom)
        {
            return custom;
        }
        AutoPtr<SqlTypeMetadata> metadata(new SqlTypeMetadata(this));
        SetupStandardMetadata(metadata.Get(), in_sqlType, in_isUnsigned, in_bufferOwnership);
        return metadata.Detach();
    }

    SqlDataTypeUtilities* SqlTypeMetadataFactory::GetUtilities() const
    {
        SqlDataTypeUtilities* const sqlDataUtilities =
            (nullptr != m_sqlDataTypeUtilities) ? m_sqlDataTypeUtilities : GetProcessSqlDataTypeUtilities();
        QUARN_ASSERT(sqlDataUtilities);
        return sqlDataUtilities;
    }

    void SqlTypeMetadataFactory::ThrowNotSupported(quarn_int16 in_sqlType) const
    {
        QUARN_THROW(SupportException(
            SupportError(QU_ERR_INVALID_SQL_TYPE),
            LocalizableStringVecBuilder(2)
                .AddParameter(GetUtilities()->GetStringForSqlType(in_sqlType))
                .AddParameter(IntToString(in_sqlType))
                .GetParameters()));
    }

    void SqlTypeMetadataFactory::SetupStandardMetadata(
        SqlTypeMetadata* io_metadata,
        quarn_int16 in_sqlType,
        bool in_isUnsigned,
        TDWBufferOwnership in_bufferOwnership)
    {
        QUARN_ASSERT(io_metadata);
        SqlTypeMetadata& meta = *io_metadata;

        meta.m_sqlType = in_sqlType;
        meta.m_customTypeSubcode = 0;
        meta.ClearTypeFlags();
        meta.m_isUnsigned = true;

        SqlDataTypeUtilities* const utilities = GetUtilities();
        meta.m_intervalCode = utilities->GetDatetimeIntervalCode(in_sqlType);
        meta.m_verboseType = utilities->GetVerboseTypeForSqlType(in_sqlType);

        const stmf::StandardRow* const row = stmf::FindRow(in_sqlType);
        if (nullptr == row)
        {
            ThrowNotSupported(in_sqlType);
        }

        meta.m_tdwType = row->m_tdwType;
        // The flags go first: the checked setters below decide by them, and
        // the precision of an exact numeric sets its octet length.
        meta.m_isApproximateNumeric = 0 != (row->m_flags & stmf::F_APPROX);
        meta.m_isBinary = 0 != (row->m_flags & stmf::F_BINARY);
        meta.m_isCharacter = 0 != (row->m_flags & stmf::F_CHAR);
        meta.m_isDatetime = 0 != (row->m_flags & stmf::F_DATETIME);
        meta.m_isExactNumeric = 0 != (row->m_flags & stmf::F_EXACT);
        meta.m_isInteger = 0 != (row->m_flags & stmf::F_INTEGER);
        meta.m_isInterval = 0 != (row->m_flags & stmf::F_INTERVAL);
        meta.m_isLOB = 0 != (row->m_flags & stmf::F_LOB);
        meta.m_isTimeOrTimestamp = 0 != (row->m_flags & stmf::F_TIME_PART);
        meta.m_isWideCharacter = 0 != (row->m_flags & stmf::F_WCHAR);

        quarn_wstring typeName;
        if (0 == in_sqlType)
        {
            typeName = quarn_wstring::GetEmptyString();
        }
        else
        {
            typeName = utilities->GetStringForSqlType(in_sqlType);
            if (typeName.StartsWith(quarn_wstring(u"SQL_")))
            {
                typeName = typeName.Substr(4);
            }
        }
        meta.m_typeName = typeName;
        meta.m_localTypeName = typeName;

        if (stmf::NOT_SET != row->m_columnSize)
        {
            meta.m_columnSize = static_cast<quarn_uint32>(row->m_columnSize);
        }
        if (stmf::NOT_SET != row->m_displaySize)
        {
            meta.m_displaySize = static_cast<quarn_uint32>(row->m_displaySize);
        }
        if (stmf::NOT_SET != row->m_octetLength)
        {
            meta.m_octetLength = static_cast<quarn_uint32>(row->m_octetLength);
        }
        meta.m_createParams = quarn_wstring(row->m_createParams);
        meta.m_literalPrefix = quarn_wstring(row->m_prefix);
        meta.m_literalSuffix = quarn_wstring(row->m_suffix);
        meta.m_isFixedPrecScale = false;

        switch (row->m_unsigned)
        {
            case stmf::U_YES: meta.SetUnsigned(true); break;
            case stmf::U_NO: meta.SetUnsigned(false); break;
            case stmf::U_BY_FLAG: SwitchSignedness(io_metadata, in_isUnsigned); break;
        }

        if (stmf::NOT_SET != row->m_precision)
        {
            meta.SetPrecision(row->m_precision);
        }
        meta.SetScale(0);
        meta.SetLengthOrIntervalPrecision(row->m_length);
        meta.m_numPrecRadix = row->m_radix;
        meta.m_encoding = stmf::IsWideCharacterCode(in_sqlType) ? m_wcharEncoding : m_charEncoding;
        meta.m_bufferOwnership = stmf::IsCharacterOrBinaryCode(in_sqlType) ? in_bufferOwnership : TDW_BUFFER_OWNED;
        meta.m_isUnicodeType = stmf::IsWideCharacterCode(in_sqlType);

        meta.UpdateHasPrecision();
    }

    void SqlTypeMetadataFactory::SetStandardTypeDefaults(quarn_int16 in_sqlType, SqlTypeMetadata* io_metadata)
    {
        QUARN_ASSERT(io_metadata);
        if (SetCustomTypeDefaults(in_sqlType, io_metadata))
        {
            return;
        }
        const quarn_uint32 length = io_metadata->GetLengthOrIntervalPrecision();
        const quarn_int16 scale = io_metadata->GetScale();
        const quarn_int16 precision = io_metadata->GetPrecision();

        SetupStandardMetadata(
            io_metadata, in_sqlType, IsUnsignedByDefault(in_sqlType), io_metadata->GetBufferOwnership());

        switch (in_sqlType)
        {
            case -8:
            case -9:
            case -10:
            case -1:
            case -7:
            case -6:
            case 5:
            case 4:
            case -5:
                io_metadata->SetLengthOrIntervalPrecision(length);
                io_metadata->SetPrecision(precision);
                io_metadata->SetScale(scale);
                break;
            case 1:
            case 12:
            case -2:
            case -3:
            case -4:
            case 7:
            case 6:
            case 8:
            case -11:
            case 101:
            case 102:
            case 103:
            case 104:
            case 105:
            case 106:
            case 107:
            case 108:
            case 109:
            case 110:
            case 111:
            case 112:
            case 113: io_metadata->SetScale(scale); break;
            case 9:
            case 10:
            case 11:
            case 91:
            case 92:
            case 93: io_metadata->SetLengthOrIntervalPrecision(length); break;
            case 2:
            case 3: break;
            default: ThrowNotSupported(in_sqlType);
        }
    }

    void SqlTypeMetadataFactory::SetUnsigned(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
    {
        QUARN_ASSERT(io_metadata);
        if (io_metadata->IsUnsigned() == in_isUnsigned)
        {
            return;
        }
        if (SetCustomUnsigned(io_metadata, in_isUnsigned))
        {
            return;
        }
        SwitchSignedness(io_metadata, in_isUnsigned);
    }

    void SqlTypeMetadataFactory::SwitchSignedness(SqlTypeMetadata* io_metadata, bool in_isUnsigned)
    {
        SqlTypeMetadata& meta = *io_metadata;
        meta.m_isUnsigned = in_isUnsigned;
        for (const stmf::IntegerForm& form : stmf::s_integerForms)
        {
            if (form.m_sqlType != meta.m_sqlType)
            {
                continue;
            }
            meta.m_tdwType = in_isUnsigned ? form.m_unsignedType : form.m_signedType;
            meta.m_localTypeName = quarn_wstring(in_isUnsigned ? form.m_unsignedName : form.m_signedName);
            switch (meta.m_sqlType)
            {
                case -6: meta.m_displaySize = in_isUnsigned ? 3 : 4; break;
                case 5: meta.m_displaySize = in_isUnsigned ? 5 : 6; break;
                case 4: meta.m_displaySize = in_isUnsigned ? 10 : 11; break;
                default:
                    meta.m_columnSize = in_isUnsigned ? 20 : 19;
                    meta.m_precision = in_isUnsigned ? 20 : 19;
                    break;
            }
            return;
        }
    }
}
}
