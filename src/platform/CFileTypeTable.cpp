#include "platform/CFileTypeTable.h"

#include "platform/CPlaceGates.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kDefaultWeight = 50;
constexpr qint64 kMostListBytes = 16 << 20; // the folder's lists are tens of kilobytes
const QString kGenericType = QStringLiteral("application/octet-stream");

struct Glob {
    QString pattern; // lower case unless case matters
    QString type;
    int weight = kDefaultWeight;
    bool caseSensitive = false;
};

bool isLiteral(QStringView pattern)
{
    return !std::any_of(pattern.begin(), pattern.end(), [](QChar c) { return c == u'*' || c == u'?' || c == u'['; });
}

// One character against a "[...]" set that starts at `at` (just past the
// "["); `at` is left past the "]". False with `at` unchanged when the set
// is not closed: the "[" then stands for itself.
bool matchSet(QStringView pattern, qsizetype& at, QChar c, bool& closed)
{
    qsizetype p = at;
    const bool negated = p < pattern.size() && (pattern[p] == u'!' || pattern[p] == u'^');
    if (negated)
        ++p;
    bool found = false;
    for (bool first = true; p < pattern.size() && (first || pattern[p] != u']'); first = false) {
        const QChar low = pattern[p];
        if (p + 2 < pattern.size() && pattern[p + 1] == u'-' && pattern[p + 2] != u']') {
            found = found || (c >= low && c <= pattern[p + 2]);
            p += 3;
        } else {
            found = found || c == low;
            ++p;
        }
    }
    closed = p < pattern.size();
    if (closed)
        at = p + 1;
    return closed && found != negated;
}

// Whether `name` fits the shell pattern: "*" any run, "?" one character,
// "[...]" one of a set.
bool fits(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        bool stepped = false;
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == u'[') {
            qsizetype at = p + 1;
            bool closed = false;
            stepped = matchSet(pattern, at, name[n], closed);
            if (stepped)
                p = at;
            else if (!closed && name[n] == u'[')
                stepped = (++p, true);
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            stepped = (++p, true);
        }
        if (stepped) {
            ++n;
        } else if (starP >= 0) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The best matches so far: a heavier weight wins, then a longer pattern;
// types of the same weight and length all count.
struct Matches {
    QStringList best;
    QStringList all;
    int weight = 0;
    qsizetype length = 0;

    void add(const QString& type, int typeWeight, qsizetype patternLength)
    {
        if (all.contains(type))
            return;
        if (typeWeight < weight) {
            all << type;
            return;
        }
        if (typeWeight == weight && patternLength < length)
            return;
        if (typeWeight > weight || patternLength > length) {
            best.clear();
            weight = typeWeight;
            length = patternLength;
        }
        if (!best.contains(type)) {
            best << type;
            all << type;
        }
    }
};

QString fallbackParent(const QString& name)
{
    const QStringView group = QStringView(name).left(name.indexOf(u'/'));
    if (group == u"text" && name != u"text/plain")
        return QStringLiteral("text/plain");
    static const QStringList kNotFiles{QStringLiteral("inode"), QStringLiteral("all"), QStringLiteral("fonts"),
                                       QStringLiteral("print"), QStringLiteral("uri")};
    if (!kNotFiles.contains(group) && name != kGenericType)
        return kGenericType;
    return {};
}

// At most `most` bytes of a regular file (never a pipe or device, whose
// reads may never end); none when it cannot be read.
QByteArray contentOf(const QString& file, qint64 most)
{
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return {};
    return in.read(most);
}

// The lines of a small text file of the folder, comments and blanks left
// out; none when it cannot be read.
QList<QByteArray> linesOf(const QString& file)
{
    const QByteArray data = contentOf(file, kMostListBytes);
    QList<QByteArray> lines;
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#'))
            lines << trimmed;
    }
    return lines;
}

// "first<separator>second" lines as a map of first to second; the first
// line of a name wins.
QHash<QString, QString> pairsOf(const QString& file, char separator)
{
    QHash<QString, QString> pairs;
    for (const QByteArray& line : linesOf(file)) {
        const qsizetype at = line.indexOf(separator);
        if (at > 0) {
            const QString key = QString::fromUtf8(line.left(at));
            if (!pairs.contains(key))
                pairs.insert(key, QString::fromUtf8(line.mid(at + 1)).trimmed());
        }
    }
    return pairs;
}

