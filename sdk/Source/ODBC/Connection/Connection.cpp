// The connection object: its construction, the frame every call runs in,
// the follow-up of a connect, and its own information values.
#include "ODBC/Connection/Connection.h"

#include "ODBC/Descriptor/AppDescriptor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <stdexcept>

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IEnvironment.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/InfoTypes.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "ODBC/Task/TaskSupport.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace
{
    // A wide connection string whose text cannot be converted (an unpaired
    // surrogate, a UTF-32 unit of the surrogate range) is refused naming the
    // unit's offset, as a parameter's text is, instead of reaching a
    // password, a keyspace or a path as U+FFFD.
    void RefuseUnconvertibleText(const SQLWCHAR* in_text, SQLSMALLINT in_length)
    {
        // A null pointer or a negative length other than SQL_NTS is passed over in silence,
        // because this check judges the text alone. The same arguments go on to the state's own
        // call, and a length of 0 simply gives the loop below nothing to look at.
        if ((nullptr == in_text) || ((in_length < 0) && (SQL_NTS != in_length)))
        {
            return;
        }
        // The width of a unit is asked for at run time and not taken from SQLWCHAR. It decides the
        // stride, so all offsets below count units and not bytes; anything other than 2 is read as
        // 4 bytes.
        const size_t unit = static_cast<size_t>(CInterfaceUtilities::GetCodeUnitSize());
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in_text);
        // Units are copied out with memcpy, so the application's buffer needs no particular
        // alignment. The 2-byte case goes through a 16-bit variable, which gives the same value on
        // either byte order; copying two bytes straight into the 32-bit value would not.
        const auto at = [&](quarn_int64 i) {
            quarn_uint32 value = 0;
            if (2 == unit)
            {
                quarn_uint16 half = 0;
                std::memcpy(&half, bytes + i * 2, 2);
                value = half;
            }
            else
            {
                std::memcpy(&value, bytes + i * 4, 4);
            }
            return value;
        };
        // Widened to 64 bits, since the scan for the terminator can run past the 32767 that a
        // SQLSMALLINT holds.
        quarn_int64 length = in_length;
        if (SQL_NTS == in_length)
        {
            length = 0;
            // With SQL_NTS the text must end in a zero unit of the full width; nothing else bounds
            // this loop.
            while (0 != at(length))
            {
                ++length;
            }
        }
        for (quarn_int64 i = 0; i < length; ++i)
        {
            const quarn_uint32 value = at(i);
            if ((value < 0xD800) || (value > 0xDFFF))
            {
                continue;
            }
            // In 2-byte units a high half directly followed by a low half is one character, and
            // both are stepped over. For 0x0041 0xD83D 0xDE00 the pair at offsets 1 and 2 passes;
            // for 0x0041 0xD83D alone, i + 1 equals the length and offset 1 is refused. A low half
            // met first fails the 0xDBFF test and is refused too, and in 4-byte units any value of
            // the range is refused, paired or not.
            if ((2 == unit) && (value <= 0xDBFF) && (i + 1 < length) && (at(i + 1) >= 0xDC00) && (at(i + 1) <= 0xDFFF))
            {
                ++i;
                continue;
            }
            QUARN_THROW(ErrorException(DIAG_INVALID_CHAR_VAL_FOR_CAST, ODBC_ERROR, u"ConnTextNotWellFormed",
                                       {quarn_wstring(std::to_string(i).c_str())}));
        }
    }
}

namespace ConnectionDetail
{
    // Shared and const, so that a value handed out by GetInfoValue stays readable after its entry
    // in m_infoValues has been replaced, as AfterConnect does with the data source name.
    typedef std::shared_ptr<const AttributeData> ConnValue;

    ConnValue ConnWString(const char16_t* in_text)
    {
        return ConnValue(AttributeData::MakeNewWStringAttributeData(quarn_wstring(in_text)));
    }

    // A configured name as the message shows it: printable ASCII as it is,
    // any other byte as \xNN, and at most about 64 characters of it, counted
    // as shown so that the message keeps its room in a client's diagnostic
    // buffer whatever bytes the value holds.
    quarn_wstring ShownEncodingName(const std::string& in_name)
    {
        static const char s_hex[] = "0123456789ABCDEF";
        const size_t MAX_SHOWN = 64;
        std::string shown;
        size_t i = 0;
        // The limit is tested before each byte and not after it, so the last escape may overrun
        // it: with 63 characters shown, one more escaped byte makes 67, and the dots make 70.
        for (; (i < in_name.size()) && (shown.size() < MAX_SHOWN); ++i)
        {
            // Made unsigned first: where char is signed, a byte such as 0xE9 would be negative and
            // index s_hex outside its bounds. As unsigned it gives 14 and 9, shown as \xE9.
            const unsigned char byte = static_cast<unsigned char>(in_name[i]);
            if ((byte >= 0x20) && (byte < 0x7F))
            {
                shown += static_cast<char>(byte);
            }
            else
            {
                shown += "\\x";
                shown += s_hex[byte >> 4];
                shown += s_hex[byte & 0x0F];
            }
        }
        // Bytes are left over only when the limit ended the loop, so a name that fits is shown
        // without dots.
        if (i < in_name.size())
        {
            shown += "...";
        }
        return quarn_wstring(shown.c_str());
    }

    // Brings the integer attribute types to one signed 64-bit type, so that callers need not know
    // which width a data store chose for a property. A value of another type, text for instance,
    // gives in_default instead of an error.
    quarn_int64 ConnAsInteger(const AttributeData& in_value, quarn_int64 in_default)
    {
        switch (in_value.GetAttributeType())
        {
            case ATTR_INT16:
                return in_value.GetInt16Value();
            case ATTR_UINT16:
                return in_value.GetUInt16Value();
            case ATTR_INT32:
                return in_value.GetInt32Value();
            case ATTR_UINT32:
                return in_value.GetUInt32Value();
            case ATTR_INT_NATIVE:
                return in_value.GetIntNativeValue();
            case ATTR_UINT_NATIVE:
                return static_cast<quarn_int64>(in_value.GetUIntNativeValue());
            default:
                return in_default;
        }
    }

