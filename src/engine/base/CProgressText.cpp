#include "engine/base/CProgressText.h"

namespace CProgressText {

int Percentage(int done, int total)
{
    // 0 of 0 has no percentage of its own: the bar is empty.
    if (total <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(done) / total * 100.0);
}

QString PercentText(int done, int total)
{
    return QStringLiteral("%1%").arg(Percentage(done, total));
}

QString CountText(int done, int total)
{
    return QStringLiteral("%1/%2").arg(done).arg(total);
}

} // namespace CProgressText
