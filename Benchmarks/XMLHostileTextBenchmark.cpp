// Every XML reader on the text shaped to cost the most for its size, each beside an ordinary document of
// about the same size (the baseline) in the same run: attributes declared with defaults in the document
// type, namespace declarations deep in scope above prefixed names (beyond the readers' limit, and at
// it), and a mass of empty elements. Besides the time, each row reports the peak of the heap while it
// reads ("peak_MB": every block of the program, pugixml's and libxml2's included) against the bound the
// readers state for its size ("bound_MB", 16 MiB + 16 × the text; a property list holds its values
// besides).
#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <benchmark/benchmark.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>

namespace {

// The bytes of every block the program holds, and their peak since the last reset.
std::atomic<std::size_t> g_live { 0 };
std::atomic<std::size_t> g_peak { 0 };

void charge(void* block)
{
    if (!block)
        return;
    const auto live
        = g_live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
    auto peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) { }
}

void refund(void* block)
{
    if (block)
        g_live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

void* countedMalloc(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    charge(block);
    return block;
}

void countedFree(void* block)
{
    refund(block);
    std::free(block);
}

void* countedRealloc(void* block, std::size_t size)
{
    refund(block);
    void* moved = std::realloc(block, size);
    charge(moved ? moved : block);
    return moved;
}

char* countedStrdup(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(countedMalloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// libxml2's and pugixml's blocks are counted too: set before either allocates anything.
const bool g_counting = [] {
    xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup);
    pugi::set_memory_management_functions(countedMalloc, countedFree);
    return true;
}();

} // namespace

void* operator new(std::size_t size)
{
    void* block = countedMalloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* block) noexcept
{
    countedFree(block);
}
void operator delete[](void* block) noexcept
{
    countedFree(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    countedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    countedFree(block);
}

namespace {

// `body` as the one value of a property list.
std::string propertyList(const std::string& body, const std::string& documentType = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + documentType + "<plist version=\"1.0\">" + body
        + "</plist>\n";
}

// `declared` attributes with defaults for `element` in the document type, and `elements` of them:
// each would be given every default.
std::string declaredDefaults(const char* root, const char* element, int declared, int elements)
{
    std::string type = std::string("<!DOCTYPE ") + root + " [<!ATTLIST " + element;
    for (int i = 0; i < declared; ++i)
        type += " a" + std::to_string(i) + " CDATA \"v\"";
    type += ">]>";
    std::string children;
    for (int i = 0; i < elements; ++i)
        children += std::string("<") + element + "/>";
    if (std::string_view(root) == "plist")
        return propertyList("<array>" + children + "</array>", type);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + type + "<" + root + ">" + children + "</" + root + ">";
}

// `levels` nested containers each declaring `prefixes` namespaces, and below them `elements` elements
// with 255 attributes, all of the outermost prefix (found last among those in scope).
std::string deepNamespaces(const char* container, const char* element, int levels, int prefixes, int elements)
{
    std::string text;
    for (int level = 0; level < levels; ++level) {
        text += std::string("<") + container;
        for (int i = 0; i < prefixes; ++i)
            text += " xmlns:p" + std::to_string(level) + "_" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
        text += ">";
    }
    std::string leaf = std::string("<p0_0:") + element;
    for (int i = 0; i < 255; ++i)
        leaf += " p0_0:b" + std::to_string(i) + "=\"\"";
    leaf += "/>";
    for (int i = 0; i < elements; ++i)
        text += leaf;
    for (int level = 0; level < levels; ++level)
        text += std::string("</") + container + ">";
    return text;
}

// Empty elements up to `size` bytes.
std::string emptyElements(const char* element, std::size_t size)
{
    std::string children;
    const std::string one = std::string("<") + element + "/>";
    while (children.size() < size)
        children += one;
    return children;
}

// An ordinary property list of about `size` bytes, from the project's writer: a dictionary of records
// with texts, numbers, dates and flags.
std::string ordinaryPropertyList(std::size_t size)
{
    platform::ValueArray records;
    std::size_t written = 0;
    for (int i = 0; written < size; ++i) {
        platform::ValueDictionary record;
        record["name"] = platform::Value("Clip " + std::to_string(i) + " of the reel");
        record["start"] = platform::Value(static_cast<long long>(i) * 1001);
        record["rate"] = platform::Value(29.97);
        record["enabled"] = platform::Value(i % 2 == 0);
        records.push_back(platform::Value(std::move(record)));
        written += 180;
    }
    return platform::PropertyList::writeXML(platform::Value(std::move(records)));
}

// An ordinary editor document of about `size` bytes: clips with a handful of attributes each.
std::string ordinaryDocument(std::size_t size)
{
    std::string text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\"><spine>";
    for (int i = 0; text.size() < size; ++i)
        text += "<asset-clip ref=\"r" + std::to_string(i) + "\" name=\"Clip &amp; take " + std::to_string(i)
            + "\" offset=\"" + std::to_string(i * 1001) + "/30000s\" duration=\"1001/30000s\" audioRole=\"dialogue\"/>";
    return text + "</spine></fcpxml>";
}

enum Shape { declared, namespaces, namespacesAtTheLimit, emptyOnes };
enum Reader { list, model };

const std::string& text(Shape shape, Reader reader)
{
    static std::map<std::pair<Shape, Reader>, std::string> made;
    auto& text = made[{ shape, reader }];
    if (!text.empty())
        return text;
    const bool isList = reader == list;
    switch (shape) {
    case declared:
        // 5,000 defaults and 400 elements: about 80 KB.
        text = isList ? declaredDefaults("plist", "true", 5000, 400) : declaredDefaults("fcpxml", "a", 5000, 400);
        break;
    case namespaces:
        // 255 prefixes on each of 255 (a list: 500) levels and 800 elements: 3.9 MB (5.2 MB).
        text = isList ? propertyList(deepNamespaces("array", "true", 500, 255, 800))
                      : "<?xml version=\"1.0\"?>\n" + deepNamespaces("n", "t", 255, 255, 800);
        break;
    case namespacesAtTheLimit:
        // The most the readers take: 255 prefixes and a default namespace in scope, and 5 MB of
        // elements below them.
        text = isList ? propertyList("<array xmlns=\"u\">" + deepNamespaces("array", "true", 1, 255, 1500) + "</array>")
                      : "<?xml version=\"1.0\"?>\n<r xmlns=\"u\">" + deepNamespaces("n", "t", 1, 255, 1500) + "</r>";
        break;
    case emptyOnes:
        // 8 MB of empty elements.
        text = isList ? propertyList("<array>" + emptyElements("a", 8'000'000) + "</array>")
                      : "<?xml version=\"1.0\"?>\n<r>" + emptyElements("a", 8'000'000) + "</r>";
        break;
    }
    return text;
}

// An ordinary text of the size of the hostile one of `shape`.
const std::string& baseline(Shape shape, Reader reader)
{
    static std::map<std::pair<Shape, Reader>, std::string> made;
    auto& text = made[{ shape, reader }];
    if (text.empty()) {
        const auto size = ::text(shape, reader).size();
        text = reader == list ? ordinaryPropertyList(size) : ordinaryDocument(size);
    }
    return text;
}

void read(benchmark::State& state)
{
    const auto shape = Shape(state.range(0));
    const auto reader = Reader(state.range(1));
    const bool isBaseline = state.range(2) != 0;
    const auto& input = isBaseline ? baseline(shape, reader) : text(shape, reader);
    std::size_t worst = 0;
    bool refused = false;
    for (auto _ : state) {
        const auto before = g_live.load();
        g_peak.store(before);
        try {
            if (reader == list)
                benchmark::DoNotOptimize(platform::PropertyList::read(std::string_view(input)));
            else
                benchmark::DoNotOptimize(platform::XMLDocumentModel::parse(input));
        } catch (const std::exception&) {
            refused = true;
        }
        worst = std::max(worst, g_peak.load() - before);
    }
    state.counters["input_MB"] = double(input.size()) / 1e6;
    state.counters["peak_MB"] = double(worst) / 1e6;
    state.counters["bound_MB"]
        = double(platform::checkedXMLExtraBytes + platform::checkedXMLBytesPerInputByte * input.size()) / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input.size()));
}

} // namespace

// Each hostile shape, read by the property-list reader (0) and the document model (1), and the ordinary
// text of its size (the last argument 1).
BENCHMARK(read)
    ->ArgsProduct({ { declared, namespaces, namespacesAtTheLimit, emptyOnes }, { list, model }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
