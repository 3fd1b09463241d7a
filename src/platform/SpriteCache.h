#pragma once
// Sprite art by name: SVG (rasterised on demand at the size it is drawn, in size buckets) or PNG.
// Graphics owns one; game code reaches it through Graphics::LoadSprite / DrawSprite.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Vector.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// Handle of a loaded sprite; the default value is "no sprite". Stays valid until Graphics shuts down.
struct SpriteId {
    std::uint32_t index = 0;

    bool Valid() const { return index != 0; }
    explicit operator bool() const { return Valid(); }
    bool operator==(const SpriteId&) const = default;
};

class SpriteCache {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    // Rasters of one SVG kept at once; the least recently used one goes first.
    static constexpr int MaxRastersPerSprite = 8;
    // Longest side of a raster, in pixels; bigger draws stretch the biggest raster.
    static constexpr int MaxRasterSide = 4096;
    // Natural size of the placeholder that stands in for missing art.
    static constexpr float PlaceholderSize = 64;

    SpriteCache() = default;
    ~SpriteCache() { Shutdown(); }
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    bool Init(SDL_Renderer* renderer, std::string artDir);
    void Shutdown();

    // "castle" -> artDir/castle.svg, else artDir/castle.png; "units/knight" and "x.png" work too.
    // The same name always gives the same id. Missing or unusable art logs one error for the name
    // and gives a valid id that draws as the placeholder. An empty name gives the "no sprite" id.
    SpriteId Load(std::string_view name);

    // Size in the SVG's own units (width/height attributes, else viewBox), or a PNG's pixels.
    Vector2 NaturalSize(SpriteId id) const;
    bool IsMissing(SpriteId id) const;
    std::string_view Name(SpriteId id) const;

    // A texture for drawing at `scale` output pixels per natural unit. Reuses a raster whose scale is
    // within -10%..+60% of the wanted one, so bobbing and small scale animations never rasterise.
    // Missing art gives the placeholder, the "no sprite" id a white texture.
    Texture Acquire(SpriteId id, float scale);

    // Magenta with a dark border; tint colour is ignored for it so it cannot be mistaken for art.
    Texture Placeholder() const { return _placeholder; }
    Texture White() const { return _white; }

    // Textures made from art so far (SVG rasterisations and PNG loads), for tests and benchmarks.
    int RasterCount() const { return _rasterCount; }

    // Reads the natural size from an SVG's root element; false when it states neither size nor viewBox.
    static bool ReadSvgSize(std::string_view svgText, Vector2& size);
    // Art names come from content files: letters, digits, _ - . and / between parts, no "..", no root.
    static bool IsSafeName(std::string_view name);

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        float scale = 0;
        std::uint64_t lastUse = 0;
    };
    struct Entry {
        std::string name;
        std::string svg;  // file text, kept so a new size needs no disk access
        Vector2 natural{PlaceholderSize, PlaceholderSize};
        bool missing = false;
        bool isSvg = false;
        std::vector<Raster> rasters;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    bool Prepare(Entry& entry);
    Texture Rasterise(Entry& entry, float scale);
    void MarkBroken(Entry& entry, std::string_view why);
    static void DestroyRasters(Entry& entry);

    SDL_Renderer* _renderer = nullptr;
    std::string _artDir;
    std::vector<Entry> _entries;  // slot 0 is "no sprite"
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> _byName;
    Texture _placeholder, _white;
    std::uint64_t _useClock = 0;
    int _rasterCount = 0;
};

}  // namespace platform
