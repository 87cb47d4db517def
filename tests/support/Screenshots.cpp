#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace Screenshots {

QString shotDir()
{
    return qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
}

void save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(shotDir()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

} // namespace Screenshots
