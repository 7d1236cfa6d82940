#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace MUVUtils {

// A keyed cache that any thread may use. Entries stay until replaced or removed; Linux gives no
// memory-pressure signal to evict on, so none is evicted behind the caller's back.
template <typename Key, typename Value> class Cache {
public:
    // A key as the store holds it: equal and equally hashed exactly when the keys are equal.
    class WrappedKey {
    public:
        explicit WrappedKey(Key key)
            : m_key(std::move(key))
        {
        }
        const Key& key() const { return m_key; }
        std::size_t hash() const { return std::hash<Key>()(m_key); }
        // False for nothing; another wrapped key only when its key is equal.
        bool isEqual(const WrappedKey* other) const { return other && other->m_key == m_key; }
        bool operator==(const WrappedKey& other) const { return isEqual(&other); }

        struct Hasher {
            std::size_t operator()(const WrappedKey& key) const { return key.hash(); }
        };

    private:
        Key m_key;
    };

    // What the store keeps under a key.
    class Entry {
    public:
        explicit Entry(Value value)
            : m_value(std::move(value))
        {
        }
        const Value& value() const { return m_value; }

    private:
        Value m_value;
    };

    Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    std::optional<Value> value(const Key& key) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_store.find(WrappedKey(key));
        if (found == m_store.end())
            return std::nullopt;
        return found->second->value();
    }

    void updateValue(Value value, const Key& key)
    {
        auto entry = std::make_shared<Entry>(std::move(value));
        std::lock_guard lock(m_mutex);
        m_store.insert_or_assign(WrappedKey(key), std::move(entry));
    }
    void insert(Value value, const Key& key) { updateValue(std::move(value), key); }

    void removeValue(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        m_store.erase(WrappedKey(key));
    }

    void removeAll()
    {
        std::lock_guard lock(m_mutex);
        m_store.clear();
    }

    // The subscript: reading is `value`, writing a value `updateValue`, writing nothing `removeValue`.
    std::optional<Value> operator[](const Key& key) const { return value(key); }
    void set(const Key& key, std::optional<Value> value)
    {
        if (value)
            updateValue(std::move(*value), key);
        else
            removeValue(key);
    }

private:
    mutable std::mutex m_mutex;
    // Entries are shared so that a reader's copy never dangles while a writer replaces it.
    std::unordered_map<WrappedKey, std::shared_ptr<Entry>, typename WrappedKey::Hasher> m_store;
};

} // namespace MUVUtils
