/* Sessions freed as their threads end: by the destructor of a pthread key
 * (which runs after the thread's own thread-local storage is destroyed) on
 * threads that used the client before, so that the client's thread-local
 * state of the thread exists and is gone when the session is freed.  The
 * program ends 0; run under valgrind (see CMakeLists.txt) nothing of a
 * thread may be lost: a free there that starts a thread of its own
 * registers a destructor of the exiting thread's storage that never runs,
 * and loses it. */
#include <pthread.h>
#include <stdio.h>

#include "cass.h"

enum { THREADS = 4 };

static pthread_key_t g_key;

static void free_held(void* held)
{
    cass_session_free((CassSession*)held);
}

static void* body(void* unused)
{
    (void)unused;
    /* A session freed in the thread's life: the client's state of the
     * thread is made, as on any thread that connected. */
    cass_session_free(cass_session_new());
    pthread_setspecific(g_key, cass_session_new());
    return NULL;
}

int main(void)
{
    pthread_t threads[THREADS];
    if (0 != pthread_key_create(&g_key, &free_held))
    {
        return 2;
    }
    for (int i = 0; i < THREADS; ++i)
    {
        if (0 != pthread_create(&threads[i], NULL, &body, NULL))
        {
            return 2;
        }
    }
    for (int i = 0; i < THREADS; ++i)
    {
        pthread_join(threads[i], NULL);
    }
    puts("sessions freed by thread-exit destructors");
    return 0;
}
