/*
 * Runs a settings page for the encryption level, passwords and permissions of a PDF.
 * DoDataExchange ties the controls to m_working, CheckValues judges that copy, and CommitWorking
 * tidies it before the base class commits it; m_committed is the accepted set it is compared with.
 * The enabling rules run in the order user, owner, permissions, because each one reads states the
 * earlier ones may have changed. Names such as "UserPassword" link a field's object name, its
 * entry in UnreadablePasswords and its stored value, so they must be spelled alike everywhere. A
 * stored password that can't be decrypted stays in that list until it is reopened or a new one is
 * typed.
 */
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/IPasswordProtector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

const QString kCaption = QStringLiteral("PDF Security");

// The characters of PDFDocEncoding beyond printable ASCII and Latin-1.
constexpr std::array<char16_t, 40> kPdfDocSpecials = {
    0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC, 0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013,
    0x0192, 0x2044, 0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01,
    0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x20AC,
};

// Tests one UTF-16 unit, cheapest ranges first and the table last. For example 'a' passes the
// first test, U+00E4 the second and U+20AC only the table, while U+042F fails all three.
bool inPdfDocEncoding(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c <= 0x7E))
        return true;
    // Starts at 0xA1 and skips 0xAD because PDFDocEncoding departs from Latin-1 there: byte 0xA0
    // is the euro sign, matched through the table as U+20AC, and 0xAD is undefined.
    if (c >= 0xA1 && c <= 0xFF && c != 0xAD)
        return true;
    return std::find(kPdfDocSpecials.begin(), kPdfDocSpecials.end(), c) != kPdfDocSpecials.end();
}

// The object name is more than a label: ShowUnreadable looks it up in UnreadablePasswords, so it
// must equal the stored value's name. The field starts masked, and ApplyShowRule may change that
// later.
QLineEdit* passwordEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

CPDFSettingsPDFSecurityPropertyPage::CPDFSettingsPDFSecurityPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::Security, QStringLiteral("PDF Security"))
{
}

// Walks UTF-16 units, so a character outside the basic plane is refused at its first surrogate. An
// empty password yields the null character, which CheckEncodable takes as "all fit".
QChar CPDFSettingsPDFSecurityPropertyPage::FirstUnencodableCharacter(const QString& password)
{
    for (const QChar c : password) {
        if (!inPdfDocEncoding(c.unicode()))
            return c;
    }
    return QChar();
}

