// A filter of system calls that makes the kernel refuse membarrier (EPERM)
// for the rest of the calling process, as a sandbox that does not know the
// call does: the driver then falls back to fences.  For child processes of
// the tests only.
#pragma once

#include <cerrno>
#include <cstddef>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QuarnTest
{
    inline bool RefuseMembarrier()
    {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<__u32>(offsetof(seccomp_data, nr))),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_membarrier, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
        return (0 == ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0))
            && (0 == ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program));
    }
}
