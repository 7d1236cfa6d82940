/*
 * Builds a tree of EncodingNode objects as types encode themselves, then converts it to a Value.
 * Each Encoder and container holds a shared pointer to one node, the coding path to it and the
 * shared userInfo. Keyed and unkeyed containers make a fresh child node for each key or element
 * and hand back an Encoder for it; the first container or value written at that child fixes its
 * kind. finish walks the completed tree with an explicit stack and fills the Value top-down.
 */
#include "Platform/Foundation/Encoder.hpp"

namespace platform {

namespace detail {

    // The tree under construction. Containers hold nodes by shared pointer, so a nested container
    // stays valid however its siblings grow; `Encoder::finish` turns the tree into a Value.
    struct EncodingNode {
        // empty until a container is claimed or a value written; value holds a leaf, keyed and
        // unkeyed hold children.
        enum class Kind { empty, value, keyed, unkeyed };
        Kind kind = Kind::empty;
        Value value;
        std::map<std::string, std::shared_ptr<EncodingNode>> keyed;
        std::vector<std::shared_ptr<EncodingNode>> unkeyed;
    };

    // Called by the header's encodeValue when an unsigned 64-bit value exceeds INT64_MAX.
    void throwUnsignedOverflow(const CodingPath& path)
    {
        throw EncodingError(path, "Unsigned value is too large to encode as a signed 64-bit integer.");
    }

} // namespace detail

using detail::EncodingNode;

namespace {

    // Used when an Encoder has no userInfo; built once, on first use.
    const ValueDictionary& noUserInfo()
    {
        static const ValueDictionary empty;
        return empty;
    }

    // Claiming the same kind again succeeds, which is how a second container() call shares
    // storage; a node already holding a value or the other container kind throws, e.g.
    // unkeyedContainer after container.
    void claim(EncodingNode& node, EncodingNode::Kind kind, const CodingPath& path)
    {
        if (node.kind == kind || node.kind == EncodingNode::Kind::empty) {
            node.kind = kind;
            return;
        }
        throw EncodingError(path, "A different container was already requested at this position.");
    }

