// Text moved between the application and the task classes.
#include "ODBC/Task/TaskSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Carries text across the boundary between application buffers and the buffers that tasks own.
// Wide input is copied and narrow input is converted to wide, in both cases into storage held by
// the input object, so a task need not read the application's memory later. Results go back
// through HandOverText for wide buffers and WriteNarrow for narrow ones, which turn a plain
// success into success with info when they post a truncation warning. Utf8TextOffer lets code
// further down the same thread find the UTF-8 original of a wide pointer. Lengths are in code
// units of GetCodeUnitSize() bytes unless a flag or name says bytes.
HandleUse<Statement> TaskSupport::FindStatement(Driver* in_driver, SQLHANDLE in_handle)
{
    return in_driver->UseStatement(in_handle);
}

HandleUse<Connection> TaskSupport::FindConnection(Driver* in_driver, SQLHANDLE in_handle)
{
    return in_driver->UseConnection(in_handle);
}

// The count is taken before the terminator is appended, so the returned length never includes it.
quarn_int32 TaskSupport::WideInput::Copy(const SQLWCHAR* in_text, SQLINTEGER in_length)
{
    const quarn_int32 units = CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(in_text, in_length, m_buffer);
    // Terminated, so that even an empty text has storage.
    m_buffer.resize(m_buffer.size() + CInterfaceUtilities::GetCodeUnitSize(), 0);
    return units;
}

SQLWCHAR* TaskSupport::NarrowInput::Convert(const SQLCHAR* in_text, quarn_int64 in_length, bool in_lengthInBytes,
                                            EncodingType in_encoding, quarn_int64& out_length)
{
    // Null stays null and its length passes through untouched, so the wide method sees the same
    // combination the application gave. An empty text differs: the appended terminator gives it a
    // non-null pointer.
    if (nullptr == in_text)
    {
        out_length = in_length;
        return nullptr;
    }
    out_length = NarrowTextAdapters::ConvertInput(in_text, in_length, in_lengthInBytes, in_encoding, m_buffer);
    m_buffer.resize(m_buffer.size() + CInterfaceUtilities::GetCodeUnitSize(), 0);
    // The pointer leads into m_buffer, so it holds only until the next conversion on this object
    // or the object's end.
    return reinterpret_cast<SQLWCHAR*>(m_buffer.data());
}

SQLWCHAR* TaskSupport::NarrowInput::ConvertKeepingUtf8(const SQLCHAR* in_text, quarn_int64 in_length,
                                                       EncodingType in_encoding, quarn_int64& out_length)
{
    // Cleared before the conversion, so a reused object does not report the previous text when the
    // new one is null, is in another encoding or makes Convert throw. m_utf8 may still hold old
    // bytes then; only m_hasUtf8 tells whether they count.
    m_hasUtf8 = false;
    SQLWCHAR* const wide = Convert(in_text, in_length, false, in_encoding, out_length);
    if ((nullptr != wide) && (ENC_UTF8 == in_encoding))
    {
        // Accepted, so in_length is SQL_NTS or a length of 0 or more.
        const size_t bytes = (SQL_NTS == in_length) ? std::strlen(reinterpret_cast<const char*>(in_text))
                                                    : static_cast<size_t>(in_length);
        m_utf8.assign(reinterpret_cast<const char*>(in_text), bytes);
        m_hasUtf8 = true;
    }
    return wide;
}

namespace
{
    // The two pointers form one entry: the wide address is the key and the UTF-8 string its value.
    // Being thread-local, an offer is seen only by calls on the thread that made it.
    thread_local const SQLWCHAR* t_offeredWide = nullptr;
    thread_local const quarn_string* t_offeredUtf8 = nullptr;
}

// Sets both pointers or neither: if one argument is null, the entry is empty, which also hides an
// outer offer while this one lives. Only addresses are kept, so both texts must outlive the offer.
TaskSupport::Utf8TextOffer::Utf8TextOffer(const SQLWCHAR* in_wide, const quarn_string* in_utf8)
    : m_previousWide(t_offeredWide), m_previousUtf8(t_offeredUtf8)
{
    t_offeredWide = (nullptr == in_utf8) ? nullptr : in_wide;
    t_offeredUtf8 = (nullptr == in_wide) ? nullptr : in_utf8;
}

