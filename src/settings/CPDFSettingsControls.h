#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

// The plain controls the settings pages are made of, built one way: lists
// fixed at creation, radio groups in their order, digits-only number
// fields. Each control is named for the test drivers and screenshots.
namespace CPDFSettingsControls {

// A drop-down list (not editable) of fixed items.
QComboBox* DropDown(const QString& objectName, const QStringList& items);
// Radio buttons of one group, in order; the caller places them.
QList<QAbstractButton*> Radios(const QStringList& texts);
// A right-aligned field that takes digits only.
QLineEdit* NumberField(const QString& objectName);
// A group box with a grid inside.
QGroupBox* Group(const QString& title, QGridLayout*& grid);
// Enables every control of a list.
void Enable(const QList<QWidget*>& controls, bool enabled);

} // namespace CPDFSettingsControls
