#pragma once

#include <QString>

// One line of a progress group: bar position, the source's name (a path,
// shortened to fit) and the "%d/%d" and "%d%%" texts.
struct ProgressLine {
    int position = 0;
    QString name;
    QString count = QStringLiteral("0/0");
    QString percent = QStringLiteral("0%");
};

// The progress controls of a build, written by its worker. Implementations
// pass each call to the GUI thread as a queued call and return at once.
class IBuildProgress
{
public:
    virtual ~IBuildProgress() = default;
    virtual void SetFileRange(int maximum) = 0;
    virtual void ShowFiles(const ProgressLine& line) = 0;
    virtual void SetPageRange(int maximum) = 0;
    virtual void ShowPages(const ProgressLine& line) = 0;
    // The notification icon's tip while the build runs in the background.
    virtual void SetTrayTip(const QString& tip) = 0;
};
