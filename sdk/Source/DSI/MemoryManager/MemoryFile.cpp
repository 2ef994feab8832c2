// The in-memory file over memory-manager blocks.  Its failures follow the
// file's error mode: returned as -1 (or a shortened count) or thrown.
#include "DSI/MemoryManager/MemoryFile.h"

#include <cstring>
#include <limits>

#include "DSI/MemoryManager/MemoryManager.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace MemoryFileDetail
{
    // The string lives on the heap and is never destroyed, so the reference handed out stays valid
    // even while the process exits.
    const quarn_wstring& FileName()
    {
        static const quarn_wstring* name = new quarn_wstring(u"MemoryFile");
        return *name;
    }

    quarn_wstring Decimal(quarn_int64 in_value)
    {
        return quarn_wstring(std::to_string(in_value).c_str());
    }

    // Parameters go into the builder in the order of the vector. The function never returns, so
    // callers need no return value after it.
    [[noreturn]] void ThrowFileError(const char16_t* in_key, const std::vector<quarn_wstring>& in_parameters)
    {
        Support::LocalizableDiagnosticBuilder builder(Support::SUPPORT_ERROR, quarn_wstring(in_key), in_parameters.size());
        for (const quarn_wstring& p : in_parameters)
        {
            builder.AddParameter(p);
        }
        QUARN_THROW(Support::ProductException(builder.Build()));
    }
}

using namespace MemoryFileDetail;

// A null manager selects the process-wide one. Whichever is taken must outlive the file, since the
// destructor and Clear give the blocks back to it. The block size must be above 0 because Read and
// Write divide by it.
MemoryFile::MemoryFile(quarn_uint32 in_blockSize, MemoryManager* in_manager)
    : m_filePosition(0),
      m_fileLength(0),
      m_blockSize(in_blockSize),
      m_errorMode(Support::ERRORMODE_RETURN),
      m_manager((nullptr == in_manager) ? MemoryManager::GetInstance() : in_manager)
{
    QUARN_ASSERT(0 < in_blockSize);
}

MemoryFile::~MemoryFile()
{
    // Slots that Write never filled are null; ReleaseMemoryFileBlock accepts null and does
    // nothing.
    for (MemoryFileBlock* block : m_blocks)
    {
        m_manager->ReleaseMemoryFileBlock(block);
    }
}

const quarn_wstring& MemoryFile::GetName()
{
    return FileName();
}

// An unknown mode is thrown as an invalid argument even while the file is set to return its
// errors, and the old mode stays.
void MemoryFile::SetErrorMode(quarn_int32 in_errorMode)
{
    if ((Support::ERRORMODE_RETURN != in_errorMode) && (Support::ERRORMODE_THROW != in_errorMode))
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
    m_errorMode = in_errorMode;
}

// Allocates a block on first use. The caller must have grown m_blocks past in_index. After a
// refusal the slot stays null, so a later Write to the same place tries again.
MemoryFileBlock* MemoryFile::BlockFor(size_t in_index)
{
    if (nullptr == m_blocks[in_index])
    {
        m_blocks[in_index] = m_manager->AllocateMemoryFileBlock(m_blockSize);
        if (nullptr == m_blocks[in_index])
        {
            Support::Impl::Trace(1, __func__, __FILE__, __LINE__, "Failed to allocate %u bytes", m_blockSize);
        }
    }
    return m_blocks[in_index];
}

