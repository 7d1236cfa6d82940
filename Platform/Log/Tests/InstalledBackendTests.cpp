/*
 * Checks how a backend installed per type is chosen. The test expects current() to give one shared
 * default until a test::ScopedBackend installs another. Each scope must put back the backend it
 * replaced, even when it is left by an exception. setCurrent must return the backend it replaced
 * and fall back to the default when given nullptr.
 */
#include "Platform/Log/InstalledBackend.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace platform;

namespace {

// Greeter is its own backend type, so current() and setCurrent deal in shared_ptr<Greeter>;
// makeDefault builds the object whose name "default" the first check looks for.
class Greeter : public InstalledBackend<Greeter> {
public:
    explicit Greeter(std::string name)
        : name(std::move(name))
    {
    }
    virtual ~Greeter() = default;
    static std::shared_ptr<Greeter> makeDefault() { return std::make_shared<Greeter>("default"); }
    std::string name;
};

// A subclass installed as a Greeter, so the test also covers a derived object standing in as the
// current backend.
class LoudGreeter : public Greeter {
public:
    LoudGreeter()
        : Greeter("loud")
    {
    }
};

} // namespace

TEST(InstalledBackend, TheDefaultUntilAnotherIsInstalledAndTheOneReplacedBackWhenItsScopeEnds)
{
    const auto standard = Greeter::current();
    EXPECT_EQ(standard->name, "default");
    // Compares pointers, so a second current() must return the same object rather than build a new
    // default.
    EXPECT_EQ(Greeter::current(), standard) << "made once";
    {
        test::ScopedBackend loud(std::make_shared<LoudGreeter>());
        EXPECT_EQ(Greeter::current(), loud.get());
        {
            // A nested scope must restore the outer installed backend, not the default.
            test::ScopedBackend quiet(std::make_shared<Greeter>("quiet"));
            EXPECT_EQ(Greeter::current()->name, "quiet");
        }
        EXPECT_EQ(Greeter::current(), loud.get());
        // A test that fails part way leaves through its scope too.
        EXPECT_THROW(
            {
                test::ScopedBackend failing(std::make_shared<Greeter>("failing"));
                throw std::runtime_error("failed");
            },
            std::runtime_error);
        EXPECT_EQ(Greeter::current(), loud.get());
    }
    EXPECT_EQ(Greeter::current(), standard);

    // setCurrent installs without a scope, so nothing restores the default until the nullptr call
    // below.
    auto replaced = Greeter::setCurrent(std::make_shared<Greeter>("set"));
    EXPECT_EQ(replaced, standard) << "answers the one it replaces";
    Greeter::setCurrent(nullptr);
    EXPECT_EQ(Greeter::current()->name, "default") << "nullptr goes back to the default";
}
