#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class IStoredPasswordOpener;

// Turns a password into the bytes the profile keeps, and back. The bytes
// never hold the password in the clear.
class IPasswordProtector
{
public:
    virtual ~IPasswordProtector() = default;
    // False when no key can be had; the value is then not stored.
    virtual bool Protect(const QString& password, QByteArray& stored) = 0;
    // The password into `password`. False, with an empty text, for a
    // protected value that does not decrypt now (another user's, another
    // key's, one whose key cannot be reached, damaged). A value that is no
    // protected value at all is taken as the plain text it is.
    virtual bool Unprotect(const QByteArray& stored, QString& password) = 0;
    // Why the last Unprotect that returned false did, in the user's words.
    virtual QString UnreadableReason() const = 0;
    // Whether a new password can be stored now: a key is found or made,
    // as Protect would. False, with the reason in the user's words, when
    // no key can be kept anywhere.
    virtual bool CanStore(QString& reason) = 0;
    // Starts looking for the key a new password would go under, waiting
    // for nothing, so that it is there when one is typed.
    virtual void LookAhead() { }
    // What opens `stored` (by value name), the values Unprotect could not
    // open now, on a job's thread: it waits for a slow keyring as the GUI
    // thread never does. Null when waiting would find nothing more.
    virtual std::shared_ptr<IStoredPasswordOpener> Opener(const QMap<QString, QByteArray>& stored) const
    {
        Q_UNUSED(stored);
        return nullptr;
    }

    // The password, or an empty text for a value that does not decrypt.
    QString Unprotect(const QByteArray& stored)
    {
        QString password;
        Unprotect(stored, password);
        return password;
    }
};
