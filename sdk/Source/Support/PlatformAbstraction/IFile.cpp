// The operations every file shares: open-mode names, the error-mode guard,
// the 64-bit count forms and the read-fully contract.
#include "Support/IFile.h"

#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    const char* ToString(FileOpenMode in_mode)
    {
        // The switch has no default, so a compiler can warn when a new mode lacks a name. A value
        // outside the enum drops through to the check at the end.
        switch (in_mode)
        {
            case OPENMODE_READONLY:
                return "OPENMODE_READONLY";
            case OPENMODE_WRITE_NEW:
                return "OPENMODE_WRITE_NEW";
            case OPENMODE_APPEND:
                return "OPENMODE_APPEND";
            case OPENMODE_READWRITE:
                return "OPENMODE_READWRITE";
            case OPENMODE_READWRITE_NEW:
                return "OPENMODE_READWRITE_NEW";
            case OPENMODE_READAPPEND:
                return "OPENMODE_READAPPEND";
            case OPENMODE_SWAP:
                return "OPENMODE_SWAP";
            case OPENMODE_OWN_APPEND:
                return "OPENMODE_OWN_APPEND";
            case OPENMODE_OWN_WRITE_NEW:
                return "OPENMODE_OWN_WRITE_NEW";
        }
        QUARN_INVALID_ENUM(static_cast<long>(in_mode));
    }

    // Remembers the file's mode and switches it to throwing only if it was returning errors.
    // Guards can be nested: an inner one finds the throwing mode, changes nothing, and leaves the
    // restoring to the outer one. The guard keeps a reference, so the file must outlive it.
    IFile::ExceptionEnabler::ExceptionEnabler(IFile& in_file) : m_file(in_file), m_savedMode(in_file.GetErrorMode())
    {
        if (ERRORMODE_RETURN == m_savedMode)
        {
            m_file.SetErrorMode(ERRORMODE_THROW);
        }
        else if (ERRORMODE_THROW != m_savedMode)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Invalid error mode %d", m_savedMode);
        }
    }

    IFile::ExceptionEnabler::~ExceptionEnabler()
    {
        // The decision rests on the saved mode, not on the file's current one. As a destructor it
        // also runs when the guarded code throws, so the caller gets its returning mode back
        // either way.
        if (ERRORMODE_RETURN == m_savedMode)
        {
            m_file.SetErrorMode(ERRORMODE_RETURN);
        }
        else if (ERRORMODE_THROW != m_savedMode)
        {
            quarn_abort(__func__, __FILE__, __LINE__, "Invalid error mode %d", m_savedMode);
        }
    }

    quarn_int64 IFile::Read(void* out_buffer, quarn_int64 in_size)
    {
        // The cast rejects a negative size before the file is touched; unchecked, it would become
        // an enormous unsigned length.
        return Read(MutableBytes{out_buffer, QUARN_NUMERIC_CAST(size_t, in_size)});
    }

    quarn_int64 IFile::Write(const void* in_buffer, quarn_int64 in_size)
    {
        return Write(ConstBytes{in_buffer, QUARN_NUMERIC_CAST(size_t, in_size)});
    }

namespace IFileDetail
{
    // Reads the whole view or throws "ReadFullyEOF"; the guard makes the
    // file's own failures throw too.
    void ReadAll(IFile& io_file, MutableBytes in_buffer, quarn_int64 in_requested)
    {
        // The guard comes first so that a failure in GetPosition throws as well, instead of
        // passing an error value on as a position.
        IFile::ExceptionEnabler enabler(io_file);
        // Taken before the read, which moves the position; the error message needs the place where
        // the read began.
        const quarn_int64 startingPos = io_file.GetPosition();
        // There is one read and no loop, so a short count is taken as the end of the file. An
        // implementation of Read must therefore not return fewer bytes while more could follow.
        const quarn_int64 bytesRead = io_file.Read(in_buffer);
        QUARN_ASSERT(bytesRead >= 0);
        QUARN_ASSERT(static_cast<quarn_uint64>(bytesRead) <= static_cast<quarn_uint64>(in_requested));
        if (bytesRead == in_requested)
        {
            return;
        }
        // The parameters are the size requested, the file name, the starting position and the
        // bytes obtained. Asking for 100 bytes at position 40 of a 100-byte file reports 100, the
        // name, 40 and 60.
        QUARN_THROW(ProductException(LocalizableDiagnosticBuilder(SUPPORT_ERROR, quarn_wstring(u"ReadFullyEOF"), 4)
                                         .AddParameter(NumberConverter::ConvertInt64ToWString(in_requested))
                                         .AddParameter(io_file.GetName())
                                         .AddParameter(NumberConverter::ConvertInt64ToWString(startingPos))
                                         .AddParameter(NumberConverter::ConvertInt64ToWString(bytesRead))
                                         .Build()));
    }
}

    void IFile::ReadFully(MutableBytes in_buffer)
    {
        // An empty request succeeds without touching the file, even at its end or when its
        // position could not be read.
        if (0 == in_buffer.size())
        {
            return;
        }
        IFileDetail::ReadAll(*this, in_buffer, static_cast<quarn_int64>(in_buffer.size()));
    }

    void IFile::ReadFully(void* out_buffer, quarn_int64 in_size)
    {
        // The sign is checked ahead of the cast below, so a negative size is reported as a broken
        // precondition.
        QUARN_ASSERT(in_size >= 0);
        if (0 == in_size)
        {
            return;
        }
        IFileDetail::ReadAll(*this, MutableBytes{out_buffer, QUARN_NUMERIC_CAST(size_t, in_size)}, in_size);
    }
}
}
