// The default filter factory: the filter of each kind over its connection.
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
DSIDefaultMetadataFilterFactory::DSIDefaultMetadataFilterFactory(IConnection* in_parentConnection) :
    m_connection(in_parentConnection)
{
    QUARN_ASSERT(m_connection);
}

void DSIDefaultMetadataFilterFactory::CreateOAMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                             const quarn_wstring& in_value, const quarn_wstring&,
                                                             const quarn_wstring&, DSIMetadataTableId,
                                                             quarn_int32 in_columnTag, bool in_isWide)
{
    out_filter.Reset(new OAMetadataFilter(m_connection, in_value, in_columnTag, in_isWide));
}

void DSIDefaultMetadataFilterFactory::CreatePVMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                             const quarn_wstring& in_value,
                                                             const quarn_wstring& in_escape, const quarn_wstring&,
                                                             DSIMetadataTableId, quarn_int32 in_columnTag,
                                                             bool in_isWide)
{
    out_filter.Reset(new PVMetadataFilter(m_connection, in_value, in_escape, in_columnTag, in_isWide));
}

void DSIDefaultMetadataFilterFactory::CreateIDMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                             const quarn_wstring& in_value, const quarn_wstring&,
                                                             const quarn_wstring& in_identifierQuote,
                                                             DSIMetadataTableId, quarn_int32 in_columnTag,
                                                             bool in_isWide)
{
    out_filter.Reset(new IDMetadataFilter(m_connection, in_value, in_identifierQuote, in_columnTag, in_isWide));
}

void DSIDefaultMetadataFilterFactory::CreateVLMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                             const quarn_wstring& in_value, const quarn_wstring&,
                                                             const quarn_wstring& in_identifierQuote,
                                                             DSIMetadataTableId, quarn_int32 in_columnTag,
                                                             bool in_isWide)
{
    out_filter.Reset(new VLMetadataFilter(m_connection, in_value, in_identifierQuote, in_columnTag, in_isWide));
}

void DSIDefaultMetadataFilterFactory::CreateSmallIntMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                                   DSIMetadataTableId, quarn_int32 in_columnTag,
                                                                   quarn_int16 in_value)
{
    out_filter.Reset(new SmallIntMetadataFilter(m_connection, in_columnTag, in_value));
}

void DSIDefaultMetadataFilterFactory::CreateIntegerSetMetadataFilter(Support::AutoPtr<DSIMetadataFilter>& out_filter,
                                                                     DSIMetadataTableId, quarn_int32 in_columnTag,
                                                                     const std::vector<quarn_int32>& in_values)
{
    out_filter.Reset(new IntegerSetMetadataFilter(m_connection, in_columnTag, in_values));
}
}
}
