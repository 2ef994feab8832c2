// DSIExtSeekCondition: what the engine hands an index for one seek:
// equality values for the leading key columns and at most one condition on
// the next key column. Built once per plan; new values are set before each
// seek without allocating when the buffers can be reused.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtColumnCondition.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSeekCondition
    {
    public:
        /// Validates n and the condition against the index's key columns and
        /// capabilities; takes the condition over.
        DSIExtSeekCondition(DSIExtIndexMetadata* in_metadata, quarn_uint16 in_segmentCount,
                            Support::AutoPtr<DSIExtColumnCondition> in_lastCondition);

        DSIExtSeekCondition(const DSIExtSeekCondition&) = delete;
        DSIExtSeekCondition& operator=(const DSIExtSeekCondition&) = delete;

        void SetSegment(quarn_uint16 in_position, const DSIExtKeySegment& in_value, bool in_copy);

        bool HasLastColumnCondition() const { return static_cast<bool>(m_lastCondition); }
        DSIExtColumnCondition* GetLastColumnCondition();
        void SetLastColumnCondition(Support::AutoPtr<DSIExtColumnCondition> in_condition);
        Support::AutoPtr<DSIExtColumnCondition> TakeLastColumnCondition();

        DSIExtIndexMetadata* GetIndexMetadata() const { return m_metadata; }
        const std::vector<DSIExtKeySegment>& GetSegments() const { return m_segments; }

    private:
        DSIExtIndexMetadata* m_metadata;
        std::vector<DSIExtKeySegment> m_segments;
        Support::AutoPtr<DSIExtColumnCondition> m_lastCondition;
        std::vector<Support::AutoPtr<DSIExtKeyBuffer>> m_buffers;
    };
}
}
