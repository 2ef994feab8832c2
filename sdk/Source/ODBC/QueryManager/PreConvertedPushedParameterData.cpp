// The store of values converted as they were pushed: one context per
// parameter and set, pieces appended to the last value, and the values read
// or skipped by the input iterator in order.
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"

#include <cstring>

#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

using namespace Quarn::ODBC;
using Quarn::Support::SqlData;

// The slots start empty: AddContext has to fill a parameter's slot before values are added, read
// or skipped, since ContextOf asserts that it is filled.
PreConvertedPushedParameterData::PreConvertedPushedParameterData(quarn_uint16 in_parameterCount)
    : m_contexts(in_parameterCount)
{
}

void PreConvertedPushedParameterData::AddContext(quarn_uint16 in_parameter, bool in_variableLength)
{
    QUARN_ASSERT((in_parameter > 0) && (in_parameter <= m_contexts.size()));
    Context context;
    // A Length of 0 marks the parameter as variable: its non-null values carry their own length.
    // Left unset, Length is fixed by the first non-null value.
    if (in_variableLength)
    {
        context.Length = 0;
    }
    // Parameter numbers start at 1, slots at 0. An earlier context of the parameter is replaced
    // together with its stored values.
    m_contexts[in_parameter - 1] = std::move(context);
}

bool PreConvertedPushedParameterData::HasContext(quarn_uint16 in_parameter) const
{
    return (in_parameter > 0) && (in_parameter <= m_contexts.size()) && m_contexts[in_parameter - 1].has_value();
}

PreConvertedPushedParameterData::Context& PreConvertedPushedParameterData::ContextOf(quarn_uint16 in_parameter)
{
    QUARN_ASSERT(HasContext(in_parameter));
    return *m_contexts[in_parameter - 1];
}

// Each value is a flag byte, followed for a non-null value by an optional 4-byte length and the
// bytes. A 3-byte value takes 1 + 4 + 3 = 8 bytes in a variable context; a fixed 4-byte value
// takes 1 + 4 = 5, and a null or default value takes 1.
void PreConvertedPushedParameterData::AddConvertedValue(quarn_uint16 in_parameter, const SqlData* in_data)
{
    Context& ctxt = ContextOf(in_parameter);
    const size_t flagIndex = ctxt.Data.size();
    if (nullptr == in_data)
    {
        ctxt.Data.push_back(Context::DEFAULT_VALUE);
    }
    else if (in_data->IsNull())
    {
        ctxt.Data.push_back(Context::NULL_VALUE);
    }
    else
    {
        const quarn_uint32 length = in_data->GetLength();
        // The first non-null value sets the length that later ones must match, which is why fixed
        // values need no stored length. If that first value is empty, Length becomes 0 and the
        // length-prefixed layout applies from then on.
        if (!ctxt.Length.has_value())
        {
            ctxt.Length = length;
        }
        QUARN_ASSERT(!*ctxt.Length || (in_data->GetLength() == *ctxt.Length));
        ctxt.Data.push_back(Context::NON_NULL_VALUE);
        if (0 == *ctxt.Length)
        {
            const auto* lengthBytes = reinterpret_cast<const quarn_uint8*>(&length);
            ctxt.Data.insert(ctxt.Data.end(), lengthBytes, lengthBytes + sizeof(length));
        }
        const auto* bytes = static_cast<const quarn_uint8*>(in_data->GetBuffer());
        if (length > 0)
        {
            ctxt.Data.insert(ctxt.Data.end(), bytes, bytes + length);
        }
    }
    // Points at the flag byte, not the bytes of the value, so that an append can check the flag
    // and find the length right behind it.
    ctxt.LastAddedValueIndex = flagIndex;
}

