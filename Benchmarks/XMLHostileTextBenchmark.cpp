// Every XML reader on the text shaped to cost the most for its size, each beside an ordinary document of
// about the same size (the baseline) in the same run: attributes declared with defaults in the document
// type, namespace declarations deep in scope above prefixed names (beyond the readers' limit, and at it),
// and a mass of empty elements; and, read as the checked XML every reader goes through (or as a property
// list), what the parser must hold whole before it can take it (blanks in a tag, long attribute values, a
// long comment), names that are all different (short, and of nearly the longest a reader takes),
// Latin-1 text that grows as it is decoded, at the edge of the bound, and names written where the parser
// keeps them beyond the body (the document type's own part, namespace names that grow as they are
// decoded, in each encoding read). Besides the time ("ms_per_MB" for
// the second group), each row reports the peak of the heap while it reads ("peak_MB": every block of the
// program, pugixml's and libxml2's included) against the bound the readers state for its size ("bound_MB",
// 16 MiB + 16 × the text; a property list holds its values besides).
#include "HeapCount.hpp"
#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>

namespace {

constexpr std::size_t mebibyte = 1u << 20;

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
// with texts, numbers, dates and flags, and each with a note of `noteLength` characters (so that a large
// list keeps within the objects a list may have).
std::string ordinaryPropertyList(std::size_t size, std::size_t noteLength = 0)
{
    platform::ValueArray records;
    std::size_t written = 0;
    for (int i = 0; written < size; ++i) {
        platform::ValueDictionary record;
        record["name"] = platform::Value("Clip " + std::to_string(i) + " of the reel");
        record["start"] = platform::Value(static_cast<long long>(i) * 1001);
        record["rate"] = platform::Value(29.97);
        record["enabled"] = platform::Value(i % 2 == 0);
        if (noteLength > 0)
            record["note"] = platform::Value(std::string(noteLength, 'n'));
        records.push_back(platform::Value(std::move(record)));
        written += 180 + noteLength;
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

std::string text(Shape shape, Reader reader)
{
    std::string text;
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

// A row's input, made once for the run: the hostile text of the shape `key` names, which `hostile()`
// makes, or (baseline) the ordinary one of its size, which `ordinary(size)` makes. Each call site keeps
// its own texts (its makers are lambdas of their own types).
template <typename Key, typename Hostile, typename Ordinary>
const std::string& rowInput(const Key& key, bool isBaseline, Hostile hostile, Ordinary ordinary)
{
    static std::map<std::pair<Key, bool>, std::string> made;
    auto& text = made[{ key, isBaseline }];
    if (text.empty())
        text = isBaseline ? ordinary(rowInput(key, false, hostile, ordinary).size()) : hostile();
    return text;
}

// Reads `input` as the checked XML every reader goes through.
void readChecked(const std::string& input)
{
    pugi::xml_document document;
    platform::readCheckedXML(input, document);
    benchmark::DoNotOptimize(document.first_child());
}

// Reads `input` once an iteration; reports its size, the time a megabyte, the most the read held above
// what was live before it, the bound a checked reader keeps to for that size, and whether it was refused.
template <typename Read> void measureReads(benchmark::State& state, const std::string& input, Read readOnce)
{
    std::size_t worst = 0;
    bool refused = false;
    for (auto _ : state) {
        const auto before = bench::startHeapPeak();
        try {
            readOnce();
        } catch (const std::exception&) {
            refused = true;
        }
        worst = std::max(worst, bench::heapPeak() - before);
    }
    const double megabytes = double(input.size()) / 1e6;
    state.counters["input_MB"] = megabytes;
    state.counters["ms_per_MB"] = benchmark::Counter(
        double(state.iterations()) * megabytes / 1e3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_MB"] = double(worst) / 1e6;
    state.counters["bound_MB"]
        = double(platform::checkedXMLExtraBytes + platform::checkedXMLBytesPerInputByte * input.size()) / 1e6;
    state.counters["refused"] = refused ? 1 : 0;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input.size()));
}

void read(benchmark::State& state)
{
    const auto shape = Shape(state.range(0));
    const auto reader = Reader(state.range(1));
    const bool isBaseline = state.range(2) != 0;
    const auto& input = rowInput(
        std::pair(shape, reader), isBaseline, [&] { return text(shape, reader); },
        [&](std::size_t size) { return reader == list ? ordinaryPropertyList(size) : ordinaryDocument(size); });
    measureReads(state, input, [&] {
        if (reader == list)
            benchmark::DoNotOptimize(platform::PropertyList::read(std::string_view(input)));
        else
            benchmark::DoNotOptimize(platform::XMLDocumentModel::parse(input));
    });
}

// The checked XML's shapes: what stays whole in the parser until its end, different names, decoded text.
enum Held { tagBlanks, longValues, longComment, elementNames, attributeNames, listValues, latin1, longNames };

// "e0", "e1" …: the name of `index` among names that are all different.
std::string differentName(char first, std::size_t index)
{
    return first + std::to_string(index);
}

// Latin-1 text of 16 MiB with one character that takes two bytes in UTF-8, then as many empty elements
// as keep what a reader reckons it holds (CheckedXML.hpp: the decoded copy, and a tree of that copy,
// a node of 64 bytes for each element and text node and its pages' 64th) just within the bound, then
// text runs of 1 MiB each ended by a comment.
std::string latin1AtTheEdge()
{
    constexpr std::size_t size = 16u << 20;
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9";
    const std::string tail = "</r>";
    const std::size_t bound = platform::checkedXMLExtraBytes + platform::checkedXMLBytesPerInputByte * size;
    auto runs = [&](std::size_t elements) {
        return (size - head.size() - tail.size() - 4 * elements + (1u << 20) - 1) >> 20;
    };
    auto reckoned = [&](std::size_t elements) {
        const std::size_t records = 64 * (elements + 1 + runs(elements) + 1 + 2) + 40 * 4;
        return 2 * (size + 2) + records + records / 64 + 64 * 1024;
    };
    std::size_t elements = (size - head.size() - tail.size()) / 4;
    while (elements > 0 && reckoned(elements) > bound)
        elements -= 1000;
    elements -= 3000;
    std::string text = head;
    text.reserve(size);
    for (std::size_t i = 0; i < elements; ++i)
        text += "<a/>";
    for (std::size_t left = size - text.size() - tail.size(); left > 0;) {
        const std::size_t take = std::min<std::size_t>(left, 1u << 20);
        text.append(take >= 8 ? take - 7 : take, 'x');
        if (take >= 8)
            text += "<!---->";
        left -= take;
    }
    return text + tail;
}

std::string heldText(Held shape)
{
    std::string text;
    switch (shape) {
    case tagBlanks:
        text = "<r" + std::string(16 * mebibyte, ' ') + "/>";
        break;
    case longValues:
        text = "<r a0=\"" + std::string(8'000'000, 'a') + "\" a1=\"" + std::string(8'000'000, 'a') + "\"/>";
        break;
    case longComment:
        // Beyond the longest comment a reader takes: refused, after the parser has read it.
        text = "<r><!--" + std::string(16 * mebibyte, 'a') + "--></r>";
        break;
    case elementNames:
        text = "<r>";
        for (std::size_t i = 0; i < 500'000; ++i)
            text += "<" + differentName('e', i) + "/>";
        text += "</r>";
        break;
    case attributeNames:
        text = "<r>";
        for (std::size_t i = 0; i < 500'000; i += 250) {
            text += "<e";
            for (std::size_t j = i; j < i + 250; ++j)
                text += " " + differentName('a', j) + "=\"\"";
            text += "/>";
        }
        text += "</r>";
        break;
    case listValues:
        text = propertyList(
            "<true a0=\"" + std::string(8 * mebibyte, 'a') + "\" a1=\"" + std::string(8 * mebibyte, 'a') + "\"/>");
        break;
    case latin1:
        text = latin1AtTheEdge();
        break;
    case longNames:
        // Different names of nearly the longest a reader takes, 16 MiB of them: what the parser's table
        // of names holds at most for the text's size.
        text = "<r>";
        for (std::size_t i = 0; text.size() < 16 * mebibyte; ++i) {
            const auto name = differentName('n', i);
            text += "<" + name + std::string(49'000 - name.size(), 'x') + "/>";
        }
        text += "</r>";
        break;
    }
    return text;
}

void readHeld(benchmark::State& state)
{
    const auto shape = Held(state.range(0));
    const bool isBaseline = state.range(1) != 0;
    const bool isList = shape == listValues;
    const auto& input = rowInput(
        shape, isBaseline, [&] { return heldText(shape); },
        [&](std::size_t size) { return isList ? ordinaryPropertyList(size, 400) : ordinaryDocument(size); });
    measureReads(state, input, [&] {
        if (isList)
            benchmark::DoNotOptimize(platform::PropertyList::read(std::string_view(input)));
        else
            readChecked(input);
    });
}

// Names the parser keeps wherever the document writes them: parameter-entity references and processing
// instructions in the document type's internal subset (with an outside subset named, an undeclared
// reference is only a warning), and namespace names that grow as they are decoded, at the size limits.
enum Inner {
    subsetReferences250k,
    subsetReferences1M,
    subsetTargets250k,
    subsetTargets1M,
    windows1252Namespaces16M,
    windows1252Namespaces64M,
    latin1Namespaces16M,
    utf16Namespaces16M,
    utf8Namespaces16M,
};

// Four elements each declaring one namespace name of `size` bytes in all, made of `unit` (one
// character as the text's encoding writes it) and ended by a different `last` character.
std::string fourNamespaceNames(std::size_t size, const std::string& head, const std::string& unit,
    const std::string& open, const std::string& close, const std::string (&last)[4], const std::string& tail)
{
    std::string text = head;
    const std::size_t each = (size - head.size() - tail.size()) / 4 - open.size() - close.size() - last[0].size();
    for (const auto& end : last) {
        text += open;
        for (std::size_t i = 0; i + unit.size() <= each; i += unit.size())
            text += unit;
        text += end + close;
    }
    return text + tail;
}

// UTF-16 (little-endian, with its mark) of ASCII text.
std::string utf16(const std::string& ascii)
{
    std::string text;
    for (char c : ascii)
        text += std::string { c, '\0' };
    return text;
}

std::string innerText(Inner shape)
{
    std::string text;
    auto subset = [](const std::string& open, std::size_t names, auto write) {
        std::string text = open;
        for (std::size_t i = 0; i < names; ++i)
            write(text, differentName('n', i));
        return text + "]><r/>";
    };
    auto reference = [](std::string& text, const std::string& name) { text += "%" + name + ";"; };
    auto target = [](std::string& text, const std::string& name) { text += "<?" + name + "?>"; };
    const std::string latin1Last[4] = { "\xC0", "\xC1", "\xC2", "\xC3" };
    switch (shape) {
    case subsetReferences250k:
    case subsetReferences1M:
        text = subset("<!DOCTYPE r SYSTEM \"x\" [", shape == subsetReferences250k ? 250'000 : 1'000'000, reference);
        break;
    case subsetTargets250k:
    case subsetTargets1M:
        text = subset("<!DOCTYPE r [", shape == subsetTargets250k ? 250'000 : 1'000'000, target);
        break;
    case windows1252Namespaces16M:
    case windows1252Namespaces64M:
        // "€" is one byte here and three decoded.
        text = fourNamespaceNames(shape == windows1252Namespaces16M ? 16 * mebibyte : 64 * mebibyte,
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>", "\x80", "<e xmlns:p=\"", "\"/>", latin1Last,
            "</r>");
        break;
    case latin1Namespaces16M:
        text = fourNamespaceNames(16 * mebibyte, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>", "\xE9",
            "<e xmlns:p=\"", "\"/>", latin1Last, "</r>");
        break;
    case utf16Namespaces16M: {
        // "日" is two bytes here and three decoded.
        const std::string last[4] = { std::string("\x00\x4E", 2), std::string("\x01\x4E", 2),
            std::string("\x02\x4E", 2), std::string("\x03\x4E", 2) };
        text = fourNamespaceNames(16 * mebibyte, "\xFF\xFE" + utf16("<r>"), "\xE5\x65", utf16("<e xmlns:p=\""),
            utf16("\"/>"), last, utf16("</r>"));
        break;
    }
    case utf8Namespaces16M: {
        const std::string last[4] = { "\xE4\xB8\x80", "\xE4\xB8\x81", "\xE4\xB8\x82", "\xE4\xB8\x83" };
        text = fourNamespaceNames(16 * mebibyte, "<r>", "\xE6\x97\xA5", "<e xmlns:p=\"", "\"/>", last, "</r>");
        break;
    }
    }
    return text;
}

void readInner(benchmark::State& state)
{
    const auto shape = Inner(state.range(0));
    const bool isBaseline = state.range(1) != 0;
    const auto& input = rowInput(
        shape, isBaseline, [&] { return innerText(shape); }, [](std::size_t size) { return ordinaryDocument(size); });
    measureReads(state, input, [&] { readChecked(input); });
}

} // namespace

// Each shape held whole by the parser, of different names or decoded (first argument), and the ordinary
// text of its size (the second argument 1): the document model's kind, or a property list's for the list.
BENCHMARK(readHeld)
    ->ArgsProduct({ { tagBlanks, longValues, longComment, elementNames, attributeNames, listValues, latin1, longNames },
        { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

// Each hostile shape, read by the property-list reader (0) and the document model (1), and the ordinary
// text of its size (the last argument 1).
BENCHMARK(read)
    ->ArgsProduct({ { declared, namespaces, namespacesAtTheLimit, emptyOnes }, { list, model }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
// The names kept wherever the document writes them (first argument), and the ordinary text of its size
// (the second argument 1), read as the checked XML.
BENCHMARK(readInner)
    ->ArgsProduct(
        { { subsetReferences250k, subsetReferences1M, subsetTargets250k, subsetTargets1M, windows1252Namespaces16M,
              windows1252Namespaces64M, latin1Namespaces16M, utf16Namespaces16M, utf8Namespaces16M },
            { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
