#include "platform/SpriteCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/TextureAtlas.h"

namespace platform {

namespace {

// Raster scales step by a quarter octave, so drawing sizes that differ by a few percent share one raster.
constexpr float BucketsPerOctave = 4;
// Below this longest side a raster is not worth its own bucket: tiny draws downscale a small one.
constexpr float MinRasterSide = 32;

// The length test comes first because the subtraction would wrap for a text shorter than the tail.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Plain stdio: the streams library would be a large part of the browser build for this alone.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::FILE* in = std::fopen(path.string().c_str(), "rb");
    if (!in) return false;
    out.clear();
    char block[16384];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) out.append(block, n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// The caller keeps ownership of `surface`; only the converted copy is freed here. Returns null
// when either SDL step fails.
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

// Paints the whole square in the edge colour, then the inside over it: side 32 with border 3
// leaves a 26 x 26 centre. The texture inside the result can be null, which Init checks.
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
    // from_chars does not skip leading blanks, hence the loop above, and it ignores the locale, so
    // a decimal point reads the same everywhere.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || !(v > 0)) return false;
    std::string_view unit(end, value.data() + value.size() - end);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    // "24" and "24px" pass; "100%" and "10mm" fail and leave `out` as it was.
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
    // The first two numbers, the origin, are parsed only to get past them: "0 0 64 32" gives 64 x
    // 32. Zero, negative and NaN sizes are refused.
    if (!(numbers[2] > 0 && numbers[3] > 0)) return false;
    size = {numbers[2], numbers[3]};
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the root element's start tag begins ("<svg"), past "<?xml", "<!--" and "<!DOCTYPE"; npos
// when there is none.
std::size_t RootStart(std::string_view svg) {
    for (std::size_t at = 0;; at += 4) {
        // The character after the match must end the name, so an element such as <svgx is passed
        // over and the search resumes behind it.
        at = svg.find("<svg", at);
        if (at == std::string_view::npos ||
            (at + 4 < svg.size() && (IsSpace(svg[at + 4]) || svg[at + 4] == '>')))
            return at;
    }
}

// Where the root element's start tag ends ('>' or "/>"), past quoted values; npos when it never does.
std::size_t RootTagEnd(std::string_view svg, bool& hasViewBox) {
    const std::size_t at = RootStart(svg);
    if (at == std::string_view::npos) return at;
    // Holds the open quote character, so a '>' or the other kind of quote inside a value does not
    // end anything.
    char quote = 0;
    for (std::size_t p = at + 4; p < svg.size(); ++p) {
        char c = svg[p];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            // For "/>" the end is the slash, so that MakeExact can insert attributes in front of
            // it.
            std::size_t end = p > 0 && svg[p - 1] == '/' ? p - 1 : p;
            hasViewBox = svg.substr(at, end - at).find("viewBox") != std::string_view::npos;
            return end;
        }
    }
    return std::string_view::npos;
}

// Needs a locked surface with 32-bit pixels. Rows are found through the pitch, as they may be
// padded. The middle row of an odd height stays where it is.
void Mirror(SDL_Surface* s, bool x, bool y) {
    auto row = [s](int r) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + r * s->pitch);
    };
    if (x)
        for (int r = 0; r < s->h; ++r) std::reverse(row(r), row(r) + s->w);
    if (y)
        for (int r = 0; r < s->h / 2; ++r) std::swap_ranges(row(r), row(r) + s->w, row(s->h - 1 - r));
}

// The box a width x height rectangle fills once turned by `degrees`.
void TurnedBox(int width, int height, float degrees, int& outW, int& outH) {
    const float a = degrees * 0.017453293f, c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // The small subtraction absorbs rounding: a quarter turn of 100 x 40 should be 40 wide, and a
    // result a hair above 40 would otherwise become 41.
    outW = std::max(1, static_cast<int>(std::ceil(width * c + height * s - 1e-3f)));
    outH = std::max(1, static_cast<int>(std::ceil(width * s + height * c - 1e-3f)));
}