// The text of an element with its entities replaced.
QString unescaped(QByteArrayView text)
{
    static const std::pair<QByteArrayView, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf('&'); at >= 0; at = text.indexOf('&', from)) {
        result += QString::fromUtf8(text.sliced(from, at - from));
        const qsizetype end = text.indexOf(';', at);
        const QByteArrayView entity = end < 0 ? text.sliced(at, 1) : text.sliced(at, end - at + 1);
        from = at + entity.size();
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& known) { return known.first == entity; });
        bool number = false;
        const uint code = entity.startsWith("&#x")  ? entity.sliced(3).chopped(1).toUInt(&number, 16)
                          : entity.startsWith("&#") ? entity.sliced(2).chopped(1).toUInt(&number, 10)
                                                    : 0;
        if (named != std::end(kNamed))
            result += QLatin1Char(named->second);
        else if (const char32_t character = code;
                 number && character > 0 && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF))
            result += QString::fromUcs4(&character, 1);
        else
            result += QString::fromUtf8(entity);
    }
    return result + QString::fromUtf8(text.sliced(from));
}

// The comment of one type file in the first of `languages` it has; empty
// when it has none. The folder's own tool writes these files, one element
// a line: they are scanned, not parsed, as there are a thousand of them.
QString commentOf(const QString& file, const QStringList& languages)
{
    constexpr qint64 kMostBytes = 1 << 20; // a type's file is a few kilobytes
    const QByteArray data = contentOf(file, kMostBytes);
    QHash<QByteArray, QByteArrayView> byLanguage;
    for (qsizetype at = data.indexOf("<comment"); at >= 0; at = data.indexOf("<comment", at + 1)) {
        const qsizetype tagEnd = data.indexOf('>', at);
        if (tagEnd < 0)
            break;
        const QByteArrayView tag = QByteArrayView(data).sliced(at + 8, tagEnd - at - 8);
        if ((!tag.isEmpty() && tag.front() != ' ') || tag.endsWith('/'))
            continue; // another element, or one without text
        QByteArray language = "default";
        if (const qsizetype lang = tag.indexOf("xml:lang="); lang >= 0 && lang + 10 < tag.size()) {
            const qsizetype close = tag.indexOf(tag[lang + 9], lang + 10);
            language = (close < 0 ? tag.sliced(lang + 10) : tag.sliced(lang + 10, close - lang - 10)).toByteArray();
        }
        const qsizetype end = data.indexOf("</comment>", tagEnd);
        if (end < 0)
            break;
        if (!byLanguage.contains(language))
            byLanguage.insert(language, QByteArrayView(data).sliced(tagEnd + 1, end - tagEnd - 1));
    }
    for (const QString& language : languages) {
        if (const QByteArrayView text = byLanguage.value(language.toUtf8()); !text.isEmpty())
            return unescaped(text);
    }
    return {};
}

} // namespace

struct CFileTypeTable::Folder {
    struct Ending {
        QString type;
        int weight = kDefaultWeight;
        bool caseSensitive = false;
    };
    std::vector<Glob> literals;
    QHash<QString, std::vector<Ending>> endings; // by what follows the "*"
    qsizetype longestEnding = 0;
    std::vector<Glob> globs;
    QHash<QString, QString> aliases;
    QHash<QString, QStringList> parents;
    QHash<QString, QString> icons;
    QHash<QString, QString> genericIcons;
    QHash<QString, QString> comments; // every type with a file of its own

    void addGlob(Glob glob)
    {
        if (!glob.caseSensitive)
            glob.pattern = glob.pattern.toLower();
        const QStringView rest = QStringView(glob.pattern).mid(1);
        if (isLiteral(glob.pattern)) {
            literals.push_back(std::move(glob));
        } else if (glob.pattern.startsWith(u'*') && !rest.isEmpty() && isLiteral(rest)) {
            longestEnding = std::max(longestEnding, rest.size());
            endings[rest.toString()].push_back({glob.type, glob.weight, glob.caseSensitive});
        } else {
            globs.push_back(std::move(glob));
        }
    }