    /// Information types answered by a data store driver property.
    bool ConnDriverPropertyFor(SQLUSMALLINT in_infoType, quarn_int32& out_key)
    {
        // On false out_key is left as it was; GetInfoValue then offers the same variable to the
        // next lookup.
        switch (in_infoType)
        {
            case SQL_ACTIVE_ENVIRONMENTS: out_key = Quarn::DSI::DSI_DRIVER_ACTIVE_ENVIRONMENTS; return true;
            case SQL_ASYNC_DBC_FUNCTIONS: out_key = Quarn::DSI::DSI_DRIVER_ASYNC_DBC_FUNCTIONS; return true;
            case SQL_ASYNC_MODE: out_key = Quarn::DSI::DSI_DRIVER_ASYNC_MODE; return true;
            case SQL_DRIVER_ODBC_VER: out_key = Quarn::DSI::DSI_DRIVER_DRIVER_ODBC_VER; return true;
            case SQL_FILE_USAGE: out_key = Quarn::DSI::DSI_DRIVER_FILE_USAGE; return true;
            case SQL_ODBC_INTERFACE_CONFORMANCE: out_key = Quarn::DSI::DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE; return true;
            case SQL_STANDARD_CLI_CONFORMANCE: out_key = Quarn::DSI::DSI_DRIVER_STANDARD_CLI_CONFORMANCE; return true;
            case SQL_XOPEN_CLI_YEAR: out_key = Quarn::DSI::DSI_DRIVER_XOPEN_CLI_YEAR; return true;
            default: return false;
        }
    }

    /// The narrow form of a value for a log line.
    quarn_string ConnNarrow(const quarn_wstring& in_text)
    {
        quarn_string narrow;
        return in_text.GetAsAnsiString(narrow);
    }
}

using namespace ConnectionDetail;

// Each of m_messageSource and m_diagManager is built from the member named before it, so the class
// must declare m_dsiConnection, m_messageSource and m_diagManager in this order. The initializers
// read the member m_dsiConnection, because the parameter has been moved from by then.
Connection::Connection(Environment& in_environment, AutoPtr<DSI::IConnection> in_dsiConnection)
    : m_environment(in_environment),
      m_transactionManager(*this),
      m_stateManager(m_transactionManager),
      m_dsiConnection(std::move(in_dsiConnection)),
      m_messageSource(m_dsiConnection->GetMessageSource()),
      m_diagManager(m_messageSource.Get()),
      m_applicationEncoding(quarn_wstring::GetAppCharEncoding())
{
    // Made in the body, once the initializers have run, because it is handed a reference to this
    // connection.
    m_attributes = MakeAutoPtr<ConnectionAttributes>(*this);
    m_diagManager.SetODBCVersion(in_environment.GetDiagManager().GetODBCVersion());

    // These are the answers of last resort: GetInfoValue reaches this map only for an information
    // type that no driver, environment or connection property claims. An entry added here for a
    // claimed type would not be seen.
    m_infoValues[SQL_NEED_LONG_DATA_LEN] = ConnWString(u"N");
    m_infoValues[SQL_SCROLL_OPTIONS] = ConnValue(AttributeData::MakeNewUInt32AttributeData(1));
    m_infoValues[SQL_FETCH_DIRECTION] = ConnValue(AttributeData::MakeNewInt32AttributeData(1));
    m_infoValues[SQL_LOCK_TYPES] = ConnValue(AttributeData::MakeNewInt32AttributeData(2));
    m_infoValues[SQL_ODBC_API_CONFORMANCE] = ConnValue(AttributeData::MakeNewInt16AttributeData(2));
    m_infoValues[SQL_POS_OPERATIONS] = ConnValue(AttributeData::MakeNewInt32AttributeData(0));
    m_infoValues[SQL_POSITIONED_STATEMENTS] = ConnValue(AttributeData::MakeNewInt32AttributeData(0));
    m_infoValues[SQL_SCROLL_CONCURRENCY] = ConnValue(AttributeData::MakeNewInt32AttributeData(1));
    m_infoValues[SQL_STATIC_SENSITIVITY] = ConnValue(AttributeData::MakeNewInt32AttributeData(3));
    m_infoValues[SQL_ODBC_SAG_CLI_CONFORMANCE] = ConnValue(AttributeData::MakeNewInt16AttributeData(0));
    // SQLGetData reads any column in any order, bound or not, unless the
    // data store restricts it. It never reads a row of a block: that needs
    // SQLSetPos to choose the row, and the cursor has no positioning, so
    // SQL_GD_BLOCK is not claimed.
    m_infoValues[SQL_GETDATA_EXTENSIONS] = ConnValue(AttributeData::MakeNewUInt32AttributeData(
        (1 == GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_ODBC_LAYER_OPTION, 0))
            ? static_cast<quarn_uint32>(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND)
            : 0));

    m_dsiConnection->RegisterConnectionAttributes(&m_transactionManager);
}

Connection::~Connection()
{
    // A task still running on a worker uses this connection.
    WaitUntilIdle();
    // An exception that leaves a destructor ends the process, so whatever the teardown throws is
    // logged and dropped here.
    try
    {
        std::vector<AutoPtr<Statement>> statements;
        {
            // The list is emptied under the lock but the statements are destroyed after it is
            // released, so their teardown does not run inside m_statementLock. Statements go
            // before descriptors, so no statement is left using a descriptor when that is freed.
            CriticalSectionLock lock(m_statementLock);
            statements.swap(m_statements);
        }
        statements.clear();
        FreeAllDescriptors();
        // A browse that stopped halfway, waiting for more input, also has something to close in
        // the data store, although the connection does not count as connected.
        if (m_stateManager.IsConnected() || m_stateManager.IsBrowseConnectNeedData())
        {
            m_dsiConnection->Disconnect();
        }
    }
    catch (...)
    {
        QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "Connection", "~Connection", "Exception thrown during %s",
                        "connection teardown");
    }
    // Outside the try block, so that the listener is taken off even when the teardown above threw,
    // and while the members of this connection still exist.
    m_dsiConnection->RegisterWarningListener(nullptr);
}

ILogger* Connection::GetLog()
{
    return m_dsiConnection->GetLog();
}

void Connection::RaiseStartEvent(EventHandlerHelper& io_events)
{
    io_events.StartConnectionFunction(m_dsiConnection.Get());
}

void Connection::Unregister()
{
    // There is nothing to take off when the connection holds the invalid handle or when the driver
    // object is already gone; GetInstanceUnlocked is called only after HasInstance has said yes.
    if (GetHandle() != reinterpret_cast<SQLHANDLE>(static_cast<SQLLEN>(SQL_INVALID_HANDLE)) && Driver::HasInstance())
    {
        Driver::GetInstanceUnlocked()->UnregisterConnection(GetHandle());
    }
}

// Gives a snapshot of bare pointers. The lock covers the copying alone, so the caller must itself
// make sure that no statement is freed while it uses them; DisconnectRetired can do so because the
// handles were retired first.
std::vector<Statement*> Connection::GetStatements()
{
    CriticalSectionLock lock(m_statementLock);
    std::vector<Statement*> statements;
    for (const auto& statement : m_statements)
    {
        statements.push_back(statement.Get());
    }
    return statements;
}

