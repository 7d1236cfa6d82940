#pragma once

#include <compare>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

// A pasteboard type, named by the platform's type identifier ("public.file-url"). Identifiers stay
// as they are inside the process; only the Qt boundary turns them into MIME types. Compared by their
// identifier, case-sensitively.
struct PasteboardType {
    std::string rawValue;

    PasteboardType() = default;
    explicit PasteboardType(std::string identifier)
        : rawValue(std::move(identifier))
    {
    }

    // The platform's types.
    static const PasteboardType string; // "public.utf8-plain-text"
    static const PasteboardType fileURL; // "public.file-url"
    static const PasteboardType URL; // "public.url"
    static const PasteboardType html; // "public.html"
    static const PasteboardType rtf; // "public.rtf"
    static const PasteboardType png; // "public.png"
    static const PasteboardType tiff; // "public.tiff"
    static const PasteboardType pdf; // "com.adobe.pdf"

    const std::string& description() const { return rawValue; }
    bool operator==(const PasteboardType&) const = default;
    std::strong_ordering operator<=>(const PasteboardType&) const = default;
};

inline const PasteboardType PasteboardType::string { "public.utf8-plain-text" };
inline const PasteboardType PasteboardType::fileURL { "public.file-url" };
inline const PasteboardType PasteboardType::URL { "public.url" };
inline const PasteboardType PasteboardType::html { "public.html" };
inline const PasteboardType PasteboardType::rtf { "public.rtf" };
inline const PasteboardType PasteboardType::png { "public.png" };
inline const PasteboardType PasteboardType::tiff { "public.tiff" };
inline const PasteboardType PasteboardType::pdf { "com.adobe.pdf" };

inline std::ostream& operator<<(std::ostream& out, const PasteboardType& type)
{
    return out << type.rawValue;
}

// "[a, b]" for logs.
std::string describeTypes(const std::vector<PasteboardType>& types);

} // namespace platform
