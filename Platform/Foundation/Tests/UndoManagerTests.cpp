/*
 * Tests the undo manager: named actions undone and redone in turn, nested groups undone as one,
 * disabled registration, a limit on levels, and targets that are gone or removed. Track registers
 * the inverse rename on each change. Because undoing runs rename, which registers again, that
 * registration is what redo later replays.
 */
#include "Platform/Foundation/UndoManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A value whose every change registers its own undo, as documents do.
struct Track {
    UndoManager& undo;
    std::string name;

    void rename(const std::shared_ptr<Track>& self, const std::string& newName, const std::string& actionName)
    {
        const std::string old = name;
        name = newName;
        // The closure captures the old name and the action name by value. It reaches the track
        // through weakSelf, since the manager hands it only a Track&.
        undo.registerUndo<Track>(self,
            [old, actionName](Track& t) { t.rename(std::static_pointer_cast<Track>(t.shared()), old, actionName); });
        undo.setActionName(actionName);
    }
    // Empty at construction and set by makeTrack once the shared_ptr exists.
    std::weak_ptr<Track> weakSelf;
    std::shared_ptr<Track> shared() { return weakSelf.lock(); }
};

std::shared_ptr<Track> makeTrack(UndoManager& undo, std::string name)
{
    auto track = std::make_shared<Track>(Track { undo, std::move(name), {} });
    track->weakSelf = track;
    return track;
}

} // namespace

TEST(UndoManager, NamedActionsUndoAndRedoInTurn)
{
    UndoManager undo;
    auto track = makeTrack(undo, "Bass");
    track->rename(track, "Bass DI", "Rename");
    track->rename(track, "Bass Amp", "Rename Again");
    // The menu title is built from the newest action's name.
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Rename Again");

    undo.undo();
    EXPECT_EQ(track->name, "Bass DI");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Rename Again");
    // After one undo, the undo stack's top is the first rename.
    EXPECT_EQ(undo.undoActionName(), "Rename");
    undo.redo();
    EXPECT_EQ(track->name, "Bass Amp");
    undo.undo();
    undo.undo();
    EXPECT_EQ(track->name, "Bass");
    EXPECT_FALSE(undo.canUndo());

    // A new change after undoing drops what could be redone.
    track->rename(track, "Keys", "Rename");
    EXPECT_FALSE(undo.canRedo());
    // With nothing to redo, the title has no action name.
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo");
}

TEST(UndoManager, GroupsUndoAsOneActionNewestFirst)
{
    UndoManager undo;
    std::vector<std::string> order;
    undo.beginUndoGrouping();
    undo.registerOperation(nullptr, [&] { order.push_back("first"); });
    undo.beginUndoGrouping();
    undo.registerOperation(nullptr, [&] { order.push_back("nested"); });
    // The inner group's name is overridden by the one the outer group sets after it.
    undo.setActionName("Inner");
    undo.endUndoGrouping();
    undo.setActionName("Move Regions");
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Move Regions");
    undo.undo();
    // Undoing a group runs its operations newest first, the nested one before the outer one.
    EXPECT_EQ(order, (std::vector<std::string> { "nested", "first" }));
    // Operations that registered nothing leave nothing to redo.
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, DisabledRegistrationLevelsAndGoneTargets)
{
    UndoManager undo;
    int runs = 0;
    undo.disableUndoRegistration();
    undo.registerOperation(nullptr, [&] { ++runs; });
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    // With two levels, only the last two of the three registrations below are kept, so two undos
    // empty the stack and run the closure twice.
    undo.setLevelsOfUndo(2);
    for (int i = 0; i < 3; ++i)
        undo.registerOperation(&runs, [&] { ++runs; });
    undo.undo();
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(runs, 2);

    auto target = std::make_shared<int>(0);
    // The target is held weakly: once it is reset, undoing finds it gone and skips the closure.
    undo.registerUndo<int>(target, [&](int&) { ++runs; });
    target.reset();
    undo.undo(); // the target has gone: nothing runs
    EXPECT_EQ(runs, 2);
    undo.registerOperation(&runs, [&] { ++runs; });
    // Removes every action registered with this target pointer, leaving nothing to undo.
    undo.removeAllActionsWithTarget(&runs);
    EXPECT_FALSE(undo.canUndo());
}
