/*
 * Serves both ends of the MUVRemoteModel link from one table of entries. Each entry pairs a
 * selector and its argument and reply kinds with a dispatch function. MUVRemoteModelInterface
 * publishes the entries' methods in table order. handleCall uses that order to go from a received
 * method straight to its entry, and falls back to a lookup by selector. The proxy methods work the
 * other way: they pack arguments for the link and unpack the reply values, and the value-answering
 * calls get a fallback answer when the link gives them up.
 */
#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <functional>
#include <map>

namespace MUVXPC {

using platform::XPCArgument;
using platform::XPCArgumentKind;
using platform::XPCArgumentValue;
using platform::XPCMethod;
using Data = platform::Data;
using Arguments = std::vector<XPCArgumentValue>;

// The enum's underlying value is what travels on the link; playStateFromRawValue reverses it.
std::int64_t rawValue(MUVRemotePlayState state)
{
    return static_cast<std::int64_t>(state);
}

// Any number other than 0, 1 or 2 (say 3 or -1) yields nullopt instead of a state.
std::optional<MUVRemotePlayState> playStateFromRawValue(std::int64_t rawValue)
{
    switch (rawValue) {
    case 0:
        return MUVRemotePlayState::stopped;
    case 1:
        return MUVRemotePlayState::playing;
    case 2:
        return MUVRemotePlayState::scrubbing;
    default:
        return std::nullopt;
    }
}

std::int64_t rawValue(DescriptionImportMode mode)
{
    return static_cast<std::int64_t>(mode);
}

// Only 0, 1 and 3 map to modes; every other number, 2 included, yields nullopt.
std::optional<DescriptionImportMode> importModeFromRawValue(std::int64_t rawValue)
{
    switch (rawValue) {
    case 0:
        return DescriptionImportMode::allData;
    case 1:
        return DescriptionImportMode::onlySettings;
    case 3:
        return DescriptionImportMode::reconformData;
    default:
        return std::nullopt;
    }
}

namespace {

    // Short names for the wire kinds used in the table; kData is optional data, so a data argument
    // or reply may arrive empty.
    constexpr auto kDouble = XPCArgumentKind::double_;
    constexpr auto kInt64 = XPCArgumentKind::int64;
    constexpr auto kBool = XPCArgumentKind::boolean;
    constexpr auto kData = XPCArgumentKind::optionalData;
    constexpr auto kString = XPCArgumentKind::string;
    constexpr auto kTime = XPCArgumentKind::mediaTime;

    // An object argument whose class list holds only the settings class name;
    // MUVRemoteModelInterface registers that class before publishing the interface.
    const XPCArgument kSettings { XPCArgumentKind::object, { MUVRemoteExportSettings::runtimeClassName } };

    using Reply = std::optional<std::vector<XPCArgument>>;
    // Builds arguments with no class list. kinds({}) is a reply with no values, while std::nullopt
    // in the table marks a call that is never answered.
    std::vector<XPCArgument> kinds(std::initializer_list<XPCArgumentKind> list)
    {
        std::vector<XPCArgument> result;
        for (auto kind : list)
            result.push_back({ kind, {} });
        return result;
    }

    // Runs a checked call on the model, which takes the reply (moved on, never copied).
    using Dispatch = void (*)(MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply);

    // One selector's wire signature together with the function that unpacks its checked arguments
    // and calls the model.
    struct Entry {
        XPCMethod method;
        Dispatch dispatch;
    };

    // Moves the argument out of the vector. std::get throws std::bad_variant_access unless the
    // slot holds a T, so each take type must match the kind the table declares at that index.
    template <typename T> T take(Arguments& arguments, std::size_t index)
    {
        return std::move(std::get<T>(arguments[index]));
    }

    // The cast yields null if the decoded object is not a MUVRemoteExportSettings; std::get throws
    // if the slot is not an object at all.
    std::shared_ptr<MUVRemoteExportSettings> settingsArgument(Arguments& arguments, std::size_t index)
    {
        return std::dynamic_pointer_cast<MUVRemoteExportSettings>(
            std::get<std::shared_ptr<platform::XPCSecureCoding>>(arguments[index]));
    }

    // The reply of an answering call: the value wrapped for the wire.
    auto dataReply(platform::XPCReply reply)
    {
        // Moved into the arguments: a braced list would copy the data, which may be a whole project.
        return [reply = std::move(reply)](std::optional<Data> data) {
            Arguments arguments;
            arguments.emplace_back(std::move(data));
            reply(std::move(arguments));
        };
    }

