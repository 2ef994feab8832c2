// The ODBC layer's driver object: start-up of the data store interface, the
// driver-wide switches, the environments and the five handle maps.
#include "ODBC/Driver/Driver.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/CallSlots.h"
#include "ODBC/Driver/DriverSingleton.h"
#include "ODBC/Driver/ODBCSettings.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AutoPtr.h"
#include "quarn_trace.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace DriverDetail
{
    // These switches live outside the Driver object, so the static getters below can read them
    // without an instance. They are false until Initialize sets them.
    std::atomic<bool> s_sqlGetDataAsync{false};
    std::atomic<bool> s_asyncDisabled{false};
    std::atomic<bool> s_connectionLockOff{false};

    // Picks the kind of map at run time behind the common HandleMap type. Both kinds get the
    // caller's lock by reference, so the lock must outlive the map; the generator is used by the
    // generated kind alone.
    template <typename T>
    AutoPtr<HandleMap<T>> MakeMap(bool in_generated, ODBCHandleGenerator& in_generator, std::shared_mutex& in_lock)
    {
        if (in_generated)
        {
            return MakeAutoPtr<GeneratedHandleMap<T>>(in_generator, in_lock);
        }
        return MakeAutoPtr<IdentityHandleMap<T>>(in_lock);
    }

    // The converter name of an encoding for the start-up lines; a number
    // outside the table (never set) reads as such.
    std::string EncodingName(EncodingType in_encoding)
    {
        // The range is tested first so that GetEncoding is only asked about values inside the
        // table; a value of -1, say, gives "unknown (-1)".
        if ((in_encoding < 0) || (in_encoding > ENC_MAX))
        {
            return "unknown (" + std::to_string(static_cast<int>(in_encoding)) + ")";
        }
        return ICUUtils::GetEncoding(in_encoding);
    }

    /// Freed handle objects kept in memory for a look-up that another thread
    /// has not ended for a long time (one that left a driver call without
    /// returning from it): said once for each batch kept.
    void ReportStuckLookup(long in_seconds, size_t in_kept)
    {
        // CallSlots calls this after letting go of its queue's lock, on whichever thread happened
        // to close a batch, so the driver's existence is tested before GetInstanceUnlocked, which
        // asserts it.
        if (!Driver::HasInstance())
        {
            return;
        }
        ILogger* log = Driver::GetInstanceUnlocked()->GetDriverLog();
        if (nullptr != log)
        {
            QUARN_LOG_WARNING(log, "Quarn::ODBC", "Driver", "FreeHandle",
                              "A handle look-up on another thread has not ended for %ld s (a thread that left a "
                              "driver call without returning from it?): the memory of %zu freed handle objects "
                              "stays allocated rather than being freed under it.",
                              in_seconds, in_kept);
        }
    }
}

using namespace DriverDetail;

// Expands to a use of m_log, so it works only inside members of Driver.
#define DRIVER_ENTRANCE(name) QUARN_LOG_FUNCTION_ENTRANCE(m_log, "Quarn::ODBC", "Driver", name)

Driver::Driver() = default;

Driver::~Driver()
{
    // Cleared before the singletons go, because the reporter writes to the log that was obtained
    // from them.
    CallSlots::SetStuckReporter(nullptr);
    ReleaseSingletons();
}

Driver* Driver::GetInstance()
{
    return DriverSingleton::GetInstance();
}

// Only peeks at the singleton. The caller must already know that the driver exists, for example
// from HasInstance.
Driver* Driver::GetInstanceUnlocked()
{
    Driver* result = DriverSingleton::PeekInstance();
    QUARN_ASSERT(result);
    return result;
}

bool Driver::HasInstance()
{
    return nullptr != DriverSingleton::PeekInstance();
}

// Moves ownership of the driver to the caller. Every environment must have been freed by then,
// which the assertion checks.
AutoPtr<Driver> Driver::TakeDriver()
{
    AutoPtr<Driver> result = DriverSingleton::TakeDriver();
    QUARN_ASSERT(result->m_environments.empty());
    return result;
}

