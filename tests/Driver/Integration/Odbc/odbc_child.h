/* A child process of the C programs that drive the driver: the work runs
   in the child, which writes its answers to a pipe, so that work that ends
   its process (a crash, a sanitizer's report) is seen by the parent with
   the answers written before it ended. */
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

/* Forks a child that ends with in_work(in_argument, the pipe's write end)
   as its exit status; *out_answers reads what it writes. Answers the
   child's pid, for waitpid. */
static inline pid_t odbc_fork_child(int (*in_work)(const void*, int), const void* in_argument, FILE** out_answers)
{
    int fds[2];
    if (0 != pipe(fds))
    {
        perror("pipe");
        exit(2);
    }
    fflush(NULL);
    const pid_t child = fork();
    if (0 == child)
    {
        close(fds[0]);
        _exit(in_work(in_argument, fds[1]));
    }
    close(fds[1]);
    *out_answers = fdopen(fds[0], "r");
    return child;
}
