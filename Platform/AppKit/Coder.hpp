#pragma once

#include "Platform/Foundation/XMLElementModel.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class Font;
class Image;

// Reads the properties of one object of an interface file for the object's decoding constructor.
// Properties are typed child elements with a key:
//
//     <string key="title">Play</string>         <bool key="bordered">false</bool>
//     <integer key="buttonType">1</integer>       <double key="maxValue">10</double>
//     <rect key="contentRect">0 0 20 20</rect>    <size key="imageSize">24 24</size>
//     <color key="textColor" system="controlTextColor"/>   <color key="fill" red="1" green="0" blue="0" alpha="1"/>
//     <image key="image" name="PlayButton"/>      <font key="font" size="11" bold="true"/>
//
// An absent key reads as nothing. A value that does not parse, or a key read as another type, throws
// platform::Error with a message naming the file, the object and the key. The loader reports keys
// that no constructor read, so a misspelt key is an error rather than a silent default.
class Coder {
public:
    Coder(XMLElementModel element, std::string fileName, std::filesystem::path resourceFolder);

    const std::string& fileName() const { return m_fileName; }
    // The object's id and class as the file names them.
    std::string objectId() const;
    std::string className() const;

    // The frame attribute ("x y width height"; zero when absent). Throws on a bad frame.
    Rect frame() const;
    // The autoresizingMask attribute (bits of AutoresizingMask); nothing when absent.
    std::optional<unsigned> autoresizingMask() const;

    bool containsValueForKey(const std::string& key) const;
    std::optional<std::string> decodeString(const std::string& key) const;
    std::optional<bool> decodeBool(const std::string& key) const;
    std::optional<std::int64_t> decodeInteger(const std::string& key) const;
    std::optional<double> decodeDouble(const std::string& key) const;
    std::optional<Rect> decodeRect(const std::string& key) const;
    std::optional<Size> decodeSize(const std::string& key) const;
    std::optional<Point> decodePoint(const std::string& key) const;
    std::optional<Color> decodeColor(const std::string& key) const;
    // A named image: from the file's resource folder (".svg", ".png"), else Image::named.
    std::shared_ptr<Image> decodeImage(const std::string& key) const;
    std::shared_ptr<Font> decodeFont(const std::string& key) const;

    // Keys present that nobody read, in file order.
    std::vector<std::string> unreadKeys() const;

    // Throws platform::Error naming the file and the object.
    [[noreturn]] void fail(const std::string& message) const;

    // Parses "a b c ..." as `count` finite numbers; nothing when the text is anything else.
    static std::optional<std::vector<double>> parseNumbers(const std::string& text, std::size_t count);

private:
    std::optional<XMLElementModel> property(const std::string& key, const char* type) const;

    XMLElementModel m_element;
    std::string m_fileName;
    std::filesystem::path m_resourceFolder;
    mutable std::set<std::string> m_read;
};

} // namespace platform