    // Selectors in declaration order: the transport calls, then the content calls.
    const std::vector<Entry>& entries()
    {
        // Built once on first use. Its order is the interface's method order, and handleCall turns
        // a method's index back into an entry, so entries may only be added or reordered here.
        static const std::vector<Entry> table = {
            { { "muvRemoteGetPlayStateWithCompletionHandler:", {}, kinds({ kInt64 }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    // The reply is moved into the model's callback, and the model answers by
                    // calling it with the state's raw value.
                    model.muvRemoteGetPlayStateWithCompletionHandler(
                        [reply = std::move(reply)](std::int64_t state) { reply({ state }); });
                } },
            { { "muvRemoteMovePlayheadTo:", kinds({ kDouble }), std::nullopt },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply&) {
                    // One-way call: the entry declares no reply, so the reply parameter goes
                    // unused.
                    model.muvRemoteMovePlayheadTo(take<double>(arguments, 0));
                } },
            { { "muvRemotePlayheadTimeWithCompletionHandler:", {}, kinds({ kDouble, kInt64 }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    model.muvRemotePlayheadTimeWithCompletionHandler(
                        [reply = std::move(reply)](double seconds, std::int64_t state) {
                            // The values go in the declared order: kDouble first, then kInt64.
                            reply({ seconds, state });
                        });
                } },
            { { "muvRemoteTimelineDurationWithCompletionHandler:", {}, kinds({ kDouble }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    model.muvRemoteTimelineDurationWithCompletionHandler(
                        [reply = std::move(reply)](double seconds) { reply({ seconds }); });
                } },
            { { "muvRemoteTimelineFPSWithCompletionHandler:", {}, kinds({ kTime }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    model.muvRemoteTimelineFPSWithCompletionHandler(
                        [reply = std::move(reply)](platform::CMTime time) { reply({ time }); });
                } },
            { { "muvRemotePlayAt:", kinds({ kDouble }), std::nullopt },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply&) {
                    model.muvRemotePlayAt(take<double>(arguments, 0));
                } },
            { { "muvRemoteStop", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteStop(); } },
            { { "muvRemoteSeekToStart", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteSeekToStart(); } },
            { { "muvRemoteSeekToEnd", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteSeekToEnd(); } },
            { { "muvRemoteStepBack", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteStepBack(); } },
            { { "muvRemoteStepForward", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteStepForward(); } },
            { { "muvRemoteSeekToPreviousMarker", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteSeekToPreviousMarker(); } },
            { { "muvRemoteSeekToNextMarker", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteSeekToNextMarker(); } },

            { { "muvRemoteShareDescriptionWithData:options:completionHandler:", kinds({ kData, kInt64 }),
                  kinds({ kData }) },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply) {
                    // Because the data kind is optional, an empty value can arrive. Such a call is
                    // logged and dropped without reaching the model, and its reply is never sent.
                    auto data = take<std::optional<Data>>(arguments, 0);
                    if (!data) {
                        platform::NSLog("☎️ Dropped a share call without data");
                        return;
                    }
                    // The options integer is passed through unchanged, and the envelope goes back
                    // as one optional data value.
                    model.muvRemoteShareDescriptionWithData(
                        std::move(*data), take<std::int64_t>(arguments, 1), dataReply(std::move(reply)));
                } },
            { { "muvRemoteCreateAudioFrom:completionHandler:", kinds({ kString }), kinds({ kBool }) },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply) {
                    // The created flag is sent back as the single bool reply value.
                    model.muvRemoteCreateAudioFrom(take<std::string>(arguments, 0),
                        [reply = std::move(reply)](bool created) { reply({ created }); });
                } },
            { { "muvRemoteCreateTriggerFrom:completionHandler:", kinds({ kString }), kinds({ kBool }) },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply) {
                    model.muvRemoteCreateTriggerFrom(take<std::string>(arguments, 0),
                        [reply = std::move(reply)](bool created) { reply({ created }); });
                } },
            { { "muvRemoteImportProjectWithCompletionHandler:", {}, kinds({ kData }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    model.muvRemoteImportProjectWithCompletionHandler(dataReply(std::move(reply)));
                } },
            { { "muvRemoteImportReconformAudioWithExportSettings:completionHandler:", { kSettings }, kinds({ kData }) },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply) {
                    // Reconform and bounce share the settings argument and the data reply; they
                    // differ only in the model method called.
                    model.muvRemoteImportReconformAudioWithExportSettings(
                        settingsArgument(arguments, 0), dataReply(std::move(reply)));
                } },
            { { "muvRemoteBounceAudioWithExportSettings:completionHandler:", { kSettings }, kinds({ kData }) },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply& reply) {
                    model.muvRemoteBounceAudioWithExportSettings(
                        settingsArgument(arguments, 0), dataReply(std::move(reply)));
                } },
            { { "muvRemoteReplaceSelectedRegionsWithCompletionHandler:", {}, kinds({}) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    // An answer with no values tells the caller the replacement is finished.
                    model.muvRemoteReplaceSelectedRegionsWithCompletionHandler(
                        [reply = std::move(reply)] { reply({}); });
                } },
            { { "muvRemoteSetInPointAt:", kinds({ kDouble }), std::nullopt },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply&) {
                    model.muvRemoteSetInPointAt(take<double>(arguments, 0));
                } },
            { { "muvRemoteSetOutPointAt:", kinds({ kDouble }), std::nullopt },
                [](MUVRemoteModel& model, Arguments& arguments, platform::XPCReply&) {
                    model.muvRemoteSetOutPointAt(take<double>(arguments, 0));
                } },
            { { "muvRemoteClearSelection", {}, std::nullopt },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply&) { model.muvRemoteClearSelection(); } },
            { { "muvRemoteRequestTimelineSummaryWithCompletionHandler:", {}, kinds({ kData }) },
                [](MUVRemoteModel& model, Arguments&, platform::XPCReply& reply) {
                    model.muvRemoteRequestTimelineSummaryWithCompletionHandler(dataReply(std::move(reply)));
                } },
        };
        return table;
    }

    // A selector-keyed index over the same entries, for a method object that is not one of the
    // published interface's own. With a duplicate selector, emplace keeps the first entry.
    const std::map<std::string, Dispatch>& dispatchTable()
    {
        static const auto table = [] {
            std::map<std::string, Dispatch> result;
            for (auto& entry : entries())
                result.emplace(entry.method.selector, entry.dispatch);
            return result;
        }();
        return table;
    }

} // namespace

