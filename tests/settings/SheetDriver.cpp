/*
 * Turns a test's steps into operations on the sheet's real widgets. Controls are looked up on the
 * active page, so open() comes first; click(), type(), choose() and check() do nothing when the
 * control isn't found.
 */
#include "SheetDriver.h"

#include "EventWait.h"
#include "settings/CPDFSettingsPropertyPage.h"

#include <QListWidget>
#include <QTest>

bool SheetDriver::open(const QString& caption)
{
    auto* list = m_dialog->findChild<QListWidget*>(QStringLiteral("pageList"));
    const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    list->setCurrentItem(items.first());
    // Asks the dialog which page is active, since selecting the list item alone doesn't prove the
    // sheet switched.
    return m_dialog->GetActivePage()->Caption() == caption;
}

QWidget* SheetDriver::page() const
{
    return m_dialog->GetActivePage()->GetPageWindow();
}

QAbstractButton* SheetDriver::button(const QString& text) const
{
    for (QAbstractButton* b : page()->findChildren<QAbstractButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QLineEdit* SheetDriver::edit(const QString& objectName) const
{
    return page()->findChild<QLineEdit*>(objectName);
}

QComboBox* SheetDriver::combo(const QString& objectName) const
{
    return page()->findChild<QComboBox*>(objectName);
}

void SheetDriver::click(const QString& text)
{
    QAbstractButton* b = button(text);
    if (b)
        b->click();
}

void SheetDriver::type(const QString& objectName, const QString& text)
{
    if (QLineEdit* e = edit(objectName))
        e->setText(text);
}

bool SheetDriver::ok()
{
    m_dialog->accept();
    // OK looks at the pages' paths on workers first, then checks them.
    const bool answered = QTest::qWaitFor([this] { return !m_dialog->LookingAtPaths(); }, kEventWaitMs);
    // A wait that times out counts as not closed.
    return answered && m_dialog->result() == QDialog::Accepted;
}

void SheetDriver::choose(const QString& objectName, int index)
{
    if (QComboBox* c = combo(objectName)) {
        c->setCurrentIndex(index);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex().
        emit c->activated(index);
    }
}

void SheetDriver::check(const QString& text, bool checked)
{
    QAbstractButton* b = button(text);
    // A click toggles, so a control already in the wanted state is left alone.
    if (b && b->isChecked() != checked)
        b->click();
}
