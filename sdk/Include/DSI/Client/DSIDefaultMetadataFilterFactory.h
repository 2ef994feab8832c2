// DSIDefaultMetadataFilterFactory: the filter factory a connection makes
// unless its data source supplies its own; the same filters for every table.
#pragma once

#include "DSI/Client/DSIMetadataFilterFactory.h"

namespace Quarn
{
namespace DSI
{
    class DSIDefaultMetadataFilterFactory : public DSIMetadataFilterFactory
    {
    public:
        /// The connection must not be null and must outlive the factory.
        explicit DSIDefaultMetadataFilterFactory(IConnection* in_parentConnection);

        void CreateOAMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter, const quarn_wstring& in_value,
                                    const quarn_wstring& in_escape, const quarn_wstring& in_identifierQuote,
                                    DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                    bool in_isWide) override;
        void CreatePVMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter, const quarn_wstring& in_value,
                                    const quarn_wstring& in_escape, const quarn_wstring& in_identifierQuote,
                                    DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                    bool in_isWide) override;
        void CreateIDMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter, const quarn_wstring& in_value,
                                    const quarn_wstring& in_escape, const quarn_wstring& in_identifierQuote,
                                    DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                    bool in_isWide) override;
        void CreateVLMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter, const quarn_wstring& in_value,
                                    const quarn_wstring& in_escape, const quarn_wstring& in_identifierQuote,
                                    DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                    bool in_isWide) override;
        void CreateSmallIntMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                          DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                          quarn_int16 in_value) override;
        void CreateIntegerSetMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                            DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
                                            const std::vector<quarn_int32>& in_values) override;

    private:
        IConnection* m_connection;
    };
}
}
