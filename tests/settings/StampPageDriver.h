#pragma once

#include "controls/dialogs/CCommonDialogRunner.h"

#include <QStringList>

// The image chooser answered by script: the next path, or a cancel when
// none is left.
class ScriptedImageChooser : public CCommonDialogRunner
{
public:
    ScriptedImageChooser() { setCurrent(this); }
    ~ScriptedImageChooser() override { setCurrent(nullptr); }
    FolderAnswer ChooseFolder(CFolderDialog&) override { return {}; }
    FileAnswer ChooseFiles(const FileRequest& request) override
    {
        requests.append(request);
        if (answers.isEmpty())
            return {};
        return {true, {answers.takeFirst()}};
    }
    QStringList answers;
    QList<FileRequest> requests;
};