// `src` (ARGB8888, locked) turned counter-clockwise on the screen about its centre, sampled
// bilinearly in premultiplied colour so the transparent surround leaves no dark fringe.
SDL_Surface* Turn(SDL_Surface* src, float degrees) {
    // The result is a new surface that the caller must free; `src` is only read. Each target pixel
    // is traced back to a source position, so the turned picture has no holes.
    int w = 0, h = 0;
    TurnedBox(src->w, src->h, degrees, w, h);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    const float a = degrees * 0.017453293f, c = std::cos(a), s = std::sin(a);
    const float scx = src->w * 0.5f, scy = src->h * 0.5f, dcx = w * 0.5f, dcy = h * 0.5f;
    auto texel = [src](int x, int y, float out[4]) {
        // Outside the source counts as fully transparent, which blends the turned edges smoothly
        // into the surround.
        if (x < 0 || y < 0 || x >= src->w || y >= src->h) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        const Uint32 p =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch)[x];
        const float alpha = float(p >> 24);
        out[3] = alpha;
        for (int k = 0; k < 3; ++k) out[k] = float((p >> (8 * k)) & 0xFFu) * alpha;
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < w; ++x) {
            // y points down on the screen, so a counter-clockwise turn reads the source this way.
            const float dx = x + 0.5f - dcx, dy = y + 0.5f - dcy;
            // The half-pixel shifts work with pixel centres; without them the picture would drift
            // by half a pixel.
            const float sx = scx + c * dx - s * dy - 0.5f, sy = scy + s * dx + c * dy - 0.5f;
            // floor, not a plain cast: -0.3 must give cell -1 with fraction 0.7, while a cast
            // would give 0 and a negative weight.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            float t[4][4];
            texel(x0, y0, t[0]);
            texel(x0 + 1, y0, t[1]);
            texel(x0, y0 + 1, t[2]);
            texel(x0 + 1, y0 + 1, t[3]);
            float v[4];
            for (int k = 0; k < 4; ++k)
                v[k] =
                    (t[0][k] * (1 - fx) + t[1][k] * fx) * (1 - fy) + (t[2][k] * (1 - fx) + t[3][k] * fx) * fy;
            Uint32 p = 0;
            // Pixels that would round to no alpha stay 0, which also keeps the division below away
            // from zero. Halfway between opaque red and nothing, alpha is 127.5 and red 32512.5,
            // so dividing restores red to 255.
            if (v[3] > 0.5f) {
                p = Uint32(std::lround(std::min(v[3], 255.f))) << 24;
                for (int k = 0; k < 3; ++k)
                    p |= Uint32(std::clamp(std::lround(v[k] / v[3]), 0l, 255l)) << (8 * k);
            }
            row[x] = p;
        }
    }
    return dst;
}

// Expects a locked ARGB8888 surface. One pixel below full alpha is enough for false.
bool AllOpaque(const SDL_Surface* s) {
    for (int r = 0; r < s->h; ++r) {
        const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + r * s->pitch);
        for (int c = 0; c < s->w; ++c)
            if ((p[c] >> 24) != 0xFFu) return false;
    }
    return true;
}

}  // namespace

bool SpriteCache::Init(SDL_Renderer* renderer, std::string artDir, bool keepSurfaces, TextureAtlas* atlas) {
    Shutdown();
    _renderer = renderer;
    _atlas = atlas;
    _keepSurfaces = keepSurfaces;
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
    _atlas = nullptr;
    _rasterCount = 0;
    _exactCount = 0;
    _exactMade = 0;
    _exactBytes = 0;
}

bool SpriteCache::Upload(SDL_Surface* surface, SDL_Texture*& texture, int& x, int& y, bool& packed) {
    x = y = 0;
    packed = false;
    if (_atlas && _atlas->Enabled() && surface) {
        SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? surface
                                : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        AtlasRegion region;
        packed = argb && _atlas->Add(argb, region);
        if (argb && argb != surface) SDL_FreeSurface(argb);
        if (packed) {
            texture = region.page;
            x = region.x;
            y = region.y;
            return true;
        }
    }
    texture = MakeTexture(_renderer, surface);
    return texture != nullptr;
}

void SpriteCache::DropPacked() {
    for (Entry& entry : _entries) {
        std::erase_if(entry.rasters, [](const Raster& r) { return r.packed; });
        const auto before = entry.exact.size();
        std::erase_if(entry.exact, [this](const Exact& e) {
            if (!e.packed) return false;
            if (e.surface) SDL_FreeSurface(e.surface);
            _exactBytes -= Bytes(e.texWidth, e.texHeight);
            --_exactCount;
            return true;
        });
        if (entry.exact.size() != before) ReindexExact(entry);
    }
}

void SpriteCache::DestroyRasters(Entry& entry) {
    for (Raster& r : entry.rasters)
        if (!r.packed) SDL_DestroyTexture(r.texture);
    entry.rasters.clear();
    for (Exact& e : entry.exact) {
        DestroyExact(e);
        _exactBytes -= Bytes(e.texWidth, e.texHeight);
        --_exactCount;
    }
    entry.exact.clear();
    entry.exactIndex.clear();
}

