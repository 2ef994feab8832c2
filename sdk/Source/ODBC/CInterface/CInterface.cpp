// The ODBC functions as exported: the driver-state gate, floating-point
// masking, handle allocation (whose first environment starts the library),
// handle freeing, and the direct bodies of the environment and diagnostic
// functions.
#include "ODBC/CInterface/CInterface.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <mutex>
#include <new>
#include <optional>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IMessageSource.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/DriverCall.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/CInterface/ODBCFunctionsHelper.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/ODBCSettings.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/DoTask.h"
#include "ODBC/Task/SQLDisconnectTask.h"
#include "ODBC/Task/SQLEndTranTask.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace
{
    // Opened by AllocEnvironment once the first environment stands, closed again by StopIfIdle,
    // and set to DRIVER_DESTROYED by the exit handler or by ClaimExitTeardown. The exit handler
    // writes it without the allocation lock, so code that closes or reopens it must expect the
    // value to change under its hands.
    std::atomic<quarn_int32> s_driverState{CInterface::DRIVER_NOT_INITIALIZED};
    // Set late in the process's exit. SQLAllocHandle reads it to refuse an environment that would
    // otherwise start the library anew during teardown.
    std::atomic<bool> s_staticDestruction{false};
    // Read from the settings at a start and kept after a stop, because it matters just when the
    // driver is not running: SQLFreeHandle and SQLDisconnect then answer SQL_SUCCESS without doing
    // anything.
    std::atomic<bool> s_relaxedUnload{false};
    // An atexit registration cannot be taken back, so a library that is stopped and started again
    // must remember that its handler is already in place.
    std::atomic<bool> s_exitHandlerRegistered{false};
    // Set by the first environment: from then on a stopped driver means that
    // every handle the application holds was freed.
    std::atomic<bool> s_startedOnce{false};

    void SetStaticDestruction()
    {
        s_staticDestruction = true;
    }

    // Closes the gate for the rest of the exit. It runs as a plain atexit handler and takes no
    // lock, so calls already past the gate are not waited for here.
    void SetDriverDestroyed()
    {
        s_driverState = CInterface::DRIVER_DESTROYED;
    }

    // Registered while the library loads, so that it runs after the handler
    // that marks the driver destroyed (registered by the first environment).
    __attribute__((constructor)) void RegisterStaticDestructionHandler()
    {
        std::atexit(&SetStaticDestruction);
    }

    // A local static is built on first use, so the lock works even for functions that run while
    // the library loads, before the static objects of other files are constructed.
    CriticalSection& EnvironmentAllocationLock()
    {
        static CriticalSection lock;
        return lock;
    }

    // A child of a fork must find the driver's locks free and what they
    // guard whole, whatever the parent's other threads were doing: the
    // forking thread takes them first, in their ranks.  The allocation lock
    // comes first of all: the driver and its list of environments cannot
    // come or go while it is held.
    void LockAllocationForFork()
    {
        // The lock stays held across the fork; UnlockAllocationAfterFork is its counterpart on
        // both sides.
        EnvironmentAllocationLock().Enter();
    }

    // Registered for the parent and for the child alike: after the fork each process has its own
    // copy of the held lock and must leave it.
    void UnlockAllocationAfterFork()
    {
        EnvironmentAllocationLock().Leave();
    }

    // The rank is a template parameter because the fork handlers are plain function pointers
    // without arguments, so a separate function has to exist for each rank.
    template <int Rank>
    void LockDriverForFork()
    {
        if (Driver::HasInstance())
        {
            Driver::GetInstanceUnlocked()->LockForFork(Rank);
        }
    }

    // Child tells the driver on which side of the fork it is, since the two sides may have to
    // restore different things. Without an instance nothing was locked and there is nothing to
    // undo.
    template <int Rank, bool Child>
    void UnlockDriverAfterFork()
    {
        if (Driver::HasInstance())
        {
            Driver::GetInstanceUnlocked()->UnlockAfterFork(Rank, Child);
        }
    }

    // For RANK_HANDLES, say, this registers LockDriverForFork<RANK_HANDLES> to run before the
    // fork, and after it the unlock with Child false in the parent and with Child true in the
    // child.
    template <int Rank>
    void AddDriverForkHandlers()
    {
        ForkHold::Add(Rank, &LockDriverForFork<Rank>, &UnlockDriverAfterFork<Rank, false>,
                      &UnlockDriverAfterFork<Rank, true>);
    }

    // Runs at load, before any driver exists. The driver handlers ask for the instance at the time
    // of the fork, so they need not be registered again when a driver is stopped and another one
    // started.
    __attribute__((constructor)) void AddForkHandlers()
    {
        ForkHold::Add(ForkHold::RANK_ENVIRONMENT_ALLOCATION, &LockAllocationForFork, &UnlockAllocationAfterFork,
                      &UnlockAllocationAfterFork);
        AddDriverForkHandlers<ForkHold::RANK_DRIVER>();
        AddDriverForkHandlers<ForkHold::RANK_ENVIRONMENTS>();
        AddDriverForkHandlers<ForkHold::RANK_HANDLES>();
        AddDriverForkHandlers<ForkHold::RANK_LEAVES>();
    }

    // Null while there is no driver, so a caller that uses the log for more than handing it to the
    // logging macros must test it, as LogDiagnosticTruncation does for the locale.
    ILogger* DriverLog()
    {
        return Driver::HasInstance() ? Driver::GetInstanceUnlocked()->GetDriverLog() : nullptr;
    }

    /// What a call answers that the gate refuses at in_state (one reading of
    /// it): once the driver was stopped after use, every handle is stale
    /// and the answer is SQL_INVALID_HANDLE, silently (a stop that another
    /// call undoes meanwhile, since it counted itself in time, begins only
    /// once the last environment is freed, so it leaves no handle valid
    /// either); before the first start and after process teardown, a line
    /// on standard error and SQL_ERROR.
    SQLRETURN RefusalAt(quarn_int32 in_state, const char* in_function, int in_line)
    {
        // With the state DRIVER_NOT_INITIALIZED the two cases differ just by s_startedOnce: false
        // before the first environment (a line and SQL_ERROR), true after a stop
        // (SQL_INVALID_HANDLE and no output).
        if ((CInterface::DRIVER_NOT_INITIALIZED == in_state) && s_startedOnce.load())
        {
            return SQL_INVALID_HANDLE;
        }
        const char* what =
            (CInterface::DRIVER_DESTROYED == in_state) ? "Driver already destroyed!" : "Driver not yet initialized!";
        // Writes are cancellation points, and a value read holds none off itself.
        const CancellationHold cancellation;
        // A line number of 0 means that the caller has no place in the source to name, so the path
        // and number are left out of the message.
        if (0 == in_line)
        {
            std::fprintf(stderr, "%s: %s\n", in_function, what);
        }
        else
        {
            std::fprintf(stderr, "%s:%s:%d: %s\n", __FILE__, in_function, in_line, what);
        }
        // The application may have given stderr a buffer, and during teardown nothing may come
        // along later to empty it.
        std::fflush(stderr);
        return SQL_ERROR;
    }

// Returns from the function that uses it, so it belongs before any work on the driver. The
// variable lives in the if statement's own scope and cannot clash with names in that function, and
// __LINE__ gives the line of use, not the line of this definition.
#define QUARN_ODBC_GATE(name)                                                                                       \
    if (SQLRETURN refused = SQL_ERROR; CInterface::IsRefused(name, refused, __LINE__))                               \
    {                                                                                                                \
        return refused;                                                                                              \
    }

    // The text travels as an argument of "%s", so a percent sign in it is not read as a format.
    // Whatever the log throws ends here, because a failed log line must not change the answer of
    // the ODBC call.
    void LogInfo(const char* in_function, const char* in_text)
    {
        try
        {
            QUARN_LOG_INFO(DriverLog(), "", "CInterface", in_function, "%s", in_text);
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", "INFO_LOG");
        }
    }

    // Like LogInfo, at error level. The "%s" matters more here, since LogDiagnosticFailure passes
    // exception texts whose content is not known beforehand.
    void LogError(const char* in_function, const char* in_text)
    {
        try
        {
            QUARN_LOG_ERROR(DriverLog(), "", "CInterface", in_function, "%s", in_text);
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", "ERROR_LOG");
        }
    }

    /// Reads the relaxed-unload setting; true when reading failed.
    bool SetFakeCleanupDuringStaticDestruction(ILogger* in_log)
    {
        try
        {
            // When reading throws, the assignment does not happen and the value of an earlier
            // start stays in place.
            s_relaxedUnload = ODBCSettings::ReadBool(ODBCSettings::RELAXED_UNLOAD);
            return false;
        }
        catch (...)
        {
            // Logging can throw as well, and the caller must still get its answer, hence a second
            // try inside the handler.
            try
            {
                QUARN_LOG_ERROR(in_log, "<ANONYMOUS NAMESPACE>", "<NAMESPACE SCOPE>",
                                "SetFakeCleanupDuringStaticDestruction", "%s",
                                "The setting RelaxedErrorReportingDuringUnload could not be read.");
            }
            catch (...)
            {
                QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
            // True makes AllocEnvironment give up the start and free the environment it has just
            // made.
            return true;
        }
    }

    /// Deletes a driver that this call created but that ended up with no environment.
    class DriverGuard
    {
    public:
        // in_owns is false when the driver existed before the call; such a driver is left alone
        // whatever happens.
        DriverGuard(Driver* in_driver, bool in_owns) : m_driver(in_driver), m_owns(in_owns) {}
        // If CreateEnvironment fails on the very first call, the call owns the driver, Keep was
        // not reached and the count is 0, so the driver is deleted and the next attempt starts
        // from nothing. HasInstance is asked first because the stored pointer would dangle if the
        // driver were already gone.
        ~DriverGuard()
        {
            if (m_owns && !m_keep && nullptr != m_driver && Driver::HasInstance()
                && 0 == m_driver->GetEnvironmentCount())
            {
                Driver::TakeDriver().Reset();
            }
        }
        // Called once an environment exists. From then on the driver's end is decided by the
        // freeing of environments, not by how the rest of this call turns out.
        void Keep() { m_keep = true; }

    private:
        Driver* m_driver;
        bool m_owns;
        bool m_keep = false;
    };

    // Runs under the allocation lock. The environment is made first and the gate is opened last,
    // so other calls are not let in before the settings are read and the exit handler is
    // registered.
    SQLRETURN AllocEnvironment(Driver* in_driver, DriverGuard& io_guard, SQLHANDLE in_inputHandle,
                               SQLHANDLE* out_outputHandle)
    {
        LogInfo("SQLAllocHandle", "Allocating environment handle.");
        // An environment has no parent, so ODBC wants SQL_NULL_HANDLE here.
        if (nullptr != in_inputHandle)
        {
            LogError("SQLAllocHandle", "Invalid non-null handle.");
            return SQL_INVALID_HANDLE;
        }
        // Tested before the environment is made: with nowhere to put the handle, the application
        // could not free it again.
        if (nullptr == out_outputHandle)
        {
            return SQL_ERROR;
        }
        const SQLRETURN rc = in_driver->CreateEnvironment(out_outputHandle);
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        io_guard.Keep();
        // Repeated for each new environment, not just the first, as a driver manager may have been
        // loaded since the last look.
        DriverCallDetail::FindDriverManagers();
        // Takes back a stop that is still waiting. If the last environment was freed and a new one
        // arrives before the driver fell idle, StopIfIdle finds the flag false under the same lock
        // and leaves the driver running.
        DriverCallDetail::g_stopPending = false;
        // A second environment, or a first one after a pending stop was taken back, finds the
        // driver running and needs no start.
        if (CInterface::DRIVER_NOT_INITIALIZED != s_driverState)
        {
            return rc;
        }
        if (!SetFakeCleanupDuringStaticDestruction(in_driver->GetDriverLog()))
        {
            // atexit returns 0 on success. On a restart the flag is already true, so the handler
            // is not registered a second time.
            if (s_exitHandlerRegistered || 0 == std::atexit(&SetDriverDestroyed))
            {
                s_exitHandlerRegistered = true;
                // Opens the gate. Both this and s_startedOnce are set under the allocation lock,
                // so StopIfIdle cannot close the state between the two.
                s_driverState = CInterface::DRIVER_INITIALIZED;
                s_startedOnce = true;
                return rc;
            }
            QUARN_TRACE(1, "%s", "atexit() failed:");
            QUARN_LOG_ERROR(in_driver->GetDriverLog(), "<GLOBAL NAMESPACE>", "<NAMESPACE SCOPE>", "SQLAllocHandle",
                            "%s", "atexit() failed:");
        }
        QUARN_ASSERT(SQL_SUCCEEDED(CInterface::DoSQLFreeHandle(SQL_HANDLE_ENV, *out_outputHandle)));
        *out_outputHandle = SQL_NULL_HANDLE;
        // The state was not opened, so the next request for an environment goes through the whole
        // start again.
        return SQL_ERROR;
    }

    // Allocation behind the state test of SQLAllocHandle. An environment request may create the
    // driver and start it; the other types look up the parent handle and leave the work to the
    // parent object.
    SQLRETURN SQLAllocHandleBody(SQLHANDLE* out_outputHandle, SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle)
    {
        // Cleared before anything can fail, so each error path below leaves the application a null
        // handle and not whatever its variable held.
        if (nullptr != out_outputHandle)
        {
            *out_outputHandle = SQL_NULL_HANDLE;
        }
        // Counted before the lock is taken and until it is left.
        std::optional<ForkHold::Held> environmentHeld;
        // Both optionals are declared outside the try, so the driver guard's clean-up and the
        // catch block still run with the allocation lock held. They stay empty for the other
        // handle types, which do not create or remove the driver.
        std::optional<CriticalSectionLock> environmentLock;
        if (SQL_HANDLE_ENV == in_handleType)
        {
            environmentHeld.emplace();
            environmentLock.emplace(EnvironmentAllocationLock());
        }
        if ((SQL_HANDLE_ENV == in_handleType) && (CInterface::DRIVER_DESTROYED == s_driverState))
        {
            // The exit's teardown began after the gate was passed.
            return RefusalAt(CInterface::DRIVER_DESTROYED, "SQLAllocHandle", __LINE__);
        }
        try
        {
            // Also true after a stop, since StopIfIdle puts the state back. A restart therefore
            // reads the settings below again.
            const bool firstStart = (CInterface::DRIVER_NOT_INITIALIZED == s_driverState);
            // Asked before GetInstance, which creates a driver when there is none. Asked
            // afterwards, it would find an instance each time and the guard would own nothing.
            const bool created = firstStart && !Driver::HasInstance();
            Driver* driver = firstStart ? Driver::GetInstance() : Driver::GetInstanceUnlocked();
            DriverGuard guard(driver, created);
            // The calls below log through this pointer. The return lets the guard delete a driver
            // that was created just now.
            if (nullptr == driver->GetDriverLog())
            {
                Platform::LogToStdErr("[ODBC] Failed to initialize IDriver log, check that a non-null log is being "
                                      "returned for your IDriver instance.");
                return SQL_ERROR;
            }
            if (firstStart)
            {
                // The setting is phrased negatively: true switches the masking off. The masking
                // object of this first call was already built in SQLAllocHandle, before the
                // setting was read.
                const bool skip = ODBCSettings::ReadBool(ODBCSettings::SKIP_FP_EXCEPTION_DISABLE);
                FPExceptionDisabler::SetEnabled(!skip);
                if (skip)
                {
                    LogInfo("SQLAllocHandle", "FPExceptionDisabler disabled by config.");
                }
            }
            ProfileLogger profile("SQLAllocHandle");
            EventHandlerHelper events(SQL_API_SQLALLOCHANDLE);
            switch (in_handleType)
            {
                case SQL_HANDLE_ENV:
                    return AllocEnvironment(driver, guard, in_inputHandle, out_outputHandle);
                case SQL_HANDLE_DBC:
                {
                    LogInfo("SQLAllocHandle", "Allocating connection handle.");
                    // The use is held to the end of the case, so the environment stays counted as
                    // in use while it makes the connection.
                    const HandleUse<Environment> environment = driver->UseEnvironment(in_inputHandle);
                    if (!environment)
                    {
                        LogError("SQLAllocHandle", "Invalid environment handle.");
                        return SQL_INVALID_HANDLE;
                    }
                    // The event needs the DSI object behind the handle, so it comes after the
                    // look-up; a call with an invalid handle does not get this far.
                    events.StartEnvironmentFunction(environment->GetDSIEnvironment());
                    const SQLRETURN rc = environment->SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle);
                    // The parent may have written to the output before it failed. ODBC asks for a
                    // null handle along with SQL_ERROR, so it is reset here.
                    if (SQL_ERROR == rc && nullptr != out_outputHandle)
                    {
                        *out_outputHandle = SQL_NULL_HANDLE;
                    }
                    return rc;
                }
                // Statements and explicitly allocated descriptors both belong to a connection, so
                // for either type the input handle must be a connection's.
                case SQL_HANDLE_STMT:
                case SQL_HANDLE_DESC:
                {
                    if (SQL_HANDLE_STMT == in_handleType)
                    {
                        LogInfo("SQLAllocHandle", "Allocating statement handle.");
                    }
                    const HandleUse<Connection> connection = driver->UseConnection(in_inputHandle);
                    if (!connection)
                    {
                        LogError("SQLAllocHandle", "Invalid connection handle.");
                        return SQL_INVALID_HANDLE;
                    }
                    events.StartConnectionFunction(connection->GetDSIConnection());
                    const SQLRETURN rc = connection->SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle);
                    if (SQL_ERROR == rc && nullptr != out_outputHandle)
                    {
                        *out_outputHandle = SQL_NULL_HANDLE;
                    }
                    return rc;
                }
                // An unknown type leaves no record on a handle, as there is no telling what
                // in_inputHandle would refer to.
                default:
                    return SQL_ERROR;
            }
        }
        catch (...)
        {
            // By now the guard has run, and a driver created by this call may be gone. With the
            // driver not started, the error goes to standard error and not to a handle.
            if (CInterface::DRIVER_INITIALIZED != s_driverState)
            {
                if (SQL_HANDLE_ENV == in_handleType)
                {
                    std::string text;
                    DescribeCurrentException().GetAsAnsiString(text);
                    Platform::LogToStdErr("[ODBC] Failed to allocate environment handle:" + text);
                }
                return SQL_ERROR;
            }
            // Describing an exception can itself fail, for example when memory is short, and
            // nothing may escape into the application's C code.
            try
            {
                // The object that was asked for does not exist, so the record is posted on its
                // parent: on the environment for a connection, on the connection for a statement
                // or descriptor.
                if (SQL_HANDLE_DBC == in_handleType)
                {
                    CInterface::LogODBCApiException(SQL_HANDLE_ENV, in_inputHandle, "SQLAllocHandle");
                }
                else if (SQL_HANDLE_STMT == in_handleType || SQL_HANDLE_DESC == in_handleType)
                {
                    CInterface::LogODBCApiException(SQL_HANDLE_DBC, in_inputHandle, "SQLAllocHandle");
                }
                else
                {
                    // An environment has no parent handle to carry the record, even when the
                    // driver is running, so standard error is what remains.
                    std::string text;
                    DescribeCurrentException().GetAsAnsiString(text);
                    Platform::LogToStdErr("[ODBC] Failed to allocate environment handle:" + text);
                }
            }
            catch (...)
            {
                Platform::LogToStdErr("[ODBC] Unknown error.");
            }
            return SQL_ERROR;
        }
    }

    // Shared by SQLFreeHandle and by SQLFreeStmt with SQL_DROP, so both answer alike when the
    // driver is stopped or being torn down.
    SQLRETURN SQLFreeHandleImpl(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
    {
        // Comes before the gate, which would refuse. An application that frees its handles from a
        // static destructor after the state became DRIVER_DESTROYED gets SQL_SUCCESS with the
        // setting on; with it off, it gets SQL_ERROR and a line on standard error.
        if (CInterface::DRIVER_INITIALIZED != s_driverState && s_relaxedUnload)
        {
            return SQL_SUCCESS;
        }
        QUARN_ODBC_GATE("`anonymous-namespace'::SQLFreeHandle_IMPL");
        FPExceptionDisabler masking;
        if (SQL_HANDLE_ENV == in_handleType)
        {
            SQLRETURN rc = SQL_ERROR;
            {
                // The block ends the hold and the lock before StopIfIdle takes them for itself.
                // Another thread may create an environment in between, which is why StopIfIdle
                // tests everything again.
                const ::Quarn::Support::ForkHold::Held held;
                CriticalSectionLock lock(EnvironmentAllocationLock());
                rc = CInterface::DoSQLFreeHandle(in_handleType, in_handle);
            }
            // Also called past the exports, where no call counts and no other call would stop the driver.
            if (DriverCallDetail::g_stopPending.load())
            {
                DriverCallDetail::StopIfIdle();
            }
            return rc;
        }
        // Other handle types cannot change the number of environments, so they do without the
        // allocation lock.
        return CInterface::DoSQLFreeHandle(in_handleType, in_handle);
    }
}

