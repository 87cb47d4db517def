#pragma once

#include <QString>

// Numbers as the user reads and types them: in the user's locale ("12,5"
// in German). A group separator is never taken for a decimal point, so
// "12.5" is no number in German. The profile, project files and option
// lists never use these.
class CLocaleNumbers
{
public:
    // Up to six significant digits: 2.0 shows as "2".
    static QString Format(double value);
    static QString FormatFixed(double value, int decimals);
    // The whole text as a number; false when it is none.
    static bool Parse(const QString& text, double& value);
    static bool ParseInteger(const QString& text, int& value);
    // The leading number of the text, 0 when it starts with none.
    static double ParseLeading(const QString& text);
};
