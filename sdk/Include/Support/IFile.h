// The one interface through which the driver reads and writes files as
// random-access byte sequences: open modes, the two error modes (report and
// return a failure value, or throw), seek directions and the read-fully
// contract that every implementation inherits.
#pragma once

#include "Support/FileOpenMode.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

#include <cstddef>

namespace Quarn
{
namespace Support
{
    enum : quarn_int32
    {
        ERRORMODE_RETURN = 0,
        ERRORMODE_THROW = 1
    };

    enum : quarn_int32
    {
        DIRECTION_FORWARD = 1,
        DIRECTION_BACKWARD = 2,
        DIRECTION_FROM_START = 3,
        DIRECTION_FROM_END = 4
    };

    /// A mutable byte view (Read, ReadFully).
    struct MutableBytes
    {
        void* m_data;
        size_t m_size;
        void* data() const { return m_data; }
        size_t size() const { return m_size; }
    };

    /// A constant byte view (Write).
    struct ConstBytes
    {
        const void* m_data;
        size_t m_size;
        const void* data() const { return m_data; }
        size_t size() const { return m_size; }
    };

    class IFile : public UnsafeSharedObject
    {
    public:
        /// Switches a file that reports into throwing for the guard's scope.
        class ExceptionEnabler
        {
        public:
            explicit ExceptionEnabler(IFile& in_file);
            ~ExceptionEnabler();
            ExceptionEnabler(const ExceptionEnabler&) = delete;
            ExceptionEnabler& operator=(const ExceptionEnabler&) = delete;

        private:
            IFile& m_file;
            quarn_int32 m_savedMode;
        };

        ~IFile() override {}

        virtual bool IsOpen() = 0;
        virtual void Flush() = 0;
        virtual quarn_int32 GetErrorMode() = 0;
        virtual const quarn_wstring& GetName() = 0;
        virtual quarn_int64 GetPosition() = 0;
        virtual quarn_int64 Read(MutableBytes in_buffer) = 0;
        virtual quarn_int64 Read(void* out_buffer, quarn_int64 in_size);
        virtual void ReadFully(MutableBytes in_buffer);
        virtual void ReadFully(void* out_buffer, quarn_int64 in_size);
        virtual bool ReOpen(FileOpenMode in_openMode) = 0;
        virtual quarn_int64 Seek(quarn_int64 in_offset, quarn_int32 in_direction) = 0;
        virtual void SetErrorMode(quarn_int32 in_errorMode) = 0;
        virtual quarn_int64 Write(ConstBytes in_buffer) = 0;
        virtual quarn_int64 Write(const void* in_buffer, quarn_int64 in_size);
        virtual quarn_int64 Extend(quarn_int64 in_size) = 0;
        virtual void Clear() = 0;
        virtual void Close() = 0;

        bool ThrowsOnError() { return ERRORMODE_THROW == GetErrorMode(); }

        /// The 32-bit count form, widened.
        quarn_int64 Write(const void* in_buffer, quarn_uint32 in_size)
        {
            return Write(in_buffer, static_cast<quarn_int64>(in_size));
        }
    };
}
}
