// The procedure list over the procedures the data engine opens.
#include "SQLEngine/DSIExt/DSIExtProcedureMetadataSources.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMetadataTypes.h"
#include "DSI/IStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstring>
#include <string>

namespace Quarn
{
namespace SQLEngine
{
    DSIExtProceduresMetadataSource::DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                   Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                                   DSIExtSqlDataEngine* in_engine)
        : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_PROCEDURE_NAME_COLUMN_TAG,
                                                (nullptr != in_engine) && !in_engine->IsODBC3Behavior()),
          m_engine(in_engine)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    DSIExtProceduresMetadataSource::~DSIExtProceduresMetadataSource() = default;

    void DSIExtProceduresMetadataSource::CloseCursor() { m_current.reset(); }

    bool DSIExtProceduresMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        m_current.reset();
        while (MoveToNextMatch())
        {
            const DSIExtMetadataIdentifier& id = GetCurrentIdentifier();
            const std::string names = QuoteNameForLog(id.m_catalog) + ", " + QuoteNameForLog(id.m_schema) +
                                      ", " + QuoteNameForLog(id.m_name);
            Support::ILogger* log = m_engine->GetParentStatement()->GetLog();
            try
            {
                m_current = m_engine->OpenProcedure(id.m_catalog, id.m_schema, id.m_name);
            }
            catch (const std::exception&)
            {
                QUARN_LOG_CURRENT_EXCEPTION(log, "Quarn::DSIExt", "DSIExtProceduresMetadataSource", "Move");
                QUARN_LOG_ERROR(log, "Quarn::DSIExt", "DSIExtProceduresMetadataSource", "Move",
                                "Exception thrown when calling Quarn::DSIExt::DSIExtSqlDataEngine::OpenProcedure(%s), "
                                "even though that Catalog/Schema/ProcedureName was returned from the metadata helper!",
                                names.c_str());
                continue;
            }
            if (!m_current)
            {
                QUARN_LOG_WARNING(log, "Quarn::DSIExt", "DSIExtProceduresMetadataSource", "Move",
                                  "Quarn::DSIExt::DSIExtSqlDataEngine::OpenProcedure(%s) returned NULL, even though "
                                  "that Catalog/Schema/ProcedureName was returned from the metadata helper!",
                                  names.c_str());
                continue;
            }
            return true;
        }
        return false;
    }

    bool DSIExtProceduresMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                     quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(m_current);
        const DSIExtMetadataIdentifier& id = GetCurrentIdentifier();
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(id.m_catalog, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(id.m_schema, io_data, in_offset, in_maxSize);
            case DSI::DSI_PROCEDURE_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(id.m_name, io_data, in_offset, in_maxSize);
            case DSI::DSI_NUM_INPUT_PARAMS_COLUMN_TAG:
            case DSI::DSI_NUM_OUTPUT_PARAMS_COLUMN_TAG:
            case DSI::DSI_NUM_RESULT_SETS_COLUMN_TAG:
                return PutFixed<quarn_int32>(io_data, -1);
            case DSI::DSI_PROCEDURE_TYPE_COLUMN_TAG:
                // SQL_PT_FUNCTION or SQL_PT_PROCEDURE.
                return PutFixed<quarn_int16>(io_data, m_current->HasReturnValue() ? 2 : 1);
            case DSI::DSI_REMARKS_COLUMN_TAG:
            case DSI::DSI_DATE_CREATED_COLUMN_TAG:
            case DSI::DSI_DATE_MODIFIED_COLUMN_TAG:
            case DSI::DSI_PROCEDURE_DEFINITION_COLUMN_TAG:
                io_data->SetNull(true);
                return false;
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }
}
}