// Rebuilds the whole hash table, since taking a single key out of a linear probe chain could hide
// the keys behind it. A value of -1 marks a free slot. The mask needs ExactIndexSize to be a power
// of two, and the table must keep a free slot or the probing would not end.
void SpriteCache::ReindexExact(Entry& entry) {
    entry.exactIndex.assign(ExactIndexSize, -1);
    for (std::size_t i = 0; i < entry.exact.size(); ++i) {
        const Exact& e = entry.exact[i];
        std::size_t s = ExactSlot(e.width, e.height, e.flips, e.turn);
        while (entry.exactIndex[s] >= 0) s = (s + 1) & (ExactIndexSize - 1);
        entry.exactIndex[s] = static_cast<std::int16_t>(i);
    }
}

void SpriteCache::DestroyExact(Exact& e) {
    if (!e.packed) SDL_DestroyTexture(e.texture);
    if (e.surface) SDL_FreeSurface(e.surface);
    e.texture = nullptr;
    e.surface = nullptr;
}

// Accepts relative paths built from a small set of characters. "ui/icon.svg" passes; "ui//icon"
// and "../icon" fail, because each part between slashes is tested for being empty, "." or "..".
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
        // The last part has no slash after it and runs to the end of the name.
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
    // Broken entries are found here too, so a missing file is searched for and logged once, not on
    // each call.
    if (auto found = _byName.find(name); found != _byName.end()) return {found->second};
    // No entry is made in this case, so the same name can still load after Init.
    if (!_renderer) {
        Log::Error(std::string("sprite '").append(name).append("': graphics is not initialised"));
        return {};
    }

    auto index = static_cast<std::uint32_t>(_entries.size());
    Entry& entry = _entries.emplace_back();
    entry.name = std::string(name);
    _byName.emplace(entry.name, index);
    // The result is not needed: a broken sprite keeps its id, and Acquire shows the placeholder
    // for it.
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
    // A name with an extension is looked up as it stands; otherwise .svg is tried before .png.
    if (EndsWith(name, ".svg") || EndsWith(name, ".png")) {
        if (fs::is_regular_file(base, ec)) path = base;
    } else {
        for (const char* ext : {".svg", ".png"}) {
            fs::path candidate = base;
            // Appends the text instead of replacing an extension, so "icon.v2" becomes
            // "icon.v2.svg".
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
        // If the tag has no end, rootEnd is npos and AcquireExact refuses the sprite; Acquire does
        // not depend on it. No raster is made yet, only the text is kept.
        entry.rootEnd = RootTagEnd(entry.svg, entry.hasViewBox);
        entry.isSvg = true;
        return true;
    }

    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        MarkBroken(entry, "cannot load " + path.string() + ": " + IMG_GetError());
        return false;
    }
    // A PNG has this one raster at scale 1, whatever scale is asked for later. The surface's size
    // is read before it is freed.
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

// Frees all of the entry's textures, so pointers into its raster lists are dead afterwards.
// `missing` stays set until the entry itself is dropped, and the natural size becomes the
// placeholder's so that layout still gets a usable size.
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

// The view points into the cache's entry and must not outlive Shutdown.
std::string_view SpriteCache::Name(SpriteId id) const {
    if (!id.Valid() || id.index >= _entries.size()) return {};
    return _entries[id.index].name;
}

SpriteCache::Texture SpriteCache::Acquire(SpriteId id, float scale, bool patient) {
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
    float bucket = std::exp2(std::ceil(std::log2(need) * BucketsPerOctave - 1e-3f) / BucketsPerOctave);
    if (!best && patient && !entry.rasters.empty()) {
        // A raster up to twice as large is drawn smaller as well as one of the size; any other size
        // is made only once it has been asked for on SteadyFrames frames in a row.
        Raster *larger = nullptr, *smaller = nullptr;
        for (Raster& r : entry.rasters) {
            if (r.scale >= need) {
                if (!larger || r.scale < larger->scale) larger = &r;
            } else if (!smaller || r.scale > smaller->scale) {
                smaller = &r;
            }
        }
        if (entry.waitBucket != bucket || entry.waitFrame + 1 < _frame) {
            entry.waitBucket = bucket;
            entry.waitHits = 0;
        }
        if (entry.waitFrame != _frame) {
            ++entry.waitHits;
            entry.waitFrame = _frame;
        }
        if ((larger && larger->scale <= need * 2) || entry.waitHits < SteadyFrames)
            best = larger ? larger : smaller;
    }
    if (best) {
        best->lastUse = _useClock;
        return {best->texture, best->width, best->height, false, nullptr, best->x, best->y, best->packed};
    }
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
    Raster raster{nullptr, surface->w, surface->h, scale, _useClock};
    Upload(surface, raster.texture, raster.x, raster.y, raster.packed);
    SDL_FreeSurface(surface);
    if (!raster.texture) {
        MarkBroken(entry, std::string("cannot make a texture: ") + SDL_GetError());
        return _placeholder;
    }
    ++_rasterCount;
    if (Log::TraceRasters())
        Graphics::TraceRaster(entry.rasters.empty() ? "sprite (first)" : "sprite", entry.name, raster.width,
                              raster.height, scale);
    if (static_cast<int>(entry.rasters.size()) >= MaxRastersPerSprite) {
        auto oldest =
            std::min_element(entry.rasters.begin(), entry.rasters.end(),
                             [](const Raster& a, const Raster& b) { return a.lastUse < b.lastUse; });
        if (!oldest->packed) SDL_DestroyTexture(oldest->texture);
        *oldest = raster;
    } else {
        entry.rasters.push_back(raster);
    }
    return {raster.texture, raster.width, raster.height, false, nullptr, raster.x, raster.y, raster.packed};
}

