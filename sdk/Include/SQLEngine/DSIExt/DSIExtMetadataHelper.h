// DSIExtMetadataHelper: the one-pass enumeration of a data source's tables
// and procedures that the engine's catalog sources walk, one name at a time,
// in the order the data source chooses.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    // The name of one table or procedure; a null catalog or schema when the
    // data source has none for it.
    struct DSIExtMetadataIdentifier
    {
        Support::quarn_wstring m_catalog;
        Support::quarn_wstring m_schema;
        Support::quarn_wstring m_name;
        // TABLE_TYPE of a table; "TABLE" when empty.
        Support::quarn_wstring m_tableType;
    };

    class DSIExtMetadataHelper
    {
    public:
        virtual ~DSIExtMetadataHelper() = default;

        // Fills the next procedure's name; false when there is none left.
        virtual bool GetNextProcedure(DSIExtMetadataIdentifier& out_identifier) = 0;

        // Fills the next table's name; false when there is none left.
        virtual bool GetNextTable(DSIExtMetadataIdentifier& out_identifier) = 0;
    };
}
}