bool Driver::IsSqlGetDataAsyncAllowed()
{
    return s_sqlGetDataAsync.load();
}

bool Driver::IsAsyncExecutionDisabled()
{
    return s_asyncDisabled.load();
}

bool Driver::IsConnectionLockOff()
{
    return s_connectionLockOff.load();
}

// Starts the singletons first, since the log, the event handler and the driver properties come
// from them, then reads the switches and builds the maps. On any standard exception it reports the
// error, releases what was started and rethrows, so the caller still sees the failure.
void Driver::Initialize()
{
    try
    {
        if (!DSI::SharedSingletonManager::HasDriverFactory())
        {
            // A library without a data source cannot start; refuse instead of
            // ending the host process.
            QUARN_THROW(ErrorException(PreformattedMessageTag(), DIAG_GENERAL_ERROR, -1,
                                       quarn_wstring(u"No data source is registered with the ODBC layer.")));
        }
        DSI::SharedSingletonManager::Initialize(DriverType::DRIVER);
        // Set only after the start-up call has returned. If that call throws, ReleaseSingletons
        // finds the flag false and does not uninitialize.
        m_singletonsStarted = true;
        // From here on a failure is written to this log; an earlier one goes to standard error, as
        // m_log is still null.
        m_log = DSI::DSIDriverSingleton::GetDriverLog();
        DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
        QUARN_ASSERT(dsiDriver);
        m_eventHandler = dsiDriver->GetEventHandler();

        const AttributeData* lockProperty = dsiDriver->GetProperty(Quarn::DSI::DSI_DRIVER_STATEMENT_CALLS_WITHOUT_CONNECTION_LOCK);
        // The type is tested before the value is read, so a property of another type simply leaves
        // the switch off. Only the exact value 1 turns it on.
        s_connectionLockOff = (ATTR_UINT32 == lockProperty->GetAttributeType()) && (1 == lockProperty->GetUInt32Value());

        s_sqlGetDataAsync = ODBCSettings::ReadBool(ODBCSettings::SQL_GET_DATA_ASYNC);
        if (s_sqlGetDataAsync)
        {
            QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize",
                           "SqlGetDataCanBeCancelledOrRunAsynchronously enabled by config.");
        }
        s_asyncDisabled = ODBCSettings::ReadBool(ODBCSettings::DISABLE_ASYNC);
        if (s_asyncDisabled)
        {
            QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize",
                           "DisableOdbcAsyncExecution enabled by config (async execution support disabled).");
        }
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Default Database CHAR Encoding: %s",
                       EncodingName(quarn_wstring::GetDatabaseCharEncoding()).c_str());
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Default Database WCHAR Encoding: %s",
                       EncodingName(GetDataBaseWCharEncoding()).c_str());
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Driver ANSI CHAR Encoding: %s",
                       EncodingName(quarn_wstring::GetAppCharEncoding()).c_str());
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Driver Manager WCHAR Encoding: %s",
                       EncodingName(quarn_wstring::GetDriverManagerEncoding()).c_str());
        if (SingletonWrapperT<DMCharacteristics>::HasInstance())
        {
            const DMCharacteristics* manager = SingletonWrapperT<DMCharacteristics>::GetInstance();
            QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Detected Driver Manager: %s, %s",
                           manager->m_dmName.c_str(), manager->m_dmVersion.c_str());
        }
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Locale name: %s",
                       QuarnSettingReader::GetDriverLocale().c_str());
        // The size of a pointer in bits: 8 * 8 gives 64 and 8 * 4 gives 32.
        QUARN_LOG_INFO(m_log, "Quarn::ODBC", "Driver", "Initialize", "Bitness: %d-bit",
                       static_cast<int>(8 * sizeof(void*)));

        // One setting decides the kind of all five maps. They share one generator and one lock,
        // and RetireIfIdle and Reinstate use that same lock, so a single hold covers objects of
        // different kinds, such as a connection and its statements.
        const bool generated = QuarnSettingReader::GetEnableODBCHandleValidation();
        m_statements = MakeMap<Statement>(generated, m_handleGenerator, m_handleLock);
        m_connections = MakeMap<Connection>(generated, m_handleGenerator, m_handleLock);
        m_environmentMap = MakeMap<Environment>(generated, m_handleGenerator, m_handleLock);
        m_implDescriptors = MakeMap<Descriptor>(generated, m_handleGenerator, m_handleLock);
        m_appDescriptors = MakeMap<AppDescriptor>(generated, m_handleGenerator, m_handleLock);
        // Installed last, when the log and the maps are in place; a failure earlier in this
        // function leaves no reporter behind.
        CallSlots::SetStuckReporter(&ReportStuckLookup);
    }
    catch (const std::exception& e)
    {
        std::string text = e.what();
        // An ErrorException carries its own message or message key, which replaces the text of
        // what().
        if (const ErrorException* error = dynamic_cast<const ErrorException*>(&e))
        {
            error->GetMessageKeyOrText().GetAsAnsiString(text);
        }
        if (nullptr != m_log)
        {
            QUARN_LOG_ERROR(m_log, "Quarn::ODBC", "Driver", "Initialize", "%s", text.c_str());
            // The log came from the singletons released just below, so the pointer is dropped
            // before they go.
            m_log = nullptr;
        }
        else
        {
            Platform::LogToStdErr("[ODBC] Driver initialization error: " + text);
        }
        ReleaseSingletons();
        throw;
    }
}

