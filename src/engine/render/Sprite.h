#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

// A drawable image by resource path: an SVG (rasterised at the size it is drawn at) or a PNG.
// The natural size is in pixels: the SVG's width/height (its viewBox when absent) or the PNG's.
class Sprite {
 public:
  enum class Kind { SVG, PNG };
  // No raster is made larger than this a side, whatever a document declares.
  static constexpr int kMaxRasterSide = 8192;

  // svg_text: the document, kept so that every raster of it reads no file (null: read the file).
  Sprite(std::string path, std::filesystem::path file, Kind kind, Vec2 natural_size,
         std::shared_ptr<const std::string> svg_text = nullptr);

  const std::string& path() const { return path_; }
  const std::filesystem::path& file() const { return file_; }
  Kind kind() const { return kind_; }
  Vec2 size() const { return natural_size_; }
  // Unique for the life of the process; keys the texture cache.
  uint64_t id() const { return id_; }
  // The SVG document as read when the sprite was opened; null for a PNG. Shared, so a raster
  // on another thread keeps it alive.
  const std::shared_ptr<const std::string>& svgText() const { return svg_text_; }
  // FNV-1a of the SVG document (0 for a PNG): keys the rasters kept on disk.
  uint64_t contentHash() const { return content_hash_; }

 private:
  std::string path_;
  std::filesystem::path file_;
  Kind kind_;
  Vec2 natural_size_;
  uint64_t id_;
  std::shared_ptr<const std::string> svg_text_;
  uint64_t content_hash_ = 0;
};

// The sprite registry: one Sprite per resource path.
class Sprites {
 public:
  // nullptr and one error line (per path) when no SVG or PNG exists for the path.
  static std::shared_ptr<Sprite> Get(std::string_view path);
  // Forgets every sprite (after the resource roots change; tests).
  static void Clear();
  // The natural size of an SVG document in px; zero when it has none.
  static Vec2 SvgSize(std::string_view svg_text);
};

}  // namespace engine
