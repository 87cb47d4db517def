#include "controls/dialogs/ProgressBarPaint.h"

#include <QProgressBar>

namespace {

template <typename Change>
void changeWithoutPaint(QProgressBar& bar, Change change)
{
    // A widget whose updates are off ignores repaint(); turning them on again
    // schedules the paint (or leaves it to a parent whose updates are off).
    if (bar.testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        change();
        return;
    }
    bar.setUpdatesEnabled(false);
    change();
    bar.setUpdatesEnabled(true);
}

} // namespace

void SetProgressRange(QProgressBar& bar, int minimum, int maximum)
{
    if (bar.minimum() == minimum && bar.maximum() == maximum)
        return;
    changeWithoutPaint(bar, [&] { bar.setRange(minimum, maximum); });
}

void SetProgressValue(QProgressBar& bar, int value)
{
    if (bar.value() == value)
        return;
    changeWithoutPaint(bar, [&] { bar.setValue(value); });
}
