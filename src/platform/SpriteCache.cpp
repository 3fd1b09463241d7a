#include "platform/SpriteCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace platform {

namespace {

// Raster scales step by a quarter octave, so drawing sizes that differ by a few percent share one raster.
constexpr float BucketsPerOctave = 4;
// Below this longest side a raster is not worth its own bucket: tiny draws downscale a small one.
constexpr float MinRasterSide = 32;

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = std::move(text).str();
    return true;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, converted);
    SDL_FreeSurface(converted);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

SpriteCache::Texture MakeFlatTexture(SDL_Renderer* renderer, int side, Uint32 fill, int border, Uint32 edge) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return {};
    SDL_FillRect(surface, nullptr, edge);
    SDL_Rect inner{border, border, side - 2 * border, side - 2 * border};
    SDL_FillRect(surface, &inner, fill);
    SpriteCache::Texture t{MakeTexture(renderer, surface), side, side};
    SDL_FreeSurface(surface);
    return t;
}

// A length attribute in user units; units other than px are left to the viewBox.
bool ParseLength(std::string_view value, float& out) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || !(v > 0)) return false;
    std::string_view unit(end, value.data() + value.size() - end);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return false;
    out = v;
    return true;
}

bool ParseViewBox(std::string_view value, Vector2& size) {
    float numbers[4];
    const char* p = value.data();
    const char* end = value.data() + value.size();
    for (float& n : numbers) {
        while (p < end && (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        auto [next, ec] = std::from_chars(p, end, n);
        if (ec != std::errc()) return false;
        p = next;
    }
    if (!(numbers[2] > 0 && numbers[3] > 0)) return false;
    size = {numbers[2], numbers[3]};
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool SpriteCache::Init(SDL_Renderer* renderer, std::string artDir) {
    Shutdown();
    _renderer = renderer;
    _artDir = std::move(artDir);
    _entries.emplace_back();  // "no sprite"
    _placeholder = MakeFlatTexture(renderer, 32, 0xFFFF00FFu, 3, 0xFF202020u);
    _white = MakeFlatTexture(renderer, 8, 0xFFFFFFFFu, 0, 0xFFFFFFFFu);
    if (!_placeholder.texture || !_white.texture) {
        Log::Error(std::string("graphics: cannot create built-in textures: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SpriteCache::Shutdown() {
    for (Entry& e : _entries) DestroyRasters(e);
    _entries.clear();
    _byName.clear();
    for (Texture* t : {&_placeholder, &_white}) {
        if (t->texture) SDL_DestroyTexture(t->texture);
        *t = {};
    }
    _renderer = nullptr;
    _rasterCount = 0;
}

void SpriteCache::DestroyRasters(Entry& entry) {
    for (Raster& r : entry.rasters) SDL_DestroyTexture(r.texture);
    entry.rasters.clear();
}

bool SpriteCache::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == '/';
        if (!ok) return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

SpriteId SpriteCache::Load(std::string_view name) {
    if (name.empty()) return {};
    if (auto found = _byName.find(name); found != _byName.end()) return {found->second};
    if (!_renderer) {
        Log::Error(std::string("sprite '").append(name).append("': graphics is not initialised"));
        return {};
    }

    auto index = static_cast<std::uint32_t>(_entries.size());
    Entry& entry = _entries.emplace_back();
    entry.name = std::string(name);
    _byName.emplace(entry.name, index);
    Prepare(entry);
    return {index};
}

bool SpriteCache::Prepare(Entry& entry) {
    const std::string& name = entry.name;
    if (!IsSafeName(name)) {
        MarkBroken(entry, "not a valid art name");
        return false;
    }
    namespace fs = std::filesystem;
    fs::path base = fs::path(_artDir) / name;
    fs::path path;
    std::error_code ec;
    if (EndsWith(name, ".svg") || EndsWith(name, ".png")) {
        if (fs::is_regular_file(base, ec)) path = base;
    } else {
        for (const char* ext : {".svg", ".png"}) {
            fs::path candidate = base;
            candidate += ext;
            if (fs::is_regular_file(candidate, ec)) {
                path = candidate;
                break;
            }
        }
    }
    if (path.empty()) {
        std::string why = EndsWith(name, ".svg") || EndsWith(name, ".png")
                              ? "no such file in " + _artDir
                              : "no " + name + ".svg or " + name + ".png in " + _artDir;
        MarkBroken(entry, why);
        return false;
    }

    if (path.extension() == ".svg") {
        if (!ReadWholeFile(path, entry.svg)) {
            MarkBroken(entry, "cannot read " + path.string());
            return false;
        }
        if (!ReadSvgSize(entry.svg, entry.natural)) {
            MarkBroken(entry, path.string() + " states neither width/height nor viewBox");
            return false;
        }
        entry.isSvg = true;
        return true;
    }

    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        MarkBroken(entry, "cannot load " + path.string() + ": " + IMG_GetError());
        return false;
    }
    Raster raster{MakeTexture(_renderer, surface), surface->w, surface->h, 1, 0};
    SDL_FreeSurface(surface);
    if (!raster.texture) {
        MarkBroken(entry, std::string("cannot make a texture: ") + SDL_GetError());
        return false;
    }
    entry.natural = {static_cast<float>(raster.width), static_cast<float>(raster.height)};
    entry.rasters.push_back(raster);
    ++_rasterCount;
    return true;
}

void SpriteCache::MarkBroken(Entry& entry, std::string_view why) {
    Log::Error(std::string("sprite '").append(entry.name).append("': ").append(why));
    DestroyRasters(entry);
    entry.svg.clear();
    entry.svg.shrink_to_fit();
    entry.missing = true;
    entry.isSvg = false;
    entry.natural = {PlaceholderSize, PlaceholderSize};
}

Vector2 SpriteCache::NaturalSize(SpriteId id) const {
    if (!id.Valid() || id.index >= _entries.size()) return {0, 0};
    return _entries[id.index].natural;
}

bool SpriteCache::IsMissing(SpriteId id) const {
    return id.Valid() && id.index < _entries.size() && _entries[id.index].missing;
}

std::string_view SpriteCache::Name(SpriteId id) const {
    if (!id.Valid() || id.index >= _entries.size()) return {};
    return _entries[id.index].name;
}

SpriteCache::Texture SpriteCache::Acquire(SpriteId id, float scale) {
    if (!id.Valid() || id.index >= _entries.size()) return _white;
    Entry& entry = _entries[id.index];
    if (entry.missing) return _placeholder;
    ++_useClock;
    if (!entry.isSvg) {
        if (entry.rasters.empty()) return _placeholder;
        entry.rasters.front().lastUse = _useClock;
        return {entry.rasters.front().texture, entry.rasters.front().width, entry.rasters.front().height};
    }

    float longest = std::max(entry.natural.x, entry.natural.y);
    float maxScale = MaxRasterSide / longest;
    float minScale = std::min(MinRasterSide / longest, maxScale);
    float need = std::clamp(std::isfinite(scale) ? scale : 1.f, minScale, maxScale);

    // Prefer the smallest raster at least as big as needed; else a slightly smaller one.
    Raster* best = nullptr;
    for (Raster& r : entry.rasters) {
        if (r.scale < need * 0.9f || r.scale > need * 1.6f) continue;
        if (!best) {
            best = &r;
        } else if (best->scale < need) {
            if (r.scale > best->scale) best = &r;
        } else if (r.scale >= need && r.scale < best->scale) {
            best = &r;
        }
    }
    if (best) {
        best->lastUse = _useClock;
        return {best->texture, best->width, best->height};
    }
    float bucket = std::exp2(std::ceil(std::log2(need) * BucketsPerOctave - 1e-3f) / BucketsPerOctave);
    return Rasterise(entry, std::min(bucket, maxScale));
}

SpriteCache::Texture SpriteCache::Rasterise(Entry& entry, float scale) {
    int w = std::max(1, static_cast<int>(std::ceil(entry.natural.x * scale - 1e-3f)));
    int h = std::max(1, static_cast<int>(std::ceil(entry.natural.y * scale - 1e-3f)));
    SDL_RWops* source = SDL_RWFromConstMem(entry.svg.data(), static_cast<int>(entry.svg.size()));
    SDL_Surface* surface = source ? IMG_LoadSizedSVG_RW(source, w, h) : nullptr;
    if (source) SDL_RWclose(source);
    if (!surface) {
        MarkBroken(entry, std::string("cannot rasterise: ") + IMG_GetError());
        return _placeholder;
    }
    Raster raster{MakeTexture(_renderer, surface), surface->w, surface->h, scale, _useClock};
    SDL_FreeSurface(surface);
    if (!raster.texture) {
        MarkBroken(entry, std::string("cannot make a texture: ") + SDL_GetError());
        return _placeholder;
    }
    ++_rasterCount;
    if (static_cast<int>(entry.rasters.size()) >= MaxRastersPerSprite) {
        auto oldest =
            std::min_element(entry.rasters.begin(), entry.rasters.end(),
                             [](const Raster& a, const Raster& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        *oldest = raster;
    } else {
        entry.rasters.push_back(raster);
    }
    return {raster.texture, raster.width, raster.height};
}

bool SpriteCache::ReadSvgSize(std::string_view svg, Vector2& size) {
    // Find the root element, skipping "<?xml", "<!--" and "<!DOCTYPE".
    std::size_t at = 0;
    for (;;) {
        at = svg.find("<svg", at);
        if (at == std::string_view::npos) return false;
        if (at + 4 < svg.size() && (IsSpace(svg[at + 4]) || svg[at + 4] == '>')) break;
        at += 4;
    }
    std::size_t p = at + 4;
    float width = 0, height = 0;
    bool hasWidth = false, hasHeight = false, hasViewBox = false;
    Vector2 viewBox{0, 0};
    while (p < svg.size()) {
        while (p < svg.size() && IsSpace(svg[p])) ++p;
        if (p >= svg.size() || svg[p] == '>' || svg[p] == '/') break;
        std::size_t nameStart = p;
        while (p < svg.size() && svg[p] != '=' && !IsSpace(svg[p]) && svg[p] != '>') ++p;
        std::string_view name = svg.substr(nameStart, p - nameStart);
        while (p < svg.size() && IsSpace(svg[p])) ++p;
        if (p >= svg.size() || svg[p] != '=') continue;  // attribute without a value
        ++p;
        while (p < svg.size() && IsSpace(svg[p])) ++p;
        if (p >= svg.size() || (svg[p] != '"' && svg[p] != '\'')) return false;
        char quote = svg[p++];
        std::size_t close = svg.find(quote, p);
        if (close == std::string_view::npos) return false;
        std::string_view value = svg.substr(p, close - p);
        p = close + 1;
        if (name == "width")
            hasWidth = ParseLength(value, width);
        else if (name == "height")
            hasHeight = ParseLength(value, height);
        else if (name == "viewBox")
            hasViewBox = ParseViewBox(value, viewBox);
    }
    if (hasWidth && hasHeight) {
        size = {width, height};
        return true;
    }
    if (hasViewBox) {
        // One stated length keeps the viewBox's aspect.
        if (hasWidth)
            size = {width, width * viewBox.y / viewBox.x};
        else if (hasHeight)
            size = {height * viewBox.x / viewBox.y, height};
        else
            size = viewBox;
        return true;
    }
    return false;
}

}  // namespace platform