void CPDFSettingsPDFSecurityPropertyPage::BuildControls(QWidget* window)
{
    auto* levelBox = new QGroupBox(QStringLiteral("PDF Security Level"));
    auto* levelRow = new QHBoxLayout(levelBox);
    m_level = new QComboBox;
    m_level->setObjectName(QStringLiteral("SecurityLevel"));
    // The position of an item is the level itself: CurrentLevel returns the index and the exchange
    // stores it. The items must therefore keep the order of PDFSecurityLevel, with no gaps.
    m_level->addItems({QStringLiteral("No Password (Default)"),
                       QStringLiteral("40-bit RC4 Encryption for Acrobat 3.x, 4.x"),
                       QStringLiteral("128-bit RC4 Encryption for Acrobat 5.x"),
                       QStringLiteral("128-bit RC4 Encryption for Acrobat 6.x"),
                       QStringLiteral("128-bit AES Encryption for Acrobat 7.x & above")});
    levelRow->addWidget(new QLabel(QStringLiteral("Security Level:")));
    levelRow->addWidget(m_level, 1);

    auto* passwordBox = new QGroupBox(QStringLiteral("Password"));
    auto* passwords = new QGridLayout(passwordBox);
    m_userEnabled = new QCheckBox(QStringLiteral("User Password (required to open the PDF document)"));
    m_user = passwordEdit(QStringLiteral("UserPassword"));
    m_userConfirm = passwordEdit(QStringLiteral("UserPasswordConfirm"));
    m_userConfirmLabel = new QLabel(QStringLiteral("Confirm:"));
    m_ownerEnabled = new QCheckBox(QStringLiteral("Owner Password (required to change PDF document permission)"));
    m_owner = passwordEdit(QStringLiteral("OwnerPassword"));
    m_ownerConfirm = passwordEdit(QStringLiteral("OwnerPasswordConfirm"));
    m_ownerConfirmLabel = new QLabel(QStringLiteral("Confirm:"));
    m_show = new QCheckBox(QStringLiteral("Show password"));
    m_unreadableNote = new QLabel;
    m_unreadableNote->setObjectName(QStringLiteral("UnreadablePasswordsNote"));
    m_unreadableNote->setWordWrap(true);
    passwords->addWidget(m_userEnabled, 0, 0, 1, 3);
    passwords->addWidget(m_user, 1, 0);
    passwords->addWidget(m_userConfirmLabel, 1, 1);
    passwords->addWidget(m_userConfirm, 1, 2);
    passwords->addWidget(m_ownerEnabled, 2, 0, 1, 3);
    passwords->addWidget(m_owner, 3, 0);
    passwords->addWidget(m_ownerConfirmLabel, 3, 1);
    passwords->addWidget(m_ownerConfirm, 3, 2);
    passwords->addWidget(m_show, 4, 0, 1, 3);
    passwords->addWidget(m_unreadableNote, 5, 0, 1, 3);

    auto* permissionBox = new QGroupBox(QStringLiteral("Permissions"));
    auto* permissions = new QGridLayout(permissionBox);
    // This order is relied on twice by index: DoDataExchange pairs each box with a value, and
    // ApplyPermissionRule picks the boxes a level allows. A permission moved here must move in
    // both. The doubled ampersand shows as a single one, since Qt reads a lone one as a shortcut
    // mark.
    const QStringList texts = {QStringLiteral("Disable printing"),
                               QStringLiteral("Disable modifying"),
                               QStringLiteral("Disable assembling"),
                               QStringLiteral("Disable accessibility"),
                               QStringLiteral("Disable copying && extracting"),
                               QStringLiteral("Disable comments"),
                               QStringLiteral("Disable form field filling"),
                               QStringLiteral("Disable high-resolution printing")};
    // The list is filled by appending, so boxes left from an earlier build would shift the indexes
    // and point to widgets of an older window.
    m_permissions.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* box = new QCheckBox(texts.at(i));
        // Fills four rows downwards, then the next column: box 3 lands in row 3, column 0, and box
        // 5 in row 1, column 1.
        permissions->addWidget(box, i % 4, i / 4);
        m_permissions.append(box);
    }

    // Laying out the boxes on the window makes it their parent, so Qt deletes the controls
    // together with it. The member pointers are valid only as long as that window lives.
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(levelBox);
    layout->addWidget(passwordBox);
    layout->addWidget(permissionBox);
    layout->addStretch(1);

    // The signals activated and clicked come from the user, not from setChecked or
    // setCurrentIndex. The rules can thus tick boxes without setting off these handlers again, and
    // OnInitDialog has to apply the rules itself after loading. Using window as the context ends
    // the connections with it.
    QObject::connect(m_level, &QComboBox::activated, window, [this] { OnLevelChanged(); });
    QObject::connect(m_userEnabled, &QCheckBox::clicked, window, [this] { OnUserClicked(); });
    QObject::connect(m_ownerEnabled, &QCheckBox::clicked, window, [this] { OnOwnerClicked(); });
    QObject::connect(m_show, &QCheckBox::clicked, window, [this] { ApplyShowRule(); });
}

void CPDFSettingsPDFSecurityPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.ComboIndex(m_level, m_working.SecurityLevel);
    exchange.Check(m_userEnabled, m_working.UserPasswordEnabled);
    exchange.Text(m_user, m_working.UserPassword);
    exchange.Text(m_userConfirm, m_working.UserPasswordConfirm);
    exchange.Check(m_ownerEnabled, m_working.OwnerPasswordEnabled);
    exchange.Text(m_owner, m_working.OwnerPassword);
    exchange.Text(m_ownerConfirm, m_working.OwnerPasswordConfirm);
    exchange.Check(m_show, m_working.ShowPassword);
    // Must list the values in the order in which BuildControls appended the boxes, and hold at
    // least as many entries, because the loop below is bounded by the boxes.
    int* permissions[] = {&m_working.DisablePrintPermission,
                          &m_working.DisableModifyPermission,
                          &m_working.DisableAssemblePermission,
                          &m_working.DisableAccessPermission,
                          &m_working.DisableCopyAndExtractPermission,
                          &m_working.DisableCommentPermission,
                          &m_working.DisableFormFieldFillingPermission,
                          &m_working.DisableHRPrintPermission};
    for (int i = 0; i < m_permissions.size(); ++i)
        exchange.Check(m_permissions.at(i), *permissions[i]);
}

