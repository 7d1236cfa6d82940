/*
 * Loads an XML interface description and turns it into live, connected objects. load reads and
 * size-checks a file, parse checks the root and its sections, and instantiate runs an
 * Instantiation over the stored document. Instantiation first makes every object in the objects
 * sections, descending through subviews, then activates constraints, then wires outlets and
 * actions, all by id, with "owner" standing for the object passed in. Only after that do the made
 * views, and then an owner that is a view, get awakeFromNib. loadViewController finds a
 * controller's file in its bundle and ends the program if the file is missing, broken or leaves
 * the view unconnected.
 */
#include "Platform/AppKit/InterfaceFile.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/ResourceBundle.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace platform {

namespace {

    // Every problem found in an interface file becomes an Error with domain "InterfaceFile" and
    // code 1, its message prefixed with the file name. make relies on that domain to tell these
    // errors apart from those a class decoder throws.
    [[noreturn]] void fail(const std::string& fileName, const std::string& message)
    {
        throw Error::withDescription("InterfaceFile", 1, fileName + ": " + message);
    }

    // Logs the message as a fault and through NSLog, then aborts. It never returns.
    [[noreturn]] void stopProgram(const std::string& message)
    {
        osLog({ "com.muvola.platform", "AppKit" }, LogType::fault, message);
        NSLog(message);
        std::abort();
    }

    // Names match exactly and are case-sensitive: "centerX" gives LayoutAttribute::centerX, while
    // "CenterX" gives nullopt, which constrain reports as an unknown attribute.
    std::optional<LayoutAttribute> attributeNamed(const std::string& name)
    {
        static const std::map<std::string, LayoutAttribute> attributes {
            { "left", LayoutAttribute::left },
            { "right", LayoutAttribute::right },
            { "top", LayoutAttribute::top },
            { "bottom", LayoutAttribute::bottom },
            { "leading", LayoutAttribute::leading },
            { "trailing", LayoutAttribute::trailing },
            { "width", LayoutAttribute::width },
            { "height", LayoutAttribute::height },
            { "centerX", LayoutAttribute::centerX },
            { "centerY", LayoutAttribute::centerY },
        };
        auto found = attributes.find(name);
        if (found == attributes.end())
            return std::nullopt;
        return found->second;
    }

    // One instantiation: the objects by id and the order they were made in.
    struct Instantiation {
        // These references point at the InterfaceFile's members and at the caller's registry. An
        // Instantiation lives only inside instantiate, so they stay valid for its whole run.
        const std::string& fileName;
        const std::filesystem::path& resourceFolder;
        const ClassRegistry& registry;
        std::shared_ptr<Responder> owner;
        // Holds objects and named constraints under one set of ids, so an outlet may take either.
        // "owner" is never stored here; lookup answers it first.
        std::map<std::string, Responder::OutletValue> objects;
        // Every view made, in creation order, with parents before their subviews; instantiate
        // wakes them in this order.
        std::vector<std::shared_ptr<View>> madeViews;
        std::vector<std::shared_ptr<View>> topLevelViews;

        // "owner" gives the owner even when that is null. Any other id must already be known, so a
        // reference to an object made later or never made fails.
        Responder::OutletValue lookup(const std::string& id, const std::string& what) const
        {
            if (id == "owner")
                return owner;
            auto found = objects.find(id);
            if (found == objects.end())
                fail(fileName, what + " names no object with id '" + id + "'");
            return found->second;
        }

        // Rejects ids that name a constraint. A null owner passes through as a null pointer, which
        // callers check for themselves.
        std::shared_ptr<Responder> lookupResponder(const std::string& id, const std::string& what) const
        {
            auto value = lookup(id, what);
            auto* responder = std::get_if<std::shared_ptr<Responder>>(&value);
            if (!responder)
                fail(fileName, what + ": '" + id + "' is a constraint");
            return *responder;
        }

