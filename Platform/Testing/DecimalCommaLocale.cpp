#include "Platform/Testing/DecimalCommaLocale.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform::test {

namespace {

    constexpr const char* name = "de_DE.UTF-8";

    bool setDecimalComma()
    {
        return std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }

    // Compiles the locale under the temporary folder and points the C library there (LOCPATH). Test
    // programs run side by side: each compiles into a folder of its own and renames it into place whole,
    // so no program reads a locale another is still writing.
    std::string compileLocale()
    {
        static std::once_flag once;
        static std::string failure;
        std::call_once(once, [] {
            namespace fs = std::filesystem;
            const auto folder = fs::temp_directory_path() / ("muv-locales-" + std::to_string(::getuid()));
            const auto locale = folder / name;
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            if (!fs::exists(locale / "LC_NUMERIC")) {
                std::string scratch = (folder / ".new-XXXXXX").string();
                if (!::mkdtemp(scratch.data())) {
                    failure = "no folder could be made to compile the de_DE.UTF-8 locale in";
                    return;
                }
                const std::string command
                    = "localedef -i de_DE -f UTF-8 '" + (fs::path(scratch) / name).string() + "' >/dev/null 2>&1";
                const bool compiled = std::system(command.c_str()) == 0;
                // Another program that got there first has put a whole one in place: keep that.
                if (!compiled || ::rename((fs::path(scratch) / name).c_str(), locale.c_str()) != 0)
                    fs::remove_all(scratch, ignored);
                else
                    fs::remove(scratch, ignored);
                if (!fs::exists(locale / "LC_NUMERIC")) {
                    failure = "the de_DE.UTF-8 locale is not installed and localedef could not make it";
                    return;
                }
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