// Set when the last environment is freed; cleared when a new environment is made or when the stop
// is carried out. Until then, StopIfIdle can be tried as often as needed.
std::atomic<bool> DriverCallDetail::g_stopPending{false};

// A table of fixed size, because it is read without a lock and so must not move. Entries below
// g_managerRanges are complete, and nothing removes them.
DriverCallDetail::CodeRange DriverCallDetail::g_managerCode[DriverCallDetail::MAX_MANAGER_RANGES];
std::atomic<int> DriverCallDetail::g_managerRanges{0};

namespace
{
    /// Where a pointer of an object's dynamic section points: the loader
    /// relocates most objects' entries in place, not every one (the vDSO's).
    std::uintptr_t DynamicAddress(const dl_phdr_info& in_object, ElfW(Addr) in_value)
    {
        // An address below the load base must still be an offset. With a base of 0x7f0000000000,
        // the value 0x2a0 becomes 0x7f00000002a0, while 0x7f00000002a0 is taken as it is.
        return (in_value < in_object.dlpi_addr) ? in_object.dlpi_addr + in_value : in_value;
    }

    /// The object's dynamic symbol table, looked up by name through its hash
    /// tables; read in place, without the loader (whose lock the look-up of
    /// the loaded objects already holds).
    class DynamicSymbols
    {
    public:
        // Walks the program headers to the dynamic section and picks the tables' addresses from
        // it. An object without that section leaves the members null, and each look-up then finds
        // nothing.
        explicit DynamicSymbols(const dl_phdr_info& in_object)
        {
            const ElfW(Dyn)* dynamic = nullptr;
            for (int i = 0; i < in_object.dlpi_phnum; ++i)
            {
                if (PT_DYNAMIC == in_object.dlpi_phdr[i].p_type)
                {
                    dynamic = reinterpret_cast<const ElfW(Dyn)*>(in_object.dlpi_addr + in_object.dlpi_phdr[i].p_vaddr);
                }
            }
            for (; (nullptr != dynamic) && (DT_NULL != dynamic->d_tag); ++dynamic)
            {
                // Computed for each entry, though some hold plain numbers and not addresses; the
                // result is used just for the four tags below, which are addresses.
                const std::uintptr_t at = DynamicAddress(in_object, dynamic->d_un.d_ptr);
                switch (dynamic->d_tag)
                {
                    case DT_SYMTAB:
                        m_symbols = reinterpret_cast<const ElfW(Sym)*>(at);
                        break;
                    case DT_STRTAB:
                        m_names = reinterpret_cast<const char*>(at);
                        break;
                    case DT_GNU_HASH:
                        m_gnuHash = reinterpret_cast<const std::uint32_t*>(at);
                        break;
                    case DT_HASH:
                        m_hash = reinterpret_cast<const std::uint32_t*>(at);
                        break;
                    default:
                        break;
                }
            }
        }

