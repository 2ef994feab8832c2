// COMetadataHelper: the tables of a data engine's table cache, in cache
// order, under the driver's one catalog; the driver has no procedures.
#pragma once

#include "Core/Schema/COTableMetadata.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CODataEngine;

    // Whether the keyspace is one of Cassandra's own, whose tables are
    // listed as system tables.
    bool IsSystemKeyspace(const Support::quarn_string& in_keyspace);

    class COMetadataHelper : public SQLEngine::DSIExtMetadataHelper
    {
    public:
        // The data engine outlives the helper; its cache does not change
        // while the helper walks it.
        explicit COMetadataHelper(CODataEngine* in_dataEngine);
        ~COMetadataHelper() override = default;

        bool GetNextProcedure(SQLEngine::DSIExtMetadataIdentifier& out_identifier) override;
        bool GetNextTable(SQLEngine::DSIExtMetadataIdentifier& out_identifier) override;

    private:
        CODataEngine* m_dataEngine;
        COTableMap::const_iterator m_position;
    };
}
}