int SpriteCache::ExactCount(SpriteId id) const {
    if (!id.Valid() || id.index >= _entries.size()) return 0;
    return static_cast<int>(_entries[id.index].exact.size());
}

// One step moves a corner by about half a pixel: 60 x 80 has radius 50, so 0.5 / 50 radians is
// about 0.57 degrees. Small sprites are held to 1 degree.
float SpriteCache::TurnStep(int width, int height) {
    const float radius = 0.5f * std::sqrt(float(width) * float(width) + float(height) * float(height));
    return std::min(1.f, 0.5f / std::max(radius, 1.f) * 57.29578f);
}

SpriteCache::Texture SpriteCache::AcquireExact(SpriteId id, int width, int height, bool flipX, bool flipY,
                                               float turnDegrees, bool forSampling) {
    if (!id.Valid() || id.index >= _entries.size()) return {};
    Entry& entry = _entries[id.index];
    if (!entry.isSvg || entry.missing || entry.rootEnd == std::string::npos || width < 1 || height < 1 ||
        width > MaxRasterSide || height > MaxRasterSide)
        return {};
    if (forSampling && (!_keepSurfaces || turnDegrees != 0)) return {};
    const std::uint8_t flips =
        static_cast<std::uint8_t>((flipX ? 1 : 0) | (flipY ? 2 : 0) | (forSampling ? 4 : 0));
    if (!std::isfinite(turnDegrees)) return {};
    const float step = TurnStep(width, height);
    const float turnSteps = std::round(std::remainder(turnDegrees, 360.f) / step);
    if (std::abs(turnSteps) > 1e6f) return {};
    const int turn = static_cast<int>(turnSteps);
    if (!entry.exactIndex.empty()) {
        for (std::size_t s = ExactSlot(width, height, flips, turn); entry.exactIndex[s] >= 0;
             s = (s + 1) & (ExactIndexSize - 1)) {
            Exact& e = entry.exact[static_cast<std::size_t>(entry.exactIndex[s])];
            if (e.width == width && e.height == height && e.flips == flips && e.turn == turn) {
                e.lastFrame = _frame;
                return {e.texture, e.texWidth, e.texHeight, e.opaque, e.surface, e.x, e.y, e.packed};
            }
        }
    }
    // A size asked for once may be a step of a growing animation: only the second ask rasterises.
    Candidate* seen = nullptr;
    for (Candidate& c : entry.candidates)
        if (c.hits != 0 && c.width == width && c.height == height && c.flips == flips && c.turn == turn)
            seen = &c;
    if (!seen) {
        Candidate* oldest = &entry.candidates[0];
        for (Candidate& c : entry.candidates)
            if (c.frame < oldest->frame) oldest = &c;
        *oldest = {width, height, flips, turn, 1, _frame};
        return {};
    }
    if (seen->hits < 0) return {};
    seen->hits++;
    seen->frame = _frame;
    if (seen->hits < (turn != 0 ? TurnedAsks : 2)) return {};
    if (_exactPixelsThisFrame >= MaxExactPixelsPerFrame) return {};

    int outW = width, outH = height;
    if (turn != 0) TurnedBox(width, height, turn * step, outW, outH);
    const std::size_t bytes = Bytes(outW, outH);
    Exact* slot = nullptr;
    if (static_cast<int>(entry.exact.size()) >= MaxExactPerSprite || _exactBytes + bytes > MaxExactBytes) {
        if (entry.exact.empty()) return {};
        slot = &*std::min_element(entry.exact.begin(), entry.exact.end(),
                                  [](const Exact& a, const Exact& b) { return a.lastFrame < b.lastFrame; });
        const std::size_t freed = Bytes(slot->texWidth, slot->texHeight);
        if (slot->lastFrame == _frame || _exactBytes - freed + bytes > MaxExactBytes) return {};
    }
    Exact made;
    _exactPixelsThisFrame += outW * outH;
    if (!MakeExact(entry, width, height, flips, turn, made)) {
        seen->hits = -1;
        return {};
    }
    ++_exactMade;
    if (Log::TraceRasters()) Graphics::TraceRaster("exact", entry.name, outW, outH, 0);
    if (slot) {
        DestroyExact(*slot);
        _exactBytes -= Bytes(slot->texWidth, slot->texHeight);
        *slot = made;
    } else {
        entry.exact.push_back(made);
        ++_exactCount;
    }
    ReindexExact(entry);  // only when a raster is made, which costs far more
    _exactBytes += bytes;
    seen->hits = 0;  // the slot is free for the next size
    return {made.texture, made.texWidth, made.texHeight, made.opaque,
            made.surface, made.x,        made.y,         made.packed};
}