// Can be called more than once: both the failure path of Initialize and the destructor come here,
// and the flag lets only the first call after a start through.
void Driver::ReleaseSingletons() noexcept
{
    if (!m_singletonsStarted)
    {
        return;
    }
    // Cleared before the attempt, so that a shutdown that throws is not tried a second time.
    m_singletonsStarted = false;
    try
    {
        DSI::SharedSingletonManager::Uninitialize();
    }
    catch (...)
    {
        // The exception ends here because the function is noexcept and also runs from the
        // destructor; letting it out would terminate the process.
        QUARN_TRACE(1, "Exception thrown during %s", "ReleaseSingletons");
    }
}

// Builds the data source's environment, wraps it, puts it in the list and then gives it a handle,
// all under m_lock. The handle comes last, so an application never holds one for an environment
// that is not in the list.
SQLRETURN Driver::CreateEnvironment(SQLHANDLE* out_handle)
{
    DRIVER_ENTRANCE("CreateEnvironment");
    // Taken before m_lock, as in FreeEnvironment and GetEnvironmentCount; keep the same order in
    // any new method that needs both.
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_lock);
    DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
    AutoPtr<DSI::IEnvironment> dsiEnvironment(dsiDriver->CreateEnvironment());
    if (!dsiEnvironment)
    {
        QUARN_THROW(ErrorException(PreformattedMessageTag(), DIAG_GENERAL_ERROR, -1,
                                   quarn_wstring(u"The data source made no environment.")));
    }
    AutoPtr<Environment> environment = MakeAutoPtr<Environment>(std::move(dsiEnvironment));
    // Kept because the owning pointer is moved into the list below, while the object is still
    // needed for registration.
    Environment* raw = environment.Get();
    raw->GetDSIEnvironment()->RegisterWarningListener(&raw->GetDiagManager());
    raw->GetDSIEnvironment()->SetProperty(Quarn::DSI::DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(0));
    m_environments.push_back(std::move(environment));
    try
    {
        const SQLHANDLE handle = RegisterEnvironment(raw);
        // A null out_handle is accepted: the environment is still created and registered, but its
        // handle is not passed back.
        if (nullptr != out_handle)
        {
            *out_handle = handle;
        }
    }
    catch (...)
    {
        // m_lock is still held, so the last element is the one added above. Removing it destroys
        // the environment that got no handle.
        m_environments.pop_back();
        throw;
    }
    return SQL_SUCCESS;
}