        /// Whether the object defines and exports a function of that name
        /// (an undefined entry, which only refers to another object's, does
        /// not count).
        bool DefinesFunction(const char* in_name) const
        {
            const ElfW(Sym)* symbol = Find(in_name);
            if (nullptr == symbol)
            {
                return false;
            }
            // st_info packs two values, the binding in the upper four bits and the type in the
            // lower four: 0x12 is STB_GLOBAL (1) and STT_FUNC (2).
            const unsigned type = ELF64_ST_TYPE(symbol->st_info);
            const unsigned binding = ELF64_ST_BIND(symbol->st_info);
            // An indirect function (STT_GNU_IFUNC) counts too, since callers bind to it like any
            // other. Local, hidden and internal symbols do not, because other objects cannot bind
            // to them.
            return (SHN_UNDEF != symbol->st_shndx) && (0 != symbol->st_value)
                   && ((STT_FUNC == type) || (STT_GNU_IFUNC == type))
                   && ((STB_GLOBAL == binding) || (STB_WEAK == binding))
                   && (STV_HIDDEN != ELF64_ST_VISIBILITY(symbol->st_other))
                   && (STV_INTERNAL != ELF64_ST_VISIBILITY(symbol->st_other));
        }

    private:
        // Uses the GNU hash table when there is one and the older DT_HASH table otherwise. A miss
        // in the GNU table is final. The result points into the object's own memory and is good
        // while that object stays loaded.
        const ElfW(Sym)* Find(const char* in_name) const
        {
            if ((nullptr == m_symbols) || (nullptr == m_names))
            {
                return nullptr;
            }
            if (nullptr != m_gnuHash)
            {
                // The GNU hash is hash * 33 + character, starting from 5381: "CL" gives 5381 * 33
                // + 67 = 177640, then 177640 * 33 + 76 = 5862196. The cast matters where char is
                // signed, as bytes above 0x7F would otherwise be subtracted.
                std::uint32_t hash = 5381;
                for (const char* c = in_name; 0 != *c; ++c)
                {
                    hash = (hash << 5) + hash + static_cast<unsigned char>(*c);
                }
                // The table opens with four 32-bit words: the bucket count, the index of the first
                // hashed symbol, the number of Bloom filter words, and a shift that is needed just
                // for the filter.
                const std::uint32_t buckets = m_gnuHash[0];
                const std::uint32_t first = m_gnuHash[1];
                const std::uint32_t bloomWords = m_gnuHash[2];
                // An empty table would make the modulo below divide by zero.
                if (0 == buckets)
                {
                    return nullptr;
                }
                // The Bloom filter lies between header and buckets, in words of address size. On a
                // 64-bit system with two such words, the buckets begin 16 + 2 * 8 = 32 bytes into
                // the table. The filter merely speeds up misses, so it is skipped.
                const std::uint32_t* bucket =
                    reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(m_gnuHash + 4) + bloomWords);
                const std::uint32_t* chain = bucket + buckets;
                std::uint32_t index = bucket[hash % buckets];
                // An empty bucket holds 0, which is below the first hashed symbol. Going on would
                // make index - first wrap around.
                if (index < first)
                {
                    return nullptr;
                }
                for (;; ++index)
                {
                    const std::uint32_t entry = chain[index - first];
                    // The lowest bit of a chain entry marks the end of the chain and is not part
                    // of the hash, so it is set on both sides before comparing: hash 0x1234
                    // matches an entry of 0x1235. The names are compared as well, since different
                    // names can share a hash.
                    if (((entry | 1) == (hash | 1)) && (0 == std::strcmp(in_name, m_names + m_symbols[index].st_name)))
                    {
                        return &m_symbols[index];
                    }
                    // The set low bit marks the bucket's last symbol; the next entry belongs to
                    // another bucket.
                    if (0 != (entry & 1))
                    {
                        return nullptr;
                    }
                }
            }
            if (nullptr != m_hash)
            {
                // The classic ELF hash. The top four bits are folded into bits 4 to 7 and then
                // cleared, so the value stays within 28 bits: 0x5000001a has the high part
                // 0x50000000, is mixed with 0x50 to 0x5000004a, and ends as 0x4a.
                std::uint32_t hash = 0;
                for (const char* c = in_name; 0 != *c; ++c)
                {
                    hash = (hash << 4) + static_cast<unsigned char>(*c);
                    const std::uint32_t high = hash & 0xf0000000U;
                    hash ^= high >> 24;
                    hash &= ~high;
                }
                const std::uint32_t buckets = m_hash[0];
                if (0 == buckets)
                {
                    return nullptr;
                }
                // The header is two words, the bucket count and the chain count. The chains follow
                // the buckets and have one entry per symbol.
                const std::uint32_t* bucket = m_hash + 2;
                const std::uint32_t* chain = bucket + buckets;
                // Symbol 0 is the reserved undefined symbol, so index 0 serves as the end of a
                // chain and also as the mark of an empty bucket.
                for (std::uint32_t index = bucket[hash % buckets]; 0 != index; index = chain[index])
                {
                    if (0 == std::strcmp(in_name, m_names + m_symbols[index].st_name))
                    {
                        return &m_symbols[index];
                    }
                }
            }
            return nullptr;
        }

