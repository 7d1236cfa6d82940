/*
 * Names of the folders in the main application's library, kept as string constants so that all
 * code spells a folder the same way. Being inline constexpr, each constant is a single object
 * shared by every translation unit that includes the header. Each value is one path component
 * without a separator, to be appended to a parent folder.
 */
#pragma once

// Folder names of the main application's library.
namespace MUVBase::FolderName {

// The leading plus sign is part of the folder name.
inline constexpr const char* muvSounds = "+Sounds";
inline constexpr const char* audioFiles = "Audio Files";
inline constexpr const char* autoSave = "Auto Save";
inline constexpr const char* autoGain = "Auto Gain";
inline constexpr const char* bounces = "Bounces";
inline constexpr const char* cache = "Cache";
inline constexpr const char* clips = "Clips";
inline constexpr const char* convertedFiles = "Converted Files";
inline constexpr const char* cuesheets = "Cuesheets";
// The identifier and the string differ here: defaultData names the folder "MUV".
inline constexpr const char* defaultData = "MUV";
inline constexpr const char* downloads = "Downloads";
inline constexpr const char* exports = "Exports";
inline constexpr const char* favorites = "Favorites";
inline constexpr const char* freezeFiles = "Freeze Files";
inline constexpr const char* imports = "Imports";
inline constexpr const char* media = "Media";
inline constexpr const char* playlists = "Playlists";
inline constexpr const char* presets = "Presets";
inline constexpr const char* projects = "Projects";
inline constexpr const char* search = "Search";
inline constexpr const char* recordings = "Recordings";
inline constexpr const char* renderFiles = "Render Files";
inline constexpr const char* replace = "Replace";
inline constexpr const char* soundPacks = "Sound Packs";
inline constexpr const char* stacks = "Stacks";
inline constexpr const char* stockMedia = "Stock Media";
inline constexpr const char* system = "System";
inline constexpr const char* thumbnails = "Thumbnails";
inline constexpr const char* triggers = "Triggers";
// The folder on disk is "Library"; code matching folders by name must compare against this string,
// not the identifier.
inline constexpr const char* userLibrary = "Library";
inline constexpr const char* video = "Video";
inline constexpr const char* workspaces = "Workspaces";

} // namespace MUVBase::FolderName
