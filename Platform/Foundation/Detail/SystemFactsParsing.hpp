#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform::detail {

// The fields of an os-release file (NAME, VERSION_ID, ...), their quotes taken off; comments and
// malformed lines are left out.
std::map<std::string, std::string> parseOSRelease(const std::string& text);
// The processor's name from /proc/cpuinfo: its "model name", else its "Model" line.
std::optional<std::string> processorNameFromCpuinfo(const std::string& text);

} // namespace platform::detail
