/*
 * Checks that the list combo keeps its newest texts within a limit, saves them when destroyed and
 * gives them to a second combo in the same order.
 */
#include "controls/combos/CHistoryListCombo.h"

#include "TempProfile.h"

#include <gtest/gtest.h>

TEST(CHistoryListComboTest, KeepsRecentTextsInTheProfile)
{
    TempProfile profile;
    const QString section = QStringLiteral("Recent Folders");
    {
        CHistoryListCombo combo;
        combo.SetSection(section);
        // A format without a place for the number is refused.
        EXPECT_FALSE(combo.SetValueFormat(QStringLiteral("Folder")));
        EXPECT_TRUE(combo.SetValueFormat(QStringLiteral("Folder%d")));
        EXPECT_EQ(combo.SetMaxEntries(0), -1);
        // Returns the previous maximum; zero is refused with -1.
        EXPECT_EQ(combo.SetMaxEntries(3), 10);
        combo.SetRefillAfterAdd(true);
        // The second "/b" moves to the front, giving /b, /c, /a; "/d" then pushes out "/a".
        for (const char* text : {"/a", "/b", "/c", "/b", "/d"})
            combo.AddText(QString::fromLatin1(text));
        EXPECT_EQ(combo.GetEntries(), (QStringList{QStringLiteral("/d"), QStringLiteral("/b"), QStringLiteral("/c")}));
        EXPECT_EQ(combo.count(), 3);
    }
    // Saved when destroyed, numbered from 1.
    EXPECT_EQ(CProfileStore::Current().GetProfileString(section, QStringLiteral("Folder1")), QStringLiteral("/d"));
    CHistoryListCombo again;
    again.SetSection(section);
    again.SetValueFormat(QStringLiteral("Folder%d"));
    again.SetSaveOnDestroy(false);
    again.ReadList();
    EXPECT_EQ(again.GetEntries(), (QStringList{QStringLiteral("/d"), QStringLiteral("/b"), QStringLiteral("/c")}));
    again.EmptyList();
    EXPECT_TRUE(again.GetEntries().isEmpty());
}