bool Connection::HasStatements()
{
    // The answer holds for the moment of the lock; another thread may add or remove a statement
    // right after it.
    CriticalSectionLock lock(m_statementLock);
    return !m_statements.empty();
}

void Connection::AddStatement(AutoPtr<Statement> in_statement)
{
    {
        // The test of m_handlesRetired and the insertion share one lock with RetireHandles. Were
        // they apart, a statement could join the list after a disconnect had gathered the handles
        // to retire.
        CriticalSectionLock lock(m_statementLock);
        if (m_handlesRetired)
        {
            // A disconnect on another thread took the connection's statements away.
            QUARN_THROW(ErrorException(DIAG_CONN_NOT_OPEN, ODBC_ERROR, u"NoEstConn"));
        }
        m_statements.push_back(std::move(in_statement));
        // Counted with the list, so that a disconnect that frees the list counts off only what it counted.
        m_stateManager.NotifyStatementAllocated();
    }
}

// Takes a statement off the list, corrects the state's counts and then destroys it. False means
// that the handle is not on this connection's list, for instance because FreeAllStatements on
// another thread took it first; in that case nothing is counted, so no statement is counted off
// twice.
bool Connection::RemoveStatement(SQLHANDLE in_handle)
{
    AutoPtr<Statement> statement;
    {
        CriticalSectionLock lock(m_statementLock);
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
        {
            if ((*it)->GetHandle() == in_handle)
            {
                statement = std::move(*it);
                m_statements.erase(it);
                break;
            }
        }
        if (!statement)
        {
            return false;
        }
        // Counted off with the list: a disconnect on another thread that no
        // longer finds the statement must not find its cursor open either
        // (it would read a transaction in progress).
        if (statement->HasOpenCursor())
        {
            // The cursor is counted off before its statement, the same order as in
            // FreeAllStatements.
            m_stateManager.NotifyCursorClosed(1);
        }
        m_stateManager.NotifyStatementFreed(1);
    }
    // Destroyed only now, with m_statementLock released, so that other threads can use the list
    // during the statement's teardown.
    statement.Reset();
    return true;
}

void Connection::AddDescriptor(AutoPtr<ExplicitAppDescriptor> in_descriptor)
{
    // Follows the same rule as AddStatement, but descriptors are not reported to m_stateManager:
    // they do not take part in its counts.
    CriticalSectionLock lock(m_statementLock);
    if (m_handlesRetired)
    {
        QUARN_THROW(ErrorException(DIAG_CONN_NOT_OPEN, ODBC_ERROR, u"NoEstConn"));
    }
    m_descriptors.push_back(std::move(in_descriptor));
}

bool Connection::RemoveDescriptor(SQLHANDLE in_handle)
{
    AutoPtr<ExplicitAppDescriptor> descriptor;
    {
        // Under the lock the descriptor only changes owner, from the list to the local pointer.
        // Unregistering and freeing it follow without the lock.
        CriticalSectionLock lock(m_statementLock);
        for (auto it = m_descriptors.begin(); it != m_descriptors.end(); ++it)
        {
            if ((*it)->GetHandle() == in_handle)
            {
                descriptor = std::move(*it);
                m_descriptors.erase(it);
                break;
            }
        }
    }
    // Tested before the driver is called, so a handle that belongs to another connection is not
    // unregistered by mistake.
    if (!descriptor)
    {
        return false;
    }
    // The descriptor tells the statements that use it before it goes.
    if (Driver::HasInstance())
    {
        Driver::GetInstanceUnlocked()->UnregisterAppDescriptor(in_handle);
    }
    descriptor.Reset();
    return true;
}

// Tells by the null result whether a handle is one of this connection's explicit descriptors. The
// pointer is returned without the lock, so it is good only as long as the caller keeps the
// descriptor from being removed.
ExplicitAppDescriptor* Connection::FindDescriptor(SQLHANDLE in_handle)
{
    CriticalSectionLock lock(m_statementLock);
    for (const auto& descriptor : m_descriptors)
    {
        if (descriptor->GetHandle() == in_handle)
        {
            return descriptor.Get();
        }
    }
    return nullptr;
}

void Connection::FreeAllDescriptors()
{
    std::vector<AutoPtr<ExplicitAppDescriptor>> descriptors;
    {
        CriticalSectionLock lock(m_statementLock);
        // After the swap the list is empty, so a second call, or a RemoveDescriptor running beside
        // this one, finds nothing left to free.
        descriptors.swap(m_descriptors);
    }
    // All handles are unregistered first and the objects freed afterwards, so the driver does not
    // hold a handle whose descriptor is already gone.
    for (const auto& descriptor : descriptors)
    {
        if (Driver::HasInstance())
        {
            Driver::GetInstanceUnlocked()->UnregisterAppDescriptor(descriptor->GetHandle());
        }
    }
    descriptors.clear();
}

void Connection::FreeAllStatements()
{
    std::vector<AutoPtr<Statement>> statements;
    {
        CriticalSectionLock lock(m_statementLock);
        statements.swap(m_statements);
    }
    // Open cursors are counted while the statements still exist, and the state is told once they
    // are gone. With three statements of which one has an open cursor, it hears of 1 cursor closed
    // and then of 3 statements freed; with an empty list it hears nothing.
    quarn_uint32 openCursors = 0;
    for (const auto& statement : statements)
    {
        openCursors += statement->HasOpenCursor() ? 1 : 0;
    }
    const quarn_uint32 count = static_cast<quarn_uint32>(statements.size());
    statements.clear();
    if (0 != openCursors)
    {
        m_stateManager.NotifyCursorClosed(openCursors);
    }
    if (0 != count)
    {
        m_stateManager.NotifyStatementFreed(count);
    }
}

bool Connection::HasStatementWithTask()
{
    // The lock is kept for the whole walk, so a statement cannot be removed while it is being
    // asked.
    CriticalSectionLock lock(m_statementLock);
    for (const auto& statement : m_statements)
    {
        if (statement->HasInstalledTask())
        {
            return true;
        }
    }
    return false;
}

// Gathers the objects that are retired or reinstated together: the connection itself if asked for,
// what each statement adds for itself, and the explicit descriptors. It takes no lock, so the
// caller must hold m_statementLock, as RetireHandles and ReinstateHandles do.
std::vector<ObjectWithHandle*> Connection::GetHandleObjects(bool in_withSelf)
{
    std::vector<ObjectWithHandle*> objects;
    if (in_withSelf)
    {
        objects.push_back(this);
    }
    for (const auto& statement : m_statements)
    {
        statement->AddHandleObjects(objects);
    }
    for (const auto& descriptor : m_descriptors)
    {
        objects.push_back(descriptor.Get());
    }
    return objects;
}