        const ElfW(Sym)* m_symbols = nullptr;
        const char* m_names = nullptr;
        const std::uint32_t* m_gnuHash = nullptr;
        const std::uint32_t* m_hash = nullptr;
    };

    /// Whether the object holds the code at in_address.
    bool HoldsCode(const dl_phdr_info& in_object, std::uintptr_t in_address)
    {
        for (int i = 0; i < in_object.dlpi_phnum; ++i)
        {
            const ElfW(Phdr)& segment = in_object.dlpi_phdr[i];
            const std::uintptr_t begin = in_object.dlpi_addr + segment.p_vaddr;
            // The end is exclusive: a segment at 0x1000 of size 0x200 holds 0x11ff but not 0x1200.
            if ((PT_LOAD == segment.p_type) && (in_address >= begin) && (in_address < begin + segment.p_memsz))
            {
                return true;
            }
        }
        return false;
    }

    /// A driver manager is known by what it is, not by its file's name (a
    /// copy renamed by a packaging tool, one linked into an application or
    /// a wrapper library): an object other than this driver that defines the
    /// entry points an application calls (unixODBC's libodbc, iODBC), or
    /// the one unixODBC's cursor library gives its driver manager, which
    /// then calls the driver from the cursor library's own code.
    bool IsDriverManager(const dl_phdr_info& in_object)
    {
        // An address of this driver's own code tells its object apart, whatever its file is
        // called. The driver offers the same ODBC names, so the symbol test below could not make
        // that distinction.
        if (HoldsCode(in_object, reinterpret_cast<std::uintptr_t>(&DriverCallDetail::FindDriverManagers)))
        {
            return false;
        }
        const DynamicSymbols symbols(in_object);
        // An object must define both of the first two names to count; CLConnect is enough by
        // itself.
        return (symbols.DefinesFunction("SQLAllocHandle") && symbols.DefinesFunction("SQLDriverConnect"))
               || symbols.DefinesFunction("CLConnect");
    }
}

