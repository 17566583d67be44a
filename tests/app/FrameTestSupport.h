#pragma once
// A main window built over a temporary program folder, so that nothing from the
// build tree (styles, settings) leaks into a test.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/Form1.h"
#include "core/Paths.h"

class FrameWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid());
        SetExeDirOverride(programDir.path());
    }
    void TearDown() override {
        form.reset();
        SetExeDirOverride(QString());
    }
    TForm1& MakeForm(const TRegImageAllocator& allocate = {}) {
        form = std::make_unique<TForm1>(allocate);
        return *form;
    }

    QTemporaryDir programDir;
    std::unique_ptr<TForm1> form;
};
