#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A sorted set of non-negative indexes kept as ranges, so that selecting every row of a large table
// costs one range.
class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<int> indexes);
    static IndexSet single(int index);
    // The indexes first ..< first + count.
    static IndexSet range(int first, int count);

    bool isEmpty() const { return m_ranges.empty(); }
    int count() const;
    bool contains(int index) const;
    // The first and last index; -1 when empty.
    int firstIndex() const { return isEmpty() ? -1 : m_ranges.front().first; }
    int lastIndex() const { return isEmpty() ? -1 : m_ranges.back().second - 1; }
    // The smallest index greater (less) than `index`; -1 when none.
    int indexGreaterThan(int index) const;
    int indexLessThan(int index) const;
    // How many indexes lie in first ..< first + count.
    int countInRange(int first, int count) const;

    void insert(int index) { insertRange(index, 1); }
    void insertRange(int first, int count);
    void insert(const IndexSet& other);
    void remove(int index) { removeRange(index, 1); }
    void removeRange(int first, int count);
    void removeAll() { m_ranges.clear(); }
    // Moves every index at or above `index` by `delta`; a negative delta first drops the indexes in
    // index + delta ..< index.
    void shiftIndexes(int index, int delta);

    void forEach(const std::function<void(int)>& body) const;
    void forEachReverse(const std::function<void(int)>& body) const;
    std::vector<int> indexes() const;
    // The ranges as (first, end) pairs, end excluded.
    const std::vector<std::pair<int, int>>& ranges() const { return m_ranges; }

    bool operator==(const IndexSet&) const = default;
    std::string description() const;

private:
    std::vector<std::pair<int, int>> m_ranges;
};

std::ostream& operator<<(std::ostream& out, const IndexSet& set);

} // namespace platform
