#pragma once

#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include <memory>

namespace QRVKKeyboardTests {

// A tracker of the current input source of its own for each test; the shared one lives for the whole
// process.
class TestTracker : public QRVKKeyboard::Keyboard::Global::CurrentInputSource {
public:
    static std::shared_ptr<TestTracker> make() { return std::shared_ptr<TestTracker>(new TestTracker()); }
};

} // namespace QRVKKeyboardTests
