// The table, catalog, schema and catalog-and-schema lists over the metadata
// helper's walk.
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"

#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    DSIExtNameListMetadataSourceBase::DSIExtNameListMetadataSourceBase(
        const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper)
        : DSI::DSIMetadataSource(in_restrictions), m_helper(std::move(in_helper))
    {
        if (m_helper.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    DSIExtNameListMetadataSourceBase::~DSIExtNameListMetadataSourceBase() = default;

    bool DSIExtNameListMetadataSourceBase::NextTable(quarn_int32 in_direction)
    {
        CheckTraverseDirection(in_direction);
        return m_helper->GetNextTable(m_current);
    }

    bool DSIExtNameListMetadataSourceBase::OutputNameOf(const Support::quarn_wstring& in_name, Support::SqlData* io_data,
                                                      quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        if (in_name.IsNull())
        {
            io_data->SetNull(true);
            return false;
        }
        return DSI::DSITypeUtilities::OutputWVarCharStringData(&in_name, io_data, in_offset, in_maxSize);
    }

    void DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(quarn_int32 in_columnTag)
    {
        QUARN_THROW(DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                            {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)}));
    }

    bool DSIExtCatalogsOnlyMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        while (NextTable(in_direction))
        {
            if (m_seen.insert(m_current.m_catalog).second)
            {
                return true;
            }
        }
        return false;
    }

    bool DSIExtCatalogsOnlyMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                       quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return OutputNameOf(m_current.m_catalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_REMARKS_COLUMN_TAG:
                io_data->SetNull(true);
                return false;
            default:
                RaiseUnknownColumnOf(in_columnTag);
        }
    }

    DSIExtSchemasOnlyMetadataSource::DSIExtSchemasOnlyMetadataSource(
        const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper)
        : DSIExtNameListMetadataSourceBase(in_restrictions, std::move(in_helper))
    {
        const auto found = in_restrictions.find(DSI::DSI_CATALOG_NAME_COLUMN_TAG);
        if (in_restrictions.end() != found)
        {
            m_catalogRestriction = found->second;
        }
    }

    bool DSIExtSchemasOnlyMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        while (NextTable(in_direction))
        {
            if (!m_catalogRestriction.IsNull() &&
                (m_current.m_catalog.IsNull() || !m_catalogRestriction.CaseInsensitiveEquals(m_current.m_catalog)))
            {
                continue;
            }
            if (m_seen.insert(m_current.m_schema).second)
            {
                return true;
            }
        }
        return false;
    }

    bool DSIExtSchemasOnlyMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                      quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return OutputNameOf(m_current.m_schema, io_data, in_offset, in_maxSize);
            case DSI::DSI_CHARACTER_SET_CATALOG_COLUMN_TAG:
            case DSI::DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG:
            case 90:
            case 92:
                io_data->SetNull(true);
                return false;
            default:
                RaiseUnknownColumnOf(in_columnTag);
        }
    }

    bool DSIExtCatalogSchemasOnlyMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        while (NextTable(in_direction))
        {
            if (m_seen[m_current.m_catalog].insert(m_current.m_schema).second)
            {
                return true;
            }
        }
        return false;
    }

    bool DSIExtCatalogSchemasOnlyMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                             quarn_signed_native in_offset,
                                                             quarn_signed_native in_maxSize)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return OutputNameOf(m_current.m_catalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return OutputNameOf(m_current.m_schema, io_data, in_offset, in_maxSize);
            default:
                RaiseUnknownColumnOf(in_columnTag);
        }
    }

    DSIExtTablesMetadataSource::DSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                           Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                           DSIExtSqlDataEngine* in_engine)
        : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_TABLE_NAME_COLUMN_TAG,
                                                (nullptr != in_engine) && !in_engine->IsODBC3Behavior()),
          m_engine(in_engine)
    {
    }

    bool DSIExtTablesMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        return MoveToNextMatch();
    }

    bool DSIExtTablesMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                 quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        const DSIExtMetadataIdentifier& current = GetCurrentIdentifier();
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(current.m_catalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(current.m_schema, io_data, in_offset, in_maxSize);
            case DSI::DSI_TABLE_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(current.m_name, io_data, in_offset, in_maxSize);
            case DSI::DSI_TABLE_TYPE_COLUMN_TAG:
            {
                static const quarn_wstring s_table(u"TABLE");
                const quarn_wstring* type = current.m_tableType.IsNull() || (0 == current.m_tableType.GetLength())
                                                ? &s_table
                                                : &current.m_tableType;
                return DSI::DSITypeUtilities::OutputWVarCharStringData(type, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_REMARKS_COLUMN_TAG:
            case DSI::DSI_DATE_CREATED_COLUMN_TAG:
            case DSI::DSI_DATE_MODIFIED_COLUMN_TAG:
            case 98:
            case 100:
                io_data->SetNull(true);
                return false;
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
                return false;
        }
    }
}
}
