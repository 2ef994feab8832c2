// Swap files.  Names are random (UUID version 4) in a folder only this user
// may enter, and the file is created exclusively without following links
// (by the swap open mode of BinaryFile), so nothing planted in a shared
// temporary folder can make the driver write into another file.  The budget
// counters change only under the swap lock; input and output never run
// under it.
#include "Support/PlatformAbstraction/SwapFile.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/FileSystemUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"

#include "quarn_format.h"
#include "quarn_trace.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Quarn
{
namespace Support
{
namespace SwapFileDetail
{
    constexpr const char* NS = "Quarn::Support";
    constexpr const char* CLS = "SwapFile";

    struct SwapState
    {
        CriticalSection m_lock;
        quarn_uint64 s_usedSwapDiskSize = 0;
        quarn_uint64 s_maximumSwapDiskSize = 0;
        quarn_uint64 s_bytesWritten = 0;
        quarn_uint64 s_peakSwapDiskSize = 0;
    };

    SwapState& SwapAccount()
    {
        static SwapState* s_state = new SwapState();  // lives past every static swap file
        return *s_state;
    }

    inline quarn_string Utf8(const quarn_wstring& in_text)
    {
        return FileSystemUtils::ToSystemPath(in_text);
    }

    // The driver-wide swap folder (the temporary folder when none is set).
    quarn_wstring DefaultDirectory()
    {
        return quarn_wstring(QuarnSettingReader::GetSwapFilePath());
    }

    quarn_wstring NewSwapFileName(const quarn_wstring& in_directory)
    {
        return SwapFile::GetPrivateSwapDirectory(in_directory) +
               quarn_wstring(FileSystemUtils::GetUniqueName() + ".tmp");
    }

    /// The errors of the system in a file's input and output: their last
    /// parameter is the system's reason (strerror's text).
    bool IsSystemFileError(const quarn_wstring& in_key)
    {
        static const char16_t* const s_keys[] = {u"BinaryFileRWError", u"BinaryFileSeekError", u"BinaryFileGetPosError",
                                                 u"BinaryFileSetEndOfFileError", u"BinaryFileGetSizeError"};
        return std::any_of(std::begin(s_keys), std::end(s_keys),
                           [&](const char16_t* in_candidate) { return in_key == quarn_wstring(in_candidate); });
    }

    inline quarn_int64 CheckedAdd(quarn_int64 in_position, quarn_int64 in_amount, const char* in_what)
    {
        if (in_amount > QUARN_INT64_MAX - in_position)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Overflow: m_currentPosition=%lld %s=%lld Sum is >%lld = QUARN_INT64_MAX",
                        static_cast<long long>(in_position), in_what, static_cast<long long>(in_amount),
                        static_cast<long long>(QUARN_INT64_MAX));
        }
        return in_position + in_amount;
    }

    /// The private folder of this user inside in_directory, without a
    /// separator at its end.
    quarn_wstring PrivateSwapDirectoryName(const quarn_wstring& in_directory)
    {
        quarn_wstring dir = in_directory;
        const quarn_wstring& sep = FileSystemUtils::GetDirectorySeparator();
        if (0 == dir.GetLength() || dir.Substr(dir.GetLength() - 1) != sep)
        {
            dir += sep;
        }
        dir += quarn_wstring(SwapFile::PrivateSwapDirectoryLeaf().c_str());
        return dir;
    }
}

    std::string SwapFile::PrivateSwapDirectoryLeaf()
    {
        return "quarn-swap-" + std::to_string(::geteuid());
    }

    quarn_wstring SwapFile::GetPrivateSwapDirectory(const quarn_wstring& in_directory)
    {
        const quarn_wstring dir = SwapFileDetail::PrivateSwapDirectoryName(in_directory);
        FileSystemUtils::CreatePrivateDirectory(dir);
        return dir + FileSystemUtils::GetDirectorySeparator();
    }

    void SwapFile::RemovePrivateSwapDirectory(const quarn_wstring& in_directory)
    {
        // rmdir removes only an empty folder and never follows a link.
        ::rmdir(SwapFileDetail::Utf8(SwapFileDetail::PrivateSwapDirectoryName(in_directory)).c_str());
    }

    SwapFile::SwapFile(const quarn_wstring& in_directory, ILogger* in_log) :
        BinaryFile(SwapFileDetail::NewSwapFileName(in_directory), OPENMODE_SWAP, in_log, true, true),
        m_folder(in_directory),
        m_fileSize(0),
        m_currentPosition(0)
    {
    }

    SwapFile::SwapFile(ILogger* in_log) : SwapFile(SwapFileDetail::DefaultDirectory(), in_log)
    {
    }

    SwapFile::~SwapFile()
    {
        FreeSpace(static_cast<quarn_int64>(m_fileSize));
    }

    void SwapFile::SetSwapFileLimit(quarn_uint64 in_limit)
    {
        SwapFileDetail::SwapState& state = SwapFileDetail::SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        if (0 != in_limit && in_limit < state.s_usedSwapDiskSize)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        state.s_maximumSwapDiskSize = in_limit;
    }

    quarn_uint64 SwapFile::GetUsedSwapDiskSize()
    {
        SwapFileDetail::SwapState& state = SwapFileDetail::SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        return state.s_usedSwapDiskSize;
    }

    quarn_uint64 SwapFile::GetSwapFileLimit()
    {
        SwapFileDetail::SwapState& state = SwapFileDetail::SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        return state.s_maximumSwapDiskSize;
    }

    SwapFile::Statistics SwapFile::GetSwapStatistics()
    {
        SwapFileDetail::SwapState& state = SwapFileDetail::SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        return Statistics{state.s_bytesWritten, state.s_peakSwapDiskSize};
    }

    void SwapFile::ResetSwapStatistics()
    {
        SwapFileDetail::SwapState& state = SwapFileDetail::SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        state.s_bytesWritten = 0;
        state.s_peakSwapDiskSize = state.s_usedSwapDiskSize;
    }

    void SwapFile::ReserveSpace(quarn_int64 in_size)
    {
        using namespace SwapFileDetail;
        SwapState& state = SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        const quarn_uint64 limit = state.s_maximumSwapDiskSize ? state.s_maximumSwapDiskSize : QUARN_UINT64_MAX;
        if (state.s_usedSwapDiskSize > limit)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "s_usedSwapDiskSize <= limit");
        }
        if (in_size < 0)
        {
            const std::string value = std::to_string(in_size);
            quarn_abort(__func__, __FILE__, __LINE__,
                        "The cast failed: source value: (%s), source type: (%s), destination type: (%s). Failed Check: (%s).",
                        value.c_str(), "quarn_int64", "quarn_uint64",
                        "trying to assign a negative number to an unsigned type.");
        }
        try
        {
            const quarn_uint64 available = limit - state.s_usedSwapDiskSize;
            if (available < static_cast<quarn_uint64>(in_size))
            {
                QUARN_LOG_ERROR(GetLog(), NS, CLS, "ReserveSpace",
                                "availableToReserve = (limit [= %llu] - s_usedSwapDiskSize [= %llu]) = %llu < in_size = %llu",
                                static_cast<unsigned long long>(limit),
                                static_cast<unsigned long long>(state.s_usedSwapDiskSize),
                                static_cast<unsigned long long>(available), static_cast<unsigned long long>(in_size));
                QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, quarn_wstring(u"SwapLimitErr")));
            }
        }
        catch (...)
        {
            try
            {
                QUARN_LOG_ERROR(GetLog(), NS, CLS, "ReserveSpace",
                                "Failed to reserve %lld on \"%s\" (m_fileSize=%lld, s_usedSwapDiskSize=%lld, "
                                "s_maximumSwapDiskSize=%lld)",
                                static_cast<long long>(in_size), Utf8(GetName()).c_str(),
                                static_cast<long long>(m_fileSize), static_cast<long long>(state.s_usedSwapDiskSize),
                                static_cast<long long>(state.s_maximumSwapDiskSize));
            }
            catch (...)
            {
                QUARN_TRACE(1, "%s", "logging the swap reservation failure failed");
            }
            throw;
        }
        state.s_usedSwapDiskSize += static_cast<quarn_uint64>(in_size);
        state.s_peakSwapDiskSize = std::max(state.s_peakSwapDiskSize, state.s_usedSwapDiskSize);
        m_fileSize += static_cast<quarn_uint64>(in_size);
        QUARN_LOG_DEBUG(GetLog(), NS, CLS, "ReserveSpace", "in_size=%lld m_fileSize=%llu s_usedSwapDiskSize=%llu",
                        static_cast<long long>(in_size), static_cast<unsigned long long>(m_fileSize),
                        static_cast<unsigned long long>(state.s_usedSwapDiskSize));
    }

    void SwapFile::FreeSpace(quarn_int64 in_size)
    {
        using namespace SwapFileDetail;
        SwapState& state = SwapAccount();
        CriticalSectionLock lock(state.m_lock);
        try
        {
            QUARN_LOG_DEBUG(GetLog(), NS, CLS, "FreeSpace", "in_size=%lld m_fileSize=%llu s_usedSwapDiskSize=%llu",
                            static_cast<long long>(in_size), static_cast<unsigned long long>(m_fileSize),
                            static_cast<unsigned long long>(state.s_usedSwapDiskSize));
        }
        catch (...)
        {
        }
        if (in_size < 0)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "in_size(%lld) < 0", static_cast<long long>(in_size));
        }
        if (static_cast<quarn_uint64>(in_size) > m_fileSize)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "in_size(%lld) > m_fileSize(%llu)", static_cast<long long>(in_size),
                        static_cast<unsigned long long>(m_fileSize));
        }
        if (state.s_usedSwapDiskSize < m_fileSize)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "s_usedSwapDiskSize(%llu) < m_fileSize(%llu)",
                        static_cast<unsigned long long>(state.s_usedSwapDiskSize),
                        static_cast<unsigned long long>(m_fileSize));
        }
        state.s_usedSwapDiskSize -= static_cast<quarn_uint64>(in_size);
        m_fileSize -= static_cast<quarn_uint64>(in_size);
    }

    quarn_int64 SwapFile::GetPosition()
    {
        const quarn_int64 pos = BinaryFile::GetPosition();
        if (pos >= 0)
        {
            m_currentPosition = pos;
        }
        return pos;
    }

    void SwapFile::ThrowAsFolderError(const char16_t* in_verb) const
    {
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            const std::vector<quarn_wstring>& parameters = e.GetParameterTexts();
            if (e.HasPreformattedMessage() || parameters.empty() ||
                !SwapFileDetail::IsSystemFileError(e.GetMessageKeyOrText()))
            {
                throw;
            }
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"SwapFolderIOErr"), 3)
                                             .AddParameter(m_folder)
                                             .AddParameter(quarn_wstring(in_verb))
                                             .AddParameter(parameters.back())
                                             .Build()));
        }
    }

    quarn_int64 SwapFile::Seek(quarn_int64 in_offset, quarn_int32 in_direction)
    {
        quarn_int64 pos = -1;
        try
        {
            // A seek writes out what the stream still buffers.
            pos = BinaryFile::Seek(in_offset, in_direction);
        }
        catch (...)
        {
            ThrowAsFolderError(u"written");
        }
        if (pos >= 0)
        {
            m_currentPosition = pos;
        }
        return pos;
    }

    quarn_int64 SwapFile::Extend(quarn_int64 in_size)
    {
        using namespace SwapFileDetail;
        if (in_size < 0)
        {
            if (ThrowsOnError())
            {
                QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"BinaryFileNegSize"), 5)
                                                 .AddParameter("Quarn::Support")
                                                 .AddParameter("SwapFile")
                                                 .AddParameter("Extend")
                                                 .AddParameter(GetName())
                                                 .AddParameter(NumberConverter::ConvertInt64ToWString(in_size))
                                                 .Build()));
            }
            QUARN_LOG_ERROR(GetLog(), NS, CLS, "Extend", "File=\"%s\" in_size == %lld < 0", Utf8(GetName()).c_str(),
                            static_cast<long long>(in_size));
            return -1;
        }
        const quarn_uint64 size = static_cast<quarn_uint64>(in_size);
        if (size == m_fileSize)
        {
            QUARN_LOG_DEBUG(GetLog(), NS, CLS, "Extend", "File=\"%s\" m_fileSize == in_size == %lld",
                            Utf8(GetName()).c_str(), static_cast<long long>(in_size));
            return in_size;
        }
        if (size < m_fileSize)
        {
            if (ThrowsOnError())
            {
                QUARN_THROW(ProductException(
                    LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"BinaryFileExtendTooSmall"), 4)
                        .AddParameter("Quarn::Support::SwapFile")
                        .AddParameter(NumberConverter::ConvertInt64ToWString(in_size))
                        .AddParameter(GetName())
                        .AddParameter(static_cast<quarn_uint64>(m_fileSize))
                        .Build()));
            }
            QUARN_LOG_ERROR(GetLog(), NS, CLS, "Extend", "File=\"%s\" in_size == %lld < %lld == m_fileSize",
                            Utf8(GetName()).c_str(), static_cast<long long>(in_size), static_cast<long long>(m_fileSize));
            return -1;
        }
        const quarn_int64 difference = static_cast<quarn_int64>(size - m_fileSize);
        ReserveSpace(difference);
        quarn_int64 result = -1;
        try
        {
            result = BinaryFile::Extend(in_size);
        }
        catch (...)
        {
            FreeSpace(difference);
            ThrowAsFolderError(u"written");
        }
        if (result == in_size)
        {
            return GetPosition();
        }
        FreeSpace(difference);
        return -1;
    }

    bool SwapFile::CheckTransfer(const void* in_buffer, size_t in_size, bool in_isForRead)
    {
        if (!DoRWParamChecks(in_buffer, static_cast<quarn_int64>(in_size), in_isForRead, SwapFileDetail::NS,
                             SwapFileDetail::CLS))
        {
            return false;
        }
        // A position past the end is a seek beyond it: a write there makes
        // the gap part of the file, and its account (Write reserves it).
        if (m_currentPosition < 0)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Invalid current position %lld!",
                        static_cast<long long>(m_currentPosition));
        }
        return true;
    }

    quarn_int64 SwapFile::Read(MutableBytes in_buffer)
    {
        using namespace SwapFileDetail;
        if (!CheckTransfer(in_buffer.data(), in_buffer.size(), true))
        {
            return -1;
        }
        const quarn_uint64 end = static_cast<quarn_uint64>(m_currentPosition) + in_buffer.size();
        quarn_int64 excess = 0;
        if (end > m_fileSize)
        {
            QUARN_LOG_WARNING(GetLog(), NS, CLS, "Read",
                              "Attempting to read %zu bytes from \"%s\", even though there should only be %llu bytes to "
                              "read (CurrentPos=%lld FileSize=%llu).",
                              in_buffer.size(), Utf8(GetName()).c_str(),
                              static_cast<unsigned long long>(m_fileSize - static_cast<quarn_uint64>(m_currentPosition)),
                              static_cast<long long>(m_currentPosition), static_cast<unsigned long long>(m_fileSize));
            excess = static_cast<quarn_int64>(end - m_fileSize);
            ReserveSpace(excess);
        }
        quarn_int64 bytesRead = 0;
        try
        {
            bytesRead = BinaryFile::Read(in_buffer);
        }
        catch (...)
        {
            FreeSpace(excess);
            ThrowAsFolderError(u"read back");
        }
        if (bytesRead <= 0)
        {
            FreeSpace(excess);
            return bytesRead;
        }
        m_currentPosition = CheckedAdd(m_currentPosition, bytesRead, "readSize");
        return bytesRead;
    }

    quarn_int64 SwapFile::Write(ConstBytes in_buffer)
    {
        using namespace SwapFileDetail;
        if (!CheckTransfer(in_buffer.data(), in_buffer.size(), false))
        {
            return -1;
        }
        // Everything from the old end to the end of this write is new: the
        // bytes written and any gap a seek past the end left before them.
        const quarn_uint64 oldSize = m_fileSize;
        const quarn_uint64 position = static_cast<quarn_uint64>(m_currentPosition);
        const quarn_uint64 end = position + in_buffer.size();
        quarn_int64 excess = 0;
        if (end > oldSize)
        {
            excess = static_cast<quarn_int64>(end - oldSize);
            ReserveSpace(excess);
        }
        quarn_int64 written = 0;
        try
        {
            written = BinaryFile::Write(in_buffer);
        }
        catch (...)
        {
            FreeSpace(excess);
            ThrowAsFolderError(u"written");
        }
        if (written < 0)
        {
            FreeSpace(excess);
            return written;
        }
        if (static_cast<quarn_uint64>(written) > in_buffer.size())
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                        "static_cast<quarn_uint64>(writtenSize) <= in_writeBuffer.size()");
        }
        m_currentPosition = CheckedAdd(m_currentPosition, written, "writtenSize");
        {
            SwapState& state = SwapAccount();
            CriticalSectionLock lock(state.m_lock);
            state.s_bytesWritten += static_cast<quarn_uint64>(written);
        }
        if (static_cast<quarn_uint64>(written) < in_buffer.size() && excess > 0)
        {
            // Nothing written leaves the file as it was; a part written makes
            // it end after that part.
            const quarn_uint64 newEnd = position + static_cast<quarn_uint64>(written);
            const quarn_int64 used = ((0 < written) && (newEnd > oldSize)) ? static_cast<quarn_int64>(newEnd - oldSize) : 0;
            FreeSpace(excess - used);
        }
        return written;
    }

    bool SwapFile::ReOpen(FileOpenMode)
    {
        using namespace SwapFileDetail;
        if (ThrowsOnError())
        {
            QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"CannotReopenSwapFile"), 1)
                                             .AddParameter(GetName())
                                             .Build()));
        }
        QUARN_LOG_ERROR(GetLog(), NS, CLS, "ReOpen", "Can't reopen \"%s\" since this is a swap file.",
                        Utf8(GetName()).c_str());
        return false;
    }

    void SwapFile::Clear()
    {
        BinaryFile::Clear();
        FreeSpace(static_cast<quarn_int64>(m_fileSize));
    }

    void SwapFile::Close()
    {
        m_currentPosition = -1;
        BinaryFile::Close();
        FreeSpace(static_cast<quarn_int64>(m_fileSize));
    }

    void SwapFile::Delete()
    {
        Close();
    }
}
}
