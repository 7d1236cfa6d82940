#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bundle;
class ClassRegistry;
class ViewController;

// An interface file "<Name>.nib.xml": objects of registered classes with frames, properties and
// subviews, the file's owner, outlets, actions and constraints.
//
//     <interface owner="Module.PanelController">
//       <objects>
//         <object id="root" class="View" frame="0 0 320 200" autoresizingMask="18">
//           <subviews>
//             <object id="play" class="Button" frame="20 20 80 24">
//               <string key="title">Play</string>
//               <integer key="buttonType">1</integer>
//             </object>
//           </subviews>
//         </object>
//       </objects>
//       <connections>
//         <outlet property="view" destination="root"/>          (source: the owner unless named)
//         <outlet property="playButton" destination="play"/>
//         <action source="play" selector="handlePlay:" target="owner"/>   (no target: responder chain)
//       </connections>
//       <constraints>
//         <constraint first="play" firstAttribute="leading" second="root" secondAttribute="leading"
//                     constant="20" priority="750"/>
//       </constraints>
//     </interface>
//
// "owner" names the file's owner. Every failure (unreadable XML, unknown class, bad frame or
// property, unknown id, an outlet or action the class lacks) throws platform::Error whose message
// begins with the file's name.
class InterfaceFile {
public:
    static constexpr const char* extension = ".nib.xml";
    static constexpr std::size_t maximumSize = 4 * 1024 * 1024;

    // Reads the file; throws when it is missing, too large or not an interface file.
    static InterfaceFile load(const std::filesystem::path& path);
    // `fileName` names the file in messages; images are looked up in `resourceFolder`.
    static InterfaceFile parse(std::string_view text, std::string fileName, std::filesystem::path resourceFolder);

    const std::string& fileName() const { return m_fileName; }

    // Makes the objects, lays in the constraints, connects outlets and actions to and from `owner`
    // and then runs awakeFromNib on every view made (and on the owner when it is a view). Answers
    // the top-level objects.
    std::vector<std::shared_ptr<Responder>> instantiate(const std::shared_ptr<Responder>& owner) const;
    std::vector<std::shared_ptr<Responder>> instantiate(
        const std::shared_ptr<Responder>& owner, const ClassRegistry& registry) const;

    // The interface file of a name in a bundle's resources, or nothing.
    static std::optional<std::filesystem::path> pathInBundle(const Bundle& bundle, const std::string& name);

    // Loads a view controller's interface file (its nib name, from its bundle or the main bundle).
    // A controller whose file is missing or broken stops the program with a message naming it.
    // Installed as the view controllers' loader by ClassRegistry::shared().
    static bool loadViewController(ViewController& controller);

    // A module's resource bundle "<Module>_<Module>.bundle" as a Bundle; a missing one stops the
    // program ("unable to find bundle named ..."). Touches the class registry, so a controller that
    // takes its bundle from here always finds the loader installed.
    static std::shared_ptr<Bundle> moduleBundle(
        const std::string& module, const std::filesystem::path& codeResourceRoot);

private:
    InterfaceFile(XMLDocumentModel document, std::string fileName, std::filesystem::path resourceFolder);

    XMLDocumentModel m_document;
    std::string m_fileName;
    std::filesystem::path m_resourceFolder;
};

} // namespace platform
