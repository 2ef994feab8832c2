// DSIExtNativeResultSet: the data engine's object for a query written in the
// data store's own language and used as a table. The engine does not read the
// text; it asks this object for the result's shape and the passed
// parameters' types.
#pragma once

#include <vector>

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
}

namespace SQLEngine
{
    class AEValueList;
    class DSIExtNamedInputParameterValue;
    class DSIExtResultSet;

    class DSIExtNativeResultSet : public Support::UnsafeSharedObject
    {
    public:
        /// The result columns for the passed values, owned by the caller; null
        /// when the object cannot describe them.
        virtual DSI::IColumns* GetResultColumns(AEValueList* in_parameters) = 0;

        /// Fills one type per passed parameter; in_isFirstRequest is true when
        /// the builder asks, false on every refresh before materialization.
        virtual void GetParameterMetadata(AESqlTypeMetadataList& io_metadata, bool in_isFirstRequest) = 0;

        // What running the query needs. A native query that cannot run keeps
        // the default Execute, which refuses with the invalid-operation error
        // "Execute".

        /// The bookmark size of every result Execute returns (0: none).
        virtual quarn_uint16 GetBookmarkSize() { return 0; }

        /// Runs the query with one value per passed parameter, in clause
        /// order (valid during the call only); null when no result was made.
        virtual Support::SharedPtr<DSIExtResultSet> Execute(
            const std::vector<DSIExtNamedInputParameterValue*>& in_parameters);

        /// Whether a column's values come in another type than declared: the
        /// type they come in goes into that column's entry of
        /// io_sourceTypes (one entry per column, empty at the call).
        virtual bool NeedsConversion(const std::vector<const Support::SqlTypeMetadata*>& in_columnTypes,
                                     std::vector<Support::AutoPtr<Support::SqlTypeMetadata>>& io_sourceTypes)
        {
            (void)in_columnTypes;
            (void)io_sourceTypes;
            return false;
        }

    protected:
        ~DSIExtNativeResultSet() override = default;
    };
}
}
