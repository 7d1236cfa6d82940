/*
 * Looks up when a file was last opened by reading the desktop's XBEL list of recently used files.
 * listPath finds the list under XDG_DATA_HOME or the home directory. lastUsedDate reads it with a
 * size cap and a checked XML parse, then finds the first bookmark whose file URL path equals the
 * wanted one. parseTime turns that bookmark's visited attribute into a Date. Any failure on the
 * way gives no date, not an error.
 */
#include "Platform/Foundation/RecentlyUsed.hpp"

#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

std::string RecentlyUsed::listPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored. Without a home directory there is no path,
    // and lastUsedDate then gives nothing.
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/recently-used.xbel";
    auto home = homeDirectory();
    return home.empty() ? std::string() : home + "/.local/share/recently-used.xbel";
}

std::optional<Date> RecentlyUsed::parseTime(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n records how many characters the six fields used. Requiring 19 refuses fields written with
    // fewer digits, such as a one-digit month.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &consumed)
            != 6
        || consumed != 19)
        return std::nullopt;
    std::size_t position = 19;
    double fraction = 0;
    // Any number of fraction digits is summed, each worth a tenth of the one before: ".25" gives
    // 0.25.
    if (position < text.size() && text[position] == '.') {
        double scale = 0.1;
        ++position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            fraction += (text[position] - '0') * scale;
            scale /= 10;
            ++position;
        }
    }
    long offset = 0;
    if (position < text.size() && text[position] == 'Z') {
        ++position;
    } else if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        int hours = 0, minutes = 0, used = 0;
        // The offset must be exactly HH:MM, five characters after the sign. Example: "+01:30"
        // gives 5400 seconds, which is subtracted to reach UTC.
        if (std::sscanf(text.c_str() + position + 1, "%2d:%2d%n", &hours, &minutes, &used) != 2 || used != 5)
            return std::nullopt;
        offset = (hours * 3600L + minutes * 60L) * (text[position] == '-' ? -1 : 1);
        position += 6;
    } else {
        return std::nullopt;
    }
    // Nothing may follow the zone. Day 31 passes in any month and second 60 passes, and timegm
    // carries such values into the next day or minute.
    if (position != text.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    auto seconds = ::timegm(&parts);
    // Example: 2024-03-01T10:20:30.5+01:00 gives the Unix time of 09:20:30.5 UTC.
    return Date::fromUnix(static_cast<double>(seconds - offset) + fraction);
}

std::optional<Date> RecentlyUsed::lastUsedDate(const Url& fileURL)
{
    auto path = listPath();
    if (path.empty() || !fileURL.isFileURL())
        return std::nullopt;
    Data data;
    try {
        // A missing file, a read error and a file over maximumSize all give no date.
        data = FileManager::defaultManager().contents(path, maximumSize);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The list is data written by other programs.
    pugi::xml_document document;
    try {
        // XML that readCheckedXML refuses gives no date.
        readCheckedXML(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), document);
    } catch (const Error&) {
        return std::nullopt;
    }
    auto wanted = fileURL.path();
    // Only the first matching bookmark counts. If its visited time does not parse, no later entry
    // is tried.
    for (auto bookmark : document.child("xbel").children("bookmark")) {
        auto href = Url::fromString(bookmark.attribute("href").as_string());
        // Entries whose href does not parse or is not a file URL are skipped.
        if (!href || !href->isFileURL() || href->path() != wanted)
            continue;
        return parseTime(bookmark.attribute("visited").as_string());
    }
    return std::nullopt;
}

} // namespace platform
