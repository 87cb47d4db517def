#pragma once

#include "settings/CPDFSettingsTable.h"

// Every stored value set away from its default, in the ways that break
// storage: Greek, quotes, commas, points, backslashes, fractions.
PDFSettingsSnapshot EveryValueChanged();
// Each row's value of `actual` compared with `expected`; a failure names
// the row.
void ExpectSameStoredValues(const PDFSettingsSnapshot& expected, const PDFSettingsSnapshot& actual,
                            bool withPasswords = true);
// Load or save every page through the table with the sheet's sections.
void SaveEveryPage(class CProfileStore& store, PDFSettingsSnapshot values, class IPasswordProtector* protector);
PDFSettingsSnapshot LoadEveryPage(const CProfileStore& store, IPasswordProtector* protector);

// One page's values compared the same way: each stored value of the page,
// named when it differs.
template <class Values>
void ExpectSamePageValues(Values PDFSettingsSnapshot::*page, const Values& expected, const Values& actual)
{
    PDFSettingsSnapshot e, a;
    e.*page = expected;
    a.*page = actual;
    ExpectSameStoredValues(e, a);
}