void DriverCallDetail::FindDriverManagers() noexcept
{
    // Ranges are only added, so that a call's end reads them without a lock
    // (a library stays where it was loaded while it is loaded; a range that
    // outlives its library only spares a call its cancellation point).
    static std::mutex lock;
    // Keeps two threads from filling the same slot. Readers do not take this lock and rely on the
    // order of the stores below.
    const std::lock_guard<std::mutex> guard(lock);
    dl_iterate_phdr(
        [](dl_phdr_info* in_object, size_t, void*) -> int {
            if (!IsDriverManager(*in_object))
            {
                return 0;
            }
            for (int i = 0; i < in_object->dlpi_phnum; ++i)
            {
                const ElfW(Phdr)& segment = in_object->dlpi_phdr[i];
                // Calls return into executable segments, so the data segments of a manager need no
                // entry.
                if ((PT_LOAD != segment.p_type) || (0 == (segment.p_flags & PF_X)))
                {
                    continue;
                }
                const std::uintptr_t begin = in_object->dlpi_addr + segment.p_vaddr;
                const int ranges = g_managerRanges.load(std::memory_order_relaxed);
                bool known = false;
                for (int j = 0; j < ranges; ++j)
                {
                    // The start address alone decides whether a range is known, so repeated looks
                    // for each new environment do not fill the table with copies.
                    known = known || (g_managerCode[j].m_begin.load(std::memory_order_relaxed) == begin);
                }
                // Once the table is full, further ranges are left out silently.
                if (!known && (ranges < MAX_MANAGER_RANGES))
                {
                    // The bounds are stored before the count is raised, and the count is stored
                    // with release order. A reader that loads the count with acquire order
                    // therefore sees finished entries below it.
                    g_managerCode[ranges].m_begin.store(begin, std::memory_order_relaxed);
                    g_managerCode[ranges].m_end.store(begin + segment.p_memsz, std::memory_order_relaxed);
                    g_managerRanges.store(ranges + 1, std::memory_order_release);
                }
            }
            // Zero tells dl_iterate_phdr to go on to the next object; any other value would end
            // the walk.
            return 0;
        },
        nullptr);
}

// Stops the driver when no environment is left and no call is running. It may be called at any
// time and by several threads; whoever comes too early or too late returns without having changed
// anything.
void DriverCallDetail::StopIfIdle() noexcept
{
    try
    {
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(EnvironmentAllocationLock());
        // Tested under the lock, since between the caller's look at the flag and this point
        // another thread may have made a new environment or carried out the stop.
        if (!g_stopPending.load() || !Driver::HasInstance()
            || (0 != Driver::GetInstanceUnlocked()->GetEnvironmentCount()))
        {
            return;
        }
        // The state is closed before the count is read, and a call counts
        // itself before it reads the state: either the call is seen here and
        // the driver stays for the last call to stop, or it finds the gate
        // closed and touches nothing.
        quarn_int32 running = CInterface::DRIVER_INITIALIZED;
        // An exchange and not a plain store, because the exit handler may set DRIVER_DESTROYED
        // without the lock, and that value must not be overwritten.
        if (!s_driverState.compare_exchange_strong(running, CInterface::DRIVER_NOT_INITIALIZED))
        {
            return;
        }
        // Must stay between closing the state and counting the calls. If the count could be read
        // before other threads see the closed state, a call could pass the gate unseen and the
        // driver would be deleted under it.
        CallSlots::ProcessBarrier();
        if (0 != CallSlots::CountCalls())
        {
            // Reopens the gate, again by an exchange, so that a DRIVER_DESTROYED set meanwhile
            // stays. g_stopPending is left true, which lets a later call try the stop again.
            quarn_int32 stopped = CInterface::DRIVER_NOT_INITIALIZED;
            s_driverState.compare_exchange_strong(stopped, CInterface::DRIVER_INITIALIZED);
            return;
        }
        g_stopPending = false;
        // The allocation lock is still held, so a thread asking for a new environment waits and
        // then creates a fresh driver instead of meeting one half deleted.
        Driver::TakeDriver().Reset();
        // No call runs: the freed handle objects' memory goes now rather than with a later batch.
        CallSlots::Reclaim();
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "StopIfIdle");
    }
}

// True means that there was no driver and that none can start any more: SQLAllocHandleBody looks
// for DRIVER_DESTROYED again under this same lock before it creates one.
bool CInterface::ClaimExitTeardown() noexcept
{
    try
    {
        const ::Quarn::Support::ForkHold::Held held;
        CriticalSectionLock lock(EnvironmentAllocationLock());
        // A driver that still exists is not torn down from here, and the state is left as it was.
        if (Driver::HasInstance())
        {
            return false;
        }
        s_driverState = DRIVER_DESTROYED;
        return true;
    }
    catch (...)
    {
        // If the lock could not be taken, nothing is known about the driver, so the teardown is
        // not claimed.
        return false;
    }
}

// A momentary reading: another thread may start or stop the driver before the caller acts on it.
CInterface::DriverState CInterface::GetDriverState()
{
    return static_cast<DriverState>(s_driverState.load());
}

// The same condition under which RefusalAt answers SQL_INVALID_HANDLE without a message; the two
// must be changed together.
bool CInterface::IsStoppedAfterUse()
{
    return (DRIVER_NOT_INITIALIZED == s_driverState.load()) && s_startedOnce.load();
}

bool CInterface::IsRefused(const char* in_function, SQLRETURN& out_answer, int in_line)
{
    // Read once and handed on. A second reading in RefusalAt could find the driver running again
    // and explain the refusal by the wrong state.
    const quarn_int32 state = s_driverState.load();
    if (DRIVER_INITIALIZED == state)
    {
        return false;
    }
    // Written for a refused call alone; when the gate lets the call through, the caller's variable
    // keeps its value.
    out_answer = RefusalAt(state, in_function, in_line);
    return true;
}

// To be called from inside a catch block, as it turns the exception in flight into an ODBC error.
// It logs the error and then posts it on the handle, so that SQLGetDiagRec can find it there.
void CInterface::LogODBCApiException(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                     const char* in_functionName) noexcept
{
    try
    {
        const ErrorException error = CurrentExceptionAsODBCError();
        QUARN_LOG_ERROR(DriverLog(), "", "CInterface", in_functionName, "Exception thrown during %s",
                        in_functionName);
        // After a failed start the driver may already have been deleted, and then the log attempt
        // is all that can be done.
        if (!Driver::HasInstance())
        {
            return;
        }
        const HandleUse<DiagManager> diagnostics =
            CInterfaceUtilities::GetDiagManager(Driver::GetInstanceUnlocked(), in_handleType, in_handle);
        // Empty when the handle is not known, in which case there is nowhere to post the record.
        if (diagnostics)
        {
            // Diagnostic records describe the latest call on a handle, so those of earlier calls
            // go first.
            diagnostics->Clear();
            diagnostics->PostError(error);
        }
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "LogODBCApiException");
    }
}

// Posts a function sequence error as the handle's sole record. It takes no container lock; the
// overload below does so where there is a container.
SQLRETURN CInterface::RefuseBesideCall(DiagManager& io_diagnostics)
{
    io_diagnostics.Clear();
    io_diagnostics.PostError(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, u"FuncSeqErr"));
    return SQL_ERROR;
}

