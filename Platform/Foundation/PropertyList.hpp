#pragma once

#include "Platform/Foundation/Value.hpp"

#include <filesystem>
#include <optional>

namespace platform {

// Property-list serialisation: binary and XML, the format detected on read. Integers keep the range
// from −2^63 to 2^64 − 1, dates any year from 1 to 9999 with their fraction of a second.
// Reading never crashes on bad input and its cost is bounded (nesting, objects, memory held): it
// throws platform::Error (domain NSCocoaErrorDomain, code 3840, "The data couldn’t be read because it
// isn’t in the correct format.", followed by the XML reader's reason when the text is not XML it reads).
class PropertyList {
public:
    enum class Format { xml, binary };

    // Largest input accepted by `read`; property lists from outside are refused above it.
    static constexpr std::size_t maximumSize = 256 * 1024 * 1024;

    // What reading may still cost: objects decoded, counting each reference to a shared object again,
    // and bytes of memory that the values read hold: each Value, each heap block of text or data with
    // the allocator's share of it, each dictionary member (its place in its dictionary's block and its
    // key's text) and the room an array makes for its entries, charged before it is made (so the
    // containers open on the nesting stack together hold no more than the budget), and the reader's
    // notes of the objects it met; and, counted apart, the bytes of text and data copied out of the list
    // beyond what a string holds in place, each reference to a shared one again (a reader that allows a
    // list fewer of these than of its values' bytes holds what copies of shared texts cost it, mostly
    // the allocator's mid-sized blocks, to that). A reference to a shared object or key is charged what
    // reading it again would cost, though from its third on the values and dictionaries share its
    // second reading rather than copy it. `read` gives each list the
    // allowance `forInput` of its size, where the copies' allowance is the bytes' and never the first to
    // run out; lists read one after another against one budget (the parts of one message) share its
    // allowance.
    // The bound: reading binary lists of N bytes in all against `forInput(N)` holds at most
    // 16 MiB + 8 × N bytes in the values it builds and its notes (and, for a moment, the UTF-16 units
    // of a text being converted), and besides them only the reader's stack of open containers: under
    // 200 KB at the depth limit. It refuses lists that share objects more than their size pays for,
    // which our writer, sharing only what a list it read shared, does not make: 200,000 one-byte
    // references to one 30-byte text would hold 24 MB against 18.4 MB.
    // An XML list shares no objects; its tree is refused before it is built when it would hold more
    // than 16 MiB + 16 × N (CheckedXML.hpp) or more elements than twice the objects' limit (each object
    // and its key), and the objects' limit holds as the values are made.
    struct ReadBudget {
        std::size_t objects = 0;
        std::size_t bytes = 0;
        std::size_t copiedBytes = 0;
        bool exceeded = false; // a spend was refused

        static ReadBudget forInput(std::size_t inputSize);
        // Takes `objects`, `bytes` and `copiedBytes` from what is left, or nothing and answers false.
        bool spend(std::size_t objectCount, std::size_t byteCount, std::size_t copiedByteCount = 0);

        // What a heap block of `size` bytes takes from the allocator (glibc's: a 16-byte aligned chunk
        // with its header, at least 32 bytes; a page-rounded mapping from 128 KiB on).
        static constexpr std::size_t heapBlock(std::size_t size)
        {
            if (size >= 128 * 1024)
                return (size + 16 + 4095) / 4096 * 4096;
            return size + 8 + 15 < 32 ? 32 : (size + 8 + 15) / 16 * 16;
        }
        // A dictionary member: its key and Value in the dictionary's block, and the key's own text (a
        // string behind its shared count), which a key read again shares.
        static constexpr std::size_t dictionaryMemberCost()
        {
            return heapBlock(sizeof(ValueDictionary::value_type)) + heapBlock(2 * sizeof(void*) + sizeof(std::string));
        }
    };

    // Serialises `value`. Null values cannot be written, nor in XML text that is not UTF-8 or holds
    // control characters (other than tab, line feed and carriage return): throws platform::Error.
    static Data write(const Value& value, Format format = Format::binary);
    static std::string writeXML(const Value& value);

    // Parses data in either format; `detected`, when given, receives the format found.
    static Value read(const Data& data, Format* detected = nullptr);
    static Value read(std::string_view text, Format* detected = nullptr);
    // The same, from bytes that stay the caller's: nothing is copied before reading.
    static Value read(const std::uint8_t* bytes, std::size_t size, Format* detected = nullptr);
    // A binary list only (anything else is refused, and no XML reader runs), spending from `budget`.
    static Value readBinary(const std::uint8_t* bytes, std::size_t size, ReadBudget& budget);

    // File conveniences; reading a missing or unreadable file throws a POSIX-domain error, and so does
    // a file over `maximumSize` (EFBIG), before any of it is read.
    static Value readFile(const std::filesystem::path& path, Format* detected = nullptr);
    // Writes atomically and durably (a temporary beside the file, synced, then renamed over it),
    // through symbolic links to the file they end at, keeping its permissions; a failure leaves the
    // old file and no temporary, and throws the POSIX-domain error met.
    static void writeFile(const std::filesystem::path& path, const Value& value, Format format = Format::binary);
};

} // namespace platform
