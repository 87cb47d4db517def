/*
 * Turns typed page text into a number digit by digit: "12a" gives 12, stopping at the letter.
 */
#include "engine/settings/PageRangeRecord.h"

int PageRangeRecord::ReadValue(const QString& text)
{
    long long value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 999999999)
            break;
    }
    return static_cast<int>(value);
}
