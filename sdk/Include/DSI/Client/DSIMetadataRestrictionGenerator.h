// DSIMetadataRestrictionGenerator: turns the filters of a catalog request
// back into the restriction map its metadata source receives, so that the
// source can narrow its own work (read one keyspace rather than all).  With
// row filtering on, only what the source can use literally reaches it: the
// filters still test every row afterwards.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace DSI
{
    class IDMetadataFilter;
    class IntegerSetMetadataFilter;
    class IsNullOrEmptyMetadataFilter;
    class OAMetadataFilter;
    class PVMetadataFilter;
    class SmallIntMetadataFilter;
    class VLMetadataFilter;

    class DSIMetadataRestrictionGenerator
    {
    public:
        DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_restrictions, bool in_isRowFilteringOn) :
            m_restrictions(io_restrictions),
            m_isRowFilteringOn(in_isRowFilteringOn)
        {
        }

        /// Visits every filter, then adds the arguments that are no filters.
        void GenerateRestrictions(DSIMetadataTableId in_metadataTableId,
                                  const std::vector<Support::Variant>& in_restrictions,
                                  const DSIMetadataFilterVector& in_filters);

        void Visit(IDMetadataFilter* in_filter);
        void Visit(IntegerSetMetadataFilter* in_filter);
        void Visit(IsNullOrEmptyMetadataFilter* in_filter);
        void Visit(OAMetadataFilter* in_filter);
        void Visit(PVMetadataFilter* in_filter);
        void Visit(SmallIntMetadataFilter* in_filter);
        void Visit(VLMetadataFilter* in_filter);

    private:
        DSIMetadataRestrictions& m_restrictions;
        bool m_isRowFilteringOn;
    };
}
}