// Looks the environment up, retires it, checks that it has no connections and only then destroys
// it. Both refusals throw a function sequence error and leave the environment in the list with its
// handle still registered.
SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_handle)
{
    DRIVER_ENTRANCE("FreeEnvironment");
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_lock);
    Environment* environment = GetEnvironment(in_handle);
    const auto found = std::find_if(m_environments.begin(), m_environments.end(),
                                    [environment](const AutoPtr<Environment>& in_env) {
                                        return in_env.Get() == environment;
                                    });
    // An unknown handle gives a null environment, and a known one must also be owned by this
    // driver's list. Either failure is returned as a code, not thrown.
    if (nullptr == environment || m_environments.end() == found)
    {
        return SQL_INVALID_HANDLE;
    }
    if (!RetireWithinBound([&](bool& out_long) { return RetireIfIdle({environment}, nullptr, {}, &out_long); }))
    {
        // Another thread is inside a call on the environment.
        QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
    }
    if (0 != environment->GetConnectionCount())
    {
        // Retired, so that no connection can be added meanwhile: the
        // application's connections stay as they are, as the driver manager
        // keeps them.
        Reinstate({environment});
        QUARN_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
    }
    // Ownership is moved out first, so erasing the list element does not destroy the object. The
    // handle is then unregistered while the object still exists, and only after that is it
    // destroyed, so the map never holds a pointer to a destroyed environment.
    AutoPtr<Environment> owned = std::move(*found);
    m_environments.erase(found);
    UnregisterEnvironment(in_handle);
    owned.Reset();
    return SQL_SUCCESS;
}

// Runs in a forked child, from UnlockAfterFork. It first finds every connection touched by a call
// of a thread that the child lacks, then retires those connections with all their statements and
// descriptors, and finally clears the call counts of every object. If one of two statements on
// connection A was cut, A and both statements are retired, while an idle connection B stays
// usable.
void Driver::CutCallsAtFork()
{
    std::vector<Connection*> connections;
    std::vector<Statement*> statements;
    std::vector<Descriptor*> descriptors;
    std::vector<AppDescriptor*> appDescriptors;
    std::vector<Environment*> environments;
    m_connections->Collect(connections);
    m_statements->Collect(statements);
    m_implDescriptors->Collect(descriptors);
    m_appDescriptors->Collect(appDescriptors);
    m_environmentMap->Collect(environments);
    // Application descriptors join the others here, so both kinds go through the same test and the
    // same retirement below.
    descriptors.insert(descriptors.end(), appDescriptors.begin(), appDescriptors.end());

    // A connection whose call, or whose statement's or descriptor's, was cut
    // may have been left holding any lock of its family: the whole family
    // goes.  A value read is held through its thread's slot rather than
    // counted, and may hold its statement's lock as much as a counted call.
    const auto cut = [](ObjectWithHandle* in_object) {
        return (0 != in_object->GetCallCount()) || in_object->RunsTask()
               || CallSlots::WasInBriefUseAtFork(in_object);
    };
    // May hold a connection more than once, for instance when two of its statements were cut. That
    // does no harm, since the list is only asked whether it contains a connection.
    std::vector<Connection*> cutConnections;
    for (Connection* connection : connections)
    {
        if (cut(connection))
        {
            cutConnections.push_back(connection);
        }
    }
    for (Statement* statement : statements)
    {
        if (cut(statement))
        {
            cutConnections.push_back(statement->GetParentConnection());
        }
    }
    for (Descriptor* descriptor : descriptors)
    {
        if (cut(descriptor))
        {
            cutConnections.push_back(descriptor->GetParentConnection());
        }
    }
    // Used only after the three passes above are complete. A cut statement or descriptor condemns
    // its connection and that connection's other objects, so nothing can be retired correctly
    // before all of them have been looked at.
    const auto inCut = [&cutConnections](Connection* in_connection) {
        return cutConnections.end() != std::find(cutConnections.begin(), cutConnections.end(), in_connection);
    };
    for (Connection* connection : connections)
    {
        if (inCut(connection))
        {
            connection->SetRetired(true);
        }
        // Done for untouched connections too, and only after the cut test has read the call counts
        // of every object.
        connection->ForgetCalls();
    }
    for (Statement* statement : statements)
    {
        if (inCut(statement->GetParentConnection()))
        {
            statement->SetRetired(true);
        }
        statement->ForgetCalls();
    }
    for (Descriptor* descriptor : descriptors)
    {
        if (inCut(descriptor->GetParentConnection()))
        {
            descriptor->SetRetired(true);
        }
        descriptor->ForgetCalls();
    }
    // An environment's own locks went through the fork whole.
    for (Environment* environment : environments)
    {
        environment->ForgetCalls();
    }
}