bool SpriteCache::MakeExact(Entry& entry, int width, int height, std::uint8_t flips, int turn, Exact& out) {
    // The root element states the wanted pixel size and lets go of its aspect, so a squash is
    // rasterised squashed (later attributes win over the file's own).
    std::string text;
    text.reserve(entry.svg.size() + 96);
    text.append(entry.svg, 0, entry.rootEnd);
    text += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" preserveAspectRatio=\"none\"";
    if (!entry.hasViewBox) {
        char box[96];
        std::snprintf(box, sizeof box, " viewBox=\"0 0 %g %g\"", static_cast<double>(entry.natural.x),
                      static_cast<double>(entry.natural.y));
        text += box;
    }
    text.append(entry.svg, entry.rootEnd, std::string::npos);
    SDL_RWops* source = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* raw = source ? IMG_LoadSizedSVG_RW(source, width, height) : nullptr;
    if (source) SDL_RWclose(source);
    SDL_Surface* surface = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!surface) return false;
    bool ok = surface->w == width && surface->h == height && SDL_LockSurface(surface) == 0;
    if (ok) {
        Mirror(surface, flips & 1, flips & 2);
        if (turn != 0) {
            SDL_Surface* turned = Turn(surface, turn * TurnStep(width, height));
            SDL_UnlockSurface(surface);
            SDL_FreeSurface(surface);
            surface = turned;
            ok = surface && SDL_LockSurface(surface) == 0;
        }
    }
    if (ok) {
        out.opaque = AllOpaque(surface);
        SDL_UnlockSurface(surface);
        if (!_keepSurfaces && _atlas && _atlas->Enabled()) {
            ok = Upload(surface, out.texture, out.x, out.y, out.packed);
        } else {
            out.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            ok = out.texture != nullptr;
        }
        out.texWidth = surface->w;
        out.texHeight = surface->h;
    }
    if (ok && _keepSurfaces) {
        SDL_SetSurfaceBlendMode(surface, out.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (!(flips & 4)) SDL_SetSurfaceRLE(surface, 1);
        out.surface = surface;
        surface = nullptr;
    }
    if (surface) SDL_FreeSurface(surface);
    if (!ok) {
        DestroyExact(out);
        return false;
    }
    if (!out.packed) {
        SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    }
    out.width = width;
    out.height = height;
    out.flips = flips;
    out.turn = turn;
    out.lastFrame = _frame;
    return true;
}

// Walks the root tag's attributes one at a time and compares whole names, so "stroke-width" is not
// taken for "width". `size` is written only on success.
bool SpriteCache::ReadSvgSize(std::string_view svg, Vector2& size) {
    const std::size_t at = RootStart(svg);
    if (at == std::string_view::npos) return false;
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
        // The position already stands on the next attribute or the tag's end, so the loop simply
        // carries on from there.
        if (p >= svg.size() || svg[p] != '=') continue;  // attribute without a value
        ++p;
        while (p < svg.size() && IsSpace(svg[p])) ++p;
        // A value without quotes ends the read as a failure, even if a usable size came before it.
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
    // Stated lengths win over the viewBox when both are usable.
    if (hasWidth && hasHeight) {
        size = {width, height};
        return true;
    }
    // Width 48 with a viewBox of 24 x 12 gives 48 x 24. ParseViewBox lets only positive sizes
    // through, so neither division is by zero.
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
