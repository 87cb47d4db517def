/*
 * Converts between numbers and text through one locale setup that neither writes nor accepts group
 * separators; both whole-text parsers trim the text first and leave the caller's value alone when
 * they fail.
 */
#include "settings/CLocaleNumbers.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QLocale userLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString CLocaleNumbers::Format(double value)
{
    return userLocale().toString(value, 'g', 6);
}

QString CLocaleNumbers::FormatFixed(double value, int decimals)
{
    return userLocale().toString(value, 'f', decimals);
}

bool CLocaleNumbers::Parse(const QString& text, double& value)
{
    bool ok = false;
    const double number = userLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        value = number;
    return ok;
}

bool CLocaleNumbers::ParseInteger(const QString& text, int& value)
{
    bool ok = false;
    const int number = userLocale().toInt(text.trimmed(), &ok);
    if (ok)
        value = number;
    return ok;
}

// Takes the number at the start and ignores the rest: in German "12,5 mm" gives 12.5 and "12.5"
// gives 12. The pattern has no exponent, so "1e3" gives 1. Without a match the initial 0 is
// returned.
double CLocaleNumbers::ParseLeading(const QString& text)
{
    const QLocale locale = userLocale();
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QRegularExpression leading(QStringLiteral("^\\s*[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)").arg(point));
    double value = 0;
    const QRegularExpressionMatch match = leading.match(text);
    if (match.hasMatch())
        Parse(match.captured(0), value);
    return value;
}
