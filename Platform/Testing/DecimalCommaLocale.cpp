#include "Platform/Testing/DecimalCommaLocale.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform::test {

namespace {

    constexpr const char* name = "de_DE.UTF-8";

    bool setDecimalComma()
    {
        return std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }

    // Compiles the locale under the temporary folder and points the C library there (LOCPATH).
    std::string compileLocale()
    {
        static std::once_flag once;
        static std::string failure;
        std::call_once(once, [] {
            const auto folder = std::filesystem::temp_directory_path() / "muv-locales";
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            const std::string command
                = "localedef -i de_DE -f UTF-8 '" + (folder / name).string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0 && !std::filesystem::exists(folder / name / "LC_NUMERIC")) {
                failure = "the de_DE.UTF-8 locale is not installed and localedef could not make it";
                return;
            }
            ::setenv("LOCPATH", folder.c_str(), 1);
        });
        return failure;
    }

} // namespace

DecimalCommaLocale::DecimalCommaLocale()
    : m_previous(std::setlocale(LC_NUMERIC, nullptr))
{
    if (setDecimalComma()) {
        m_active = true;
        return;
    }
    m_reason = compileLocale();
    if (m_reason.empty()) {
        m_active = setDecimalComma();
        if (!m_active)
            m_reason = "the compiled de_DE.UTF-8 locale could not be set";
    }
    if (!m_active)
        std::setlocale(LC_NUMERIC, m_previous.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.c_str());
}

} // namespace platform::test
