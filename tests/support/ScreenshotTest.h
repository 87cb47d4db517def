#pragma once

// The fixture of the window pictures (*Screenshots.cpp files, run by
// scripts/screenshots): fails unless VELMORA_SCREENSHOT_DIR names a folder,
// which it makes; m_folder is that folder.

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            GTEST_FAIL() << "set VELMORA_SCREENSHOT_DIR to a folder to write the pictures";
        QDir().mkpath(m_folder);
    }

    QString m_folder;
};