// Withdraws the handles in one step or not at all: on false m_handlesRetired is unchanged and the
// connection goes on as before. The list lock is held across the driver's call, so the handles
// gathered are exactly the ones on the list when they are retired. After true, AddStatement and
// AddDescriptor refuse until ReinstateHandles or the next successful connect.
bool Connection::RetireHandles(bool in_withSelf, bool* out_long)
{
    CriticalSectionLock lock(m_statementLock);
    if (!Driver::GetInstanceUnlocked()->RetireIfIdle(GetHandleObjects(in_withSelf), in_withSelf ? this : nullptr, {},
                                                     out_long))
    {
        return false;
    }
    m_handlesRetired = true;
    return true;
}

bool Connection::RetireDescriptor(AppDescriptor& in_descriptor, bool* out_long)
{
    // Under the list's lock, so that the statements stay while their calls are counted.
    CriticalSectionLock lock(m_statementLock);
    std::vector<ObjectWithHandle*> users;
    for (const auto& statement : m_statements)
    {
        // A statement that uses the descriptor for both its parameters and its rows is still
        // listed once. Only the descriptor is retired; the statements are passed along as its
        // users.
        if ((statement->GetAPD() == &in_descriptor) || (statement->GetARD() == &in_descriptor))
        {
            users.push_back(statement.Get());
        }
    }
    return Driver::GetInstanceUnlocked()->RetireIfIdle({&in_descriptor}, &in_descriptor, users, out_long);
}

// The way back from RetireHandles when a disconnect fails. The handles are gathered again from the
// lists, which cannot have grown in between because m_handlesRetired kept new ones out; it is
// cleared under the same lock, once the handles are back. Pass the same in_withSelf as for the
// retirement.
void Connection::ReinstateHandles(bool in_withSelf)
{
    CriticalSectionLock lock(m_statementLock);
    Driver::GetInstanceUnlocked()->Reinstate(GetHandleObjects(in_withSelf));
    m_handlesRetired = false;
}

void Connection::SetCursorNameForStatement(const quarn_wstring& in_name, Statement& io_statement)
{
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "Connection", "SetCursorNameForStatement");
    const std::shared_ptr<const AttributeData> maximum = GetInfoValue(SQL_MAX_CURSOR_NAME_LEN);
    // A missing value or a maximum of 0 means no limit. A name of exactly the maximum length is
    // accepted: with a maximum of 18, 18 characters pass and 19 are refused.
    if (maximum && (0 != maximum->GetUInt16Value()) && (maximum->GetUInt16Value() < in_name.GetLength()))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_CURSOR_NAME, ODBC_ERROR, u"CursorNameTooLong"));
    }
    // The search for the name and the setting of it share one lock, so two threads cannot give the
    // same name to two statements. The statement itself is left out of the search, which lets it
    // be given its present name again.
    CriticalSectionLock lock(m_statementLock);
    for (const auto& statement : m_statements)
    {
        if ((statement.Get() != &io_statement) && (statement->GetCursorName() == in_name))
        {
            QUARN_THROW(ErrorException(DIAG_DUPLICATE_CURSOR_NAME, ODBC_ERROR, u"DuplicateCursorName"));
        }
    }
    io_statement.SetCursorName(in_name);
}

// Falls back to in_default in three cases: the driver has no such property, reading it throws an
// ErrorException, or its value is not an integer. The constructor already calls this, so it may
// use no more than m_dsiConnection.
quarn_int64 Connection::GetDriverPropertyValue(quarn_int32 in_key, quarn_int64 in_default)
{
    try
    {
        DSI::IEnvironment* environment = m_dsiConnection->GetParentEnvironment();
        const AttributeData* value = environment->GetParentDriver()->GetProperty(in_key);
        return (nullptr == value) ? in_default : ConnAsInteger(*value, in_default);
    }
    catch (const ErrorException&)
    {
        return in_default;
    }
}

quarn_int64 Connection::GetInfoIntegerValue(SQLUSMALLINT in_infoType, quarn_int64 in_default)
{
    const ConnValue value = GetInfoValue(in_infoType);
    // A type without an answer and one answered with text both give in_default, so a caller that
    // must tell them apart needs GetInfoValue.
    return value ? ConnAsInteger(*value, in_default) : in_default;
}

bool Connection::SupportsMultipleActiveTransactions()
{
    const ConnValue value = GetInfoValue(SQL_MULTIPLE_ACTIVE_TXN);
    // Only the wide string "Y" counts as support; no answer, another type or another text all read
    // as no.
    return value && (ATTR_WSTRING == value->GetAttributeType()) && (quarn_wstring(u"Y") == value->GetWStringValue());
}

bool Connection::IsTransactionCapable()
{
    // 0 is the value of SQL_TC_NONE, and it is also the default here, so a data store that gives
    // no answer is taken to have no transactions.
    return 0 != GetInfoIntegerValue(SQL_TXN_CAPABLE, 0);
}

// Asks the possible sources in a fixed order: driver property, environment property, connection
// property, and last the connection's own map. The first source that claims the type decides, even
// when it has no value, so a failed property read does not fall through to the map. Null means
// that there is no answer, and callers must test for it.
ConnValue Connection::GetInfoValue(SQLUSMALLINT in_infoType)
{
    quarn_int32 key = 0;
    if (ConnDriverPropertyFor(in_infoType, key))
    {
        try
        {
            const AttributeData* value = m_dsiConnection->GetParentEnvironment()->GetParentDriver()->GetProperty(key);
            // The property comes as a bare pointer to an object the driver keeps, so the caller is
            // given a copy of its own that does not depend on the driver's.
            return value ? ConnValue(value->Clone()) : nullptr;
        }
        catch (const ErrorException&)
        {
            return nullptr;
        }
    }
    if (SQL_MAX_DRIVER_CONNECTIONS == in_infoType)
    {
        try
        {
            const AttributeData* value = m_dsiConnection->GetParentEnvironment()->GetProperty(Quarn::DSI::DSI_ENV_MAX_DRIVER_CONNECTIONS);
            return value ? ConnValue(value->Clone()) : nullptr;
        }
        catch (const ErrorException&)
        {
            return nullptr;
        }
    }
    if (DSI::DSIConnProperties::GetKeyForInfoType(in_infoType, key))
    {
        try
        {
            return m_dsiConnection->GetProperty(key);
        }
        catch (const ErrorException&)
        {
            return nullptr;
        }
    }
    // Needed for the map alone, since AfterConnect rewrites an entry in it. The shared pointer is
    // copied before the lock is released.
    CriticalSectionLock lock(m_infoLock);
    const auto found = m_infoValues.find(in_infoType);
    return m_infoValues.end() == found ? nullptr : found->second;
}