// The lock keeps a task from being installed or finished between the tests, so the refusal fits
// what is running. If the container itself is idle under the lock, the plain sequence error is
// posted.
SQLRETURN CInterface::RefuseBesideCall(ODBCTaskContainer& io_container, DiagManager& io_diagnostics)
{
    CriticalSectionLock lock(io_container.GetContainerLock());
    if (io_container.HasInstalledTask())
    {
        return io_container.RefuseUnderTask();
    }
    if (io_container.IsOperationExecutingSynchronously())
    {
        return io_container.RefuseBesideSynchronousCall();
    }
    return RefuseBesideCall(io_diagnostics);
}

// Does not test the driver state or take the allocation lock; its callers have seen to that. For
// connections, statements and descriptors the order is the same: find the object, retire its
// handles so that no new call can reach it, drop the own use, let the parent free it, and put the
// handles back if the parent refuses.
SQLRETURN CInterface::DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    ProfileLogger profile("SQLFreeHandle");
    EventHandlerHelper events(SQL_API_SQLFREEHANDLE);
    Driver* driver = Driver::GetInstanceUnlocked();
    try
    {
        switch (in_handleType)
        {
            case SQL_HANDLE_ENV:
            {
                LogInfo("SQLFreeHandle", "Freeing environment handle.");
                const SQLRETURN rc = driver->FreeEnvironment(in_handle);
                // Count and flag belong together under the allocation lock, which the callers hold
                // for environments; otherwise a new environment could slip in between.
                if (SQL_SUCCEEDED(rc) && (0 == driver->GetEnvironmentCount()))
                {
                    // Stopped by the last call to leave the driver (DriverCall).
                    DriverCallDetail::g_stopPending = true;
                }
                return rc;
            }
            case SQL_HANDLE_DBC:
            {
                LogInfo("SQLFreeHandle", "Freeing connection handle.");
                HandleUse<Connection> use = driver->UseConnection(in_handle);
                if (!use)
                {
                    LogError("SQLFreeHandle", "Invalid connection handle.");
                    QUARN_TRACE(1, "%s", "Invalid connection handle.");
                    return SQL_INVALID_HANDLE;
                }
                Connection& connection = *use;
                // Raised while the connection surely exists; after the free its DSI object may no
                // longer be there.
                events.StartConnectionFunction(connection.GetDSIConnection());
                if (!RetireWithinBound([&](bool& out_long) { return connection.RetireHandles(true, &out_long); }))
                {
                    // On the handle the free was given, where the application reads it.
                    return RefuseBesideCall(connection, connection.GetDiagManager());
                }
                // Retired: no other call can reach the connection, so this one stops counting before it goes.
                use.Release();
                // The reference is used after the use was released. That holds because the handles
                // are retired and this call is the one that frees the object.
                const SQLRETURN rc = connection.GetParentEnvironment().SQLFreeHandle(connection);
                // A refused free leaves the connection in place, and the application must be able
                // to go on using it, for instance to disconnect, so its handles are made reachable
                // again.
                if (!SQL_SUCCEEDED(rc))
                {
                    connection.ReinstateHandles(true);
                }
                return rc;
            }
            case SQL_HANDLE_STMT:
            {
                LogInfo("SQLFreeHandle", "Freeing statement handle.");
                HandleUse<Statement> use = driver->UseStatement(in_handle);
                if (!use)
                {
                    LogError("SQLFreeHandle", "Invalid statement handle.");
                    return SQL_INVALID_HANDLE;
                }
                Statement& statement = *use;
                std::vector<ObjectWithHandle*> objects;
                // Gathers the objects whose handles fall with the statement. The same list is used
                // to retire them and, on failure, to reinstate them, so no handle is left out of
                // reach.
                statement.AddHandleObjects(objects);
                if (!RetireWithinBound(
                        [&](bool& out_long) { return driver->RetireIfIdle(objects, &statement, {}, &out_long); }))
                {
                    // A call still runs on the statement (or its descriptors), perhaps on a worker:
                    // freeing it now would pull the statement from under it.
                    return RefuseBesideCall(statement, statement.GetDiagManager());
                }
                // The rest of the free runs on the connection: counted there, so that
                // freeing the connection on another thread waits for it.
                const HandleUse<Connection> parent = driver->UseConnection(statement.GetParentConnection()->GetHandle());
                // Dropped after the connection's use was taken. The other way round, there would
                // be a moment in which this call counts on neither and the connection could be
                // freed.
                use.Release();
                events.StartStatementFunction(statement.GetDSIStatement());
                const SQLRETURN rc = statement.GetParentConnection()->SQLFreeHandle(in_handleType, in_handle);
                if (!SQL_SUCCEEDED(rc))
                {
                    driver->Reinstate(objects);
                }
                return rc;
            }
            case SQL_HANDLE_DESC:
            {
                LogInfo("SQLFreeHandle", "Freeing descriptor handle.");
                HandleUse<Descriptor> use = driver->UseDescriptor(in_handle);
                if (!use)
                {
                    LogError("SQLFreeHandle", "Invalid descriptor handle.");
                    return SQL_INVALID_HANDLE;
                }
                Descriptor& descriptor = *use;
                Connection* connection = descriptor.GetParentConnection();
                QUARN_ASSERT(connection);
                events.StartConnectionFunction(connection->GetDSIConnection());
                const std::vector<ObjectWithHandle*> objects{&descriptor};
                // Null when the handle is not that of an explicit descriptor; the descriptor is
                // then retired by itself, without regard to statements that use it.
                AppDescriptor* application = driver->GetAppDescriptor(in_handle);
                if (!RetireWithinBound([&](bool& out_long) {
                        // An explicit descriptor waits, too, for the calls on the statements that use it.
                        return (nullptr != application) ? connection->RetireDescriptor(*application, &out_long)
                                                        : driver->RetireIfIdle(objects, &descriptor, {}, &out_long);
                    }))
                {
                    // No task container is at hand for a descriptor, so the sequence error is
                    // posted directly.
                    return RefuseBesideCall(descriptor.GetDiagManager());
                }
                use.Release();
                const SQLRETURN rc = connection->SQLFreeHandle(in_handleType, in_handle);
                if (!SQL_SUCCEEDED(rc))
                {
                    driver->Reinstate(objects);
                }
                return rc;
            }
            default:
                return SQL_ERROR;
        }
    }
    catch (...)
    {
        LogODBCApiException(in_handleType, in_handle, "SQLFreeHandle");
        return SQL_ERROR;
    }
}

SQLRETURN CInterface::SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle)
{
    // Kept in a local variable so that the test and the refusal speak of the same state.
    const quarn_int32 state = s_driverState;
    // The usual gate would shut out the call that starts the library. A running driver takes any
    // type; one not started takes an environment, unless static destruction has begun; a destroyed
    // one takes nothing.
    if (DRIVER_INITIALIZED != state
        && !(SQL_HANDLE_ENV == in_handleType && !s_staticDestruction && DRIVER_DESTROYED != state))
    {
        return RefusalAt(state, "SQLAllocHandle", __LINE__);
    }
    FPExceptionDisabler masking;
    return SQLAllocHandleBody(out_outputHandle, in_handleType, in_inputHandle);
}

SQLRETURN CInterface::SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    return SQLFreeHandleImpl(in_handleType, in_handle);
}

SQLRETURN CInterface::SQLDisconnect(SQLHDBC in_connection)
{
    // The usual clean-up disconnects before it frees, so this gives the same lenient answer as
    // SQLFreeHandleImpl; otherwise the first of the two calls would still report an error.
    if (DRIVER_INITIALIZED != s_driverState && s_relaxedUnload)
    {
        return SQL_SUCCESS;
    }
    QUARN_ODBC_GATE("SQLDisconnect");
    FPExceptionDisabler masking;
    SQLDisconnectTask::Arguments arguments;
    return DoTask<SQLDisconnectTask>("SQLDisconnect", in_connection, arguments);
}

