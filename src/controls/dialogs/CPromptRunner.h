#pragma once

#include <functional>

class QDialog;

// Runs a question's dialog until it is answered and returns what exec()
// would. Normally that is exec(); while a job runs, the job's loop runs the
// question instead, without Qt's modality, which would keep the desktop's
// close requests (close box, Alt+F4) from the main window. GUI thread.
namespace CPromptRunner {

using Runner = std::function<int(QDialog& dialog)>;

int Exec(QDialog& dialog);
// Replaces the runner (an empty one restores exec()) and returns the one
// it replaced, so that the caller can put it back.
Runner SetRunner(Runner runner);

} // namespace CPromptRunner
