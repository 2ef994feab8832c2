// C type descriptions and their factory with the standard values of every C
// type code.
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

#include "TypedDataWrapper/InvalidArgumentParam.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace Support
{
    namespace SqlCTypeMetadataDetail
    {
        // Bits for the flags column, so one row can belong to several groups: the time and
        // timestamp rows set F_DATETIME and F_TIMEPART together, 64 | 128 = 192.
        enum CTypeFlags : quarn_uint32
        {
            F_NONE = 0,
            F_CHAR = 1u << 0,
            F_WCHAR = 1u << 1,
            F_BINARY = 1u << 2,
            F_EXACT = 1u << 3,
            F_INTEGER = 1u << 4,
            F_APPROX = 1u << 5,
            F_DATETIME = 1u << 6,
            F_TIMEPART = 1u << 7,
            F_INTERVAL = 1u << 8
        };

        // Values are filled in by position, in the table and again in the interval branch of
        // SetupStandardTypeDefaults. A member added or moved here shifts the meaning of the values
        // in both places.
        struct CTypeDefaults
        {
            quarn_int16 m_cType;
            TDWType m_tdwType;
            // Bytes of the fixed C value, such as 8 for SQL_C_SBIGINT. It is 0 in the rows whose
            // m_isFixedLength is false, where the type alone gives no size.
            quarn_uint32 m_valueSize;
            // A length in the table rows but the precision of the leading field for intervals;
            // both go through SetLengthOrIntervalPrecision.
            quarn_uint32 m_lengthOrLead;
            quarn_int16 m_precision;
            quarn_int16 m_scale;
            // Base in which the precision counts: 10 for SQL_C_NUMERIC with its 38 digits, 2 for
            // the floating types with 24 and 53 bits, 0 elsewhere.
            quarn_int32 m_radix;
            bool m_isFixedLength;
            quarn_uint32 m_flags;
        };

        // One row per C code; intervals are added below from the id table.
        const CTypeDefaults s_cTypeDefaults[] = {
            { SQL_C_CHAR, TDW_C_CHAR, 0, 1, 1, 0, 0, false, F_CHAR },
            { SQL_C_WCHAR, TDW_C_WCHAR, 0, 0, 0, 0, 0, false, F_WCHAR },
            { SQL_C_BINARY, TDW_C_BINARY, 0, 1, 1, 0, 0, false, F_BINARY },
            { SQL_C_BIT, TDW_C_BIT, 1, 0, 0, 0, 0, true, F_NONE },
            { SQL_C_NUMERIC, TDW_C_NUMERIC, 19, 38, 38, 0, 10, true, F_EXACT },
            { SQL_C_STINYINT, TDW_C_STINYINT, 1, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_TINYINT, TDW_C_STINYINT, 1, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_UTINYINT, TDW_C_UTINYINT, 1, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_SSHORT, TDW_C_SSHORT, 2, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_SHORT, TDW_C_SSHORT, 2, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_USHORT, TDW_C_USHORT, 2, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_SLONG, TDW_C_SLONG, 4, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_LONG, TDW_C_SLONG, 4, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_ULONG, TDW_C_ULONG, 4, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_SBIGINT, TDW_C_SBIGINT, 8, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_UBIGINT, TDW_C_UBIGINT, 8, 0, 0, 0, 0, true, F_INTEGER },
            { SQL_C_FLOAT, TDW_C_FLOAT, 4, 24, 24, 0, 2, true, F_APPROX },
            { SQL_C_DOUBLE, TDW_C_DOUBLE, 8, 53, 53, 0, 2, true, F_APPROX },
            { SQL_C_DATE, TDW_C_TYPE_DATE, 6, 0, 0, 0, 0, true, F_DATETIME },
            { SQL_C_TYPE_DATE, TDW_C_TYPE_DATE, 6, 0, 0, 0, 0, true, F_DATETIME },
            { SQL_C_TIME, TDW_C_TYPE_TIME, 6, 0, 0, 0, 0, true, F_DATETIME | F_TIMEPART },
            { SQL_C_TYPE_TIME, TDW_C_TYPE_TIME, 6, 0, 0, 0, 0, true, F_DATETIME | F_TIMEPART },
            { SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, 0, 6, 6, 0, true, F_DATETIME | F_TIMEPART },
            { SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, 16, 0, 6, 6, 0, true, F_DATETIME | F_TIMEPART },
            { SQL_C_GUID, TDW_C_GUID, 16, 16, 16, 0, 0, true, F_NONE },
            { SQL_C_DEFAULT, TDW_C_DEFAULT, 0, 0, 0, 0, 0, false, F_NONE },
        };

        // Null covers two cases that the caller has to tell apart: an interval code, whose values
        // are computed, and a code that has no defaults at all. The result points into the static
        // table, so it is not to be freed.
        const CTypeDefaults* FindCTypeDefaults(quarn_int16 in_cType)
        {
            for (const CTypeDefaults& row : s_cTypeDefaults)
            {
                if (row.m_cType == in_cType)
                {
                    return &row;
                }
            }
            return nullptr;
        }

        // The range test relies on the ODBC interval codes being contiguous, from 101 for YEAR to
        // 113 for MINUTE_TO_SECOND.
        bool IsIntervalCode(quarn_int16 in_cType)
        {
            return (in_cType >= SQL_C_INTERVAL_YEAR) && (in_cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND);
        }

        bool IntervalHasSeconds(quarn_int16 in_cType)
        {
            return (SQL_C_INTERVAL_SECOND == in_cType) || (SQL_C_INTERVAL_DAY_TO_SECOND == in_cType) ||
                   (SQL_C_INTERVAL_HOUR_TO_SECOND == in_cType) || (SQL_C_INTERVAL_MINUTE_TO_SECOND == in_cType);
        }

        // Writes both the true and the false values, so a description that is set up again cannot
        // keep a group flag from its earlier state.
        void ApplyFlags(SqlCTypeMetadata* io_metadata, quarn_uint32 in_flags)
        {
            io_metadata->SetCharacterType(0 != (in_flags & F_CHAR));
            io_metadata->SetWideCharacterType(0 != (in_flags & F_WCHAR));
            io_metadata->SetBinaryType(0 != (in_flags & F_BINARY));
            io_metadata->SetExactNumericType(0 != (in_flags & F_EXACT));
            io_metadata->SetIntegerType(0 != (in_flags & F_INTEGER));
            io_metadata->SetApproximateNumericType(0 != (in_flags & F_APPROX));
            io_metadata->SetDatetimeType(0 != (in_flags & F_DATETIME));
            io_metadata->SetTimeOrTimestampType(0 != (in_flags & F_TIMEPART));
            io_metadata->SetIntervalType(0 != (in_flags & F_INTERVAL));
        }
    }

    using namespace SqlCTypeMetadataDetail;

    // ---- SqlCTypeMetadata ----

    SqlCTypeMetadata::SqlCTypeMetadata(quarn_int16 in_cType, bool in_cTypeFlag) :
        m_cType(in_cType),
        m_valueSize(0),
        m_lengthOrIntervalPrecision(0),
        m_precision(0),
        m_scale(0),
        m_isFixedLength(false),
        m_cTypeFlag(in_cTypeFlag),
        m_isDefaultLength(true),
        m_isDefaultPrecision(true)
    {
    }

    SqlCTypeMetadata::~SqlCTypeMetadata() = default;

    // Only SQL_C_NUMERIC is checked, and a precision of 0 passes; other C types are accepted with
    // whatever precision they hold.
    void SqlCTypeMetadata::CheckValidity() const
    {
        if ((SQL_C_NUMERIC == m_cType) && (m_precision < 0))
        {
            QUARN_THROW(BadPrecisionException(SupportError(QU_ERR_PREC_LESS_THAN_ZERO)));
        }
    }

    // ---- SqlCTypeMetadataFactory ----

    SqlCDataTypeUtilities* GetProcessSqlCDataTypeUtilities()
    {
        // Asked on each call, so an instance registered later takes over from the fallback for
        // callers that come back here.
        if (SingletonWrapperT<SqlCDataTypeUtilities>::HasInstance())
        {
            return SingletonWrapperT<SqlCDataTypeUtilities>::GetInstance();
        }
        // Built on the first call that finds no registered instance and shared from then on. It
        // has static lifetime, so callers must not delete it.
        static SqlCDataTypeUtilities s_standardCUtilities;
        return &s_standardCUtilities;
    }

    SqlCTypeMetadataFactory* GetProcessSqlCTypeMetadataFactory()
    {
        if (SingletonWrapperT<SqlCTypeMetadataFactory>::HasInstance())
        {
            return SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance();
        }
        static SqlCTypeMetadataFactory s_standardCFactory;
        return &s_standardCFactory;
    }

    // The application encoding is read once, here. A later change of that setting does not reach
    // descriptions made by this factory. The utilities pointer may be null and is not deleted by
    // the destructor.
    SqlCTypeMetadataFactory::SqlCTypeMetadataFactory(SqlCDataTypeUtilities* in_utilities) :
        m_appCharEncoding(quarn_wstring::GetAppCharEncoding()), m_cDataTypeUtilities(in_utilities)
    {
    }

    SqlCTypeMetadataFactory::~SqlCTypeMetadataFactory() = default;

    SqlCDataTypeUtilities* SqlCTypeMetadataFactory::GetUtilities() const
    {
        // A null pointer is resolved at each use rather than in the constructor, so such a factory
        // follows whichever process instance is current.
        return (nullptr != m_cDataTypeUtilities) ? m_cDataTypeUtilities : GetProcessSqlCDataTypeUtilities();
    }

    bool SqlCTypeMetadataFactory::IsCustomCType(quarn_int16 in_cType)
    {
        // The bound is tested first, so a code below 16384 is never custom and the utilities are
        // not asked about it.
        return (in_cType >= 16384) && GetUtilities()->IsCustomType(in_cType);
    }

    // False means that nothing was set and the standard defaults should run. An answer of true
    // makes both callers skip SetupStandardTypeDefaults, so whatever gives it must also fill in
    // encoding, sizes and group flags.
    bool SqlCTypeMetadataFactory::SetCustomTypeDefaults(SqlCTypeMetadata*)
    {
        return false;
    }

    SqlCTypeMetadata* SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata(quarn_int16)
    {
        // Reached when IsCustomCType accepts a code. Accepting custom codes therefore needs a
        // replacement for this method too, or each such creation ends in this exception.
        QUARN_THROW_INVALID_OPERATION("SqlCTypeMetadataFactory::CreateNewCustomSqlCTypeMetadata");
    }

    SqlCTypeMetadata* SqlCTypeMetadataFactory::CreateNewSqlCTypeMetadata(quarn_int16 in_cType)
    {
        if (IsCustomCType(in_cType))
        {
            return CreateNewCustomSqlCTypeMetadata(in_cType);
        }
        // The AutoPtr owns the description while its defaults are filled in.
        // SetupStandardTypeDefaults throws for an unknown code, and the object would leak without
        // it.
        AutoPtr<SqlCTypeMetadata> metadata(
            new SqlCTypeMetadata(in_cType, GetUtilities()->IsNonNativeLayoutType(in_cType)));
        // Cleared before the hook runs, so custom defaults start with no group flag set.
        metadata->ClearTypeFlags();
        if (!SetCustomTypeDefaults(metadata.Get()))
        {
            SetupStandardTypeDefaults(metadata.Get());
        }
        // Gives up ownership; the caller has to delete the description.
        return metadata.Detach();
    }

    // Puts an existing description back to the defaults of its own C type, dropping any length,
    // precision or scale set since. The C type itself stays. A custom code that
    // SetCustomTypeDefaults declines ends in the exception of SetupStandardTypeDefaults.
    void SqlCTypeMetadataFactory::ResetTypeDefaults(SqlCTypeMetadata* io_metadata)
    {
        QUARN_ASSERT(io_metadata);
        io_metadata->ClearTypeFlags();
        if (!SetCustomTypeDefaults(io_metadata))
        {
            SetupStandardTypeDefaults(io_metadata);
        }
    }

    void SqlCTypeMetadataFactory::SetupStandardTypeDefaults(SqlCTypeMetadata* io_metadata)
    {
        QUARN_ASSERT(io_metadata);
        const quarn_int16 cType = io_metadata->GetCType();
        CTypeDefaults defaults;
        // The values are chosen completely before the first value setter runs, so a code that is
        // refused leaves the sizes, precision and encoding of the description as they were.
        if (const CTypeDefaults* row = FindCTypeDefaults(cType))
        {
            defaults = *row;
        }
        else if (IsIntervalCode(cType))
        {
            // SQL_C_INTERVAL_DAY_TO_SECOND gets precision and scale 6 for the fractional seconds,
            // SQL_C_INTERVAL_DAY gets 0 for both. The other values are the same for all intervals.
            const bool withSeconds = IntervalHasSeconds(cType);
            defaults = { cType,
                         TDWTypeTables::GetTDWTypeForCType(cType),
                         28,
                         2,
                         static_cast<quarn_int16>(withSeconds ? 6 : 0),
                         static_cast<quarn_int16>(withSeconds ? 6 : 0),
                         0,
                         true,
                         F_INTERVAL };
        }
        else
        {
            // No defaults have been assigned on this path, so the call must not return.
            TypedDataDetail::ThrowInvalidArgumentParam(u"io_typeMetadata", __FILE__, __LINE__);
        }

        // Only SQL_C_CHAR follows the application encoding; every other code, wide text and
        // numbers included, takes the driver manager's.
        io_metadata->SetEncoding(
            (SQL_C_CHAR == cType) ? m_appCharEncoding : quarn_wstring::GetDriverManagerEncoding());
        // Several C codes can share one TDW type: SQL_C_LONG and SQL_C_SLONG both give
        // TDW_C_SLONG, while GetCType still tells them apart.
        io_metadata->SetTDWType(defaults.m_tdwType);
        io_metadata->SetValueSize(defaults.m_valueSize);
        io_metadata->SetLengthOrIntervalPrecision(defaults.m_lengthOrLead);
        io_metadata->SetPrecision(defaults.m_precision);
        io_metadata->SetScale(defaults.m_scale);
        io_metadata->SetNumPrecRadix(defaults.m_radix);
        io_metadata->SetFixedLength(defaults.m_isFixedLength);
        io_metadata->SetOctetLength(0);
        // Back to the state the constructor gives, so after a reset the length and precision count
        // as defaults again.
        io_metadata->SetDefaultLength(true);
        io_metadata->SetDefaultPrecision(true);
        ApplyFlags(io_metadata, defaults.m_flags);
    }
}
}
