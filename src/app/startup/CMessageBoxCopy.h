#pragma once

#include <QObject>

class QMessageBox;

// Ctrl+C in any of the program's message boxes copies what the box says
// (its caption, text and buttons, each part between lines of dashes) to
// the clipboard, as message boxes do on the desktop the program was
// designed for: a user can paste a refusal into a report. Watches the
// whole application once installed.
class CMessageBoxCopy : public QObject
{
public:
    explicit CMessageBoxCopy(QObject* parent = nullptr);

    // The text Ctrl+C copies from `box`.
    static QString TextOf(const QMessageBox& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