// Called once per rank, and takes only the locks of that rank; an unknown rank takes none.
// UnlockAfterFork must release exactly what the same rank took here, so a lock added to one needs
// its counterpart in the other.
void Driver::LockForFork(int in_rank)
{
    switch (in_rank)
    {
        case ForkHold::RANK_DRIVER:
            m_lock.Enter();
            break;
        case ForkHold::RANK_ENVIRONMENTS:
            // Creating and freeing environments change this list under m_lock, so it stands still
            // between locking and unlocking as long as the driver's rank is held around this one.
            for (AutoPtr<Environment>& environment : m_environments)
            {
                environment->LockForFork();
            }
            break;
        case ForkHold::RANK_HANDLES:
            m_handleLock.lock();
            break;
        case ForkHold::RANK_LEAVES:
            for (AutoPtr<Environment>& environment : m_environments)
            {
                environment->LockDiagnosticsForFork();
            }
            break;
        default:
            break;
    }
}

void Driver::UnlockAfterFork(int in_rank, bool in_child)
{
    switch (in_rank)
    {
        case ForkHold::RANK_DRIVER:
            m_lock.Leave();
            break;
        case ForkHold::RANK_ENVIRONMENTS:
            // Walks backwards, so the environments are released in the reverse of the order in
            // which they were locked.
            for (auto environment = m_environments.rbegin(); environment != m_environments.rend(); ++environment)
            {
                (*environment)->UnlockAfterFork();
            }
            break;
        case ForkHold::RANK_HANDLES:
            if (in_child)
            {
                // Comes before the lock is rebuilt, so the maps are examined while the handle lock
                // is still in the state it had at the fork.
                CutCallsAtFork();
                // A writer's unlock is matched to the thread id that locked
                // it, which the child's thread no longer has; the child has
                // no other thread, and nothing was half done under the lock.
                m_handleLock.~shared_mutex();
                // Rebuilt in place, at the same address, because the five maps were given this
                // lock by reference.
                new (&m_handleLock) std::shared_mutex();
            }
            else
            {
                m_handleLock.unlock();
            }
            break;
        case ForkHold::RANK_LEAVES:
            for (auto environment = m_environments.rbegin(); environment != m_environments.rend(); ++environment)
            {
                (*environment)->UnlockDiagnosticsAfterFork();
            }
            break;
        default:
            break;
    }
}

size_t Driver::GetEnvironmentCount()
{
    const ::Quarn::Support::ForkHold::Held held;
    CriticalSectionLock lock(m_lock);
    return m_environments.size();
}

// This and the next three look-ups return a bare pointer, where the Use methods return a
// HandleUse. Each searches only the map of its own kind.
Environment* Driver::GetEnvironment(SQLHANDLE in_handle)
{
    return m_environmentMap->Lookup(in_handle);
}

Connection* Driver::GetConnection(SQLHANDLE in_handle)
{
    return m_connections->Lookup(in_handle);
}

Statement* Driver::GetStatement(SQLHANDLE in_handle)
{
    return m_statements->Lookup(in_handle);
}

AppDescriptor* Driver::GetAppDescriptor(SQLHANDLE in_handle)
{
    return m_appDescriptors->Lookup(in_handle);
}

// Tries the implementation descriptors first and then the application's, since a descriptor handle
// may belong to either map. The result is null only if neither knows it.
Descriptor* Driver::GetDescriptor(SQLHANDLE in_handle)
{
    Descriptor* result = m_implDescriptors->Lookup(in_handle);
    return (nullptr != result) ? result : m_appDescriptors->Lookup(in_handle);
}

