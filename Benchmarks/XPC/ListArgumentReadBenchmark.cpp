// Reading the binary property lists a peer may send: lists shaped to cost the most for their size
// (an array at the objects' limit, arrays nested in one another, shared references) beside a list of
// as many plain objects written by the project's own writer (the baseline), in the same run; and
// messages with an object argument read as a connection reads them. Besides the time, each reports the
// peak of the heap while it reads ("peak_MB", every block taken from malloc: Support/HeapCount.hpp) against the bound
// that PropertyList::ReadBudget states for its size ("bound_MB"; for a call, the link's own,
// XPCMessageCoder::readBudget).
#include "HeapCount.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/HeapPolicy.hpp"
#include "Platform/Foundation/Pipe.hpp"
#include "Platform/Foundation/Process.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/TestEnvelope.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCFrameReader.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>

#include <sys/resource.h>

using namespace platform;

namespace {

using test::appendReference;

// Measures the heap's peak over each iteration, above what it held when the iteration began.
struct HeapPeak {
    benchmark::State& state;
    std::size_t input;
    std::size_t worst = 0;
    std::size_t begin() { return bench::startHeapPeak(); }
    void end(std::size_t before) { worst = std::max(worst, bench::heapPeak() - before); }
    ~HeapPeak()
    {
        state.counters["peak_MB"] = double(worst) / 1e6;
        auto budget = PropertyList::ReadBudget::forInput(input);
        state.counters["bound_MB"] = double(budget.bytes) / 1e6;
        state.counters["input_kB"] = double(input) / 1e3;
    }
};

// Reads `list` as a message's list argument is read; answers whether it was read (or refused).
template <typename Read> void measure(benchmark::State& state, std::size_t input, Read read)
{
    HeapPeak heap { state, input };
    bool accepted = false;
    for (auto _ : state) {
        const auto before = heap.begin();
        try {
            read();
            accepted = true;
        } catch (const Error&) {
            accepted = false;
        }
        heap.end(before);
    }
    state.counters["read"] = accepted ? 1 : 0;
}

void readList(benchmark::State& state, const Data& list)
{
    measure(state, list.size(), [&] {
        auto budget = PropertyList::ReadBudget::forInput(list.size());
        benchmark::DoNotOptimize(PropertyList::readBinary(list.data(), list.size(), budget));
    });
}

// The objects' limit, less the top array (and, in a message, the argument itself).
constexpr std::size_t kEntriesAtTheLimit = (1u << 18) - 2;

// The baseline: as many small integers, each its own object, written by the project's writer.
const Data& plainArray()
{
    static const Data list = [] {
        ValueArray values;
        values.reserve(kEntriesAtTheLimit);
        for (std::size_t i = 0; i < kEntriesAtTheLimit; ++i)
            values.emplace_back(static_cast<long long>(i % 100));
        return PropertyList::write(Value(std::move(values)));
    }();
    return list;
}

// An array of `entries` one-byte references to object 1, and that object.
Data flatArrayOf(std::size_t entries, const Data& entry)
{
    Data array { 0xAF, 0x12 };
    for (int shift = 24; shift >= 0; shift -= 8)
        array.push_back(std::uint8_t(entries >> shift));
    array.insert(array.end(), entries, 1);
    return test::binaryPropertyList({ array, entry });
}

// One array whose entries all refer to itself: every level of the nesting, to the depth limit, claims
// nearly the objects' limit (less one object for each level above it).
const Data& selfArray()
{
    static const Data list = [] {
        constexpr std::size_t entries = kEntriesAtTheLimit - 512;
        Data array { 0xAF, 0x12 };
        for (int shift = 24; shift >= 0; shift -= 8)
            array.push_back(std::uint8_t(entries >> shift));
        array.insert(array.end(), entries, 0);
        return test::binaryPropertyList({ array });
    }();
    return list;
}

// Arrays of two references to the next, 17 deep: 2^18 - 1 objects from 140 bytes.
const Data& sharedDoubling()
{
    static const Data list = test::sharedDoublingArrays(17);
    return list;
}

// An array of 511 references to one dictionary of 255 keys, each holding `true`: 2^18 - 1 objects in
// under 3 kB.
const Data& sharedDictionary()
{
    static const Data list = [] {
        std::vector<Data> objects { { 0xAF, 0x11, 0x01, 0xFF } };
        for (int i = 0; i < 511; ++i)
            appendReference(objects.back(), 1, 2);
        objects.push_back({ 0xDF, 0x10, 0xFF });
        for (int key = 0; key < 255; ++key)
            appendReference(objects.back(), 2 + std::size_t(key), 2);
        for (int key = 0; key < 255; ++key)
            appendReference(objects.back(), 257, 2);
        for (int key = 0; key < 255; ++key)
            objects.push_back({ 0x53, std::uint8_t('a' + key / 26 / 26 % 26), std::uint8_t('a' + key / 26 % 26),
                std::uint8_t('a' + key % 26) });
        objects.push_back({ 0x09 });
        return test::binaryPropertyList(objects, 2);
    }();
    return list;
}

// The shape the fuzzing found slowest to read for its size: an array of one reference to arrays of two
// references to the next, 9 deep, ending at one dictionary of 255 keys "k0" to "k254", each holding `true`
// (2^18 objects from under 3 kB). Written in the order of the keys' numbers, not of their text, so that
// each member misses the end of the dictionary read so far and is placed by a search.
const Data& sharedUnsortedDictionary()
{
    static const Data list = [] {
        constexpr std::size_t levels = 9, keys = 255;
        std::vector<Data> objects { { 0xA1 } };
        appendReference(objects.back(), 1, 2);
        for (std::size_t level = 1; level <= levels; ++level) {
            objects.push_back({ 0xA2 });
            appendReference(objects.back(), level + 1, 2);
            appendReference(objects.back(), level + 1, 2);
        }
        test::appendSharedDictionaryObjects(objects, keys);
        return test::binaryPropertyList(objects, 2);
    }();
    return list;
}

// The objects of an array of 4 references to an array of 255 references to an array of 255 references to
// one text of `textSize` bytes (260,100 texts), from object `first` on.
std::vector<Data> fanOutObjects(std::size_t first, std::size_t textSize)
{
    std::vector<Data> objects;
    objects.push_back({ 0xA4 });
    for (int i = 0; i < 4; ++i)
        appendReference(objects.back(), first + 1, 2);
    for (std::size_t level = 1; level <= 2; ++level) {
        objects.push_back({ 0xAF, 0x10, 0xFF });
        for (int i = 0; i < 255; ++i)
            appendReference(objects.back(), first + level + 1, 2);
    }
    Data text { 0x5F, 0x11, std::uint8_t(textSize >> 8), std::uint8_t(textSize) };
    text.insert(text.end(), textSize, 'x');
    objects.push_back(text);
    return objects;
}

const Data& fanOut()
{
    static const Data list = test::binaryPropertyList(fanOutObjects(0, 64), 2);
    return list;
}

// The first objects of an object argument `{class: Sample, values: {junk: <object 6>}}`: what follows
// them is the junk.
std::vector<Data> sampleObjects()
{
    std::vector<Data> objects;
    objects.push_back({ 0xD2, 0, 1, 0, 2, 0, 3, 0, 4 }); // class, values: Sample, {…}
    objects.push_back({ 0x55, 'c', 'l', 'a', 's', 's' });
    objects.push_back({ 0x56, 'v', 'a', 'l', 'u', 'e', 's' });
    objects.push_back({ 0x56, 'S', 'a', 'm', 'p', 'l', 'e' });
    objects.push_back({ 0xD1, 0, 5, 0, 6 }); // junk: object 6
    objects.push_back({ 0x54, 'j', 'u', 'n', 'k' });
    return objects;
}

// A data object of `padding` zero bytes, which no reference reaches: a list made as long as a row needs.
Data paddingObject(std::size_t padding)
{
    Data pad { 0x4F, 0x12 };
    for (int shift = 24; shift >= 0; shift -= 8)
        pad.push_back(std::uint8_t(padding >> shift));
    pad.resize(pad.size() + padding, 0);
    return pad;
}

// An object argument `{class: Sample, values: {junk: <fan-out>}}`, padded by an object no reference reaches
// (which raises what the list's size allows).
Data objectArchive(std::size_t textSize, std::size_t padding)
{
    auto objects = sampleObjects();
    for (auto& object : fanOutObjects(6, textSize))
        objects.push_back(std::move(object));
    if (padding)
        objects.push_back(paddingObject(padding));
    return test::binaryPropertyList(objects, 2);
}

// The objects of an object argument `{class: Sample, values: {junk: <array>}}` whose array's entries
// (two-byte references) are objects 7 on.
std::vector<Data> archiveAround(std::size_t entries, const std::function<std::size_t(std::size_t)>& entry)
{
    auto objects = sampleObjects();
    Data array { 0xAF, 0x12 };
    for (int shift = 24; shift >= 0; shift -= 8)
        array.push_back(std::uint8_t(entries >> shift));
    for (std::size_t i = 0; i < entries; ++i)
        appendReference(array, entry(i), 2);
    objects.push_back(std::move(array));
    return objects;
}

// `objects` as a list of `size` bytes: padded by data no reference reaches.
Data paddedTo(std::vector<Data> objects, std::size_t size)
{
    auto listSize = [&] {
        std::size_t bytes = 8 + 32;
        for (const auto& object : objects)
            bytes += object.size() + 4;
        return bytes;
    };
    constexpr std::size_t padObject = 6 + 4;
    if (listSize() + padObject < size) {
        objects.push_back(paddingObject(size - listSize() - padObject));
    }
    return test::binaryPropertyList(objects, 2);
}

// An ordinary list of `size` bytes: distinct texts of 16 bytes, each its own object.
Data distinctTextsArchive(std::size_t size)
{
    const std::size_t entries = (size - 200) / 25;
    auto objects = archiveAround(entries, [](std::size_t i) { return 7 + i; });
    for (std::size_t i = 0; i < entries; ++i) {
        char text[17];
        std::snprintf(text, sizeof text, "t%015zu", i);
        Data object { 0x5F, 0x10, 16 };
        object.insert(object.end(), text, text + 16);
        objects.push_back(std::move(object));
    }
    return paddedTo(std::move(objects), size);
}

// What a message's list argument shares: one object that its array refers to again and again.
enum class Shared { text, data, utf16Text, keyOfADictionary, keyOfDictionaries };

// A text, data or UTF-16 text object of `length` bytes (or units).
Data sizedObject(std::uint8_t marker, std::size_t length, std::size_t unitSize)
{
    Data object { marker, 0x11, std::uint8_t(length >> 8), std::uint8_t(length) };
    for (std::size_t i = 0; i < length; ++i) {
        object.insert(object.end(), unitSize - 1, 0);
        object.push_back('x');
    }
    return object;
}

// A list of `size` bytes whose array refers `references` times to one object of `length` bytes: a
// text, data, a UTF-16 text, or a dictionary `{text: true}`; or to as many dictionaries `{text: true}`
// of one text.
Data sharedObjectArchive(Shared shared, std::size_t length, std::size_t references, std::size_t size)
{
    if (shared == Shared::keyOfDictionaries) {
        auto objects = archiveAround(references, [](std::size_t i) { return 7 + i; });
        for (std::size_t i = 0; i < references; ++i) {
            objects.push_back({ 0xD1 });
            appendReference(objects.back(), 7 + references, 2);
            appendReference(objects.back(), 8 + references, 2);
        }
        objects.push_back(sizedObject(0x5F, length, 1));
        objects.push_back({ 0x09 });
        return paddedTo(std::move(objects), size);
    }
    auto objects = archiveAround(references, [](std::size_t) { return 7; });
    switch (shared) {
    case Shared::text:
        objects.push_back(sizedObject(0x5F, length, 1));
        break;
    case Shared::data:
        objects.push_back(sizedObject(0x4F, length, 1));
        break;
    case Shared::utf16Text:
        objects.push_back(sizedObject(0x6F, length, 2));
        break;
    case Shared::keyOfADictionary:
        objects.push_back({ 0xD1, 0, 8, 0, 9 });
        objects.push_back(sizedObject(0x5F, length, 1));
        objects.push_back({ 0x09 });
        break;
    case Shared::keyOfDictionaries:
        break;
    }
    return paddedTo(std::move(objects), size);
}

Data sharedTextArchive(std::size_t length, std::size_t references, std::size_t size)
{
    return sharedObjectArchive(Shared::text, length, references, size);
}

struct Sample : XPCSecureCoding {
    std::string name;
    std::string className() const override { return "Sample"; }
    void encode(XPCKeyedArchiver& coder) const override { coder.encodeString(name, "name"); }
};

const std::vector<XPCArgument>& declaration()
{
    static const std::vector<XPCArgument> arguments { { XPCArgumentKind::object, { "Sample" } } };
    static const bool registered = [] {
        XPCClassRegistry::registerClass("Sample", [](const XPCKeyedUnarchiver& coder) {
            auto sample = std::make_shared<Sample>();
            sample->name = coder.decodeString("name");
            return sample;
        });
        return true;
    }();
    (void)registered;
    return arguments;
}

// A call of "take:" with one list argument, as the payload of a frame.
Data callWith(const Data& list)
{
    test::TestEnvelope envelope;
    envelope.byte(test::TestEnvelope::call).u64(0).text("take:").u32(1).list(list).u32(0);
    return envelope.payload();
}

// `payload` as the link's reader hands it on: the envelope last (XPCFrameReader::Envelope::last).
Data asTheLinkReadsIt(const Data& payload)
{
    XPCFrameReader reader(XPCFrame::maximumPayloadSize, XPCFrameReader::Envelope::last);
    auto header = XPCFrame::header(payload.size());
    reader.append(header.data(), header.size());
    reader.append(payload.data(), payload.size());
    return reader.nextFrame().value_or(Data {});
}

// Reads a call's payload as a connection does: its envelope, then its arguments against the declaration.
void readCall(benchmark::State& state, const Data& payload)
{
    const auto& declared = declaration();
    const Data read = asTheLinkReadsIt(payload);
    measure(state, payload.size(), [&] {
        std::string refusal;
        auto message = XPCMessageCoder::decodeEnvelopeLast(Data(read), refusal);
        if (!message)
            throw Error::withDescription(XPCErrorDomain, 2, refusal);
        auto arguments = XPCMessageCoder::decodeArguments(*message, declared, refusal);
        if (!arguments)
            throw Error::withDescription(XPCErrorDomain, 2, refusal);
        benchmark::DoNotOptimize(arguments);
    });
    state.counters["bound_MB"] = double(XPCMessageCoder::readBudget(payload.size()).bytes) / 1e6;
}

// Whether a call's payload is read whole as a connection reads it.
bool isRead(const Data& payload)
{
    std::string refusal;
    auto message = XPCMessageCoder::decodeEnvelopeLast(asTheLinkReadsIt(payload), refusal);
    return message && XPCMessageCoder::decodeArguments(*message, declaration(), refusal).has_value();
}

constexpr std::size_t kMessageSize = 64 * 1024;

// The baseline of the shared texts below: a message of their size, of distinct texts.
void CallWithDistinctTexts(benchmark::State& state)
{
    static const Data payload = callWith(distinctTextsArchive(kMessageSize));
    readCall(state, payload);
}

// The most references to one shared object of `length` bytes that a message of kMessageSize is read with.
std::size_t mostReferences(Shared shared, std::size_t length)
{
    std::size_t most = 1, over = kMessageSize / 2;
    while (over - most > 1) {
        const auto references = (most + over) / 2;
        const auto list = sharedObjectArchive(shared, length, references, kMessageSize);
        (list.size() <= kMessageSize && isRead(callWith(list)) ? most : over) = references;
    }
    return most;
}

// A message of the same size whose list refers to one text of `length` bytes (the argument) as many
// times as the link reads whole.
void CallWithOneSharedText(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto most = mostReferences(Shared::text, length);
    state.counters["references"] = double(most);
    readCall(state, callWith(sharedTextArchive(length, most, kMessageSize)));
}

// A message of the same size whose list refers to as many dictionaries `{text: true}` of one text of
// `length` bytes (the argument) as the link reads whole: each dictionary is a map's node, and its key a
// copy once it is too long to be held in place.
void CallWithDictionariesOfOneKey(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto most = mostReferences(Shared::keyOfDictionaries, length);
    state.counters["references"] = double(most);
    readCall(state, callWith(sharedObjectArchive(Shared::keyOfDictionaries, length, most, kMessageSize)));
}

// The rows above run in one process, after rows whose large blocks leave the allocator's heap warm and
// its threshold for giving memory back raised; a connection's thread may meet a message on a heap that
// is neither. So the rows below each start fresh processes of this program (`--first-messages`), each
// building one message and reading it kFirstMessages times as a connection does; the time is their
// mean, "first_ms" the first read's, each averaged over the processes. "faults" is the pages a read
// faulted in, the mean over the reads. The process keeps its freed heap as the programs that read the
// link do (keepFreedHeapForReuse): by glibc's default a freed block of 64 KiB or more gives the heap's
// top back to the system over twice the largest mapped block freed so far, and a message that left
// more than that in small blocks is faulted in again at every read.
constexpr std::size_t kFirstMessages = 50;
constexpr const char* kFirstMessagesOption = "--first-messages";

// The message a fresh process reads: distinct texts when `references` is 0, else a shared object.
Data firstMessagesPayload(Shared shared, std::size_t length, std::size_t references)
{
    if (references == 0)
        return callWith(distinctTextsArchive(kMessageSize));
    return callWith(sharedObjectArchive(shared, length, references, kMessageSize));
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// In the fresh process: the seconds each of the first reads of one message took and the pages it
// faulted in, one read a line.
int readFirstMessages(Shared shared, std::size_t length, std::size_t references)
{
    const auto& declared = declaration();
    const Data read = asTheLinkReadsIt(firstMessagesPayload(shared, length, references));
    for (std::size_t i = 0; i < kFirstMessages; ++i) {
        const auto faults = minorFaults();
        const auto start = std::chrono::steady_clock::now();
        std::string refusal;
        auto message = XPCMessageCoder::decodeEnvelopeLast(Data(read), refusal);
        if (!message || !XPCMessageCoder::decodeArguments(*message, declared, refusal)) {
            std::fprintf(stderr, "refused: %s\n", refusal.c_str());
            return 1;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%.9f %ld\n", seconds.count(), minorFaults() - faults);
    }
    return 0;
}

void readInFreshProcesses(benchmark::State& state, Shared shared, std::size_t length, std::size_t references)
{
    double first = 0, faults = 0;
    for (auto _ : state) {
        Process process;
        process.setExecutableURL(Url::fileURLWithPath("/proc/self/exe"));
        process.setArguments(
            { kFirstMessagesOption, std::to_string(int(shared)), std::to_string(length), std::to_string(references) });
        auto output = std::make_shared<Pipe>();
        process.setStandardOutput(output);
        process.run();
        auto [text, errors] = Pipe::readToEnd(output.get(), nullptr);
        process.waitUntilExit();
        std::vector<double> times;
        std::istringstream lines(std::string(text.begin(), text.end()));
        for (double seconds, pages; lines >> seconds >> pages;) {
            times.push_back(seconds);
            faults += pages;
        }
        if (process.terminationStatus() != 0 || times.size() != kFirstMessages) {
            state.SkipWithError("the fresh process did not read its messages");
            return;
        }
        first += times.front();
        state.SetIterationTime(std::accumulate(times.begin(), times.end(), 0.0) / double(times.size()));
    }
    state.counters["first_ms"] = first * 1e3 / double(state.iterations());
    state.counters["faults"] = faults / double(state.iterations() * kFirstMessages);
    state.counters["references"] = double(references);
}

// The baseline of the fresh rows: the message of distinct texts.
void FreshProcessCallWithDistinctTexts(benchmark::State& state)
{
    readInFreshProcesses(state, Shared::text, 0, 0);
}

// A message of the same size whose list refers to one shared object (state.range(0): Shared) of
// state.range(1) bytes as many times as the link reads whole.
void FreshProcessCallWithOneSharedObject(benchmark::State& state)
{
    const auto shared = Shared(state.range(0));
    const auto length = static_cast<std::size_t>(state.range(1));
    readInFreshProcesses(state, shared, length, mostReferences(shared, length));
}

void PlainArrayAtTheObjectsLimit(benchmark::State& state)
{
    readList(state, plainArray());
}
void FlatArrayAtTheObjectsLimit(benchmark::State& state)
{
    static const Data list = flatArrayOf(kEntriesAtTheLimit, { 0x10, 0x07 });
    readList(state, list);
}

// Each entry a UID, which reads as a dictionary of one member.
void FlatArrayOfUIDsAtTheObjectsLimit(benchmark::State& state)
{
    static const Data list = flatArrayOf(kEntriesAtTheLimit, { 0x80, 0x07 });
    readList(state, list);
}
void SelfNestedArrayClaimingTheLimit(benchmark::State& state)
{
    readList(state, selfArray());
}
void SharedArraysAtTheObjectsLimit(benchmark::State& state)
{
    readList(state, sharedDoubling());
}
void SharedTextsFanOut(benchmark::State& state)
{
    readList(state, fanOut());
}

void SharedDictionaryAtTheObjectsLimit(benchmark::State& state)
{
    readList(state, sharedDictionary());
}

void SharedUnsortedDictionaryAtTheObjectsLimit(benchmark::State& state)
{
    readList(state, sharedUnsortedDictionary());
}

void CallWithPlainObject(benchmark::State& state)
{
    Sample sample;
    sample.name = "plain";
    readCall(state, callWith(PropertyList::write(XPCKeyedArchiver::archivedValue(sample))));
}

void CallWithSharedTextsObject(benchmark::State& state)
{
    static const Data payload = callWith(objectArchive(64, 0));
    readCall(state, payload);
}

// The worst the fuzzing found: 190-byte texts, the list padded to 4 MB.
void CallWithLongSharedTextsObjectPadded(benchmark::State& state)
{
    static const Data payload = callWith(objectArchive(190, 4u << 20));
    readCall(state, payload);
}

// The same with texts short enough that what they hold is within the allowance: read.
void CallWithSharedTextsObjectPadded(benchmark::State& state)
{
    static const Data payload = callWith(objectArchive(100, 4u << 20));
    readCall(state, payload);
}

// Lists of a hundred bytes to a few kilobytes whose shared references reach a stored list's allowance,
// each as a call's argument.
void CallWithSharedArrays(benchmark::State& state)
{
    static const Data payload = callWith(test::sharedDoublingArrays(16));
    readCall(state, payload);
}

void CallWithSharedFan(benchmark::State& state)
{
    static const Data payload = callWith(fanOut());
    readCall(state, payload);
}

void CallWithSharedDictionary(benchmark::State& state)
{
    static const Data payload = callWith(sharedDictionary());
    readCall(state, payload);
}

} // namespace

BENCHMARK(PlainArrayAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatArrayAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatArrayOfUIDsAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(SelfNestedArrayClaimingTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedArraysAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedTextsFanOut)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedDictionaryAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedUnsortedDictionaryAtTheObjectsLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithPlainObject)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithSharedTextsObject)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithLongSharedTextsObjectPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithSharedTextsObjectPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithDistinctTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithOneSharedText)->Arg(200)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithDictionariesOfOneKey)->Arg(15)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(CallWithSharedArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(CallWithSharedFan)->Unit(benchmark::kMicrosecond);
BENCHMARK(CallWithSharedDictionary)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshProcessCallWithDistinctTexts)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(FreshProcessCallWithOneSharedObject)
    ->ArgNames({ "shared", "length" })
    ->ArgsProduct({ { int(Shared::text) }, { 200, 1000, 4000, 16000 } })
    ->ArgsProduct({ { int(Shared::data), int(Shared::utf16Text) }, { 1000, 16000 } })
    ->ArgsProduct({ { int(Shared::keyOfADictionary) }, { 200, 1000 } })
    ->ArgsProduct({ { int(Shared::keyOfDictionaries) }, { 15, 100, 1000 } })
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A fresh process of a row above: `--first-messages SHARED LENGTH REFERENCES`.
    if (argc == 5 && std::string(argv[1]) == kFirstMessagesOption) {
        // As the programs that read the link: their heap policy, and no heap counted at every block.
        platform::keepFreedHeapForReuse();
        bench::stopCountingHeap();
        return readFirstMessages(Shared(std::stoi(argv[2])), std::stoul(argv[3]), std::stoul(argv[4]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
