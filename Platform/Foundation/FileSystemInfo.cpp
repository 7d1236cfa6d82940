/*
 * Answers two questions about file systems: the total and user-available size of the file system
 * holding a path, from statvfs, and the mount points listed in the process's mountinfo table.
 * mountedVolumeURLs reads the whole table and hands its text to mountPointsFromMountInfo, which
 * splits it into lines, takes each line's fifth field and decodes its octal escapes; the parser
 * can also be fed text directly.
 */
#include "Platform/Foundation/FileSystemInfo.hpp"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

namespace platform {

std::optional<FileSystemAttributes> attributesOfFileSystem(const std::string& path)
{
    struct statvfs info { };
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    // statvfs counts blocks in fragment units (f_frsize); when that is zero the block size stands
    // in, so 1000 blocks of 4096 bytes give 4096000.
    std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    return FileSystemAttributes { static_cast<std::uint64_t>(info.f_blocks) * unit,
        static_cast<std::uint64_t>(info.f_bavail) * unit };
}

namespace {

    // Mount points escape blanks, tabs, line feeds and backslashes as three octal digits.
    std::string unescapeMountField(const std::string& field)
    {
        std::string out;
        for (std::size_t i = 0; i < field.size(); ++i) {
            // An escape needs the backslash and three more characters, all octal; "\040" becomes a
            // blank, while a shorter tail or a non-octal sequence is copied as written.
            if (field[i] == '\\' && i + 3 < field.size()) {
                auto digits = field.substr(i + 1, 3);
                bool octal = true;
                for (char c : digits)
                    octal = octal && c >= '0' && c <= '7';
                if (octal) {
                    out += static_cast<char>(std::stoi(digits, nullptr, 8));
                    i += 3;
                    continue;
                }
            }
            out += field[i];
        }
        return out;
    }

} // namespace

std::vector<std::string> mountPointsFromMountInfo(const std::string& text)
{
    std::vector<std::string> points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Fields: mount id, parent id, major:minor, root, mount point, ...
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // Lines with fewer than five fields are skipped.
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        auto decoded = unescapeMountField(point);
        // Only absolute mount points are kept.
        if (decoded.empty() || decoded.front() != '/')
            continue;
        points.push_back(std::move(decoded));
    }
    return points;
}

std::vector<Url> mountedVolumeURLs()
{
    std::ifstream stream("/proc/self/mountinfo");
    if (!stream)
        return {};
    std::ostringstream text;
    text << stream.rdbuf();
    std::vector<Url> urls;
    for (const auto& point : mountPointsFromMountInfo(text.str()))
        urls.push_back(Url::fileURLWithPath(point, true));
    return urls;
}

} // namespace platform
