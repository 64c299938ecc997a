// The fixture of the tests that show the sample form.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "QtSampleForm.h"
#include "QtTestSupport.h"

class QtSampleFormTest : public testing::Test {
protected:
    void SetUp() override { Form = std::make_unique<TQtSampleForm>(nullptr); }

    // Shows the form modelessly and waits until its window is on the screen.
    void ShowForm()
    {
        Form->Show();
        ASSERT_NE(WindowOf(*Form), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(*Form)));
    }

    template <class W = QWidget>
    W* Widget(const TControl& control) const
    {
        return WidgetOf<W>(*Form, control);
    }

    std::unique_ptr<TQtSampleForm> Form;
};
