/*
 * Translates a file chooser Request into the method name and arguments of a portal call, and the
 * portal's response into an Answer. Arguments wraps Options, which takes its filters ready-made,
 * usually from FromNameFilters. Paths pass through LocalFileName in both directions, so names that
 * are not valid UTF-8 keep their bytes. The stream operators at the end define the wire form of
 * the filters, and RegisterTypes must have run before a call with filters is sent.
 */
#include "platform/PortalChooserFormat.h"

#include "platform/LocalFileName.h"

#include <QDBusMetaType>
#include <QRegularExpression>

#include <mutex>

namespace PortalChooserFormat {

namespace {

QStringList patternsOf(const QString& nameFilter)
{
    // Matches only parentheses that close the text: "Scans (old) (*.png;*.jpg)" gives "*.png" and
    // "*.jpg". Empty parentheses give no patterns.
    static const QRegularExpression lastParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = lastParentheses.match(nameFilter);
    const QString patterns = match.hasMatch() ? match.captured(1) : nameFilter;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return patterns.split(separators, Qt::SkipEmptyParts);
}

// A path's bytes with the closing zero the portal's byte strings carry.
QByteArray bytePath(const QString& path)
{
    // The zero is appended as a char; as a string literal it would count as empty and add nothing.
    return LocalFileName::Encode(path) + '\0';
}

} // namespace

uint VersionNeeded(const Request& request)
{
    return request.directory ? 3 : 1;
}

QString Method(const Request& request)
{
    return request.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile");
}

QList<QVariant> Arguments(const Request& request, const QString& handleToken)
{
    // D-Bus arguments go by position, so this order is part of the call's signature.
    return {request.parentWindow, request.title, Options(request, handleToken)};
}

QVariantMap Options(const Request& request, const QString& handleToken)
{
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), handleToken);
    options.insert(QStringLiteral("modal"), true);
    if (!request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.acceptLabel);
    // These two options belong to OpenFile only. A folder request asks for a single folder even
    // when multiple is set.
    if (!request.save) {
        options.insert(QStringLiteral("multiple"), request.multiple && !request.directory);
        options.insert(QStringLiteral("directory"), request.directory);
    }
    // The test for an empty list also guards constFirst, which needs at least one element.
    if (!request.filters.isEmpty() && !request.directory) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(request.filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(request.filters.constFirst()));
    }
    if (!request.currentFolder.isEmpty())
        options.insert(QStringLiteral("current_folder"), bytePath(request.currentFolder));
    if (request.save && !request.currentName.isEmpty())
        options.insert(QStringLiteral("current_name"), request.currentName);
    return options;
}

Filter FromNameFilter(const QString& nameFilter)
{
    Filter filter;
    filter.label = nameFilter.trimmed();
    for (const QString& pattern : patternsOf(nameFilter)) {
        // As a glob, "*.*" would miss names without a dot, such as "README", so it becomes "*".
        const bool everyFile = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
        filter.rules.append({0, everyFile ? QStringLiteral("*") : CaseFreePattern(pattern)});
    }
    return filter;
}

QList<Filter> FromNameFilters(const QStringList& nameFilters)
{
    QList<Filter> filters;
    for (const QString& nameFilter : nameFilters) {
        Filter filter = FromNameFilter(nameFilter);
        // A filter without rules, as from "Nothing ()", is dropped. The order of the rest is kept,
        // so the first one left becomes current_filter in Options.
        if (!filter.rules.isEmpty())
            filters.append(std::move(filter));
    }
    return filters;
}

QString CaseFreePattern(const QString& pattern)
{
    QString caseFree;
    bool inBrackets = false;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (inBrackets || lower == upper) {
            caseFree += c;
            // Tracks whether the next character lies inside a bracket expression, where letters
            // are copied unchanged: "*.[ch]x" gives "*.[ch][xX]". After a "[" that is never
            // closed, the rest is copied as it stands.
            inBrackets = (inBrackets && c != QLatin1Char(']')) || (!inBrackets && c == QLatin1Char('['));
            continue;
        }
        caseFree += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return caseFree;
}

QString ParentWindow(const QString& platformName, quint64 windowId)
{
    if (platformName != QLatin1String("xcb") || windowId == 0)
        return {};
    return QStringLiteral("x11:%1").arg(windowId, 0, 16);
}

QString RequestPath(const QString& uniqueName, const QString& handleToken)
{
    // Object paths allow no colon or dot, so ":1.42" becomes "1_42". The token is inserted
    // unchanged and must itself hold only letters, digits and underscores. As the path is known
    // beforehand, a caller can listen for the Response before making the call.
    QString sender = uniqueName.startsWith(QLatin1Char(':')) ? uniqueName.mid(1) : uniqueName;
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handleToken);
}

Answer AnswerOf(uint response, const QVariantMap& results)
{
    Answer answer;
    if (response == 1)
        answer.kind = Answer::Kind::Cancelled;
    // Cancelled was set just above; every other nonzero code leaves with the default kind, Failed.
    if (response != 0)
        return answer;
    for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
        const QString path = LocalFileName::FromFileUrl(uri.toUtf8());
        if (!path.isEmpty())
            answer.paths.append(path);
    }
    answer.kind = answer.paths.isEmpty() ? Answer::Kind::Cancelled : Answer::Kind::Chosen;
    return answer;
}

void RegisterTypes()
{
    // The list types need their own registration beside their elements, because Options puts a
    // whole list of filters into a variant.
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<FilterRule>();
        qDBusRegisterMetaType<QList<FilterRule>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<QList<Filter>>();
    });
}

} // namespace PortalChooserFormat

// The order of the members sets the D-Bus signature, (us) here, and the reading operator below
// must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalChooserFormat::FilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalChooserFormat::FilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

// Gives the signature (sa(us)); the rules go out as an array through the operator for FilterRule.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalChooserFormat::Filter& filter)
{
    argument.beginStructure();
    argument << filter.label << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalChooserFormat::Filter& filter)
{
    argument.beginStructure();
    argument >> filter.label >> filter.rules;
    argument.endStructure();
    return argument;
}