// The published interface is built on first use and kept for the rest of the process.
std::shared_ptr<const platform::XPCInterface> MUVRemoteModelInterface()
{
    // Kept alive by NeverDestroyed, so the methods vector that handleCall holds by reference
    // outlives every call, even during exit. Registering the settings class here lets object
    // arguments decode before any call arrives.
    static const platform::NeverDestroyed<std::shared_ptr<const platform::XPCInterface>> interface([] {
        MUVRemoteExportSettings::registerClass();
        std::vector<XPCMethod> methods;
        for (auto& entry : entries())
            methods.push_back(entry.method);
        return std::make_shared<const platform::XPCInterface>("MUVRemoteModel", std::move(methods));
    }());
    return *interface;
}

void MUVRemoteModelExportedObject::handleCall(const XPCMethod& method, Arguments arguments, platform::XPCReply reply)
{
    // A call arriving with no model is dropped, and its reply is never sent.
    if (!m_model)
        return;
    // A method of the interface above is found by its place in the table, without comparing selectors.
    // The interface is never destroyed, and its methods are the entries in order.
    static const std::vector<XPCMethod>& methods = MUVRemoteModelInterface()->methods();
    const XPCMethod* first = methods.data();
    // std::less and std::less_equal order any two pointers, so testing whether &method lies inside
    // the vector is well defined even for a method stored elsewhere.
    if (std::less_equal<>()(first, &method) && std::less<>()(&method, first + methods.size())) {
        // For example, a method at first + 3 is "muvRemoteTimelineDurationWithCompletionHandler:",
        // and it runs entry 3.
        entries()[static_cast<std::size_t>(&method - first)].dispatch(*m_model, arguments, reply);
        return;
    }
    auto& table = dispatchTable();
    auto it = table.find(method.selector);
    // A selector the table does not know is ignored without an answer.
    if (it == table.end())
        return;
    it->second(*m_model, arguments, reply);
}

// The calling side: each method encodes its arguments and unwraps its reply.

void MUVRemoteModelProxy::muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t)> reply)
{
    m_proxy->send("muvRemoteGetPlayStateWithCompletionHandler:", {}, [reply = std::move(reply)](Arguments values) {
        // A null callback is allowed; the answer is then discarded.
        if (reply)
            reply(std::get<std::int64_t>(values[0]));
    });
}

