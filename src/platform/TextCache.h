#pragma once
// Rendered text textures, white so any colour is a tint, kept in a bounded least-recently-used cache
// so a counter that changes every frame cannot grow memory. Graphics owns one.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

class TextureAtlas;

// How the lines of a multi-line text line up with each other.
enum class TextLineAlign : std::uint8_t { Left, Centre, Right };

class TextCache {
public:
    // One glyph of a line laid out from the atlas: its raster, and where its top-left corner goes in
    // the text's box.
    struct GlyphQuad {
        SDL_Texture* page = nullptr;
        int x = 0, y = 0;                               // in the box
        int srcX = 0, srcY = 0, width = 0, height = 0;  // in the page
    };
    struct Texture {
        SDL_Texture* texture = nullptr;  // null when there is nothing to draw
        int width = 0, height = 0;       // output pixels; with an outline, 2 * outline larger each way
        int x = 0, y = 0;                // where it sits in `texture`, an atlas page when packed
        bool packed = false;
        // With an atlas, a line is drawn glyph by glyph from `texture` (a page) instead: no raster of
        // its own, so a number that changes every frame costs none. Valid until the next Get.
        const std::vector<GlyphQuad>* glyphs = nullptr;
    };

    static constexpr std::size_t DefaultMaxEntries = 512;
    static constexpr std::size_t DefaultMaxTexels = 8u << 20;  // about 32 MB of RGBA
    static constexpr int MaxPixelSize = 512;

    TextCache() = default;
    ~TextCache() { Shutdown(); }
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // A missing font logs one error; the cache then answers every request with nothing. With an
    // `atlas`, text is packed into its pages where it fits.
    bool Init(SDL_Renderer* renderer, const std::string& fontPath, TextureAtlas* atlas = nullptr);
    // Forgets every text packed in the atlas (it is about to be reset).
    void DropPacked();
    void Shutdown();
    bool HasFont() const { return _font != nullptr; }

    // The white texture of `text` (UTF-8) at `pixelSize` (font size in output pixels), with the glyphs
    // grown by `outline` pixels when it is above 0. `wrapWidth` > 0 wraps at that many pixels; '\n'
    // always breaks. Rendered on the first request, then served from the cache. With an atlas every
    // text is laid out from its glyphs; `make` false then gives nothing rather than rasterise one.
    Texture Get(std::string_view text, int pixelSize, int outline = 0, int wrapWidth = 0,
                TextLineAlign lineAlign = TextLineAlign::Left, bool make = true);
    // With an atlas, the box Get would give a left-aligned text, from the glyphs' metrics alone (no
    // raster made); false without an atlas or when the text cannot be laid out.
    bool Measure(std::string_view text, int pixelSize, int outline, int wrapWidth, int& width, int& height);
    // Height of one line at `pixelSize`, 0 without a font.
    int LineHeight(int pixelSize);

    // The font sizes some glyph has a raster at (at any outline), smallest first.
    const std::vector<int>& GlyphSizes() const { return _glyphSizes; }

    void SetLimits(std::size_t maxEntries, std::size_t maxTexels);
    std::size_t Entries() const { return _lru.size(); }
    std::size_t Texels() const { return _texels; }
    // Text textures rendered so far (cache misses), for tests and benchmarks.
    int RenderCount() const { return _renderCount; }

private:
    // Views into the entry's own string, so lookups with a caller's string_view build nothing.
    struct Key {
        std::string_view text;
        int pixelSize, outline, wrapWidth;
        TextLineAlign lineAlign;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::string text;
        Key key;
        Texture texture;
        std::vector<GlyphQuad> glyphs;
    };
    // A glyph of one size and outline packed in the atlas, with the metrics a line is laid out by.
    struct Glyph {
        bool measured = false;
        int raster = 0;  // 1 packed, -1 cannot be, 0 not asked for yet
        SDL_Texture* page = nullptr;
        int srcX = 0, srcY = 0, width = 0, height = 0;
        int minX = 0, top = 0, advance = 0;  // SDL_ttf's glyph metrics at outline 0
    };
    enum class Need { Metrics, RasterIfMade, Raster };
    const Glyph* GlyphFor(char32_t c, int pixelSize, int outline, Need need);
    // Width of one line, -1 when SDL_ttf cannot size it.
    int LineWidth(std::string_view line, int pixelSize, int outline);
    // The lines of `text`: at '\n', and where a line would grow past `limit` pixels (0: never).
    void BreakLines(std::string_view text, int pixelSize, int limit, std::vector<std::string_view>& out);
    // `text` as glyphs of the atlas, into `entry` when there is one, and its box; false when a glyph is
    // not there to be had (or, for RasterIfMade, has no raster yet).
    bool LayOut(std::string_view text, int pixelSize, int outline, int wrapWidth, TextLineAlign lineAlign,
                Need need, Entry* entry, int& boxWidth, int& boxHeight);

    Texture Render(std::string_view text, int pixelSize, int outline, int wrapWidth, TextLineAlign lineAlign);
    void UseSize(int pixelSize, int outline);
    void EvictToLimits();

    SDL_Renderer* _renderer = nullptr;
    TextureAtlas* _atlas = nullptr;
    TTF_Font* _font = nullptr;
    bool _ttfStarted = false;
    int _fontSize = 0, _fontOutline = 0;
    std::list<Entry> _lru;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> _index;
    std::size_t _texels = 0;
    std::size_t _maxEntries = DefaultMaxEntries, _maxTexels = DefaultMaxTexels;
    std::string _scratch;  // null-terminated copy for SDL_ttf, reused
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    std::vector<int> _glyphSizes;
    // Scratch of LayOut, reused.
    struct Placed {
        const Glyph* plain;
        const Glyph* drawn;
        int pen;
    };
    std::vector<std::string_view> _lines;
    std::vector<Placed> _placed;
    // Boxes Measure has worked out, by text and sizes; forgotten all at once when there are many.
    static constexpr std::size_t MaxMeasured = 4096;
    std::unordered_map<std::string, std::pair<int, int>> _measured;
    std::string _measureKey;
    int _renderCount = 0;
};

}  // namespace platform
