#include "platform/TextureAtlas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// One transparent pixel on every side of a raster.
constexpr int Gutter = 1;
// The white block in each page's corner, in its own gutter.
constexpr int WhiteSide = 3;
}  // namespace

void TextureAtlas::Shutdown() {
    for (Page& p : _pages) SDL_DestroyTexture(p.texture);
    _pages.clear();
    _renderer = nullptr;
    _full = false;
    _packed = 0;
}

void TextureAtlas::Reset() {
    for (Page& p : _pages) {
        p.shelves.clear();
        p.nextY = WhiteSide + Gutter;
    }
    _full = false;
    _packed = 0;
}

bool TextureAtlas::NewPage() {
    if (static_cast<int>(_pages.size()) >= MaxPageCount()) return false;
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, _side, _side);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Only what is written is ever sampled: each raster with its clear gutter, and the white block.
    const Uint32 white[WhiteSide * WhiteSide] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const SDL_Rect corner{0, 0, WhiteSide, WhiteSide};
    SDL_UpdateTexture(t, &corner, white, WhiteSide * 4);
    Page& page = _pages.emplace_back();
    page.texture = t;
    page.nextY = WhiteSide + Gutter;
    return true;
}

SDL_Texture* TextureAtlas::AnyPage() {
    if (_pages.empty() && (!_renderer || !NewPage())) return nullptr;
    return _pages.front().texture;
}

bool TextureAtlas::Place(Page& page, int w, int h, int& x, int& y) {
    // The lowest shelf that takes it without wasting much of its height, else a new shelf.
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.x + w <= _side &&
            (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (page.nextY + h > _side) return false;
        best = &page.shelves.emplace_back(Shelf{page.nextY, h, 0});
        page.nextY += h;
        if (best->x + w > _side) return false;
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

bool TextureAtlas::Add(SDL_Surface* surface, AtlasRegion& out) {
    if (!_renderer || _full || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        surface->w > MaxRasterSide || surface->h > MaxRasterSide || surface->w < 1 || surface->h < 1)
        return false;
    const int w = surface->w + 2 * Gutter, h = surface->h + 2 * Gutter;
    int x = 0, y = 0;
    Page* home = nullptr;
    for (Page& p : _pages)
        if (Place(p, w, h, x, y)) {
            home = &p;
            break;
        }
    if (!home) {
        if (!NewPage() || !Place(_pages.back(), w, h, x, y)) {
            _full = true;
            return false;
        }
        home = &_pages.back();
    }
    // Written with its gutter, which may hold what was packed there before a Reset.
    _scratch.assign(std::size_t(w) * std::size_t(h), 0);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int row = 0; row < surface->h; ++row)
        std::memcpy(&_scratch[std::size_t(row + Gutter) * w + Gutter],
                    static_cast<const Uint8*>(surface->pixels) + std::size_t(row) * surface->pitch,
                    std::size_t(surface->w) * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect whole{x, y, w, h};
    if (SDL_UpdateTexture(home->texture, &whole, _scratch.data(), w * 4) != 0) return false;
    const SDL_Rect inside{x + Gutter, y + Gutter, surface->w, surface->h};
    out = {home->texture, inside.x, inside.y, surface->w, surface->h};
    _packed += std::size_t(w) * std::size_t(h);
    return true;
}

}  // namespace platform
