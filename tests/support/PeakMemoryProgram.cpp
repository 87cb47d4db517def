// Runs a program as its child, waits for it and says how it ended and the
// most memory it held at once: "EXIT PEAK_KB" on standard output (EXIT -1
// when a signal ended it); what the program writes goes to standard error.
//
//   velmora_peak_memory_program PROGRAM [ARGUMENT...]
//
// The kernel counts a child's peak from the memory it was forked with: a
// program forked from a test starts at the test's own size, which grows
// with what the test made before. Forked from this small program, the
// peak is the program's own. The program ends with this one, so a test
// that takes it for hung ends both by killing this one.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const pid_t self = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return 3;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self) // this one ended before the line above
            ::_exit(127);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {
    };
    pid_t ended = -1;
    do
        ended = ::wait4(child, &status, 0, &usage);
    while (ended < 0 && errno == EINTR);
    if (ended != child)
        return 3;
    std::printf("%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss);
    return 0;
}
