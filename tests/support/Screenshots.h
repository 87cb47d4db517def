#pragma once

// Pictures of windows for review, written by the *Screenshots.cpp programs
// (run by scripts/screenshots) into the folder VELMORA_SCREENSHOT_DIR names.

#include <QString>

#include <gtest/gtest.h>

class QImage;
class QWidget;

namespace Screenshots {

// The folder the pictures go into ("" when none is named).
QString folder();
// Fails the running test unless the folder is named, and makes it. Call it
// from a fixture's SetUp (ScreenshotTest does).
void requireFolder();
// Writes the widget, after the pending events, as <name>.png into the folder.
void save(QWidget* widget, const QString& name);
// Writes the picture as <name>.png into the folder.
void save(const QImage& image, const QString& name);

} // namespace Screenshots

// The fixture of the window pictures.
class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override { Screenshots::requireFolder(); }
};
