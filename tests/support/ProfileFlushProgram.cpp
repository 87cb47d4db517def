// A second copy of the program's profile handling, for the tests of two
// copies saving at once: opens the profile store on FILE, changes KEY in
// the section "Round", says "ready", and saves when a line comes on its
// input. Exit 0 when the save succeeded.
//
//   velmora_profile_flush_program FILE KEY

#include "platform/CProfileStore.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    CProfileStore store(QString::fromLocal8Bit(argv[1]));
    if (const QString problem = store.LoadProblem(); !problem.isEmpty())
        std::fprintf(stderr, "loaded with a problem: %s\n", qPrintable(problem));
    store.WriteProfileInt(QStringLiteral("Round"), QString::fromLocal8Bit(argv[2]), 1);
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    if (store.Flush())
        return 0;
    // The test shows this: a failed save says why.
    std::fprintf(stderr, "not saved: %s\n", qPrintable(store.LastWriteError()));
    return 1;
}
