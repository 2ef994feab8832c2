// Row store: one value table (offset, length per cell) and one data area.
// Rewriting a cell with a longer value appends; the old space is not reused,
// which keeps Put cheap and the layout one contiguous area for Save.
#include "RowStore.h"

#include "TAbort.h"
#include "quarn_trace.h"

#include <cstring>

namespace Quarn
{
    RowStore::RowStore(uint32_t in_colCount, const uint8_t* in_aligned, size_t in_alignCount) :
        _colCount(in_colCount)
    {
        TASSERT(in_colCount > 0);
        const size_t alignCount = in_alignCount;
        TASSERT(alignCount <= in_colCount);
        size_t kept = alignCount;
        while (kept > 0 && 1 == in_aligned[kept - 1])
        {
            --kept;
        }
        QUARN_TRACE(2, "alignCount %zu > %zu", alignCount, kept);
        m_aligned.assign(in_aligned, in_aligned + kept);
        for (size_t i = 0; i < kept; ++i)
        {
            const uint8_t* aligned = m_aligned.data();
            // 0x116 has the bits 1, 2, 4 and 8 set.
            TASSERT(aligned[i] < 16 && (0x116 & (1 << aligned[i])));
            QUARN_TRACE(2, "aligned[%u] = %d", static_cast<unsigned>(i), aligned[i]);
        }
    }

    void RowStore::Put(RowStoreValue val, uint32_t col, uint32_t row)
    {
        TASSERT(val.leng <= 0 || val.data);
        TASSERT(col < _colCount);
        const size_t idx = static_cast<size_t>(row) * _colCount + col;
        QUARN_TRACE(2, "[%u,%u] idx %u #vals=%zu #data=%zu", row, col, static_cast<unsigned>(idx),
                    m_values.size(), m_data.size());
        if ((idx == m_values.size()) && (col >= m_aligned.size()))
        {
            // The common case: an unaligned cell after the last one, its
            // bytes appended to the data area.
            Entry e{0, val.leng};
            if (val.leng >= 1)
            {
                e.offset = static_cast<uint32_t>(m_data.size());
                const unsigned char* bytes = static_cast<const unsigned char*>(val.data);
                m_data.insert(m_data.end(), bytes, bytes + val.leng);
            }
            m_values.push_back(e);
            return;
        }
        if (idx >= m_values.size())
        {
            m_values.resize(idx + 1, Entry{0, -1});
        }
        else if (val.leng <= m_values[idx].leng)
        {
            Entry& e = m_values[idx];
            QUARN_TRACE(2, "overwrite leng=%d <= %u", val.leng, static_cast<unsigned>(e.leng));
            e.leng = val.leng;
            if (val.leng >= 1)
            {
                std::memcpy(m_data.data() + e.offset, val.data, static_cast<size_t>(val.leng));
            }
            return;
        }
        Entry& e = m_values[idx];
        e.leng = val.leng;
        if (val.leng < 1)
        {
            return;
        }
        size_t offset = m_data.size();
        if (col < m_aligned.size() && !m_data.empty())
        {
            const int align = m_aligned[col];
            const size_t aligned = (offset + align - 1) & ~static_cast<size_t>(align - 1);
            QUARN_TRACE(2, "aligned pos = %d = (%u + %d - 1) & %d", static_cast<int>(aligned),
                        static_cast<unsigned>(offset), align, ~(align - 1));
            offset = aligned;
        }
        QUARN_TRACE(2, "resize to %d + %u", static_cast<int>(offset), static_cast<unsigned>(val.leng));
        m_data.resize(offset + static_cast<size_t>(val.leng), 0);
        e.offset = static_cast<uint32_t>(offset);
        std::memcpy(m_data.data() + offset, val.data, static_cast<size_t>(val.leng));
    }

    int32_t RowStore::Len(uint32_t in_row, uint32_t in_col) const
    {
        const size_t idx = static_cast<size_t>(in_row) * _colCount + in_col;
        return idx < m_values.size() ? m_values[idx].leng : -1;
    }

    const unsigned char* RowStore::Data(uint32_t in_row, uint32_t in_col) const
    {
        const size_t idx = static_cast<size_t>(in_row) * _colCount + in_col;
        return idx < m_values.size() ? m_data.data() + m_values[idx].offset : nullptr;
    }

    size_t RowStore::SaveSize() const
    {
        return 4 + 8 * m_values.size() + 4 + m_data.size();
    }

    size_t RowStore::Save(unsigned char* out_buffer) const
    {
        unsigned char* out = out_buffer;
        const uint32_t n = static_cast<uint32_t>(m_values.size());
        std::memcpy(out, &n, 4);
        out += 4;
        if (n)
        {
            std::memcpy(out, m_values.data(), 8 * static_cast<size_t>(n));
            out += 8 * static_cast<size_t>(n);
        }
        const uint32_t d = static_cast<uint32_t>(m_data.size());
        std::memcpy(out, &d, 4);
        out += 4;
        if (d)
        {
            std::memcpy(out, m_data.data(), d);
            out += d;
        }
        return static_cast<size_t>(out - out_buffer);
    }

    size_t RowStore::Load(const unsigned char* inp_, size_t len_)
    {
        // Every read is checked against the end before it happens, so a
        // truncated block ends the process without reading past it.
        const unsigned char* inp = inp_;
        const unsigned char* const end = inp_ + len_;
        m_values.clear();
        m_data.clear();
        auto need = [&](size_t in_bytes) {
            if (static_cast<size_t>(end - inp) < in_bytes)
            {
                TABORT("Assertion failed: %s", "inp <= inp_ + len_");
            }
        };
        uint32_t n;
        need(4);
        std::memcpy(&n, inp, 4);
        inp += 4;
        need(8 * static_cast<size_t>(n));
        m_values.resize(n);
        if (n)
        {
            std::memcpy(m_values.data(), inp, 8 * static_cast<size_t>(n));
        }
        inp += 8 * static_cast<size_t>(n);
        uint32_t d;
        need(4);
        std::memcpy(&d, inp, 4);
        inp += 4;
        need(d);
        m_data.assign(inp, inp + d);
        inp += d;
        // A cell outside the data area would be read past its end later.
        for (const Entry& e : m_values)
        {
            TASSERT(e.leng <= 0 || static_cast<uint64_t>(e.offset) + static_cast<uint64_t>(e.leng) <= d);
        }
        return static_cast<size_t>(inp - inp_);
    }
}
