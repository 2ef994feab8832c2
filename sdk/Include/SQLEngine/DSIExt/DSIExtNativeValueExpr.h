// DSIExtNativeValueExpr: the data engine's object for a value written in the
// data store's own language; it reports the passed parameters' types.
#pragma once

#include "SQLEngine/AETree/AESqlTypeMetadataList.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtNativeValueExpr : public Support::UnsafeSharedObject
    {
    public:
        /// Fills one type per passed parameter; in_isFirstRequest is true when
        /// the builder asks, false on every refresh before materialization.
        virtual void GetParameterMetadata(AESqlTypeMetadataList& io_metadata, bool in_isFirstRequest) = 0;

    protected:
        ~DSIExtNativeValueExpr() override = default;
    };
}
}
