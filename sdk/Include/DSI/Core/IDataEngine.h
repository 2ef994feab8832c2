// IDataEngine: what a statement's data engine does for the ODBC layer: it
// prepares SQL text into a query executor and answers the catalog functions
// with metadata results.
#pragma once

#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IQueryExecutor.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    /// The argument of the statement layer's Prepare.
    enum DSIPrepareArgument : quarn_int32
    {
        DSI_PREPARE_PLAIN = 0,
        // The engine describes the parameters (SQL_ATTR_ENABLE_AUTO_IPD).
        DSI_PREPARE_DESCRIBING_PARAMETERS = 1
    };

    class IDataEngine
    {
    public:
        virtual ~IDataEngine() = default;

        /// The result of one catalog function: in_restrictions holds its
        /// arguments in order; the escape and identifier-quote strings are the
        /// connection's; in_filterAsIdentifier is SQL_ATTR_METADATA_ID.
        virtual Support::AutoPtr<IResult> MakeNewMetadataResult(
            DSIMetadataTableId in_metadataTableId,
            const std::vector<Support::Variant>& in_restrictions,
            const quarn_wstring& in_escapeChar,
            const quarn_wstring& in_identifierQuoteChar,
            bool in_filterAsIdentifier) = 0;

        /// The statement layer's form; the argument (a DSIPrepareArgument) is
        /// for engines that override it, and the interface passes the text on
        /// alone.
        virtual Support::AutoPtr<IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery,
                                                         quarn_int32 in_prepareArgument)
        {
            return Prepare(in_sqlQuery);
        }

        /// Engines that execute SQL override it.
        virtual Support::AutoPtr<IQueryExecutor> Prepare(const quarn_wstring& in_sqlQuery) = 0;

        /// Prepare of a text that comes in UTF-8 as well (the same text, well
        /// formed), for engines that read that form without converting the
        /// wide one; by default the wide text alone.
        virtual Support::AutoPtr<IQueryExecutor> PrepareWithUtf8(const quarn_wstring& in_sqlQuery,
                                                                 const Support::quarn_string& in_utf8Query,
                                                                 quarn_int32 in_prepareArgument)
        {
            return Prepare(in_sqlQuery, in_prepareArgument);
        }

        /// The next execution is a direct one (SQLExecDirect, batches).
        virtual void SetDirectExecution() = 0;
    };
}
}
