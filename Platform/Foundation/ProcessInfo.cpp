/*
 * Answers questions about the running process and the machine by reading /proc files, os-release,
 * sysconf, sched_getaffinity and uname afresh on each call, keeping no state between calls. File
 * text comes through readFile, and the two parsers in `detail` turn os-release and /proc/cpuinfo
 * text into fields or a name. When a source cannot be read, each query gives a fixed answer
 * instead: 0, 1, empty text, "Linux" or nothing.
 */
#include "Platform/Foundation/ProcessInfo.hpp"

#include "Platform/Foundation/Detail/SystemFactsParsing.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

    // Copies the whole file through its stream buffer until end of file, so /proc files that
    // report a size of 0 are still read in full. Binary mode keeps bytes such as the zero
    // separators of /proc/self/cmdline. A file that cannot be opened gives empty text.
    std::string readFile(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    std::string trimmed(const std::string& text)
    {
        // Strips spaces, tabs, carriage returns and line feeds at both ends, and text made only of
        // them gives empty text. Example: "  x86 \n" has begin 2 and end 4, so the result is the 3
        // characters "x86".
        auto begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return {};
        auto end = text.find_last_not_of(" \t\r\n");
        return text.substr(begin, end - begin + 1);
    }

    std::map<std::string, std::string> osRelease()
    {
        // An empty /etc/os-release, whether missing or not, sends the reading to
        // /usr/lib/os-release. If both are empty, the parser gets empty text and gives no fields.
        auto text = readFile("/etc/os-release");
        if (text.empty())
            text = readFile("/usr/lib/os-release");
        return detail::parseOSRelease(text);
    }

} // namespace

std::uint64_t ProcessInfo::physicalMemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell. Either factor not positive gives 0 bytes rather than
    // a product built from a negative count.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

int ProcessInfo::activeProcessorCount()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // Never below 1, even when sysconf fails.
    return count > 0 ? static_cast<int>(count) : 1;
}

int ProcessInfo::processorsThisThreadMayUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread. A failed call or an empty set falls back to the online
    // count.
    if (::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) == 0)
        return activeProcessorCount();
    return CPU_COUNT(&set);
}

std::optional<std::chrono::nanoseconds> ProcessInfo::timeThisThreadWaitedForAProcessor()
{
    // Read with plain calls: a stream would cost a waiting thread far more than the two calls.
    const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    // The buffer holds three decimal counters with their separators. The text is not
    // zero-terminated, so parsing is bounded by `end`.
    char text[128];
    const auto size = ::read(file, text, sizeof text);
    ::close(file);
    if (size <= 0)
        return std::nullopt;
    // "time on a processor, time waited for one, slices", in nanoseconds.
    const char* end = text + size;
    std::uint64_t onProcessor = 0;
    std::uint64_t waited = 0;
    // The first counter is only skipped, but it must parse and be followed by one space for the
    // next number to be the wait time. Example: "123456 7890 42\n" gives 7890 ns.
    auto first = std::from_chars(text, end, onProcessor);
    if (first.ec != std::errc {} || first.ptr == end || *first.ptr != ' ')
        return std::nullopt;
    // Whatever follows the second counter, the slice count included, is ignored.
    if (std::from_chars(first.ptr + 1, end, waited).ec != std::errc {})
        return std::nullopt;
    return std::chrono::nanoseconds(waited);
}

std::optional<std::string> ProcessInfo::machineField()
{
    struct utsname name { };
    if (::uname(&name) != 0)
        return std::nullopt;
    // Copies the whole fixed-size array, trailing zero bytes included, so the length is sizeof
    // machine rather than the text's length.
    return std::string(name.machine, sizeof name.machine);
}

std::string ProcessInfo::processorName()
{
    // The parsed cpuinfo name comes first. The uname fallback is taken only up to its first zero
    // byte, unlike machineField.
    if (auto name = detail::processorNameFromCpuinfo(readFile("/proc/cpuinfo")))
        return *name;
    struct utsname name { };
    if (::uname(&name) == 0)
        return name.machine;
    return {};
}

std::string ProcessInfo::operatingSystemName()
{
    auto fields = osRelease();
    // A NAME that is present but empty counts as missing.
    if (auto name = fields.find("NAME"); name != fields.end() && !name->second.empty())
        return name->second;
    return "Linux";
}

std::string ProcessInfo::operatingSystemVersionString()
{
    auto fields = osRelease();
    // Each part is added only when known. VERSION_ID "12" with kernel release "6.1.0" gives
    // "Version 12 (Kernel 6.1.0)", and with neither the text is just "Version".
    std::string text = "Version";
    if (auto version = fields.find("VERSION_ID"); version != fields.end() && !version->second.empty())
        text += " " + version->second;
    struct utsname name { };
    if (::uname(&name) == 0)
        text += std::string(" (Kernel ") + name.release + ")";
    return text;
}

int ProcessInfo::processIdentifier()
{
    return static_cast<int>(::getpid());
}

std::vector<std::string> ProcessInfo::arguments()
{
    // Each argument in cmdline ends with a zero byte. A last argument without one is still taken,
    // and empty arguments between zeros are kept. Example: "ls\0-l\0" gives "ls" and "-l", and
    // empty text gives no arguments.
    auto text = readFile("/proc/self/cmdline");
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string ProcessInfo::executablePath()
{
    char buffer[PATH_MAX];
    // One byte of the buffer is held back. readlink does not terminate its text, so the returned
    // length marks the end. A failure (-1) or an empty answer gives empty text.
    auto length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Reads KEY=value lines. Blank lines, lines starting with '#' and lines without '=' are skipped.
// Key and value are trimmed, one pair of matching outer quotes is removed, and each backslash then
// takes the next character as it is. A later duplicate key replaces an earlier one. Example:
// NAME="Debian \"x\"" gives Debian "x".
std::map<std::string, std::string> detail::parseOSRelease(const std::string& text)
{
    std::map<std::string, std::string> fields;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        auto key = trimmed(line.substr(0, equals));
        auto value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Shell escapes inside double quotes.
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash that ends the value is kept as it is. Unquoted and single-quoted values
            // are unescaped the same way.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        fields[key] = unescaped;
    }
    return fields;
}

// The first non-empty "model name" is returned at once. Otherwise the first non-empty Model or
// Hardware value met is kept, so whichever of the two comes first wins. Lines without a colon and
// empty values are skipped, and nothing comes back when no line matches.
std::optional<std::string> detail::processorNameFromCpuinfo(const std::string& text)
{
    std::optional<std::string> fallback;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto key = trimmed(line.substr(0, colon));
        auto value = trimmed(line.substr(colon + 1));
        if (value.empty())
            continue;
        if (key == "model name")
            return value;
        if (!fallback && (key == "Model" || key == "Hardware"))
            fallback = value;
    }
    return fallback;
}

} // namespace platform