// Puts back the entry saved at construction. Nested offers must therefore end in reverse order and
// on the thread that made them, as scoped locals do.
TaskSupport::Utf8TextOffer::~Utf8TextOffer()
{
    t_offeredWide = m_previousWide;
    t_offeredUtf8 = m_previousUtf8;
}

// Compares addresses, not content: a copy of the same wide text finds nothing and yields null.
const quarn_string* TaskSupport::Utf8TextOffer::For(const SQLWCHAR* in_wide)
{
    return ((nullptr != in_wide) && (in_wide == t_offeredWide)) ? t_offeredUtf8 : nullptr;
}

void TaskSupport::RefuseWhileStatementTasksPending(Connection& in_connection)
{
    if (in_connection.HasStatementWithTask())
    {
        QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
    }
}

SQLSMALLINT TaskSupport::ToSmallLength(quarn_int64 in_length)
{
    return QUARN_NUMERIC_CAST(SQLSMALLINT, in_length);
}

// Copies a finished task's wide text into the application's buffer. in_room is the room available
// now and in_postedRoom the one it is compared with for the warning; both, like the length passed
// on, count bytes or units according to in_roomInBytes.
SQLRETURN TaskSupport::HandOverText(const std::vector<quarn_uint8>& in_text, quarn_int64 in_units, void* out_buffer,
                                    quarn_int64 in_room, quarn_int64 in_postedRoom, bool in_roomInBytes,
                                    DiagManager& io_diagnostics, SQLRETURN in_result)
{
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    // Never past what the task's buffer holds before its terminator.
    const quarn_int64 heldUnits = std::max<quarn_int64>(0, static_cast<quarn_int64>(in_text.size()) / unit - 1);
    // With 2-byte units, a 12-byte buffer holds 6 units, one of them the terminator, so in_units
    // of 9 becomes 5 and a negative count becomes 0. An empty buffer would give -1 held units; the
    // floor of 0 above keeps the upper bound of clamp from falling below its lower one.
    const quarn_int64 units = std::clamp<quarn_int64>(in_units, 0, heldUnits);
    bool truncated = false;
    // The room is capped at the largest 32-bit value before the cast, so a larger room cannot turn
    // negative.
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(
        in_text, static_cast<quarn_int32>(in_roomInBytes ? units * unit : units), out_buffer,
        static_cast<quarn_int32>(std::min<quarn_int64>(in_room, 2147483647)), in_roomInBytes, truncated, true);
    // Truncation alone does not warn; the room must also have shrunk. Five units with a room of 4
    // warn if the posted room was 10, but if it was 4 as well, in_result goes back unchanged.
    if (truncated && (nullptr != out_buffer) && (in_room < in_postedRoom))
    {
        io_diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
        // Only plain success is changed, so an error or another result code survives the warning.
        if (SQL_SUCCESS == in_result)
        {
            return SQL_SUCCESS_WITH_INFO;
        }
    }
    return in_result;
}