        // Makes one object and, recursively, its subviews, checking in order: the element name,
        // the id, the class, then decoding. The id "owner" is refused because lookup would always
        // answer the file's owner for it, so such an object could never be reached.
        std::shared_ptr<Responder> make(const XMLElementModel& element)
        {
            if (element.name() != "object")
                fail(fileName, "unexpected element <" + element.name() + "> where an object belongs");
            Coder coder(element, fileName, resourceFolder);
            auto id = coder.objectId();
            if (id.empty() || id == "owner")
                coder.fail(id.empty() ? "object without an id" : "the id 'owner' is reserved for the file's owner");
            if (objects.contains(id))
                coder.fail("id used twice");
            auto className = coder.className();
            if (className.empty())
                coder.fail("object without a class");
            std::shared_ptr<Responder> object;
            // Errors that already carry the InterfaceFile domain are rethrown as they are. Any
            // other decoder error is passed to coder.fail with its description, so the report is
            // tied to this element.
            try {
                object = registry.decodeObject(className, coder);
            } catch (const Error& error) {
                if (error.domain() == "InterfaceFile")
                    throw;
                coder.fail(error.localizedDescription());
            }
            if (!object)
                coder.fail("class '" + className + "' made nothing");
            // The object is registered before its subviews are made, so a subview that reuses its
            // parent's id fails as "id used twice".
            objects.emplace(id, object);
            auto view = std::dynamic_pointer_cast<View>(object);
            if (view)
                madeViews.push_back(view);
            // Children that carry a "key" attribute are properties the decoder has already read.
            // Every other child must be a subviews element, and only a view may have one.
            for (auto& child : element.children()) {
                if (child.attributeValue("key"))
                    continue;
                if (child.name() != "subviews")
                    coder.fail("unexpected element <" + child.name() + ">");
                if (!view)
                    coder.fail("subviews in an object that is not a view");
                for (auto& subElement : child.children()) {
                    // The subview is made through the same checks. If it turns out not to be a
                    // view, the message quotes its id attribute, or nothing when it has none.
                    auto sub = std::dynamic_pointer_cast<View>(make(subElement));
                    if (!sub)
                        fail(fileName,
                            "object '" + subElement.attributeValue("id").value_or("") + "' in subviews is not a view");
                    view->addSubview(sub);
                }
            }
            // Runs after the subviews are made. Any property the class's decoder never read, such
            // as a misspelled key, fails and names the first such key.
            auto unread = coder.unreadKeys();
            if (!unread.empty())
                coder.fail("property '" + unread.front() + "' is not one of class '" + className + "'");
            return object;
        }

