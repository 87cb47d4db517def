#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <QByteArray>
#include <QList>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// PDFSecurityLevel: 0 none, 1 40-bit RC4, 2 and 3 128-bit RC4, 4 128-bit AES.
enum PDFSecurityLevel : int { NoSecurity = 0, Rc4_40 = 1, Rc4_128 = 2, Rc4_128Filters = 3, Aes_128 = 4 };

// "PDF Security": the encryption level, the user and owner passwords
// with their confirmations, and eight permissions the owner password
// takes away. The passwords are stored encrypted for the user; stored
// ones that can't be decrypted now load empty, are said so here, and are
// kept as stored unless new ones are typed.
class CPDFSettingsPDFSecurityPropertyPage
    : public TPDFSettingsPropertyPage<SecurityValues, &PDFSettingsSnapshot::Security>
{
public:
    CPDFSettingsPDFSecurityPropertyPage();

    // The first character of `password` a PDF password cannot hold (it
    // must fit PDFDocEncoding), or a null character when all fit.
    static QChar FirstUnencodableCharacter(const QString& password);

    // Opens again the stored passwords that could not be opened when read
    // (a keyring that had not answered yet may have answered since), into
    // both copies; waits for nothing. Before the page's window is made.
    void ReopenUnreadable();
    // The stored forms of the committed passwords that could not be read,
    // by value name, as the profile holds them now.
    QMap<QString, QByteArray> UnreadableStored() const;

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;
    void CommitWorking() override;

private:
    int CurrentLevel() const;
    static bool IsActive(const QCheckBox* box);
    void ApplyUserRules();
    void ApplyOwnerRules();
    void ApplyShowRule();
    void ApplyPermissionRule();
    void OnLevelChanged();
    void OnUserClicked();
    void OnOwnerClicked();
    bool CheckEncodable(const QString& which, const QString& password);
    // Says which stored passwords can't be read now, and why.
    void ShowUnreadable();
    // A password and its confirmation left empty while their stored values
    // can't be read: they stay stored as they are.
    bool IsKept(const char* name, const QString& password, const QString& confirm) const;
    // Tells the user when passwords typed anew can't be stored now (no key
    // can be kept anywhere): they serve this run, and the stored ones stay.
    void TellWhenNotStorable() const;

    QComboBox* m_level = nullptr;
    QCheckBox* m_userEnabled = nullptr;
    QCheckBox* m_ownerEnabled = nullptr;
    QCheckBox* m_show = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_userConfirm = nullptr;
    QLineEdit* m_owner = nullptr;
    QLineEdit* m_ownerConfirm = nullptr;
    QLabel* m_userConfirmLabel = nullptr;
    QLabel* m_ownerConfirmLabel = nullptr;
    QLabel* m_unreadableNote = nullptr;
    // In the exchange order: print, modify, assemble, accessibility,
    // copying and extracting, comments, form filling, high-resolution printing.
    QList<QCheckBox*> m_permissions;
};