int CPDFSettingsPDFSecurityPropertyPage::CurrentLevel() const
{
    return m_level->currentIndex();
}

// A tick counts only while its box is enabled. At level 0 the boxes are greyed but keep their
// ticks, so choosing a level again brings the earlier choice back.
bool CPDFSettingsPDFSecurityPropertyPage::IsActive(const QCheckBox* box)
{
    return box->isEnabled() && box->isChecked();
}

// May tick the owner box, so ApplyOwnerRules has to follow; otherwise the owner fields would stay
// greyed beside a ticked box. Unticking the user box leaves the owner box as it was.
void CPDFSettingsPDFSecurityPropertyPage::ApplyUserRules()
{
    // Comes before IsActive, which reads the enabled state set here.
    m_userEnabled->setEnabled(CurrentLevel() > 0);
    const bool active = IsActive(m_userEnabled);
    for (QWidget* w : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_userConfirmLabel),
                       static_cast<QWidget*>(m_userConfirm)})
        w->setEnabled(active);
    // No user password without an owner password.
    if (active)
        m_ownerEnabled->setChecked(true);
}

void CPDFSettingsPDFSecurityPropertyPage::ApplyOwnerRules()
{
    m_ownerEnabled->setEnabled(CurrentLevel() > 0);
    const bool active = IsActive(m_ownerEnabled);
    for (QWidget* w : {static_cast<QWidget*>(m_owner), static_cast<QWidget*>(m_ownerConfirmLabel),
                       static_cast<QWidget*>(m_ownerConfirm)})
        w->setEnabled(active);
}

// Depends on the tick alone, not on the level, which is why OnLevelChanged greys the box without
// calling this.
void CPDFSettingsPDFSecurityPropertyPage::ApplyShowRule()
{
    const QLineEdit::EchoMode mode = m_show->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit* edit : {m_user, m_userConfirm, m_owner, m_ownerConfirm})
        edit->setEchoMode(mode);
}

// Greys boxes without changing their ticks. It reads the enabled state of both password boxes, so
// it runs after the user and owner rules.
void CPDFSettingsPDFSecurityPropertyPage::ApplyPermissionRule()
{
    const int level = CurrentLevel();
    const bool any = level > 0 && (IsActive(m_userEnabled) || IsActive(m_ownerEnabled));
    // Basic: printing, modifying, copying and extracting, comments.
    for (int i : {0, 1, 4, 5})
        m_permissions.at(i)->setEnabled(any);
    // These four need more than 40-bit RC4. At level 1 with an owner password, "Disable printing"
    // can be used but "Disable high-resolution printing" is greyed; from level 2 on both can be
    // used.
    for (int i : {2, 3, 6, 7})
        m_permissions.at(i)->setEnabled(any && level > 1);
}

void CPDFSettingsPDFSecurityPropertyPage::OnInitDialog()
{
    ApplyUserRules();
    ApplyOwnerRules();
    m_show->setEnabled(CurrentLevel() > 0);
    ApplyShowRule();
    ApplyPermissionRule();
    ShowUnreadable();
}

void CPDFSettingsPDFSecurityPropertyPage::ShowUnreadable()
{
    const QStringList& unreadable = m_working.UnreadablePasswords;
    // A placeholder appears only in an empty field, so it disappears once the user types and
    // returns if the text is deleted.
    for (QLineEdit* edit : {m_user, m_userConfirm, m_owner, m_ownerConfirm})
        edit->setPlaceholderText(unreadable.contains(edit->objectName()) ? QStringLiteral("(stored, can't be read now)")
                                                                         : QString());
    m_unreadableNote->setVisible(!unreadable.isEmpty());
    m_unreadableNote->setText(
        QStringLiteral("The stored passwords can't be read now: %1. They are kept as they are stored and can be "
                       "used again once their key is back; a password typed here replaces its stored one.")
            .arg(m_working.UnreadableReason));
}

