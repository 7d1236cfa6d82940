// A press counts as a held key's repeat only while no release of that key was seen: releases that go
// to a native view of ours that takes its keys itself count, and so does the keyboard going to another
// program, whose releases this program never sees.
#include "Platform/Qt/AppKit/Detail/HeldKeyRepeat.hpp"
#include "Platform/Qt/AppKit/Detail/KeyEventConversion.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::qt;

namespace {

enum class Step {
    // A press of the case's key, 100 ms after the step before.
    press,
    // The same, 1.1 s after.
    pressAfterASecond,
    // A release the window's surface converts.
    releaseOnTheSurface,
    // A release sent to a native view that takes it itself, so that no surface converts it.
    releaseToANativeView,
    // The application's windows lose the keyboard.
    keyboardToAnotherProgram,
};

TEST(HeldKeyRepeat, APressRepeatsOnlyWhileNoReleaseOfItsKeyWasSeen)
{
    ASSERT_TRUE(ensureApplication());
    QWidget nativeView;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Whether the last press counts as a repeat.
        bool repeats;
    };
    const Case cases[] = {
        { "pressed again while held", { Step::press, Step::press }, true },
        { "pressed again a second later", { Step::press, Step::pressAfterASecond }, false },
        { "released on the surface", { Step::press, Step::releaseOnTheSurface, Step::press }, false },
        { "released in a native view", { Step::press, Step::releaseToANativeView, Step::press }, false },
        { "released in another program", { Step::press, Step::keyboardToAnotherProgram, Step::press }, false },
    };
    quint32 code = 40;
    quint64 time = 100'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++code;
        bool repeated = false;
        for (const auto step : c.steps) {
            time += step == Step::pressAfterASecond ? 1100 : 100;
            const bool down = step == Step::press || step == Step::pressAfterASecond;
            QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, code, 0, 0,
                QStringLiteral(" "));
            event.setTimestamp(time);
            switch (step) {
            case Step::press:
            case Step::pressAfterASecond:
                repeated = surfaceKeyEvent(event, true).isARepeat;
                break;
            case Step::releaseOnTheSurface:
                surfaceKeyEvent(event, false);
                break;
            case Step::releaseToANativeView:
                QCoreApplication::sendEvent(&nativeView, &event);
                break;
            case Step::keyboardToAnotherProgram: {
                QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
                QCoreApplication::sendEvent(qApp, &inactive);
                break;
            }
            }
        }
        EXPECT_EQ(repeated, c.repeats);
    }
}

} // namespace
