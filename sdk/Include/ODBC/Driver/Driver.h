// Driver: the one process-wide object of the ODBC layer.  It lives from the
// first environment allocation until the last environment is freed and no
// call is inside the library any more,
// keeps the data store interface's shared singletons running meanwhile,
// owns the environments, holds the driver-wide switches the entry layer
// reads on every call, and turns handles into objects and back through one
// handle map per kind.  The entry points look an object up with a use
// (UseStatement and its kin), which the object counts until the call ends;
// a free retires the objects it is about to delete only when no call counts
// on them (RetireIfIdle), so that nothing is freed under another thread.
#pragma once

#include <shared_mutex>
#include <vector>

#include <sql.h>

#include "DSI/Core/IDriver.h"
#include "ODBC/Driver/HandleMap.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace ODBC
{
    class AppDescriptor;
    class Connection;
    class Descriptor;
    class Environment;
    class Statement;

    class Driver
    {
    public:
        ~Driver();

        /// The driver, created (and initialised) when there is none.
        static Driver* GetInstance();

        /// The existing driver; none is a program error.
        static Driver* GetInstanceUnlocked();

        static bool HasInstance();

        /// Takes the driver out of its holder; it must have no environments.
        static Support::AutoPtr<Driver> TakeDriver();

        // Driver-wide switches, read when a driver is initialised.
        static bool IsSqlGetDataAsyncAllowed();
        static bool IsAsyncExecutionDisabled();
        static bool IsConnectionLockOff();

        /// Creates an environment and writes its handle.
        SQLRETURN CreateEnvironment(SQLHANDLE* out_handle);

        /// Frees an environment that has no connections (HY010 otherwise); the
        /// driver outlives its last one until no call is inside it (DriverCall).
        SQLRETURN FreeEnvironment(SQLHANDLE in_handle);

        Environment* GetEnvironment(SQLHANDLE in_handle);
        Connection* GetConnection(SQLHANDLE in_handle);
        Statement* GetStatement(SQLHANDLE in_handle);
        AppDescriptor* GetAppDescriptor(SQLHANDLE in_handle);

        /// Implementation descriptors first, then application descriptors.
        Descriptor* GetDescriptor(SQLHANDLE in_handle);

        /// The same look-ups, with a call begun on the object until the use ends.
        HandleUse<Environment> UseEnvironment(SQLHANDLE in_handle);
        HandleUse<Connection> UseConnection(SQLHANDLE in_handle);
        HandleUse<Statement> UseStatement(SQLHANDLE in_handle);
        /// For a short call on the thread of io_slot (HandleMap::UseBrief).
        HandleUse<Statement> UseStatementBrief(SQLHANDLE in_handle, CallSlots::Slot& io_slot);
        HandleUse<Descriptor> UseDescriptor(SQLHANDLE in_handle);

        /// Retires every object of in_objects, so that no look-up finds them
        /// any more, when no call runs on any of them (in_caller, when given,
        /// is counted once by the freeing call itself) and none is retired
        /// already; false, with nothing changed, otherwise.
        bool RetireIfIdle(const std::vector<ObjectWithHandle*>& in_objects, const ObjectWithHandle* in_caller,
                          const std::vector<ObjectWithHandle*>& in_idle = {}, bool* out_long = nullptr);

        /// Undoes a retirement whose free did not happen.
        void Reinstate(const std::vector<ObjectWithHandle*>& in_objects);

        SQLHANDLE RegisterEnvironment(Environment* in_environment);
        SQLHANDLE RegisterConnection(Connection* in_connection);
        SQLHANDLE RegisterStatement(Statement* in_statement);
        SQLHANDLE RegisterImplDescriptor(Descriptor* in_descriptor);
        SQLHANDLE RegisterAppDescriptor(AppDescriptor* in_descriptor);

        void UnregisterEnvironment(SQLHANDLE in_handle);
        void UnregisterConnection(SQLHANDLE in_handle);
        void UnregisterStatement(SQLHANDLE in_handle);
        void UnregisterImplDescriptor(SQLHANDLE in_handle);
        void UnregisterAppDescriptor(SQLHANDLE in_handle);

        /// Null only after a failed initialisation.
        Support::ILogger* GetDriverLog() { return m_log; }

        DSI::IDriver::EventHandler GetEventHandler() { return m_eventHandler; }

        size_t GetEnvironmentCount();

        /// The driver's locks and its environments' held through a fork, in
        /// their ranks (Support/PlatformAbstraction/ForkHold.h); the caller
        /// holds the lock of environment allocation, so that the driver and
        /// its list of environments stay as they are meanwhile.
        void LockForFork(int in_rank);
        void UnlockAfterFork(int in_rank, bool in_child);

    private:
        friend class DriverSingleton;

        Driver();

        void Initialize();

        /// In a forked child: no call of the parent's other threads runs
        /// on, so the counts are cleared; the connections that one of them
        /// was inside (or inside one of its statements or descriptors) are
        /// retired with everything they own, so that their handles answer
        /// at once rather than wait on a lock that is held for ever.
        void CutCallsAtFork();
        void ReleaseSingletons() noexcept;

        Support::CriticalSection m_lock;
        Support::ILogger* m_log = nullptr;
        DSI::IDriver::EventHandler m_eventHandler = nullptr;
        bool m_singletonsStarted = false;
        ODBCHandleGenerator m_handleGenerator;
        std::shared_mutex m_handleLock;
        Support::AutoPtr<HandleMap<Statement>> m_statements;
        Support::AutoPtr<HandleMap<Connection>> m_connections;
        Support::AutoPtr<HandleMap<Environment>> m_environmentMap;
        Support::AutoPtr<HandleMap<Descriptor>> m_implDescriptors;
        Support::AutoPtr<HandleMap<AppDescriptor>> m_appDescriptors;
        std::vector<Support::AutoPtr<Environment>> m_environments;
    };
}
}
