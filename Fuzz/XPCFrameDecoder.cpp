// Fuzz target for the link's frame decoder: splitting a stream into frames, decoding each frame's
// envelope and checking its arguments against an interface with every argument kind. Refusals are
// platform::Error; anything else (a crash, a sanitizer report, another exception) is a finding.
#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

struct Sample : XPCSecureCoding {
    std::string className() const override { return "Sample"; }
    void encode(XPCKeyedArchiver& coder) const override
    {
        coder.encodeBool(true, "flag");
        coder.encodeInteger(2, "count");
        coder.encodeDouble(48000, "rate");
        coder.encodeString("text", "name");
        coder.encodeData(Data { 1, 2 }, "blob");
    }
};

const XPCInterface& interface()
{
    using K = XPCArgumentKind;
    static const XPCInterface table("Fuzz",
        {
            { "all:",
                { { K::double_ }, { K::int64 }, { K::boolean }, { K::optionalData }, { K::string }, { K::mediaTime },
                    { K::object, { "Sample" } } },
                std::vector<XPCArgument> { { K::optionalData }, { K::mediaTime } } },
            { "none", {}, std::nullopt },
        });
    return table;
}

void writeSeeds(const char* folder)
{
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const XPCMessage& message) {
        auto payload = XPCMessageCoder::encode(message);
        auto header = XPCFrame::header(payload.size());
        std::ofstream file(std::filesystem::path(folder) / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header.data()), header.size());
        file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    };
    write("call",
        { XPCMessage::Type::call, "all:", 1,
            { 1.5, std::int64_t { -2 }, true, std::optional<Data>(Data { 9 }), std::string("é"),
                CMTime { 1001, 30000, 1, 0 }, std::make_shared<Sample>() } });
    write("reply", { XPCMessage::Type::reply, "", 7, { std::optional<Data> {}, CMTime { 1, 600, 1, 0 } } });
    write("none", { XPCMessage::Type::call, "none", 0, {} });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    XPCClassRegistry::registerClass("Sample", [](const XPCKeyedUnarchiver& coder) {
        coder.decodeBool("flag");
        coder.decodeInteger("count");
        coder.decodeDouble("rate");
        coder.decodeString("name");
        coder.decodeData("blob");
        return std::make_shared<Sample>();
    });
    if (const char* folder = std::getenv("MUV_FUZZ_WRITE_SEEDS"))
        writeSeeds(folder);
    return 0;
}

static void checkArguments(XPCRawMessage& message)
{
    if (message.type == XPCMessage::Type::call) {
        if (auto* method = interface().method(message.selector))
            XPCMessageCoder::decodeArguments(message, method->arguments);
    } else {
        XPCMessageCoder::decodeArguments(message, *interface().method("all:")->reply);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    XPCFrameReader reader(1u << 20);
    reader.append(bytes, size);
    while (auto payload = reader.nextFrame()) {
        try {
            auto message = XPCMessageCoder::decodeEnvelope(*payload);
            checkArguments(message);
        } catch (const Error&) {
        }
    }
    // The same stream as a connection reads it: each envelope put behind its attachments.
    XPCFrameReader last(1u << 20, XPCFrameReader::Envelope::last);
    last.append(bytes, size);
    while (auto payload = last.nextFrame()) {
        try {
            auto message = XPCMessageCoder::decodeEnvelopeLast(std::move(*payload));
            checkArguments(message);
        } catch (const Error&) {
        }
    }
    return 0;
}
