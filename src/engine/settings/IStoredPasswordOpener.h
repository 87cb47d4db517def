#pragma once

#include <QString>

#include <functional>

// Opens the stored passwords that could not be opened when the settings
// were read, as they were stored when the job started, on the job's own
// thread: it may wait seconds for a slow desktop keyring, asking
// `cancelled` in between. For any thread but the GUI thread, which it may
// keep waiting.
class IStoredPasswordOpener
{
public:
    virtual ~IStoredPasswordOpener() = default;
    // The value named `name` ("UserPassword", ...). True with the password;
    // false with why not, in the user's words.
    virtual bool OpenStored(const QString& name, QString& password, QString& reason,
                            const std::function<bool()>& cancelled) = 0;
};
