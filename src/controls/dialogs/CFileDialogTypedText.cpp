/*
 * Turns the text of a name field into absolute or folder-based paths by string work alone. Paths
 * chooses between one name and a quoted list by the first character, then passes each name through
 * Path.
 */
#include "controls/dialogs/CFileDialogTypedText.h"

#include <QDir>

namespace {

QString joined(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
}

} // namespace

QStringList CFileDialogTypedText::Paths(const QString& text, const QString& folder, const QString& home)
{
    if (text.isEmpty())
        return {};
    if (!IsQuotedList(text))
        return {Path(text, folder, home)};
    QStringList paths;
    for (const QString& name : QuotedNames(text))
        paths << Path(name, folder, home);
    return paths;
}

QString CFileDialogTypedText::Path(const QString& name, const QString& folder, const QString& home)
{
    if (name == QLatin1String("~"))
        return QDir::cleanPath(home);
    // Only "~" itself and "~/" mean home; "~bob" falls through and is a name in the folder.
    if (name.startsWith(QLatin1String("~/")))
        return joined(home, name.mid(2));
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    return joined(folder, name);
}

bool CFileDialogTypedText::IsQuotedList(const QString& text)
{
    return text.startsWith(u'"');
}

QStringList CFileDialogTypedText::QuotedNames(const QString& text)
{
    QStringList names;
    const QStringList parts = text.split(u'"');
    // Text between quotes lands at the odd indexes: "a" "b" splits into an empty part, a, a space,
    // b and an empty part.
    for (qsizetype k = 1; k < parts.size(); k += 2) {
        if (!parts.at(k).isEmpty())
            names << parts.at(k);
    }
    return names;
}

QString CFileDialogTypedText::Quoted(const QStringList& names)
{
    return names.size() == 1 ? names.constFirst() : u'"' + names.join(QStringLiteral("\" \"")) + u'"';
}