        // Turns one constraint element into an active LayoutConstraint. With first="a",
        // firstAttribute="top" and second="b" but no secondAttribute, the constraint is a.top =
        // b.top. With no second view, only width or height may stand alone, as a constant size;
        // firstAttribute="left" without a second view fails.
        void constrain(const XMLElementModel& element)
        {
            if (element.name() != "constraint")
                fail(fileName, "unexpected element <" + element.name() + "> in constraints");
            auto id = element.attributeValue("id").value_or("");
            std::string what = "constraint" + (id.empty() ? std::string() : " '" + id + "'");
            // A missing attribute and an empty one are treated alike: both fail.
            auto required = [&](const char* name) {
                auto value = element.attributeValue(name);
                if (!value || value->empty())
                    fail(fileName, what + " without " + name);
                return *value;
            };
            auto viewFor = [&](const std::string& objectId) {
                auto view = std::dynamic_pointer_cast<View>(lookupResponder(objectId, what));
                if (!view)
                    fail(fileName, what + ": '" + objectId + "' is not a view");
                return view;
            };
            auto attribute = [&](const std::string& name) {
                auto found = attributeNamed(name);
                if (!found)
                    fail(fileName, what + ": unknown attribute '" + name + "'");
                return *found;
            };
            // An absent attribute gives the fallback. A present one must parse as exactly one
            // number through Coder::parseNumbers, so "abc" fails instead of falling back.
            auto number = [&](const char* name, double fallback) {
                auto text = element.attributeValue(name);
                if (!text)
                    return fallback;
                auto value = Coder::parseNumbers(*text, 1);
                if (!value)
                    fail(fileName, what + ": " + name + " \"" + *text + "\" is not a number");
                return value->front();
            };
            auto first = viewFor(required("first"));
            auto firstAttribute = attribute(required("firstAttribute"));
            std::shared_ptr<View> second;
            LayoutAttribute secondAttribute = LayoutAttribute::notAnAttribute;
            if (auto secondId = element.attributeValue("second")) {
                second = viewFor(*secondId);
                secondAttribute
                    = attribute(element.attributeValue("secondAttribute").value_or(required("firstAttribute")));
            } else if (firstAttribute != LayoutAttribute::width && firstAttribute != LayoutAttribute::height) {
                fail(fileName, what + ": only a width or height may stand without a second view");
            }
            auto relationText = element.attributeValue("relation").value_or("equal");
            LayoutRelation relation = LayoutRelation::equal;
            if (relationText == "lessThanOrEqual")
                relation = LayoutRelation::lessThanOrEqual;
            else if (relationText == "greaterThanOrEqual")
                relation = LayoutRelation::greaterThanOrEqual;
            else if (relationText != "equal")
                fail(fileName, what + ": unknown relation '" + relationText + "'");
            // Defaults to the required priority. 750 is accepted, while 0 or 1001 fails.
            double priority = number("priority", LayoutPriorities::required);
            if (priority < 1 || priority > 1000)
                fail(fileName, what + ": priority must lie from 1 to 1000");
            auto constraint = LayoutConstraint::make(first, firstAttribute, relation, second, secondAttribute,
                number("multiplier", 1), number("constant", 0));
            constraint->setPriority(LayoutPriority(priority));
            constraint->setIdentifier(id);
            // Views without a common ancestor fail here, before the views' flags change and before
            // the constraint is activated.
            if (second && !first->ancestorSharedWith(second.get()))
                fail(fileName, what + ": its views are in separate trees");
            // Views placed by constraints stop translating their autoresizing mask; top-level
            // views keep theirs, as their container decides.
            for (auto& view : { first, second })
                if (view && view->superview())
                    view->setTranslatesAutoresizingMaskIntoConstraints(false);
            // Activated only after its views inside a superview have stopped translating their
            // autoresizing masks.
            constraint->setActive(true);
            // A named constraint joins the object ids, so it can be an outlet's destination.
            // Because every object is made before any constraint, a clash with an object id is
            // always caught here, and so is a clash between two constraints.
            if (!id.empty()) {
                if (objects.contains(id) || id == "owner")
                    fail(fileName, what + ": id used twice");
                objects.emplace(id, constraint);
            }
        }

