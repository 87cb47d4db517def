/*
 * Turns the settings values of a profile store into the text of a project file and back. Saving
 * filters the values, adds a format marker and a digest, and writes the result under a time limit.
 * Loading reads the file, then tests its structure, its digest and its number ranges in that
 * order, before a store is changed. Both directions share one lookup of known paths, built from
 * the settings table, and one digest routine, so a change to how the digest is formed makes files
 * saved earlier fail. Failures come back as a reason text, with the line at fault where one is
 * found.
 */
#include "settings/CPDFSettingsProjectFile.h"

#include "platform/CAtomicFileWriter.h"
#include "platform/CBoundedPathQuery.h"
#include "settings/CPDFSettingsPDFPageHeaderFooterPropertyPage.h"
#include "settings/CPDFSettingsPDFWatermarksPropertyPage.h"
#include "settings/CPDFSettingsTable.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace {

// The file is the user's, and may lie on a disk that does not answer: it
// is read and written through the door, with a bound that leaves a slow
// disk time to write it whole.
constexpr int kFileBoundMs = 20000;

const QString kSettings = QStringLiteral("Settings");
const QString kMarker = QStringLiteral("VelmoraProjectFile");
const QString kFormatKey = QStringLiteral("VelmoraProjectFile/Format");
const QString kDigestKey = QStringLiteral("VelmoraProjectFile/Digest");
const QString kFormat = QStringLiteral("Velmora PDF settings 1");

// Every stored value of the settings table by its path below "Settings";
// a name list by its base name, which takes "Count" and numbers after it.
struct KnownValues {
    // The pointers lead into the rows of the settings table, so those rows must stay in place for
    // as long as the lookup is used.
    QHash<QString, const PDFSettingRow*> values;
    QHash<QString, const PDFSettingRow*> nameLists;
};

const KnownValues& knownValues()
{
    // Built on the first call and kept. C++ makes this initialization safe when a worker and
    // another thread arrive together; afterwards the lookup is only read.
    static const KnownValues known = [] {
        KnownValues k;
        for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
            const QString prefix = CPDFSettingsTable::Prefix(row.page);
            // The group path has to begin with "Settings/": mid(9) drops those nine characters,
            // which leaves a path such as "GeneralSettings/GeneralSettings_BuildMode".
            const QString path =
                CProfileStore::GroupPath(CPDFSettingsTable::Section(row.page)).mid(kSettings.size() + 1) + u'/'
                + CPDFSettingsTable::ValueName(row, prefix);
            (row.kind == PDFSettingKind::NameList ? k.nameLists : k.values).insert(path, &row);
        }
        return k;
    }();
    return known;
}

// A history section of a page, below "Settings", and its names' prefix.
bool isHistoryValue(const QString& path)
{
    const std::pair<const char*, const char*> histories[] = {
        {CPDFSettingsPDFPageHeaderFooterPropertyPage::kHistorySection,
         CPDFSettingsPDFPageHeaderFooterPropertyPage::kHistoryPrefix},
        {CPDFSettingsPDFWatermarksPropertyPage::kHistorySection, CPDFSettingsPDFWatermarksPropertyPage::kHistoryPrefix},
    };
    for (const auto& [section, prefix] : histories) {
        const QString start = CProfileStore::GroupPath(QLatin1String(section)).mid(kSettings.size() + 1) + u'/'
                              + QLatin1String(prefix) + u'_';
        // What follows the prefix and "_" is free, except that a further "/" would mean a deeper
        // group, which is not a history value.
        if (path.startsWith(start) && !path.mid(start.size()).contains(u'/'))
            return true;
    }
    return false;
}

// "Settings/PDFPageHeader&Footer" as an INI line writes it: "\" for "/",
// "%26" for "&".
QString unescapeIni(QByteArray text)
{
    // The separators are replaced before the percent codes are decoded, so a "%5C" in a name ends
    // up as a real backslash and not as a "/".
    text.replace('\\', '/');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// The line of the file that holds `key` (a full path), 0 when none does.
int lineOf(const QByteArray& raw, const QString& key)
{
    QString section;
    int number = 0;
    for (const QByteArray& line : raw.split('\n')) {
        ++number;
        const QByteArray text = line.trimmed();
        if (text.startsWith('[') && text.endsWith(']')) {
            section = unescapeIni(text.mid(1, text.size() - 2));
            continue;
        }
        const qsizetype equals = text.indexOf('=');
        // Skips lines without "=" and lines with nothing before it; they are still counted, so the
        // number matches what a text editor shows.
        if (equals <= 0)
            continue;
        const QString name = unescapeIni(text.left(equals).trimmed());
        // Keys before the first group, or under [General], have no group in their path: "a=1"
        // there is key "a", while under [Settings] it is "Settings/a".
        const bool root = section.isEmpty() || section == QStringLiteral("General");
        if ((root ? name : section + u'/' + name) == key)
            return number;
    }
    return 0;
}

QString shown(const QVariant& value)
{
    // Binary data is not printed, and a text over 60 characters is cut, so one long value cannot
    // swamp the message.
    const QString text = value.typeId() == QMetaType::QByteArray ? QStringLiteral("(binary)") : value.toString();
    return text.size() > 60 ? text.left(60) + QStringLiteral("...") : text;
}

// "line 12: "GeneralSettings_BuildMode=7" ..." for a message.
QString atLine(const QByteArray& raw, const QString& key, const QVariant& value)
{
    const int line = lineOf(raw, key);
    // Both texts go in with a single arg() call, so a "%2" inside a value name is not taken for a
    // placeholder.
    const QString entry = QStringLiteral("\"%1=%2\"").arg(key.section(u'/', -1), shown(value));
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(entry) : entry;
}

} // namespace