SQLRETURN CInterface::SQLFreeStmt(SQLHSTMT in_statement, SQLUSMALLINT in_option)
{
    // Goes before the gate because SQLFreeHandleImpl has its own, preceded by the relaxed-unload
    // answer that the gate would cut off.
    if (SQL_DROP == in_option)
    {
        return SQLFreeHandleImpl(SQL_HANDLE_STMT, in_statement);
    }
    QUARN_ODBC_GATE("SQLFreeStmt");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLFreeStmt");
    EventHandlerHelper events(SQL_API_SQLFREESTMT);
    try
    {
        const HandleUse<Statement> statement = Driver::GetInstanceUnlocked()->UseStatement(in_statement);
        if (!statement)
        {
            LogError("SQLFreeStmt", "Invalid statement handle.");
            return SQL_INVALID_HANDLE;
        }
        {
            // Closing, unbinding or resetting under a task would change what the worker uses.
            CriticalSectionLock lock(statement->GetContainerLock());
            // The lock keeps a task from being installed while the pointer is looked at.
            if (nullptr != statement->GetTask())
            {
                return statement->RefuseUnderTask();
            }
        }
        events.StartStatementFunction(statement->GetDSIStatement());
        return statement->SQLFreeStmt(in_option);
    }
    catch (...)
    {
        LogODBCApiException(SQL_HANDLE_STMT, in_statement, "SQLFreeStmt");
        return SQL_ERROR;
    }
}

SQLRETURN CInterface::SQLEndTran(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_completionType)
{
    QUARN_ODBC_GATE("SQLEndTran");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLEndTran");
    EventHandlerHelper events(SQL_API_SQLENDTRAN);
    try
    {
        Driver* driver = Driver::GetInstanceUnlocked();
        // An environment ends the transactions directly on this thread, whereas a connection goes
        // through DoTask.
        if (SQL_HANDLE_ENV == in_handleType)
        {
            const HandleUse<Environment> environment = driver->UseEnvironment(in_handle);
            if (!environment)
            {
                LogError("SQLEndTran", "Invalid environment handle.");
                return SQL_INVALID_HANDLE;
            }
            events.StartEnvironmentFunction(environment->GetDSIEnvironment());
            return environment->SQLEndTran(in_completionType);
        }
        if (SQL_HANDLE_DBC == in_handleType)
        {
            SQLEndTranTask::Arguments arguments{in_completionType};
            return DoTask<SQLEndTranTask>("SQLEndTran", in_handle, arguments);
        }
        // ODBC ends transactions on environments and connections alone, so a statement or
        // descriptor handle is invalid here.
        LogError("SQLEndTran", "Invalid handle.");
        return SQL_INVALID_HANDLE;
    }
    catch (...)
    {
        LogODBCApiException(in_handleType, in_handle, "SQLEndTran");
        return SQL_ERROR;
    }
}

namespace
{
    /// The skeleton of an environment body: find the environment, raise the
    /// start event, run the operation, and record what escapes it.
    template <typename TOperation>
    SQLRETURN RunOnEnvironment(const char* in_name, quarn_uint32 in_functionId, SQLHENV in_handle,
                               TOperation in_operation)
    {
        ProfileLogger profile(in_name);
        EventHandlerHelper events(in_functionId);
        try
        {
            const HandleUse<Environment> environment = Driver::GetInstanceUnlocked()->UseEnvironment(in_handle);
            if (!environment)
            {
                LogError(in_name, "Invalid environment handle.");
                return SQL_INVALID_HANDLE;
            }
            events.StartEnvironmentFunction(environment->GetDSIEnvironment());
            // The environment's use is held until the operation has returned, so the reference
            // passed on stays good throughout.
            return in_operation(*environment);
        }
        catch (...)
        {
            // Leaving the try block has already released the environment, so the handle is looked
            // up anew to post the record.
            CInterface::LogODBCApiException(SQL_HANDLE_ENV, in_handle, in_name);
            return SQL_ERROR;
        }
    }
}

SQLRETURN CInterface::SQLGetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    QUARN_ODBC_GATE("SQLGetEnvAttr");
    FPExceptionDisabler masking;
    // The lambda captures by reference, which is sound because RunOnEnvironment calls it before
    // returning and does not store it.
    return RunOnEnvironment("SQLGetEnvAttr", SQL_API_SQLGETENVATTR, in_environment, [&](Environment& in_env) {
        return in_env.SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterface::SQLSetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                    SQLINTEGER in_stringLength)
{
    QUARN_ODBC_GATE("SQLSetEnvAttr");
    FPExceptionDisabler masking;
    return RunOnEnvironment("SQLSetEnvAttr", SQL_API_SQLSETENVATTR, in_environment, [&](Environment& in_env) {
        return in_env.SQLSetEnvAttr(in_attribute, in_value, in_stringLength);
    });
}

namespace
{
    /// The diagnostic functions record nothing of their own failures; they only log them.
    SQLRETURN LogDiagnosticFailure(const char* in_name) noexcept
    {
        try
        {
            try
            {
                throw;
            }
            catch (const std::bad_alloc&)
            {
                // Running out of memory gets a fixed text, because describing the exception would
                // have to build strings.
                LogError(in_name, "MemAllocErr");
            }
            catch (...)
            {
                std::string text;
                DescribeCurrentException().GetAsAnsiString(text);
                LogError(in_name, text.c_str());
            }
        }
        catch (...)
        {
            QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
        return SQL_ERROR;
    }

    /// A cut diagnostic text is said in the log, never as a record on the handle it is read from.
    void LogDiagnosticTruncation(const char* in_name)
    {
        try
        {
            ILogger* log = DriverLog();
            // Starts as the message's key, which is then what gets logged if there is no message
            // source to turn it into text.
            quarn_wstring text(u"StrRightTruncWarn");
            if (Quarn::Support::IMessageSource* source = Quarn::DSI::DSIDriverSingleton::GetMessageSource())
            {
                quarn_int32 native = 0;
                text = source->LoadMessage(nullptr == log ? quarn_string("en-US") : log->GetLocale(), text, ODBC_ERROR,
                                           native);
            }
            std::string narrow;
            text.GetAsAnsiString(narrow);
            QUARN_LOG_WARNING(log, "", "CInterface", in_name, "%s", narrow.c_str());
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", "WARNING_LOG");
        }
    }

    // Tells fields that hold text, and so need converting for a narrow caller, from those that
    // hold numbers, such as SQL_DIAG_NUMBER or SQL_DIAG_NATIVE.
    bool IsCharacterDiagField(SQLSMALLINT in_identifier)
    {
        switch (in_identifier)
        {
            case SQL_DIAG_SQLSTATE:
            case SQL_DIAG_MESSAGE_TEXT:
            case SQL_DIAG_DYNAMIC_FUNCTION:
            case SQL_DIAG_CLASS_ORIGIN:
            case SQL_DIAG_SUBCLASS_ORIGIN:
            case SQL_DIAG_CONNECTION_NAME:
            case SQL_DIAG_SERVER_NAME:
                return true;
            default:
                return false;
        }
    }

    bool HandleHasDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle, const char* in_name)
    {
        // The use returned here is dropped at once. It proves just that the handle is known now,
        // and the reading functions find the diagnostics again for themselves.
        if (!CInterfaceUtilities::GetDiagManager(Driver::GetInstanceUnlocked(), in_handleType, in_handle))
        {
            LogError(in_name, "Invalid handle.");
            return false;
        }
        return true;
    }
}

SQLRETURN CInterface::SQLGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                       SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    QUARN_ODBC_GATE("SQLGetDiagFieldW");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLGetDiagFieldW");
    EventHandlerHelper events(SQL_API_SQLGETDIAGFIELD);
    try
    {
        // A bad handle gives SQL_INVALID_HANDLE before anything is read. No record is posted on
        // any path here, as that would change the very records the application is reading.
        if (!HandleHasDiagnostics(in_handleType, in_handle, "SQLGetDiagFieldW"))
        {
            return SQL_INVALID_HANDLE;
        }
        return CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber, in_diagIdentifier,
                                                    out_diagInfo, in_bufferLength, out_stringLength);
    }
    catch (...)
    {
        return LogDiagnosticFailure("SQLGetDiagFieldW");
    }
}