// Goes by m_committed, so edits still in the dialog don't affect the result. Names with no binary
// value in the profile are left out, and without a profile section the map is empty.
QMap<QString, QByteArray> CPDFSettingsPDFSecurityPropertyPage::UnreadableStored() const
{
    QMap<QString, QByteArray> stored;
    if (ProfileSection().isEmpty())
        return stored;
    const CProfileStore& store = CProfileStore::Current();
    for (const QString& name : m_committed.UnreadablePasswords) {
        QByteArray value;
        // The key is the page's prefix, an underscore and the value name, so "UserPassword" is
        // looked up as the prefix followed by "_UserPassword".
        if (store.GetProfileBinary(ProfileSection(), ProfilePrefix() + QLatin1Char('_') + name, value))
            stored.insert(name, value);
    }
    return stored;
}

void CPDFSettingsPDFSecurityPropertyPage::ReopenUnreadable()
{
    SecurityValues& c = m_committed;
    if (c.UnreadablePasswords.isEmpty() || !PasswordProtector())
        return;
    // Fetched once as a separate map, so removing names from the list in the loop below doesn't
    // disturb it.
    const QMap<QString, QByteArray> stored = UnreadableStored();
    const std::array<std::pair<const char*, QString*>, 4> values = {{
        {"UserPassword", &c.UserPassword},
        {"UserPasswordConfirm", &c.UserPasswordConfirm},
        {"OwnerPassword", &c.OwnerPassword},
        {"OwnerPasswordConfirm", &c.OwnerPasswordConfirm},
    }};
    for (const auto& [name, text] : values) {
        const QString key = QLatin1String(name);
        // A committed password that already has text is in use and must not be overwritten by the
        // stored one. A name without stored bytes stays listed as unreadable.
        if (!c.UnreadablePasswords.contains(key) || !text->isEmpty() || !stored.contains(key))
            continue;
        if (PasswordProtector()->Unprotect(stored.value(key), *text)) {
            c.UnreadablePasswords.removeAll(key);
        } else {
            // One reason serves all the names, so the latest failure replaces the earlier text.
            c.UnreadableReason = PasswordProtector()->UnreadableReason();
        }
    }
    if (c.UnreadablePasswords.isEmpty())
        c.UnreadableReason.clear();
    // Overwrites the whole working copy, including any edits in it, which is why this has to run
    // before the window exists.
    m_working = m_committed;
}

// Text in either field ends the exemption. With only the confirmation typed, the pair goes through
// the normal checks and fails as a mismatch.
bool CPDFSettingsPDFSecurityPropertyPage::IsKept(const char* name, const QString& password,
                                                 const QString& confirm) const
{
    return password.isEmpty() && confirm.isEmpty() && m_working.UnreadablePasswords.contains(QLatin1String(name));
}

void CPDFSettingsPDFSecurityPropertyPage::CommitWorking()
{
    // A typed password replaces its stored one: it is no longer unreadable.
    SecurityValues& w = m_working;
    const std::array<std::pair<const char*, const QString*>, 4> typed = {{
        {"UserPassword", &w.UserPassword},
        {"UserPasswordConfirm", &w.UserPasswordConfirm},
        {"OwnerPassword", &w.OwnerPassword},
        {"OwnerPasswordConfirm", &w.OwnerPasswordConfirm},
    }};
    for (const auto& [name, text] : typed) {
        if (!text->isEmpty())
            w.UnreadablePasswords.removeAll(QLatin1String(name));
    }
    if (w.UnreadablePasswords.isEmpty())
        w.UnreadableReason.clear();
    // Compares m_working with the previously committed passwords, so it comes before the base
    // class commit. It only informs the user; the commit goes ahead either way.
    TellWhenNotStorable();
    TPDFSettingsPropertyPage::CommitWorking();
}

void CPDFSettingsPDFSecurityPropertyPage::TellWhenNotStorable() const
{
    const SecurityValues& w = m_working;
    const SecurityValues& c = m_committed;
    // Only a new, non-empty password counts; clearing a field or leaving it unchanged brings no
    // warning. Confirmations are not compared, as CheckValues has already matched them for an
    // enabled password.
    const bool typed = (!w.UserPassword.isEmpty() && w.UserPassword != c.UserPassword)
                       || (!w.OwnerPassword.isEmpty() && w.OwnerPassword != c.OwnerPassword);
    QString reason;
    // CanStore is asked last, so it is called only when something was typed and a protector
    // exists. It supplies the reason shown in the message.
    if (!typed || !PasswordProtector() || PasswordProtector()->CanStore(reason))
        return;
    MessageRequest request;
    request.text = QStringLiteral("The new passwords can't be stored now: %1.\n"
                                  "They are used until the program closes. The passwords stored before are kept "
                                  "as they are, and are the ones used after that.")
                       .arg(reason);
    request.caption = kCaption;
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(GetPageWindow(), request);
}

