#pragma once

class QProgressBar;

// QProgressBar paints itself at once for each new value, and for a new
// range that resets it, however often a worker reports. These change the
// bar and leave its paint to its window's next one, with the texts beside
// it. GUI thread.
void SetProgressRange(QProgressBar& bar, int minimum, int maximum);
void SetProgressValue(QProgressBar& bar, int value);
