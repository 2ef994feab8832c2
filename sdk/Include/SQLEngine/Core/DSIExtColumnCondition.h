// DSIExtColumnCondition: the condition a seek puts on the key column after
// its equality segments: not null, a range, a set of values or a string
// prefix. The values live in key buffers the condition owns.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/DSIExtKeyBuffer.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtColumnInSetCondition;
    class DSIExtColumnPrefixCondition;
    class DSIExtColumnRangeCondition;

    /// A side of a range: the bound belongs to it, does not, or there is none.
    enum DSIExtBoundKind : quarn_int32
    {
        DSIEXT_BOUND_INCLUSIVE = 0,
        DSIEXT_BOUND_EXCLUSIVE = 1,
        DSIEXT_BOUND_NONE = 2
    };

    class DSIExtColumnCondition
    {
    public:
        virtual ~DSIExtColumnCondition() = default;

        virtual DSIExtColumnInSetCondition* GetAsColumnInSet();
        virtual const DSIExtColumnInSetCondition* GetAsColumnInSet() const;
        virtual DSIExtColumnPrefixCondition* GetAsColumnPrefix();
        virtual const DSIExtColumnPrefixCondition* GetAsColumnPrefix() const;
        virtual DSIExtColumnRangeCondition* GetAsColumnRange();
        virtual const DSIExtColumnRangeCondition* GetAsColumnRange() const;
        virtual Support::AutoPtr<DSIExtColumnCondition> Clone() const = 0;

        DSIExtColumnConditionKind GetKind() const { return m_kind; }

    protected:
        /// Kind 64 and any kind outside the four are refused.
        explicit DSIExtColumnCondition(DSIExtColumnConditionKind in_kind);

    private:
        DSIExtColumnConditionKind m_kind;
    };

    /// The not-null condition: no payload.
    class DSIExtSimpleColumnCondition final : public DSIExtColumnCondition
    {
    public:
        DSIExtSimpleColumnCondition() : DSIExtColumnCondition(DSIEXT_CONDITION_NOT_NULL) {}
        Support::AutoPtr<DSIExtColumnCondition> Clone() const override;
    };

    class DSIExtColumnRangeCondition final : public DSIExtColumnCondition
    {
    public:
        /// A range with no bound at all is refused.
        DSIExtColumnRangeCondition(Support::SqlTypeMetadata* in_metadata, DSIExtBoundKind in_lowerKind,
                                   DSIExtBoundKind in_upperKind);
        DSIExtColumnRangeCondition(const DSIExtColumnRangeCondition& in_other);

        DSIExtColumnRangeCondition* GetAsColumnRange() override { return this; }
        const DSIExtColumnRangeCondition* GetAsColumnRange() const override { return this; }
        Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

        void SetMinimumType(DSIExtBoundKind in_kind);
        void SetMaximumType(DSIExtBoundKind in_kind);
        void SetMinimumSegment(const DSIExtKeySegment& in_value, bool in_copy);
        void SetMaximumSegment(const DSIExtKeySegment& in_value, bool in_copy);

        DSIExtBoundKind GetMinimumType() const { return m_lowerKind; }
        DSIExtBoundKind GetMaximumType() const { return m_upperKind; }
        /// Null buffers on unbounded sides.
        const DSIExtKeyBuffer* GetMinimum() const { return m_lower.Get(); }
        const DSIExtKeyBuffer* GetMaximum() const { return m_upper.Get(); }

    private:
        void SetBound(Support::AutoPtr<DSIExtKeyBuffer>& io_buffer, const DSIExtKeySegment& in_value, bool in_copy);

        Support::SqlTypeMetadata* m_metadata;
        DSIExtBoundKind m_lowerKind;
        DSIExtBoundKind m_upperKind;
        Support::AutoPtr<DSIExtKeyBuffer> m_lower;
        Support::AutoPtr<DSIExtKeyBuffer> m_upper;
    };

    class DSIExtColumnPrefixCondition final : public DSIExtColumnCondition
    {
    public:
        /// An empty prefix is refused.
        explicit DSIExtColumnPrefixCondition(const Support::quarn_wstring& in_prefix);

        DSIExtColumnPrefixCondition* GetAsColumnPrefix() override { return this; }
        const DSIExtColumnPrefixCondition* GetAsColumnPrefix() const override { return this; }
        Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

        const Support::quarn_wstring& GetPrefix() const { return m_prefix; }

    private:
        Support::quarn_wstring m_prefix;
    };

    class DSIExtColumnInSetCondition final : public DSIExtColumnCondition
    {
    public:
        explicit DSIExtColumnInSetCondition(Support::SqlTypeMetadata* in_metadata);

        DSIExtColumnInSetCondition* GetAsColumnInSet() override { return this; }
        const DSIExtColumnInSetCondition* GetAsColumnInSet() const override { return this; }
        Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

        /// An empty list and a NULL member are refused; buffers are kept
        /// across calls and only the surplus is deleted.
        void SetKeyData(const std::vector<DSIExtKeySegment>& in_values, bool in_copy);

        const std::vector<DSIExtKeySegment>& GetSegments() const { return m_segments; }

    private:
        Support::SqlTypeMetadata* m_metadata;
        std::vector<Support::AutoPtr<DSIExtKeyBuffer>> m_buffers;
        std::vector<DSIExtKeySegment> m_segments;
    };
}
}
