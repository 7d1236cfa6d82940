#include "Platform/Foundation/XMLConformance.hpp"

#include "Platform/Foundation/Detail/XMLMarkupCounts.hpp"
#include "Platform/Foundation/Detail/XMLTextDecoding.hpp"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

    // A document type that declares an entity makes libxml2 build a document of its own even for a
    // parse without a tree (its SAX compatibility mode); the context does not free it.
    struct ContextDeleter {
        void operator()(xmlParserCtxt* context) const
        {
            if (context->myDoc)
                xmlFreeDoc(context->myDoc);
            xmlFreeParserCtxt(context);
        }
    };

    // Errors are read from the context; nothing goes to standard error.
    void ignoreMessage(void*, const char*, ...) { }

    std::string trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    constexpr const char* declaringRefusal = "The XML text declares a document type with its own definitions.";
    constexpr const char* subsetRefusal
        = "The XML text has a document type whose own part holds more than comments, which no document read here has.";

    // What the handler sees: the root's name, how deep the elements go and how long the current text
    // run is, so that a document beyond the limits stops the parse.
    struct Findings {
        bool sawRoot = false;
        std::string* rootName = nullptr;
        int maximumDepth = 0;
        int depth = 0;
        std::size_t textLength = 0;
        std::size_t cdataLength = 0;
        std::optional<std::string> refusal;
        std::optional<std::string> firstFault;
    };

    Findings& findings(void* context)
    {
        return *static_cast<Findings*>(static_cast<xmlParserCtxt*>(context)->_private);
    }

    // Ends the parse with the reason the text is refused.
    void refuse(void* context, std::string why)
    {
        auto& found = findings(context);
        if (!found.refusal)
            found.refusal = std::move(why);
        xmlStopParser(static_cast<xmlParserCtxt*>(context));
    }

    void stop(void* context, const std::string& limit)
    {
        refuse(context, "The XML text is beyond what XML readers accept: " + limit + ".");
    }

    // Character data and references between two pieces of markup make one text node; a CDATA
    // section is a node of its own.
    void addText(void* context, int length)
    {
        auto& found = findings(context);
        found.cdataLength = 0;
        found.textLength += std::size_t(length);
        if (found.textLength > xmlMaximumTextNode)
            stop(context, "a text node is longer than " + std::to_string(xmlMaximumTextNode) + " bytes");
    }

    void addCDATA(void* context, int length)
    {
        auto& found = findings(context);
        found.textLength = 0;
        found.cdataLength += std::size_t(length);
        if (found.cdataLength > xmlMaximumTextNode)
            stop(context, "a CDATA section is longer than " + std::to_string(xmlMaximumTextNode) + " bytes");
    }

    void endText(void* context)
    {
        auto& found = findings(context);
        found.textLength = 0;
        found.cdataLength = 0;
    }

    // False, the parse stopped, for a name longer than the default limit.
    bool checkName(void* context, const xmlChar* name)
    {
        if (!name || std::strlen(reinterpret_cast<const char*>(name)) <= xmlMaximumName)
            return true;
        stop(context, "a name is longer than " + std::to_string(xmlMaximumName) + " bytes");
        return false;
    }

    // False, the parse stopped, for a value longer than the default limit.
    bool checkValue(void* context, const xmlChar* value, std::size_t length, const char* what)
    {
        if (!value || length <= xmlMaximumTextNode)
            return true;
        stop(context, std::string(what) + " is longer than " + std::to_string(xmlMaximumTextNode) + " bytes");
        return false;
    }

    std::size_t length(const xmlChar* text)
    {
        return text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
    }

    // Only what a check needs: no tree is built, and any declaration of the document type is noted.
    xmlSAXHandler checkingHandler()
    {
        xmlSAXHandler handler {};
        handler.initialized = XML_SAX2_MAGIC;
        // The counting pass refuses a declaring document before the parse; were one to get past it, the
        // parse stops at its first declaration, before a declared default is added to any element.
        handler.entityDecl = [](void* c, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
            refuse(c, declaringRefusal);
        };
        handler.elementDecl = [](void* c, const xmlChar*, int, xmlElementContentPtr) { refuse(c, declaringRefusal); };
        handler.attributeDecl
            = [](void* c, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree) {
                  xmlFreeEnumeration(tree);
                  refuse(c, declaringRefusal);
              };
        handler.notationDecl
            = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) { refuse(c, declaringRefusal); };
        handler.unparsedEntityDecl = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
            refuse(c, declaringRefusal);
        };
        handler.startElementNs = [](void* c, const xmlChar* name, const xmlChar* prefix, const xmlChar*,
                                     int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                                     const xmlChar** attributes) {
            auto& found = findings(c);
            endText(c);
            if (++found.depth > found.maximumDepth) {
                stop(c, "elements are nested deeper than " + std::to_string(found.maximumDepth) + " levels");
                return;
            }
            if (!checkName(c, name) || !checkName(c, prefix))
                return;
            // Each namespace declaration: its prefix and its namespace name, handed apart from the attributes.
            for (int index = 0; index < namespaceCount; ++index) {
                const xmlChar** declared = namespaces + 2 * index;
                if (!checkName(c, declared[0]) || !checkValue(c, declared[1], length(declared[1]), "a namespace name"))
                    return;
            }
            // Each attribute: its name, prefix, namespace, and its value from [3] to [4].
            for (int index = 0; index < attributeCount; ++index) {
                const xmlChar** attribute = attributes + 5 * index;
                if (!checkName(c, attribute[0]) || !checkName(c, attribute[1])
                    || !checkValue(c, attribute[3], std::size_t(attribute[4] - attribute[3]), "an attribute value"))
                    return;
            }
            if (std::exchange(found.sawRoot, true) || !found.rootName)
                return;
            auto text = [](const xmlChar* chars) { return std::string(reinterpret_cast<const char*>(chars)); };
            *found.rootName = prefix ? text(prefix) + ":" + text(name) : text(name);
        };
        handler.endElementNs = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
            endText(c);
            --findings(c).depth;
        };
        // Only references to entities other than the predefined ones are looked up. None is defined
        // where the readers look (a document type that declares one is refused, an outside one is
        // never read), so such a reference would be kept as literal text: it is refused.
        handler.getEntity = [](void* c, const xmlChar* name) -> xmlEntityPtr {
            refuse(c,
                "The XML text refers to the entity \u201C" + std::string(reinterpret_cast<const char*>(name))
                    + "\u201D, which is defined nowhere it is read from.");
            return nullptr;
        };
        handler.characters = [](void* c, const xmlChar*, int length) { addText(c, length); };
        handler.ignorableWhitespace = handler.characters;
        handler.cdataBlock = [](void* c, const xmlChar*, int length) { addCDATA(c, length); };
        handler.comment = [](void* c, const xmlChar* text) {
            endText(c);
            checkValue(c, text, length(text), "a comment");
        };
        handler.processingInstruction = [](void* c, const xmlChar* target, const xmlChar* data) {
            // The counting pass refuses one in the document type's own part before; this is a second guard.
            if (static_cast<xmlParserCtxt*>(c)->inSubset) {
                refuse(c, subsetRefusal);
                return;
            }
            endText(c);
            if (checkName(c, target))
                checkValue(c, data, length(data), "a processing instruction");
        };
        handler.getParameterEntity = [](void* c, const xmlChar*) -> xmlEntityPtr {
            refuse(c, subsetRefusal);
            return nullptr;
        };
        handler.internalSubset = [](void* c, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId) {
            if (checkName(c, name) && checkName(c, publicId))
                checkName(c, systemId);
        };
        // The first fault that makes the text not well-formed ends the parse where it is: read on (in
        // the document type's own part, say), libxml2 would only look for more of them, at the cost of
        // reading the rest. Ended as xmlStopParser ends it, but with the parser's copy of the text left
        // in place, since the function reporting the fault may still be reading it; and the first
        // fault is the one named, since some of the reports that follow from it come all the same.
        handler.serror = [](void* c, xmlErrorPtr error) {
            if (!error || error->level != XML_ERR_FATAL)
                return;
            auto& found = findings(c);
            if (!found.firstFault) {
                found.firstFault = (error->message ? trimmed(error->message) : std::string("not well-formed"))
                    + " (line " + std::to_string(error->line) + ")";
            }
            auto* context = static_cast<xmlParserCtxt*>(c);
            context->instate = XML_PARSER_EOF;
            context->disableSAX = 1;
        };
        return handler;
    }

} // namespace

