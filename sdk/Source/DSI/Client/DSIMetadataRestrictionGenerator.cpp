// The restriction map of a catalog request, from its filters and from the
// arguments that are no filters (the SQLStatistics and SQLSpecialColumns
// options, the catalog of a schemas-only request).
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace DSI
{
namespace RestrictionGeneratorDetail
{
    void CheckFilter(const void* in_filter)
    {
        if (nullptr == in_filter)
        {
            QUARN_RAISE_DSI_ERROR(u"InvalidFilterInMetadataRestrictionGenerator");
        }
    }

    /// A filter's value under its tag, when it has one.
    template <typename T>
    void AddFilterValue(DSIMetadataRestrictions& io_restrictions, T* in_filter)
    {
        CheckFilter(in_filter);
        const quarn_wstring value = in_filter->GetFilterValue();
        if (!value.IsNull())
        {
            io_restrictions[in_filter->GetColumnTag()] = value;
        }
    }

    /// The argument at the index as unsigned 16-bit decimal text, when there is one.
    void AddUInt16Restriction(DSIMetadataRestrictions& io_restrictions, quarn_int32 in_key,
                              const std::vector<Support::Variant>& in_arguments, quarn_size_t in_index)
    {
        if (in_index < in_arguments.size())
        {
            io_restrictions[in_key] =
                Support::NumberConverter::ConvertUInt16ToWString(in_arguments[in_index].GetUInt16Value());
        }
    }
}

void DSIMetadataRestrictionGenerator::GenerateRestrictions(DSIMetadataTableId in_metadataTableId,
                                                           const std::vector<Support::Variant>& in_restrictions,
                                                           const DSIMetadataFilterVector& in_filters)
{
    for (const Support::AutoPtr<DSIMetadataFilter>& filter : in_filters)
    {
        RestrictionGeneratorDetail::CheckFilter(filter.Get());
        filter->Accept(this);
    }
    switch (in_metadataTableId)
    {
    case DSI_MDT_STATISTICS:
        RestrictionGeneratorDetail::AddUInt16Restriction(m_restrictions, DSI_UNIQUE_RESTRICTION, in_restrictions, 3);
        RestrictionGeneratorDetail::AddUInt16Restriction(m_restrictions, DSI_RESERVED_RESTRICTION, in_restrictions, 4);
        break;
    case DSI_MDT_SPECIAL_COLUMNS:
        RestrictionGeneratorDetail::AddUInt16Restriction(m_restrictions, DSI_IDENTIFIER_TYPE_RESTRICTION,
                                                         in_restrictions, 0);
        RestrictionGeneratorDetail::AddUInt16Restriction(m_restrictions, DSI_NULLABLE_RESTRICTION, in_restrictions, 5);
        break;
    case DSI_MDT_SCHEMAS:
        // The catalog of a schemas-only request is passed on as given, a null one included.
        if (!in_restrictions.empty())
        {
            m_restrictions[DSI_CATALOG_NAME_COLUMN_TAG] = in_restrictions[0].GetWStringValue();
        }
        break;
    default:
        break;
    }
}

void DSIMetadataRestrictionGenerator::Visit(IDMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::AddFilterValue(m_restrictions, in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(IntegerSetMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::CheckFilter(in_filter);
    m_restrictions[in_filter->GetColumnTag()] = in_filter->GetValuesText();
}

void DSIMetadataRestrictionGenerator::Visit(IsNullOrEmptyMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::CheckFilter(in_filter);
    m_restrictions[in_filter->GetColumnTag()] = quarn_wstring();
}

void DSIMetadataRestrictionGenerator::Visit(OAMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::AddFilterValue(m_restrictions, in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(PVMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::CheckFilter(in_filter);
    const quarn_wstring value = in_filter->GetFilterValue();
    // With rows filtered here, a pattern reaches the source only when it is a plain name.
    if (!value.IsNull() && !(m_isRowFilteringOn && in_filter->HasPatternCharacters()))
    {
        m_restrictions[in_filter->GetColumnTag()] = value;
    }
}

void DSIMetadataRestrictionGenerator::Visit(SmallIntMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::CheckFilter(in_filter);
    m_restrictions[in_filter->GetColumnTag()] =
        Support::NumberConverter::ConvertInt16ToWString(in_filter->GetFilterValue());
}

void DSIMetadataRestrictionGenerator::Visit(VLMetadataFilter* in_filter)
{
    RestrictionGeneratorDetail::CheckFilter(in_filter);
    // With rows filtered here, the list is tested on every row instead.
    if (!m_isRowFilteringOn)
    {
        RestrictionGeneratorDetail::AddFilterValue(m_restrictions, in_filter);
    }
}
}
}
