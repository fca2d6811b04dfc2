/*
 * Builds and installs a seccomp BPF program that answers each listed system call with its errno,
 * or ends the process, and lets every other call through. Without a known processor architecture
 * nothing is installed, and the install then reports false.
 */
#include "support/SystemCallFilter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>

namespace {

#if defined(__x86_64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kAuditArch = 0;
#endif

} // namespace

bool SystemCallFilterAvailable() { return kAuditArch != 0; }

bool WriteRefusalAvailable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return SystemCallFilterAvailable();
#endif
}

bool RefuseSystemCalls(const std::vector<RefusedCall>& calls)
{
    if (!SystemCallFilterAvailable())
        return false;
    // The program first loads the architecture from seccomp_data. A call made under another
    // architecture, whose numbering differs, jumps to the allow, and only matching calls go on to
    // load the call number.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const RefusedCall& call : calls) {
        // On a match the jump offset is 0, so the return right after it runs. Otherwise it skips
        // that return and moves to the next comparison.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call.number), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, call.error == kEndsTheProcess
                                                       ? SECCOMP_RET_KILL_PROCESS
                                                       : SECCOMP_RET_ERRNO | static_cast<__u32>(call.error)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // PR_SET_NO_NEW_PRIVS must be set first for an unprivileged process to install a filter. Once
    // installed, the filter stays for the process's lifetime.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