// Takes the connection lock if asked to, marks the connection busy or idle, clears the old
// diagnostic records if the call owns them, runs the operation on the current state and turns
// exceptions into return codes. Operations may therefore throw freely. With in_offerLock the lock
// is taken through an offer that can release it before the frame ends; in_offerLock has no effect
// unless in_lock is set.
template <typename TOperation>
SQLRETURN Connection::RunFrame(const char* in_name, bool in_cancelable, bool in_lock, TOperation in_operation,
                               bool in_ownRecords, bool in_offerLock)
{
    // Declared ahead of cancelLock and so released after it. Taking goes the same way round,
    // connection lock first and cancel lock second; the reverse order anywhere would invite a
    // deadlock.
    AutoPtr<CriticalSectionLock> connectionLock;
    std::optional<DSI::ConnectionLockOffer> offer;
    if (in_lock && in_offerLock)
    {
        // What is left once the lock is let go is the statement's own wait,
        // which the statement's cancel reaches: the connection is no longer
        // busy, and another frame may take it meanwhile.
        offer.emplace(m_connectionLock, [this, in_cancelable]() {
            if (in_cancelable)
            {
                CriticalSectionLock lock(m_cancelLock);
                m_busy = false;
            }
        });
    }
    else if (in_lock)
    {
        connectionLock = MakeAutoPtr<CriticalSectionLock>(m_connectionLock);
    }
    AutoPtr<CriticalSectionLock> cancelLock;
    // A cancelable frame holds m_cancelLock just long enough to set the mark, so another thread
    // can see m_busy as true while the call runs. Any other frame keeps m_cancelLock to its end,
    // so IsOperationInProgress on another thread waits for it and then finds the connection idle.
    if (in_cancelable)
    {
        CriticalSectionLock lock(m_cancelLock);
        m_busy = true;
    }
    else
    {
        cancelLock = MakeAutoPtr<CriticalSectionLock>(m_cancelLock);
        m_busy = false;
    }
    // Declared after the lock and the offer, so its destructor runs before theirs. The mark is
    // thus cleared while the connection lock is still held; were the lock released first, the next
    // frame could set m_busy and have it wiped by this one.
    struct BusyReset
    {
        Connection& m_connection;
        bool m_cancelable;
        const std::optional<DSI::ConnectionLockOffer>& m_offer;
        ~BusyReset()
        {
            // A frame that let its lock go marked the connection idle then;
            // the mark is another frame's now.
            if (m_cancelable && (!m_offer || m_offer->IsHeld()))
            {
                CriticalSectionLock lock(m_connection.m_cancelLock);
                m_connection.m_busy = false;
            }
        }
    } busyReset{*this, in_cancelable, offer};

    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "Connection", in_name);
    if (in_ownRecords)
    {
        // Done before the operation, so that the records found after the call are those of this
        // call. Frames run for a statement pass false and leave the connection's records standing.
        m_diagManager.Clear();
    }
    try
    {
        // The state is looked up only here, with the lock taken where one was asked for, because a
        // call that held the lock before may have changed it.
        const SQLRETURN rc = in_operation(m_stateManager.GetCurrentState());
        // Only a plain SQL_SUCCESS is raised to SQL_SUCCESS_WITH_INFO by a warning; codes such as
        // SQL_NEED_DATA or SQL_NO_DATA mean something of their own and go back as they are.
        if (in_ownRecords && (SQL_SUCCESS == rc) && m_diagManager.HasWarning())
        {
            return SQL_SUCCESS_WITH_INFO;
        }
        return rc;
    }
    catch (const NoDataException&)
    {
        // Having no data is an outcome and not a failure, so it is neither logged as an error nor
        // given a diagnostic record.
        return SQL_NO_DATA;
    }
    catch (...)
    {
        // Works on the exception being handled, so it has to be called from inside the handler.
        // The original may be of any type; what is posted is an ErrorException.
        const ErrorException error = CurrentExceptionAsODBCError();
        QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "Connection", in_name, "%s",
                        ConnNarrow(DescribeCurrentException()).c_str());
        m_diagManager.PostError(error);
        return SQL_ERROR;
    }
}

SQLRETURN Connection::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE, SQLHANDLE* out_outputHandle)
{
    return RunFrame("SQLAllocHandle", false, !Driver::IsConnectionLockOff(), [&](ConnectionState& in_state) {
        // Tested inside the frame, so that a null pointer gives a diagnostic record and SQL_ERROR
        // like any other failure.
        if (nullptr == out_outputHandle)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, u"InvalidNullPtr"));
        }
        return in_state.SQLAllocHandle(*this, in_handleType, out_outputHandle);
    });
}

SQLRETURN Connection::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    const SQLRETURN rc =
        RunFrame("SQLFreeHandle", false, !Driver::IsConnectionLockOff(), [&](ConnectionState& in_state) {
            return in_state.SQLFreeHandle(*this, in_handleType, in_handle);
        });
    return rc;
}

SQLRETURN Connection::SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported)
{
    return RunFrame("SQLGetFunctions", false, true, [&](ConnectionState& in_state) {
        return in_state.SQLGetFunctions(*this, in_functionId, out_supported);
    });
}

SQLRETURN Connection::SQLEndTran(SQLSMALLINT in_origin, SQLSMALLINT in_completionType)
{
    return RunFrame("SQLEndTran", true, true, [&](ConnectionState& in_state) -> SQLRETURN {
        // A connection that is not open has no transaction to end.
        if (!m_stateManager.IsConnected())
        {
            QUARN_THROW(ErrorException(DIAG_CONN_NOT_OPEN, ODBC_ERROR, u"NoEstConn"));
        }
        // With no transaction open the call succeeds without reaching the state, but the
        // completion type is still checked, so a wrong value is reported either way.
        if (!m_transactionManager.IsInTransaction())
        {
            if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
            {
                QUARN_THROW(ErrorException(DIAG_INVALID_TRANSACTION_OPCODE, ODBC_ERROR, u"InvalidTransType"));
            }
            return SQL_SUCCESS;
        }
        // Failure is remembered beyond this call: an exception leaves the transaction suspended,
        // and DisconnectRetired lets a suspended one go where it would refuse an ordinary open
        // transaction. A later call that returns without throwing lifts the suspension.
        try
        {
            const SQLRETURN rc = in_state.SQLEndTran(*this, in_origin, in_completionType);
            m_transactionManager.ClearSuspended();
            return rc;
        }
        catch (...)
        {
            m_transactionManager.SetSuspended();
            throw;
        }
    });
}

// Brings the transaction manager in line with the attribute. Whenever the attribute is missing,
// cannot be read or is not an integer, autocommit is taken to be on, which is the ODBC default; 1
// is SQL_AUTOCOMMIT_ON.
void Connection::SetAutoCommitFromAttribute()
{
    std::shared_ptr<const AttributeData> value;
    try
    {
        value = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    }
    catch (...)
    {
        value = nullptr;
    }
    m_transactionManager.SetAutoCommit(!value || (1 == ConnAsInteger(*value, 1)));
}

