#include "Platform/Qt/AppKit/Detail/MimeDataImpl.hpp"

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace platform::qt {

namespace {

    constexpr const char* fileURLIdentifier = "public.file-url";
    constexpr const char* urlIdentifier = "public.url";
    constexpr const char* textIdentifier = "public.utf8-plain-text";
    constexpr const char* uriListMime = "text/uri-list";
    constexpr const char* textMime = "text/plain;charset=utf-8";

    struct Mapping {
        const char* identifier;
        const char* mimeType;
    };

    // Identifiers with a MIME type of their own; the rest travel under their own name.
    constexpr std::array mappings {
        Mapping { fileURLIdentifier, uriListMime },
        Mapping { urlIdentifier, uriListMime },
        Mapping { textIdentifier, textMime },
        Mapping { "public.html", "text/html" },
        Mapping { "public.rtf", "text/rtf" },
        Mapping { "public.png", "image/png" },
        Mapping { "public.tiff", "image/tiff" },
        Mapping { "public.jpeg", "image/jpeg" },
        Mapping { "com.adobe.pdf", "application/pdf" },
    };

    Bytes toBytes(const QByteArray& array)
    {
        return Bytes(array.begin(), array.end());
    }

    // What another program offers and the panel refuses, as often as it likes: calm, and paced.
    enum class Refusal { tooManyURLs, tooManyURLBytes, tooLarge, count };
    void logRefusal(Refusal refusal, std::string line)
    {
        // Reached from a drop's reading thread, maybe as the process ends.
        static NeverDestroyed<std::vector<PacedLog>> logs(
            PacedLog::several(std::size_t(Refusal::count), [](const std::string& line) {
                osLog({ "com.muvola.platform", "AppKit" }, LogType::info, line);
            }));
        (*logs)[std::size_t(refusal)].write(std::move(line));
    }

    // The length of the scheme that starts the line, without its ':'; 0 for a line without one.
    std::size_t schemeLength(std::string_view line)
    {
        const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (line.empty() || !isLetter(line.front()))
            return 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const char c = line[i];
            if (c == ':')
                return i;
            if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
                return 0;
        }
        return 0;
    }

    // Gives `take` the bytes of a line's URL, a run at a time: the line's own, but the scheme in lower
    // case, as readers match it, and the rest encoded as a reference (Url::percentEncodeReferenceRuns: a
    // byte that a URL may not hold as it is, and a '#' after the first, as %XX). Not the toolkit's URL:
    // its text is UTF-16, so a byte that is not UTF-8 comes back as U+FFFD (%EF%BF%BD: nine bytes for
    // one, naming another file), and its parse and encoded text cost many copies of the line.
    template <typename Take> void forEachURLRun(std::string_view line, Take take)
    {
        const auto scheme = schemeLength(line);
        for (std::size_t i = 0; i < scheme; ++i) {
            const char lower = line[i] >= 'A' && line[i] <= 'Z' ? char(line[i] - 'A' + 'a') : line[i];
            take(std::string_view(&lower, 1));
        }
        Url::percentEncodeReferenceRuns(line.substr(scheme), take);
    }

    std::size_t urlSize(std::string_view line)
    {
        std::size_t size = 0;
        forEachURLRun(line, [&](std::string_view run) { size += run.size(); });
        return size;
    }

    bool isFileURL(std::string_view line)
    {
        const auto scheme = schemeLength(line);
        constexpr std::string_view file = "file";
        return scheme == file.size() && std::equal(file.begin(), file.end(), line.begin(), [](char wanted, char c) {
            return wanted == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
    }

} // namespace

bool isInternalFormat(const QString& format)
{
    return format.startsWith(QLatin1String("application/x-qt-"));
}

std::vector<IncomingItem> urlItemsOf(const QMimeData& data)
{
    if (!data.hasFormat(QLatin1String(uriListMime)))
        return {};
    const QByteArray list = data.data(QLatin1String(uriListMime));
    return urlItemsOfList(std::string_view(list.constData(), std::size_t(list.size())));
}

std::vector<IncomingItem> urlItemsOfList(std::string_view list)
{
    // One line at a time rather than the toolkit's list of every URL at once, which holds some hundred
    // bytes a line besides the items.
    constexpr std::string_view blanks = " \t\n\v\f\r";
    // A list may end in a NUL, as the toolkit takes it.
    if (list.ends_with('\0'))
        list.remove_suffix(1);
    auto forEachLine = [&](auto&& take) {
        for (std::size_t start = 0; start < list.size();) {
            auto end = list.find('\n', start);
            if (end == std::string_view::npos)
                end = list.size();
            // Trimmed of the blanks the toolkit trims, without a copy of the line.
            auto line = list.substr(start, end - start);
            const auto first = line.find_first_not_of(blanks);
            line = first == std::string_view::npos ? std::string_view() : line.substr(first);
            line = line.substr(0, line.find_last_not_of(blanks) + 1);
            if (!line.empty())
                take(line);
            start = end + 1;
        }
    };
    std::size_t count = 0;
    std::size_t urlBytes = 0;
    forEachLine([&](std::string_view line) {
        // Past the count's bound the list is refused whatever its URLs hold.
        if (++count <= maximumURLItems)
            urlBytes += urlSize(line);
    });
    if (count > maximumURLItems) {
        logRefusal(Refusal::tooManyURLs,
            "Could not read the URI list: its " + std::to_string(count) + " URLs are more than the "
                + std::to_string(maximumURLItems) + " taken from one list");
        return {};
    }
    if (urlBytes > maximumURLBytes(list.size())) {
        logRefusal(Refusal::tooManyURLBytes,
            "Could not read the URI list: its URLs would hold " + std::to_string(urlBytes) + " bytes, more than the "
                + std::to_string(maximumURLBytes(list.size())) + " taken from a list of "
                + std::to_string(list.size()));
        return {};
    }
    std::vector<IncomingItem> items;
    items.reserve(count);
    forEachLine([&](std::string_view line) {
        Bytes url;
        url.reserve(urlSize(line));
        forEachURLRun(line, [&](std::string_view run) { url.insert(url.end(), run.begin(), run.end()); });
        // Emplaced: an item made from a braced list would copy its URL.
        auto& item = items.emplace_back();
        item.values.emplace_back(isFileURL(line) ? fileURLIdentifier : urlIdentifier, std::move(url));
    });
    return items;
}

std::string mimeTypeForIdentifier(const std::string& identifier)
{
    for (auto& mapping : mappings)
        if (identifier == mapping.identifier)
            return mapping.mimeType;
    return identifier;
}

std::string identifierForMimeType(const std::string& mimeType)
{
    if (mimeType == "text/plain" || mimeType == "text/plain;charset=UTF-8")
        return textIdentifier;
    for (auto& mapping : mappings)
        if (mimeType == mapping.mimeType)
            return mapping.identifier;
    return mimeType;
}

OutgoingMimeData::OutgoingMimeData(std::vector<OutgoingItem> items)
    : m_items(std::move(items))
    , m_hasText(m_items.size())
{
}

bool OutgoingMimeData::hasText(std::size_t index) const
{
    if (!m_hasText[index]) {
        const auto& item = m_items[index];
        // Text made on request is not offered: whether there is any is known only by making it, which
        // would run the item's code (and its error log) for every drag though no reader may ask, and
        // offering it unmade would hand an empty text to every reader that asks when there is none.
        // Not remembered: once the text is set, it is offered.
        if (item.isPromised && item.isPromised(textIdentifier))
            return false;
        auto text = item.data(textIdentifier);
        m_hasText[index] = text && !text->empty();
    }
    return *m_hasText[index];
}

QStringList OutgoingMimeData::formats() const
{
    QStringList formats;
    for (std::size_t index = 0; index < m_items.size(); ++index)
        for (auto& identifier : m_items[index].identifiers) {
            // A drag-out names plain text among its types but has none to give; offered, it would
            // reach the receiver as an empty text.
            if (identifier == textIdentifier && !hasText(index))
                continue;
            auto format = QString::fromStdString(mimeTypeForIdentifier(identifier));
            if (!formats.contains(format))
                formats.append(format);
            // Readers that ask for plain text without a character set get the same UTF-8 text.
            if (identifier == textIdentifier && !formats.contains(QLatin1String("text/plain")))
                formats.append(QStringLiteral("text/plain"));
        }
    return formats;
}

bool OutgoingMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant OutgoingMimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    auto mime = mimeType.toStdString();
    if (mime == uriListMime) {
        // One line per item: its file URL, else its URL.
        QByteArray list;
        for (auto& item : m_items) {
            for (const char* identifier : { fileURLIdentifier, urlIdentifier }) {
                if (std::find(item.identifiers.begin(), item.identifiers.end(), identifier) == item.identifiers.end())
                    continue;
                if (auto bytes = item.data(identifier)) {
                    list.append(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
                    list.append("\r\n");
                    break;
                }
            }
        }
        return list.isEmpty() ? QVariant() : QVariant(list);
    }
    auto identifier = identifierForMimeType(mime);
    for (auto& item : m_items) {
        if (std::find(item.identifiers.begin(), item.identifiers.end(), identifier) == item.identifiers.end())
            continue;
        if (auto bytes = item.data(identifier))
            return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
        return {};
    }
    return {};
}

std::vector<std::string> MimeDataSource::identifiers() const
{
    std::vector<std::string> identifiers;
    for (auto& format : m_data.formats()) {
        if (isInternalFormat(format))
            continue;
        auto identifier = identifierForMimeType(format.toStdString());
        if (std::find(identifiers.begin(), identifiers.end(), identifier) == identifiers.end())
            identifiers.push_back(identifier);
    }
    return identifiers;
}

std::vector<IncomingItem> MimeDataSource::urlItems() const
{
    return urlItemsOf(m_data);
}

std::optional<Bytes> MimeDataSource::data(const std::string& identifier) const
{
    for (auto& format : m_data.formats()) {
        if (isInternalFormat(format) || format == QLatin1String(uriListMime))
            continue;
        if (identifierForMimeType(format.toStdString()) == identifier)
            return toBytes(m_data.data(format));
    }
    return std::nullopt;
}

std::vector<IncomingItem> IncomingSource::items() const
{
    auto items = urlItems();
    for (auto& identifier : identifiers()) {
        if (identifier == fileURLIdentifier || identifier == urlIdentifier)
            continue;
        auto bytes = data(identifier);
        if (!bytes)
            continue;
        if (items.empty())
            items.emplace_back();
        items.front().values.emplace_back(identifier, std::move(*bytes));
    }
    return items;
}

std::function<void()> IncomingSource::load(
    const std::string& identifier, std::size_t maximumBytes, ReadCompletion completion) const
{
    // Bytes at hand (a drag within this process, the toolkit's own conversions) come at once.
    auto bytes = data(identifier);
    const OSLog dropLog { "com.muvola.platform", "AppKit" };
    if (!bytes) {
        osLog(dropLog, LogType::error, "Could not read the dropped " + identifier + ": the drag does not offer it");
        completion(std::nullopt, ReadFailure::unreadable);
    } else if (bytes->size() > maximumBytes) {
        logRefusal(Refusal::tooLarge,
            "Could not read the dropped " + identifier + ": its " + std::to_string(bytes->size())
                + " bytes are more than the " + std::to_string(maximumBytes) + " a drop may hold");
        completion(std::nullopt, ReadFailure::tooLarge);
    } else
        completion(std::move(bytes), std::nullopt);
    return [] {};
}

} // namespace platform::qt
