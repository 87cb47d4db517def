#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

// Hears each event of a watched object before the object does, for as long
// as the spy lives; what it hears still reaches the object.
class EventSpy : public QObject
{
public:
    EventSpy(QObject* watched, std::function<void(QEvent*)> heard)
        : m_heard(std::move(heard))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_heard(event);
        return false;
    }

private:
    std::function<void(QEvent*)> m_heard;
};
