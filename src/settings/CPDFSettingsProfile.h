#pragma once

#include "settings/CPDFSettingsTable.h"

class CProfileStore;
class IPasswordProtector;

// Reads and writes one page's values in the profile, row by row of the
// settings table. A value that is absent, damaged or out of its range
// reads as its default. Protected rows are skipped without a protector.
class CPDFSettingsProfile
{
public:
    static void Load(const CProfileStore& store, PDFSettingsPage page, const QString& section, const QString& prefix,
                     IPasswordProtector* protector, PDFSettingsSnapshot& values);
    static void Save(CProfileStore& store, PDFSettingsPage page, const QString& section, const QString& prefix,
                     IPasswordProtector* protector, const PDFSettingsSnapshot& values);

    // A name list (the faces chosen for embedding) is read only as far as
    // a settings page can show it: its first kMaxNames names, each of at
    // most kMaxNameLength characters (longer ones are skipped).
    static constexpr int kMaxNames = 4096;
    static constexpr int kMaxNameLength = 1024;

    // A length as the profile keeps it: three decimals and a point.
    static QString FormatLength(float value);
    // The leading decimal number of a text written with a point; false
    // when it starts with none.
    static bool ParseLeadingNumber(const QString& text, double& value);

private:
    static void LoadRow(const CProfileStore& store, const PDFSettingRow& row, const QString& section,
                        const QString& name, IPasswordProtector* protector, PDFSettingsSnapshot& values);
    static void SaveRow(CProfileStore& store, const PDFSettingRow& row, const QString& section, const QString& name,
                        IPasswordProtector* protector, PDFSettingsSnapshot& values);
    static QStringList LoadNames(const CProfileStore& store, const QString& section, const QString& name);
    static void SaveNames(CProfileStore& store, const QString& section, const QString& name, const QStringList& names);
};
