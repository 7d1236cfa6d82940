#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/XPCFrameReader.hpp"
#include "Platform/XPC/XPCInterface.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The link speaks two formats, each in frames (XPCFrameReader.hpp):
// - A connection's messages: the frame's payload is a 4-byte little-endian length, the message's envelope
//   of that length, then the bytes of the message's large data arguments one after another ("attachments",
//   their lengths listed in the envelope): they go by as they are, uncopied. The envelope has fixed fields,
//   little-endian throughout (written field by field rather than as a property list: it has a fixed shape,
//   and a generic list costs most of an answered call):
//     type (1 byte: 1 call, 2 reply, 3 end), reply id (8 bytes, 0 for none),
//     a call's selector or an end's reason (4-byte length, then UTF-8 text; a reply has none),
//     the arguments' count (4 bytes, at most XPCMessageCoder::maximumArguments) and each argument
//     (Detail/XPCArgumentCoding.hpp): a tag, then an integer (8 bytes), a double (8 bytes), nothing for a
//     boolean, text (4-byte length, bytes), or a binary property list (4-byte length, bytes) for data,
//     times and objects,
//     the attachments' count (4 bytes, at most the arguments') and their lengths (8 bytes each).
// - A named host's registration (MachXPCHost): the client's `register` (with its identifier, the endpoint
//   of its listener passed beside it) and the host's `registered` answer are binary property-list
//   dictionaries, each a frame of its own; the connections to the endpoint then speak in messages.

// One message of a connection: a call of a selector (with a reply id when it answers), the reply to an
// earlier call, or the last word of a peer that ends the connection, saying why.
struct XPCMessage {
    enum class Type { call, reply, end };
    Type type = Type::call;
    std::string selector;
    std::uint64_t replyId = 0; // 0: the call expects no reply
    std::vector<XPCArgumentValue> arguments;
    std::string reason; // of an end
    // An end's reason is a short word for the peer's program, not a text for people: longer is refused.
    static constexpr std::size_t maximumReasonLength = 256;
};

// A message whose envelope decoded, before its arguments are read: they are read only against a
// declaration (XPCMessageCoder::decodeArguments), once the selector or the reply id has found one and
// their count matches it.
struct XPCRawMessage {
    XPCMessage::Type type = XPCMessage::Type::call;
    std::string selector;
    std::uint64_t replyId = 0;
    std::size_t argumentCount = 0;
    Data encodedArguments; // as they came, each behind its tag
    // What the arguments' property lists and texts may cost, shared by all of them: the link's bound for
    // the whole envelope (XPCMessageCoder::readBudget).
    PropertyList::ReadBudget budget;
    std::vector<Data> attachments;
    std::string reason;
};

// Bytes on their way out: a buffer a message gave up, or one shared with its sender. Never copied.
class XPCBytes {
public:
    XPCBytes(Data owned)
        : m_owned(std::move(owned))
    {
    }
    XPCBytes(std::shared_ptr<const Data> shared)
        : m_shared(std::move(shared))
    {
    }
    const std::uint8_t* data() const { return m_shared ? m_shared->data() : m_owned.data(); }
    std::size_t size() const { return m_shared ? m_shared->size() : m_owned.size(); }
    // What its buffer holds allocated, spare room included.
    std::size_t capacity() const { return m_shared ? m_shared->capacity() : m_owned.capacity(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    bool isShared() const { return m_shared != nullptr; }
    friend bool operator==(const XPCBytes& bytes, const Data& data)
    {
        return bytes.size() == data.size() && std::equal(bytes.begin(), bytes.end(), data.begin());
    }

private:
    Data m_owned;
    std::shared_ptr<const Data> m_shared;
};

namespace XPCMessageCoder {
    // Data arguments of at least this size travel as attachments.
    inline constexpr std::size_t attachmentThreshold = 16 * 1024;
    // Arguments of one message: more than any method takes, few enough that nothing a peer announces
    // makes the reader reserve much.
    inline constexpr std::size_t maximumArguments = 16;
    // What a message of the link, or a registration, of `size` bytes may decode to: at most
    // decodedObjectsBeyondSize + `size` / 2 objects (each reference to a shared object counted again) and
    // decodedBytesBeyondSize + decodedBytesPerByte × `size` bytes of values (PropertyList::ReadBudget says
    // what is counted), and never more than a stored list of that size may. Only this library writes the
    // link's lists, and nothing stores them, so they are held to what its writer makes of a size rather
    // than to a stored list's allowance (16 MiB beyond its size), whose shared references let a list of a
    // hundred bytes hold a loop thread for a tenth of a second. The writer shares only keys: a list of it
    // has fewer than half as many objects as bytes (each takes a byte and its offset, a dictionary's
    // member two objects for four bytes), and decodes to under 64 bytes a byte while those keys are
    // shorter than about a hundred bytes (a member holds 128 bytes for its four; the link's keys are short
    // names). So what a message costs to read is linear in its frame, whatever it shares. Of those
    // bytes, text and data copied out of the lists (each reference to a shared one again, though the
    // reader copies it at most twice) come to at most decodedCopiedBytesBeyondSize +
    // decodedCopiedBytesPerByte × `size`: many copies of one long text, as dictionaries' keys are, cost
    // mostly the allocator's mid-sized blocks, several times what the same bytes cost as values, and are
    // held to a small multiple of an ordinary message's cost that way. The
    // writer's lists copy under 2 bytes a byte of their own texts and data, and a shared key of L bytes
    // past the 15 a string holds in place copies L + 1 bytes a member, which takes at least 7 bytes of a
    // list of more than 255 objects: keys of up to about 50 bytes, in dictionaries as dense as the
    // writer makes them.
    inline constexpr std::size_t decodedObjectsBeyondSize = 64;
    inline constexpr std::size_t decodedBytesBeyondSize = 4096;
    inline constexpr std::size_t decodedBytesPerByte = 64;
    inline constexpr std::size_t decodedCopiedBytesBeyondSize = 4096;
    inline constexpr std::size_t decodedCopiedBytesPerByte = 8;
    PropertyList::ReadBudget readBudget(std::size_t size);
    // The payload of a message.
    Data encode(const XPCMessage& message);
    // The same payload in pieces to be sent one after another: the envelope, then each attachment, moved
    // out of `message` (or shared with its sender) rather than copied.
    std::vector<XPCBytes> encodeTakingAttachments(XPCMessage&& message);
    // Decodes the envelope of a payload put together with its envelope last (XPCFrameReader::Envelope::last),
    // as the link reads every frame: the largest attachment keeps the payload's buffer, the first without
    // moving a byte. Nothing when the payload is not a message, the reason in `refusal`, without an
    // exception: a peer can send such frames as fast as it writes.
    std::optional<XPCRawMessage> decodeEnvelopeLast(Data&& payload, std::string& refusal);
    // The same for a payload as it was sent, its envelope first: every attachment a copy.
    std::optional<XPCRawMessage> decodeEnvelope(const Data& payload, std::string& refusal);
    // Checks and decodes arguments against their declaration: the count before anything is read, then each
    // argument's kind before its value is built, UTF-8 text, allowed classes, attachments (each used once),
    // and what the arguments' lists cost together (the message's budget). Nothing when they do not match,
    // the reason for the first fault in `refusal`; a count or a kind that does not match costs no
    // exception, as a peer can send such messages as fast as it writes. Want of memory is thrown
    // (std::bad_alloc).
    std::optional<std::vector<XPCArgumentValue>> decodeArguments(
        XPCRawMessage& message, const std::vector<XPCArgument>& declared, std::string& refusal);
} // namespace XPCMessageCoder

} // namespace platform
