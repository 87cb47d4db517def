#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

// How a project-file call went. A failure cannot be made without its
// reason, so no message about it can lose the why.
class SettingsFileResult
{
public:
    static SettingsFileResult Done() { return SettingsFileResult(true, QString()); }
    // `reason` says why, in words for the user ("it does not exist").
    static SettingsFileResult Failed(QString reason)
    {
        Q_ASSERT_X(!reason.isEmpty(), "SettingsFileResult::Failed", "a failure needs its reason");
        return SettingsFileResult(false, std::move(reason));
    }

    bool Ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // Empty after Done().
    const QString& Reason() const { return m_reason; }

private:
    SettingsFileResult(bool ok, QString reason)
        : m_ok(ok)
        , m_reason(std::move(reason))
    {
    }

    bool m_ok;
    QString m_reason;
};