void MUVRemoteModelProxy::muvRemoteMovePlayheadTo(double seconds)
{
    // One-way: no reply handler is passed, so nothing comes back.
    m_proxy->send("muvRemoteMovePlayheadTo:", { seconds });
}

void MUVRemoteModelProxy::muvRemotePlayheadTimeWithCompletionHandler(std::function<void(double, std::int64_t)> reply)
{
    askPlayheadTime(std::move(reply), nullptr);
}

// Shared by the plain call and by callers that want the pending call. With waitSeconds set it uses
// sendAndWait with that limit, and otherwise a plain send. givenUp is handed to the link for a
// call it gives up.
platform::XPCPendingCall MUVRemoteModelProxy::askPlayheadTime(std::function<void(double, std::int64_t)> reply,
    std::function<void()> givenUp, std::optional<double> waitSeconds)
{
    auto answer = [reply = std::move(reply)](Arguments values) {
        if (reply)
            reply(std::get<double>(values[0]), std::get<std::int64_t>(values[1]));
    };
    constexpr const char* selector = "muvRemotePlayheadTimeWithCompletionHandler:";
    if (waitSeconds)
        return m_proxy->sendAndWait(selector, {}, std::move(answer), std::move(givenUp), *waitSeconds);
    return m_proxy->send(selector, {}, std::move(answer), std::move(givenUp));
}

void MUVRemoteModelProxy::muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double)> reply)
{
    m_proxy->send("muvRemoteTimelineDurationWithCompletionHandler:", {}, [reply = std::move(reply)](Arguments values) {
        if (reply)
            reply(std::get<double>(values[0]));
    });
}

void MUVRemoteModelProxy::muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime)> reply)
{
    m_proxy->send("muvRemoteTimelineFPSWithCompletionHandler:", {}, [reply = std::move(reply)](Arguments values) {
        if (reply)
            reply(std::get<platform::CMTime>(values[0]));
    });
}

void MUVRemoteModelProxy::muvRemotePlayAt(double seconds)
{
    m_proxy->send("muvRemotePlayAt:", { seconds });
}

void MUVRemoteModelProxy::muvRemoteStop()
{
    m_proxy->send("muvRemoteStop", {});
}

void MUVRemoteModelProxy::muvRemoteSeekToStart()
{
    m_proxy->send("muvRemoteSeekToStart", {});
}

void MUVRemoteModelProxy::muvRemoteSeekToEnd()
{
    m_proxy->send("muvRemoteSeekToEnd", {});
}

void MUVRemoteModelProxy::muvRemoteStepBack()
{
    m_proxy->send("muvRemoteStepBack", {});
}

void MUVRemoteModelProxy::muvRemoteStepForward()
{
    m_proxy->send("muvRemoteStepForward", {});
}

void MUVRemoteModelProxy::muvRemoteSeekToPreviousMarker()
{
    m_proxy->send("muvRemoteSeekToPreviousMarker", {});
}

void MUVRemoteModelProxy::muvRemoteSeekToNextMarker()
{
    m_proxy->send("muvRemoteSeekToNextMarker", {});
}

namespace {
    // Sends a call answered with one value. A call the link gives up is answered with `failed`, as a
    // call that failed is: its caller is not left waiting.
    template <class Value>
    void sendForValue(platform::XPCProxy& proxy, const std::string& selector, Arguments arguments,
        std::function<void(Value)> reply, Value failed)
    {
        // One reply has to serve both the answer and the give-up handler, and a std::function can
        // be moved into only one of them, so both handlers share it through this pointer.
        auto shared = std::make_shared<std::function<void(Value)>>(std::move(reply));
        proxy.send(
            selector, std::move(arguments),
            [shared](Arguments values) {
                if (*shared)
                    (*shared)(std::move(std::get<Value>(values[0])));
            },
            [shared, failed = std::move(failed)] {
                // For example, a bool call that is given up answers false, and a data call answers
                // nullopt.
                if (*shared)
                    (*shared)(failed);
            });
    }

    void sendForData(platform::XPCProxy& proxy, const std::string& selector, Arguments arguments,
        std::function<void(std::optional<Data>)> reply)
    {
        // nullopt is the failure answer, so a lost call looks to the caller like a reply without
        // data.
        sendForValue<std::optional<Data>>(proxy, selector, std::move(arguments), std::move(reply), std::nullopt);
    }
} // namespace

