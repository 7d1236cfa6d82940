#include "Platform/Foundation/XMLConformance.hpp"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

    struct ContextDeleter {
        void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
    };

    // Errors are read from the context; nothing goes to standard error.
    void ignoreMessage(void*, const char*, ...) { }

    std::string trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    // What the handler sees: whether the document type declares anything itself, and the root's name.
    struct Findings {
        bool declares = false;
        bool sawRoot = false;
        std::string* rootName = nullptr;
    };

    Findings& findings(void* context)
    {
        return *static_cast<Findings*>(static_cast<xmlParserCtxt*>(context)->_private);
    }

    // Only what a check needs: no tree is built, and any declaration of the document type is noted.
    xmlSAXHandler checkingHandler()
    {
        xmlSAXHandler handler {};
        handler.initialized = XML_SAX2_MAGIC;
        handler.entityDecl = [](void* c, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
            findings(c).declares = true;
        };
        handler.elementDecl = [](void* c, const xmlChar*, int, xmlElementContentPtr) { findings(c).declares = true; };
        handler.attributeDecl
            = [](void* c, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree) {
                  xmlFreeEnumeration(tree);
                  findings(c).declares = true;
              };
        handler.notationDecl
            = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) { findings(c).declares = true; };
        handler.unparsedEntityDecl = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
            findings(c).declares = true;
        };
        handler.startElementNs = [](void* c, const xmlChar* name, const xmlChar* prefix, const xmlChar*, int,
                                     const xmlChar**, int, int, const xmlChar**) {
            auto& found = findings(c);
            if (std::exchange(found.sawRoot, true) || !found.rootName)
                return;
            auto text = [](const xmlChar* chars) { return std::string(reinterpret_cast<const char*>(chars)); };
            *found.rootName = prefix ? text(prefix) + ":" + text(name) : text(name);
        };
        return handler;
    }

} // namespace

std::optional<std::string> xmlConformanceProblem(std::string_view text, std::string* rootName)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    if (text.size() > std::size_t(INT_MAX))
        return "The XML text is too large.";

    static const xmlSAXHandler handler = checkingHandler();
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(
        xmlCreatePushParserCtxt(const_cast<xmlSAXHandler*>(&handler), nullptr, nullptr, 0, nullptr));
    if (!context)
        return "The XML parser could not be made.";
    Findings found;
    found.rootName = rootName;
    context->_private = &found;
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    // No entity substitution, no outside definitions, no network; errors only recorded.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    // In pieces: the parser's look-ahead limits apply to what one call hands it.
    constexpr std::size_t piece = 64 * 1024;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(piece, text.size() - offset);
        const bool last = offset + length == text.size();
        xmlParseChunk(context.get(), text.data() + offset, int(length), last ? 1 : 0);
        offset += length;
    } while (offset < text.size() && context->wellFormed);
    if (!context->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        std::string message = error && error->message ? trimmed(error->message) : "not well-formed";
        if (error)
            message += " (line " + std::to_string(error->line) + ")";
        return "The XML text is not well-formed: " + message + ".";
    }
    if (found.declares)
        return "The XML text declares a document type with its own definitions.";
    return std::nullopt;
}

} // namespace platform
