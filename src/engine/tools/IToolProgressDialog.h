#pragma once

#include "engine/base/CJobState.h"
#include "engine/base/IBuildProgress.h"
#include "engine/base/IJobPrompts.h"

// What a tool driver needs of its tool's progress dialog: the job state it
// polls before each source and page (made with the tool's Run and Pause
// codes, see ToolJobStateCodes), the two progress groups, and the message
// boxes it owns. The driver calls it from the tool's worker thread; the
// dialog keeps widgets on the GUI thread (queued progress, blocking
// questions). SetTrayTip is not used by tools.
class IToolProgressDialog : public IBuildProgress, public IJobPrompts
{
public:
    virtual CJobState& JobState() = 0;
};