// Grows the last value in place and rewrites its stored length. A 3-byte value at index 0 fills 8
// bytes; appending 2 makes it 10 and the length 5. Fixed, null and default values cannot be
// extended.
void PreConvertedPushedParameterData::AppendDataToPreviouslyAddedConvertedValue(quarn_uint16 in_parameter,
                                                                               const SqlData& in_data)
{
    Context& ctxt = ContextOf(in_parameter);
    QUARN_ASSERT(ctxt.Length.has_value());
    QUARN_ASSERT(!*ctxt.Length);
    QUARN_ASSERT(ctxt.LastAddedValueIndex + sizeof(quarn_uint32) < ctxt.Data.size());
    QUARN_ASSERT(Context::NON_NULL_VALUE == ctxt.Data[ctxt.LastAddedValueIndex]);
    quarn_uint32 length = 0;
    std::memcpy(&length, &ctxt.Data[ctxt.LastAddedValueIndex + 1], sizeof(length));
    // The value must end exactly where the store ends, or the new bytes would land behind some
    // other value.
    QUARN_ASSERT(ctxt.LastAddedValueIndex + 1 + sizeof(quarn_uint32) + length == ctxt.Data.size());
    const quarn_uint32 added = in_data.GetLength();
    const auto* bytes = static_cast<const quarn_uint8*>(in_data.GetBuffer());
    if (added > 0)
    {
        ctxt.Data.insert(ctxt.Data.end(), bytes, bytes + added);
    }
    length += added;
    std::memcpy(&ctxt.Data[ctxt.LastAddedValueIndex + 1], &length, sizeof(length));
}

// Returns false for a default value and leaves io_data untouched; true means io_data now holds a
// value or null. ReadIndex moves on past the value, so each one is read once, in the order added.
bool PreConvertedPushedParameterData::GetNextConvertedValue(quarn_uint16 in_parameter, SqlData& io_data)
{
    Context& ctxt = ContextOf(in_parameter);
    QUARN_ASSERT(ctxt.ReadIndex < ctxt.Data.size());
    const quarn_uint8 flag = ctxt.Data[ctxt.ReadIndex++];
    switch (flag)
    {
        case Context::NULL_VALUE:
            io_data.SetNull(true);
            return true;
        case Context::DEFAULT_VALUE:
            return false;
        case Context::NON_NULL_VALUE:
        {
            io_data.SetNull(false);
            // Zero means the length is stored in front of the bytes. With a fixed length io_data
            // keeps the length it came with.
            quarn_uint32 length = ctxt.Length.value_or(0);
            if (0 == length)
            {
                QUARN_ASSERT(ctxt.ReadIndex + sizeof(length) <= ctxt.Data.size());
                std::memcpy(&length, &ctxt.Data[ctxt.ReadIndex], sizeof(length));
                ctxt.ReadIndex += sizeof(length);
                io_data.SetLength(length);
            }
            QUARN_ASSERT(ctxt.ReadIndex + length <= ctxt.Data.size());
            // The value's buffer holds at least its own length.
            const quarn_uint32 room = io_data.GetLength();
            if (length > 0)
            {
                std::memcpy(io_data.GetBuffer(), &ctxt.Data[ctxt.ReadIndex], (length < room) ? length : room);
            }
            // Advances by the stored length, however much was copied, so that ReadIndex lands on
            // the next flag byte.
            ctxt.ReadIndex += length;
            return true;
        }
        default:
            Quarn::Support::quarn_abort(__func__, __FILE__, __LINE__, "Invalid flag value %d", static_cast<int>(flag));
    }
}

// Walks the same layout as GetNextConvertedValue without copying. The two must stay in step, or
// later reads would take value bytes for a flag.
void PreConvertedPushedParameterData::SkipNextConvertedValue(quarn_uint16 in_parameter)
{
    Context& ctxt = ContextOf(in_parameter);
    QUARN_ASSERT(ctxt.ReadIndex < ctxt.Data.size());
    const quarn_uint8 flag = ctxt.Data[ctxt.ReadIndex++];
    switch (flag)
    {
        case Context::NULL_VALUE:
        case Context::DEFAULT_VALUE:
            return;
        case Context::NON_NULL_VALUE:
        {
            quarn_uint32 lengthToSkip = ctxt.Length.value_or(0);
            if (0 == lengthToSkip)
            {
                QUARN_ASSERT(ctxt.ReadIndex + sizeof(lengthToSkip) <= ctxt.Data.size());
                std::memcpy(&lengthToSkip, &ctxt.Data[ctxt.ReadIndex], sizeof(lengthToSkip));
                ctxt.ReadIndex += sizeof(lengthToSkip);
            }
            QUARN_ASSERT(ctxt.ReadIndex + lengthToSkip <= ctxt.Data.size());
            ctxt.ReadIndex += lengthToSkip;
            return;
        }
        default:
            Quarn::Support::quarn_abort(__func__, __FILE__, __LINE__, "Invalid flag value %d", static_cast<int>(flag));
    }
}
