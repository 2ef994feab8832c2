// The metadata helper's walk: the cached tables in order under the one
// catalog, and no procedures.
#include "DataEngine/COMetadataHelper.h"

#include "DataEngine/CODataEngine.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    COMetadataHelper::COMetadataHelper(CODataEngine* in_dataEngine) :
        m_dataEngine(in_dataEngine),
        m_position(in_dataEngine->GetTableCache().begin())
    {
    }

    bool COMetadataHelper::GetNextProcedure(SQLEngine::DSIExtMetadataIdentifier&)
    {
        return false;
    }

    bool COMetadataHelper::GetNextTable(SQLEngine::DSIExtMetadataIdentifier& out_identifier)
    {
        if (m_dataEngine->GetTableCache().end() == m_position)
        {
            return false;
        }
        const COTableMetadata& table = m_position->second;
        out_identifier.m_catalog = Support::quarn_wstring(u"Cassandra");
        out_identifier.m_schema = Support::quarn_wstring(table.GetSchemaName().data(),
                                                         static_cast<quarn_int32>(table.GetSchemaName().size()),
                                                         Support::ENC_UTF8);
        out_identifier.m_name = Support::quarn_wstring(table.GetTableName().data(),
                                                       static_cast<quarn_int32>(table.GetTableName().size()),
                                                       Support::ENC_UTF8);
        ++m_position;
        return true;
    }
}
}
