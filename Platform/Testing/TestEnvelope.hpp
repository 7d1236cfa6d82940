#pragma once

// Messages of the link written field by field, for tests and fuzz targets of its readers.
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/XPCFrameReader.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform::test {

// `bytes` behind the link's length header: a frame of them, or an envelope as a message payload.
inline Data lengthPrefixed(const Data& bytes)
{
    auto header = XPCFrame::header(bytes.size());
    Data out(header.begin(), header.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// An envelope written field by field as the link's format has it (XPCMessage.hpp), independently of the
// link's own coder, so that tests can also write what the link never sends. payload() is a message
// payload: the envelope behind its length.
struct TestEnvelope {
    enum : std::uint8_t { call = 1, reply = 2, end = 3 };
    Data bytes;

    TestEnvelope& byte(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    TestEnvelope& u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        return *this;
    }
    TestEnvelope& u64(std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        return *this;
    }
    TestEnvelope& text(const std::string& text)
    {
        u32(std::uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // One argument: integers, doubles, booleans and text as themselves, anything else as a property list.
    TestEnvelope& argument(const Value& value)
    {
        if (auto integer = value.integerValue(); integer && value.kind() == Value::Kind::integer)
            return byte(1).u64(std::uint64_t(*integer));
        if (auto real = value.realValue()) {
            std::uint64_t bits;
            std::memcpy(&bits, &*real, sizeof bits);
            return byte(2).u64(bits);
        }
        if (auto flag = value.boolValue())
            return byte(*flag ? 4 : 3);
        if (auto* string = value.stringValue())
            return byte(5).text(*string);
        return list(PropertyList::write(value));
    }
    // A list argument of these bytes, whatever they hold.
    TestEnvelope& list(const Data& list)
    {
        byte(6).u32(std::uint32_t(list.size()));
        bytes.insert(bytes.end(), list.begin(), list.end());
        return *this;
    }
    TestEnvelope& arguments(const ValueArray& values)
    {
        u32(std::uint32_t(values.size()));
        for (auto& value : values)
            argument(value);
        return *this;
    }
    Data payload() const { return lengthPrefixed(bytes); }

    // A whole call: its selector, arguments and reply id, and the lengths of the attachments that follow.
    static TestEnvelope ofCall(const std::string& selector, const ValueArray& values, std::uint64_t id = 0,
        const std::vector<std::uint64_t>& attachments = {})
    {
        TestEnvelope envelope;
        envelope.byte(call).u64(id).text(selector).arguments(values).u32(std::uint32_t(attachments.size()));
        for (auto length : attachments)
            envelope.u64(length);
        return envelope;
    }
};

} // namespace platform::test