// Converts wide output to the application's narrow encoding. out_byteLength receives the full
// converted length without terminator, even when the buffer is null or too short, so the caller
// can learn the size needed.
SQLRETURN TaskSupport::WriteNarrow(const void* in_wide, quarn_int64 in_units, SQLCHAR* out_buffer,
                                   quarn_int64 in_bufferLength, EncodingType in_encoding, DiagManager& io_diagnostics,
                                   SQLRETURN in_result, quarn_int64& out_byteLength)
{
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    // The text ends at its terminator or after the units the method wrote.
    const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_wide);
    quarn_int64 units = 0;
    // A unit ends the text only if all its bytes are zero; in UTF-16 a single zero byte is part of
    // ordinary letters such as A. The bound in_units keeps the scan inside text that has no
    // terminator.
    for (; units < in_units; ++units)
    {
        bool zero = true;
        for (quarn_int64 i = 0; i < unit; ++i)
        {
            zero = zero && (0 == bytes[units * unit + i]);
        }
        if (zero)
        {
            break;
        }
    }
    const quarn_wstring text(in_wide, static_cast<quarn_int32>(units * unit),
                             quarn_wstring::GetDriverManagerEncoding());
    const quarn_string narrow = text.GetAsAnsiString(in_encoding);
    out_byteLength = static_cast<quarn_int64>(narrow.size());
    if (nullptr == out_buffer)
    {
        return in_result;
    }
    // Ten converted bytes into a buffer of 8 copy 7 and put the terminator at index 7. A length of
    // 0 or less writes nothing, yet still reaches the truncation warning below.
    if (in_bufferLength > 0)
    {
        const quarn_int64 copied = std::min(out_byteLength, in_bufferLength - 1);
        std::memcpy(out_buffer, narrow.data(), static_cast<size_t>(copied));
        out_buffer[copied] = 0;
    }
    // The added 1 is the terminator: 8 bytes need a buffer of 9 to pass without a warning.
    if ((out_byteLength + 1) > in_bufferLength)
    {
        io_diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
        if (SQL_SUCCESS == in_result)
        {
            return SQL_SUCCESS_WITH_INFO;
        }
    }
    return in_result;
}

Variant TaskSupport::WideCatalogArgument(const SQLWCHAR* in_text, SQLSMALLINT in_length, bool in_cutAtNul)
{
    if (nullptr == in_text)
    {
        return Variant(quarn_wstring());
    }
    std::vector<quarn_uint8> copy;
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    quarn_int64 units = CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(in_text, in_length, copy);
    // With the flag set, five units A, B, zero, C, D shrink to two; without it all five are kept,
    // including the embedded zero.
    if (in_cutAtNul)
    {
        for (quarn_int64 u = 0; u < units; ++u)
        {
            bool zero = true;
            for (quarn_int64 i = 0; i < unit; ++i)
            {
                zero = zero && (0 == copy[static_cast<size_t>(u * unit + i)]);
            }
            if (zero)
            {
                units = u;
                break;
            }
        }
    }
    // The extra unit gives an empty text a non-null data pointer. It is not part of the length
    // passed below.
    copy.resize(copy.size() + static_cast<size_t>(unit), 0);
    return Variant(quarn_wstring(copy.data(), static_cast<quarn_int32>(units * unit),
                                 quarn_wstring::GetDriverManagerEncoding()));
}

Variant TaskSupport::NarrowCatalogArgument(const SQLCHAR* in_text, SQLSMALLINT in_length, EncodingType in_encoding)
{
    if (nullptr == in_text)
    {
        return Variant(quarn_wstring());
    }
    // Widened from SQLSMALLINT because the strlen result may exceed 32767.
    quarn_int32 length = in_length;
    if (SQL_NTS == in_length)
    {
        length = static_cast<quarn_int32>(std::strlen(reinterpret_cast<const char*>(in_text)));
    }
    else if (in_length < 0)
    {
        // SQL_NTS is the one negative length accepted, and it was handled above.
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    // The way in of every other narrow text, so that a name that is not
    // valid in the encoding is refused as SQL text is, not read with
    // replacement characters.
    std::vector<quarn_uint8> wide;
    const quarn_int64 bytes = NarrowTextAdapters::ConvertInput(in_text, length, true, in_encoding, wide);
    // For an empty name the vector may have no storage and a null data pointer, so this array
    // stands in with a length of 0.
    static const quarn_uint8 empty[2] = {0, 0};
    return Variant(quarn_wstring((0 == bytes) ? empty : wide.data(), static_cast<quarn_int32>(bytes),
                                 quarn_wstring::GetDriverManagerEncoding()));
}

EncodingType TaskSupport::EncodingOf(Statement& in_statement)
{
    return in_statement.GetParentConnection()->GetApplicationEncoding();
}
