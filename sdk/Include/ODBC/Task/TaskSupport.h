// What the task classes share: the plain task whose posted run reads and
// writes the application's own storage, wide input text copied so that it
// outlives the posting call, wide output text a posted task keeps until a
// later call collects it, and narrow text turned into wide text (or back) in
// the one application encoding of the handle.
#pragma once

#include <type_traits>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/Driver/HandleUse.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;
    class DiagManager;
    class Driver;
    class Statement;

    namespace TaskSupport
    {
        HandleUse<Statement> FindStatement(Driver* in_driver, SQLHANDLE in_handle);
        HandleUse<Connection> FindConnection(Driver* in_driver, SQLHANDLE in_handle);

        /// A wide input the task owns: the copy, terminated; null stays null.
        struct WideInput
        {
            /// Replaces io_text and io_length (code units) by the copy.
            template <typename TLength>
            void Take(SQLWCHAR*& io_text, TLength& io_length)
            {
                if (nullptr != io_text)
                {
                    io_length = static_cast<TLength>(Copy(io_text, static_cast<SQLINTEGER>(io_length)));
                    io_text = reinterpret_cast<SQLWCHAR*>(m_buffer.data());
                }
            }
            quarn_int32 Copy(const SQLWCHAR* in_text, SQLINTEGER in_length);
            std::vector<quarn_uint8> m_buffer;
        };

        /// Narrow application text as a terminated wide buffer in the driver
        /// manager's encoding, read in the handle's application encoding.
        struct NarrowInput
        {
            /// The converted text (null for null) and its length in code units (or bytes when asked).
            SQLWCHAR* Convert(const SQLCHAR* in_text, quarn_int64 in_length, bool in_lengthInBytes,
                              Support::EncodingType in_encoding, quarn_int64& out_length);
            /// Convert, keeping the application's bytes as well when they are
            /// UTF-8 (and so, once accepted, well formed): a statement text
            /// the parser then reads as it came.
            SQLWCHAR* ConvertKeepingUtf8(const SQLCHAR* in_text, quarn_int64 in_length,
                                         Support::EncodingType in_encoding, quarn_int64& out_length);
            /// The kept UTF-8, or null.
            const Support::quarn_string* GetUtf8() const { return m_hasUtf8 ? &m_utf8 : nullptr; }
            std::vector<quarn_uint8> m_buffer;
            Support::quarn_string m_utf8;
            bool m_hasUtf8 = false;
        };

        /// The UTF-8 a wide statement text was made of, offered to the
        /// statement layer on this thread while the call that made it runs:
        /// For hands it out for that wide text only (the buffer the call
        /// passes on), so nothing offered reaches another text.
        class Utf8TextOffer
        {
        public:
            Utf8TextOffer(const SQLWCHAR* in_wide, const Support::quarn_string* in_utf8);
            ~Utf8TextOffer();
            Utf8TextOffer(const Utf8TextOffer&) = delete;
            Utf8TextOffer& operator=(const Utf8TextOffer&) = delete;

            /// The UTF-8 offered for this wide text, or null.
            static const Support::quarn_string* For(const SQLWCHAR* in_wide);

        private:
            const SQLWCHAR* m_previousWide;
            const Support::quarn_string* m_previousUtf8;
        };

        /// HY010 while a statement of the connection has an asynchronous task
        /// installed: checked before the connection's lock, which a running
        /// task holds for the whole of its execution.
        void RefuseWhileStatementTasksPending(Connection& in_connection);

        /// A 16-bit length, refused with "NumberCastError" when it does not fit.
        SQLSMALLINT ToSmallLength(quarn_int64 in_length);

        /// Copies a wide text a task kept (in_units code units) into the
        /// collecting call's buffer, terminated and cut to fit (in_room in
        /// code units, or bytes when asked).  A cut that the posting call's
        /// larger buffer did not make is a 01004 warning on the diagnostics.
        SQLRETURN HandOverText(const std::vector<quarn_uint8>& in_text, quarn_int64 in_units, void* out_buffer,
                               quarn_int64 in_room, quarn_int64 in_postedRoom, bool in_roomInBytes,
                               DiagManager& io_diagnostics, SQLRETURN in_result);

        /// Writes a wide text (up to its terminator, at most in_units code
        /// units) into the application's narrow buffer in the encoding: at
        /// most in_bufferLength - 1 bytes and a terminator.  Gives the byte
        /// length of the whole converted text; a cut posts 01004 on the
        /// diagnostics and turns SQL_SUCCESS into SQL_SUCCESS_WITH_INFO.
        SQLRETURN WriteNarrow(const void* in_wide, quarn_int64 in_units, SQLCHAR* out_buffer,
                              quarn_int64 in_bufferLength, Support::EncodingType in_encoding,
                              DiagManager& io_diagnostics, SQLRETURN in_result, quarn_int64& out_byteLength);

        /// A catalog argument from wide text: null stays a null text, SQL_NTS
        /// ends at the terminator, other negative lengths are HY090.
        Support::Variant WideCatalogArgument(const SQLWCHAR* in_text, SQLSMALLINT in_length, bool in_cutAtNul);

        /// The same from narrow text in the connection's application encoding.
        Support::Variant NarrowCatalogArgument(const SQLCHAR* in_text, SQLSMALLINT in_length,
                                               Support::EncodingType in_encoding);

        /// The statement's connection's application encoding.
        Support::EncodingType EncodingOf(Statement& in_statement);
    }

    /// A task class whose posted run works on a copy of the argument record
    /// and the application's own storage, and hands nothing over.
    template <typename TDerived, typename THandleType, typename TArguments>
    struct PlainTask
    {
        typedef THandleType THandle;
        typedef TArguments Arguments;

        struct StoredArguments : TArguments
        {
            explicit StoredArguments(const TArguments& in_arguments) : TArguments(in_arguments) {}
        };

        static HandleUse<THandle> Find(Driver* in_driver, SQLHANDLE in_handle);

        static SQLRETURN RunAsynchronously(THandle& io_handle, StoredArguments& io_stored)
        {
            return TDerived::DoSynchronously(io_handle, io_stored);
        }

        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    template <typename TDerived, typename THandleType, typename TArguments>
    HandleUse<THandleType> PlainTask<TDerived, THandleType, TArguments>::Find(Driver* in_driver, SQLHANDLE in_handle)
    {
        if constexpr (std::is_same_v<THandleType, Statement>)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }
        else
        {
            return TaskSupport::FindConnection(in_driver, in_handle);
        }
    }

    struct NoArguments
    {
    };
}
}
