// DSIExtNativeResultSet: the data engine's object for a query written in the
// data store's own language and used as a table. The engine does not read the
// text; it asks this object for the result's shape and the passed
// parameters' types.
#pragma once

#include "SQLEngine/AETree/AESqlTypeMetadataList.h"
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

    class DSIExtNativeResultSet : public Support::UnsafeSharedObject
    {
    public:
        /// The result columns for the passed values, owned by the caller; null
        /// when the object cannot describe them.
        virtual DSI::IColumns* GetResultColumns(AEValueList* in_parameters) = 0;

        /// Fills one type per passed parameter; in_isFirstRequest is true when
        /// the builder asks, false on every refresh before materialization.
        virtual void GetParameterMetadata(AESqlTypeMetadataList& io_metadata, bool in_isFirstRequest) = 0;

    protected:
        ~DSIExtNativeResultSet() override = default;
    };
}
}
