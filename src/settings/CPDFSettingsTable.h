#pragma once

#include "engine/settings/PDFSettingsSnapshot.h"

#include <QString>

#include <span>

// The eleven settings pages, in the sheet's order.
enum class PDFSettingsPage {
    General,
    PageOptions,
    DocumentInfo,
    Security,
    ImageLayout,
    ViewerOptions,
    OptimizeOptions,
    HeaderFooter,
    FontOptions,
    MultipageTIFF,
    Watermarks,
};
inline constexpr int kPDFSettingsPageCount = 11;

// How a value is kept in the profile.
enum class PDFSettingKind {
    Integer, // a number; choices as indexes, switches as 0 or 1
    Text, // a string
    Length, // a float, stored as "%.3f" text with a point
    ColorComponent, // one of red, green, blue: 0 to 255
    ProtectedText, // a password: binary, encrypted for the user
    NameList, // "<name>Count" and "<name>0", "<name>1", ...
};

// One stored value: its page, its name after the page's prefix and "_",
// its kind, its valid range (numbers only) and where it lives in the
// settings. The default is the field of a default-constructed snapshot.
struct PDFSettingRow {
    PDFSettingsPage page;
    const char* name;
    PDFSettingKind kind;
    double minimum = 0;
    double maximum = 0;
    int* (*integer)(PDFSettingsSnapshot&) = nullptr;
    float* (*length)(PDFSettingsSnapshot&) = nullptr;
    QString* (*text)(PDFSettingsSnapshot&) = nullptr;
    QStringList* (*names)(PDFSettingsSnapshot&) = nullptr;
};

// The one table of every value the settings pages store. Loading, saving,
// range checks, defaults and project files all walk it, so each value
// name is written here once.
class CPDFSettingsTable
{
public:
    // Every row, page by page in the sheet's order, each page's rows in
    // the order they are loaded and saved.
    static std::span<const PDFSettingRow> Rows();

    // "Settings\GeneralSettings" and "GeneralSettings", and so on.
    static QString Section(PDFSettingsPage page);
    static QString Prefix(PDFSettingsPage page);
    // The profile's name of the value: prefix, "_", the row's name.
    static QString ValueName(const PDFSettingRow& row, const QString& prefix);

    // The values a fresh profile gives.
    static const PDFSettingsSnapshot& Defaults();

    // Whether a stored number may be used; out of its range a value reads
    // as its default.
    static bool IsInRange(const PDFSettingRow& row, double value);
};
