/*
 * Drives the history combos against a profile: the tests put numbered values under one section and
 * prefix, load, change and save the history, then compare the combo's list with the stored values.
 * The parameterised tests reach the history through the combo's CComboHistory child and run once
 * for each combo class, while the plain tests further down cover how the two classes compare
 * entries and which paths they save. A load has to come before a save, because it names the
 * section and prefix that the save writes to.
 */
#include "controls/combos/CHistoryCombo.h"
#include "controls/combos/CHistoryComboWithToolTip.h"

#include "TempDir.h"
#include "TempProfile.h"

#include <QDataStream>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSection = QStringLiteral("Settings\\PDFPageHeader&Footer");
// Entries are stored as the prefix plus a number from 0, such as HeaderText0. The bare prefix
// holds the current text.
const QString kPrefix = QStringLiteral("HeaderText");

QStringList entries(const QComboBox& combo)
{
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list.append(combo.itemText(i));
    return list;
}

// Reads the store directly, so a save is judged by what was written and not by what the combo
// shows.
QString value(int n)
{
    return CProfileStore::Current().GetProfileString(kSection, kPrefix + QString::number(n));
}

// Writes numbers 0 to count - 1 and leaves higher ones alone, which lets a test place a value
// beyond a gap.
void writeValues(int count)
{
    for (int n = 0; n < count; ++n)
        CProfileStore::Current().WriteProfileString(kSection, kPrefix + QString::number(n),
                                                    QStringLiteral("entry %1").arg(n));
}

// Both history combos behave alike apart from how their entries compare.
class HistoryComboTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            combo = std::make_unique<CHistoryComboWithToolTip>();
        else
            combo = std::make_unique<CHistoryCombo>();
    }

    // The fixture holds a plain QComboBox pointer, which has no history methods, so the tests go
    // through the child object that both classes own.
    CComboHistory& history() { return *combo->findChild<CComboHistory*>(); }

    // Declared before the combo and therefore destroyed after it, so the profile outlives whatever
    // the combo does in its destructor.
    TempProfile profile;
    std::unique_ptr<QComboBox> combo;
};

} // namespace

TEST_P(HistoryComboTest, AddStringTrimsBlanksPutsTheNewestFirstAndKeepsTwenty)
{
    // The result is the entry's index, 0 for the top. A text of blanks alone gives -1 and leaves
    // the list unchanged.
    EXPECT_EQ(history().AddString(QStringLiteral("  first  ")), 0);
    EXPECT_EQ(history().AddString(QStringLiteral("   ")), -1);
    EXPECT_EQ(entries(*combo), QStringList{QStringLiteral("first")});
    // These twenty texts and "first" make 21 entries, one over the limit, so the oldest, "first",
    // drops out and "text 2" ends up last at index 19.
    for (int i = 2; i <= 21; ++i)
        history().AddString(QStringLiteral("text %1").arg(i));
    EXPECT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("text 21"));
    EXPECT_EQ(combo->itemText(19), QStringLiteral("text 2"));
    EXPECT_EQ(combo->currentIndex(), 0);

    // Adding an entry again moves it to the top without a copy.
    history().AddString(QStringLiteral("text 5"));
    EXPECT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("text 5"));
    EXPECT_EQ(entries(*combo).count(QStringLiteral("text 5")), 1);
}

TEST_P(HistoryComboTest, LoadingStopsAtTheFirstMissingValueAndAtTheMaximum)
{
    writeValues(3);
    // Number 3 is missing, so the load ends there and never reaches number 4.
    CProfileStore::Current().WriteProfileString(kSection, kPrefix + QStringLiteral("4"), QStringLiteral("after a gap"));
    history().LoadHistory(kSection, kPrefix, true);
    EXPECT_EQ(entries(*combo),
              (QStringList{QStringLiteral("entry 0"), QStringLiteral("entry 1"), QStringLiteral("entry 2")}));

    // Numbers 0 to 24 now run without a gap, so only the maximum of 20 can stop this load.
    writeValues(25);
    history().LoadHistory(kSection, kPrefix, true);
    EXPECT_EQ(combo->count(), 20);
    // An empty section name gives back an empty text and leaves the loaded list as it was.
    EXPECT_TRUE(history().LoadHistory(QString(), kPrefix, true).isEmpty());
    EXPECT_EQ(combo->count(), 20);
}

