// DSIExtResultSet: a data-source table as the SQL engine holds it, shared
// through a plain reference count. Only the operations the algebraic tree
// uses are added to the result interface here.
#pragma once

#include "DSI/IResult.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::quarn_wstring;

    class DSIExtIndexMetadataList;

    class DSIExtResultSet : public DSI::IResult, public Support::UnsafeSharedObject
    {
    public:
        virtual void GetCatalogName(quarn_wstring& out_name) = 0;
        virtual void GetSchemaName(quarn_wstring& out_name) = 0;
        virtual void GetTableName(quarn_wstring& out_name) = 0;

        /// The table's indexes; the table keeps the list.
        virtual DSIExtIndexMetadataList* GetIndexes() = 0;

    protected:
        ~DSIExtResultSet() override = default;
    };
}
}
