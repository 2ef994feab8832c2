// DSIExtSeekCondition: validation against the index and the equality values.
#include "SQLEngine/Core/DSIExtSeekCondition.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Describes an index seek as equality values for the leading key columns plus an optional
    // condition on the column after them. The constructor checks this shape against the index
    // metadata, which is kept and read again by SetSegment, so it must stay valid. Values then
    // arrive by position through SetSegment.
    DSIExtSeekCondition::DSIExtSeekCondition(DSIExtIndexMetadata* in_metadata, quarn_uint16 in_segmentCount,
                                             Support::AutoPtr<DSIExtColumnCondition> in_lastCondition)
        : m_metadata(in_metadata),
          m_segments(in_segmentCount),
          m_lastCondition(std::move(in_lastCondition)),
          m_buffers(in_segmentCount)
    {
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The condition takes up one more key column: 2 segments and a condition need 3. The
        // member is read because the argument has already been moved from.
        const quarn_uint32 used = static_cast<quarn_uint32>(in_segmentCount) + (m_lastCondition ? 1u : 0u);
        if (0 == used)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const size_t keyColumns = in_metadata->GetIndexColumns().size();
        if (keyColumns < used)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Without partial seeks the segments must fill the whole key: 2 of 3 columns are refused.
        if (!in_metadata->SupportsPartialKeySeek() && (in_segmentCount != keyColumns))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The segment count is also the zero-based position of the condition's column.
        if (m_lastCondition && !in_metadata->SupportsColumnCondition(m_lastCondition->GetKind(), in_segmentCount))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void DSIExtSeekCondition::SetSegment(quarn_uint16 in_position, const DSIExtKeySegment& in_value, bool in_copy)
    {
        if (in_position >= m_segments.size())
        {
            QR_THROW_INVALID_OPERATION("SetSegment");
        }
        Support::AutoPtr<DSIExtKeyBuffer>& buffer = m_buffers[in_position];
        // A buffer that owns its data is kept even when in_copy is false, and the value is then
        // copied anyway.
        if (!buffer || (in_copy && !buffer->OwnsData()))
        {
            DSIExtIndexColumn column = m_metadata->GetIndexColumns()[in_position];
            buffer = DSIExtKeyBuffer::CreateBuffer(*column.GetMetadata(), in_copy);
        }
        buffer->SetData(in_value);
        // Read again after each SetData, because the buffer may have moved to a new array.
        m_segments[in_position] = buffer->GetSegment();
    }

    DSIExtColumnCondition* DSIExtSeekCondition::GetLastColumnCondition()
    {
        if (!m_lastCondition)
        {
            QR_THROW_INVALID_OPERATION("GetLastColumnCondition");
        }
        return m_lastCondition.Get();
    }

    void DSIExtSeekCondition::SetLastColumnCondition(Support::AutoPtr<DSIExtColumnCondition> in_condition)
    {
        if (!in_condition)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // An existing condition has to be taken out before another can be set.
        if (m_lastCondition)
        {
            QR_THROW_INVALID_OPERATION("SetLastColumnCondition");
        }
        m_lastCondition = std::move(in_condition);
    }

    Support::AutoPtr<DSIExtColumnCondition> DSIExtSeekCondition::TakeLastColumnCondition()
    {
        if (!m_lastCondition)
        {
            QR_THROW_INVALID_OPERATION("TakeLastColumnCondition");
        }
        return std::move(m_lastCondition);
    }
}
}