// Fault guarded: a profile could hold entries of a megabyte each, which
// every start put into the combo. What the field cannot take is not read.
TEST_P(HistoryComboTest, EntriesLongerThanTheFieldTakesAreNotRead)
{
    // One character over the limit, the shortest length that must be refused.
    const QString huge(CComboHistory::kMaxEntryLength + 1, u'x');
    CProfileStore& store = CProfileStore::Current();
    store.WriteProfileString(kSection, kPrefix + QStringLiteral("0"), QStringLiteral("short"));
    store.WriteProfileString(kSection, kPrefix + QStringLiteral("1"), huge);
    store.WriteProfileString(kSection, kPrefix + QStringLiteral("2"), QStringLiteral("after the long one"));
    store.WriteProfileString(kSection, kPrefix, huge);
    history().LoadHistory(kSection, kPrefix, true);
    // An entry that is too long is passed over without ending the load, unlike a missing one, so
    // number 2 still arrives.
    EXPECT_EQ(entries(*combo), (QStringList{QStringLiteral("short"), QStringLiteral("after the long one")}));
    EXPECT_EQ(combo->currentText(), QString());
    // The load also deletes the values it refused, both the numbered one and the current text.
    EXPECT_FALSE(store.HasEntry(kSection, kPrefix + QStringLiteral("1"))) << "kept for every later profile";
    EXPECT_FALSE(store.HasEntry(kSection, kPrefix));

    // A field that holds fewer characters reads still less.
    combo->lineEdit()->setMaxLength(6);
    history().LoadHistory(kSection, kPrefix, true);
    // "short" has five characters and fits a field of six.
    EXPECT_EQ(entries(*combo), QStringList{QStringLiteral("short")});
}

TEST_P(HistoryComboTest, SavingFiveOverTwelveWritesFiveAndDeletesTheRest)
{
    writeValues(12);
    // Besides naming the section, this load brings in twelve entries, so the shorter save has old
    // numbers 5 to 11 to clear away. Left in place, they would follow the five new ones without a
    // gap and come back at the next load.
    history().LoadHistory(kSection, kPrefix, true);
    history().FillFromList(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
        true);
    history().SaveHistory(false);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(value(n), QString(QChar(u'a' + n)));
    for (int n = 5; n < 12; ++n)
        EXPECT_FALSE(CProfileStore::Current().HasEntry(kSection, kPrefix + QString::number(n))) << n;
    // After the fill the first entry is the current text, and the save stores it under the bare
    // prefix.
    EXPECT_EQ(CProfileStore::Current().GetProfileString(kSection, kPrefix), QStringLiteral("a"));
}

