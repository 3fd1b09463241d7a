#pragma once
// Rasters packed into a few large textures ("pages"), so that draws one after another share a texture
// and a GPU renderer sends them in one draw call (SDL merges consecutive draws of one texture and
// blend mode). Each page is packed along its skyline: a raster goes where its bottom edge comes
// least far down, with a transparent pixel around it so linear sampling never bleeds a neighbour
// in. Each page keeps a white block, so shapes drawn with it batch with the sprites around them.
// Nothing is freed one by one: the owner drops every packed raster at once (Reset, or Trim to give
// spare pages back), and a raster that is too big for a page has a texture of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

struct AtlasRegion {
    SDL_Texture* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

class TextureAtlas {
public:
    // A page is 4096x2048, 32 MB, where the GPU takes 4096 (every phone's WebGL does; else a square as
    // large as it takes, up to 2048): a level at a phone's 1080x1920 packs about 7 million texels
    // into 1,900 of its 2,048 rows, so its frame is a handful of draw calls (a 4096 square, 64 MB,
    // would stand half empty). Further pages are made only when one is full.
    static constexpr int PageWidth = 4096, PageHeight = 2048, SmallPageSide = 2048;
    static constexpr int MaxPages = 4;
    // Larger rasters (the field, panels and their scale tweens) are few and drawn alone anyway; in
    // a page they would fill it.
    static constexpr int MaxRasterSide = 512;

    TextureAtlas() = default;
    ~TextureAtlas() { Shutdown(); }
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // `maxTextureSide`: the renderer's largest texture, 0 when it has no limit.
    void Init(SDL_Renderer* renderer, int maxTextureSide = 0) {
        Shutdown();
        _renderer = renderer;
        if (maxTextureSide <= 0 || maxTextureSide >= PageWidth) {
            _width = PageWidth;
            _height = PageHeight;
        } else {
            _width = _height = std::min(maxTextureSide, SmallPageSide);
        }
    }
    int Width() const { return _width; }
    int Height() const { return _height; }
    int MaxPageCount() const { return MaxPages; }
    void Shutdown();
    bool Enabled() const { return _renderer != nullptr; }

    // Copies `surface` (ARGB8888) into a page. False when it is too big, when the pages are full (Full
    // then says so until Reset) or without a renderer.
    bool Add(SDL_Surface* surface, AtlasRegion& out);
    bool Full() const { return _full; }
    // Forgets every packed raster; the pages are kept and written over.
    void Reset();
    // Reset, and every page but the first is given back.
    void Trim();

    // The page shapes are drawn from when no raster was drawn before them, and a white texel of any
    // page in its texture coordinates.
    SDL_Texture* AnyPage();
    float WhiteU() const { return 1.5f / float(_width); }
    float WhiteV() const { return 1.5f / float(_height); }

    int Pages() const { return static_cast<int>(_pages.size()); }
    // The GPU memory the pages take (4 bytes a texel).
    std::size_t Bytes() const { return _pages.size() * std::size_t(_width) * std::size_t(_height) * 4; }
    std::size_t PixelsPacked() const { return _packed; }

private:
    // A stretch of the page's top edge of what is packed: [x, x + width) is filled down to y.
    struct Span {
        int x = 0, y = 0, width = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Span> skyline;  // left to right, covering the page's width
    };
    bool NewPage();
    void Clear(Page& page) const;
    bool Place(Page& page, int w, int h, int& x, int& y);

    SDL_Renderer* _renderer = nullptr;
    int _width = PageWidth, _height = PageHeight;
    std::vector<Page> _pages;
    bool _full = false;
    std::size_t _packed = 0;
    std::vector<std::uint32_t> _scratch;  // a raster with its gutter, on its way to a page
};

}  // namespace platform