// Copies block by block from the current position and advances it with each chunk, so after a
// short count the position stands just behind the last byte delivered. At the end of the file the
// result is 0, not an error.
quarn_int64 MemoryFile::Read(Support::MutableBytes in_buffer)
{
    if (nullptr == in_buffer.m_data)
    {
        return InvalidArgument();
    }
    if ((0 == in_buffer.m_size) || (m_filePosition >= m_fileLength))
    {
        return 0;
    }
    quarn_int64 size = std::min<quarn_int64>(static_cast<quarn_int64>(std::min<size_t>(in_buffer.m_size, QUARN_UINT32_MAX)),
                                             m_fileLength - m_filePosition);
    quarn_uint8* out = static_cast<quarn_uint8*>(in_buffer.m_data);
    quarn_int64 copied = 0;
    // With blocks of 100 bytes, reading 120 bytes at position 250 starts in block 2 at offset 50,
    // takes 50 bytes there, then 70 from the start of block 3.
    size_t index = static_cast<size_t>(m_filePosition / m_blockSize);
    quarn_int64 offset = m_filePosition % m_blockSize;
    while (size > 0)
    {
        // Seek and Extend raise the length without allocating anything, so a position below the
        // length may have no block behind it.
        if ((index >= m_blocks.size()) || (nullptr == m_blocks[index]))
        {
            Support::Impl::Trace(1, __func__, __FILE__, __LINE__, "%s",
                                 "Trying to read non-existent data (should never happen in normal use)");
            // Bytes already copied are reported as a short count in both error modes; only a read
            // that got nothing fails.
            if (0 != copied)
            {
                break;
            }
            if (ThrowsOnError())
            {
                QUARN_RAISE_DSI_ERROR(quarn_wstring(u"SwapReadError"));
            }
            return -1;
        }
        const quarn_int64 chunk = std::min<quarn_int64>(m_blockSize - offset, size);
        memcpy(out + copied, m_blocks[index]->m_buffer.Get() + offset, static_cast<size_t>(chunk));
        copied += chunk;
        m_filePosition += chunk;
        size -= chunk;
        ++index;
        offset = 0;
    }
    return copied;
}

// Fills blocks from the current position, allocating them as it reaches them. If the manager
// refuses one midway, return mode gives the count written so far, or -1 for none, while throw mode
// throws even after a partial write. A null buffer is invalid even with size 0.
quarn_int64 MemoryFile::Write(Support::ConstBytes in_buffer)
{
    if (nullptr == in_buffer.m_data)
    {
        return InvalidArgument();
    }
    if (0 == in_buffer.m_size)
    {
        return 0;
    }
    QUARN_ASSERT(m_filePosition <= m_fileLength);
    quarn_int64 size = static_cast<quarn_int64>(std::min<size_t>(in_buffer.m_size, QUARN_UINT32_MAX));
    // The size is subtracted from the maximum because adding it to the position could itself
    // overflow.
    if (m_filePosition > std::numeric_limits<quarn_int64>::max() - size)
    {
        Support::Impl::Trace(1, __func__, __FILE__, __LINE__, "%s", "Too much data, would cause overflow of file position.");
        return InvalidArgument();
    }
    // This is the block of the position after the write. A write that ends exactly on a block
    // boundary therefore adds one slot that stays null: 100 bytes at position 0 with blocks of 100
    // give slots 0 and 1.
    const size_t last = static_cast<size_t>((m_filePosition + size) / m_blockSize);
    if (m_blocks.size() < last + 1)
    {
        m_blocks.resize(last + 1, nullptr);
    }
    const quarn_uint8* in = static_cast<const quarn_uint8*>(in_buffer.m_data);
    quarn_int64 written = 0;
    size_t index = static_cast<size_t>(m_filePosition / m_blockSize);
    quarn_int64 offset = m_filePosition % m_blockSize;
    // The destructor runs on every way out of the loop, the throw included, so the length covers
    // what was copied and the position never ends up beyond it.
    struct LengthKeeper
    {
        MemoryFile& m_file;
        ~LengthKeeper() { m_file.m_fileLength = std::max(m_file.m_fileLength, m_file.m_filePosition); }
    } keeper{*this};
    while (size > 0)
    {
        MemoryFileBlock* block = BlockFor(index);
        if (nullptr == block)
        {
            if (ThrowsOnError())
            {
                QUARN_RAISE_DSI_ERROR(quarn_wstring(u"DSIMemAllocErr"));
            }
            return (0 == written) ? -1 : written;
        }
        const quarn_int64 chunk = std::min<quarn_int64>(m_blockSize - offset, size);
        memcpy(block->m_buffer.Get() + offset, in + written, static_cast<size_t>(chunk));
        written += chunk;
        m_filePosition += chunk;
        size -= chunk;
        ++index;
        offset = 0;
    }
    return written;
}

