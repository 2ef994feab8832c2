/* The check of the C programs that drive the driver through libodbc: a
   failed expectation is printed and counted in g_failures, and the program
   goes on, so that one run reports every fault it meets. */
#pragma once

#include <stdio.h>

static int g_failures = 0;

#define EXPECT(condition, ...)                     \
    do                                             \
    {                                              \
        if (!(condition))                          \
        {                                          \
            fprintf(stderr, "FAIL: " __VA_ARGS__); \
            fprintf(stderr, "\n");                 \
            ++g_failures;                          \
        }                                          \
    } while (0)
