#pragma once
// Sprite art by name: SVG (rasterised on demand at the size it is drawn, in size buckets) or PNG.
// Graphics owns one; game code reaches it through Graphics::LoadSprite / DrawSprite.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Vector.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

class TextureAtlas;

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
        bool opaque = false;  // every pixel fully opaque: it may be copied without blending
        // Exact rasters when surfaces are kept: the same pixels run-length coded for a plain blit
        // onto a software canvas, which skips the clear pixels and copies opaque runs unblended.
        SDL_Surface* surface = nullptr;
        // Where the raster sits in `texture`: an atlas page holds many (see TextureAtlas).
        int x = 0, y = 0;
        bool packed = false;
    };

    // Rasters of one SVG kept at once; the least recently used one goes first.
    static constexpr int MaxRastersPerSprite = 8;
    // Longest side of a raster, in pixels; bigger draws stretch the biggest raster.
    static constexpr int MaxRasterSide = 4096;
    // Rasters made at exactly the pixel size a sprite is drawn at (mirrored ones apart), per SVG.
    static constexpr int MaxExactPerSprite = 256;
    // Pixels of new exact rasters per frame; beyond it a draw falls back to the buckets.
    static constexpr int MaxExactPixelsPerFrame = 1 << 20;
    // Memory all exact rasters may hold together, in bytes.
    static constexpr std::size_t MaxExactBytes = std::size_t(128) << 20;
    // Natural size of the placeholder that stands in for missing art.
    static constexpr float PlaceholderSize = 64;

    SpriteCache() = default;
    ~SpriteCache() { Shutdown(); }
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // `keepSurfaces`: exact rasters keep a surface too, for a caller that blits onto its own canvas.
    // With an `atlas`, rasters are packed into its pages where they fit.
    bool Init(SDL_Renderer* renderer, std::string artDir, bool keepSurfaces = false,
              TextureAtlas* atlas = nullptr);
    // Forgets every raster packed in the atlas (it is about to be reset); they are made again as needed.
    void DropPacked();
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
    // Missing art gives the placeholder, the "no sprite" id a white texture. A `patient` caller (one
    // that draws scaled as well as 1:1) gets a raster there is for a size met only in passing.
    Texture Acquire(SpriteId id, float scale, bool patient = false);
    // Frames in a row a patient caller asks for a size before it gets a raster of its own.
    static constexpr int SteadyFrames = 30;

    // A raster of exactly `width` x `height` pixels, mirrored as asked, for a 1:1 copy; no texture
    // (draw through Acquire) until that size has been asked for twice, when the frame's budget or
    // the sprite's rasters are spent, and for PNG or missing art. Sizes in use this frame are
    // never evicted for a new one.
    // `turnDegrees` (counter-clockwise, after the mirroring) gives a turned raster of the bounding
    // box, its angle rounded to TurnStep: texture size is then that box's.
    // `forSampling` (software only, unturned): the surface is kept plain, not run-length coded, for a
    // caller that reads its pixels to draw it turned.
    Texture AcquireExact(SpriteId id, int width, int height, bool flipX, bool flipY, float turnDegrees = 0,
                         bool forSampling = false);
    // The side a raster of `side` pixels is rounded to when its exact size is not kept: steps of
    // about 3%, never under 2 pixels, so sizes that differ by a pixel or two share one raster.
    static int CoarseSide(int side) {
        const int step = std::max(2, (side + 16) / 32);
        return std::max(step, (side + step / 2) / step * step);
    }
    // Asks a turned size needs before it is rasterised (other sizes need two): turning a raster costs
    // several turned draws, so only an angle that holds is worth one.
    static constexpr int TurnedAsks = 8;
    // Turned rasters are kept in steps that move the raster's corners by half a pixel at most.
    static float TurnStep(int width, int height);
    // Once per drawn frame: ages the exact rasters and renews the frame's budget.
    void NextFrame() {
        ++_frame;
        _exactPixelsThisFrame = 0;
    }

    // Magenta with a dark border; tint colour is ignored for it so it cannot be mistaken for art.
    Texture Placeholder() const { return _placeholder; }
    Texture White() const { return _white; }

    // Textures made from art so far (SVG rasterisations and PNG loads), for tests and benchmarks.
    int RasterCount() const { return _rasterCount; }
    // Exact rasters alive now, of one sprite and of all.
    int ExactCount(SpriteId id) const;
    int ExactCount() const { return _exactCount; }
    // Exact rasters made so far, evicted ones included.
    int ExactMade() const { return _exactMade; }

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
        int x = 0, y = 0;
        bool packed = false;  // in an atlas page, which is not this raster's to destroy
    };
    struct Exact {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
        int width = 0, height = 0;  // the drawn size asked for
        int texWidth = 0, texHeight = 0;
        std::uint8_t flips = 0;  // 1 mirrored in x, 2 in y, 4 a plain surface for sampling
        int turn = 0;            // in TurnStep steps
        bool opaque = false;
        std::uint64_t lastFrame = 0;
        int x = 0, y = 0;
        bool packed = false;
    };
    // A size asked for that has no exact raster yet.
    struct Candidate {
        int width = 0, height = 0;
        std::uint8_t flips = 0;
        int turn = 0;
        int hits = 0;  // negative: that size cannot be rasterised, never try again
        std::uint64_t frame = 0;
    };
    static constexpr int Candidates = 32;
    struct Entry {
        std::string name;
        std::string svg;  // file text, kept so a new size needs no disk access
        Vector2 natural{PlaceholderSize, PlaceholderSize};
        bool missing = false;
        bool isSvg = false;
        std::size_t rootEnd = 0;  // where the root element's attributes end, for the exact rasters
        bool hasViewBox = false;
        std::vector<Raster> rasters;
        // The size bucket a patient caller keeps asking for, since when and on how many frames.
        float waitBucket = 0;
        std::uint64_t waitFrame = 0;
        int waitHits = 0;
        std::vector<Exact> exact;
        // Open-addressed index of `exact` by size, flips and turn (-1 empty): a battle asks for
        // thousands of rasters a frame, too many for a walk through up to 256 of them each.
        std::vector<std::int16_t> exactIndex;
        Candidate candidates[Candidates];
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    bool Prepare(Entry& entry);
    Texture Rasterise(Entry& entry, float scale);
    void MarkBroken(Entry& entry, std::string_view why);
    bool MakeExact(Entry& entry, int width, int height, std::uint8_t flips, int turn, Exact& out);
    void DestroyRasters(Entry& entry);
    static void DestroyExact(Exact& e);
    static constexpr std::size_t ExactIndexSize = 2 * MaxExactPerSprite;  // a power of two
    static std::size_t ExactSlot(int width, int height, std::uint8_t flips, int turn) {
        std::uint64_t k = std::uint64_t(std::uint32_t(width)) | (std::uint64_t(std::uint32_t(height)) << 16) |
                          (std::uint64_t(flips) << 32) | (std::uint64_t(std::uint32_t(turn)) << 36);
        k *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(k >> 40) & (ExactIndexSize - 1);
    }
    static void ReindexExact(Entry& entry);
    std::size_t Bytes(int texWidth, int texHeight) const {
        return std::size_t(texWidth) * std::size_t(texHeight) * (_keepSurfaces ? 8 : 4);
    }

    // A texture of `surface` (any format): packed into the atlas where it fits, else its own.
    bool Upload(SDL_Surface* surface, SDL_Texture*& texture, int& x, int& y, bool& packed);

    SDL_Renderer* _renderer = nullptr;
    TextureAtlas* _atlas = nullptr;
    bool _keepSurfaces = false;
    std::string _artDir;
    std::vector<Entry> _entries;  // slot 0 is "no sprite"
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> _byName;
    Texture _placeholder, _white;
    std::uint64_t _useClock = 0;
    int _rasterCount = 0;
    int _exactCount = 0;
    int _exactMade = 0;
    std::size_t _exactBytes = 0;
    std::uint64_t _frame = 1;
    int _exactPixelsThisFrame = 0;
};

}  // namespace platform
