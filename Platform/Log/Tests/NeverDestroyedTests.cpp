/*
 * Checks that NeverDestroyed builds its object in place from the constructor arguments and reaches
 * it through -> and *. It also checks that the object's destructor does not run when the holder
 * leaves scope, counting destructor runs through a caller's int.
 */
#include "Platform/Log/NeverDestroyed.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace platform;

namespace {

struct Counted {
    explicit Counted(int& destructions, std::string name)
        : destructions(destructions)
        , name(std::move(name))
    {
    }
    // Counts into the caller's int, so a destructor that ran would show as a nonzero count after
    // the scope.
    ~Counted() { ++destructions; }
    int& destructions;
    std::string name;
};

} // namespace

TEST(NeverDestroyed, MakesTheObjectOnceAndNeverRunsItsDestructor)
{
    int destructions = 0;
    {
        NeverDestroyed<Counted> held(destructions, "held");
        EXPECT_EQ(held->name, "held");
        EXPECT_EQ(&*held, &held.get());
    }
    EXPECT_EQ(destructions, 0);

    static const NeverDestroyed<std::map<int, std::string>> table(
        std::map<int, std::string> { { 1, "one" }, { 2, "two" } });
    EXPECT_EQ(table->at(2), "two");
}
