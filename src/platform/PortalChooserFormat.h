#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's file chooser as its portal speaks it on the session bus
// (org.freedesktop.portal.FileChooser): a request and its answer as plain
// data, so that what goes over the bus is what these functions say.
namespace PortalChooserFormat {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
inline const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One rule of a filter: a glob pattern (kind 0) or a MIME type (kind 1).
struct FilterRule {
    uint kind = 0;
    QString pattern;
    bool operator==(const FilterRule&) const = default;
};
// A filter as the chooser's type box shows it: its label and its rules.
struct Filter {
    QString label;
    QList<FilterRule> rules;
    bool operator==(const Filter&) const = default;
};

struct Request {
    bool save = false; // SaveFile; else OpenFile
    bool multiple = false; // several files may be chosen
    bool directory = false; // a folder is chosen
    QString parentWindow; // "x11:<id in hex>"; empty: none
    QString title;
    QString acceptLabel; // empty: the chooser's own
    QList<Filter> filters; // the first is the one shown first
    QString currentFolder; // where it opens; empty: the chooser's choice
    QString currentName; // the name offered in a save
};

// The portal needs this version of its interface for the request: folders
// are chosen from version 3 on; earlier ones would offer files.
uint VersionNeeded(const Request& request);

// "OpenFile" or "SaveFile".
QString Method(const Request& request);
// The call's arguments: parent window, title and options, the request
// object named by `handleToken`.
QList<QVariant> Arguments(const Request& request, const QString& handleToken);
QVariantMap Options(const Request& request, const QString& handleToken);

// A filter from Qt's form "PDF files (*.pdf *.PDF)": the text is the
// label and the patterns in its last parentheses (";" or spaces between
// them) the rules, each matching without regard to case; without
// parentheses the text is the patterns. "*.*" is every file.
Filter FromNameFilter(const QString& nameFilter);
QList<Filter> FromNameFilters(const QStringList& nameFilters);
// "*.pdf" as "*.[pP][dD][fF]": GTK's chooser matches patterns with regard
// to case; a bracket expression of the pattern is kept as it stands.
QString CaseFreePattern(const QString& pattern);

// The parent window's handle for a platform ("xcb": "x11:" and the X
// window's id in hex); empty where the portal has no form for it.
QString ParentWindow(const QString& platformName, quint64 windowId);

// The request object the portal makes for a call with `handleToken` from
// the connection with the unique name `uniqueName` (":1.42").
QString RequestPath(const QString& uniqueName, const QString& handleToken);

struct Answer {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Failed;
    QStringList paths; // Chosen: each URI's path, its bytes kept
};
// The request's Response: 0 with the chosen "uris" (local file URLs; any
// other is left out, and with none left nothing is chosen), 1 cancelled,
// anything else a failure of the chooser.
Answer AnswerOf(uint response, const QVariantMap& results);

// Makes the filter types known to the bus layer (once; any thread).
void RegisterTypes();

} // namespace PortalChooserFormat

Q_DECLARE_METATYPE(PortalChooserFormat::FilterRule)
Q_DECLARE_METATYPE(PortalChooserFormat::Filter)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalChooserFormat::FilterRule& rule);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalChooserFormat::FilterRule& rule);
QDBusArgument& operator<<(QDBusArgument& argument, const PortalChooserFormat::Filter& filter);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalChooserFormat::Filter& filter);