TEST_P(HistoryComboTest, TheHistoryAndTheCurrentTextSurviveARestart)
{
    // There is nothing to read yet. The call is needed because the later save writes to the
    // section and prefix given here.
    history().LoadHistory(kSection, kPrefix, true);
    history().AddString(QStringLiteral("older"));
    history().AddString(QStringLiteral("newer"));
    combo->setEditText(QStringLiteral("typed, not confirmed"));
    // With false the typed text is stored as the current text only and does not become an entry.
    history().SaveHistory(false);
    profile.reopen();

    std::unique_ptr<QComboBox> again;
    if (GetParam())
        again = std::make_unique<CHistoryComboWithToolTip>();
    else
        again = std::make_unique<CHistoryCombo>();
    // The load returns the stored current text as well as filling the list.
    EXPECT_EQ(again->findChild<CComboHistory*>()->LoadHistory(kSection, kPrefix, true),
              QStringLiteral("typed, not confirmed"));
    EXPECT_EQ(entries(*again), (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    // A current text not in the list goes into the edit field, selecting nothing.
    EXPECT_EQ(again->currentText(), QStringLiteral("typed, not confirmed"));
    EXPECT_EQ(again->currentIndex(), -1);
}

TEST_P(HistoryComboTest, SavingWithTheCurrentTextAddsItFirst)
{
    history().LoadHistory(kSection, kPrefix, true);
    history().AddString(QStringLiteral("kept"));
    combo->setEditText(QStringLiteral("  confirmed on save "));
    // With true the edit text is trimmed and added as an entry before the save, which pushes
    // "kept" from number 0 to number 1.
    history().SaveHistory(true);
    EXPECT_EQ(value(0), QStringLiteral("confirmed on save"));
    EXPECT_EQ(value(1), QStringLiteral("kept"));
}

TEST_P(HistoryComboTest, TypingCompletesFromTheHistoryUntilBackspace)
{
    history().FillFromList({QStringLiteral("Page &p of &P"), QStringLiteral("Confidential draft")}, false);
    combo->setEditText(QString());
    combo->show();
    QLineEdit* edit = combo->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("Confid"));
    EXPECT_EQ(edit->text(), QStringLiteral("Confidential draft"));
    // The completed tail is selected, so the next key typed replaces it and typing can go on as if
    // nothing had been added.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ential draft"));

    // Backspace removes the completed tail; the change it makes is not completed again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("Confid"));
    // The field holds "Confide" after this key, which matches the entry again, so completion is
    // back after one typed character.
    QTest::keyClicks(edit, QStringLiteral("e"));
    EXPECT_EQ(edit->text(), QStringLiteral("Confidential draft"));
}

TEST_P(HistoryComboTest, ArchiveRoundTrip)
{
    history().FillFromList({QStringLiteral("one"), QStringLiteral("two")}, false);
    combo->setEditText(QStringLiteral("three"));
    QByteArray bytes;
    {
        // The inner scope ends the writing stream before the bytes are read back.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        history().Serialize(out, true);
    }
    // Empties the combo, so whatever it holds after the read came from the bytes.
    history().EraseHistory(false);
    EXPECT_EQ(combo->count(), 0);
    QDataStream in(bytes);
    history().Serialize(in, false);
    // "three" was only typed and never added, yet it comes back as the first entry and is
    // selected.
    EXPECT_EQ(entries(*combo), (QStringList{QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_P(HistoryComboTest, TextListsJoinSplitAndLimit)
{
    // Both kinds of line end separate entries, and the second argument names the entry to select,
    // here index 1.
    history().FillFromText(QStringLiteral("a\r\nb\nc"), QStringLiteral("b"));
    EXPECT_EQ(entries(*combo), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(combo->currentIndex(), 1);
    QString joined;
    // The joined list goes into the first argument, while the return value is the current text.
    EXPECT_EQ(history().JoinItems(joined, false, QStringLiteral("|")), QStringLiteral("b"));
    EXPECT_EQ(joined, QStringLiteral("a|b|c"));
    // Lowering the limit cuts the list at once, from its end.
    history().SetItemLimit(2);
    EXPECT_EQ(entries(*combo), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_P(HistoryComboTest, EraseHistoryDeletesTheLoadedValues)
{
    writeValues(4);
    CProfileStore::Current().WriteProfileString(kSection, kPrefix, QStringLiteral("entry 1"));
    history().LoadHistory(kSection, kPrefix, true);
    history().EraseHistory(true);
    EXPECT_EQ(combo->count(), 0);
    // Neither the four numbered values nor the bare prefix may remain.
    EXPECT_TRUE(CProfileStore::Current().Entries(kSection).isEmpty());
}

// Names each run by its combo, so a failure reads as Plain or WithToolTip instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Both, HistoryComboTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithToolTip" : "Plain"; });

TEST(CHistoryComboTest, PathsDifferingInCaseAreTwoEntriesAndCompleteCaseIncluded)
{
    TempProfile profile;
    CHistoryCombo combo;
    combo.AddString(QStringLiteral("/srv/Scans"));
    combo.AddString(QStringLiteral("/srv/scans"));
    EXPECT_EQ(entries(combo), (QStringList{QStringLiteral("/srv/scans"), QStringLiteral("/srv/Scans")}));

    combo.setEditText(QString());
    combo.show();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("/srv/S"));
    // "/srv/scans" stands first in the list but differs in the capital S, so completion passes
    // over it to the second entry.
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("/srv/Scans"));
}

TEST(CHistoryComboWithToolTipTest, TextsDifferingInCaseReplaceTheOlderEntry)
{
    TempProfile profile;
    CHistoryComboWithToolTip combo;
    combo.AddString(QStringLiteral("CONFIDENTIAL"));
    combo.AddString(QStringLiteral("other"));
    combo.AddString(QStringLiteral("Confidential"));
    // The newer spelling takes the place of the older one and moves to the top, ahead of "other".
    EXPECT_EQ(entries(combo), (QStringList{QStringLiteral("Confidential"), QStringLiteral("other")}));

    // Six typed characters in another case show the entry as stored.
    combo.setEditText(QString());
    combo.show();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("confid"));
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("Confidential"));
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("ential"));
}

TEST(CHistoryComboTest, TheAddressBarSaveKeepsOnlyPathsThatExist)
{
    TempProfile profile;
    TempDir dir;
    const QString kept = dir.makeDir(QStringLiteral("kept"));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    const QString section = QStringLiteral("Address Bar");
    const QString prefix = QStringLiteral("MRU List");
    // Six old values, more than will be saved, show that the leftovers are deleted.
    for (int n = 0; n < 6; ++n)
        CProfileStore::Current().WriteProfileString(section, prefix + QString::number(n), QStringLiteral("old"));

    CHistoryCombo combo;
    combo.LoadHistory(section, prefix, true);
    combo.FillFromList({kept, gone, CHistoryCombo::GetMyComputerCaption()}, true);
    combo.SaveHistoryOfExistingPaths();
    CProfileStore& store = CProfileStore::Current();
    EXPECT_EQ(store.GetProfileString(section, prefix + QStringLiteral("0")), kept);
    // The missing path is left out and the caption moves up from position 2 to number 1. A gap
    // here would end the next load early.
    EXPECT_EQ(store.GetProfileString(section, prefix + QStringLiteral("1")), CHistoryCombo::GetMyComputerCaption());
    EXPECT_FALSE(store.HasEntry(section, prefix + QStringLiteral("2")));
    EXPECT_FALSE(store.HasEntry(section, prefix + QStringLiteral("5")));
    EXPECT_EQ(store.GetProfileString(section, prefix), kept);
}

TEST(CHistoryComboTest, SavingBeforeAnyLoadWritesNothing)
{
    TempProfile profile;
    CHistoryCombo combo;
    combo.AddString(QStringLiteral("x"));
    // Without a load there is no section to write to, so even a save that adds the current text
    // leaves the profile empty.
    combo.SaveHistory(true);
    combo.SaveHistoryOfExistingPaths();
    EXPECT_TRUE(CProfileStore::Current().Subsections(QString()).isEmpty());
    EXPECT_EQ(combo.GetEditCtrl(), combo.lineEdit());
}

TEST(CHistoryComboWithToolTipTest, ItsSaveOfExistingPathsKeepsFilesOnly)
{
    TempProfile profile;
    TempDir dir;
    const QString image = dir.writeFile(QStringLiteral("logo.png"), "png");
    CHistoryComboWithToolTip combo;
    combo.LoadHistory(kSection, kPrefix, true);
    // The caption comes first here, so it is also the current text when the save starts.
    combo.FillFromList({CHistoryCombo::GetMyComputerCaption(), image, dir.filePath(QStringLiteral("gone.png"))}, true);
    combo.SaveHistoryOfExistingPaths();
    // This class drops the caption, which the plain combo keeps, so the image moves up to number 0
    // and becomes the stored current text too.
    EXPECT_EQ(value(0), image);
    EXPECT_FALSE(CProfileStore::Current().HasEntry(kSection, kPrefix + QStringLiteral("1")));
    EXPECT_EQ(CProfileStore::Current().GetProfileString(kSection, kPrefix), image);
}

TEST(CHistoryComboTest, TheComputerCaptionIsRecognisedInAnyCase)
{
    const CHistoryCombo combo;
    for (const char* text : {"Computer", "computer", "COMPUTER"})
        EXPECT_TRUE(combo.IsMyComputerPath(QString::fromUtf8(text))) << text;
    // The whole text has to match, not just its beginning.
    EXPECT_FALSE(combo.IsMyComputerPath(QStringLiteral("Computers")));
}
