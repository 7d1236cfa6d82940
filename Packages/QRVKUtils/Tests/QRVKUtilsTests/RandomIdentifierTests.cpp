#include "QRVKUtils/Definitions/RandomIdentifier.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace QRVKUtils;

TEST(RandomIdentifier, TenCharactersFromTheAlphabetAndNoRepeats)
{
    const std::string alphabet = RandomIdentifier::alphabet;
    ASSERT_EQ(alphabet.size(), 32u);
    std::set<std::string> seen;
    std::map<char, int> counts;
    for (int i = 0; i < 10000; ++i) {
        auto id = RandomIdentifier::uniqueId();
        ASSERT_EQ(id.size(), 10u) << id;
        for (char c : id) {
            ASSERT_NE(alphabet.find(c), std::string::npos) << id;
            ++counts[c];
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000u);
    // 100,000 draws over 32 characters: each near 3125; a generator using only part of the
    // alphabet, or favouring some of it, is far outside these bounds.
    ASSERT_EQ(counts.size(), 32u);
    for (auto [character, count] : counts) {
        EXPECT_GT(count, 2600) << character;
        EXPECT_LT(count, 3700) << character;
    }
}
