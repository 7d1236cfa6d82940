#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A content type, named by its MIME type. Types come from the shared MIME database
// (freedesktop shared-mime-info: the `globs2`, `subclasses` and `aliases` files and the per-type
// XML files under $XDG_DATA_HOME/mime and each $XDG_DATA_DIRS/mime), read directly: Qt's MIME
// database is not available below the interface layer. A small built-in table answers for the
// common audio, video, image and text extensions when no database is installed.
//
// Wildcard types ("audio/*") stand for a whole family in conformance tests.
class UTType {
public:
    explicit UTType(std::string mimeType);

    // The type for a file name extension (without the dot, any letter case), or nothing when
    // the database knows none.
    static std::optional<UTType> fromFilenameExtension(const std::string& extension);
    // The type registered for a MIME type or one of its aliases, or nothing when unknown.
    static std::optional<UTType> fromMIMEType(const std::string& mimeType);
    // The type for a file name by its glob patterns ("Makefile", "*.tar.gz", "*.wav").
    static std::optional<UTType> forFileName(const std::string& fileName);

    static UTType data() { return UTType("application/octet-stream"); }
    static UTType directory() { return UTType("inode/directory"); }
    static UTType symbolicLink() { return UTType("inode/symlink"); }
    static UTType package() { return UTType("inode/x-package"); }
    static UTType plainText() { return UTType("text/plain"); }
    static UTType audio() { return UTType("audio/*"); }
    static UTType movie() { return UTType("video/*"); }
    static UTType image() { return UTType("image/*"); }

    const std::string& identifier() const { return m_mimeType; }
    std::optional<std::string> preferredMIMEType() const;
    // The first extension the database lists for this type.
    std::optional<std::string> preferredFilenameExtension() const;
    // The database's English comment ("WAV audio"), or nothing.
    std::optional<std::string> localizedDescription() const;

    // Whether this type is `other`, a subclass of it (transitively), in its wildcard family, or
    // any file content when `other` is data.
    bool conforms(const UTType& other) const;

    bool operator==(const UTType& other) const { return m_mimeType == other.m_mimeType; }

private:
    std::string m_mimeType;
};

} // namespace platform