quarn_int64 MemoryFile::InvalidArgument()
{
    if (ThrowsOnError())
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
    return -1;
}

// Seek calls this before it assigns the position, so the file is unchanged and the message reports
// where it still stands.
quarn_int64 MemoryFile::SeekFailed(quarn_int64 in_offset, const char* in_direction)
{
    if (ThrowsOnError())
    {
        ThrowFileError(u"MemFileSeekError", {Decimal(in_offset), quarn_wstring(in_direction), Decimal(m_filePosition)});
    }
    return -1;
}

quarn_int64 MemoryFile::Seek(quarn_int64 in_offset, quarn_int32 in_direction)
{
    QUARN_ASSERT(m_filePosition <= m_fileLength);
    quarn_int64 position = 0;
    switch (in_direction)
    {
        case Support::DIRECTION_FORWARD:
            if (__builtin_add_overflow(m_filePosition, in_offset, &position))
            {
                return SeekFailed(in_offset, "DIRECTION_FORWARD");
            }
            break;
        case Support::DIRECTION_BACKWARD:
            // The second test catches results below 0 that do not overflow: position 10 with
            // offset 15 gives -5.
            if (__builtin_sub_overflow(m_filePosition, in_offset, &position) || (m_filePosition < in_offset))
            {
                return SeekFailed(in_offset, "DIRECTION_BACKWARD");
            }
            break;
        case Support::DIRECTION_FROM_START:
            position = in_offset;
            break;
        case Support::DIRECTION_FROM_END:
            if (__builtin_sub_overflow(m_fileLength, in_offset, &position) || (m_fileLength < in_offset))
            {
                return SeekFailed(in_offset, "DIRECTION_BACKWARD");
            }
            break;
        default:
            QUARN_INVALID_ENUM(in_direction);
    }
    // A position below 0 is a caller's fault, never a file state.
    QUARN_ASSERT(position >= 0);
    m_filePosition = position;
    // Seeking past the end lengthens the file, which keeps the position within the length: from
    // position 90 of 100, 20 forward makes both 110.
    m_fileLength = std::max(m_fileLength, m_filePosition);
    return position;
}

// Sets the length only; the position stays and blocks come with later writes. The file cannot
// shrink this way, but its present length is accepted.
quarn_int64 MemoryFile::Extend(quarn_int64 in_size)
{
    if (in_size < 0)
    {
        if (ThrowsOnError())
        {
            ThrowFileError(u"BinaryFileNegSize", {quarn_wstring(u"Quarn::Support"), quarn_wstring(u"BinaryFile"),
                                                  quarn_wstring(u"Extend"), FileName(), Decimal(in_size)});
        }
        return -1;
    }
    if (in_size < m_fileLength)
    {
        if (ThrowsOnError())
        {
            ThrowFileError(u"BinaryFileExtendTooSmall",
                           {quarn_wstring(u"Quarn::DSI::MemoryFile"), Decimal(in_size), FileName(), Decimal(m_fileLength)});
        }
        return -1;
    }
    m_fileLength = in_size;
    return in_size;
}

// Only the two modes for a new file discard the content. Any other mode keeps the blocks, the
// length and the current position.
bool MemoryFile::ReOpen(Support::FileOpenMode in_openMode)
{
    if ((Support::OPENMODE_WRITE_NEW == in_openMode) || (Support::OPENMODE_READWRITE_NEW == in_openMode))
    {
        Clear();
    }
    return true;
}

// Returns every block to the manager's budget and leaves the file empty but usable, with its block
// size and error mode kept.
void MemoryFile::Clear()
{
    while (!m_blocks.empty())
    {
        m_manager->ReleaseMemoryFileBlock(m_blocks.back());
        m_blocks.pop_back();
    }
    m_filePosition = 0;
    m_fileLength = 0;
}
}
}