bool CPDFSettingsProjectFile::IsKnownValue(const QString& path)
{
    const KnownValues& known = knownValues();
    if (known.values.contains(path) || isHistoryValue(path))
        return true;
    // The first group takes as little as it can, so the ending gets up to four digits: "Faces12"
    // splits into "Faces" and "12". A list's base name should therefore not end in a digit: entry
    // 0 of "Faces2" would split into "Faces" and "20" and not be found.
    static const QRegularExpression listEntry(QStringLiteral("^(.*?)(Count|[0-9]{1,4})$"));
    const QRegularExpressionMatch match = listEntry.match(path);
    return match.hasMatch() && known.nameLists.contains(match.captured(1));
}

QByteArray CPDFSettingsProjectFile::Digest(const QMap<QString, QVariant>& values)
{
    // The map is sorted by key, so equal values give an equal digest whatever order they were
    // inserted in. For each entry the key, a type letter, the byte count and the bytes are added:
    // key "a" with text "7" gives a, NUL, t, NUL, 1, NUL, 7. The count keeps one value from
    // running into the next key unnoticed.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Anything but a byte array is hashed as its text, so the integer 7 in the store and the
        // text "7" read from a file agree.
        const bool binary = it.value().typeId() == QMetaType::QByteArray;
        hash.addData(it.key().toUtf8());
        // The size is passed because a view made from the literal alone would end at its first
        // NUL.
        hash.addData(binary ? QByteArrayView("\0b\0", 3) : QByteArrayView("\0t\0", 3));
        const QByteArray bytes = binary ? it.value().toByteArray() : it.value().toString().toUtf8();
        hash.addData(QByteArray::number(bytes.size()));
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

QMap<QString, QVariant> CPDFSettingsProjectFile::Values(const CProfileStore& store)
{
    QMap<QString, QVariant> settings;
    const QMap<QString, QVariant> stored = store.ValuesBelow(kSettings);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (IsKnownValue(it.key()))
            settings.insert(it.key(), it.value());
    return settings;
}

bool CPDFSettingsProjectFile::Text(const QMap<QString, QVariant>& settings, QByteArray& text, QString& reason)
{
    QMap<QString, QVariant> file;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        file.insert(kSettings + u'/' + it.key(), it.value());
    // The text is checked to read back as these very values, so the digest
    // covers what a reader will see.
    file.insert(kFormatKey, kFormat);
    // Taken over the paths without "Settings/" and without the marker group, since a digest cannot
    // cover itself. Accept strips the same prefix before it compares.
    file.insert(kDigestKey, QString::fromLatin1(Digest(settings)));
    return CProfileStore::FormatIniFile(file, text, reason);
}

bool CPDFSettingsProjectFile::Save(const CProfileStore& store, const QString& path, QString* reason)
{
    QByteArray text;
    QString why;
    bool saved = Text(Values(store), text, why);
    if (saved) {
        // The task holds its own copies of path and text, so it depends on nothing in this call's
        // frame. An empty optional means no answer within the bound and counts as a failed save.
        const std::optional<std::pair<bool, QString>> written = CBoundedPathQuery::Ask<std::pair<bool, QString>>(
            path,
            [path, text] {
                QString error;
                const bool whole = CAtomicFileWriter::writeWhole(path, text, &error);
                return std::pair{whole, error};
            },
            kFileBoundMs);
        saved = written && written->first;
        why = written ? written->second : NoAnswerReason();
    }
    if (!saved && reason)
        *reason = why;
    return saved;
}

QString CPDFSettingsProjectFile::NoAnswerReason()
{
    // Reasons are clauses in lower case, like "it does not exist", so that a caller can put them
    // inside a longer sentence.
    return QStringLiteral("its disk does not answer, please try again when it does");
}

bool CPDFSettingsProjectFile::Check(const QMap<QString, QVariant>& all, const QByteArray& raw, QString& reason)
{
    // Foreign entries are looked for first, so a file with a stray entry is refused with that
    // entry named, even if its marker is missing too.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!it.key().startsWith(kSettings + u'/') && !it.key().startsWith(kMarker + u'/')) {
            reason = QStringLiteral("%1 is no part of a settings project file").arg(atLine(raw, it.key(), it.value()));
            return false;
        }
    }
    // The format text must match exactly, whereas the digest need only be present here; Accept
    // compares it.
    if (all.value(kFormatKey).toString() != kFormat || !all.contains(kDigestKey)) {
        reason = QStringLiteral("it is no settings project file: its format marker \"%1\" is missing").arg(kFormat);
        return false;
    }
    // Keys with the same prefix lie together in the sorted map, so the walk starts at the first
    // and stops at the first that differs.
    for (auto it = all.lowerBound(kMarker + u'/'); it != all.cend() && it.key().startsWith(kMarker + u'/'); ++it) {
        if (it.key() != kFormatKey && it.key() != kDigestKey) {
            reason = QStringLiteral("%1 is no part of a settings project file").arg(atLine(raw, it.key(), it.value()));
            return false;
        }
    }
    return true;
}