// Runs inside the connect call's frame once the state has returned a result, and hands that result
// back unchanged. The first part depends on the outcome; everything from
// SetAutoCommitFromAttribute on runs for a returned failure as well. An exception from the state
// skips it all.
SQLRETURN Connection::AfterConnect(SQLRETURN in_result, bool in_isBrowse, bool in_isConnect)
{
    if ((SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result))
    {
        {
            // Statements may be allocated again after a disconnect.
            CriticalSectionLock lock(m_statementLock);
            // Lifts the refusal that a successful SQLDisconnect leaves behind, without which
            // AddStatement would go on answering that the connection is not open.
            m_handlesRetired = false;
        }
        // Comes before SetAutoCommitFromAttribute, which reads the attribute that this step may
        // write.
        ApplyDelayedAutocommitSetting();
        m_stateManager.NotifyConnected();
    }
    else if (in_isBrowse && (SQL_NEED_DATA == in_result))
    {
        m_stateManager.NotifyBrowseConnectNeedData();
    }
    SetAutoCommitFromAttribute();
    {
        // The name is known to the data store only through the connect, so the entry is replaced
        // each time. Readers that already hold the old value keep it.
        CriticalSectionLock lock(m_infoLock);
        m_infoValues[SQL_DATA_SOURCE_NAME] =
            ConnValue(AttributeData::MakeNewWStringAttributeData(m_dsiConnection->GetDataSourceName()));
    }
    // Only SQLConnectW passes true here, and only here is an empty locale replaced by a default.
    if (in_isConnect)
    {
        quarn_string locale = m_dsiConnection->GetLocale();
        if (locale.empty())
        {
            locale = "en-US";
        }
        m_diagManager.SetLocale(locale);
    }
    try
    {
        const DSI::DSIPropertyValue encoding = m_dsiConnection->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING);
        if (encoding)
        {
            // The present encoding serves as the default, so a property that is not an integer
            // changes nothing.
            m_applicationEncoding = static_cast<EncodingType>(ConnAsInteger(*encoding, m_applicationEncoding));
        }
    }
    catch (const ErrorException&)
    {
        // The data store keeps the process-wide encoding.
    }
    return in_result;
}

// Each connect entry point calls this first, so a misconfigured encoding name stops the connect
// before the state is asked to do anything. The message names where the setting came from, the
// value in its printable form and examples of usable names.
void Connection::RefuseUnknownApplicationEncoding()
{
    std::string source;
    std::string name;
    if (quarn_wstring::GetUnknownAppCharEncoding(source, name))
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"UnknownAppCharEncoding",
                                   {quarn_wstring(source.c_str()), ShownEncodingName(name),
                                    quarn_wstring(QuarnSettingReader::APP_ANSI_ENCODING_EXAMPLES)}));
    }
}

SQLRETURN Connection::SQLConnectW(SQLWCHAR* in_server, SQLSMALLINT in_serverLength, SQLWCHAR* in_user,
                                  SQLSMALLINT in_userLength, SQLWCHAR* in_authentication,
                                  SQLSMALLINT in_authenticationLength)
{
    // If the check or the state throws, AfterConnect is not reached: the frame posts the error and
    // the connection is not reported as connected.
    return RunFrame("SQLConnectW", true, true, [&](ConnectionState& in_state) {
        RefuseUnknownApplicationEncoding();
        const SQLRETURN rc = in_state.SQLConnectW(*this, in_server, in_serverLength, in_user, in_userLength,
                                                  in_authentication, in_authenticationLength);
        return AfterConnect(rc, false, true);
    });
}

SQLRETURN Connection::SQLDriverConnectW(SQLHWND in_window, SQLWCHAR* in_input, SQLSMALLINT in_inputLength,
                                        SQLWCHAR* out_output, SQLSMALLINT in_bufferLength,
                                        SQLSMALLINT* out_outputLength, SQLUSMALLINT in_completion)
{
    return RunFrame("SQLDriverConnectW", true, true, [&](ConnectionState& in_state) {
        RefuseUnknownApplicationEncoding();
        // Comes before the state's call, so that text which cannot be converted is refused before
        // any part of it is used.
        RefuseUnconvertibleText(in_input, in_inputLength);
        const SQLRETURN rc = in_state.SQLDriverConnectW(*this, in_window, in_input, in_inputLength, out_output,
                                                        in_bufferLength, out_outputLength, in_completion);
        return AfterConnect(rc, false, false);
    });
}

SQLRETURN Connection::SQLBrowseConnectW(SQLWCHAR* in_input, SQLSMALLINT in_inputLength, SQLWCHAR* out_output,
                                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength)
{
    // A browse may take several calls. Each one that returns SQL_NEED_DATA is reported as such by
    // AfterConnect, and the one that succeeds is treated like any other connect.
    return RunFrame("SQLBrowseConnectW", true, true, [&](ConnectionState& in_state) {
        RefuseUnknownApplicationEncoding();
        RefuseUnconvertibleText(in_input, in_inputLength);
        const SQLRETURN rc =
            in_state.SQLBrowseConnectW(*this, in_input, in_inputLength, out_output, in_bufferLength, out_outputLength);
        return AfterConnect(rc, true, false);
    });
}

SQLRETURN Connection::SQLDisconnect()
{
    // The statements go with the disconnect: none may be in a call on another
    // thread, and none is reachable once the disconnect begins.  Retired
    // before the frame takes the connection lock, so that the short calls in
    // the way can end meanwhile.
    if (!RetireWithinBound([&](bool& out_long) { return RetireHandles(false, &out_long); }))
    {
        // Refused without the connection lock: the call in the way may hold
        // it for as long as it waits on a node.
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "Connection", "SQLDisconnect");
        // This path does not go through RunFrame, so it has to clear the old records and post the
        // error itself.
        m_diagManager.Clear();
        m_diagManager.PostError(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
        return SQL_ERROR;
    }
    // From here on the handles are retired, so each way out must settle them: a failed return code
    // and an exception both reinstate them, while success leaves them retired. The connection's
    // own handle was not among them, as it must remain usable for a new connect.
    return RunFrame("SQLDisconnect", true, true, [&](ConnectionState& in_state) -> SQLRETURN {
        try
        {
            const SQLRETURN rc = DisconnectRetired(in_state);
            if (!SQL_SUCCEEDED(rc))
            {
                ReinstateHandles(false);
            }
            return rc;
        }
        catch (...)
        {
            ReinstateHandles(false);
            throw;
        }
    });
}

