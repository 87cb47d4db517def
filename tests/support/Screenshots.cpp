/*
 * Saves test pictures as PNG files; the widget overload grabs an image and hands it to the image
 * overload, which does the writing.
 */
#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace Screenshots {

QString folder()
{
    return qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
}

void requireFolder()
{
    if (folder().isEmpty())
        GTEST_FAIL() << "set VELMORA_SCREENSHOT_DIR to a folder to write the pictures";
    QDir().mkpath(folder());
}

void save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    save(widget->grab().toImage(), name);
}

void save(const QImage& image, const QString& name)
{
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    // A failed write marks the test as failed but does not stop it, so later pictures are still
    // attempted.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace Screenshots
