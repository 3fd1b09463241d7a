/*
 * Turns text into something that can be drawn: a list of glyph quads on atlas pages or, failing
 * that, one white raster of the whole text. Get looks the text up in a least-recently-used list;
 * on a miss LayOut breaks it into lines and places glyphs from GlyphFor, and Render steps in when
 * that fails. Measure runs the same layout for its box alone. They share one font whose size and
 * outline UseSize switches, so an SDL_ttf call depends on the last UseSize before it. DropPacked
 * must run when the atlas is reset, because glyphs and entries hold page pointers and positions.
 */
#include "platform/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/TextureAtlas.h"

namespace platform {

// Hashes the characters, not the view's address, so a caller's view finds the entry whose own
// string has the same text. The shifts make the order of the numbers count, so size and outline
// swapped do not simply cancel out.
std::size_t TextCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.pixelSize));
    mix(static_cast<std::size_t>(k.outline));
    mix(static_cast<std::size_t>(k.wrapWidth));
    mix(static_cast<std::size_t>(k.lineAlign));
    return h;
}

// Starts from a clean state, so it can be called again with another font or renderer. On failure
// _font stays null, which is what Get, Measure and LineHeight test before touching SDL_ttf.
bool TextCache::Init(SDL_Renderer* renderer, const std::string& fontPath, TextureAtlas* atlas) {
    Shutdown();
    _renderer = renderer;
    _atlas = atlas;
    if (TTF_Init() != 0) {
        Log::Error(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        return false;
    }
    // Set before the font is tried, so that Shutdown still pairs TTF_Quit with this TTF_Init when
    // the font is missing.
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
    // These two mirror the state of the font just opened; UseSize compares against them and would
    // skip a needed change if they were wrong.
    _fontSize = 32;
    _fontOutline = 0;
    _scratch.reserve(256);
    return true;
}

// Entries laid out from glyphs are marked packed as well, so they go along with whole texts held
// in the atlas. Texts with a texture of their own stay cached.
void TextCache::DropPacked() {
    _glyphs.clear();
    _glyphSizes.clear();
    _measured.clear();
    for (auto it = _lru.begin(); it != _lru.end();) {
        if (!it->texture.packed) {
            ++it;
            continue;
        }
        if (!it->texture.glyphs)
            _texels -=
                static_cast<std::size_t>(it->texture.width) * static_cast<std::size_t>(it->texture.height);
        // The index goes first: its key views the string inside the list entry, which the next
        // line destroys.
        _index.erase(it->key);
        it = _lru.erase(it);
    }
}

// Destroys only textures made by Render for a single text; a packed entry's pointer is an atlas
// page, which belongs to the atlas. Must run while the renderer still exists, and the font is
// closed before TTF_Quit.
void TextCache::Shutdown() {
    for (Entry& e : _lru) {
        if (e.texture.texture && !e.texture.packed) SDL_DestroyTexture(e.texture.texture);
    }
    _lru.clear();
    _index.clear();
    _glyphs.clear();
    _glyphSizes.clear();
    _measured.clear();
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

// The font's size and outline must be changed only through here, or the remembered values no
// longer match it.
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

// Measured without an outline and under the same size cap as Get: a request for 600 gives the
// height at 512.
int TextCache::LineHeight(int pixelSize) {
    if (!_font || pixelSize <= 0) return 0;
    UseSize(std::min(pixelSize, MaxPixelSize), 0);
    return TTF_FontHeight(_font);
}

// The arguments are brought into range before the lookup, so requests that would draw the same
// share one entry: sizes 600 and 512 both become 512, and outline 30 at size 20 becomes 20.
TextCache::Texture TextCache::Get(std::string_view text, int pixelSize, int outline, int wrapWidth,
                                  TextLineAlign lineAlign, bool make) {
    if (!_font || text.empty() || pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, MaxPixelSize);
    outline = std::clamp(outline, 0, pixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // Line alignment only matters when there can be several lines.
    bool multiLine = wrapWidth > 0 || text.find('\n') != std::string_view::npos;
    if (!multiLine) lineAlign = TextLineAlign::Left;

    Key probe{text, pixelSize, outline, wrapWidth, lineAlign};
    if (auto found = _index.find(probe); found != _index.end()) {
        // Splicing moves the list node without invalidating its iterator, so the index needs no
        // update.
        if (found->second != _lru.begin()) _lru.splice(_lru.begin(), _lru, found->second);
        return found->second->texture;
    }
    const bool atlas = _atlas && _atlas->Enabled();
    if (!make && !atlas) return {};

    // The entry is put in the list before its key is built, because the key views entry.text and
    // the texture may point at entry.glyphs. A list node never moves, so both stay valid until the
    // entry is removed.
    _lru.emplace_front();
    Entry& entry = _lru.front();
    entry.text = std::string(text);
    entry.key = {entry.text, pixelSize, outline, wrapWidth, lineAlign};
    int w = 0, h = 0;
    if (!atlas || !LayOut(entry.text, pixelSize, outline, wrapWidth, lineAlign,
                          make ? Need::Raster : Need::RasterIfMade, &entry, w, h)) {
        if (!make) {
            // The entry is not yet indexed or counted in _texels, so removing it undoes
            // everything, and a later call with `make` can still succeed.
            _lru.pop_front();
            return {};
        }
        // Failures are cached too, so a bad string logs once instead of every frame.
        entry.glyphs.clear();
        entry.texture = Render(text, pixelSize, outline, wrapWidth, lineAlign);
    }
    const Texture texture = entry.texture;
    _index.emplace(entry.key, _lru.begin());
    // Glyph quads own no raster and count for nothing, which is why DropPacked and EvictToLimits
    // skip them too. A 200x40 raster adds 8000; a failed one adds 0.
    if (!texture.glyphs)
        _texels += static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height);
    EvictToLimits();
    return texture;
}

// Drops from the least recently used end. When only the texel limit is exceeded, glyph entries met
// on the way go as well although they free no texels, until enough rasters are gone.
void TextCache::EvictToLimits() {
    // The newest entry always stays: it is about to be drawn.
    while (_lru.size() > 1 && (_lru.size() > _maxEntries || _texels > _maxTexels)) {
        Entry& old = _lru.back();
        if (!old.texture.glyphs)
            _texels -=
                static_cast<std::size_t>(old.texture.width) * static_cast<std::size_t>(old.texture.height);
        if (old.texture.texture && !old.texture.packed) SDL_DestroyTexture(old.texture.texture);
        _index.erase(old.key);
        _lru.pop_back();
    }
}

// Works in two stages: metrics are read once when the glyph is first seen, the raster is made only
// when `need` is Raster. The pointer stays valid while _glyphs grows, since unordered_map does not
// move its elements; LayOut relies on that. Anything but Metrics needs an atlas, and the font may
// be left at another outline.
const TextCache::Glyph* TextCache::GlyphFor(char32_t c, int pixelSize, int outline, Need need) {
    // The code point takes the low 24 bits, the size the next 16 and the outline the rest. LayOut
    // decodes at most 21 bits and sizes stop at 512, so the fields cannot overlap.
    const std::uint64_t key =
        std::uint64_t(c) | (std::uint64_t(pixelSize) << 24) | (std::uint64_t(outline) << 40);
    auto [at, made] = _glyphs.try_emplace(key);
    Glyph& g = at->second;
    if (made) {
        // Metrics are taken without the outline even for an outlined glyph, so that pens advance
        // as in the plain text.
        UseSize(pixelSize, 0);
        int maxX = 0, minY = 0;
        g.measured =
            TTF_GlyphMetrics32(_font, static_cast<Uint32>(c), &g.minX, &maxX, &minY, &g.top, &g.advance) == 0;
    }
    if (!g.measured) return nullptr;
    if (need == Need::Metrics || g.raster > 0) return &g;
    // RasterIfMade leaves the state at 0, so a later Raster request still tries; -1 is final until
    // the glyphs are cleared.
    if (g.raster < 0 || need == Need::RasterIfMade) return nullptr;
    UseSize(pixelSize, outline);
    SDL_Surface* raster =
        TTF_RenderGlyph32_Blended(_font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    ++_renderCount;
    if (Log::TraceRasters()) {
        std::string name = "U+" + std::to_string(static_cast<unsigned>(c));
        if (c >= 32 && c < 127) name.append(" '").append(1, static_cast<char>(c)).append("'");
        Graphics::TraceRaster("glyph", name, pixelSize, outline, 0);
    }
    SDL_Surface* argb = raster ? SDL_ConvertSurfaceFormat(raster, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    AtlasRegion region;
    const bool ok = argb && _atlas->Add(argb, region);
    if (argb) SDL_FreeSurface(argb);
    if (raster) SDL_FreeSurface(raster);
    g.raster = ok ? 1 : -1;
    if (!ok) return nullptr;
    // Keeps the list sorted and free of duplicates: 30 added to 20 and 40 lands between them, and
    // a second glyph at 30 changes nothing.
    if (auto at = std::lower_bound(_glyphSizes.begin(), _glyphSizes.end(), pixelSize);
        at == _glyphSizes.end() || *at != pixelSize)
        _glyphSizes.insert(at, pixelSize);
    g.page = region.page;
    g.srcX = region.x;
    g.srcY = region.y;
    g.width = region.width;
    g.height = region.height;
    return &g;
}

// Copies the line first, because a view into the middle of a text has no terminating null. A
// result of -1 passes BreakLines' width checks, so a line that cannot be sized is not broken.
int TextCache::LineWidth(std::string_view line, int pixelSize, int outline) {
    if (line.empty()) return 0;
    _scratch.assign(line);
    UseSize(pixelSize, outline);
    int width = 0, height = 0;
    return TTF_SizeUTF8(_font, _scratch.c_str(), &width, &height) == 0 ? width : -1;
}

// The views in `out` point into `text`, which must outlive them. Empty lines are kept: "a\n\nb"
// gives three lines, and a trailing '\n' gives an empty last one.
void TextCache::BreakLines(std::string_view text, int pixelSize, int limit,
                           std::vector<std::string_view>& out) {
    // Greedy, at spaces, as SDL_ttf wraps: a word longer than the line stands alone on its own.
    out.clear();
    for (std::size_t from = 0;;) {
        const std::size_t nl = text.find('\n', from);
        const std::string_view para = text.substr(from, nl == std::string_view::npos ? nl : nl - from);
        if (limit <= 0 || LineWidth(para, pixelSize, 0) <= limit) {
            out.push_back(para);
        } else {
            std::size_t lineStart = 0, lineEnd = 0;  // the line so far, spaces at its end left out
            for (std::size_t i = 0; i <= para.size();) {
                std::size_t wordStart = para.find_first_not_of(' ', i);
                if (wordStart == std::string_view::npos) break;
                std::size_t wordEnd = std::min(para.find(' ', wordStart), para.size());
                // Measures the whole line with the new word, so spaces and kerning count. If "go
                // far" fits and "go far away" does not, "go far" is pushed and "away" starts the
                // next line.
                if (lineEnd > lineStart &&
                    LineWidth(para.substr(lineStart, wordEnd - lineStart), pixelSize, 0) > limit) {
                    out.push_back(para.substr(lineStart, lineEnd - lineStart));
                    lineStart = wordStart;
                }
                // True only at the first word of the paragraph, where it skips leading spaces.
                if (lineEnd == lineStart) lineStart = wordStart;
                lineEnd = wordEnd;
                i = wordEnd;
            }
            out.push_back(para.substr(lineStart, lineEnd - lineStart));
        }
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
}

// Breaks the lines, walks their glyphs to find pens and the box, then writes the quads. Every
// failure comes before `entry` is touched. The outline takes room on both sides: a wrap of 200
// with outline 3 breaks at 194, and the limit is kept at 1 or more because 0 would mean no
// wrapping.
bool TextCache::LayOut(std::string_view text, int pixelSize, int outline, int wrapWidth,
                       TextLineAlign lineAlign, Need need, Entry* entry, int& boxWidth, int& boxHeight) {
    // Each glyph's raster is SDL_ttf's own line of that one glyph, so it goes where SDL_ttf puts that
    // glyph in the whole line: pens advance by the glyphs' advances and kerning, and a line, like a
    // glyph, starts far enough right and down that nothing of it is cut off. An outlined glyph's
    // raster is its plain one grown by the outline all round, and so is the outlined line's box.
    // Outlined glyphs keep their advances: the lines break where the plain text's do.
    BreakLines(text, pixelSize, wrapWidth > 0 ? std::max(1, wrapWidth - 2 * outline) : 0, _lines);
    struct Line {
        std::size_t first = 0, end = 0;  // in _placed
        // minX and minY are never above 0: how far the line reaches left of its first pen and
        // above the ascent.
        int minX = 0, minY = 0, width = 0;
    };
    _placed.clear();
    std::vector<Line> lines;
    lines.reserve(_lines.size());
    UseSize(pixelSize, 0);
    const int ascent = TTF_FontAscent(_font);
    int height = 0;
    for (std::string_view line : _lines) {
        Line& l = lines.emplace_back();
        l.first = _placed.size();
        int pen = 0;
        char32_t previous = 0;
        for (std::size_t i = 0; i < line.size();) {
            const unsigned char b = static_cast<unsigned char>(line[i]);
            // The lead byte gives the sequence length, 0 for a stray continuation byte. For C3 A9
            // the length is 2, the lead leaves 3, and 3 << 6 | 0x29 is 233, "é".
            const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
            if (n == 0 || i + n > line.size()) return false;
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            i += n;
            // With an outline the plain glyph serves only for its metrics, so no unused plain
            // raster is made.
            const Glyph* plain = GlyphFor(c, pixelSize, 0, outline > 0 ? Need::Metrics : need);
            const Glyph* drawn = outline > 0 ? GlyphFor(c, pixelSize, outline, need) : plain;
            if (!plain || !drawn) return false;
            // GlyphFor may have left the outline set; kerning is read from the plain font.
            UseSize(pixelSize, 0);
            if (previous)
                pen += TTF_GetFontKerningSizeGlyphs32(_font, static_cast<Uint32>(previous),
                                                      static_cast<Uint32>(c));
            previous = c;
            l.minX = std::min(l.minX, pen + plain->minX);
            l.minY = std::min(l.minY, ascent - plain->top);
            _placed.push_back({plain, drawn, pen});
            pen += plain->advance;
        }
        l.end = _placed.size();
        if (!line.empty()) {
            _scratch.assign(line);
            UseSize(pixelSize, outline);
            int h = 0;
            // The width comes from SDL_ttf rather than from the pens, so the box matches the one a
            // whole raster would have.
            if (TTF_SizeUTF8(_font, _scratch.c_str(), &l.width, &h) != 0 || l.width <= 0) return false;
            height = std::max(height, h);
        }
    }
    // A text of nothing but line breaks has no glyph to place, so it is left to Render.
    if (_placed.empty()) return false;
    UseSize(pixelSize, outline);
    const int skip = TTF_FontLineSkip(_font);
    if (lines.size() == 1) {
        // A text that wraps but fits on one line is that line in a box as SDL_ttf makes it: the line's
        // own width when it lines up left, else the wrap's, the line placed in it as it lines up.
        boxWidth = lines[0].width;
        boxHeight = wrapWidth > 0 ? std::max(height, skip) : height;
        if (wrapWidth > 0 && lineAlign != TextLineAlign::Left) boxWidth = wrapWidth;
    } else {
        // Lines a line skip apart; a wrapped text is as wide as its wrap.
        boxWidth = 0;
        for (const Line& l : lines) boxWidth = std::max(boxWidth, l.width);
        if (wrapWidth > 0) boxWidth = std::max(boxWidth, wrapWidth);
        // Three lines with a skip of 38 and a height of 40 give 2 * 38 + 40 = 116.
        boxHeight = int(lines.size() - 1) * skip + std::max(height, skip);
    }
    if (!entry) return true;
    entry->glyphs.clear();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        const int shift = lineAlign == TextLineAlign::Centre  ? (boxWidth - l.width) / 2
                          : lineAlign == TextLineAlign::Right ? boxWidth - l.width
                                                              : 0;
        for (std::size_t i = l.first; i < l.end; ++i) {
            const Placed& p = _placed[i];
            const Glyph& g = *p.drawn;
            // The last term takes off the shift already inside the glyph's own raster. If the
            // first glyph has minX -2, the line's minX is -2 and that glyph lands at 0 + 2 - 2 =
            // 0, while one at pen 10 with minX 1 lands at 12. The next line does the same for
            // height.
            const int x = shift - l.minX + p.pen - std::max(0, -p.plain->minX);
            const int y = int(n) * skip - l.minY - std::max(0, p.plain->top - ascent);
            entry->glyphs.push_back({g.page, x, y, g.srcX, g.srcY, g.width, g.height});
        }
    }
    // The page here is just the first glyph's; each quad names its own. Being marked packed keeps
    // eviction from destroying that page.
    entry->texture = {_placed.front().drawn->page, boxWidth, boxHeight, 0, 0, true, &entry->glyphs};
    return true;
}

bool TextCache::Measure(std::string_view text, int pixelSize, int outline, int wrapWidth, int& width,
                        int& height) {
    width = height = 0;
    if (!_font || !_atlas || !_atlas->Enabled() || text.empty() || pixelSize <= 0) return false;
    pixelSize = std::min(pixelSize, MaxPixelSize);
    outline = std::clamp(outline, 0, pixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // The three numbers are appended as raw bytes of fixed length, so different requests cannot
    // build the same key.
    _measureKey.assign(text);
    for (int v : {pixelSize, outline, wrapWidth})
        _measureKey.append(reinterpret_cast<const char*>(&v), sizeof v);
    if (auto found = _measured.find(_measureKey); found != _measured.end()) {
        width = found->second.first;
        height = found->second.second;
        // Failures are stored as 0x0 and a successful layout has a positive width, so this tells
        // them apart without laying out again.
        return width > 0;
    }
    if (_measured.size() >= MaxMeasured) _measured.clear();
    // Left-aligned: how the lines line up changes no box but that of one line in a wider wrap, whose
    // box is the wrap (the caller knows it).
    const bool ok = LayOut(text, pixelSize, outline, wrapWidth, TextLineAlign::Left, Need::Metrics, nullptr,
                           width, height);
    if (!ok) width = height = 0;
    _measured.emplace(_measureKey, std::make_pair(width, height));
    return ok;
}

// Rasterises the whole text at once, for use without an atlas or when LayOut fails. The result
// lies in an atlas page if it fits there, else in a texture of its own that the cache must
// destroy; on failure it is empty.
TextCache::Texture TextCache::Render(std::string_view text, int pixelSize, int outline, int wrapWidth,
                                     TextLineAlign lineAlign) {
    UseSize(pixelSize, outline);
    _scratch.assign(text);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    // The plain SDL_ttf call does not break at '\n', so such text takes the wrapped one, where a
    // width of 0 breaks at newlines only.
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
    if (Log::TraceRasters()) Graphics::TraceRaster("text", _scratch, pixelSize, outline, wrapWidth);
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
        // `argb` may be `surface` itself, which is still needed below and is freed there.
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
