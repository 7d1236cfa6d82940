#pragma once

#include <string>

namespace platform::test {

// Puts the process's numeric locale on one with a decimal comma (German) for the scope and restores
// the previous one at its end. Where the system has no such locale, one is compiled once into a
// private folder with localedef; where that fails too, `active()` is false and `reason()` says why,
// for the test to skip with.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return m_active; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_previous;
    bool m_active = false;
    std::string m_reason;
};

} // namespace platform::test
