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
    store.WriteProfileInt(QStringLiteral("Round"), QString::fromLocal8Bit(argv[2]), 1);
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    return store.Flush() ? 0 : 1;
}
