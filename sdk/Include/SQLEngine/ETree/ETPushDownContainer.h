// ETPushDownContainer and ETPushDownSort, the push-down objects of one
// materialize operation, and the sort-key utilities.
#pragma once

#include "SQLEngine/ETree/IPushDownContainer.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    /// True when in_prefix has no more entries than in_specs and each equals
    /// the entry at its position; the empty list is a prefix of any.
    bool IsPrefixOf(const ETSortSpecs& in_prefix, const ETSortSpecs& in_specs);

    /// Keeps the first entry of every column, in order.
    void RemoveDuplicateSortKeys(ETSortSpecs& io_specs);

    class ETPushDownContainer : public IPushDownContainer
    {
    public:
        explicit ETPushDownContainer(IPushDownContainer* in_parent);

        /// Relations of in_subtreeRelations are internal: dependencies on them
        /// stop here.
        ETPushDownContainer(IPushDownContainer* in_parent, std::set<AERelationalExpr*> in_subtreeRelations);

        void AddSubtreeDependency(AERelationalExpr* in_relation) override;
        const std::vector<ETPushDownFilter*>& GetFilters() const override { return m_filters; }
        IPushDownSort* GetSort() const override { return m_sort; }
        const std::set<AERelationalExpr*>& GetSubtreeDependencies() const override { return m_dependencies; }

        /// A null filter throws the invalid-argument error.
        void AddFilter(ETPushDownFilter* in_filter);

        template <typename Iterator>
        void AddFilters(Iterator in_begin, Iterator in_end)
        {
            for (Iterator curr = in_begin; curr != in_end; ++curr)
            {
                QUARN_ASSERT(*curr);
                AddFilter(*curr);
            }
        }

        /// Once; a null sort throws the invalid-argument error.
        void SetSort(IPushDownSort* in_sort);

    private:
        IPushDownContainer* m_parent;
        std::vector<ETPushDownFilter*> m_filters;
        IPushDownSort* m_sort = nullptr;
        std::set<AERelationalExpr*> m_dependencies;
        std::set<AERelationalExpr*> m_subtreeRelations;
    };

    class ETPushDownSort : public IPushDownSort
    {
    public:
        /// An empty list of sort keys throws the invalid-argument error.
        ETPushDownSort(const ETSortSpecs& in_specs, bool in_firstOption, bool in_acceptsLeadingKeyMatch);

        bool AcceptsLeadingKeyMatch() const override { return m_acceptsLeadingKeyMatch; }
        bool GetFirstOption() const override { return m_firstOption; }
        const ETSortSpecs* GetPushedDownSort() const override { return m_accepted.Get(); }
        const ETSortSpecs& GetSortSpecs() const override { return m_requested; }
        bool GetRowLimit(quarn_uint64& out_limit) const override;

        /// Accepts an order that delivers the requested one (or, when leading
        /// key matches are accepted, one whose first key matches); once only.
        void SetPushedDownSort(const ETSortSpecs& in_offered) override;
        bool IsSortSatisfied() const override;

    private:
        ETSortSpecs m_requested;
        Support::AutoPtr<ETSortSpecs> m_accepted;
        bool m_firstOption;
        bool m_acceptsLeadingKeyMatch;
        bool m_hasRowLimit = false;
        quarn_uint64 m_rowLimit = ~static_cast<quarn_uint64>(0);
    };
}
}
