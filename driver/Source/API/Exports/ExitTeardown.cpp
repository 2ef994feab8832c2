// The teardown of the library's static objects at process exit.
//
// The compiler registers the destructor of each static object with the C
// library when the object is made (at load, or at its first use), and the
// library's own exit handlers are registered the same way.  Left there, they
// would all run as the process exits, before the exit handlers and static
// destructors of the application that were registered earlier (an atexit
// handler at the start of main, a static object that holds a connection),
// which then free their handles, or a thread that still runs calls, on a
// driver whose objects are gone.
//
// The library is linked with --wrap=__cxa_atexit: every such registration
// of its own comes here and is kept in a list, and one handler, registered
// with the C library in the place of the first, runs that list at exit,
// last first, only once the driver does not run (it never started, or it
// stopped when the last environment was freed).  While a handle is live
// nothing of the library is destroyed: the handles work until the
// application frees them, and the process ends with the objects in place.
#include <cstdlib>

#include <pthread.h>

#include "ODBC/CInterface/CInterface.h"
#include "Support/PlatformAbstraction/ForkHold.h"

extern "C" int __real___cxa_atexit(void (*in_function)(void*), void* in_argument, void* in_dso);
extern "C" int __wrap___cxa_atexit(void (*in_function)(void*), void* in_argument, void* in_dso);

namespace
{
    struct ExitFunction
    {
        void (*m_function)(void*);
        void* m_argument;
        ExitFunction* m_next;
    };

    // Constant-initialised and never destroyed: the first registrations come
    // while the library loads, before any of its constructors has run.
    pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
    ExitFunction* s_functions = nullptr;
    bool s_handlerRegistered = false;

    // Held through a fork: a child makes static objects too.  Taken last of
    // all, as a static may be made under any other lock.
    void LockExitFunctionsForFork()
    {
        ::pthread_mutex_lock(&s_lock);
    }

    void UnlockExitFunctionsAfterFork()
    {
        ::pthread_mutex_unlock(&s_lock);
    }

    __attribute__((constructor)) void AddExitFunctionsForkHandlers()
    {
        Quarn::Support::ForkHold::Add(Quarn::Support::ForkHold::RANK_EXIT_FUNCTIONS, &LockExitFunctionsForFork,
                                      &UnlockExitFunctionsAfterFork, &UnlockExitFunctionsAfterFork);
    }

    ExitFunction* TakeLast()
    {
        ::pthread_mutex_lock(&s_lock);
        ExitFunction* last = s_functions;
        if (nullptr != last)
        {
            s_functions = last->m_next;
        }
        ::pthread_mutex_unlock(&s_lock);
        return last;
    }

    void RunAtExit(void*)
    {
        if (!Quarn::ODBC::CInterface::ClaimExitTeardown())
        {
            return;
        }
        // A destructor that registers another (a static made during the
        // teardown) puts it first: it runs next, as the C library would run it.
        while (ExitFunction* last = TakeLast())
        {
            last->m_function(last->m_argument);
            std::free(last);
        }
    }
}

extern "C" int __wrap___cxa_atexit(void (*in_function)(void*), void* in_argument, void* in_dso)
{
    ExitFunction* entry = static_cast<ExitFunction*>(std::malloc(sizeof(ExitFunction)));
    if (nullptr == entry)
    {
        return __real___cxa_atexit(in_function, in_argument, in_dso);
    }
    entry->m_function = in_function;
    entry->m_argument = in_argument;
    ::pthread_mutex_lock(&s_lock);
    if (!s_handlerRegistered)
    {
        if (0 != __real___cxa_atexit(&RunAtExit, nullptr, in_dso))
        {
            ::pthread_mutex_unlock(&s_lock);
            std::free(entry);
            return -1;
        }
        s_handlerRegistered = true;
    }
    entry->m_next = s_functions;
    s_functions = entry;
    ::pthread_mutex_unlock(&s_lock);
    return 0;
}
