#pragma once

namespace engine {

class Renderer;
class SpriteCache;
class World;

// The UI pass: lays out and draws every active root canvas of the world, in hierarchy order,
// each in hierarchy order (later siblings on top), sized for the renderer's output.
// Sprites come from the world's RenderSystem cache when it draws to this renderer.
void DrawCanvas(World& world, Renderer& renderer);
void DrawCanvas(World& world, Renderer& renderer, SpriteCache& sprites);

}  // namespace engine
