#pragma once

#include <QString>

// The texts of a job's progress controls.
namespace CProgressText {

// done of total in whole percent, cut towards zero (1 of 3 gives 33);
// 0 when total is 0 or below.
int Percentage(int done, int total);
// "40%"
QString PercentText(int done, int total);
// "2/5"
QString CountText(int done, int total);

} // namespace CProgressText
