/*
 * Keeps the set as a vector of sorted, disjoint, non-touching half-open (first, end) ranges. Every
 * change rebuilds that vector so the rule holds, and the queries walk it or binary-search it.
 * Insertions merge neighbours, removals split ranges, and shiftIndexes combines removeRange with
 * fresh insertRange calls into a new set. Iteration and description walk the ranges in ascending
 * order.
 */
#include "Platform/Foundation/IndexSet.hpp"

#include <algorithm>
#include <sstream>

namespace platform {

IndexSet::IndexSet(std::initializer_list<int> indexes)
{
    for (int index : indexes)
        insert(index);
}

IndexSet IndexSet::single(int index)
{
    IndexSet set;
    set.insert(index);
    return set;
}

IndexSet IndexSet::range(int first, int count)
{
    IndexSet set;
    set.insertRange(first, count);
    return set;
}

int IndexSet::count() const
{
    int total = 0;
    for (auto& [first, end] : m_ranges)
        total += end - first;
    return total;
}

bool IndexSet::contains(int index) const
{
    // Finds the first range starting after index; only the range before it can hold index. For
    // {[2,5),[8,9)} and 4 it lands on [8,9) and checks 4 < 5.
    auto it = std::upper_bound(
        m_ranges.begin(), m_ranges.end(), index, [](int value, const auto& range) { return value < range.first; });
    return it != m_ranges.begin() && index < std::prev(it)->second;
}

int IndexSet::indexGreaterThan(int index) const
{
    for (auto& [first, end] : m_ranges) {
        // Ranges ascend, so the first range lying past index + 1 gives its start, and one holding
        // index + 1 gives index + 1 itself: for {[2,5)}, 0 gives 2 and 3 gives 4.
        if (index + 1 < first)
            return first;
        if (index + 1 < end)
            return index + 1;
    }
    return -1;
}

int IndexSet::indexLessThan(int index) const
{
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it) {
        // Walks from the top: a range wholly below index - 1 yields its last member.
        if (index - 1 >= it->second)
            return it->second - 1;
        if (index - 1 >= it->first)
            return index - 1;
    }
    return -1;
}

int IndexSet::countInRange(int first, int count) const
{
    int total = 0;
    for (auto& [start, end] : m_ranges)
        total += std::max(0, std::min(end, first + count) - std::max(start, first));
    return total;
}

void IndexSet::insertRange(int first, int count)
{
    // Empty counts and negative starts are ignored, so no index below zero enters the set.
    if (count <= 0 || first < 0)
        return;
    int end = first + count;
    std::vector<std::pair<int, int>> result;
    result.reserve(m_ranges.size() + 1);
    bool placed = false;
    for (auto& range : m_ranges) {
        // Strictly before: a range ending exactly at first touches it and is merged instead, so
        // [0,2) plus 2 gives [0,3).
        if (range.second < first) {
            result.push_back(range);
        } else if (range.first > end) {
            if (!placed) {
                result.emplace_back(first, end);
                placed = true;
            }
            result.push_back(range);
        } else {
            // Overlapping or touching: merge into the new range.
            first = std::min(first, range.first);
            end = std::max(end, range.second);
        }
    }
    if (!placed)
        result.emplace_back(first, end);
    m_ranges = std::move(result);
}

void IndexSet::insert(const IndexSet& other)
{
    for (auto& [first, end] : other.m_ranges)
        insertRange(first, end - first);
}

void IndexSet::removeRange(int first, int count)
{
    if (count <= 0)
        return;
    const int end = first + count;
    std::vector<std::pair<int, int>> result;
    for (auto& range : m_ranges) {
        // Ranges clear of the window are kept; an overlapping one keeps only its parts outside it,
        // so removing 3 ..< 5 from [0,10) leaves [0,3) and [5,10).
        if (range.second <= first || range.first >= end) {
            result.push_back(range);
            continue;
        }
        if (range.first < first)
            result.emplace_back(range.first, first);
        if (range.second > end)
            result.emplace_back(end, range.second);
    }
    m_ranges = std::move(result);
}

void IndexSet::shiftIndexes(int index, int delta)
{
    // A negative shift first drops the indexes it moves over.
    if (delta < 0)
        removeRange(index + delta, -delta);
    IndexSet result;
    for (auto& [first, end] : m_ranges) {
        // Ranges below index stay; one straddling it is split and only its upper part moves.
        // Rebuilding through insertRange merges pieces that come to touch and drops any piece that
        // would start below zero.
        if (end <= index) {
            result.insertRange(first, end - first);
        } else {
            if (first < index)
                result.insertRange(first, index - first);
            const int start = std::max(first, index);
            result.insertRange(start + delta, end - start);
        }
    }
    *this = std::move(result);
}

void IndexSet::forEach(const std::function<void(int)>& body) const
{
    for (auto& [first, end] : m_ranges)
        for (int i = first; i < end; ++i)
            body(i);
}

void IndexSet::forEachReverse(const std::function<void(int)>& body) const
{
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it)
        for (int i = it->second - 1; i >= it->first; --i)
            body(i);
}

std::vector<int> IndexSet::indexes() const
{
    std::vector<int> result;
    forEach([&](int i) { result.push_back(i); });
    return result;
}

std::string IndexSet::description() const
{
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (auto& [start, end] : m_ranges) {
        out << (first ? "" : ", ") << start;
        if (end - start > 1)
            out << "-" << end - 1;
        first = false;
    }
    out << "]";
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const IndexSet& set)
{
    return out << set.description();
}

} // namespace platform
