#include "platform/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "platform/Log.h"
#include "platform/TextureAtlas.h"

namespace platform {

std::size_t TextCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.pixelSize));
    mix(static_cast<std::size_t>(k.outline));
    mix(static_cast<std::size_t>(k.wrapWidth));
    mix(static_cast<std::size_t>(k.lineAlign));
    return h;
}

bool TextCache::Init(SDL_Renderer* renderer, const std::string& fontPath, TextureAtlas* atlas) {
    Shutdown();
    _renderer = renderer;
    _atlas = atlas;
    if (TTF_Init() != 0) {
        Log::Error(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        return false;
    }
    _ttfStarted = true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontPath, ec)) {
        Log::Error("text: font '" + fontPath + "' not found; text will not be drawn");
        return false;
    }
    _font = TTF_OpenFont(fontPath.c_str(), 32);
    if (!_font) {
        Log::Error("text: cannot open font '" + fontPath + "': " + TTF_GetError() +
                   "; text will not be drawn");
        return false;
    }
    _fontSize = 32;
    _fontOutline = 0;
    _scratch.reserve(256);
    return true;
}

void TextCache::DropPacked() {
    for (auto it = _lru.begin(); it != _lru.end();) {
        if (!it->texture.packed) {
            ++it;
            continue;
        }
        _texels -= static_cast<std::size_t>(it->texture.width) * static_cast<std::size_t>(it->texture.height);
        _index.erase(it->key);
        it = _lru.erase(it);
    }
}

void TextCache::Shutdown() {
    for (Entry& e : _lru) {
        if (e.texture.texture && !e.texture.packed) SDL_DestroyTexture(e.texture.texture);
    }
    _lru.clear();
    _index.clear();
    _texels = 0;
    if (_font) TTF_CloseFont(_font);
    _font = nullptr;
    if (_ttfStarted) TTF_Quit();
    _ttfStarted = false;
    _renderer = nullptr;
    _atlas = nullptr;
    _renderCount = 0;
}

void TextCache::SetLimits(std::size_t maxEntries, std::size_t maxTexels) {
    _maxEntries = std::max<std::size_t>(1, maxEntries);
    _maxTexels = maxTexels;
    EvictToLimits();
}

void TextCache::UseSize(int pixelSize, int outline) {
    // Both calls flush SDL_ttf's glyph cache, so skip them when nothing changes.
    if (pixelSize != _fontSize) {
        TTF_SetFontSize(_font, pixelSize);
        _fontSize = pixelSize;
    }
    if (outline != _fontOutline) {
        TTF_SetFontOutline(_font, outline);
        _fontOutline = outline;
    }
}

int TextCache::LineHeight(int pixelSize) {
    if (!_font || pixelSize <= 0) return 0;
    UseSize(std::min(pixelSize, MaxPixelSize), 0);
    return TTF_FontHeight(_font);
}

TextCache::Texture TextCache::Get(std::string_view text, int pixelSize, int outline, int wrapWidth,
                                  TextLineAlign lineAlign) {
    if (!_font || text.empty() || pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, MaxPixelSize);
    outline = std::clamp(outline, 0, pixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // Line alignment only matters when there can be several lines.
    bool multiLine = wrapWidth > 0 || text.find('\n') != std::string_view::npos;
    if (!multiLine) lineAlign = TextLineAlign::Left;

    Key probe{text, pixelSize, outline, wrapWidth, lineAlign};
    if (auto found = _index.find(probe); found != _index.end()) {
        if (found->second != _lru.begin()) _lru.splice(_lru.begin(), _lru, found->second);
        return found->second->texture;
    }

    Texture texture = Render(text, pixelSize, outline, wrapWidth, lineAlign);
    // Failures are cached too, so a bad string logs once instead of every frame.
    _lru.emplace_front();
    Entry& entry = _lru.front();
    entry.text = std::string(text);
    entry.key = {entry.text, pixelSize, outline, wrapWidth, lineAlign};
    entry.texture = texture;
    _index.emplace(entry.key, _lru.begin());
    _texels += static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height);
    EvictToLimits();
    return texture;
}

void TextCache::EvictToLimits() {
    // The newest entry always stays: it is about to be drawn.
    while (_lru.size() > 1 && (_lru.size() > _maxEntries || _texels > _maxTexels)) {
        Entry& old = _lru.back();
        _texels -= static_cast<std::size_t>(old.texture.width) * static_cast<std::size_t>(old.texture.height);
        if (old.texture.texture && !old.texture.packed) SDL_DestroyTexture(old.texture.texture);
        _index.erase(old.key);
        _lru.pop_back();
    }
}

TextCache::Texture TextCache::Render(std::string_view text, int pixelSize, int outline, int wrapWidth,
                                     TextLineAlign lineAlign) {
    UseSize(pixelSize, outline);
    _scratch.assign(text);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (wrapWidth > 0 || text.find('\n') != std::string_view::npos) {
        TTF_SetFontWrappedAlign(_font, lineAlign == TextLineAlign::Centre  ? TTF_WRAPPED_ALIGN_CENTER
                                       : lineAlign == TextLineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                           : TTF_WRAPPED_ALIGN_LEFT);
        surface =
            TTF_RenderUTF8_Blended_Wrapped(_font, _scratch.c_str(), white, static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(_font, _scratch.c_str(), white);
    }
    ++_renderCount;
    if (!surface) {
        Log::Error("text: cannot render '" + _scratch + "': " + TTF_GetError());
        return {};
    }
    Texture result{nullptr, surface->w, surface->h};
    if (_atlas && _atlas->Enabled()) {
        SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? surface
                                : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        AtlasRegion region;
        if (argb && _atlas->Add(argb, region))
            result = {region.page, surface->w, surface->h, region.x, region.y, true};
        if (argb && argb != surface) SDL_FreeSurface(argb);
    }
    if (result.packed) {
        SDL_FreeSurface(surface);
        return result;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    result.texture = texture;
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error("text: cannot make a texture for '" + _scratch + "': " + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return result;
}

}  // namespace platform
