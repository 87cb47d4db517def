#pragma once

#include <QByteArray>
#include <QString>

// The reports of the program's check that its window's thread never waits
// on a worker (platform/WindowThreadWaits.h), which a journey turns on in
// the program it starts and fails on.
namespace WindowWaitReport {

// The environment variable that turns the check on.
QString Variable();

// The reports in a program's standard error, each with its stack: the
// program's own frames named by addr2line from `program`, the binary
// that ran. Empty when there are none.
QString Found(const QByteArray& standardError, const QString& program);

} // namespace WindowWaitReport