HandleUse<Environment> Driver::UseEnvironment(SQLHANDLE in_handle)
{
    return m_environmentMap->Use(in_handle);
}

HandleUse<Connection> Driver::UseConnection(SQLHANDLE in_handle)
{
    return m_connections->Use(in_handle);
}

HandleUse<Statement> Driver::UseStatement(SQLHANDLE in_handle)
{
    return m_statements->Use(in_handle);
}

// Marks the use in the caller's slot through UseBrief. CutCallsAtFork therefore has to ask
// CallSlots about such uses in addition to reading the call counts.
HandleUse<Statement> Driver::UseStatementBrief(SQLHANDLE in_handle, CallSlots::Slot& io_slot)
{
    return m_statements->UseBrief(in_handle, io_slot);
}

// Searches the two maps in the same order as GetDescriptor, but returns a use rather than a bare
// pointer.
HandleUse<Descriptor> Driver::UseDescriptor(SQLHANDLE in_handle)
{
    HandleUse<Descriptor> result = m_implDescriptors->Use(in_handle);
    if (result)
    {
        return result;
    }
    HandleUse<AppDescriptor> application = m_appDescriptors->Use(in_handle);
    Descriptor* descriptor = application.Get();
    // The maps hold different types, so the use of an AppDescriptor is handed over as a use of its
    // Descriptor base instead of being ended and taken anew.
    return application.HandOver(descriptor);
}

bool Driver::RetireIfIdle(const std::vector<ObjectWithHandle*>& in_objects, const ObjectWithHandle* in_caller,
                          const std::vector<ObjectWithHandle*>& in_idle, bool* out_long)
{
    // The namespace is spelled out because the plain name would find this member function instead.
    // The free function gets the lock shared by all the maps.
    return Quarn::ODBC::RetireIfIdle(m_handleLock, in_objects, in_caller, in_idle, out_long);
}

void Driver::Reinstate(const std::vector<ObjectWithHandle*>& in_objects)
{
    Quarn::ODBC::Reinstate(m_handleLock, in_objects);
}

// Each Register method stores the object in the map of its kind and returns the handle made there.
// The matching Unregister method must be used later, since it removes from that one map only.
SQLHANDLE Driver::RegisterEnvironment(Environment* in_environment)
{
    return m_environmentMap->GenerateHandle(in_environment);
}

SQLHANDLE Driver::RegisterConnection(Connection* in_connection)
{
    return m_connections->GenerateHandle(in_connection);
}

SQLHANDLE Driver::RegisterStatement(Statement* in_statement)
{
    return m_statements->GenerateHandle(in_statement);
}

SQLHANDLE Driver::RegisterImplDescriptor(Descriptor* in_descriptor)
{
    return m_implDescriptors->GenerateHandle(in_descriptor);
}

// Application descriptors have a map of their own, which lets GetAppDescriptor refuse the handle
// of an implementation descriptor.
SQLHANDLE Driver::RegisterAppDescriptor(AppDescriptor* in_descriptor)
{
    return m_appDescriptors->GenerateHandle(in_descriptor);
}

// The Unregister methods only take the handle out of its map; destroying the object is left to its
// owner, as FreeEnvironment shows.
void Driver::UnregisterEnvironment(SQLHANDLE in_handle)
{
    m_environmentMap->Remove(in_handle);
}

void Driver::UnregisterConnection(SQLHANDLE in_handle)
{
    m_connections->Remove(in_handle);
}

void Driver::UnregisterStatement(SQLHANDLE in_handle)
{
    m_statements->Remove(in_handle);
}

void Driver::UnregisterImplDescriptor(SQLHANDLE in_handle)
{
    m_implDescriptors->Remove(in_handle);
}

void Driver::UnregisterAppDescriptor(SQLHANDLE in_handle)
{
    m_appDescriptors->Remove(in_handle);
}
