// RowTracker: a bit set over row numbers that keeps one page of bits in
// memory and pages the others out to a spill file from the file factory
// (a memory file, or a swap file that is encrypted when swap files are).
// Pages are written only when evicted; a page never written reads as zeros.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class IFile;
}
namespace SQLEngine
{
    class RowTracker
    {
    public:
        /// The largest page, in bytes.
        static constexpr quarn_uint32 MAX_PAGE_SIZE = 0x1FFFFFFF;

        /// Pages of in_pageSize bytes (at least 1, at most MAX_PAGE_SIZE).
        explicit RowTracker(quarn_uint64 in_pageSize);
        ~RowTracker();

        RowTracker(const RowTracker&) = delete;
        RowTracker& operator=(const RowTracker&) = delete;

        /// A bit of a page neither held nor stored is false without loading anything.
        bool IsBitSet(quarn_uint64 in_bit);
        void SetBit(quarn_uint64 in_bit);

        /// Every bit false; the pages stored are forgotten.
        void ClearAll();

        /// Destroys the backing file; the pages stored in it are forgotten.
        void ReleaseFile();

        quarn_uint32 GetPageSize() const { return m_pageSize; }
        quarn_uint64 GetCurrentPage() const { return m_currentPage; }
        quarn_int64 GetLastStoredPage() const { return m_lastStoredPage; }
        bool IsDirty() const { return m_dirty; }
        bool HasFile() const;
        Support::IFile* GetFile() const { return m_file.Get(); }

    private:
        void LoadPage(quarn_uint64 in_page);
        void WriteBuffer(quarn_uint64 in_page);

        quarn_uint32 m_pageSize;
        Support::AutoArrayPtr<quarn_uint8> m_page;
        quarn_uint64 m_currentPage;
        quarn_int64 m_lastStoredPage;
        bool m_dirty;
        Support::AutoPtr<Support::IFile> m_file;
    };
}
}
