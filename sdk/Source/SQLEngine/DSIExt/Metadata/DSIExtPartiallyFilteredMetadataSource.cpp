// The walk of a data source's tables or procedures with the request's
// restrictions and the catalog, schema and name filters applied here.
#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"

#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    enum DpfSlot
    {
        DPF_CATALOG = 0,
        DPF_SCHEMA = 1,
        DPF_NAME = 2,
        DPF_SLOT_COUNT = 3
    };

    quarn_wstring DpfRestriction(const DSI::DSIMetadataRestrictions& in_restrictions, quarn_int32 in_tag)
    {
        auto found = in_restrictions.find(in_tag);
        return (in_restrictions.end() == found) ? quarn_wstring() : found->second;
    }
}

    DSIExtPartiallyFilteredMetadataSource::DSIExtPartiallyFilteredMetadataSource(
        const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper,
        quarn_int32 in_nameTag, bool in_isODBC2) :
        DSIMetadataSource(in_restrictions),
        m_helper(std::move(in_helper)),
        m_nameTag(in_nameTag),
        m_isODBC2(in_isODBC2)
    {
        if (m_helper.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT((DSI::DSI_TABLE_NAME_COLUMN_TAG == in_nameTag) || (DSI::DSI_PROCEDURE_NAME_COLUMN_TAG == in_nameTag));
        m_catalogRestriction = DpfRestriction(in_restrictions, DSI::DSI_CATALOG_NAME_COLUMN_TAG);
        m_schemaRestriction = DpfRestriction(in_restrictions, DSI::DSI_SCHEMA_NAME_COLUMN_TAG);
        m_nameRestriction = DpfRestriction(in_restrictions, in_nameTag);
        m_filters.resize(DPF_SLOT_COUNT);
    }

    DSIExtPartiallyFilteredMetadataSource::~DSIExtPartiallyFilteredMetadataSource() = default;

    void DSIExtPartiallyFilteredMetadataSource::TakeFilters(DSI::DSIMetadataFilterVector& io_filters)
    {
        DSI::DSIMetadataFilterVector remaining;
        for (Support::AutoPtr<DSI::DSIMetadataFilter>& filter : io_filters)
        {
            const quarn_int32 tag = filter.IsNull() ? -1 : filter->GetColumnTag();
            if (DSI::DSI_CATALOG_NAME_COLUMN_TAG == tag)
            {
                m_filters[DPF_CATALOG] = std::move(filter);
            }
            else if (DSI::DSI_SCHEMA_NAME_COLUMN_TAG == tag)
            {
                m_filters[DPF_SCHEMA] = std::move(filter);
            }
            else if (m_nameTag == tag)
            {
                m_filters[DPF_NAME] = std::move(filter);
            }
            else
            {
                remaining.push_back(std::move(filter));
            }
        }
        io_filters = std::move(remaining);
    }

    quarn_int16 DSIExtPartiallyFilteredMetadataSource::ToOutputSqlType(quarn_int16 in_sqlType) const
    {
        // The datetime codes of ODBC 2 (9, 10, 11) and ODBC 3 (91, 92, 93).
        constexpr quarn_int16 ODBC3_TO_ODBC2 = 82;
        if (m_isODBC2 && (in_sqlType >= 91) && (in_sqlType <= 93))
        {
            return static_cast<quarn_int16>(in_sqlType - ODBC3_TO_ODBC2);
        }
        if (!m_isODBC2 && (in_sqlType >= 9) && (in_sqlType <= 11))
        {
            return static_cast<quarn_int16>(in_sqlType + ODBC3_TO_ODBC2);
        }
        return in_sqlType;
    }

    std::string DSIExtPartiallyFilteredMetadataSource::CurrentNamesForLog() const
    {
        return QuoteNameForLog(m_current.m_catalog) + ", " + QuoteNameForLog(m_current.m_schema) + ", " +
               QuoteNameForLog(m_current.m_name);
    }

    bool DSIExtPartiallyFilteredMetadataSource::PutColumnSizeAttribute(const Support::SqlTypeMetadata* type,
                                                                       quarn_uint32 columnSize,
                                                                       quarn_int32 in_columnTag,
                                                                       Support::SqlData* io_data)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
                if (type->IsApproximateNumericType() && (2 == type->GetNumPrecRadix()))
                {
                    return PutFixed<quarn_int32>(io_data, type->GetPrecision());
                }
                return PutFixed<quarn_int32>(io_data, static_cast<quarn_int32>(columnSize));
            case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
                return PutFixed<quarn_int32>(
                    io_data, static_cast<quarn_int32>(OctetLengthOf(
                                 type, columnSize, Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding()))));
            case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
                if (type->IsDatetimeType() || type->IsIntervalType())
                {
                    return PutFixed<quarn_int16>(io_data, type->GetPrecision());
                }
                if (type->IsExactNumericType())
                {
                    return PutFixed<quarn_int16>(io_data, type->GetScale());
                }
                if (type->IsIntegerType())
                {
                    return PutFixed<quarn_int16>(io_data, 0);
                }
                return PutNull(io_data);
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_uint32 DSIExtPartiallyFilteredMetadataSource::OctetLengthOf(const Support::SqlTypeMetadata* in_type,
                                                                      quarn_uint32 in_length,
                                                                      quarn_uint32 in_bytesPerUnit)
    {
        if (in_type->IsWideCharacterType())
        {
            return in_length * in_bytesPerUnit;
        }
        if (!in_type->IsCharacterType() && !in_type->IsBinaryType())
        {
            return in_type->GetOctetLength();
        }
        return in_length;
    }

    bool DSIExtPartiallyFilteredMetadataSource::OutputIdentifierPart(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                                     quarn_signed_native in_offset,
                                                                     quarn_signed_native in_maxSize) const
    {
        const quarn_wstring* part = &m_current.m_name;
        if (DSI::DSI_CATALOG_NAME_COLUMN_TAG == in_columnTag)
        {
            part = &m_current.m_catalog;
        }
        else if (DSI::DSI_SCHEMA_NAME_COLUMN_TAG == in_columnTag)
        {
            part = &m_current.m_schema;
        }
        else
        {
            QUARN_ASSERT(m_nameTag == in_columnTag);
        }
        return DSIExtNameListMetadataSourceBase::OutputNameOf(*part, io_data, in_offset, in_maxSize);
    }

    bool DSIExtPartiallyFilteredMetadataSource::PutTypeAttribute(const Support::SqlTypeMetadata* in_type,
                                                                 quarn_int32 in_columnTag, Support::SqlData* io_data)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, in_type->GetVerboseType());
            case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
                if (0 != in_type->GetIntervalCode())
                {
                    return PutFixed<quarn_int16>(io_data, in_type->GetIntervalCode());
                }
                return PutNull(io_data);
            default:
                QUARN_ASSERT(DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG == in_columnTag);
                if (in_type->IsApproximateNumericType() || in_type->IsExactNumericType() || in_type->IsIntegerType())
                {
                    return PutFixed<quarn_int16>(io_data, in_type->IsUnsigned() ? 1 : 0);
                }
                return PutNull(io_data);
        }
    }

    quarn_int16 DSIExtPartiallyFilteredMetadataSource::NullableCodeOf(quarn_int32 in_nullability)
    {
        constexpr quarn_int16 NULLABLE_UNKNOWN = 2;
        return ((0 == in_nullability) || (1 == in_nullability)) ? static_cast<quarn_int16>(in_nullability)
                                                                : NULLABLE_UNKNOWN;
    }

    quarn_wstring DSIExtPartiallyFilteredMetadataSource::IsNullableTextOf(quarn_int32 in_nullability)
    {
        return quarn_wstring((1 == in_nullability) ? u"YES" : ((0 == in_nullability) ? u"NO" : u""));
    }

    bool DSIExtPartiallyFilteredMetadataSource::MoveToNextMatch()
    {
        for (;;)
        {
            bool isFound = false;
            if (DSI::DSI_PROCEDURE_NAME_COLUMN_TAG == m_nameTag)
            {
                isFound = m_helper->GetNextProcedure(m_current);
            }
            else if (DSI::DSI_TABLE_NAME_COLUMN_TAG == m_nameTag)
            {
                isFound = m_helper->GetNextTable(m_current);
            }
            if (!isFound)
            {
                return false;
            }
            if (!MatchesRestriction(m_catalogRestriction, m_current.m_catalog) ||
                !MatchesRestriction(m_schemaRestriction, m_current.m_schema) ||
                !MatchesRestriction(m_nameRestriction, m_current.m_name))
            {
                continue;
            }
            if (!PassesFilter(m_filters[DPF_CATALOG].Get(), m_current.m_catalog) ||
                !PassesFilter(m_filters[DPF_SCHEMA].Get(), m_current.m_schema) ||
                !PassesFilter(m_filters[DPF_NAME].Get(), m_current.m_name))
            {
                continue;
            }
            return true;
        }
    }

    bool DSIExtPartiallyFilteredMetadataSource::MatchesRestriction(const quarn_wstring& in_restriction,
                                                                   const quarn_wstring& in_value)
    {
        // A null part never equals a restriction.
        return in_restriction.IsNull() || (!in_value.IsNull() && in_restriction.IsEqual(in_value, false));
    }

    bool DSIExtPartiallyFilteredMetadataSource::PassesFilter(DSI::DSIMetadataFilter* in_filter,
                                                             const quarn_wstring& in_value)
    {
        if (nullptr == in_filter)
        {
            return true;
        }
        DSI::DSITypeUtilities::OutputWVarCharStringData(&in_value, in_filter->GetSqlData(), 0, -1);
        return in_filter->Matches();
    }
}
}
