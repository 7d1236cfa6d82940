#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::qt {

using Bytes = std::vector<std::uint8_t>;

// Pasteboard type identifiers and MIME types: a file URL travels as text/uri-list, plain text as
// text/plain;charset=utf-8, HTML, PNG and the like as their MIME types, and any other identifier as a
// MIME type of its own name.
std::string mimeTypeForIdentifier(const std::string& identifier);
// The identifier for a MIME type; for text/uri-list that is the file-URL type.
std::string identifierForMimeType(const std::string& mimeType);

// One pasteboard item on its way out: its type identifiers in order and a function that makes the
// bytes of one identifier when the receiver asks for it.
struct OutgoingItem {
    std::vector<std::string> identifiers;
    std::function<std::optional<Bytes>(const std::string& identifier)> data;
    // Whether an identifier's bytes are still to be made, so that `data` would run the item's own
    // code for them. Asked each time: a promise kept since (data set for a declared type) counts as
    // data. Nothing: every identifier has its bytes.
    std::function<bool(const std::string& identifier)> isPromised;
};

// One pasteboard item coming in: identifiers with their bytes, in order.
struct IncomingItem {
    std::vector<std::pair<std::string, Bytes>> values;
};

// Why the bytes of a drop could not be read: the one list of reasons, from the X reader up to the
// pasteboard's readers (PasteboardReadFailure).
enum class ReadFailure {
    unreadable, // not offered, or no way to ask for it (no display, a broken connection)
    tooLarge, // more than the reader would take, as announced or as it came
    stalled, // the owner stopped handing it over
    sourceGone, // the owner went while handing it over
    refused, // the owner would not hand it over
    cancelled,
};
// The bytes read, or why there are none.
using ReadCompletion = std::function<void(std::optional<Bytes>, std::optional<ReadFailure>)>;

// The most URLs a URI list of a drop or the clipboard makes items of. An item holds some hundred bytes
// whatever its URL's length, so a list of many short lines (another program's to write, up to the
// bytes a drop may carry) would hold many times its size; a person drops a few files, or a folder's.
// A longer list makes no items, and the refusal is logged with its count.
inline constexpr std::size_t maximumURLItems = 10'000;

// The most bytes the URLs of a URI list of `listBytes` bytes may hold, written as its items keep them:
// twice the list, and a MiB besides. A URL keeps its line's bytes, but a byte that a URL may not hold as
// it is (a blank, a byte over 0x7F) is written as three (%XX), so a list of lines of such bytes (another
// program's to write, up to the bytes a drop may carry) would hold three times its size; a file
// manager's list, written as URLs already, holds its own. So a list is refused only where the bytes it
// writes as %XX are more than half of it and 512 KiB besides: a list that names files in a script other
// than Latin (CJK, Cyrillic, Greek, Arabic and the like: every byte of their letters in UTF-8 is over
// 0x7F) in raw UTF-8 rather than as URLs, as a program that writes IRIs may, is refused from about 1.3 to
// 1.5 MB of such names (4,000 to 5,400 paths of some 300 bytes). A list that needs more makes no items,
// and the refusal is logged with both sizes.
constexpr std::size_t maximumURLBytes(std::size_t listBytes)
{
    return 2 * listBytes + (std::size_t(1) << 20);
}

// One item per URL of the bytes of a URI list (none for more than maximumURLItems, or for URLs of more
// than maximumURLBytes), read line by line as the toolkit reads a list (a last NUL left out, blanks
// trimmed, empty lines skipped), the lines counted and measured before any item is made. An item's URL
// is its line's bytes as they came, a file URL where its scheme is file, but the scheme in lower case
// and each byte that a URL may not hold as it is written %XX, its own value: a byte that is not UTF-8
// too, so the URL names the same file (a path is bytes), and the item is text.
std::vector<IncomingItem> urlItemsOfList(std::string_view list);
// What a drop or the clipboard offers; valid only during the call that hands it over.
class IncomingSource {
public:
    virtual ~IncomingSource() = default;
    // Identifiers on offer, without reading any data.
    virtual std::vector<std::string> identifiers() const = 0;
    // One item per URL of a URI list, with its URL, within maximumURLItems and maximumURLBytes (none
    // past them: urlItemsOfList); the other identifiers' values are not read.
    virtual std::vector<IncomingItem> urlItems() const = 0;
    // Reads the bytes of one identifier on offer other than a URL; nothing when they cannot be read.
    virtual std::optional<Bytes> data(const std::string& identifier) const = 0;
    // Reads the same bytes, at most `maximumBytes` of them, without holding up the main thread where
    // the source hands them over from another program: `completion` runs on the main thread once,
    // here and now when the bytes are at hand. Answers what cancels the read (the completion then runs
    // with `cancelled`). Called while the source is valid; the read may outlive it.
    virtual std::function<void()> load(
        const std::string& identifier, std::size_t maximumBytes, ReadCompletion completion) const;
    // Reads everything: one item per URL of a URI list, the other values on the first item.
    std::vector<IncomingItem> items() const;
};

// Drag operations with the platform's bits (copy 1, link 2, generic 4, private 8, move 16, delete 32).
using OperationMask = std::uint64_t;

} // namespace platform::qt
