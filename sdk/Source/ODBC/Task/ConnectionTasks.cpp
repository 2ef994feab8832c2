// The ANSI bodies of connecting and of setting a connection attribute: narrow
// text in and out in the connection's one application encoding.
#include "ODBC/Task/ConnectionTasks.h"

#include <algorithm>
#include <string>

#include "DSI/Core/IConnection.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ConnectionTasksDetailLocal
{
    /// The converted text and its 16-bit length; a null text keeps the caller's length.
    SQLWCHAR* CtNarrow(TaskSupport::NarrowInput& io_input, const SQLCHAR* in_text, SQLSMALLINT in_length,
                       EncodingType in_encoding, SQLSMALLINT& out_length)
    {
        quarn_int64 length = 0;
        SQLWCHAR* text = io_input.Convert(in_text, in_length, false, in_encoding, length);
        // A length of 32767 still fits SQLSMALLINT and is passed as a count; from 32768 on the
        // text can only go as a terminated one.
        if ((nullptr != text) && (length > 32767))
        {
            // Longer than a 16-bit length counts: the converted text ends
            // with a terminator, so it goes whole as a terminated text,
            // unless a NUL inside it would cut it there.
            const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
            // The width of a code unit is known only at run time, so a NUL is looked for as that
            // many zero bytes. A single zero byte would not do: in UTF-16 an ordinary Latin letter
            // contains one.
            const std::vector<quarn_uint8> zero(static_cast<size_t>(unit), 0);
            const quarn_uint8* bytes = reinterpret_cast<const quarn_uint8*>(text);
            // The length counts code units, so with 2-byte units the unit at index 5 begins at
            // byte 10.
            for (quarn_int64 i = 0; i < length; ++i)
            {
                if (std::equal(zero.begin(), zero.end(), bytes + i * unit))
                {
                    QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"ConnTextTooLong",
                                               {quarn_wstring(std::to_string(length).c_str())}));
                }
            }
            out_length = SQL_NTS;
            return text;
        }
        out_length = (nullptr == text) ? in_length : TaskSupport::ToSmallLength(length);
        return text;
    }
}

using namespace ConnectionTasksDetailLocal;

// Server, user and authentication take the indexes 0, 1 and 2 in every array here, and
// RunAsynchronously reads them back in that order. Each text has a converter and a length of its
// own.
SQLConnectTask<0>::StoredArguments::StoredArguments(const Arguments& in_arguments)
{
    const SQLCHAR* texts[3] = {in_arguments.m_server, in_arguments.m_user, in_arguments.m_authentication};
    const SQLSMALLINT lengths[3] = {in_arguments.m_serverLength, in_arguments.m_userLength,
                                    in_arguments.m_authenticationLength};
    for (int i = 0; i < 3; ++i)
    {
        m_texts[i] = CtNarrow(m_inputs[i], texts[i], lengths[i], in_arguments.m_encoding, m_lengths[i]);
    }
}

SQLRETURN SQLConnectTask<0>::DoSynchronously(Connection& io_connection, Arguments& in_arguments)
{
    // Before the texts are read in an encoding nobody chose.
    Connection::RefuseUnknownApplicationEncoding();
    // The encoding is filled in on a copy, so the caller's arguments stay as they were.
    Arguments arguments = in_arguments;
    arguments.m_encoding = io_connection.GetApplicationEncoding();
    StoredArguments converted(arguments);
    // Both ways of running share one path from here: the texts are converted first, and the
    // connect call sees only wide text.
    return RunAsynchronously(io_connection, converted);
}

SQLRETURN SQLConnectTask<0>::RunAsynchronously(Connection& io_connection, StoredArguments& in_stored)
{
    return io_connection.SQLConnectW(in_stored.m_texts[0], in_stored.m_lengths[0], in_stored.m_texts[1],
                                     in_stored.m_lengths[1], in_stored.m_texts[2], in_stored.m_lengths[2]);
}

// The base class copy keeps the caller's output pointers and lengths for later; only the input
// text is converted now.
ConnectionTasksDetail::NarrowConnectStringStored::NarrowConnectStringStored(
    const ConnectStringArguments<SQLCHAR>& in_arguments)
    : ConnectStringArguments<SQLCHAR>(in_arguments)
{
    m_wideInput = CtNarrow(m_converted, in_arguments.m_input, in_arguments.m_inputLength, in_arguments.m_encoding,
                           m_wideLength);
}

SQLRETURN ConnectionTasksDetail::NarrowConnectStringNow(Connection& io_connection,
                                                        ConnectStringArguments<SQLCHAR>& in_arguments,
                                                        bool in_isBrowse)
{
    Connection::RefuseUnknownApplicationEncoding();
    ConnectStringArguments<SQLCHAR> arguments = in_arguments;
    arguments.m_encoding = io_connection.GetApplicationEncoding();
    NarrowConnectStringStored converted(arguments);
    // The original arguments suffice here, because NarrowConnectString takes the encoding from the
    // connection and uses the arguments only for the outputs, the window and the completion mode.
    return NarrowConnectString(io_connection, in_arguments, converted.m_wideInput, converted.m_wideLength,
                               in_isBrowse);
}