CPDFSettingsProjectFile::FileRead CPDFSettingsProjectFile::ReadFile(const QString& path)
{
    FileRead file;
    // A failed read is reported through result and why, not by the return. The raw bytes are kept
    // so that later messages can find line numbers.
    file.result = CProfileStore::ReadIniFile(path, kMaxFileSize, file.all, file.why, &file.raw);
    return file;
}

bool CPDFSettingsProjectFile::Read(const QString& path, QMap<QString, QVariant>& values, QString* reason)
{
    std::optional<FileRead> read = CBoundedPathQuery::Ask<FileRead>(
        path, [path] { return ReadFile(path); }, kFileBoundMs);
    if (!read) {
        if (reason)
            *reason = NoAnswerReason();
        return false;
    }
    return Accept(*read, values, reason);
}

bool CPDFSettingsProjectFile::ReadHere(const QString& path, QMap<QString, QVariant>& values, QString* reason)
{
    return Accept(ReadFile(path), values, reason);
}

bool CPDFSettingsProjectFile::Accept(const FileRead& read, QMap<QString, QVariant>& values, QString* reason)
{
    QString why = read.why;
    const QMap<QString, QVariant>& all = read.all;
    const QByteArray& raw = read.raw;
    const auto result = read.result;
    if (result == CProfileStore::ReadResult::Missing)
        why = QStringLiteral("it does not exist");
    if (result == CProfileStore::ReadResult::Read && Check(all, raw, why)) {
        QMap<QString, QVariant> settings;
        for (auto it = all.lowerBound(kSettings + u'/'); it != all.cend() && it.key().startsWith(kSettings + u'/');
             ++it)
            settings.insert(it.key().mid(kSettings.size() + 1), it.value());
        // The digest is tested over every entry below "Settings", before unknown ones are dropped;
        // filtering first would make a file that holds an unknown value look damaged.
        if (all.value(kDigestKey).toString().toLatin1() != Digest(settings)) {
            why = QStringLiteral("%1 does not match the values: the file was changed or damaged after it was saved")
                      .arg(atLine(raw, kDigestKey, all.value(kDigestKey)));
        } else {
            // Until here a failure leaves the caller's map as it was; a number out of range
            // further down leaves it empty.
            values.clear();
            for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
                if (!IsKnownValue(it.key()))
                    continue; // left out: nothing the pages would use
                // Null for history values and list entries, which pass without a range test.
                // Lengths are not tested here either: CPDFSettingsProfile::LoadRow replaces a bad
                // one with its default when the page is loaded.
                const PDFSettingRow* row = knownValues().values.value(it.key());
                bool number = false;
                const double value = it.value().toString().trimmed().toDouble(&number);
                if (row && (row->kind == PDFSettingKind::Integer || row->kind == PDFSettingKind::ColorComponent)
                    && (!number || !CPDFSettingsTable::IsInRange(*row, value))) {
                    why = QStringLiteral("%1 is not a number from %2 to %3")
                              .arg(atLine(raw, kSettings + u'/' + it.key(), it.value()))
                              .arg(row->minimum)
                              .arg(row->maximum);
                    values.clear();
                    break;
                }
                values.insert(it.key(), it.value());
            }
            // The reason doubles as the failure flag of the loop, so it has to be empty after a
            // successful read and check.
            if (why.isEmpty())
                return true;
        }
    }
    if (reason)
        *reason = why;
    return false;
}

bool CPDFSettingsProjectFile::Load(CProfileStore& store, const QString& path, QString* reason)
{
    QMap<QString, QVariant> values;
    if (!Read(path, values, reason))
        return false;
    Replace(store, values);
    return true;
}

void CPDFSettingsProjectFile::Replace(CProfileStore& store, const QMap<QString, QVariant>& values)
{
    // Checks nothing itself: the values should be ones that Read or ReadHere accepted. A setting
    // the file did not hold is gone from the store afterwards, and its page then loads the
    // default.
    store.ReplaceValuesBelow(kSettings, values);
}