void CPDFSettingsPDFSecurityPropertyPage::OnLevelChanged()
{
    ApplyUserRules();
    ApplyOwnerRules();
    m_show->setEnabled(CurrentLevel() > 0);
    ApplyPermissionRule();
}

void CPDFSettingsPDFSecurityPropertyPage::OnUserClicked()
{
    ApplyUserRules();
    ApplyOwnerRules();
    ApplyPermissionRule();
}

// The counterpart of the rule in ApplyUserRules: giving up the owner password gives up the user
// password too.
void CPDFSettingsPDFSecurityPropertyPage::OnOwnerClicked()
{
    // Has to come before ApplyUserRules. With the user box still ticked, that call would tick the
    // owner box again and undo the click.
    if (!m_ownerEnabled->isChecked())
        m_userEnabled->setChecked(false);
    ApplyUserRules();
    ApplyOwnerRules();
    ApplyPermissionRule();
}

// The argument which, "user" or "owner", goes into the message and plays no part in the test.
bool CPDFSettingsPDFSecurityPropertyPage::CheckEncodable(const QString& which, const QString& password)
{
    const QChar c = FirstUnencodableCharacter(password);
    if (c.isNull())
        return true;
    return Fail(QStringLiteral("The %1 password holds \"%2\", a character a PDF password cannot hold.\n"
                               "Please use Latin letters, digits and common signs only.")
                    .arg(which, c),
                kCaption, MessageIcon::Warning);
}

// Stops at the first rule that fails. The order matters: presence and match are settled before the
// two passwords are compared, and the character test then needs only the password, not its
// confirmation.
bool CPDFSettingsPDFSecurityPropertyPage::CheckValues()
{
    const SecurityValues& w = m_working;
    // Stored passwords that can't be read now are kept, not asked for again.
    const bool userKept = IsKept("UserPassword", w.UserPassword, w.UserPasswordConfirm);
    const bool ownerKept = IsKept("OwnerPassword", w.OwnerPassword, w.OwnerPasswordConfirm);
    if (w.UserPasswordEnabled == 1 && !userKept) {
        if (w.UserPassword.isEmpty() && w.UserPasswordConfirm.isEmpty())
            return Fail(QStringLiteral("Please enter user password."), kCaption, MessageIcon::Warning);
        if (w.UserPassword != w.UserPasswordConfirm)
            return Fail(QStringLiteral("User password do not match, please enter again."), kCaption,
                        MessageIcon::Warning);
    }
    // Also entered when just the user password is enabled, since a user password requires an owner
    // password.
    if ((w.UserPasswordEnabled == 1 || w.OwnerPasswordEnabled == 1) && !ownerKept) {
        if (w.OwnerPassword.isEmpty() && w.OwnerPasswordConfirm.isEmpty())
            return Fail(QStringLiteral("Please enter owner password."), kCaption, MessageIcon::Warning);
        if (w.OwnerPassword != w.OwnerPasswordConfirm)
            return Fail(QStringLiteral("Owner password do not match, please enter again."), kCaption,
                        MessageIcon::Warning);
    }
    // A kept password is empty here and its real text is unknown, so it can't be compared. Without
    // the two exemptions, two kept passwords would compare as equal empty strings and be refused.
    if (w.UserPasswordEnabled == 1 && w.OwnerPasswordEnabled == 1 && !userKept && !ownerKept
        && w.UserPassword == w.OwnerPassword)
        return Fail(QStringLiteral("Owner password is same with user password.\n"
                                   "For the sake of security, please make them different."),
                    kCaption, MessageIcon::Warning);
    // A kept password passes this test, because an empty string holds no character to refuse.
    if (w.UserPasswordEnabled == 1 && !CheckEncodable(QStringLiteral("user"), w.UserPassword))
        return false;
    if (w.OwnerPasswordEnabled == 1 && !CheckEncodable(QStringLiteral("owner"), w.OwnerPassword))
        return false;
    return true;
}
