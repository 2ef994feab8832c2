/* Preloaded by the tests of slow calls: every open of the one file named
   by QUARN_SLOW_OPEN_FILE takes QUARN_SLOW_OPEN_MS milliseconds (a settings
   file on a slow network disk), whichever call opens it; and a look-up of
   the host name QUARN_STALLED_NAME takes QUARN_STALLED_MS (a resolver that
   does not answer); and the first flush of a stream to a file below the
   folder QUARN_STALLED_LOG_FOLDER takes QUARN_STALLED_LOG_MS (a log on a
   disk that stalls). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Sleeps the milliseconds in_variable says when in_name is what in_match names. */
static void delay_if(const char* in_name, const char* in_match, const char* in_variable)
{
    const char* slow = getenv(in_match);
    if ((NULL == in_name) || (NULL == slow) || (0 != strcmp(in_name, slow)))
    {
        return;
    }
    const char* ms = getenv(in_variable);
    const long wait = (NULL == ms) ? 1000 : atol(ms);
    struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    while (0 != nanosleep(&pause, &pause))
    {
    }
}

static void delay_if_slow(const char* in_path)
{
    delay_if(in_path, "QUARN_SLOW_OPEN_FILE", "QUARN_SLOW_OPEN_MS");
}

#define NEXT(name) ((name##_fn)dlsym(RTLD_NEXT, #name))

typedef int (*open_fn)(const char*, int, ...);
typedef int (*open64_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef FILE* (*fopen_fn)(const char*, const char*);
typedef FILE* (*fopen64_fn)(const char*, const char*);

static mode_t mode_of(int in_flags, va_list in_args)
{
    return ((in_flags & O_CREAT) || ((in_flags & O_TMPFILE) == O_TMPFILE)) ? (mode_t)va_arg(in_args, int) : 0;
}

static int open_after_delay(open_fn in_next, const char* in_path, int in_flags, va_list in_args)
{
    const mode_t mode = mode_of(in_flags, in_args);
    delay_if_slow(in_path);
    return in_next(in_path, in_flags, mode);
}

int open(const char* in_path, int in_flags, ...)
{
    va_list args;
    va_start(args, in_flags);
    const int fd = open_after_delay(NEXT(open), in_path, in_flags, args);
    va_end(args);
    return fd;
}

int open64(const char* in_path, int in_flags, ...)
{
    va_list args;
    va_start(args, in_flags);
    const int fd = open_after_delay((open_fn)NEXT(open64), in_path, in_flags, args);
    va_end(args);
    return fd;
}

int openat(int in_folder, const char* in_path, int in_flags, ...)
{
    va_list args;
    va_start(args, in_flags);
    const mode_t mode = mode_of(in_flags, args);
    va_end(args);
    delay_if_slow(in_path);
    return NEXT(openat)(in_folder, in_path, in_flags, mode);
}

FILE* fopen(const char* in_path, const char* in_mode)
{
    delay_if_slow(in_path);
    return NEXT(fopen)(in_path, in_mode);
}

FILE* fopen64(const char* in_path, const char* in_mode)
{
    delay_if_slow(in_path);
    return NEXT(fopen64)(in_path, in_mode);
}

typedef int (*getaddrinfo_fn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

int getaddrinfo(const char* in_node, const char* in_service, const struct addrinfo* in_hints,
                struct addrinfo** out_result)
{
    delay_if(in_node, "QUARN_STALLED_NAME", "QUARN_STALLED_MS");
    return NEXT(getaddrinfo)(in_node, in_service, in_hints, out_result);
}

typedef int (*fflush_fn)(FILE*);

/* Whether the stream's file lies below the folder. */
static int below(FILE* in_stream, const char* in_folder)
{
    const int fd = (NULL == in_stream) ? -1 : fileno(in_stream);
    if (fd < 0)
    {
        return 0;
    }
    char link[64];
    char path[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof(path) - 1);
    if (length <= 0)
    {
        return 0;
    }
    path[length] = '\0';
    const size_t folder = strlen(in_folder);
    return (0 == strncmp(path, in_folder, folder)) && ('/' == path[folder]);
}

int fflush(FILE* in_stream)
{
    static atomic_int s_stalled;
    const char* folder = getenv("QUARN_STALLED_LOG_FOLDER");
    if ((NULL != folder) && below(in_stream, folder) && (0 == atomic_exchange(&s_stalled, 1)))
    {
        delay_if(folder, "QUARN_STALLED_LOG_FOLDER", "QUARN_STALLED_LOG_MS");
    }
    return NEXT(fflush)(in_stream);
}
