/*
 * Filters the application's events for the copy key pressed in a message box, and answers it by
 * putting the box's text on the clipboard.
 */
#include "app/startup/CMessageBoxCopy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

CMessageBoxCopy::CMessageBoxCopy(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

QString CMessageBoxCopy::TextOf(const QMessageBox& box)
{
    const QString rule = QStringLiteral("---------------------------\n");
    QStringList buttons;
    // Mnemonic marks go: "&Yes" is copied as "Yes".
    for (const QAbstractButton* button : box.buttons())
        buttons << button->text().remove(u'&');
    QString text = box.text();
    if (!box.informativeText().isEmpty())
        text += u'\n' + box.informativeText();
    return rule + box.windowTitle() + u'\n' + rule + text + u'\n' + rule + buttons.join(QStringLiteral("   ")) + u'\n'
           + rule;
}

bool CMessageBoxCopy::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses also pass through objects that are no widgets, and the cast below needs one.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // The key reaches the focused child, such as a button, so the box is found as its window.
    const auto* box = qobject_cast<const QMessageBox*>(static_cast<QWidget*>(watched)->window());
    if (!box || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return false;
    QApplication::clipboard()->setText(TextOf(*box));
    return true;
}