void MUVRemoteModelProxy::muvRemoteShareDescriptionWithData(
    Data data, std::int64_t options, std::function<void(std::optional<Data>)> reply)
{
    // The bytes are wrapped as present optional data, so they pass the receiver's empty check.
    sendForData(*m_proxy, "muvRemoteShareDescriptionWithData:options:completionHandler:",
        { std::optional<Data>(std::move(data)), options }, std::move(reply));
}

// Uses the same selector as the copying variant, so the receiving side handles both alike.
void MUVRemoteModelProxy::muvRemoteShareDescriptionWithSharedData(
    std::shared_ptr<const Data> data, std::int64_t options, std::function<void(std::optional<Data>)> reply)
{
    // Sent from the caller's buffer, uncopied.
    sendForData(*m_proxy, "muvRemoteShareDescriptionWithData:options:completionHandler:",
        { platform::XPCSharedData(std::move(data)), options }, std::move(reply));
}

void MUVRemoteModelProxy::muvRemoteCreateAudioFrom(std::string text, std::function<void(bool)> reply)
{
    // A lost call reads as "not created".
    sendForValue<bool>(
        *m_proxy, "muvRemoteCreateAudioFrom:completionHandler:", { std::move(text) }, std::move(reply), false);
}

void MUVRemoteModelProxy::muvRemoteCreateTriggerFrom(std::string text, std::function<void(bool)> reply)
{
    sendForValue<bool>(
        *m_proxy, "muvRemoteCreateTriggerFrom:completionHandler:", { std::move(text) }, std::move(reply), false);
}

void MUVRemoteModelProxy::muvRemoteImportProjectWithCompletionHandler(std::function<void(std::optional<Data>)> reply)
{
    sendForData(*m_proxy, "muvRemoteImportProjectWithCompletionHandler:", {}, std::move(reply));
}

void MUVRemoteModelProxy::muvRemoteImportReconformAudioWithExportSettings(
    Settings settings, std::function<void(std::optional<Data>)> reply)
{
    // The settings are upcast to the coding base that object arguments carry; the receiver's table
    // names the class it accepts.
    sendForData(*m_proxy, "muvRemoteImportReconformAudioWithExportSettings:completionHandler:",
        { std::shared_ptr<platform::XPCSecureCoding>(std::move(settings)) }, std::move(reply));
}

void MUVRemoteModelProxy::muvRemoteBounceAudioWithExportSettings(
    Settings settings, std::function<void(std::optional<Data>)> reply)
{
    sendForData(*m_proxy, "muvRemoteBounceAudioWithExportSettings:completionHandler:",
        { std::shared_ptr<platform::XPCSecureCoding>(std::move(settings)) }, std::move(reply));
}

void MUVRemoteModelProxy::muvRemoteReplaceSelectedRegionsWithCompletionHandler(std::function<void()> reply)
{
    // No give-up handler is passed, so the caller hears nothing if the link gives the call up.
    replaceSelectedRegions(std::move(reply), nullptr);
}

// Returns the pending call so a caller can keep hold of it. The empty reply only signals
// completion.
platform::XPCPendingCall MUVRemoteModelProxy::replaceSelectedRegions(
    std::function<void()> reply, std::function<void()> givenUp)
{
    return m_proxy->send(
        "muvRemoteReplaceSelectedRegionsWithCompletionHandler:", {},
        [reply = std::move(reply)](Arguments) {
            if (reply)
                reply();
        },
        std::move(givenUp));
}

void MUVRemoteModelProxy::muvRemoteSetInPointAt(double seconds)
{
    // One-way call carrying the in point in seconds; the out point below is sent the same way.
    m_proxy->send("muvRemoteSetInPointAt:", { seconds });
}

void MUVRemoteModelProxy::muvRemoteSetOutPointAt(double seconds)
{
    m_proxy->send("muvRemoteSetOutPointAt:", { seconds });
}

void MUVRemoteModelProxy::muvRemoteClearSelection()
{
    m_proxy->send("muvRemoteClearSelection", {});
}

void MUVRemoteModelProxy::muvRemoteRequestTimelineSummaryWithCompletionHandler(
    std::function<void(std::optional<Data>)> reply)
{
    // The summary comes back as optional data, and it is empty if the call is given up.
    sendForData(*m_proxy, "muvRemoteRequestTimelineSummaryWithCompletionHandler:", {}, std::move(reply));
}

} // namespace MUVXPC
