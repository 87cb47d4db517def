#include "settings/CPDFSettingsProfile.h"

#include "platform/CProfileStore.h"
#include "settings/IPasswordProtector.h"

#include <QRegularExpression>

void CPDFSettingsProfile::Load(const CProfileStore& store, PDFSettingsPage page, const QString& section,
                               const QString& prefix, IPasswordProtector* protector, PDFSettingsSnapshot& values)
{
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        if (row.page == page)
            LoadRow(store, row, section, CPDFSettingsTable::ValueName(row, prefix), protector, values);
    }
}

void CPDFSettingsProfile::Save(CProfileStore& store, PDFSettingsPage page, const QString& section,
                               const QString& prefix, IPasswordProtector* protector, const PDFSettingsSnapshot& values)
{
    // The row accessors take a mutable snapshot; saving only reads it.
    PDFSettingsSnapshot& source = const_cast<PDFSettingsSnapshot&>(values);
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        if (row.page == page)
            SaveRow(store, row, section, CPDFSettingsTable::ValueName(row, prefix), protector, source);
    }
}

void CPDFSettingsProfile::LoadRow(const CProfileStore& store, const PDFSettingRow& row, const QString& section,
                                  const QString& name, IPasswordProtector* protector, PDFSettingsSnapshot& values)
{
    PDFSettingsSnapshot& defaults = const_cast<PDFSettingsSnapshot&>(CPDFSettingsTable::Defaults());
    switch (row.kind) {
    case PDFSettingKind::Integer:
    case PDFSettingKind::ColorComponent: {
        const int fallback = *row.integer(defaults);
        const int value = store.GetProfileInt(section, name, fallback);
        *row.integer(values) = CPDFSettingsTable::IsInRange(row, value) ? value : fallback;
        break;
    }
    case PDFSettingKind::Length: {
        double value = 0;
        const bool read = ParseLeadingNumber(store.GetProfileString(section, name), value);
        *row.length(values) = read && CPDFSettingsTable::IsInRange(row, value) ? float(value) : *row.length(defaults);
        break;
    }
    case PDFSettingKind::Text: *row.text(values) = store.GetProfileString(section, name, *row.text(defaults)); break;
    case PDFSettingKind::ProtectedText: {
        QByteArray stored;
        if (!protector)
            break;
        QString& text = *row.text(values);
        text.clear();
        // Protected values are the security page's.
        if (store.GetProfileBinary(section, name, stored) && !protector->Unprotect(stored, text)) {
            values.Security.UnreadablePasswords.append(QLatin1String(row.name));
            values.Security.UnreadableReason = protector->UnreadableReason();
        }
        break;
    }
    case PDFSettingKind::NameList: *row.names(values) = LoadNames(store, section, name); break;
    }
}

void CPDFSettingsProfile::SaveRow(CProfileStore& store, const PDFSettingRow& row, const QString& section,
                                  const QString& name, IPasswordProtector* protector, PDFSettingsSnapshot& values)
{
    switch (row.kind) {
    case PDFSettingKind::Integer:
    case PDFSettingKind::ColorComponent: store.WriteProfileInt(section, name, *row.integer(values)); break;
    case PDFSettingKind::Length: store.WriteProfileString(section, name, FormatLength(*row.length(values))); break;
    case PDFSettingKind::Text: store.WriteProfileString(section, name, *row.text(values)); break;
    case PDFSettingKind::ProtectedText: {
        // A stored password that could not be read stays as it is stored
        // until a new one is typed: its key may be back in the next session.
        if (row.text(values)->isEmpty() && values.Security.UnreadablePasswords.contains(QLatin1String(row.name)))
            break;
        // A typed one that can't be stored now (no key can be kept
        // anywhere) leaves the stored one as it is: the user was told when
        // the page took it, and it is never kept in the clear.
        QByteArray stored;
        if (!protector)
            store.RemoveEntry(section, name);
        else if (protector->Protect(*row.text(values), stored))
            store.WriteProfileBinary(section, name, stored);
        break;
    }
    case PDFSettingKind::NameList: SaveNames(store, section, name, *row.names(values)); break;
    }
}

QStringList CPDFSettingsProfile::LoadNames(const CProfileStore& store, const QString& section, const QString& name)
{
    // The count is only a bound: the list ends at the first name missing,
    // so a damaged count cannot make the load run on.
    const int count = std::min(store.GetProfileInt(section, name + QLatin1String("Count"), 0), kMaxNames);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString entry = name + QString::number(i);
        if (!store.HasEntry(section, entry))
            break;
        const QString text = store.GetProfileString(section, entry);
        if (text.size() <= kMaxNameLength)
            names.append(text);
    }
    return names;
}

void CPDFSettingsProfile::SaveNames(CProfileStore& store, const QString& section, const QString& name,
                                    const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i)
        store.WriteProfileString(section, name + QString::number(i), names.at(i));
    store.WriteProfileInt(section, name + QLatin1String("Count"), int(names.size()));
    // Names after the list (a longer list before, or more than were read)
    // would stay in every later profile.
    for (int i = int(names.size()); store.HasEntry(section, name + QString::number(i)); ++i)
        store.RemoveEntry(section, name + QString::number(i));
}

QString CPDFSettingsProfile::FormatLength(float value)
{
    return QString::number(double(value), 'f', 3);
}

bool CPDFSettingsProfile::ParseLeadingNumber(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    value = match.captured(0).trimmed().toDouble(&ok);
    return ok;
}
