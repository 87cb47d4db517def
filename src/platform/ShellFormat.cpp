/*
 * Writes a byte count as text, cutting digits by integer division.
 */
#include "platform/ShellFormat.h"

QString ShellFormat::ByteSize(quint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    // Hundredths of the unit, kept in integers so that nothing rounds up.
    quint64 scaled = bytes;
    // Stops with `scaled` still 1,024 times the value in the unit, which leaves room for the
    // decimals: 1536 stays as it is and gives 153600 / 1024 = 150 hundredths, "1.50 KB".
    while (scaled >= 1024 * 1024 && unit < 5) {
        scaled /= 1024;
        ++unit;
    }
    const quint64 hundredths = scaled * 100 / 1024;
    const quint64 whole = hundredths / 100;
    QString number;
    if (whole >= 100)
        number = QString::number(whole);
    else if (whole >= 10)
        number = QStringLiteral("%1.%2").arg(whole).arg(hundredths % 100 / 10);
    else
        number = QStringLiteral("%1.%2").arg(whole).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}