SQLRETURN Connection::DisconnectRetired(ConnectionState& in_state)
{
    // No task can be installed on a retired statement: the answer holds.
    TaskSupport::RefuseWhileStatementTasksPending(*this);
    // An open transaction blocks the disconnect unless a failed SQLEndTran left it suspended;
    // otherwise an application whose transaction can no longer be ended could never disconnect.
    if (m_transactionManager.IsInTransaction())
    {
        if (!m_transactionManager.IsSuspended())
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_TRANSACTION_STATE, ODBC_ERROR,
                                       u"OutstandingTransDuringDisconn"));
        }
        QUARN_LOG_WARNING(GetLog(), "Quarn::ODBC", "Connection", "SQLDisconnect",
                          "Allowing disconnect because connection is in suspended state");
        // The suspended transaction is written off: it is marked as ended, autocommit is turned
        // back on, and the environment is told, in the same way as for a transaction that ended
        // normally.
        m_transactionManager.SetInTransaction(false);
        m_transactionManager.SetAutoCommit(true);
        m_environment.EndTransaction();
    }
    if (m_transactionManager.IsAutoCommit())
    {
        // Walks a snapshot, so no list lock is held while cursors are closed. The pointers stay
        // good because the handles are retired.
        for (Statement* statement : GetStatements())
        {
            if (statement->HasOpenCursor())
            {
                statement->SQLCloseCursor();
            }
        }
    }
    // The current state is taken again: closing cursors can leave C6.
    const SQLRETURN rc = m_stateManager.GetCurrentState().SQLDisconnect(*this);
    (void)in_state;
    m_stateManager.NotifyDisconnected();
    // Settings gathered by a browse belong to the connection just closed, so a later browse must
    // not find them.
    m_browseSettings.Reset();
    return rc;
}

SQLRETURN Connection::SQLCancelHandle()
{
    // Runs beside the call it cancels: neither the connection lock nor a section.
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "Connection", "SQLCancelHandle");
    // Even a cancel starts with no records of its own; errors are caught and posted here, since
    // there is no frame to do it.
    m_diagManager.Clear();
    try
    {
        return m_stateManager.GetCurrentState().SQLCancelHandle(*this);
    }
    catch (...)
    {
        m_diagManager.PostError(CurrentExceptionAsODBCError());
        return SQL_ERROR;
    }
}

// Tells a cancel whether there is a call to reach. It can wait for a moment, since a frame that is
// not cancelable holds m_cancelLock until it ends.
bool Connection::IsOperationInProgress()
{
    CriticalSectionLock lock(m_cancelLock);
    return m_busy;
}

SQLRETURN Connection::SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_value, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_stringLength)
{
    return RunFrame("SQLGetInfoW", false, true, [&](ConnectionState& in_state) {
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Connection", "SQLGetInfoW", "InfoType: %s (%u)",
                       InfoTypes::GetInfoTypeName(in_infoType), static_cast<unsigned>(in_infoType));
        return in_state.SQLGetInfoW(*this, in_infoType, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN Connection::SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                        SQLINTEGER* out_stringLength)
{
    return RunFrame("SQLGetConnectAttr", false, true, [&](ConnectionState& in_state) -> SQLRETURN {
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Connection", "SQLGetConnectAttr", "Attribute: %s (%d)",
                       ConnectionAttributes::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        // A failure has to arrive as an exception, which the frame turns into SQL_ERROR; a normal
        // return counts as success. SQLSetConnectAttr and SQLNativeSqlW work the same way.
        in_state.SQLGetConnectAttr(*this, in_attribute, out_value, in_bufferLength, out_stringLength);
        return SQL_SUCCESS;
    });
}

SQLRETURN Connection::SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    return RunFrame("SQLSetConnectAttr", true, true, [&](ConnectionState& in_state) -> SQLRETURN {
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Connection", "SQLSetConnectAttr", "Attribute: %s (%d)",
                       ConnectionAttributes::GetAttributeLogName(in_attribute), static_cast<int>(in_attribute));
        {
            // Both counts are read under one lock, so the test and the message speak of the same
            // moment. A single child statement in either condition is enough to refuse the call,
            // whichever attribute is being set.
            CriticalSectionLock lock(m_counterLock);
            if ((0 != m_numChildStatementsInAsync) || (0 != m_numChildStatementsInNeedData))
            {
                QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "Connection", "SQLSetConnectAttr",
                                "Cannot set an attribute, since %u child statements are running asynchronously, "
                                "and %u child statements are in a NEED DATA state.",
                                static_cast<unsigned>(m_numChildStatementsInAsync),
                                static_cast<unsigned>(m_numChildStatementsInNeedData));
                QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
            }
        }
        in_state.SQLSetConnectAttr(*this, in_attribute, in_value, in_stringLength);
        // Reached only when the attribute was set without an exception, so a refused setting
        // leaves the recorded request in place.
        if (SQL_ATTR_AUTOCOMMIT == in_attribute)
        {
            // An explicit setting replaces a request recorded before connecting.
            SetDelayedAutocommitOff(false);
        }
        return SQL_SUCCESS;
    });
}

// The two final arguments fit a call made for a statement: the connection's own records are not
// cleared, and the connection lock is offered so that it can be let go while the statement waits.
SQLRETURN Connection::SQLExecute(Statement& io_statement)
{
    return RunFrame(
        "SQLExecute", true, true,
        [&](ConnectionState& in_state) { return in_state.SQLExecute(*this, io_statement); }, false, true);
}

SQLRETURN Connection::SQLExecDirectW(Statement& io_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return RunFrame(
        "SQLExecDirectW", true, true,
        [&](ConnectionState& in_state) {
            return in_state.SQLExecDirectW(*this, io_statement, in_text, in_textLength);
        },
        false, true);
}

SQLRETURN Connection::ExecuteCatalogFunction(Statement& io_statement, quarn_int32 in_catalogFunctionId,
                                             const std::vector<Variant>& in_arguments)
{
    return RunFrame("ExecuteCatalogFunction", true, true, [&](ConnectionState& in_state) {
        // Built for the log line alone; the call itself receives in_arguments untouched. A null
        // text, the text ks and the text T% are shown as NULL, "ks", "T%", so a null differs from
        // the quoted text "NULL".
        quarn_string arguments;
        for (const Variant& argument : in_arguments)
        {
            const quarn_wstring& text = argument.GetWStringValue();
            arguments += arguments.empty() ? "" : ", ";
            if (text.IsNull())
            {
                arguments += "NULL";
                continue;
            }
            quarn_string narrow;
            text.GetAsAnsiString(narrow);
            quarn_string shown;
            for (const char c : narrow)
            {
                // An embedded zero character is written as \0, because the log call takes a C
                // string and would otherwise cut the line there.
                shown += ('\0' == c) ? quarn_string("\\0") : quarn_string(1, c);
            }
            // Quotes mark the arguments that really are text; values of other types are shown
            // bare.
            arguments += (Variant::TYPE_WSTRING == argument.GetValueType()) ? "\"" + shown + "\"" : shown;
        }
        QUARN_LOG_INFO(GetLog(), "Quarn::ODBC", "Connection", "ExecuteCatalogFunction", "%s(%s)",
                       CatalogFunctionInfo::GetName(in_catalogFunctionId), arguments.c_str());
        return in_state.ExecuteCatalogFunction(*this, io_statement, in_catalogFunctionId, in_arguments);
    }, false, true);
}

