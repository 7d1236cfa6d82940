/*
 * Keeps, per thread, filled tile images keyed by path, tile transform, colour, opacity, render
 * hints and fill rule, evicting the least recently used once their bytes pass a budget. Entries
 * live in a list ordered most recent first, and a multimap from hash to list iterator finds them;
 * `find` moves a hit to the front, and `insert` evicts from the back before adding at the front.
 */
#include "Platform/Qt/Graphics/FillTileCache.hpp"

#include <cstring>
#include <functional>

namespace platform::qt {

namespace {

    bool samePath(const PathData& a, const PathData& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind != b[i].kind)
                return false;
            for (std::size_t p = 0; p < 3; ++p)
                if (a[i].points[p].x != b[i].points[p].x || a[i].points[p].y != b[i].points[p].y)
                    return false;
        }
        return true;
    }

    void mix(std::size_t& seed, double value)
    {
        std::uint64_t bits = 0;
        value = value == 0 ? 0 : value; // -0 and 0 give the same pixels
        std::memcpy(&bits, &value, sizeof bits);
        // The usual hash-combine step: each value's bits, the golden-ratio constant and shifted
        // seed bits fold into the seed.
        seed ^= std::hash<std::uint64_t> {}(bits) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }

} // namespace

bool FillTileKey::operator==(const FillTileKey& other) const
{
    const Transform& a = toTile;
    const Transform& b = other.toTile;
    return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22 && a.dx == b.dx && a.dy == b.dy
        && color.red == other.color.red && color.green == other.color.green && color.blue == other.color.blue
        && color.alpha == other.color.alpha && opacity == other.opacity && hints == other.hints
        && evenOdd == other.evenOdd && samePath(path, other.path);
}

std::size_t FillTileKey::hash() const
{
    std::size_t seed = path.size() * 2 + (evenOdd ? 1 : 0);
    for (const PathElement& e : path) {
        mix(seed, static_cast<double>(e.kind));
        // Only the points an element uses are hashed, while equality compares all three, so equal
        // keys still hash alike.
        const std::size_t points = e.kind == PathElementKind::curveTo ? 3
            : e.kind == PathElementKind::closePath                    ? 0
                                                                      : 1;
        for (std::size_t p = 0; p < points; ++p) {
            mix(seed, e.points[p].x);
            mix(seed, e.points[p].y);
        }
    }
    for (double v : { toTile.m11, toTile.m12, toTile.m21, toTile.m22, toTile.dx, toTile.dy, color.red, color.green,
             color.blue, color.alpha, opacity })
        mix(seed, v);
    mix(seed, static_cast<double>(hints.toInt()));
    return seed;
}

FillTileCache& FillTileCache::forThisThread()
{
    // One cache per thread, so its methods take no lock.
    thread_local FillTileCache cache;
    return cache;
}

const QImage* FillTileCache::find(const FillTileKey& key, std::size_t hash)
{
    // Different keys can share a hash, so each candidate's full key is compared.
    auto [begin, end] = m_byHash.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        if (it->second->key == key) {
            // Splicing keeps the iterators stored in `m_byHash` valid while marking the entry most
            // recent.
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return &it->second->tile;
        }
    }
    return nullptr;
}

const QImage& FillTileCache::insert(FillTileKey key, std::size_t hash, QImage tile)
{
    const std::size_t bytes = static_cast<std::size_t>(tile.sizeInBytes());
    // A tile larger than the whole budget empties the cache and is still inserted.
    while (!m_entries.empty() && m_bytes + bytes > budgetBytes) {
        Entry& last = m_entries.back();
        auto [begin, end] = m_byHash.equal_range(last.hash);
        for (auto it = begin; it != end; ++it) {
            // Among entries sharing the hash, only the one pointing at the list's last element is
            // removed.
            if (it->second == std::prev(m_entries.end())) {
                m_byHash.erase(it);
                break;
            }
        }
        m_bytes -= static_cast<std::size_t>(last.tile.sizeInBytes());
        m_entries.pop_back();
    }
    m_entries.push_front(Entry { std::move(key), hash, std::move(tile) });
    m_byHash.emplace(hash, m_entries.begin());
    m_bytes += bytes;
    return m_entries.front().tile;
}

void FillTileCache::clear()
{
    m_byHash.clear();
    m_entries.clear();
    m_bytes = 0;
}

} // namespace platform::qt