// libxml2 (2.9) holds, besides the caller's text: its copy of it, in a buffer that doubles from 8 KiB;
// its table of names, whose pools each take four times the largest or four times the name that did not
// fit, so that they hold at most 16/3 × the names (a terminating byte each, and the few it holds from
// its start) or its first kilobyte; the one value, comment or processing instruction it gathers whole,
// in a buffer that doubles; and for a namespace name or a value of the "xml" prefix, either its parse
// as an address or the record of a fault in it: a message as long (cut short, in a buffer that is not)
// and a copy, beside the library's copy and its copy of the fault before. What it holds besides is
// small and fixed (the contexts, the hash of names).
std::size_t detail::xmlConformanceCheckBytes(const XMLMarkupCounts& counts, std::size_t textSize)
{
    const std::size_t copy = 2 * (textSize + 2) + 8 * 1024;
    const std::size_t names = 16 * (counts.differentNameBytes + counts.differentNames + 64 + 1024) / 3;
    const std::size_t gathered = 2 * (counts.longestGathered + 1) + 4 * (counts.longestRecorded + 1);
    return copy + names + gathered + (1u << 20);
}

std::optional<std::string> xmlConformanceProblem(std::string_view text, std::string* rootName)
{
    detail::XMLTextDecoding decoded(text);
    if (decoded.problem())
        return decoded.problem();
    return detail::utf8ConformanceProblem(decoded.utf8(), 256, rootName);
}

