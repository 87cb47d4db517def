#include "controls/dialogs/CPromptRunner.h"

#include <QDialog>

namespace CPromptRunner {

namespace {

Runner& current()
{
    static Runner runner;
    return runner;
}

} // namespace

int Exec(QDialog& dialog)
{
    // Copied: a question asked from inside the question may change it.
    const Runner runner = current();
    return runner ? runner(dialog) : dialog.exec();
}

Runner SetRunner(Runner runner)
{
    Runner previous = std::move(current());
    current() = std::move(runner);
    return previous;
}

} // namespace CPromptRunner
