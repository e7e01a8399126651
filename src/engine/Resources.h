#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Template;

// Packaged resources addressed by path without extension ("Config/Config_Level", "Tiles/3"),
// looked up under each root in turn (the assets folder, then the build's generated folder).
class Resources {
 public:
  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& Roots();

  // The file behind a resource path: tried as given, then with each known extension.
  static std::optional<std::filesystem::path> FindFile(std::string_view path);
  // A text asset (the file's bytes); none when missing.
  static std::optional<std::string> LoadText(std::string_view path);
  // The largest file LoadText reads.
  static constexpr uintmax_t kMaxTextBytes = 16u << 20;
  // Resource paths (without extension) of the files directly inside a folder, sorted by name.
  static std::vector<std::string> ListFolder(std::string_view folder);

  // Templates ("Prefabs/Box" is Prefabs/Box.json), parsed once and cached. The cache is
  // shared with the scene loader's thread; templates are immutable once parsed.
  // nullptr and an error line naming the file and the JSON location when missing or broken.
  static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  // The same without logging: nullptr and the error text in *error. Safe on any thread.
  static std::shared_ptr<const Template> TryLoadTemplate(std::string_view path, std::string* error);
  // For start-up: throws TemplateError carrying the error text.
  static std::shared_ptr<const Template> LoadTemplateOrThrow(std::string_view path);
  // Every template directly inside a folder, sorted by resource path; broken ones are logged
  // and left out.
  static std::vector<std::shared_ptr<const Template>> LoadAllTemplates(std::string_view folder);
  // Puts a template parsed from text into the cache under path (tests, generated content).
  // False and *error when the text is broken.
  static bool AddTemplate(std::string_view path, std::string_view json_text, std::string* error = nullptr);
  // Forgets every cached template (after the roots change; tests).
  static void ClearTemplates();
};

}  // namespace engine
