#include "platform/TextureAtlas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Log.h"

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

void TextureAtlas::Clear(Page& page) const {
    // The white block's rows stay out of reach.
    page.skyline.assign(1, Span{0, WhiteSide + Gutter, _width});
}

void TextureAtlas::Reset() {
    for (Page& p : _pages) Clear(p);
    _full = false;
    _packed = 0;
}

void TextureAtlas::Trim() {
    for (std::size_t i = 1; i < _pages.size(); ++i) SDL_DestroyTexture(_pages[i].texture);
    if (_pages.size() > 1) _pages.resize(1);
    Reset();
}

bool TextureAtlas::NewPage() {
    if (static_cast<int>(_pages.size()) >= MaxPageCount()) return false;
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, _width, _height);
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
    Clear(page);
    Log::Info("graphics: atlas page " + std::to_string(_pages.size()) + " of " + std::to_string(MaxPages) +
              " (" + std::to_string(_width) + "x" + std::to_string(_height) + "), " +
              std::to_string(Bytes() >> 20) + " MB of pages");
    return true;
}

SDL_Texture* TextureAtlas::AnyPage() {
    if (_pages.empty() && (!_renderer || !NewPage())) return nullptr;
    return _pages.front().texture;
}

bool TextureAtlas::Place(Page& page, int w, int h, int& x, int& y) {
    // The place whose bottom edge comes least far down the page, the leftmost of equals: the raster
    // sits on the highest part of the skyline under it.
    std::vector<Span>& sky = page.skyline;
    int bestBottom = 0, bestY = 0;
    std::size_t best = sky.size();
    for (std::size_t i = 0; i < sky.size(); ++i) {
        const int left = sky[i].x;
        if (left + w > _width) break;
        int top = 0;
        for (std::size_t j = i, reach = std::size_t(left); reach < std::size_t(left + w); ++j) {
            top = std::max(top, sky[j].y);
            reach = std::size_t(sky[j].x + sky[j].width);
        }
        if (top + h > _height) continue;
        if (best == sky.size() || top + h < bestBottom) {
            best = i;
            bestBottom = top + h;
            bestY = top;
        }
    }
    if (best == sky.size()) return false;
    x = sky[best].x;
    y = bestY;
    // The raster's span replaces what it covers; a span it covers in part keeps the rest.
    const int right = x + w;
    std::size_t end = best;
    while (end < sky.size() && sky[end].x + sky[end].width <= right) ++end;
    Span rest{};
    const bool split = end < sky.size() && sky[end].x < right;
    if (split) {
        rest = {right, sky[end].y, sky[end].x + sky[end].width - right};
        ++end;
    }
    sky.erase(sky.begin() + std::ptrdiff_t(best), sky.begin() + std::ptrdiff_t(end));
    sky.insert(sky.begin() + std::ptrdiff_t(best), Span{x, y + h, w});
    if (split) sky.insert(sky.begin() + std::ptrdiff_t(best + 1), rest);
    // Neighbours at one height are one span.
    for (std::size_t i = 0; i + 1 < sky.size();) {
        if (sky[i].y == sky[i + 1].y) {
            sky[i].width += sky[i + 1].width;
            sky.erase(sky.begin() + std::ptrdiff_t(i + 1));
        } else {
            ++i;
        }
    }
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
