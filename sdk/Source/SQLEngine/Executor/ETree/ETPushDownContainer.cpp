// The push-down container and sort of one materialize operation.
#include "SQLEngine/ETree/ETPushDownContainer.h"

#include <algorithm>
#include <utility>

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Collects what a table access may take over, namely filters and one sort, and records which
    // outside relations a subtree depends on. A container passes new dependencies up to its
    // parent, while the sort object checks an offered order against the requested one and later
    // tells whether the offer covers the whole request. The size test comes before the element
    // comparison, which would otherwise read past a shorter list.
    bool IsPrefixOf(const ETSortSpecs& in_prefix, const ETSortSpecs& in_specs)
    {
        return (in_prefix.size() <= in_specs.size()) && std::equal(in_prefix.begin(), in_prefix.end(), in_specs.begin());
    }

    // Keeps the first key for each column in its original place: columns 2, 1, 2 become 2, 1. A
    // later key on the same column cannot change the order, because rows that reach it are already
    // equal there, whatever its direction.
    void RemoveDuplicateSortKeys(ETSortSpecs& io_specs)
    {
        ETSortSpecs kept;
        std::set<quarn_uint16> seen;
        for (const AESortSpec& spec : io_specs)
        {
            if (seen.insert(spec.m_column).second)
            {
                kept.push_back(spec);
            }
        }
        io_specs.swap(kept);
    }

    ETPushDownContainer::ETPushDownContainer(IPushDownContainer* in_parent) : m_parent(in_parent) {}

    ETPushDownContainer::ETPushDownContainer(IPushDownContainer* in_parent,
                                             std::set<AERelationalExpr*> in_subtreeRelations) :
        m_parent(in_parent), m_subtreeRelations(std::move(in_subtreeRelations))
    {
    }

    void ETPushDownContainer::AddSubtreeDependency(AERelationalExpr* in_relation)
    {
        if (nullptr == in_relation)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A relation inside this subtree is no outside dependency, so it is neither recorded nor
        // reported to the parent.
        if (m_subtreeRelations.count(in_relation))
        {
            return;
        }
        // Only the first insertion is passed on, so the parent hears of each relation once from
        // this container.
        if (m_dependencies.insert(in_relation).second && (nullptr != m_parent))
        {
            m_parent->AddSubtreeDependency(in_relation);
        }
    }

    void ETPushDownContainer::AddFilter(ETPushDownFilter* in_filter)
    {
        if (nullptr == in_filter)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_filters.push_back(in_filter);
    }

    void ETPushDownContainer::SetSort(IPushDownSort* in_sort)
    {
        if (nullptr == in_sort)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // One sort per container: a second call throws and leaves the first sort in place.
        if (nullptr != m_sort)
        {
            QR_THROW_INVALID_OPERATION("SetSort");
        }
        m_sort = in_sort;
    }

    ETPushDownSort::ETPushDownSort(const ETSortSpecs& in_specs, bool in_firstOption, bool in_acceptsLeadingKeyMatch) :
        m_requested(in_specs), m_firstOption(in_firstOption), m_acceptsLeadingKeyMatch(in_acceptsLeadingKeyMatch)
    {
        // An empty request is refused here, which lets SetPushedDownSort read the first key
        // without a test.
        if (m_requested.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Leaves out_limit untouched when there is no limit, so the caller must look at the return
    // value first.
    bool ETPushDownSort::GetRowLimit(quarn_uint64& out_limit) const
    {
        if (m_hasRowLimit)
        {
            out_limit = m_rowLimit;
        }
        return m_hasRowLimit;
    }

    void ETPushDownSort::SetPushedDownSort(const ETSortSpecs& in_offered)
    {
        if (m_accepted)
        {
            QR_THROW_INVALID_OPERATION("SetPushedDownSort");
        }
        if (in_offered.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The strict form needs the full request at the start of the offer: for a request on
        // columns 1, 2 an offer of 1, 2, 3 passes and an offer of 1 alone throws.
        if (!m_acceptsLeadingKeyMatch && !IsPrefixOf(m_requested, in_offered))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // This is the minimum when a leading key match is enough: the offer of 1 for a request on
        // 1, 2 is then accepted, but an offer starting with 2 is not.
        if (!(m_requested.front() == in_offered.front()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_accepted.Reset(new ETSortSpecs(in_offered));
    }

    // Acceptance alone is not enough: an offer of 1 accepted for a request on 1, 2 still gives
    // false, as does having no offer at all.
    bool ETPushDownSort::IsSortSatisfied() const { return m_accepted && IsPrefixOf(m_requested, *m_accepted); }
}
}