std::optional<std::string> detail::utf8ConformanceProblem(std::string_view text, int maximumDepth,
    std::string* rootName, const std::function<std::optional<std::string>(const XMLMarkupCounts&)>& admit)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    if (text.size() > std::size_t(INT_MAX))
        return "The XML text is too large.";
    // What makes the parser's time grow faster than the text, or a reader's memory, is refused
    // before the parser reads any of it.
    const auto counts = XMLMarkupCounts::of(text);
    if (counts.subsetHoldsMore)
        return subsetRefusal;
    if (counts.mostAttributes > xmlMaximumAttributes)
        return "The XML text has an element with more than " + std::to_string(xmlMaximumAttributes)
            + " attributes, more than any document read here has.";
    if (counts.declares)
        return declaringRefusal;
    if (counts.mostNamespacesInScope > xmlMaximumNamespacesInScope)
        return "The XML text has more than " + std::to_string(xmlMaximumNamespacesInScope)
            + " namespace declarations in scope, more than any document read here has.";
    if (counts.differentNames > xmlMaximumDifferentNames)
        return "The XML text uses more than " + std::to_string(xmlMaximumDifferentNames)
            + " different names, more than any document read here does.";
    // The parser checks each value's length, not what it looks ahead in one piece around it.
    if (counts.longestMarkup > xmlMaximumTextNode)
        return "The XML text is beyond what XML readers accept: a tag, declaration, processing instruction, "
               "document type or run of blanks around the root element is longer than "
            + std::to_string(xmlMaximumTextNode) + " bytes.";
    if (admit) {
        if (auto problem = admit(counts))
            return problem;
    }
    static const xmlSAXHandler handler = checkingHandler();
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(
        xmlCreatePushParserCtxt(const_cast<xmlSAXHandler*>(&handler), nullptr, nullptr, 0, nullptr));
    if (!context)
        return "The XML parser could not be made.";
    Findings found;
    found.rootName = rootName;
    found.maximumDepth = std::min(maximumDepth, xmlHugeMaximumDepth);
    context->_private = &found;
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    // No entity substitution, no outside definitions, no network; errors only recorded. The text is
    // UTF-8 already, whatever its declaration names: decoded once, so that the check and the reader
    // after it read the same characters.
    xmlCtxtUseOptions(context.get(),
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    // In one piece, the last: handed in pieces, the parser scans again at each piece all it holds
    // unconsumed (a start tag and its values, a comment), a time that grows with the square of its
    // length. A refusal still stops the parse where it is. The parser holds a copy of the text while it
    // reads, freed with it before the tree is built.
    xmlParseChunk(context.get(), text.data(), int(text.size()), 1);
    if (found.refusal)
        return found.refusal;
    if (!context->wellFormed && found.firstFault)
        return "The XML text is not well-formed: " + *found.firstFault + ".";
    if (!context->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        std::string message = error && error->message ? trimmed(error->message) : "not well-formed";
        if (error)
            message += " (line " + std::to_string(error->line) + ")";
        return "The XML text is not well-formed: " + message + ".";
    }
    return std::nullopt;
}

} // namespace platform