    // The path is taken by value, so the caller's path stays unchanged.
    CodingPath pathAppending(CodingPath path, CodingKey key)
    {
        path.push_back(std::move(key));
        return path;
    }

} // namespace

Encoder::Encoder(std::shared_ptr<EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo)
    : m_node(std::move(node))
    , m_codingPath(std::move(path))
    , m_userInfo(std::move(userInfo))
{
}

Encoder Encoder::root(std::shared_ptr<EncodingNode> node, ValueDictionary userInfo)
{
    return Encoder(std::move(node), {}, std::make_shared<const ValueDictionary>(std::move(userInfo)));
}

std::shared_ptr<EncodingNode> Encoder::makeNode()
{
    return std::make_shared<EncodingNode>();
}

const ValueDictionary& Encoder::userInfo() const
{
    return m_userInfo ? *m_userInfo : noUserInfo();
}

KeyedEncodingContainer Encoder::container()
{
    claim(*m_node, EncodingNode::Kind::keyed, m_codingPath);
    return KeyedEncodingContainer(m_node, m_codingPath, m_userInfo);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer()
{
    claim(*m_node, EncodingNode::Kind::unkeyed, m_codingPath);
    return UnkeyedEncodingContainer(m_node, m_codingPath, m_userInfo);
}

SingleValueEncodingContainer Encoder::singleValueContainer()
{
    // No claim here: the node's kind is checked only when encodeValue writes.
    return SingleValueEncodingContainer(m_node, m_codingPath, m_userInfo);
}

Value Encoder::finish(const EncodingNode& root)
{
    // Iterative, so deep trees cannot exhaust the stack: each frame fills one container.
    struct Frame {
        const EncodingNode* node;
        Value* target;
    };
    Value result;
    std::vector<Frame> stack { { &root, &result } };
    while (!stack.empty()) {
        // Copied out before pop_back; each target points into result, which outlives the loop.
        auto [node, target] = stack.back();
        stack.pop_back();
        switch (node->kind) {
        // A node nothing was written to becomes an empty dictionary.
        case EncodingNode::Kind::empty:
            *target = ValueDictionary {};
            break;
        case EncodingNode::Kind::value:
            *target = node->value;
            break;
        case EncodingNode::Kind::keyed: {
            *target = ValueDictionary {};
            auto& dictionary = *target->dictionaryValue();
            // Every member first: a dictionary's members move as members are added.
            for (const auto& [key, child] : node->keyed)
                dictionary.emplace(key);
            // Children are pushed in key order and popped in reverse, which changes only the order
            // of filling, not the result.
            for (const auto& [key, child] : node->keyed)
                stack.push_back({ child.get(), &dictionary.find(key)->second });
            break;
        }
        case EncodingNode::Kind::unkeyed: {
            *target = ValueArray(node->unkeyed.size());
            auto& array = *target->arrayValue();
            for (std::size_t i = 0; i < node->unkeyed.size(); ++i)
                stack.push_back({ node->unkeyed[i].get(), &array[i] });
            break;
        }
        }
    }
    return result;
}

SingleValueEncodingContainer::SingleValueEncodingContainer(
    std::shared_ptr<EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo)
    : m_node(std::move(node))
    , m_codingPath(std::move(path))
    , m_userInfo(std::move(userInfo))
{
}

void SingleValueEncodingContainer::encodeValue(Value value)
{
    // A later value replaces an earlier one at the same node, but a value cannot replace a
    // container.
    if (m_node->kind == EncodingNode::Kind::keyed || m_node->kind == EncodingNode::Kind::unkeyed)
        throw EncodingError(m_codingPath, "A container was already requested at this position.");
    m_node->kind = EncodingNode::Kind::value;
    m_node->value = std::move(value);
}

KeyedEncodingContainer::KeyedEncodingContainer(
    std::shared_ptr<EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo)
    : m_node(std::move(node))
    , m_codingPath(std::move(path))
    , m_userInfo(std::move(userInfo))
{
}

Encoder KeyedEncodingContainer::encoderForKey(const std::string& key)
{
    auto child = std::make_shared<EncodingNode>();
    // Assignment replaces any child already under this key, so encoding a key twice keeps only the
    // later subtree.
    m_node->keyed[key] = child;
    return Encoder(child, pathAppending(m_codingPath, CodingKey::key(key)), m_userInfo);
}

void KeyedEncodingContainer::encodeNil(const std::string& key)
{
    // Writes a default Value under the key through the child's single-value container.
    encoderForKey(key).singleValueContainer().encodeNil();
}

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(const std::string& key)
{
    return encoderForKey(key).container();
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(const std::string& key)
{
    return encoderForKey(key).unkeyedContainer();
}

// The child under `key` is handed back unclaimed; whatever is written to it becomes that key's
// value.
Encoder KeyedEncodingContainer::superEncoder(const std::string& key)
{
    return encoderForKey(key);
}

UnkeyedEncodingContainer::UnkeyedEncodingContainer(
    std::shared_ptr<EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo)
    : m_node(std::move(node))
    , m_codingPath(std::move(path))
    , m_userInfo(std::move(userInfo))
{
}

int UnkeyedEncodingContainer::count() const
{
    // Counts the children added so far, including ones not yet written to.
    return static_cast<int>(m_node->unkeyed.size());
}

Encoder UnkeyedEncodingContainer::encoderForNext()
{
    auto child = std::make_shared<EncodingNode>();
    m_node->unkeyed.push_back(child);
    // count() is read after push_back, so the first element gets index 0.
    return Encoder(child, pathAppending(m_codingPath, CodingKey::index(count() - 1)), m_userInfo);
}

void UnkeyedEncodingContainer::encodeNil()
{
    encoderForNext().singleValueContainer().encodeNil();
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer()
{
    return encoderForNext().container();
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer()
{
    return encoderForNext().unkeyedContainer();
}

Encoder UnkeyedEncodingContainer::superEncoder()
{
    return encoderForNext();
}

KeyedEncodingContainer encodeEnumCase(Encoder& encoder, const std::string& caseName)
{
    // Claims the encoder's node as keyed and adds a child under caseName; if nothing is written to
    // the child, finish gives { caseName: {} }.
    return encoder.container().nestedContainer(caseName);
}

} // namespace platform
