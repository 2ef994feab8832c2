// The disk swap device: blocks are appended strictly sequentially; a read
// costs one seek and one read of exactly the stored length.  A block read
// back and given up again is not written a second time.
#include "DSI/TemporaryTable/DiskSwapDevice.h"

#include "DSI/Core/DSIException.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "DSI/TemporaryTable/IRowBlockBufferProvider.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

#include <limits>

namespace Quarn
{
namespace DSI
{
    // Spills row blocks to one file and finds them again by row number. FlushBlock appends a
    // block's bytes at m_nextWritePos and enters offset, length and row range in m_blockIndex,
    // keyed by start row; ReadBlock looks the row up there and reads the stored bytes into a
    // buffer obtained from the swap manager. Both seek before they transfer, so reads and writes
    // may alternate. The file is put in throwing mode, and its errors leave through
    // ThrowSwapFileError.
    DiskSwapDevice::DiskSwapDevice(IRowBlockBufferProvider* in_swapManager) :
        DiskSwapDevice(in_swapManager, FileFactory::Create(nullptr))
    {
    }

    DiskSwapDevice::DiskSwapDevice(IRowBlockBufferProvider* in_swapManager, Support::AutoPtr<Support::IFile> in_file) :
        m_swapManager(in_swapManager),
        m_swapFile(std::move(in_file)),
        m_nextWritePos(0)
    {
        QUARN_ASSERT(nullptr != m_swapManager);
        QUARN_ASSERT(!m_swapFile.IsNull() && m_swapFile->IsOpen());
        m_swapFile->SetErrorMode(Support::ERRORMODE_THROW);
    }

    DiskSwapDevice::~DiskSwapDevice()
    {
        m_blockIndex.clear();
    }

    // Takes the last block that starts at or before the row, then tests whether the row lies
    // inside it. With blocks at 0 (100 rows) and 100 (50 rows), row 120 gives 20 < 50 and is
    // found; row 150 gives 50 < 50, which fails, so the result is null.
    const DiskSwapDevice::BlockRecord* DiskSwapDevice::FindRecord(quarn_uint64 in_rowNumber) const
    {
        auto found = m_blockIndex.upper_bound(in_rowNumber);
        if (m_blockIndex.begin() == found)
        {
            return nullptr;
        }
        --found;
        const BlockRecord& record = found->second;
        return (in_rowNumber - record.m_startRow < record.m_rowCount) ? &record : nullptr;
    }

    // Must be called from inside a catch handler: the bare throw raises the current exception
    // again so that it can be examined here.
    void DiskSwapDevice::ThrowSwapFileError(const char16_t* in_verb)
    {
        try
        {
            throw;
        }
        catch (const Support::ErrorException& e)
        {
            // The swap folder's own failure already says what to do.
            if (e.GetMessageKeyOrText() == quarn_wstring(u"SwapFolderIOErr"))
            {
                throw;
            }
            Support::LocalizableDiagnosticBuilder builder(DSI_ERROR, quarn_wstring(u"SwapFileErr"), 3);
            builder.AddParameter(m_swapFile->GetName());
            builder.AddParameter(quarn_wstring(in_verb));
            builder.AddParameter(e.GetLocalizableDiagnostic());
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, builder.Build()));
        }
    }

    void DiskSwapDevice::FlushBlock(RowBlock& io_block)
    {
        // The start row alone decides whether a block is on file already; its bytes are not
        // compared.
        if (nullptr != FindRecord(io_block.GetStartRowNum()))
        {
            return;
        }
        DoFlushBlock(io_block);
    }

    void DiskSwapDevice::DoFlushBlock(RowBlock& io_block)
    {
        QUARN_ASSERT(0 <= m_nextWritePos);
        try
        {
            m_swapFile->Seek(m_nextWritePos, Support::DIRECTION_FROM_START);
            quarn_uint64 length = 0;
            const quarn_uint8* buffer = m_swapManager->GetRowBlockBuffer(io_block, length);
            if (length > std::numeric_limits<quarn_uint32>::max())
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            m_swapFile->Write(buffer, static_cast<quarn_int64>(length));
            const BlockRecord record{static_cast<quarn_uint64>(m_nextWritePos), static_cast<quarn_uint32>(length),
                                     io_block.GetStartRowNum(), io_block.GetNumRows()};
            // Position and index change only after the write went through, so a failed write
            // leaves no record and the next block goes to the same offset.
            m_nextWritePos += static_cast<quarn_int64>(length);
            m_blockIndex.emplace(record.m_startRow, record);
        }
        catch (const Support::ErrorException&)
        {
            ThrowSwapFileError(u"written");
        }
    }

    SwapBlockRange DiskSwapDevice::ReadBlock(quarn_uint64 in_rowNumber, RowBlock& io_block)
    {
        const BlockRecord* record = FindRecord(in_rowNumber);
        if (nullptr == record)
        {
            QUARN_THROW_INVALID_OPERATION("DiskSwapDevice::ReadBlock");
        }
        try
        {
            m_swapFile->Seek(static_cast<quarn_int64>(record->m_fileOffset), Support::DIRECTION_FROM_START);
            quarn_uint8* buffer = m_swapManager->GetRowBlockBuffer(io_block, static_cast<quarn_int64>(record->m_byteLength));
            m_swapFile->ReadFully(buffer, static_cast<quarn_int64>(record->m_byteLength));
            // Has to follow the read: for uncompressed blocks SetRowRange checks the rows in the
            // bytes just loaded.
            io_block.SetRowRange(record->m_startRow, record->m_rowCount);
        }
        catch (const Support::ErrorException&)
        {
            ThrowSwapFileError(u"read back");
        }
        return SwapBlockRange{record->m_startRow, record->m_rowCount};
    }

    void DiskSwapDevice::Reset()
    {
        // File, position and index are reset together, since a record left behind would point at
        // bytes that are gone.
        m_swapFile->Clear();
        m_nextWritePos = 0;
        m_blockIndex.clear();
    }
}
}