    void readGlobs(const QString& folder)
    {
        // globs2: "weight:type:pattern[:flags]"; the older globs file:
        // "type:pattern", read only where there is no globs2.
        QList<QByteArray> lines = linesOf(folder + QStringLiteral("/globs2"));
        const bool weighted = !lines.isEmpty();
        if (!weighted)
            lines = linesOf(folder + QStringLiteral("/globs"));
        QSet<QByteArray> seen; // a type's pattern counts once, as first given
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(':');
            const qsizetype first = weighted ? 1 : 0;
            if (fields.size() < first + 2 || fields[first + 1] == "__NOGLOBS__")
                continue;
            const QByteArray key = fields[first] + ':' + fields[first + 1];
            if (seen.contains(key))
                continue;
            seen.insert(key);
            Glob glob;
            glob.weight = weighted ? fields[0].toInt() : kDefaultWeight;
            glob.type = QString::fromUtf8(fields[first]);
            glob.pattern = QString::fromUtf8(fields[first + 1]);
            glob.caseSensitive = fields.size() > first + 2 && fields[first + 2].split(',').contains("cs");
            addGlob(std::move(glob));
        }
    }

    void read(const QString& folder, const QStringList& languages, const std::atomic<bool>* stop)
    {
        readGlobs(folder);
        aliases = pairsOf(folder + QStringLiteral("/aliases"), ' ');
        icons = pairsOf(folder + QStringLiteral("/icons"), ':');
        genericIcons = pairsOf(folder + QStringLiteral("/generic-icons"), ':');
        for (const QByteArray& line : linesOf(folder + QStringLiteral("/subclasses"))) {
            const qsizetype at = line.indexOf(' ');
            if (at > 0)
                parents[QString::fromUtf8(line.left(at))] << QString::fromUtf8(line.mid(at + 1)).trimmed();
        }
        for (const QByteArray& line : linesOf(folder + QStringLiteral("/types"))) {
            // Read on a place's worker (home's folders), each file is the
            // disk's answer: the place makes progress.
            CPlaceGates::Beat();
            if (stop && *stop)
                return;
            const QString type = QString::fromUtf8(line);
            if (type.count(u'/') != 1 || type.contains(QStringLiteral("..")))
                continue; // names no file of the folder's
            // The file is named in lower case where the type is not.
            for (const QString& name : {type, type.toLower()}) {
                if (const QString file = folder + u'/' + name + QStringLiteral(".xml"); QFile::exists(file)) {
                    comments.insert(type, commentOf(file, languages));
                    break;
                }
            }
        }
    }

    // The longest ending of `name` (lower case when `lowered`) that a
    // pattern fits, all of that length's types.
    void addEndings(const QString& name, bool lowered, Matches& matches) const
    {
        for (qsizetype length = std::min(name.size(), longestEnding); length > 0; --length) {
            const auto found = endings.constFind(name.right(length));
            if (found == endings.constEnd())
                continue;
            bool any = false;
            for (const Ending& ending : *found) {
                if (!lowered || !ending.caseSensitive) {
                    matches.add(ending.type, ending.weight, length + 1);
                    any = true;
                }
            }
            if (any)
                return;
        }
    }

    static void addFitting(const std::vector<Glob>& list, const QString& name, const QString& lower, Matches& matches)
    {
        for (const Glob& glob : list) {
            if (fits(glob.pattern, glob.caseSensitive ? name : lower))
                matches.add(glob.type, glob.weight, glob.pattern.size());
        }
    }

    void addMatches(const QString& name, Matches& matches) const
    {
        const QString lower = name.toLower();
        addFitting(literals, name, lower, matches);
        if (matches.best.isEmpty()) {
            addEndings(lower, true, matches);
            addEndings(name, false, matches);
        }
        if (matches.best.isEmpty())
            addFitting(globs, name, lower, matches);
    }
};

void CFileTypeTable::AddFolder(const QString& folder, const QStringList& languages, const std::atomic<bool>* stop)
{
    auto read = std::make_shared<Folder>();
    read->read(folder, languages, stop);
    m_folders.push_back(std::move(read));
}