SQLRETURN CInterface::SQLGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                     SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    QUARN_ODBC_GATE("SQLGetDiagRecW");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLGetDiagRecW");
    EventHandlerHelper events(SQL_API_SQLGETDIAGREC);
    try
    {
        if (!HandleHasDiagnostics(in_handleType, in_handle, "SQLGetDiagRecW"))
        {
            return SQL_INVALID_HANDLE;
        }
        return CInterfaceUtilities::DoGetDiagRecW(in_handleType, in_handle, in_recNumber, out_sqlState,
                                                  out_nativeError, out_messageText, in_bufferLength, out_textLength);
    }
    catch (...)
    {
        return LogDiagnosticFailure("SQLGetDiagRecW");
    }
}

SQLRETURN CInterface::SQLGetDiagField(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                      SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    QUARN_ODBC_GATE("SQLGetDiagField");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLGetDiagField");
    EventHandlerHelper events(SQL_API_SQLGETDIAGFIELD);
    try
    {
        // A number has the same form for narrow and wide callers, so the wide reader serves
        // directly and no text is converted.
        if (!IsCharacterDiagField(in_diagIdentifier))
        {
            return CInterfaceUtilities::DoGetDiagFieldW(in_handleType, in_handle, in_recNumber, in_diagIdentifier,
                                                        out_diagInfo, in_bufferLength, out_stringLength);
        }
        // Comes after the numeric fields on purpose: for those, ODBC allows negative codes such as
        // SQL_IS_INTEGER in this argument. For text a negative length makes no sense.
        if (in_bufferLength < 0)
        {
            return SQL_ERROR;
        }
        bool truncated = false;
        quarn_int64 length = 0;
        SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                // Stays -1 if the reader writes no length, so ReadText is not handed a stale or
                // random number.
                SQLSMALLINT wideLength = -1;
                const SQLRETURN result = CInterfaceUtilities::DoGetDiagFieldW(
                    in_handleType, in_handle, in_recNumber, in_diagIdentifier, out_buffer,
                    static_cast<SQLSMALLINT>(std::min<quarn_int64>(in_room, 32767)), &wideLength);
                *out_length = wideLength;
                return result;
            },
            true, 32767, static_cast<SQLCHAR*>(out_diagInfo), in_bufferLength, &length,
            NarrowTextAdapters::GetApplicationEncoding(in_handleType, in_handle), truncated);
        // The narrow text can be longer than the wide one, as a single é takes two bytes in UTF-8.
        // The length is therefore kept in 64 bits and capped at 32767, the most a SQLSMALLINT
        // holds; a bare cast would turn 40000 into -25536.
        if (SQL_SUCCEEDED(rc) && nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLSMALLINT>(std::min<quarn_int64>(length, 32767));
        }
        // The wide text may have been read whole and cut just when narrowed, so the reader's
        // SQL_SUCCESS has to be raised here. Any other code is passed on unchanged.
        if (truncated)
        {
            LogDiagnosticTruncation("SQLGetDiagField");
            if (SQL_SUCCESS == rc)
            {
                rc = SQL_SUCCESS_WITH_INFO;
            }
        }
        return rc;
    }
    catch (...)
    {
        return LogDiagnosticFailure("SQLGetDiagField");
    }
}

SQLRETURN CInterface::SQLGetDiagRec(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                    SQLCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLCHAR* out_messageText,
                                    SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    QUARN_ODBC_GATE("SQLGetDiagRec");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLGetDiagRec");
    EventHandlerHelper events(SQL_API_SQLGETDIAGREC);
    try
    {
        // The length matters just when there is a buffer; a caller that asks for the state or the
        // native error alone may pass anything.
        if (nullptr != out_messageText && in_bufferLength < 0)
        {
            return SQL_ERROR;
        }
        // Five characters and the terminating zero.
        SQLWCHAR wideState[6] = {};
        bool truncated = false;
        quarn_int64 length = 0;
        SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                // Preset to -1, as in SQLGetDiagField, for a reader that writes no length.
                SQLSMALLINT wideLength = -1;
                const SQLRETURN result = CInterfaceUtilities::DoGetDiagRecW(
                    in_handleType, in_handle, in_recNumber, (nullptr == out_sqlState) ? nullptr : wideState,
                    out_nativeError, static_cast<SQLWCHAR*>(out_buffer),
                    static_cast<SQLSMALLINT>(std::min<quarn_int64>(in_room, 32767)), &wideLength);
                *out_length = wideLength;
                return result;
            },
            false, 32767, out_messageText, in_bufferLength, &length,
            NarrowTextAdapters::GetApplicationEncoding(in_handleType, in_handle), truncated);
        // Covers SQL_NO_DATA past the last record as well as errors. The application's state
        // buffer and text length are left untouched then.
        if (!SQL_SUCCEEDED(rc))
        {
            return rc;
        }
        if (nullptr != out_sqlState)
        {
            // SQLSTATEs are plain ASCII in every encoding.
            for (int i = 0; i < 5; ++i)
            {
                // A zero among the five means that the state is too short, and a value above 0x7F
                // cannot be narrowed by a plain cast. "HY010" passes, and its five characters are
                // copied one to one.
                if (0 == wideState[i] || wideState[i] > 0x7F)
                {
                    return SQL_ERROR;
                }
                out_sqlState[i] = static_cast<SQLCHAR>(wideState[i]);
            }
            // The sixth byte, so the application's buffer must have room for six.
            out_sqlState[5] = 0;
        }
        if (nullptr != out_textLength)
        {
            *out_textLength = static_cast<SQLSMALLINT>(std::min<quarn_int64>(length, 32767));
        }
        // As in SQLGetDiagField, a cut made while narrowing turns SQL_SUCCESS into
        // SQL_SUCCESS_WITH_INFO and is noted in the log alone.
        if (truncated)
        {
            LogDiagnosticTruncation("SQLGetDiagRec");
            if (SQL_SUCCESS == rc)
            {
                rc = SQL_SUCCESS_WITH_INFO;
            }
        }
        return rc;
    }
    catch (...)
    {
        return LogDiagnosticFailure("SQLGetDiagRec");
    }
}

SQLRETURN CInterface::SQLGetFunctions(SQLHDBC in_connection, SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported)
{
    QUARN_ODBC_GATE("SQLGetFunctions");
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLGetFunctions");
    EventHandlerHelper events(SQL_API_SQLGETFUNCTIONS);
    try
    {
        const HandleUse<Connection> connection = Driver::GetInstanceUnlocked()->UseConnection(in_connection);
        if (!connection)
        {
            LogError("SQLGetFunctions", "Invalid connection handle.");
            // Reports "not supported" so that a caller which ignores the return code does not act
            // on an uninitialised value.
            if (nullptr != out_supported)
            {
                *out_supported = 0;
            }
            return SQL_INVALID_HANDLE;
        }
        events.StartConnectionFunction(connection->GetDSIConnection());
        return connection->SQLGetFunctions(in_functionId, out_supported);
    }
    catch (...)
    {
        // Unlike the diagnostic functions above, this one posts its failure on the connection,
        // where SQLGetDiagRec can read it.
        LogODBCApiException(SQL_HANDLE_DBC, in_connection, "SQLGetFunctions");
        return SQL_ERROR;
    }
}
