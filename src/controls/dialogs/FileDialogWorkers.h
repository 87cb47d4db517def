#pragma once

class CDetachedWorkers;

// The workers of every file dialog (listings, the look at OK's choice),
// owned by the application: a dialog that goes leaves a look that is
// merely slow to end by itself (it is cancelled), and one held by a disk
// that does not answer to the stuck rule, at the program's end rather than
// at the dialog's close. Their results come on the GUI thread.
namespace FileDialogWorkers {
CDetachedWorkers& Instance();
}
