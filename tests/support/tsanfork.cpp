// Linked into the test programs of the ThreadSanitizer build alone (the tsan preset).
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's
// memory until it executes the program. gcc 12's ThreadSanitizer takes that clone for a fork and
// does its bookkeeping of a forked child there, in the memory it shares with the parent: the
// parent's thread then ignores every access and lock for good, and the next thread it starts ends
// the program ("starting new threads after multi-threaded fork is not supported"). Here that
// clone is made a fork, which ThreadSanitizer follows, before it reaches the sanitizer. The child
// reports a failed start through a pipe, as under vfork, and the descriptor of the child that the
// parent waits on is opened after the fork. Any other clone goes on as it came.

#include <linux/sched.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using CloneFunction = int (*)(int (*)(void *), void *, int, void *, ...);

constexpr int VforkFlags = CLONE_VM | CLONE_VFORK;

bool StartsAProgram(int flags)
{
    return (flags & VforkFlags) == VforkFlags && (flags & CSIGNAL) == SIGCHLD
        && (flags & ~(VforkFlags | CLONE_PIDFD | CSIGNAL)) == 0;
}

} // namespace

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) noexcept
{
    va_list more;
    va_start(more, arg);
    int *parentTid = va_arg(more, int *);
    void *tls = va_arg(more, void *);
    int *childTid = va_arg(more, int *);
    va_end(more);

    if (!StartsAProgram(flags)) {
        static const auto next = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    }
    const pid_t child = fork();
    if (child == 0)
        _exit(fn(arg));
    if (child > 0 && (flags & CLONE_PIDFD)) {
        const int descriptor = int(syscall(SYS_pidfd_open, child, 0));
        if (descriptor < 0) {
            const int error = errno;
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            errno = error;
            return -1;
        }
        *parentTid = descriptor;
    }
    return child;
}
