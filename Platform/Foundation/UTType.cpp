/*
 * Maps file names, extensions and MIME types to each other using shared-mime-info database files
 * (globs2, subclasses, aliases and per-type XML) found in the XDG data folders. database() reads
 * them on first use into one MimeDatabase that never changes afterwards. It falls back to a small
 * built-in table when no folder has a globs2 file. Each UTType holds a lower-cased, alias-resolved
 * type name, and every lookup (by extension, by glob, conformance through the subclass graph,
 * description from XML) reads that shared database.
 */
#include "Platform/Foundation/UTType.hpp"

#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fnmatch.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace platform {

namespace {

    std::string lowercased(std::string text)
    {
        for (auto& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    // Folders come in precedence order: the user's data home first ($XDG_DATA_HOME, else
    // ~/.local/share), then each entry of $XDG_DATA_DIRS or its default. "/mime" is appended to
    // each, and empty entries such as the middle of "a::b" are skipped.
    std::vector<std::string> mimeDirectories()
    {
        std::vector<std::string> folders;
        const char* home = std::getenv("HOME");
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        if (dataHome && *dataHome)
            folders.push_back(std::string(dataHome) + "/mime");
        else if (home && *home)
            folders.push_back(std::string(home) + "/.local/share/mime");
        const char* dataDirs = std::getenv("XDG_DATA_DIRS");
        std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
        std::stringstream stream(dirs);
        std::string dir;
        while (std::getline(stream, dir, ':')) {
            if (!dir.empty())
                folders.push_back(dir + "/mime");
        }
        return folders;
    }

    // A globs2 entry that is not a plain case-insensitive "*.ext" pattern, matched later with
    // fnmatch.
    struct Glob {
        int weight;
        std::string type;
        std::string pattern;
        bool caseSensitive;
    };

    // The database, read once. Earlier folders take precedence over later ones.
    struct MimeDatabase {
        std::map<std::string, std::pair<int, std::string>> extensions; // lower-cased "wav" -> (weight, type)
        // Keeps extensions in their original case and in first-read order, so
        // preferredFilenameExtension returns the first one read.
        std::map<std::string, std::vector<std::string>> typeExtensions; // type -> extensions in order
        std::vector<Glob> otherGlobs;
        std::map<std::string, std::vector<std::string>> parents;
        std::map<std::string, std::string> aliases;
        std::set<std::string> knownTypes;
        std::vector<std::string> folders;

        void addExtension(const std::string& extension, int weight, const std::string& type)
        {
            auto key = lowercased(extension);
            auto found = extensions.find(key);
            // An existing mapping is replaced only by a strictly higher weight. For "foo" read at
            // 50 and then at 50 again, the first type stays; at 60 the second type wins.
            if (found == extensions.end() || found->second.first < weight)
                extensions[key] = { weight, type };
            auto& list = typeExtensions[type];
            if (std::find(list.begin(), list.end(), extension) == list.end())
                list.push_back(extension);
            knownTypes.insert(type);
        }

        // Lines have the form weight:type:pattern[:flags]. For example, "50:audio/x-wav:*.wav"
        // maps extension "wav" at weight 50.
        void readGlobs(const std::string& path)
        {
            std::ifstream stream(path);
            std::string line;
            while (std::getline(stream, line)) {
                if (line.empty() || line[0] == '#')
                    continue;
                std::vector<std::string> fields;
                std::stringstream fieldStream(line);
                std::string field;
                while (std::getline(fieldStream, field, ':'))
                    fields.push_back(field);
                if (fields.size() < 3)
                    continue;
                // atoi gives 0 for a weight field that is not a number.
                int weight = std::atoi(fields[0].c_str());
                const auto& type = fields[1];
                const auto& pattern = fields[2];
                bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
                // "*.wav" counts as a plain extension. "*.tar.gz" (second dot), "*.[ch]" (bracket)
                // and "README*" do not.
                bool simpleExtension = pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.'
                    && pattern.find_first_of("*?[", 1) == std::string::npos
                    && pattern.find('.', 2) == std::string::npos;
                if (simpleExtension && !caseSensitive)
                    addExtension(pattern.substr(2), weight, type);
                else
                    otherGlobs.push_back({ weight, type, pattern, caseSensitive });
                knownTypes.insert(type);
            }
        }

        // Whitespace-separated pairs: "child parent" for subclasses, "alias canonical" for
        // aliases. A parent list accumulates, while emplace leaves an alias already present
        // unchanged. A missing file opens as a failed stream and adds nothing.
        void readPairs(const std::string& path, bool isAlias)
        {
            std::ifstream stream(path);
            std::string first, second;
            while (stream >> first >> second) {
                if (isAlias)
                    aliases.emplace(first, second);
                else
                    parents[first].push_back(second);
            }
        }

        void addBuiltIns()
        {
            // Used only when no database is installed.
            const std::pair<const char*, const char*> table[] = {
                { "wav", "audio/x-wav" },
                { "aif", "audio/x-aiff" },
                { "aiff", "audio/x-aiff" },
                { "mp3", "audio/mpeg" },
                { "m4a", "audio/mp4" },
                { "caf", "audio/x-caf" },
                { "flac", "audio/flac" },
                { "mp4", "video/mp4" },
                { "mov", "video/quicktime" },
                { "png", "image/png" },
                { "jpg", "image/jpeg" },
                { "jpeg", "image/jpeg" },
                { "txt", "text/plain" },
                { "xml", "application/xml" },
                { "json", "application/json" },
                { "plist", "application/x-plist" },
                { "pdf", "application/pdf" },
                { "zip", "application/zip" },
            };
            for (const auto& [extension, type] : table)
                addExtension(extension, 50, type);
            // Built-in XML and JSON types conform to text/plain through the parent graph.
            parents["application/xml"].push_back("text/plain");
            parents["application/json"].push_back("text/plain");
        }
    };

    const MimeDatabase& database()
    {
        // A function-local static is initialized once even under concurrent first calls. It is
        // const afterwards, so readers share it without locking.
        static const MimeDatabase db = [] {
            MimeDatabase db;
            auto folders = mimeDirectories();
            // Read from the lowest precedence up, so that earlier folders override later ones.
            for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
                // A folder takes part only when its globs2 opens. Its subclasses and aliases are
                // read only in that case.
                std::ifstream probe(*it + "/globs2");
                if (!probe)
                    continue;
                // Inserting at the front leaves db.folders highest-precedence first, which is the
                // order localizedDescription searches.
                db.folders.insert(db.folders.begin(), *it);
                db.readGlobs(*it + "/globs2");
                db.readPairs(*it + "/subclasses", false);
                db.readPairs(*it + "/aliases", true);
            }
            if (db.folders.empty())
                db.addBuiltIns();
            return db;
        }();
        return db;
    }

    std::string canonical(const std::string& type)
    {
        const auto& db = database();
        auto alias = db.aliases.find(type);
        // Resolves a single alias step; the target is not looked up again.
        return alias == db.aliases.end() ? type : alias->second;
    }

} // namespace

UTType::UTType(std::string mimeType)
    : m_mimeType(canonical(lowercased(std::move(mimeType))))
{
}

// First the plain-extension map. If that misses, the name "x.ext" runs through the remaining
// globs, so extensions known only from case-sensitive or compound patterns still resolve.
std::optional<UTType> UTType::fromFilenameExtension(const std::string& extension)
{
    if (extension.empty())
        return std::nullopt;
    const auto& db = database();
    auto found = db.extensions.find(lowercased(extension));
    if (found != db.extensions.end())
        return UTType(found->second.second);
    return forFileName("x." + extension);
}

std::optional<UTType> UTType::fromMIMEType(const std::string& mimeType)
{
    auto type = canonical(lowercased(mimeType));
    const auto& db = database();
    // Unlike the constructor, this accepts only types the database mentions, types with parents,
    // or any inode/ type. For example, "foo/bar" gives nothing unless listed.
    if (db.knownTypes.count(type) || db.parents.count(type) || type.rfind("inode/", 0) == 0)
        return UTType(type);
    return std::nullopt;
}

std::optional<UTType> UTType::forFileName(const std::string& fileName)
{
    const auto& db = database();
    const Glob* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& glob : db.otherGlobs) {
        int flags = glob.caseSensitive ? 0 : FNM_CASEFOLD;
        if (::fnmatch(glob.pattern.c_str(), fileName.c_str(), flags) != 0)
            continue;
        // Among matching globs the highest weight wins. On equal weight the longer pattern wins,
        // as the more specific match.
        if (!best || glob.weight > best->weight || (glob.weight == best->weight && glob.pattern.size() > bestLength)) {
            best = &glob;
            bestLength = glob.pattern.size();
        }
    }
    auto dot = fileName.rfind('.');
    // Names without a dot or ending in '.' skip this. For ".bashrc" the extension is "bashrc".
    if (dot != std::string::npos && dot + 1 < fileName.size()) {
        auto found = db.extensions.find(lowercased(fileName.substr(dot + 1)));
        // The extension after the last dot is used when its weight is at least that of the best
        // glob match.
        if (found != db.extensions.end() && (!best || found->second.first >= best->weight))
            return UTType(found->second.second);
    }
    if (best)
        return UTType(best->type);
    return std::nullopt;
}

