// The CQL texts that write the elements of a collection column changed
// through its virtual table: UPDATEs that append, prepend, set, remove or
// delete, and the INSERT that rewrites the whole column.
#pragma once

#include "Core/Schema/COColumnMetadata.h"
#include "Core/Schema/COTableMetadata.h"
#include "DataEngine/SourceColumnRecord.h"

#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    enum CollectionOperation : quarn_int32
    {
        APPEND = 0,
        PREPEND = 1,
        SET_ELEMENT = 2,
        DELETE_ELEMENT = 3,
        REMOVE_VALUES = 4,
        DELETE_COLLECTION = 5,
        REWRITE = 6
    };

    struct CollectionDMLQueryArguments
    {
        Support::quarn_wstring m_schemaName;
        Support::quarn_wstring m_tableName;
        const std::vector<COColumnMetadata>* m_columns = nullptr;
        const std::vector<SourceColumnRecord>* m_sourceColumns = nullptr;
        CollectionOperation m_operation = APPEND;
        bool m_caseSensitive = true;
    };

    // The UPDATE or DELETE text of an element operation (APPEND to
    // DELETE_COLLECTION): the last record names the collection column, the
    // first the partition key, and every further plain record adds a key
    // restriction.  Any other operation: "CollectionDMLQueryGenerator".
    Support::quarn_string CollectionDMLQueryGenerator(const CollectionDMLQueryArguments& in_arguments);

    // INSERT of the key columns and the collection column of the base table
    // behind the virtual table; names as they are stored.
    Support::quarn_string BuildInsertQuery(const COTableMetadata& in_table, const std::vector<COColumnMetadata>& in_columns,
                                           const std::vector<SourceColumnRecord>& in_sourceColumns);

    // A name as stored, enclosed in double quotes, any double quote inside
    // doubled.
    Support::quarn_string QuoteStoredName(const Support::quarn_string& in_name);
}
}
