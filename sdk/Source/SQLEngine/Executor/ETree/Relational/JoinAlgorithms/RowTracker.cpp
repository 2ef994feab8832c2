// The paged bit set of matched rows.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowTracker.h"

#include <algorithm>
#include <cstring>

#include "DSI/TemporaryTable/FileFactory.h"
#include "Support/IFile.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps one bit per row in pages, with a single page in memory and the rest in a temporary
    // file that is made when the first page has to be evicted. SetBit brings its page in through
    // LoadPage, which stores the held page first if it is dirty. m_lastStoredPage divides the
    // pages: those up to it are read from the file, while a later one that is not held counts as
    // all zeros, which lets IsBitSet answer without touching the file.
    RowTracker::RowTracker(quarn_uint64 in_pageSize) :
        m_pageSize(static_cast<quarn_uint32>(std::clamp<quarn_uint64>(in_pageSize, 1, MAX_PAGE_SIZE))),
        m_page(new quarn_uint8[m_pageSize]),
        m_currentPage(0),
        m_lastStoredPage(-1),
        m_dirty(true)
    {
        std::memset(m_page.Get(), 0, m_pageSize);
    }

    RowTracker::~RowTracker() = default;

    bool RowTracker::HasFile() const { return !m_file.IsNull(); }

    bool RowTracker::IsBitSet(quarn_uint64 in_bit)
    {
        // With pages of 1000 bytes, bit 8017 is in byte 1002, thus page 1, byte 2, bit 1.
        const quarn_uint64 byte = in_bit / 8;
        const quarn_uint64 page = byte / m_pageSize;
        if ((page != m_currentPage) && (static_cast<quarn_int64>(page) > m_lastStoredPage))
        {
            return false;
        }
        // Even a lookup can evict the held page, and so write to the file.
        LoadPage(page);
        return 0 != ((m_page[byte % m_pageSize] >> (in_bit % 8)) & 1);
    }

    void RowTracker::SetBit(quarn_uint64 in_bit)
    {
        const quarn_uint64 byte = in_bit / 8;
        LoadPage(byte / m_pageSize);
        m_page[byte % m_pageSize] = static_cast<quarn_uint8>(m_page[byte % m_pageSize] | (1u << (in_bit % 8)));
        // Set after LoadPage, which clears the flag when it reads a page back.
        m_dirty = true;
    }

    void RowTracker::ClearAll()
    {
        std::memset(m_page.Get(), 0, m_pageSize);
        m_currentPage = 0;
        // An existing file is kept, but its old pages are no longer read.
        m_lastStoredPage = -1;
        // The zero page counts as dirty so that it overwrites any stale page 0 when evicted.
        m_dirty = true;
    }

    void RowTracker::ReleaseFile()
    {
        m_file.Reset();
        // Nothing stored can be read back any more; the page held is kept
        // and goes to a new file when it is evicted.
        m_lastStoredPage = -1;
        m_dirty = true;
    }

    void RowTracker::WriteBuffer(quarn_uint64 in_page)
    {
        m_file->Seek(static_cast<quarn_int64>(in_page * m_pageSize), Support::DIRECTION_FROM_START);
        m_file->Write(m_page.Get(), static_cast<quarn_int64>(m_pageSize));
        m_lastStoredPage = std::max(m_lastStoredPage, static_cast<quarn_int64>(in_page));
    }

    void RowTracker::LoadPage(quarn_uint64 in_page)
    {
        if (in_page == m_currentPage)
        {
            return;
        }
        if (m_dirty)
        {
            if (m_file.IsNull())
            {
                m_file = DSI::FileFactory::Create(nullptr);
                m_file->SetErrorMode(Support::ERRORMODE_THROW);
            }
            // Must run before m_currentPage changes, as the buffer still holds the old page.
            WriteBuffer(m_currentPage);
        }
        m_currentPage = in_page;
        if (static_cast<quarn_int64>(in_page) <= m_lastStoredPage)
        {
            m_file->Seek(static_cast<quarn_int64>(in_page * m_pageSize), Support::DIRECTION_FROM_START);
            m_file->ReadFully(m_page.Get(), static_cast<quarn_int64>(m_pageSize));
            m_dirty = false;
            return;
        }
        // The buffer has to be zeroed before the loop below, which writes this same buffer for
        // each page in the gap. Going from last stored page 0 to page 5 stores pages 1 to 4.
        std::memset(m_page.Get(), 0, m_pageSize);
        m_dirty = true;
        // The pages between the last stored one and this one are stored as
        // zeros, so that every page below the last stored one can be read.
        while (m_lastStoredPage + 1 < static_cast<quarn_int64>(in_page))
        {
            QUARN_ASSERT(!m_file.IsNull());
            WriteBuffer(static_cast<quarn_uint64>(m_lastStoredPage + 1));
        }
    }
}
}