SQLRETURN ConnectionTasksDetail::NarrowConnectString(Connection& io_connection,
                                                     ConnectStringArguments<SQLCHAR>& in_arguments,
                                                     SQLWCHAR* in_input, SQLSMALLINT in_inputLength, bool in_isBrowse)
{
    const EncodingType encoding = io_connection.GetApplicationEncoding();
    SQLWCHAR* inputText = in_input;
    const SQLSMALLINT inputLength = in_inputLength;

    // The wide method writes into a buffer of its own, large enough for any
    // usual connection string, so that the byte length of the whole text in
    // the application encoding is known however small the caller's buffer.
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    // Its room is in characters (code units), as many as a 16-bit length
    // counts, whatever the caller's buffer: a text cut there is told once,
    // by the copy into the caller's buffer.
    const SQLSMALLINT room = 32767;
    // 32767 units need 65534 bytes when a unit has 2 bytes and 131068 when it has 4.
    std::vector<quarn_uint8> output(static_cast<size_t>(room * unit), 0);
    SQLSMALLINT wideLength = 0;
    SQLRETURN rc = SQL_ERROR;
    // Checked before the connection is attempted, so a bad length cannot fail the call after a
    // connection has been opened. Without an output buffer the length is not looked at here.
    if ((nullptr != in_arguments.m_output) && (in_arguments.m_bufferLength < 0))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
    if (in_isBrowse)
    {
        rc = io_connection.SQLBrowseConnectW(inputText, inputLength, reinterpret_cast<SQLWCHAR*>(output.data()), room,
                                             &wideLength);
    }
    else
    {
        rc = io_connection.SQLDriverConnectW(in_arguments.m_window, inputText, inputLength,
                                             reinterpret_cast<SQLWCHAR*>(output.data()), room, &wideLength,
                                             in_arguments.m_completion);
    }
    // When browsing, SQL_NEED_DATA is a normal step: the output text then names the attributes
    // still wanted, so it has to reach the caller just as after a success.
    const bool accepted = SQL_SUCCEEDED(rc) || (in_isBrowse && (SQL_NEED_DATA == rc));
    if (!accepted)
    {
        // After a failure neither the caller's buffer nor its length is written.
        return rc;
    }
    quarn_int64 bytes = 0;
    rc = TaskSupport::WriteNarrow(output.data(), room, in_arguments.m_output, in_arguments.m_bufferLength, encoding,
                                  io_connection.GetDiagManager(), rc, bytes);
    // The length reported is that of the whole text and never falls below the count of wide units:
    // 10 units that become 12 bytes are reported as 12. ToSmallLength brings the value into the
    // 16-bit output.
    if (nullptr != in_arguments.m_outputLength)
    {
        *in_arguments.m_outputLength = TaskSupport::ToSmallLength(std::max<quarn_int64>(bytes, wideLength));
    }
    return rc;
}

// The attribute's type decides what the value pointer means. Only a text that is not null is
// converted; everything else goes on unchanged.
template <>
SQLRETURN SQLSetConnectAttrTask<0>::DoSynchronously(Connection& io_connection, SetConnectAttrArguments& in_arguments)
{
    TaskSupport::RefuseWhileStatementTasksPending(io_connection);
    AttributeType type = ATTR_UINT32;
    // The driver manager's and the SDK's known attributes are looked up first. The DSI connection
    // is asked only about an identifier missing there, and it must claim the identifier before its
    // type is requested.
    if (!ConnectionAttributes::GetConnectionAttributeType(in_arguments.m_attribute, type))
    {
        Quarn::DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
        if (!dsiConnection->IsCustomProperty(in_arguments.m_attribute))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"OdbcErrInvalidAttrIdent",
                                       {quarn_wstring(std::to_string(in_arguments.m_attribute).c_str())}));
        }
        type = dsiConnection->GetCustomPropertyType(in_arguments.m_attribute);
    }
    // An integer attribute carries its number in the pointer itself, so reading it as text would
    // follow an address that is none.
    if ((ATTR_WSTRING != type) || (nullptr == in_arguments.m_value))
    {
        return io_connection.SQLSetConnectAttr(in_arguments.m_attribute, in_arguments.m_value,
                                               in_arguments.m_stringLength);
    }
    TaskSupport::NarrowInput value;
    quarn_int64 bytes = 0;
    // Here the length is wanted in bytes, as SQLSetConnectAttr counts its strings, whereas
    // CtNarrow works with code units.
    SQLWCHAR* text = value.Convert(static_cast<const SQLCHAR*>(in_arguments.m_value), in_arguments.m_stringLength,
                                   true, io_connection.GetApplicationEncoding(), bytes);
    return io_connection.SQLSetConnectAttr(in_arguments.m_attribute, text, static_cast<SQLINTEGER>(bytes));
}
