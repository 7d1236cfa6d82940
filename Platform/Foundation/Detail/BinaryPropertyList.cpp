#include "Platform/Foundation/Detail/BinaryPropertyList.hpp"

#include "Platform/Foundation/Detail/PropertyListLimits.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

namespace platform::detail::BinaryPropertyList {

namespace {

    constexpr std::size_t kHeaderSize = 8;
    constexpr std::size_t kTrailerSize = 32;

    std::uint64_t readBigEndian(const std::uint8_t* bytes, std::size_t count)
    {
        // Offsets and references of a message's list are mostly one or two bytes: read without a loop.
        if (count == 1)
            return bytes[0];
        if (count == 2)
            return (std::uint64_t { bytes[0] } << 8) | bytes[1];
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    std::string utf8FromUTF16BigEndian(const std::uint8_t* bytes, std::size_t units)
    {
        std::u16string text(units, u'\0');
        for (std::size_t i = 0; i < units; ++i)
            text[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(units), &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            throw propertyListFormatError(); // an unpaired surrogate
        std::string result(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        u_strToUTF8(result.data(), length, nullptr, text.data(), static_cast<int32_t>(units), &status);
        if (U_FAILURE(status))
            throw propertyListFormatError();
        return result;
    }

    // Eight bytes at a time: a text read again for each of its references (a key every dictionary shares)
    // is checked again each time.
    bool isASCII(const std::uint8_t* bytes, std::size_t length)
    {
        constexpr std::uint64_t highBits = 0x8080808080808080u;
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & highBits)
                return false;
        }
        return std::all_of(bytes + i, bytes + length, [](std::uint8_t byte) { return byte <= 0x7F; });
    }

    // Reads objects by index. Every offset, count and reference is checked against the data before
    // it is used; containers are walked with an explicit stack.
    class Reader {
    public:
        Reader(const std::uint8_t* bytes, std::size_t size, PropertyList::ReadBudget& budget)
            : m_bytes(bytes)
            , m_size(size)
            , m_budget(budget)
        {
        }

        Value read()
        {
            if (m_size < kHeaderSize + kTrailerSize || !hasSignature(m_bytes, m_size))
                throw propertyListFormatError();
            const std::uint8_t* trailer = m_bytes + m_size - kTrailerSize;
            m_offsetSize = trailer[6];
            m_referenceSize = trailer[7];
            m_count = readBigEndian(trailer + 8, 8);
            std::uint64_t top = readBigEndian(trailer + 16, 8);
            m_table = readBigEndian(trailer + 24, 8);
            if (m_offsetSize == 0 || m_offsetSize > 8 || m_referenceSize == 0 || m_referenceSize > 8 || m_count == 0
                || top >= m_count)
                throw propertyListFormatError();
            if (m_table < kHeaderSize || m_table > m_size - kTrailerSize
                || m_count > (m_size - kTrailerSize - m_table) / m_offsetSize)
                throw propertyListFormatError();
            charge(sizeof(Value)); // the top value; every other one is its container's
            return readTree(top);
        }

    private:
        // What was left to spend, and the reader's own notes charged, when an object's reading began.
        struct Mark {
            PropertyList::ReadBudget budget;
            std::size_t notes = 0;
        };

        struct Container {
            std::uint64_t index = 0;
            Mark begun;
            std::size_t height = 1; // this container and the most nested in it
            std::uint64_t references = 0; // position of the first reference
            std::uint64_t entries = 0;
            std::uint64_t next = 0;
            bool isDictionary = false;
            ValueArray array;
            // A dictionary's members as read, sorted into it when it closes.
            std::vector<ValueDictionary::value_type> members;
            DictionaryKey key; // of the member being read
        };

        std::uint64_t objectOffset(std::uint64_t index) const
        {
            if (index >= m_count)
                throw propertyListFormatError();
            auto offset = readBigEndian(m_bytes + m_table + index * m_offsetSize, m_offsetSize);
            if (offset < kHeaderSize || offset >= m_table)
                throw propertyListFormatError();
            return offset;
        }

        std::uint64_t reference(const Container& container, std::uint64_t slot) const
        {
            return readBigEndian(m_bytes + container.references + slot * m_referenceSize, m_referenceSize);
        }

        // Checks that `length` bytes from `position` lie before the offset table.
        void require(std::uint64_t position, std::uint64_t length) const
        {
            if (position > m_table || length > m_table - position)
                throw propertyListFormatError();
        }

        // A count is the marker's low nibble, or 0xF followed by an integer object.
        std::uint64_t readCount(std::uint64_t& position, unsigned low) const
        {
            if (low != 0xF)
                return low;
            require(position, 1);
            unsigned marker = m_bytes[position++];
            if ((marker & 0xF0) != 0x10 || (marker & 0xF) > 3)
                throw propertyListFormatError();
            std::size_t width = std::size_t { 1 } << (marker & 0xF);
            require(position, width);
            auto value = readBigEndian(m_bytes + position, width);
            position += width;
            return value;
        }

        // `copied`: of which bytes of text or data copied out of the list (ReadBudget::copiedBytes).
        void charge(std::uint64_t bytes, std::uint64_t copied = 0)
        {
            if (bytes == 0 && copied == 0)
                return; // a scalar's, or a text held in place: nothing to spend
            constexpr auto most = std::numeric_limits<std::size_t>::max();
            if (bytes > most || copied > most
                || !m_budget.spend(0, static_cast<std::size_t>(bytes), static_cast<std::size_t>(copied)))
                throw propertyListFormatError();
        }

        // What a text of `length` bytes holds beyond its Value: nothing while it fits in the string itself.
        static std::uint64_t textCost(std::uint64_t length)
        {
            return textCopied(length) == 0 ? 0 : heapBlock(length + 1);
        }
        // The bytes of it copied to the heap.
        static std::uint64_t textCopied(std::uint64_t length)
        {
            static const std::size_t inPlace = std::string().capacity();
            return length <= inPlace ? 0 : length + 1;
        }

        static std::uint64_t heapBlock(std::uint64_t size)
        {
            return size > std::numeric_limits<std::size_t>::max() / 2
                ? std::numeric_limits<std::uint64_t>::max()
                : PropertyList::ReadBudget::heapBlock(static_cast<std::size_t>(size));
        }

        // What `entries` cost their container before any is read: an array's room for their Values, a
        // dictionary's nodes for its members (their keys' text is charged as each is read).
        static std::uint64_t entriesCost(std::uint64_t entries, bool isDictionary)
        {
            if (entries == 0)
                return 0;
            std::uint64_t each = isDictionary ? PropertyList::ReadBudget::dictionaryMemberCost() : sizeof(Value);
            if (entries > std::numeric_limits<std::uint32_t>::max())
                return std::numeric_limits<std::uint64_t>::max();
            return isDictionary ? entries * each : heapBlock(entries * each);
        }

        // ReadBudget::spend(1, 0), in line: every object of the list comes through here.
        void countObject()
        {
            if (m_budget.objects == 0) {
                m_budget.exceeded = true;
                throw propertyListFormatError();
            }
            --m_budget.objects;
        }

        // An object met again is read again (its references may be many, and each is charged what reading it
        // costs) but, from its third reference on, not copied again: the copies share its second reading.
        // So a list that refers many times to one text, data or container holds it once or twice and a Value
        // for each reference, whatever the budget lets its references cost.
        struct SharedObject {
            Value value;
            std::size_t objects = 0;
            std::size_t bytes = 0;
            std::size_t copiedBytes = 0;
            std::size_t height = 0; // of the containers in it
        };
        // A shared object's note: its node in the table with its share of the buckets, and the block its
        // value was moved to (the largest, a text's, behind the shared count).
        static constexpr std::size_t sharedObjectCost
            = PropertyList::ReadBudget::heapBlock(sizeof(void*) + sizeof(std::pair<const std::uint64_t, SharedObject>))
            + 3 * sizeof(void*)
            + PropertyList::ReadBudget::heapBlock(2 * sizeof(void*)
                + std::max({ sizeof(std::string), sizeof(Data), sizeof(ValueArray), sizeof(ValueDictionary) }));

        Mark mark() const { return { m_budget, m_notes }; }

        // The reader's own notes, charged like values.
        void chargeNote(std::size_t bytes)
        {
            charge(bytes);
            m_notes += bytes;
        }

        // Notes that the object at `index`, begun at `begun`, was read into `value`; on its second reading
        // the value is moved to shared storage and kept with what it cost, for its further references.
        void noteRead(std::uint64_t index, Value& value, const Mark& begun, std::size_t height)
        {
            if (!metBefore(index))
                return;
            const auto notes = m_notes - begun.notes;
            SharedObject shared { Value::sharing(std::move(value)), begun.budget.objects - m_budget.objects,
                begun.budget.bytes - m_budget.bytes - notes, begun.budget.copiedBytes - m_budget.copiedBytes, height };
            chargeNote(sharedObjectCost);
            value = shared.value;
            m_shared.emplace(index, std::move(shared));
        }

        // Whether the object at `index` was read before; notes that it has been now.
        bool metBefore(std::uint64_t index)
        {
            if (m_met.empty()) {
                chargeNote(heapBlock((m_count + 7) / 8));
                m_met.resize(static_cast<std::size_t>(m_count));
            }
            if (m_met[static_cast<std::size_t>(index)])
                return true;
            m_met[static_cast<std::size_t>(index)] = true;
            return false;
        }

        // The object at `index` when it is shared, charged again, or null when it is not shared (yet).
        // `depth`: the containers open around the reference.
        const SharedObject* sharedObject(std::uint64_t index, std::size_t depth)
        {
            if (m_shared.empty())
                return nullptr;
            auto found = m_shared.find(index);
            if (found == m_shared.end())
                return nullptr;
            const auto& shared = found->second;
            if (depth + shared.height > static_cast<std::size_t>(PropertyListLimits::maximumDepth))
                throw propertyListFormatError();
            if (!m_budget.spend(shared.objects, shared.bytes, shared.copiedBytes))
                throw propertyListFormatError();
            return &shared;
        }

        // Reads the object at `index`: a scalar into `scalar`, or a container's header into `container`
        // (every field set anew).
        // Answers whether it was a container.
        bool readObject(std::uint64_t index, Value& scalar, Container& container)
        {
            const auto begun = mark();
            countObject();
            std::uint64_t position = objectOffset(index);
            unsigned marker = m_bytes[position++];
            unsigned low = marker & 0xF;
            switch (marker >> 4) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) {
                    scalar = Value(marker == 0x09);
                    return false;
                }
                throw propertyListFormatError();
            case 0x1: {
                if (low > 4)
                    throw propertyListFormatError();
                std::size_t width = std::size_t { 1 } << low;
                require(position, width);
                if (width < 8) {
                    scalar = Value(static_cast<long long>(readBigEndian(m_bytes + position, width)));
                } else if (width == 8) {
                    scalar = Value(static_cast<long long>(readBigEndian(m_bytes + position, 8)));
                } else {
                    // Sixteen bytes hold what eight cannot: the unsigned range above 2^63 − 1.
                    auto high = readBigEndian(m_bytes + position, 8),
                         lowWord = readBigEndian(m_bytes + position + 8, 8);
                    if (high == 0)
                        scalar = Value(static_cast<unsigned long long>(lowWord));
                    else if (high == std::numeric_limits<std::uint64_t>::max() && (lowWord >> 63))
                        scalar = Value(static_cast<long long>(lowWord));
                    else
                        throw propertyListFormatError(); // beyond 64 bits
                }
                return false;
            }
            case 0x2:
                if (low == 2) {
                    require(position, 4);
                    scalar = Value(static_cast<double>(
                        std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(m_bytes + position, 4)))));
                } else if (low == 3) {
                    require(position, 8);
                    scalar = Value(std::bit_cast<double>(readBigEndian(m_bytes + position, 8)));
                } else {
                    throw propertyListFormatError();
                }
                return false;
            case 0x3:
                if (marker != 0x33)
                    throw propertyListFormatError();
                require(position, 8);
                scalar = Value(Date { std::bit_cast<double>(readBigEndian(m_bytes + position, 8)) });
                // NaN, or a time no other reader of the format can show: refused, so that it is
                // never written back into a file those readers then refuse.
                if (!isDateInRange(scalar.dateValue()->timeIntervalSinceReferenceDate))
                    throw propertyListDateRangeError();
                return false;
            case 0x4: {
                auto length = readCount(position, low);
                require(position, length);
                charge(length == 0 ? 0 : heapBlock(length), length);
                scalar = Value(Data(m_bytes + position, m_bytes + position + length));
                if (length != 0)
                    noteRead(index, scalar, begun, 0);
                return false;
            }
            case 0x5:
            case 0x6:
                scalar = Value(readText(position, marker));
                if (textCopied(scalar.stringValue()->size()) != 0)
                    noteRead(index, scalar, begun, 0);
                return false;
            case 0x8: {
                std::size_t width = low + 1;
                if (width > 8)
                    throw propertyListFormatError(); // beyond 64 bits, as for integers
                require(position, width);
                auto uid = readBigEndian(m_bytes + position, width);
                charge(PropertyList::ReadBudget::dictionaryMemberCost()); // read as a dictionary of one member
                // Every reference's key is one text, which lasts: lists are read until the end.
                static const auto& uidKey = *new DictionaryKey(DictionaryKey::lasting(*new std::string("CF$UID")));
                ValueDictionary reference;
                reference.emplace(uidKey, Value(static_cast<unsigned long long>(uid)));
                scalar = Value(std::move(reference));
                return false;
            }
            case 0xA:
            case 0xC:
            case 0xD: {
                bool isDictionary = (marker >> 4) == 0xD;
                auto entries = readCount(position, low);
                std::uint64_t perEntry = m_referenceSize * (isDictionary ? 2u : 1u);
                if (entries > (m_table - std::min(position, m_table)) / perEntry)
                    throw propertyListFormatError();
                // Each entry is at least one object more: a count over what the budget has left is
                // refused before anything is reserved for it. What the entries will hold in their
                // container is charged now, so that the containers open on the nesting stack together
                // never hold more than the budget.
                if (entries > m_budget.objects) {
                    m_budget.exceeded = true;
                    throw propertyListFormatError();
                }
                charge(entriesCost(entries, isDictionary));
                // A slot of the nesting stack, kept from the container last read at its depth: its
                // members were moved out when that one closed.
                container.index = index;
                container.begun = begun;
                container.height = 1;
                container.references = position;
                container.entries = entries;
                container.next = 0;
                container.isDictionary = isDictionary;
                container.array.clear();
                container.members.clear();
                if (isDictionary)
                    container.members.reserve(static_cast<std::size_t>(entries));
                else
                    container.array.reserve(static_cast<std::size_t>(entries));
                return true;
            }
            default:
                throw propertyListFormatError();
            }
        }

        std::string readText(std::uint64_t position, unsigned marker)
        {
            auto length = readCount(position, marker & 0xF);
            if ((marker >> 4) == 0x5) {
                require(position, length);
                // ASCII as the format says: a byte over 0x7F would make text that is not UTF-8, which no
                // writer would write back.
                const auto* begin = m_bytes + position;
                if (!isASCII(begin, static_cast<std::size_t>(length)))
                    throw propertyListFormatError();
                charge(textCost(length), textCopied(length));
                return std::string(reinterpret_cast<const char*>(begin), length);
            }
            if (length > m_table / 2)
                throw propertyListFormatError();
            require(position, length * 2);
            // The units while they are converted, and up to three bytes of UTF-8 for each.
            charge(heapBlock(length * 2) + textCost(length * 3), textCopied(length * 3));
            return utf8FromUTF16BigEndian(m_bytes + position, length);
        }

        // A key object met again is charged what reading it again costs, but from its second reading on
        // its dictionaries share one text rather than each hold a copy.
        struct SharedKey {
            DictionaryKey key;
            std::size_t bytes = 0;
            std::size_t copiedBytes = 0;
        };
        static constexpr std::size_t sharedKeyCost
            = PropertyList::ReadBudget::heapBlock(sizeof(void*) + sizeof(std::pair<const std::uint64_t, SharedKey>))
            + 3 * sizeof(void*);

        DictionaryKey readKey(std::uint64_t index)
        {
            countObject();
            if (!m_sharedKeys.empty()) {
                if (auto found = m_sharedKeys.find(index); found != m_sharedKeys.end()) {
                    charge(found->second.bytes, found->second.copiedBytes);
                    return found->second.key;
                }
            }
            const auto begun = mark();
            std::uint64_t position = objectOffset(index);
            unsigned marker = m_bytes[position++];
            if ((marker >> 4) != 0x5 && (marker >> 4) != 0x6)
                throw propertyListFormatError(); // keys are text
            DictionaryKey key(readText(position, marker));
            if (metBefore(index)) {
                SharedKey shared { key, begun.budget.bytes - m_budget.bytes,
                    begun.budget.copiedBytes - m_budget.copiedBytes };
                chargeNote(sharedKeyCost);
                m_sharedKeys.emplace(index, std::move(shared));
            }
            return key;
        }

        Value readTree(std::uint64_t top)
        {
            Value scalar;
            // The containers open, outermost first: stack[0, open). The slots past them are kept for the
            // next containers read at their depth, so that reading one costs no slot of its own.
            std::vector<Container> stack(1);
            if (!readObject(top, scalar, stack[0]))
                return scalar;
            std::size_t open = 1;
            for (;;) {
                auto& current = stack[open - 1];
                if (current.next == current.entries) {
                    Value finished = current.isDictionary
                        ? Value(ValueDictionary::fromMembers(std::move(current.members)))
                        : Value(std::move(current.array));
                    const auto index = current.index, entries = current.entries;
                    const auto begun = current.begun;
                    const auto height = current.height;
                    if (--open == 0)
                        return finished;
                    if (entries != 0)
                        noteRead(index, finished, begun, height);
                    auto& parent = stack[open - 1];
                    parent.height = std::max(parent.height, height + 1);
                    attach(parent, std::move(finished));
                    continue;
                }
                std::uint64_t valueSlot = current.next;
                if (current.isDictionary) {
                    current.key = readKey(reference(current, current.next));
                    valueSlot += current.entries;
                }
                const auto index = reference(current, valueSlot);
                if (const auto* shared = sharedObject(index, open)) {
                    current.height = std::max(current.height, shared->height + 1);
                    attach(current, Value(shared->value));
                    continue;
                }
                if (open == stack.size())
                    stack.emplace_back(); // may move the slots: `current` is not used past here
                if (!readObject(index, scalar, stack[open])) {
                    attach(stack[open - 1], std::move(scalar));
                    continue;
                }
                if (open >= static_cast<std::size_t>(PropertyListLimits::maximumDepth))
                    throw propertyListFormatError();
                ++open;
            }
        }

        static void attach(Container& container, Value&& value)
        {
            if (container.isDictionary) {
                container.members.emplace_back(std::move(container.key), std::move(value));
            } else {
                container.array.push_back(std::move(value));
            }
            ++container.next;
        }

        const std::uint8_t* m_bytes;
        std::size_t m_size;
        unsigned m_offsetSize = 0;
        unsigned m_referenceSize = 0;
        std::uint64_t m_count = 0;
        std::uint64_t m_table = 0;
        PropertyList::ReadBudget& m_budget;
        std::size_t m_notes = 0; // bytes charged for the notes below
        std::vector<bool> m_met; // objects worth sharing read once, by index
        std::unordered_map<std::uint64_t, SharedKey> m_sharedKeys;
        std::unordered_map<std::uint64_t, SharedObject> m_shared;
    };

    // Writing: objects are numbered depth first (a container before its members, a dictionary's keys
    // before its values); equal keys are written once. Messages of the link are written here for every
    // call, so the members of all containers share one vector and the output is sized before writing.
    class Writer {
    public:
        // The tables of the thread's last list, emptied: a link writes many small lists a second.
        Writer()
        {
            if (t_spareGone)
                return;
            m_objects.swap(t_spare.objects);
            m_members.swap(t_spare.members);
            m_keyList.swap(t_spare.keyList);
        }
        ~Writer()
        {
            // Kept only while small: one large list must not hold its tables for the thread's life.
            if (t_spareGone || m_objects.capacity() > kSpareObjects || m_members.capacity() > kSpareObjects)
                return;
            m_objects.clear();
            m_members.clear();
            m_keyList.clear();
            t_spare.objects.swap(m_objects);
            t_spare.members.swap(m_members);
            t_spare.keyList.swap(m_keyList);
        }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        Data write(const Value& root)
        {
            // Room for a message of the link without growing on the way.
            m_objects.reserve(kSmallListObjects);
            m_members.reserve(kSmallListObjects);
            m_keyList.reserve(kKeysSearchedInOrder);
            number(root, 0);
            m_referenceSize = bytesFor(m_objects.size() - 1);
            Data out;
            out.reserve(kHeaderSize + m_payloadEstimate + m_members.size() * m_referenceSize + m_objects.size() * 8
                + kTrailerSize);
            // Sized, then copied: GCC's overflow check misreads an insert at the end of a vector that
            // was reserved but is still empty.
            out.resize(kHeaderSize);
            std::memcpy(out.data(), "bplist00", kHeaderSize);
            for (auto& object : m_objects) {
                object.offset = out.size();
                encode(object, out);
            }
            std::uint64_t table = out.size();
            unsigned offsetSize = bytesFor(table);
            for (auto& object : m_objects)
                appendBigEndian(out, object.offset, offsetSize);
            std::array<std::uint8_t, kTrailerSize> trailer {};
            trailer[6] = static_cast<std::uint8_t>(offsetSize);
            trailer[7] = static_cast<std::uint8_t>(m_referenceSize);
            for (int i = 0; i < 8; ++i) {
                trailer[8 + i]
                    = static_cast<std::uint8_t>(static_cast<std::uint64_t>(m_objects.size()) >> (56 - 8 * i));
                trailer[24 + i] = static_cast<std::uint8_t>(table >> (56 - 8 * i));
            }
            out.insert(out.end(), trailer.begin(), trailer.end());
            return out;
        }

    private:
        struct Object {
            const Value* value = nullptr;
            const std::string* key = nullptr; // a dictionary key, written as text
            // The object's members: m_members[firstMember, firstMember + memberCount).
            std::size_t firstMember = 0;
            std::size_t memberCount = 0;
            std::uint64_t offset = 0; // in the output, once written
        };

        // Below this many keys a linear search beats hashing them.
        static constexpr std::size_t kKeysSearchedInOrder = 16;
        static constexpr std::size_t kSmallListObjects = 16;

        static unsigned bytesFor(std::uint64_t largest)
        {
            if (largest <= 0xFF)
                return 1;
            if (largest <= 0xFFFF)
                return 2;
            if (largest <= 0xFFFFFFFFu)
                return 4;
            return 8;
        }

        static void appendBigEndian(Data& out, std::uint64_t value, unsigned width)
        {
            for (unsigned i = width; i-- > 0;)
                out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }

        static void appendMarker(Data& out, unsigned kind, std::uint64_t count)
        {
            if (count < 15) {
                out.push_back(static_cast<std::uint8_t>((kind << 4) | count));
                return;
            }
            out.push_back(static_cast<std::uint8_t>((kind << 4) | 0xF));
            unsigned width = bytesFor(count);
            out.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(width)));
            appendBigEndian(out, count, width);
        }

        std::uint64_t numberKey(const std::string& key)
        {
            if (m_keyIndex.empty()) {
                for (auto& [known, index] : m_keyList) {
                    if (known == key)
                        return index;
                }
                if (m_keyList.size() < kKeysSearchedInOrder) {
                    m_keyList.emplace_back(key, addKey(key));
                    return m_keyList.back().second;
                }
                m_keyIndex.insert(m_keyList.begin(), m_keyList.end());
            }
            auto [it, inserted] = m_keyIndex.try_emplace(key, m_objects.size());
            if (inserted)
                addKey(key);
            return it->second;
        }

        std::uint64_t addKey(const std::string& key)
        {
            m_objects.push_back({ nullptr, &key, 0, 0 });
            m_payloadEstimate += 10 + key.size() * 2;
            return m_objects.size() - 1;
        }

        // Numbers `value` and what it holds; m_height is then the height of the containers in it. A text,
        // data or container that several values share is written once and referred to again, as a list
        // read from another program often shares them.
        std::uint64_t number(const Value& value, int depth)
        {
            const void* shared = value.sharedStorage();
            if (shared) {
                if (auto found = m_sharedObjects.find(shared); found != m_sharedObjects.end()) {
                    // Its containers nest as deep below this reference as below the first one.
                    if (static_cast<std::size_t>(depth) + found->second.height
                        > static_cast<std::size_t>(PropertyListLimits::maximumDepth))
                        throw propertyListWriteError("nesting too deep");
                    m_height = found->second.height;
                    return found->second.index;
                }
            }
            if (depth >= PropertyListLimits::maximumDepth && (value.isArray() || value.isDictionary()))
                throw propertyListWriteError("nesting too deep");
            if (value.isNull())
                throw propertyListWriteError("null values cannot be written");
            std::uint64_t index = m_objects.size();
            std::size_t height = 0;
            m_objects.push_back({ &value, nullptr, 0, 0 });
            m_payloadEstimate += 17;
            // Slots taken before the members are numbered, as their own members follow them.
            if (auto* array = value.arrayValue()) {
                const auto first = m_members.size();
                m_members.resize(first + array->size());
                m_objects[index].firstMember = first;
                m_objects[index].memberCount = array->size();
                std::size_t slot = first;
                for (auto& item : *array) {
                    m_members[slot++] = number(item, depth + 1);
                    height = std::max(height, m_height + 1);
                }
                height = std::max<std::size_t>(height, 1);
            } else if (auto* dictionary = value.dictionaryValue()) {
                const auto first = m_members.size();
                m_members.resize(first + dictionary->size() * 2);
                m_objects[index].firstMember = first;
                m_objects[index].memberCount = dictionary->size() * 2;
                std::size_t slot = first;
                for (auto& [key, item] : *dictionary)
                    m_members[slot++] = numberKey(key);
                for (auto& [key, item] : *dictionary) {
                    m_members[slot++] = number(item, depth + 1);
                    height = std::max(height, m_height + 1);
                }
                height = std::max<std::size_t>(height, 1);
            } else if (auto* text = value.stringValue()) {
                m_payloadEstimate += text->size() * 2;
            } else if (auto* data = value.dataValue()) {
                m_payloadEstimate += data->size();
            }
            m_height = height;
            if (shared)
                m_sharedObjects.emplace(shared, SharedObject { index, height });
            return index;
        }

        static void encodeText(const std::string& text, Data& out)
        {
            bool ascii = true;
            for (unsigned char c : text)
                ascii = ascii && c < 0x80;
            if (ascii) {
                appendMarker(out, 0x5, text.size());
                out.insert(out.end(), text.begin(), text.end());
                return;
            }
            UErrorCode status = U_ZERO_ERROR;
            int32_t units = 0;
            u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
            if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
                throw propertyListWriteError("text is not UTF-8");
            std::u16string wide(static_cast<std::size_t>(units), u'\0');
            status = U_ZERO_ERROR;
            u_strFromUTF8(wide.data(), units, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
            if (U_FAILURE(status))
                throw propertyListWriteError("text is not UTF-8");
            appendMarker(out, 0x6, wide.size());
            for (char16_t unit : wide)
                appendBigEndian(out, unit, 2);
        }

        void encode(const Object& object, Data& out) const
        {
            if (object.key)
                return encodeText(*object.key, out);
            const Value& value = *object.value;
            switch (value.kind()) {
            case Value::Kind::null:
                throw propertyListWriteError("null values cannot be written");
            case Value::Kind::boolean:
                out.push_back(*value.boolValue() ? 0x09 : 0x08);
                return;
            case Value::Kind::integer: {
                auto number = *value.integerValue();
                unsigned width = number < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(number));
                out.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(width)));
                appendBigEndian(out, static_cast<std::uint64_t>(number), width);
                return;
            }
            case Value::Kind::unsignedInteger:
                out.push_back(0x14);
                appendBigEndian(out, 0, 8);
                appendBigEndian(out, *value.unsignedIntegerValue(), 8);
                return;
            case Value::Kind::real:
                out.push_back(0x23);
                appendBigEndian(out, std::bit_cast<std::uint64_t>(*value.realValue()), 8);
                return;
            case Value::Kind::date:
                if (!isDateInRange(value.dateValue()->timeIntervalSinceReferenceDate))
                    throw propertyListWriteError("a date outside the years 1 to 9999");
                out.push_back(0x33);
                appendBigEndian(
                    out, std::bit_cast<std::uint64_t>(value.dateValue()->timeIntervalSinceReferenceDate), 8);
                return;
            case Value::Kind::data: {
                auto& data = *value.dataValue();
                appendMarker(out, 0x4, data.size());
                out.insert(out.end(), data.begin(), data.end());
                return;
            }
            case Value::Kind::string:
                return encodeText(*value.stringValue(), out);
            case Value::Kind::array:
            case Value::Kind::dictionary: {
                bool isDictionary = value.isDictionary();
                appendMarker(out, isDictionary ? 0xD : 0xA, object.memberCount / (isDictionary ? 2 : 1));
                for (std::size_t i = 0; i < object.memberCount; ++i)
                    appendBigEndian(out, m_members[object.firstMember + i], m_referenceSize);
                return;
            }
            }
        }

        static constexpr std::size_t kSpareObjects = 1024;
        // A thread's objects are destroyed before it ends, and the main thread's before the static
        // objects: a list written after that (a static object's destructor saving its state) goes
        // without the spare. The flag has no destructor, so it stays readable to the thread's end.
        struct Spare {
            std::vector<Object> objects;
            std::vector<std::uint64_t> members;
            std::vector<std::pair<std::string_view, std::uint64_t>> keyList;
            ~Spare() { t_spareGone = true; }
        };
        static inline thread_local bool t_spareGone = false;
        static inline thread_local Spare t_spare;

        std::vector<Object> m_objects;
        std::vector<std::uint64_t> m_members;
        std::vector<std::pair<std::string_view, std::uint64_t>> m_keyList;
        // Ordered, not hashed: keys of a value read from another program, chosen to share one bucket,
        // would make each look-up walk them all.
        std::map<std::string_view, std::uint64_t> m_keyIndex;
        struct SharedObject {
            std::uint64_t index = 0;
            std::size_t height = 0;
        };
        std::unordered_map<const void*, SharedObject> m_sharedObjects;
        std::size_t m_height = 0;
        std::size_t m_payloadEstimate = 0;
        unsigned m_referenceSize = 1;
    };

} // namespace

bool hasSignature(const std::uint8_t* bytes, std::size_t size)
{
    return size >= kHeaderSize && std::memcmp(bytes, "bplist00", kHeaderSize) == 0;
}

Value read(const std::uint8_t* bytes, std::size_t size)
{
    auto budget = PropertyList::ReadBudget::forInput(size);
    return read(bytes, size, budget);
}

Value read(const std::uint8_t* bytes, std::size_t size, PropertyList::ReadBudget& budget)
{
    return Reader(bytes, size, budget).read();
}

Data write(const Value& value)
{
    return Writer().write(value);
}

} // namespace platform::detail::BinaryPropertyList
