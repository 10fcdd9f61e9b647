#pragma once

// Checks that a folder cannot be written run in a death-test child: root writes anywhere, so under
// root the child gives up root first; any other user has the folder made read-only.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

inline void becomeUnprivilegedOrLockFolder(const QString& folder)
{
    if (geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            std::fprintf(stderr, "cannot drop privileges\n");
            std::exit(2);
        }
    } else {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
}

// A check inside the child: on failure it says which and ends the child with 1.
#define CHILD_EXPECT(cond)                                                                                             \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "failed: %s\n", #cond);                                                               \
            std::exit(1);                                                                                              \
        }                                                                                                              \
    } while (0)