void CFileTypeTable::Append(const CFileTypeTable& lower)
{
    m_folders.insert(m_folders.end(), lower.m_folders.begin(), lower.m_folders.end());
}

bool CFileTypeTable::IsEmpty() const
{
    return std::all_of(m_folders.begin(), m_folders.end(), [](const std::shared_ptr<const Folder>& folder) {
        return folder->literals.empty() && folder->endings.isEmpty() && folder->globs.empty();
    });
}

QStringList CFileTypeTable::NamesOfFileName(const QString& fileName) const
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    Matches matches;
    if (!name.isEmpty()) {
        for (const auto& folder : m_folders)
            folder->addMatches(name, matches);
    }
    // In the order of the names matched, each then as the type it stands for.
    matches.best.sort();
    for (QString& type : matches.best)
        type = ResolveAlias(type);
    return matches.best;
}

CFileTypeTable::Type CFileTypeTable::TypeOfFileName(const QString& fileName) const
{
    // The names come with their aliases resolved: once is enough (two types
    // may name each other as aliases).
    const QStringList names = NamesOfFileName(fileName);
    return typeOf(names.isEmpty() ? kGenericType : names.first());
}

QString CFileTypeTable::ResolveAlias(const QString& name) const
{
    for (const auto& folder : m_folders) {
        if (const auto found = folder->aliases.constFind(name); found != folder->aliases.constEnd())
            return *found;
    }
    return name;
}

CFileTypeTable::Type CFileTypeTable::TypeNamed(const QString& name) const
{
    return typeOf(ResolveAlias(name));
}

CFileTypeTable::Type CFileTypeTable::typeOf(const QString& name) const
{
    Type type;
    type.name = name;
    const auto first = [&](auto member) {
        for (const auto& folder : m_folders) {
            const QHash<QString, QString>& map = (*folder).*member;
            if (const auto found = map.constFind(type.name); found != map.constEnd())
                return *found;
        }
        return QString();
    };
    type.comment = first(&Folder::comments);
    if (type.comment.isEmpty())
        type.comment = type.name;
    type.iconName = first(&Folder::icons);
    if (type.iconName.isEmpty())
        type.iconName = QString(type.name).replace(u'/', u'-');
    type.genericIconName = first(&Folder::genericIcons);
    if (type.genericIconName.isEmpty())
        type.genericIconName = type.name.left(type.name.indexOf(u'/')) + QStringLiteral("-x-generic");
    return type;
}

QStringList CFileTypeTable::parents(const QString& name) const
{
    QStringList found;
    for (const auto& folder : m_folders) {
        for (const QString& parent : folder->parents.value(name)) {
            const QString resolved = ResolveAlias(parent);
            if (!found.contains(resolved))
                found << resolved;
        }
    }
    if (found.isEmpty()) {
        if (const QString parent = fallbackParent(name); !parent.isEmpty())
            found << parent;
    }
    return found;
}

void CFileTypeTable::addAncestors(const QString& name, QStringList& all, QStringList& visited) const
{
    // Each type's own parents before theirs, so that the most generic
    // types come last; a type met again adds nothing, so a loop in the
    // folders ends.
    if (visited.contains(name))
        return;
    visited << name;
    const QStringList direct = parents(name);
    for (const QString& parent : direct) {
        if (!all.contains(parent))
            all << parent;
    }
    for (const QString& parent : direct)
        addAncestors(parent, all, visited);
}

QStringList CFileTypeTable::Ancestors(const QString& name) const
{
    QStringList all;
    QStringList visited;
    addAncestors(ResolveAlias(name), all, visited);
    return all;
}

QStringList CFileTypeTable::Languages()
{
    const QLocale locale;
    QStringList wanted{locale.name()};
    wanted << locale.uiLanguages();
    QStringList languages;
    for (QString language : wanted) {
        if (language == u"C")
            language = QStringLiteral("en_US");
        languages << language;
        if (const qsizetype at = language.indexOf(u'_'); at > 0)
            languages << language.left(at);
    }
    languages << QStringLiteral("default");
    languages.removeDuplicates();
    return languages;
}
