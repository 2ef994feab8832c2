// ETIndexComparator: the cell comparator of one key column of an index (a
// temporary table's index, the key values of an IN-list seek). The data
// engine's cell-comparator factory is asked first; without an answer the
// column gets the key-set comparator of its type (ETKeySet.h), character
// columns the index's own character comparator. Floating-point keys keep the
// key set's total order (NaN after +infinity, equal only to NaN).
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class DSIExtEngineServices;
    class ETCellComparator;

    class ETIndexComparator
    {
    public:
        ETIndexComparator() = delete;

        /// A new comparator, owned by the caller, for values of in_metadata
        /// (null: the invalid-argument error). Character values compare
        /// through a collator of the column's collation for the type's
        /// encoding. in_provider (the statement's engine services) may be null,
        /// and so may its factory: the standard comparator is made then. A type
        /// without a comparator raises "InvalidSqlDataType".
        static Support::AutoPtr<ETCellComparator> CreateCellComparator(const Support::SqlTypeMetadata* in_metadata,
                                                                       const DSI::DSIColumnMetadata* in_column,
                                                                       DSIExtEngineServices* in_provider);
    };
}
}
