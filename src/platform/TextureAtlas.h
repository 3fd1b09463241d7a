#pragma once
// Rasters packed into a few large textures ("pages"), so that draws one after another share a texture
// and a GPU renderer sends them in one draw call (SDL merges consecutive draws of one texture and
// blend mode). Rows ("shelves") of rasters of about one height, a transparent pixel around each so
// linear sampling never bleeds a neighbour in. Each page keeps a white block, so shapes drawn with
// it batch with the sprites around them. Nothing is freed one by one: once the pages are full the
// owner drops every packed raster at a frame's start and packs anew (Reset), and a raster that is
// too big for a page has a texture of its own.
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
    // Pages are as large as the GPU takes up to LargePageSide (every phone's WebGL takes 4096), fewer
    // of them the larger they are: one page for a whole level keeps its draws in one run.
    static constexpr int PageSide = 2048, LargePageSide = 4096;
    static constexpr int MaxPages = 6, MaxLargePages = 2;
    // Larger rasters (the field, panels and their scale tweens) are few and drawn alone anyway; in
    // a page they would fill it.
    static constexpr int MaxRasterSide = 512;

    TextureAtlas() = default;
    ~TextureAtlas() { Shutdown(); }
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // `maxTextureSide`: the renderer's largest texture, 0 when it has no limit worth a larger page.
    void Init(SDL_Renderer* renderer, int maxTextureSide = 0) {
        Shutdown();
        _renderer = renderer;
        _side = maxTextureSide >= LargePageSide ? LargePageSide : PageSide;
    }
    int Side() const { return _side; }
    int MaxPageCount() const { return _side == LargePageSide ? MaxLargePages : MaxPages; }
    void Shutdown();
    bool Enabled() const { return _renderer != nullptr; }

    // Copies `surface` (ARGB8888) into a page. False when it is too big, when the pages are full (Full
    // then says so until Reset) or without a renderer.
    bool Add(SDL_Surface* surface, AtlasRegion& out);
    bool Full() const { return _full; }
    // Forgets every packed raster; the pages are kept and written over.
    void Reset();

    // The page shapes are drawn from when no raster was drawn before them, and a white texel of any
    // page in its texture coordinates.
    SDL_Texture* AnyPage();
    float WhiteU() const { return 1.5f / float(_side); }
    float WhiteV() const { return 1.5f / float(_side); }

    int Pages() const { return static_cast<int>(_pages.size()); }
    std::size_t PixelsPacked() const { return _packed; }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    bool NewPage();
    bool Place(Page& page, int w, int h, int& x, int& y);

    SDL_Renderer* _renderer = nullptr;
    int _side = PageSide;
    std::vector<Page> _pages;
    bool _full = false;
    std::size_t _packed = 0;
    std::vector<std::uint32_t> _scratch;  // a raster with its gutter, on its way to a page
};

}  // namespace platform
