/*
 * Checks that an XML interface file read by a view controller builds a nested view tree, sets each
 * object's properties, connects outlets and actions, and applies layout constraints. It also
 * checks that each kind of broken file raises an error naming the file, that a controller whose
 * file is absent ends the process, and that the class registry makes objects by name. The fixture
 * writes the panel text into a temporary folder and opens that folder as a bundle, so the
 * controller finds its file by name there. The two test classes expose their outlets and actions
 * through static tables and hand any name the table lacks to their base class.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Box.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/StackView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;

namespace {

// A view of the test module with a property and an outlet; it notes what it saw on waking.
class AwakeView : public View {
public:
    // Reads the "note" property from the file; a file without it leaves the string empty.
    explicit AwakeView(const Coder& coder)
        : View(coder)
        , note(coder.decodeString("note").value_or(""))
    {
    }
    std::string className() const override { return "Tests.AwakeView"; }

    std::string note;
    std::shared_ptr<Button> partner;
    bool partnerConnectedWhenAwake = false;

    // Records whether the partner outlet was already set when waking; the panel test expects true,
    // so outlets must be connected before awakeFromNib runs.
    void awakeFromNib() override { partnerConnectedWhenAwake = partner != nullptr; }
    bool setOutlet(const std::string& name, const OutletValue& value) override
    {
        // Built once on first use and shared by every instance; it maps the outlet name in the
        // file to the member it fills.
        static const OutletTable<AwakeView> outlets { { "partner", &AwakeView::partner } };
        // The base class is asked only when the table does not know the name.
        return outlets.set(*this, name, value) || View::setOutlet(name, value);
    }
};

class PanelController : public ViewController {
public:
    // The bundle is searched for "<nibName>.nib.xml"; an empty name is used by the error test so
    // the controller never loads a file of its own.
    explicit PanelController(std::shared_ptr<Bundle> bundle, std::string nibName = "PanelController")
        : ViewController(std::move(nibName), std::move(bundle))
    {
    }
    std::string className() const override { return "Tests.PanelController"; }

    std::shared_ptr<Button> playButton;
    std::shared_ptr<TextField> titleField;
    std::shared_ptr<LayoutConstraint> boxLeading;
    // Action names in the order they arrived, so the test can check both which actions ran and
    // their sequence.
    std::vector<std::string> received;

    void handlePlay(const std::shared_ptr<ActionSender>&) { received.push_back("handlePlay:"); }
    void clearAll(const std::shared_ptr<ActionSender>&) { received.push_back("clearAll:"); }

    bool setOutlet(const std::string& name, const OutletValue& value) override
    {
        static const OutletTable<PanelController> outlets {
            { "playButton", &PanelController::playButton },
            { "titleField", &PanelController::titleField },
            { "boxLeading", &PanelController::boxLeading },
        };
        return outlets.set(*this, name, value) || ViewController::setOutlet(name, value);
    }
    // One table serves both respondsToAction and performAction, so the two cannot disagree about
    // which selectors exist.
    static const ActionTable<PanelController>& actions()
    {
        static const ActionTable<PanelController> table {
            { "handlePlay:", &PanelController::handlePlay },
            { "clearAll:", &PanelController::clearAll },
        };
        return table;
    }
    bool respondsToAction(const std::string& s) const override
    {
        return actions().contains(s) || ViewController::respondsToAction(s);
    }
    // Returns false when neither this table nor the base class handles the selector.
    bool performAction(const std::string& s, const std::shared_ptr<ActionSender>& sender) override
    {
        return actions().perform(*this, s, sender) || ViewController::performAction(s, sender);
    }
};

// The root's subviews are, in order, box, title, icon and awake, and the test reaches them by
// those indexes. The clear button's action has no target, so it travels the responder chain. The
// width constraint at priority 250 is weaker than the required edges.
const char* panelFile = R"(<?xml version="1.0" encoding="utf-8"?>
<interface owner="Tests.PanelController">
  <objects>
    <object id="root" class="View" frame="0 0 300 200">
      <subviews>
        <object id="box" class="Box" frame="0 0 10 10">
          <string key="title">Transport</string>
          <subviews>
            <object id="stack" class="StackView" frame="5 5 200 30">
              <double key="spacing">4</double>
              <subviews>
                <object id="play" class="Button" frame="0 0 60 24">
                  <string key="title">Play</string>
                  <integer key="buttonType">1</integer>
                </object>
                <object id="clear" class="Button" frame="0 0 50 24">
                  <string key="title">Clear</string>
                </object>
              </subviews>
            </object>
          </subviews>
        </object>
        <object id="title" class="TextField" frame="10 170 200 22">
          <string key="placeholderString">Search</string>
          <color key="textColor" system="controlTextColor"/>
        </object>
        <object id="icon" class="ImageView" frame="260 170 24 24" autoresizingMask="9"/>
        <object id="awake" class="Tests.AwakeView" frame="0 0 1 1">
          <string key="note">hello</string>
        </object>
      </subviews>
    </object>
  </objects>
  <constraints>
    <constraint id="boxLeading" first="box" firstAttribute="leading" second="root" secondAttribute="leading" constant="10"/>
    <constraint first="box" firstAttribute="trailing" second="root" secondAttribute="trailing" constant="-10"/>
    <constraint first="box" firstAttribute="top" second="root" secondAttribute="top" constant="40"/>
    <constraint first="box" firstAttribute="height" constant="60"/>
    <constraint first="box" firstAttribute="width" constant="100" priority="250"/>
  </constraints>
  <connections>
    <outlet property="view" destination="root"/>
    <outlet property="playButton" destination="play"/>
    <outlet property="titleField" destination="title"/>
    <outlet property="boxLeading" destination="boxLeading"/>
    <outlet source="awake" property="partner" destination="play"/>
    <action source="play" selector="handlePlay:" target="owner"/>
    <action source="clear" selector="clearAll:"/>
  </connections>
</interface>
)";

class InterfaceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure the shared application exists before any window or view is made.
        Application::shared();
        // Must come before loading, because the panel file names Tests.AwakeView and an
        // unregistered class is an error.
        ClassRegistry::shared().registerClass<AwakeView>("Tests.AwakeView");
        // The process id keeps test processes running at the same time from sharing one folder.
        folder = std::filesystem::temp_directory_path() / ("interface-file-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The temporary stream is flushed and closed at the end of this statement, before the
        // bundle reads the folder.
        std::ofstream(folder / "PanelController.nib.xml") << panelFile;
        bundle = Bundle::at(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::shared_ptr<Bundle> bundle;
};

} // namespace

TEST_F(InterfaceFileTest, ControllerLoadsAPanelOfNestedViewsWithOutletsActionsAndConstraints)
{
    auto controller = std::make_shared<PanelController>(bundle);
    auto root = controller->view();
    ASSERT_TRUE(root);
    // Four subviews: box, title field, image view and the awake view.
    ASSERT_EQ(root->subviews().size(), 4u);

    // Nested views with their properties.
    auto box = std::dynamic_pointer_cast<Box>(root->subviews()[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), "Transport");
    auto stack = std::dynamic_pointer_cast<StackView>(box->subviews().at(0));
    ASSERT_TRUE(stack);
    ASSERT_EQ(stack->arrangedSubviews().size(), 2u);
    // The stack places its views in a row with spacing 4, so the second button starts at 60 + 4 =
    // 64.
    EXPECT_EQ(stack->arrangedSubviews()[1]->frame().origin.x, 64);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageView>(root->subviews()[2]));
    // The mask is taken from the file's raw number as it stands.
    EXPECT_EQ(root->subviews()[2]->autoresizingMask().rawValue, 9u);

    // Outlets.
    ASSERT_TRUE(controller->playButton);
    EXPECT_EQ(controller->playButton->title(), "Play");
    // The file's buttonType 1 is expected to decode as pushOnPushOff.
    EXPECT_EQ(controller->playButton->buttonType(), ButtonType::pushOnPushOff);
    ASSERT_TRUE(controller->titleField);
    EXPECT_EQ(controller->titleField->placeholderString(), "Search");
    ASSERT_TRUE(controller->boxLeading);
    auto awake = std::dynamic_pointer_cast<AwakeView>(root->subviews()[3]);
    ASSERT_TRUE(awake);
    EXPECT_EQ(awake->note, "hello");
    // Proves the partner outlet was connected before awakeFromNib ran.
    EXPECT_TRUE(awake->partnerConnectedWhenAwake);

    // Constraints: the required edges win over the weak width.
    Window::layoutTree(*root);
    // Width is 300 − 10 − 10 = 280, so the weak width of 100 gives way. The origin y is 200 − 40 −
    // 60 = 100, which puts y = 0 at the bottom of the root.
    EXPECT_EQ(box->frame(), Rect(10, 100, 280, 60));
    // A constraint written without a priority is expected to be required.
    EXPECT_EQ(controller->boxLeading->priority(), LayoutPriorities::required);
    // Views placed by the file's constraints stop translating their autoresizing mask, so the mask
    // cannot add constraints that conflict.
    EXPECT_FALSE(box->translatesAutoresizingMaskIntoConstraints());

    // Actions: one to the owner, one through the responder chain.
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    window->setContentViewController(controller);
    window->makeKeyAndOrderFront();
    // With the title field as first responder, the untargeted clear action is searched from that
    // field up to the controller.
    window->makeFirstResponder(controller->titleField);
    EXPECT_EQ(controller->playButton->target(), controller);
    controller->playButton->performClick();
    auto clear = std::dynamic_pointer_cast<Button>(stack->arrangedSubviews()[1]);
    EXPECT_EQ(clear->target(), nullptr);
    clear->performClick();
    EXPECT_EQ(controller->received, (std::vector<std::string> { "handlePlay:", "clearAll:" }));
    // A pushOnPushOff button toggles to on with the click.
    EXPECT_EQ(controller->playButton->state(), ControlStateValue::on);
    window->close();
    // Gives the main loop a moment to finish closing the window before the fixture tears down.
    test::spinMainLoop(0.01);
}

TEST_F(InterfaceFileTest, EachFailureIsAClearMessageNamingTheFile)
{
    // Builds a minimal file with a root view and its view outlet, and inserts each case's objects
    // and extra connections.
    auto wrap = [](const std::string& objects, const std::string& connections = {}) {
        // The text has no owner attribute, yet the expected messages name Tests.PanelController,
        // the class of the owner passed to instantiate.
        return "<interface><objects><object id=\"root\" class=\"View\" frame=\"0 0 100 100\"><subviews>" + objects
            + "</subviews></object></objects><connections><outlet property=\"view\" destination=\"root\"/>"
            + connections + "</connections></interface>";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        { "unknown class", wrap(R"(<object id="x" class="Nope.Thing"/>)"),
            "Broken.nib.xml: object 'x' (Nope.Thing): unknown class 'Nope.Thing'" },
        { "missing outlet", wrap("", R"(<outlet property="noSuchOutlet" destination="root"/>)"),
            "Broken.nib.xml: class 'Tests.PanelController' has no outlet named 'noSuchOutlet'" },
        { "outlet of the wrong kind", wrap("", R"(<outlet property="playButton" destination="root"/>)"),
            "Broken.nib.xml: class 'Tests.PanelController' has no outlet named 'playButton' that takes 'root'" },
        { "bad frame", wrap(R"(<object id="b" class="Button" frame="0 0 -5 10"/>)"),
            "Broken.nib.xml: object 'b' (Button): bad frame \"0 0 -5 10\"" },
        { "frame that is no numbers", wrap(R"(<object id="b" class="Button" frame="0 0 wide 10"/>)"),
            "Broken.nib.xml: object 'b' (Button): bad frame" },
        { "unknown id", wrap("", R"(<outlet property="playButton" destination="ghost"/>)"),
            "Broken.nib.xml: outlet 'playButton' names no object with id 'ghost'" },
        { "misspelt property", wrap(R"(<object id="b" class="Button"><string key="titel">x</string></object>)"),
            "Broken.nib.xml: object 'b' (Button): property 'titel' is not one of class 'Button'" },
        { "property of another type",
            wrap(R"(<object id="b" class="Button"><integer key="title">3</integer></object>)"),
            "Broken.nib.xml: object 'b' (Button): property 'title' is written as <integer>, expected <string>" },
        { "action the owner lacks",
            wrap(R"(<object id="b" class="Button"/>)", R"(<action source="b" selector="nope:" target="owner"/>)"),
            "Broken.nib.xml: class 'Tests.PanelController' has no action named 'nope:'" },
        { "button type out of range",
            wrap(R"(<object id="b" class="Button"><integer key="buttonType">12</integer></object>)"),
            "Broken.nib.xml: object 'b' (Button): property 'buttonType': no button type 12" },
        { "ids used twice", wrap(R"(<object id="root" class="View"/>)"),
            "Broken.nib.xml: object 'root' (View): id used twice" },
        { "not XML", "<interface><objects>", "Broken.nib.xml: is not well-formed XML" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh owner for each case, so outlets set by an earlier case cannot change a later
        // one.
        auto owner = std::make_shared<PanelController>(bundle, "");
        try {
            // The name given here is the one each message starts with.
            InterfaceFile::parse(c.text, "Broken.nib.xml", folder).instantiate(owner);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // rfind at position 0 checks for a prefix, so a message may carry more text after the
            // expected part.
            EXPECT_EQ(error.localizedDescription().rfind(c.expected, 0), 0u) << error.localizedDescription();
        }
    }
}

TEST_F(InterfaceFileTest, ControllerWithoutItsFileStopsTheProgram)
{
    auto controller = std::make_shared<PanelController>(bundle, "MissingController");
    // The death test runs in a child process; asking for the view triggers the lookup that fails.
    EXPECT_DEATH(controller->view(), "unable to find interface file named MissingController.nib.xml");
}

TEST(ClassRegistry, MakesClassesByName)
{
    auto& registry = ClassRegistry::shared();
    EXPECT_TRUE(std::dynamic_pointer_cast<ViewController>(registry.makeObject("ViewController")));
    // An unknown name gives a null object rather than throwing.
    EXPECT_EQ(registry.makeObject("No.SuchClass"), nullptr);
    EXPECT_TRUE(registry.canDecode("Button"));
}
