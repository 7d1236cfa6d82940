/*
 * Tests the generic Cache and ImageCache. It covers lookup by equal keys that are distinct
 * objects, replacement, removal and clearing, and WrappedKey equality and hash. It also checks
 * that copies of ImageCache share one dictionary, and runs both caches with six threads reading
 * and writing at once.
 */
#include "MUVUtils/Utilities/Cache.hpp"
#include "MUVUtils/Utilities/ImageCache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace MUVUtils;

TEST(Cache, EqualKeysFindOneEntryAndNothingRemoves)
{
    Cache<std::string, int> cache;
    std::string first = "key";
    // A separate string with the same characters, so lookups depend on equality, not identity.
    std::string second(first.begin(), first.end());
    cache.insert(1, first);
    EXPECT_EQ(cache[second], 1);
    cache.updateValue(2, second);
    EXPECT_EQ(cache.value(first), 2);

    // Setting nothing under a key removes its entry.
    cache.set(first, std::nullopt);
    EXPECT_FALSE(cache[first]);

    cache.insert(3, "a");
    cache.insert(4, "b");
    cache.removeValue("a");
    EXPECT_FALSE(cache["a"]);
    EXPECT_EQ(cache["b"], 4);
    cache.removeAll();
    EXPECT_FALSE(cache["b"]);

    Cache<std::string, int>::WrappedKey wrapped("k");
    Cache<std::string, int>::WrappedKey same("k");
    EXPECT_TRUE(wrapped.isEqual(&same));
    // Comparing with a null pointer gives false.
    EXPECT_FALSE(wrapped.isEqual(nullptr));
    EXPECT_EQ(wrapped.hash(), same.hash());
}

TEST(ImageCache, KeepsTheLatestImageUnderANameAndCopiesShareIt)
{
    ImageCache cache;
    EXPECT_FALSE(cache.get("missing"));
    auto first = std::make_shared<platform::Image>(platform::Size { 1, 1 });
    auto second = std::make_shared<platform::Image>(platform::Size { 2, 2 });
    cache.set("icon", first);
    // The copy shares the dictionary, so the write through it is seen by the original.
    ImageCache copy = cache;
    copy.set("icon", second);
    EXPECT_EQ(cache.get("icon"), second);
}

// Run under the sanitizers: readers and writers of both caches at once.
TEST(Caches, ConcurrentReadersAndWriters)
{
    Cache<int, std::string> cache;
    ImageCache images;
    auto image = std::make_shared<platform::Image>(platform::Size { 1, 1 });
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 6; ++thread)
        threads.emplace_back([&, thread] {
            for (int step = 0; step < 2000; ++step) {
                // Keys cycle through 0 to 49. Even threads write and now and then clear the cache,
                // while odd threads read and check that any value they find matches its key.
                int key = step % 50;
                if (thread % 2 == 0) {
                    cache.insert(std::to_string(key), key);
                    images.set(std::to_string(key), image);
                    if (step % 97 == 0)
                        cache.removeAll();
                } else {
                    auto value = cache[key];
                    if (value) {
                        EXPECT_EQ(*value, std::to_string(key));
                    }
                    auto found = images.get(std::to_string(key));
                    if (found) {
                        EXPECT_EQ(found, image);
                    }
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Once the threads have joined, a writer has set key 7 and ImageCache never removes entries,
    // so that entry must be there.
    EXPECT_EQ(images.get("7"), image);
}
