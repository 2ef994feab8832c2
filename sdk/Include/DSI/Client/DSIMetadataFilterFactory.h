// DSIMetadataFilterFactory: the factory of the filters that catalog-function
// arguments become.  The connection owns the one it makes on first request;
// PopulateDSIMetadataFilterList reads a request's arguments in the order of
// its catalog function and asks the factory for one filter per argument that
// restricts rows.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "Support/Variant.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    class IConnection;

    class DSIMetadataFilterFactory
    {
    public:
        virtual ~DSIMetadataFilterFactory() = default;

        virtual void CreateOAMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                            const quarn_wstring& in_value, const quarn_wstring& in_escape,
                                            const quarn_wstring& in_identifierQuote,
                                            DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                            bool in_isWide) = 0;
        virtual void CreatePVMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                            const quarn_wstring& in_value, const quarn_wstring& in_escape,
                                            const quarn_wstring& in_identifierQuote,
                                            DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                            bool in_isWide) = 0;
        virtual void CreateIDMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                            const quarn_wstring& in_value, const quarn_wstring& in_escape,
                                            const quarn_wstring& in_identifierQuote,
                                            DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                            bool in_isWide) = 0;
        virtual void CreateVLMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                            const quarn_wstring& in_value, const quarn_wstring& in_escape,
                                            const quarn_wstring& in_identifierQuote,
                                            DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                            bool in_isWide) = 0;
        virtual void CreateSmallIntMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                  DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                                  quarn_int16 in_value) = 0;
        virtual void CreateIntegerSetMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                    DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                                    const std::vector<quarn_int32>& in_values) = 0;

        /// An IsNullOrEmptyMetadataFilter over the connection.
        virtual void CreateIsNullOrEmptyMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                       IConnection* in_parentConnection,
                                                       DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                                       bool in_isWide);

        /// Appends the filters of one request to io_filters, in argument
        /// order; on failure io_filters is left as it was.
        static void PopulateDSIMetadataFilterList(const std::vector<Support::Variant>& in_restrictions,
                                                  DSIMetadataTableId in_metadataTableId,
                                                  const quarn_wstring& in_escapeChar,
                                                  const quarn_wstring& in_identifierQuoteChar,
                                                  bool in_filterAsIdentifier, DSIMetadataFilterVector& io_filters,
                                                  IConnection* in_parentConnection);
    };
}
}
