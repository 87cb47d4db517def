#pragma once

#include "EventWait.h"
#include "platform/CFileTypes.h"

#include <QCoreApplication>

// Waits, the event loop running, until the program's type table has been
// read (a hang: the bound), and lets its news reach the models; the
// window's thread. Says whether it was read.
inline bool waitForFileTypes()
{
    const bool read = pollUntil([] {
        QCoreApplication::processEvents();
        return CFileTypes::Table() != nullptr;
    });
    QCoreApplication::processEvents(); // the news, posted as the table was set
    return read;
}