        // Wires one outlet or one action element; any other element fails. An outlet's source
        // defaults to the owner, and a null owner then fails as missing. A ViewController's "view"
        // property is set through setView and must name a view. Any other property goes to
        // setOutlet, whose false answer (no such outlet, or a value it does not take) fails and
        // names the class, the property and the destination.
        void connect(const XMLElementModel& element)
        {
            auto kind = element.name();
            if (kind == "outlet") {
                auto property = element.attributeValue("property").value_or("");
                auto destinationId = element.attributeValue("destination").value_or("");
                auto sourceId = element.attributeValue("source").value_or("owner");
                if (property.empty() || destinationId.empty())
                    fail(fileName, "outlet without property or destination");
                std::string what = "outlet '" + property + "'";
                auto source = lookupResponder(sourceId, what);
                auto destination = lookup(destinationId, what);
                if (!source)
                    fail(fileName, what + ": the file's owner is missing");
                // A controller's view is its own outlet of the platform.
                if (auto controller = std::dynamic_pointer_cast<ViewController>(source);
                    controller && property == "view") {
                    auto* responder = std::get_if<std::shared_ptr<Responder>>(&destination);
                    auto view = responder ? std::dynamic_pointer_cast<View>(*responder) : nullptr;
                    if (!view)
                        fail(fileName, what + ": '" + destinationId + "' is not a view");
                    controller->setView(view);
                    return;
                }
                if (!source->setOutlet(property, destination))
                    fail(fileName,
                        "class '" + source->className() + "' has no outlet named '" + property + "' that takes '"
                            + destinationId + "'");
                return;
            }
            // The source must be a Control. Without a target attribute the control's target is set
            // to nullptr along with the selector. A named target must answer respondsToAction for
            // the selector; a null owner named as target fails, with "?" in place of its class.
            if (kind == "action") {
                auto selector = element.attributeValue("selector").value_or("");
                auto sourceId = element.attributeValue("source").value_or("");
                if (selector.empty() || sourceId.empty())
                    fail(fileName, "action without source or selector");
                std::string what = "action '" + selector + "'";
                auto control = std::dynamic_pointer_cast<Control>(lookupResponder(sourceId, what));
                if (!control)
                    fail(fileName, what + ": '" + sourceId + "' is not a control");
                std::shared_ptr<Responder> target;
                if (auto targetId = element.attributeValue("target")) {
                    target = lookupResponder(*targetId, what);
                    if (!target || !target->respondsToAction(selector))
                        fail(fileName,
                            "class '" + (target ? target->className() : std::string("?")) + "' has no action named '"
                                + selector + "'");
                }
                control->setTarget(target);
                control->setAction(selector);
                return;
            }
            fail(fileName, "unexpected element <" + kind + "> in connections");
        }
    };

} // namespace

InterfaceFile::InterfaceFile(XMLDocumentModel document, std::string fileName, std::filesystem::path resourceFolder)
    : m_document(std::move(document))
    , m_fileName(std::move(fileName))
    , m_resourceFolder(std::move(resourceFolder))
{
}

// The size comes from the error_code overload of file_size, so a missing file becomes an
// InterfaceFile error instead of a filesystem exception. The size is checked before any reading.
// The file's own folder becomes the resource folder for its objects.
InterfaceFile InterfaceFile::load(const std::filesystem::path& path)
{
    auto fileName = path.filename().string();
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        fail(fileName, "cannot be read (" + error.message() + ")");
    if (size > maximumSize)
        fail(fileName, "is larger than " + std::to_string(maximumSize) + " bytes");
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    // Reaching end-of-file is the normal finish of the read. Only a stream that broke in some
    // other way fails.
    if (!stream.good() && !stream.eof())
        fail(fileName, "cannot be read");
    return parse(text.str(), fileName, path.parent_path());
}

// The size check is repeated here because text can arrive without coming from load. Sections may
// come in any order and may repeat, because instantiate scans each kind separately.
InterfaceFile InterfaceFile::parse(std::string_view text, std::string fileName, std::filesystem::path resourceFolder)
{
    if (text.size() > maximumSize)
        fail(fileName, "is larger than " + std::to_string(maximumSize) + " bytes");
    std::optional<XMLDocumentModel> document;
    try {
        // Parse errors are rewrapped so they carry the InterfaceFile domain and the file name.
        document = XMLDocumentModel::parse(text);
    } catch (const Error& error) {
        fail(fileName, "is not well-formed XML: " + error.localizedDescription());
    }
    auto root = document->rootElement();
    // Every InterfaceFile is built here after this check, so instantiate can rely on a root
    // element that exists and is named interface.
    if (!root || root->name() != "interface")
        fail(fileName, "the root element is not <interface>");
    for (auto& section : root->children())
        if (section.name() != "objects" && section.name() != "connections" && section.name() != "constraints")
            fail(fileName, "unexpected element <" + section.name() + "> in <interface>");
    return InterfaceFile(std::move(*document), std::move(fileName), std::move(resourceFolder));
}