SQLRETURN Connection::SQLNativeSqlW(SQLWCHAR* in_input, SQLINTEGER in_inputLength, SQLWCHAR* out_output,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength)
{
    return RunFrame("SQLNativeSqlW", false, true, [&](ConnectionState& in_state) -> SQLRETURN {
        in_state.SQLNativeSqlW(*this, in_input, in_inputLength, out_output, in_bufferLength, out_outputLength);
        return SQL_SUCCESS;
    });
}

void Connection::CompleteConnection(ConnectionSettings& in_settings)
{
    const quarn_wstring connectionString = in_settings.GetResultConnectionString();
    // Set before Connect, so that the data store can already read the string while it connects.
    // The handler below puts an empty string in its place if the connect fails.
    m_dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                                 AttributeData::MakeNewWStringAttributeData(connectionString));
    try
    {
        // A named local, so that the map lives until Connect has returned, whether the request
        // copies it or refers to it.
        DSI::DSIConnSettingRequestMap requestMap = in_settings.GetMasterSettings();
        const DSI::ConnectionSettingsRequest request(requestMap);
        m_dsiConnection->Connect(request);
    }
    catch (...)
    {
        m_dsiConnection->SetProperty(DSI::DSI_CONN_CONNECTION_STRING,
                                     AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
        QUARN_LOG_DEBUG(GetLog(), "Quarn::ODBC", "Connection", "CompleteConnection", "Rethrowing current exception");
        // A bare throw keeps the original exception and its type, which the frame needs to build
        // the diagnostic record.
        throw;
    }
    // Set as soon as the connect succeeds, so that messages posted from here on use the
    // connection's language.
    m_diagManager.SetLocale(m_dsiConnection->GetLocale());
}

// Takes ownership of the settings, in place of any held from before. They are kept across calls
// until DisconnectRetired drops them.
void Connection::SetSettings(AutoPtr<ConnectionSettings> in_settings)
{
    m_browseSettings = std::move(in_settings);
}

void Connection::SetDelayedAutocommitOff(bool in_autoCommitOff)
{
    QUARN_LOG_DEBUG(GetLog(), "Quarn::ODBC", "Connection", "SetDelayedAutocommitOff", "in_autocommitSetting=%s",
                    in_autoCommitOff ? "True" : "False");
    // True means that autocommit is to be turned off, so the flag has the opposite sense of the
    // transaction manager's setting. It merely records the request; ApplyDelayedAutocommitSetting
    // acts on it.
    m_delayedAutocommitOff = in_autoCommitOff;
}

void Connection::ApplyDelayedAutocommitSetting()
{
    // For a data store without transactions autocommit cannot be turned off, so nothing is set.
    // The request then stays recorded.
    if (!m_delayedAutocommitOff || !IsTransactionCapable())
    {
        return;
    }
    // An integer attribute travels in the pointer argument itself, hence the cast; no memory is
    // pointed to.
    m_attributes->SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_INTEGER);
    // Read back and not assumed, so that the transaction manager follows what the attribute now
    // holds. If it still held 1, autocommit would stay on.
    const std::shared_ptr<const AttributeData> value = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    QUARN_ASSERT(value);
    m_transactionManager.SetAutoCommit(1 == ConnAsInteger(*value, 1));
    // Applied once: a later reconnect keeps what the application set since.
    m_delayedAutocommitOff = false;
}

void Connection::SetStatementsAsyncEnable(bool in_enable)
{
    const SQLULEN value = in_enable ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF;
    // Each statement is written under a use of its own, taken while the list
    // holds it: a statement that another thread frees meanwhile is either
    // kept until it is written or skipped as retired.
    std::vector<HandleUse<Statement>> uses;
    {
        CriticalSectionLock lock(m_statementLock);
        Driver* driver = Driver::GetInstanceUnlocked();
        uses.reserve(m_statements.size());
        for (const auto& statement : m_statements)
        {
            // An empty use means that the statement is already being freed, so it is left out.
            HandleUse<Statement> use = driver->UseStatement(statement->GetHandle());
            if (use)
            {
                uses.push_back(std::move(use));
            }
        }
    }
    // The attribute is written with m_statementLock released. The uses live until the method
    // returns, and they are what keeps the statements in existence during this loop.
    for (const HandleUse<Statement>& statement : uses)
    {
        statement->GetAttributes().SetAttribute(SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(value), 0);
    }
}

// Counts the child statements that run asynchronously; while the count is not 0, SQLSetConnectAttr
// is refused. Each call must be matched by one of OnChildStatementFinishAsync, or the connection's
// attributes stay locked.
void Connection::OnChildStatementStartAsync()
{
    CriticalSectionLock lock(m_counterLock);
    // One more would wrap the 32-bit count to 0, and SQLSetConnectAttr would then see no statement
    // running.
    if (0xFFFFFFFFu == m_numChildStatementsInAsync)
    {
        throw std::overflow_error("Too many async statements.");
    }
    ++m_numChildStatementsInAsync;
}

void Connection::OnChildStatementFinishAsync()
{
    CriticalSectionLock lock(m_counterLock);
    // The count is unsigned: a finish without a start would turn 0 into 4294967295, and
    // SQLSetConnectAttr would be refused from then on.
    QUARN_ASSERT(0 != m_numChildStatementsInAsync);
    --m_numChildStatementsInAsync;
}

// The same pairing for statements that wait for data-at-execution values, kept in a count of its
// own so that the log line of SQLSetConnectAttr can name the two conditions separately.
void Connection::OnChildStatementEnteringNeedData()
{
    CriticalSectionLock lock(m_counterLock);
    if (0xFFFFFFFFu == m_numChildStatementsInNeedData)
    {
        throw std::overflow_error("Too many NEED DATA statements.");
    }
    ++m_numChildStatementsInNeedData;
}

void Connection::OnChildStatementExitingNeedData()
{
    CriticalSectionLock lock(m_counterLock);
    // A statement must have entered the condition before it can leave it; as with the asynchronous
    // count, going below 0 would wrap.
    QUARN_ASSERT(0 != m_numChildStatementsInNeedData);
    --m_numChildStatementsInNeedData;
}