std::optional<std::string> UTType::preferredMIMEType() const
{
    if (m_mimeType.find('*') != std::string::npos)
        return std::nullopt;
    return m_mimeType;
}

std::optional<std::string> UTType::preferredFilenameExtension() const
{
    const auto& db = database();
    auto found = db.typeExtensions.find(m_mimeType);
    if (found == db.typeExtensions.end() || found->second.empty())
        return std::nullopt;
    return found->second.front();
}

std::optional<std::string> UTType::localizedDescription() const
{
    // The description file is folder/major/minor.xml. Types without '/' or containing ".." are not
    // looked up.
    if (m_mimeType.find('/') == std::string::npos || m_mimeType.find("..") != std::string::npos)
        return std::nullopt;
    // Folders are tried highest precedence first. A file without an untranslated comment moves on
    // to the next folder, while a file that fails to parse ends the search with nothing.
    for (const auto& folder : database().folders) {
        std::ifstream stream(folder + "/" + m_mimeType + ".xml");
        if (!stream)
            continue;
        std::stringstream text;
        text << stream.rdbuf();
        try {
            auto root = XMLDocumentModel::parse(text.str()).rootElement();
            // The untranslated comment is the one without xml:lang.
            for (const auto& child : root->children()) {
                if (child.name() == "comment" && !child.attributeValue("xml:lang"))
                    return child.stringValue();
            }
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool UTType::conforms(const UTType& other) const
{
    const auto& target = other.m_mimeType;
    if (m_mimeType == target)
        return true;
    if (target == "application/octet-stream")
        return m_mimeType.rfind("inode/", 0) != 0;
    if (target.size() > 2 && target.compare(target.size() - 2, 2, "/*") == 0)
        return m_mimeType.compare(0, target.size() - 1, target, 0, target.size() - 1) == 0;
    if (target == "text/plain" && m_mimeType.rfind("text/", 0) == 0)
        return true;
    // Walk the subclass graph; visited set guards against cycles in a broken database.
    const auto& parents = database().parents;
    // Depth-first search using `pending` as a stack. A type already in `seen` is skipped, so
    // shared ancestors are expanded once.
    std::vector<std::string> pending { m_mimeType };
    std::set<std::string> seen;
    while (!pending.empty()) {
        auto type = pending.back();
        pending.pop_back();
        if (!seen.insert(type).second)
            continue;
        if (type == target)
            return true;
        if (auto found = parents.find(type); found != parents.end())
            pending.insert(pending.end(), found->second.begin(), found->second.end());
    }
    return false;
}

} // namespace platform
