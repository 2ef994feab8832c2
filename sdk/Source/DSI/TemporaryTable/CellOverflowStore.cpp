// The values of raw cells beyond their declared size, by number.
#include "DSI/TemporaryTable/CellOverflowStore.h"

#include "DSI/Core/DSIException.h"
#include "Support/AutoArrayPtr.h"
#include "Support/QuarnAssert.h"

#include <cstring>
#include <limits>

namespace Quarn
{
namespace DSI
{
    CellOverflowStore::CellOverflowStore() : m_byteCount(0)
    {
    }

    CellOverflowStore::~CellOverflowStore() = default;

    quarn_uint32 CellOverflowStore::Add(const void* in_data, quarn_uint32 in_length)
    {
        if (m_lengths.size() >= std::numeric_limits<quarn_uint32>::max())
        {
            QUARN_THROW(DSIException(quarn_wstring(u"TempTableOverflowFull")));
        }
        Support::AutoArrayPtr<quarn_uint8> value(new quarn_uint8[(0 == in_length) ? 1 : in_length]);
        if (0 < in_length)
        {
            std::memcpy(value.Get(), in_data, in_length);
        }
        m_values.reserve(m_values.size() + 1);
        m_lengths.reserve(m_lengths.size() + 1);
        m_values.push_back(std::move(value));
        m_lengths.push_back(in_length);
        m_byteCount += in_length;
        return static_cast<quarn_uint32>(m_lengths.size() - 1);
    }

    const quarn_uint8* CellOverflowStore::Get(quarn_uint32 in_number, quarn_uint32& out_length) const
    {
        if (in_number >= m_lengths.size())
        {
            out_length = 0;
            return nullptr;
        }
        out_length = m_lengths[in_number];
        return m_values[in_number].Get();
    }

    void CellOverflowStore::Clear()
    {
        std::vector<Support::AutoArrayPtr<quarn_uint8>>().swap(m_values);
        std::vector<quarn_uint32>().swap(m_lengths);
        m_byteCount = 0;
    }
}
}
