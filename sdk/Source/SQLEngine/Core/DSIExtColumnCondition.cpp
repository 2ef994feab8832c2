// DSIExtColumnCondition: the downcasts and the three conditions with values.
#include "SQLEngine/Core/DSIExtColumnCondition.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Accepts only the four known kinds, so a value cast from some other integer is refused at
    // construction. A new kind has to be added to this test as well.
    DSIExtColumnCondition::DSIExtColumnCondition(DSIExtColumnConditionKind in_kind) : m_kind(in_kind)
    {
        if ((DSIEXT_CONDITION_NOT_NULL != in_kind) && (DSIEXT_CONDITION_RANGE != in_kind) &&
            (DSIEXT_CONDITION_IN_SET != in_kind) && (DSIEXT_CONDITION_PREFIX != in_kind))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // The base versions of these downcasts throw. Asking a condition for a form it does not
    // provide is thus an exception, never a null pointer, and callers need to know the kind before
    // they ask.
    DSIExtColumnInSetCondition* DSIExtColumnCondition::GetAsColumnInSet()
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnInSet");
    }

    const DSIExtColumnInSetCondition* DSIExtColumnCondition::GetAsColumnInSet() const
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnInSet");
    }

    DSIExtColumnPrefixCondition* DSIExtColumnCondition::GetAsColumnPrefix()
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnPrefix");
    }

    const DSIExtColumnPrefixCondition* DSIExtColumnCondition::GetAsColumnPrefix() const
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnPrefix");
    }

    DSIExtColumnRangeCondition* DSIExtColumnCondition::GetAsColumnRange()
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnRange");
    }

    const DSIExtColumnRangeCondition* DSIExtColumnCondition::GetAsColumnRange() const
    {
        QR_THROW_INVALID_OPERATION("GetAsColumnRange");
    }

    // There are no values to carry over, so a newly built condition is already an equal copy.
    Support::AutoPtr<DSIExtColumnCondition> DSIExtSimpleColumnCondition::Clone() const
    {
        return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition());
    }

    // ---------------------------------------------------------------- range

    DSIExtColumnRangeCondition::DSIExtColumnRangeCondition(Support::SqlTypeMetadata* in_metadata,
                                                           DSIExtBoundKind in_lowerKind, DSIExtBoundKind in_upperKind)
        : DSIExtColumnCondition(DSIEXT_CONDITION_RANGE),
          m_metadata(in_metadata),
          m_lowerKind(in_lowerKind),
          m_upperKind(in_upperKind)
    {
        // A range needs at least one bound. The setters below keep this rule after construction.
        if ((nullptr == in_metadata) || ((DSIEXT_BOUND_NONE == in_lowerKind) && (DSIEXT_BOUND_NONE == in_upperKind)))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (DSIEXT_BOUND_NONE != in_lowerKind)
        {
            // A buffer is made only for a side that has a bound, and no value is put in it yet.
            // SetBound may replace it later if a copying call finds that it does not own its data.
            m_lower = DSIExtKeyBuffer::CreateBuffer(*in_metadata, false);
        }
        if (DSIEXT_BOUND_NONE != in_upperKind)
        {
            m_upper = DSIExtKeyBuffer::CreateBuffer(*in_metadata, false);
        }
    }

    // Clones the key buffers, so that setting a bound on the copy leaves the original as it was.
    // The metadata is taken over from the original, not cloned. A side without a buffer stays
    // without one.
    DSIExtColumnRangeCondition::DSIExtColumnRangeCondition(const DSIExtColumnRangeCondition& in_other)
        : DSIExtColumnCondition(DSIEXT_CONDITION_RANGE),
          m_metadata(in_other.m_metadata),
          m_lowerKind(in_other.m_lowerKind),
          m_upperKind(in_other.m_upperKind)
    {
        if (in_other.m_lower)
        {
            m_lower = in_other.m_lower->Clone();
        }
        if (in_other.m_upper)
        {
            m_upper = in_other.m_upper->Clone();
        }
    }

    Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnRangeCondition::Clone() const
    {
        return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnRangeCondition(*this));
    }

    // Refuses to remove the last bound. To turn a range with only a minimum into one with only a
    // maximum, call SetMaximumType first and then SetMinimumType with DSIEXT_BOUND_NONE; the other
    // order throws. Only the kind changes here: the buffer is left alone, and a side that had none
    // gets it in SetBound.
    void DSIExtColumnRangeCondition::SetMinimumType(DSIExtBoundKind in_kind)
    {
        if ((DSIEXT_BOUND_NONE == in_kind) && (DSIEXT_BOUND_NONE == m_upperKind))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_lowerKind = in_kind;
    }

    void DSIExtColumnRangeCondition::SetMaximumType(DSIExtBoundKind in_kind)
    {
        if ((DSIEXT_BOUND_NONE == in_kind) && (DSIEXT_BOUND_NONE == m_lowerKind))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_upperKind = in_kind;
    }

    // Shared by both segment setters, with io_buffer being the member for the side in question.
    void DSIExtColumnRangeCondition::SetBound(Support::AutoPtr<DSIExtKeyBuffer>& io_buffer,
                                              const DSIExtKeySegment& in_value, bool in_copy)
    {
        // The present buffer is reused unless there is none, or a copy is wanted and the buffer
        // does not own its data. One that already owns its data is kept even when in_copy is
        // false.
        if (!io_buffer || (in_copy && !io_buffer->OwnsData()))
        {
            io_buffer = DSIExtKeyBuffer::CreateBuffer(*m_metadata, true);
        }
        io_buffer->SetData(in_value);
    }

    // The minimum must have a bound kind before it can have a value, so on a range built without
    // one SetMinimumType comes first. The maximum follows the same rule.
    void DSIExtColumnRangeCondition::SetMinimumSegment(const DSIExtKeySegment& in_value, bool in_copy)
    {
        if (DSIEXT_BOUND_NONE == m_lowerKind)
        {
            QR_THROW_INVALID_OPERATION("SetMinimumSegment");
        }
        SetBound(m_lower, in_value, in_copy);
    }

    void DSIExtColumnRangeCondition::SetMaximumSegment(const DSIExtKeySegment& in_value, bool in_copy)
    {
        if (DSIEXT_BOUND_NONE == m_upperKind)
        {
            QR_THROW_INVALID_OPERATION("SetMaximumSegment");
        }
        SetBound(m_upper, in_value, in_copy);
    }

    // ---------------------------------------------------------------- prefix

    DSIExtColumnPrefixCondition::DSIExtColumnPrefixCondition(const Support::quarn_wstring& in_prefix)
        : DSIExtColumnCondition(DSIEXT_CONDITION_PREFIX), m_prefix(in_prefix)
    {
        // An empty prefix is refused because every string starts with it, so it would restrict
        // nothing.
        if (0 == in_prefix.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnPrefixCondition::Clone() const
    {
        return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(m_prefix));
    }

    // ---------------------------------------------------------------- in-set

    DSIExtColumnInSetCondition::DSIExtColumnInSetCondition(Support::SqlTypeMetadata* in_metadata)
        : DSIExtColumnCondition(DSIEXT_CONDITION_IN_SET), m_metadata(in_metadata)
    {
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Passes the stored segments through SetKeyData with in_copy true, so the clone does not
    // depend on this condition's key data. The metadata pointer is shared and has to outlive both.
    Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnInSetCondition::Clone() const
    {
        Support::AutoPtr<DSIExtColumnInSetCondition> copy(new DSIExtColumnInSetCondition(m_metadata));
        // A condition whose keys were never set can be cloned too; without this test SetKeyData
        // would throw on the empty list.
        if (!m_segments.empty())
        {
            copy->SetKeyData(m_segments, true);
        }
        return copy;
    }

    // Replaces the whole set of keys. Both argument checks finish before any member is touched, so
    // a refused call leaves the earlier keys in place.
    void DSIExtColumnInSetCondition::SetKeyData(const std::vector<DSIExtKeySegment>& in_values, bool in_copy)
    {
        if (in_values.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (const DSIExtKeySegment& value : in_values)
        {
            // NULL is no member of a key set; checked before anything changes.
            if (nullptr == value.m_data)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
        // Keeps buffers for reuse by position. Going from three keys to two drops the third
        // buffer, and going from two to three adds an empty slot that the loop fills.
        m_buffers.resize(in_values.size());
        // in_values must not be this object's own m_segments, since the list is emptied here
        // before the loop reads the values.
        m_segments.clear();
        for (size_t i = 0; i < in_values.size(); ++i)
        {
            if (!m_buffers[i] || (in_copy && !m_buffers[i]->OwnsData()))
            {
                m_buffers[i] = DSIExtKeyBuffer::CreateBuffer(*m_metadata, in_copy);
            }
            m_buffers[i]->SetData(in_values[i]);
            // The segment is taken from the buffer after SetData, not from in_values, so it
            // describes the data the buffer now holds. Entry i of m_segments thus belongs to
            // buffer i, and replacing a buffer means renewing its segment.
            m_segments.push_back(m_buffers[i]->GetSegment());
        }
    }
}
}
