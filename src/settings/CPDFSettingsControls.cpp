/*
 * Builds Qt widgets for the caller to place: each builder returns them without a parent, so they
 * belong to the caller until a layout or parent takes them over.
 */
#include "settings/CPDFSettingsControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace CPDFSettingsControls {

QComboBox* DropDown(const QString& objectName, const QStringList& items)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->addItems(items);
    return combo;
}

// `texts` must not be empty, since the first button becomes the owner of the button group. That
// group keeps the radios exclusive even when they are placed in different parents.
QList<QAbstractButton*> Radios(const QStringList& texts)
{
    QList<QAbstractButton*> group;
    auto* exclusive = new QButtonGroup;
    for (const QString& text : texts) {
        auto* radio = new QRadioButton(text);
        exclusive->addButton(radio);
        group.append(radio);
    }
    // The group lives as long as its first button.
    exclusive->setParent(group.first());
    return group;
}

QLineEdit* NumberField(const QString& objectName)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAlignment(Qt::AlignRight);
    // The validator checks the whole typed text but lets it be empty, so a missing number or a
    // range has to be checked by whoever reads the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return edit;
}

QGroupBox* Group(const QString& title, QGridLayout*& grid)
{
    auto* box = new QGroupBox(title);
    grid = new QGridLayout(box);
    return box;
}

void Enable(const QList<QWidget*>& controls, bool enabled)
{
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

} // namespace CPDFSettingsControls
