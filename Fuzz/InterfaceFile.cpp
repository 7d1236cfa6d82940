// Fuzz target for interface files: read, then instantiated with the platform's classes under a plain
// view controller as owner (no window is shown). A file that is not one is refused with
// platform::Error; anything else (a crash, a sanitizer report) is a finding.
#include "Fuzz/Seeds.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Foundation/Error.hpp"

#include <cstdlib>

using namespace platform;

// Runs once before any input: silences the log, writes the seeds when asked, and sets up what
// instantiation needs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The panel seed nests a box, a stack view and a button, with constraints, an outlet and an
    // action to the owner; the cycle seed gives a child the same id as its parent; the unknown
    // seed names class Nothing with a frame of letters.
    fuzz::initialize({
        { "panel", R"(<?xml version="1.0" encoding="utf-8"?>
<interface>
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
              </subviews>
            </object>
          </subviews>
        </object>
        <object id="title" class="TextField" frame="10 170 200 22">
          <string key="placeholderString">Search</string>
          <color key="textColor" system="controlTextColor"/>
        </object>
        <object id="icon" class="ImageView" frame="260 170 24 24" autoresizingMask="9"/>
      </subviews>
    </object>
  </objects>
  <constraints>
    <constraint id="lead" first="box" firstAttribute="leading" second="root" secondAttribute="leading" constant="10"/>
    <constraint first="box" firstAttribute="width" constant="100" priority="250"/>
  </constraints>
  <connections>
    <outlet property="view" destination="root"/>
    <action source="play" selector="performClose:" target="owner"/>
  </connections>
</interface>
)" },
        { "cycle", R"(<interface><objects><object id="a" class="View"><subviews><object id="a" class="View"/>)"
                   R"(</subviews></object></objects><connections><outlet property="view" destination="a"/>)"
                   R"(</connections></interface>)" },
        { "unknown", R"(<interface><objects><object id="x" class="Nothing" frame="a b c d"/></objects></interface>)" },
    });
    // Adds the shared hostile XML shapes, built around this format's root element.
    fuzz::writeSeeds(fuzz::hostileXML("interface SYSTEM \"x\"", "<interface><objects/></interface>"));
    // Views draw with Qt, which needs no display offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Made once, after the Qt platform is chosen (setenv's last argument 0 keeps any value already
    // set), so that it exists before the first input is instantiated.
    Application::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    try {
        // A text that is not an interface file throws Error here, before any object is made.
        auto file = InterfaceFile::parse(fuzz::text(bytes, size), "Fuzzed.nib.xml", {});
        // A fresh owner for each input, so no outlet set by one input carries into the next.
        auto owner = std::make_shared<ViewController>();
        // The loop touches each object made; the objects and the owner go out of scope when this
        // input returns.
        for (auto& object : file.instantiate(owner))
            (void)object;
    } catch (const Error&) {
    }
    return 0;
}