std::vector<std::shared_ptr<Responder>> InterfaceFile::instantiate(const std::shared_ptr<Responder>& owner) const
{
    return instantiate(owner, ClassRegistry::shared());
}

// The owner-class check runs only when both the attribute and an owner are present, so a null
// owner skips it. Objects from every objects section exist before any constraint or connection is
// handled, so those can refer to objects from any section, wherever it appears. Only top-level
// objects come back, in document order; subviews are reached through them.
std::vector<std::shared_ptr<Responder>> InterfaceFile::instantiate(
    const std::shared_ptr<Responder>& owner, const ClassRegistry& registry) const
{
    auto root = *m_document.rootElement();
    if (auto ownerClass = root.attributeValue("owner"); ownerClass && owner && owner->className() != *ownerClass)
        fail(
            m_fileName, "the file's owner is a '" + owner->className() + "', the file expects a '" + *ownerClass + "'");
    // topLevelViews stays empty; the top-level objects are collected in topLevel.
    Instantiation run { m_fileName, m_resourceFolder, registry, owner, {}, {}, {} };
    std::vector<std::shared_ptr<Responder>> topLevel;
    for (auto& section : root.children())
        if (section.name() == "objects")
            for (auto& element : section.children())
                topLevel.push_back(run.make(element));
    for (auto& section : root.children())
        if (section.name() == "constraints")
            for (auto& element : section.children())
                run.constrain(element);
    for (auto& section : root.children())
        if (section.name() == "connections")
            for (auto& element : section.children())
                run.connect(element);
    // Every connection is in place before any object wakes.
    for (auto& view : run.madeViews)
        view->awakeFromNib();
    if (auto ownerView = std::dynamic_pointer_cast<View>(owner))
        ownerView->awakeFromNib();
    return topLevel;
}

std::optional<std::filesystem::path> InterfaceFile::pathInBundle(const Bundle& bundle, const std::string& name)
{
    // The name is given without the extension, for example "Main", and the extension is appended
    // here.
    return bundle.pathForResource(name + extension);
}

// Returns false only when the controller names no interface file. Every other failure ends the
// program: a file missing from the controller's bundle (or the main bundle), a file that fails to
// load or instantiate, or a view that is still not loaded afterwards. shared_from_this requires
// the controller to be held by a shared_ptr already.
bool InterfaceFile::loadViewController(ViewController& controller)
{
    const auto& name = controller.nibName();
    if (name.empty())
        return false;
    auto bundle = controller.nibBundle() ? controller.nibBundle() : Bundle::main();
    auto path = bundle ? pathInBundle(*bundle, name) : std::nullopt;
    if (!path)
        stopProgram("unable to find interface file named " + name + extension + " in bundle "
            + (bundle ? bundle->bundlePath().string() : std::string("(none)")) + " for " + controller.className());
    auto owner = std::static_pointer_cast<Responder>(controller.shared_from_this());
    try {
        load(*path).instantiate(owner);
    } catch (const Error& error) {
        // A broken interface file ships with the program: nothing sensible can run without it.
        stopProgram(error.localizedDescription());
    }
    // The "view" outlet in connect is what loads the view, so a file without that outlet ends up
    // here.
    if (!controller.isViewLoaded())
        stopProgram(name + extension + ": the view outlet of " + controller.className() + " is not connected");
    return true;
}

// Calls ClassRegistry::shared, discarding its result, then builds a Bundle over the folder that
// ResourceBundle::require finds for the module under the code resource root.
std::shared_ptr<Bundle> InterfaceFile::moduleBundle(
    const std::string& module, const std::filesystem::path& codeResourceRoot)
{
    ClassRegistry::shared();
    auto folder = ResourceBundle::require(module, codeResourceRoot);
    return Bundle::make(folder, {});
}

} // namespace platform
