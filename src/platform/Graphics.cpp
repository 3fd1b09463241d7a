/*
 * Draws sprites, shapes and text through SDL onto a canvas of fixed reference size, which is
 * scaled and centred in a window or, when headless, kept in a memory surface at 1:1. A frame runs
 * from BeginFrame through the draw calls to Present; each draw first hands its arguments to Record
 * and stops there if that returns true. Canvas coordinates have y up and are mapped to output
 * pixels with y down before any geometry is built. Sprites and text come as rasters from two
 * caches, which may share atlas pages, and shapes then borrow a page's white texel to stay in the
 * same batch. In headless mode the clear is held back and some draws write canvas memory directly,
 * so Settle and a render flush have to come before them. While warming, sprite and text calls make
 * rasters and draw nothing.
 */
#include "platform/Graphics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Log.h"

namespace platform {

namespace {

constexpr float Pi = 3.14159265358979f;

// Rounds first and clamps after, so colours beyond 0..1 saturate instead of wrapping: 0.5 gives
// 128 and 1.7 gives 255. Callers test for opacity on this byte, so an alpha of 0.999 already
// counts as 255.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(std::lround(v * 255.f), 0l, 255l));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Modulation and blend mode belong to the texture, not to a single copy. Sprites that share an
// atlas page would otherwise inherit each other's tint, so this has to run before every copy.
void Tint(SDL_Texture* texture, Color tint, BlendMode blend) {
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
    SDL_SetTextureBlendMode(texture, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// The icon rasterised at a size window managers scale down well.
SDL_Surface* LoadIcon(const std::string& svgPath) {
    constexpr int IconSize = 256;
    SDL_RWops* file = SDL_RWFromFile(svgPath.c_str(), "rb");
    SDL_Surface* icon = file ? IMG_LoadSizedSVG_RW(file, IconSize, IconSize) : nullptr;
    // IMG_LoadSizedSVG_RW leaves its stream open, so it is closed here whether or not the load
    // worked. The returned surface belongs to the caller.
    if (file) SDL_RWclose(file);
    return icon;
}

// Each output pixel is the mean of the source pixels under it: a box filter, which keeps thin lines
// and text legible where sampling would break them up.
SDL_Surface* Shrink(SDL_Surface* src, int width, int height) {
    // The conversion makes each pixel one 32-bit word, which the shifts below rely on. `src` is
    // left alone, and the caller owns the result, or gets null if either surface cannot be made.
    SDL_Surface* in = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* out =
        in ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!out) {
        if (in) SDL_FreeSurface(in);
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Integer bounds share their edges, so no source row is skipped or used twice when
        // shrinking: 10 rows to 4 gives 0-2, 2-5, 5-7 and 7-10, with the end excluded. The max
        // keeps at least one row in each span, so `n` below is never zero.
        const int y0 = y * in->h / height, y1 = std::max(y0 + 1, (y + 1) * in->h / height);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * in->w / width, x1 = std::max(x0 + 1, (x + 1) * in->w / width);
            Uint32 sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const auto* p =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + sy * in->pitch);
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += (p[sx] >> (8 * c)) & 0xFFu;
            }
            const Uint32 n = static_cast<Uint32>((y1 - y0) * (x1 - x0));
            Uint32 pixel = 0;
            // Adding n / 2 rounds the mean to the nearest value instead of down.
            for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + n / 2) / n) << (8 * c);
            row[x] = pixel;
        }
    }
    SDL_FreeSurface(in);
    return out;
}

// Skips a point that lies within a thousandth of a pixel (the x and y distances added) of the one
// before. Such a point would make an edge too short to give a useful normal in Offset.
void PushDistinct(std::vector<Vector2>& points, Vector2 p) {
    if (points.empty() || std::abs(points.back().x - p.x) + std::abs(points.back().y - p.y) > 1e-3f) {
        points.push_back(p);
    }
}

// The outline closes itself from last point to first, so a last point equal to the first would be
// an edge without length. It stops at two points, which the shape fillers then reject as fewer
// than three.
void CloseDistinct(std::vector<Vector2>& points) {
    while (points.size() > 2 &&
           std::abs(points.back().x - points.front().x) + std::abs(points.back().y - points.front().y) <=
               1e-3f) {
        points.pop_back();
    }
}

}  // namespace

// ---- CanvasMapping ----

CanvasMapping CanvasMapping::Fit(int outputWidth, int outputHeight, int windowWidth, int windowHeight) {
    // The smaller of the two ratios is the scale, so the whole canvas fits and the bars fall on
    // the other axis. An output twice the reference width at the reference height gives scale 1,
    // side bars of half a reference width and none above or below. Sizes of zero, as a window may
    // report while minimised, are raised to 1 to keep the scale above zero and the divisions
    // defined.
    CanvasMapping m;
    outputWidth = std::max(outputWidth, 1);
    outputHeight = std::max(outputHeight, 1);
    m.scale = std::min(outputWidth / float(ReferenceWidth), outputHeight / float(ReferenceHeight));
    // Whole-pixel offsets keep text on the output pixel grid.
    m.offsetX = std::round((outputWidth - ReferenceWidth * m.scale) * 0.5f);
    m.offsetY = std::round((outputHeight - ReferenceHeight * m.scale) * 0.5f);
    m.windowWidth = std::max(windowWidth, 1);
    m.windowHeight = std::max(windowHeight, 1);
    // Window sizes are in points and output sizes in pixels: 1800 pixels across a 900-point window
    // gives 2. The width alone sets the ratio, and both axes use it.
    m.pixelsPerPoint = outputWidth / float(m.windowWidth);
    return m;
}

// Goes from points to output pixels, takes off the bar, undoes the scale and then turns y upwards.
// Nothing is clamped, so a position over a bar gives a coordinate outside the canvas.
Vector2 CanvasMapping::WindowToScreen(float wx, float wy) const {
    float px = wx * pixelsPerPoint, py = wy * pixelsPerPoint;
    return {(px - offsetX) / scale, ReferenceHeight - (py - offsetY) / scale};
}

Vector2 CanvasMapping::NormalisedToScreen(float nx, float ny) const {
    return WindowToScreen(nx * windowWidth, ny * windowHeight);
}

Vector2 CanvasMapping::ScreenToWindow(Vector2 screen) const {
    return {OutputX(screen.x) / pixelsPerPoint, OutputY(screen.y) / pixelsPerPoint};
}

// ---- Graphics: life cycle ----

Graphics::Graphics() = default;
Graphics::~Graphics() {
    Shutdown();
}

// Starts with Shutdown, so a second Init replaces the first one's window and renderer. A renderer
// or sprite cache that cannot be made tears everything down again and returns false; a missing
// icon or font does not stop it.
bool Graphics::Init(const GraphicsConfig& config) {
    Shutdown();
    _headless = config.headless;
    if (_headless) {
        // No window at all: a software renderer straight into the canvas surface.
        // Zeroed pages from calloc are only touched once drawn on; SDL's own surface would clear all
        // 8 MB at once, the larger part of a headless start.
        _canvasPixels = std::calloc(std::size_t(ReferenceWidth) * ReferenceHeight, 4);
        // The surface only borrows the calloc block. SDL does not free such pixels, so Shutdown
        // releases the surface first and the block after it.
        _canvas = _canvasPixels
                      ? SDL_CreateRGBSurfaceWithFormatFrom(_canvasPixels, ReferenceWidth, ReferenceHeight, 32,
                                                           ReferenceWidth * 4, SDL_PIXELFORMAT_ARGB8888)
                      : nullptr;
        if (_canvas) _renderer = SDL_CreateSoftwareRenderer(_canvas);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("graphics: no video (try --headless): ") + SDL_GetError());
            return false;
        }
        // Shutdown quits the video subsystem only when this is set, so a headless or failed start
        // never gives back a subsystem it did not take.
        _videoStarted = true;
        int w = std::max(config.windowWidth, 90), h = std::max(config.windowHeight, 160);
        SDL_Rect usable;
        // A window taller than 92% of the usable screen is shrunk on both sides by one factor,
        // which keeps its shape. With 1000 usable rows and 1840 wanted the factor is 0.5 and the
        // height comes to about 920. The 90 by 160 floor still applies afterwards.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 0.92f) {
            float shrink = usable.h * 0.92f / h;
            w = std::max(90, int(w * shrink));
            h = std::max(160, int(h * shrink));
        }
        _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (_window) {
            SDL_SetWindowMinimumSize(_window, 90, 160);
            if (!config.iconSvg.empty()) {
                if (SDL_Surface* icon = LoadIcon(config.iconSvg)) {
                    SDL_SetWindowIcon(_window, icon);
                    // SDL_SetWindowIcon takes its own copy, so the surface can go at once.
                    SDL_FreeSurface(icon);
                    _hasIcon = true;
                } else {
                    Log::Warning("graphics: no window icon from '" + config.iconSvg + "': " + IMG_GetError());
                }
            }
            Uint32 flags = SDL_RENDERER_ACCELERATED;
            if (config.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
            _renderer = SDL_CreateRenderer(_window, -1, flags);
            if (!_renderer) {
                Log::Warning(std::string("graphics: no accelerated renderer (") + SDL_GetError() +
                             "), drawing in software");
                _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
            }
        }
    }
    // One check for every way to get here without a renderer: no canvas memory, no surface, no
    // window, or both renderer kinds refused. The message is logged before Shutdown, whose SDL
    // calls could replace the error text.
    if (!_renderer) {
        Log::Error(std::string("graphics: cannot create a renderer: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // Zeroed, so that a failed query leaves no flags and a null name, which the log line below
    // prints as "?".
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    // Chooses between the exact-size raster path and the GPU path for the whole life of the
    // renderer. With gpuDrawingInSoftware set, a software renderer takes the GPU path, atlas
    // included.
    _software = !config.gpuDrawingInSoftware && (_headless || (info.flags & SDL_RENDERER_SOFTWARE) != 0);
    // A GPU draws a run of draws from one texture in one call: rasters and text share pages.
    // The software renderer (tests, benches) has no texture limit.
    if (!_software) _atlas.Init(_renderer, (info.flags & SDL_RENDERER_SOFTWARE) ? 0 : info.max_texture_width);
    // Has to follow the atlas's Init: both caches are handed the atlas only if it is enabled by
    // now, and null otherwise.
    if (!_sprites.Init(_renderer, config.artDir, _headless && _software,
                       _atlas.Enabled() ? &_atlas : nullptr)) {
        Shutdown();
        return false;
    }
    // A missing font only silences text.
    _texts.Init(_renderer, config.fontPath, _atlas.Enabled() ? &_atlas : nullptr);

    _points.reserve(256);
    _inner.reserve(256);
    _outer.reserve(256);
    _rim.reserve(256);
    _vertices.reserve(1024);
    _indices.reserve(3072);
    // BeginFrame sets the mapping again, but measuring or warming before the first frame already
    // needs the real scale.
    UpdateMapping();
    // The first instance to start holds this place until its own Shutdown; a second one neither
    // takes it over nor clears it.
    if (!_current) _current = this;

    Log::Info(std::string("graphics: ") + (_headless ? "headless " : "window, ") +
              (info.name ? info.name : "?") + " renderer");
    return true;
}

// The order matters. Cached textures go before the renderer that made them, the renderer before
// its window or canvas, the canvas before the memory under it, and the video subsystem last. Each
// pointer is nulled and each flag reset, so calling it twice, or after an Init that stopped
// halfway, does nothing more.
void Graphics::Shutdown() {
    _sprites.Shutdown();
    _texts.Shutdown();
    _atlas.Shutdown();
    _lastPage = nullptr;
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
    _clearPending = false;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    _hasIcon = false;
    if (_canvas) SDL_FreeSurface(_canvas);
    _canvas = nullptr;
    std::free(_canvasPixels);
    _canvasPixels = nullptr;
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _videoStarted = false;
    _clipped = _clipEmpty = false;
    _mapping = {};
    if (_current == this) _current = nullptr;
}

// Headless output is the canvas itself, so scale is 1 and both offsets are 0. With a window both
// sizes are asked for again on each call, so a resize or a move to a denser display takes effect
// at the next BeginFrame.
void Graphics::UpdateMapping() {
    if (_headless || !_window) {
        _mapping = CanvasMapping::Fit(ReferenceWidth, ReferenceHeight, ReferenceWidth, ReferenceHeight);
        return;
    }
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(_renderer, &ow, &oh);
    SDL_GetWindowSize(_window, &ww, &wh);
    _mapping = CanvasMapping::Fit(ow, oh, ww, wh);
}

// ---- frames ----

void Graphics::SetDrawColor(Color c) {
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
}

// Carries out the clear that a headless BeginFrame put off. It has to run before anything is drawn
// on the canvas or read from it: run later, it would wipe the drawing, since SDL_RenderClear
// ignores the clip. It also changes the renderer's draw colour, so callers set theirs afterwards.
void Graphics::Settle() const {
    if (!_clearPending || !_renderer) return;
    _clearPending = false;
    const SDL_Color c = ToSdl(_clearColour);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
}

// Folds the bytes into the frame's signature. The result depends on order, so the same draws in
// another order give another value. 20 bytes take two eight-byte steps and then four single ones.
void Graphics::Mix(const void* data, std::size_t bytes) {
    // FNV-1a, eight bytes a step: cheap next to the draw it stands for.
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = _signature;
    for (; bytes >= 8; bytes -= 8, p += 8) {
        std::uint64_t word;
        // memcpy because `p` may not be aligned for a 64-bit read.
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0x100000001B3ull;
    }
    for (; bytes > 0; --bytes, ++p) h = (h ^ *p) * 0x100000001B3ull;
    _signature = h;
}

// A dry run ends after the signature has been restarted and the mapping and clear colour handed to
// Record: no SDL draw, no atlas reset and no step of the frame count. A real frame goes on to
// reset the counters, the clip and the background.
void Graphics::BeginFrame(Color clear, bool dryRun) {
    if (!_renderer) return;
    UpdateMapping();
    _dry = false;
    _signature = 0xCBF29CE484222325ull;
    Record(0, _mapping.scale, _mapping.offsetX, _mapping.offsetY, _mapping.windowWidth, _mapping.windowHeight,
           clear);
    _clipped = false;
    // Assigns and tests in one go. `_dry` was set to false above, so the Record call for the
    // frame's start does not see the value left by an earlier dry run.
    if ((_dry = dryRun)) return;
    _drawCalls = 0;
    _batches = 0;
    _batchTexture = nullptr;
    _batchBlend = -1;
    if (_atlas.Full()) {
        // Every packed raster goes at once, at a frame's start, and is made again as it is drawn.
        Log::Info("graphics: the atlas is full; its rasters are made anew");
        DropPacked(false);
    }
    _sprites.NextFrame();
    ++_frameCount;
    _clipped = false;
    // The last frame's clip is still set in the renderer and would cut the background fill below.
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (_headless) {
        // Left until something draws: an opaque screen fill first (the camera's background) is then
        // the clear itself, one pass over the canvas instead of two.
        _clearPending = true;
        _clearColour = clear.WithAlpha(1);
    } else {
        // Two passes: black over the entire output, bars included, then the clear colour over the
        // canvas area. The fill is unblended, and blending goes back on afterwards because later
        // draws expect to find it on.
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        SDL_FRect canvas{_mapping.offsetX, _mapping.offsetY, ReferenceWidth * _mapping.scale,
                         ReferenceHeight * _mapping.scale};
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SetDrawColor(clear.WithAlpha(1));
        SDL_RenderFillRectF(_renderer, &canvas);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    ApplyClip();
}

// After a dry run nothing is shown and false comes back. Otherwise `_sameFrames` counts how many
// shown frames in a row matched the one before: signatures A, A, A, B after something different
// give 0, 1, 2, 0.
bool Graphics::Present() {
    if (_dry) {
        _dry = false;
        return false;
    }
    // A headless frame in which nothing was drawn still owes its clear.
    Settle();
    if (!_renderer) return false;
    SDL_RenderPresent(_renderer);
    _sameFrames = _signature == _shownSignature ? _sameFrames + 1 : 0;
    _shownSignature = _signature;
    return true;
}

// The corners may come in any order. A new rectangle replaces the old one and is not intersected
// with it, so a caller that nests clips has to work out the overlap itself.
void Graphics::SetClipRect(Vector2 min, Vector2 max) {
    _clipped = true;
    _clipMin = glm::min(min, max);
    _clipMax = glm::max(min, max);
    if (!Record(1, _clipMin, _clipMax)) ApplyClip();
}

void Graphics::ClearClipRect() {
    _clipped = false;
    if (!Record(2)) ApplyClip();
}

// Turns the canvas clip into whole output pixels and hands it to SDL. Top takes the larger canvas
// y, since y runs the other way on the output. It has to be called again whenever `_clipped`, the
// clip corners or the mapping change.
void Graphics::ApplyClip() {
    if (!_renderer) return;
    // Even unclipped, drawing stays off the letterbox bars.
    float left = _mapping.OutputX(0), right = _mapping.OutputX(ReferenceWidth);
    float top = _mapping.OutputY(ReferenceHeight), bottom = _mapping.OutputY(0);
    if (_clipped) {
        left = std::max(left, _mapping.OutputX(_clipMin.x));
        right = std::min(right, _mapping.OutputX(_clipMax.x));
        top = std::max(top, _mapping.OutputY(_clipMax.y));
        bottom = std::min(bottom, _mapping.OutputY(_clipMin.y));
    }
    // The size comes from the two rounded edges, not from a rounded length, so clips that share an
    // edge neither overlap nor leave a gap. Edges at 10.4 and 20.6 give x = 10 and w = 11.
    SDL_Rect rect{int(std::lround(left)), int(std::lround(top)), 0, 0};
    rect.w = std::max(0, int(std::lround(right)) - rect.x);
    rect.h = std::max(0, int(std::lround(bottom)) - rect.y);
    // SDL reads an empty rectangle as "no clipping", so an empty clip skips drawing instead.
    _clipEmpty = rect.w == 0 || rect.h == 0;
    SDL_RenderSetClipRect(_renderer, &rect);
    // A new clip breaks the run of draws, so the next one has to count as a new batch. Clearing
    // the texture alone would not do, because plain fills pass null as theirs; the blend of -1
    // makes the difference.
    _batchTexture = nullptr;
    _batchBlend = -1;
    // Kept for the code that writes canvas pixels itself, which SDL's clip does not hold back.
    _clipRect[0] = rect.x;
    _clipRect[1] = rect.y;
    _clipRect[2] = rect.w;
    _clipRect[3] = rect.h;
}

namespace {

// The PNG is made in memory and then written with every write and the close checked: the encoder
// does not look at what its writes return, and a full disk (or /dev/full) only fails at the flush.
SDL_RWops* MemoryWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    // Ignores the requested position and reports the length so far, so data can only be added at
    // the end.
    rw->seek = [](SDL_RWops* c, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(c->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t count) -> size_t {
        auto& out = *static_cast<std::vector<unsigned char>*>(c->hidden.unknown.data1);
        const auto* from = static_cast<const unsigned char*>(p);
        out.insert(out.end(), from, from + size * count);
        // SDL expects the number of items written, not the number of bytes.
        return count;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// Encodes fully in memory before the target is opened, so a failed encode leaves an existing file
// as it was. On failure `problem` holds the reason.
bool WritePng(SDL_Surface* surface, const std::string& path, std::string& problem) {
    std::vector<unsigned char> bytes;
    SDL_RWops* rw = MemoryWriter(bytes);
    // The final 1 makes SDL_image close the stream, which frees it through the close handler
    // above.
    if (!rw || IMG_SavePNG_RW(surface, rw, 1) != 0) {
        problem = IMG_GetError();
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        problem = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) problem = std::strerror(errno);
    // fclose stands first in the condition, so the file is closed even after a short write. The
    // error of the write is kept in that case and not replaced by one from the close.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        problem = std::strerror(errno);
    }
    return ok;
}

}  // namespace

// Saves the canvas without its bars. Headless, `shot` is the live canvas and must not be freed;
// with a window it is a copy stretched to the reference size. `out` is either `shot` or a shrunk
// copy of it, hence the two comparisons before the frees at the end. Each failure is logged and
// returns false.
bool Graphics::SaveScreenshot(const std::string& pngPath, int width) {
    if (!_renderer) {
        Log::Error("screenshot: nothing is drawn to take it from");
        return false;
    }
    SDL_Surface* shot = nullptr;
    Settle();
    if (_headless) {
        // SDL queues its draws; until they are flushed the canvas surface lacks the latest ones.
        SDL_RenderFlush(_renderer);
        shot = _canvas;
    } else {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(_renderer, &ow, &oh);
        SDL_Rect area{int(_mapping.offsetX), int(_mapping.offsetY),
                      int(std::lround(ReferenceWidth * _mapping.scale)),
                      int(std::lround(ReferenceHeight * _mapping.scale))};
        // Rounding may push the area a pixel past the output, so it is cut to what is there, and
        // to no less than one pixel.
        area.w = std::clamp(area.w, 1, std::max(1, ow - area.x));
        area.h = std::clamp(area.h, 1, std::max(1, oh - area.y));
        SDL_Surface* read = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
        shot =
            SDL_CreateRGBSurfaceWithFormat(0, ReferenceWidth, ReferenceHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        bool ok = read && shot &&
                  SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_ARGB8888, read->pixels,
                                       read->pitch) == 0 &&
                  SDL_SoftStretchLinear(read, nullptr, shot, nullptr) == 0;
        if (read) SDL_FreeSurface(read);
        if (!ok) {
            Log::Error("screenshot: cannot read the canvas: " + std::string(SDL_GetError()));
            if (shot) SDL_FreeSurface(shot);
            return false;
        }
    }
    SDL_Surface* out = shot;
    // Zero, a negative width or one at or above the reference saves at full size; nothing is
    // enlarged. The height follows the canvas's shape, so half the reference width gives half its
    // height.
    if (width > 0 && width < ReferenceWidth) {
        const int height = std::max(1, int(std::lround(double(width) * ReferenceHeight / ReferenceWidth)));
        out = Shrink(shot, width, height);
        if (!out) {
            Log::Error("screenshot: cannot shrink the canvas: " + std::string(SDL_GetError()));
            if (shot != _canvas) SDL_FreeSurface(shot);
            return false;
        }
    }
    std::string problem;
    const bool saved = WritePng(out, pngPath, problem);
    if (!saved) Log::Error("screenshot: cannot write '" + pngPath + "': " + problem);
    if (out != shot) SDL_FreeSurface(out);
    if (shot != _canvas) SDL_FreeSurface(shot);
    return saved;
}

// Takes canvas coordinates with y up, and adding 0.5 aims at the middle of that canvas pixel. When
// the canvas is scaled, the answer is the single output pixel found there, not an average.
// Positions off the canvas and failed reads return the clear colour.
Color Graphics::ReadPixel(int x, int y) {
    if (!_renderer || x < 0 || y < 0 || x >= ReferenceWidth || y >= ReferenceHeight) return Color::Clear();
    Settle();
    SDL_Rect at{int(std::floor(_mapping.OutputX(x + 0.5f))), int(std::floor(_mapping.OutputY(y + 0.5f))), 1,
                1};
    Uint32 pixel = 0;
    if (SDL_RenderReadPixels(_renderer, &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return Color::Clear();
    auto channel = [pixel](int shift) { return float((pixel >> shift) & 0xFFu) / 255.f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

// ---- sprites ----

SpriteId Graphics::LoadSprite(std::string_view name) {
    return _sprites.Load(name);
}

Vector2 Graphics::SpriteNaturalSize(SpriteId id) const {
    return _sprites.NaturalSize(id);
}

bool Graphics::SpriteMissing(SpriteId id) const {
    return _sprites.IsMissing(id);
}

// Tries the cheapest way first: a plain fill for an unset sprite that is not turned, then in
// software a raster of the exact size, a coarse one or a direct turned draw, and last a scaled
// copy of a cached raster. A negative size mirrors the sprite.
void Graphics::DrawSprite(SpriteId id, Vector2 centre, Vector2 size, float rotationDegrees, Color tint,
                          bool flipX, bool flipY, BlendMode blend) {
    if (_warm) return WarmSprite(id, size);
    if (Record(3, id, centre, size, rotationDegrees, tint, flipX, flipY, blend)) return;
    // Settled only once it draws: opaque art over the whole canvas first leaves the clear undone.
    if (!_renderer || _clipEmpty || tint.a <= 0) return;
    Vector2 out{std::abs(size.x) * _mapping.scale, std::abs(size.y) * _mapping.scale};
    // Written as a negated test so that a NaN size is turned away along with tiny ones.
    if (!(out.x > 0.01f && out.y > 0.01f) || OffCanvas(centre, out)) return;
    // A negative width and flipX cancel each other out, and the same goes for height and flipY.
    flipX = flipX != (size.x < 0);
    flipY = flipY != (size.y < 0);
    // A half turn about the centre is a mirror on both axes: the same pixels without rotating.
    float turn = std::remainder(rotationDegrees, 360.f);
    if (std::abs(turn) < 1e-3f) {
        turn = 0;
    } else if (std::abs(std::abs(turn) - 180.f) < 1e-3f) {
        turn = 0;
        flipX = !flipX;
        flipY = !flipY;
    }
    // An unset sprite that is turned does not fit a plain rectangle; it goes on to the end and is
    // drawn as the white texture.
    if (!id.Valid() && turn == 0) {
        Settle();
        FillPlain(centre, out, tint, blend);
        return;
    }
    // Software draws a raster of the drawn size 1:1, mirrored and turned ones too: it would otherwise
    // scale or turn a fresh copy on every draw. A GPU scales a size bucket's raster as well as it
    // copies one, and the wavering sizes of a battle would make exact rasters for as long as it lasts.
    if (id.Valid() && _software) {
        const int w = int(std::lround(out.x)), h = int(std::lround(out.y));
        // No texture comes back when the cache declines to make a raster of this size and angle,
        // and the coarser choices below take over.
        SpriteCache::Texture exact = _sprites.AcquireExact(id, w, h, flipX, flipY, turn);
        if (!exact.texture) {
            // Sizes that waver (a squash, a unit's scale reaching a part through a turning hand) and
            // angles that keep changing (an aim, a fall) seldom repeat: a raster of the nearest
            // coarse size is reused instead, a pixel or two off; turned ones are turned as drawn.
            const int cw = SpriteCache::CoarseSide(w), ch = SpriteCache::CoarseSide(h);
            if (turn == 0) {
                // Asked only when the coarse size differs from the one just declined.
                if (cw != w || ch != h) exact = _sprites.AcquireExact(id, cw, ch, flipX, flipY, 0);
            } else if (_canvas && blend == BlendMode::Alpha) {
                // The turn is left out of this raster and applied by DrawTurned. If that returns
                // false nothing has been drawn, and the general copy at the end does the work.
                const SpriteCache::Texture upright = _sprites.AcquireExact(id, cw, ch, flipX, flipY, 0, true);
                Settle();
                if (DrawTurned(upright, centre, out, turn, tint, blend)) return;
            }
        }
        if (exact.texture) {
            // The raster is mirrored and turned already.
            CopyExact(exact, centre, 0, tint, false, false, blend);
            return;
        }
    }
    SpriteCache::Texture tex = SpriteTexture(id, out, tint);
    Settle();
    CopyTexture(tex, centre, out, turn, tint, flipX, flipY, blend);
}

// Draws a raster at its own pixel size, centred on `centre`; the size the caller asked for plays
// no part. A plain copy in headless mode goes straight to the canvas surface, anything else
// through the renderer.
void Graphics::CopyExact(const SpriteCache::Texture& tex, Vector2 centre, float rotation, Color tint,
                         bool flipX, bool flipY, BlendMode blend) {
    const float cx = _mapping.OutputX(centre.x), cy = _mapping.OutputY(centre.y);
    const bool flipped = flipX || flipY;
    if (tex.surface && _canvas && rotation == 0 && !flipped && blend == BlendMode::Alpha &&
        ToByte(tint.r) == 255 && ToByte(tint.g) == 255 && ToByte(tint.b) == 255 && ToByte(tint.a) == 255) {
        // Straight onto the canvas, placed as the software renderer places a copy (it truncates).
        SDL_Rect dst{int(cx - tex.width * 0.5f), int(cy - tex.height * 0.5f), tex.width, tex.height};
        // Opaque art over every pixel of the canvas (the field) replaces the clear.
        const auto covers = [this](int x, int y, int w, int h) {
            return x <= 0 && y <= 0 && x + w >= _canvas->w && y + h >= _canvas->h;
        };
        // The sprite and the clip both have to cover the whole canvas before the clear can be
        // dropped. With a smaller clip the pixels outside it would keep the last frame's picture.
        if (_clearPending && tex.opaque && covers(dst.x, dst.y, dst.w, dst.h) &&
            covers(_clipRect[0], _clipRect[1], _clipRect[2], _clipRect[3]))
            _clearPending = false;
        Settle();
        // Queued draws have to land first, or they would later be painted over this one.
        SDL_RenderFlush(_renderer);
        SDL_Rect saved, clip{_clipRect[0], _clipRect[1], _clipRect[2], _clipRect[3]};
        // The clip of the canvas surface is borrowed for the blit and put back as it was found.
        SDL_GetClipRect(_canvas, &saved);
        SDL_SetClipRect(_canvas, &clip);
        SDL_BlitSurface(tex.surface, nullptr, _canvas, &dst);
        SDL_SetClipRect(_canvas, &saved);
        ++_drawCalls;
        return;
    }
    Settle();
    Tint(tex.texture, tint, blend);
    // Opaque art at full alpha covers what is below whether blended or not; unblended is cheaper in
    // software, and on a GPU another blend mode would only end the batch.
    if (_software && tex.opaque && blend == BlendMode::Alpha && ToByte(tint.a) == 255 && rotation == 0)
        SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
    CountBatch(tex.texture, int(blend));
    // Remembers the page in use, so that the next shape can take its white texel from the same
    // texture and stay in the batch.
    if (tex.packed) _lastPage = tex.texture;
    SDL_FRect dst{cx - tex.width * 0.5f, cy - tex.height * 0.5f, float(tex.width), float(tex.height)};
    const SDL_Rect src{tex.x, tex.y, tex.width, tex.height};
    if (rotation == 0 && !flipped) {
        SDL_RenderCopyF(_renderer, tex.texture, &src, &dst);
    } else {
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(_renderer, tex.texture, &src, &dst, -rotation, nullptr, SDL_RendererFlip(flip));
    }
    ++_drawCalls;
}

// Draws an upright raster turned and scaled by walking the canvas pixels under it and looking up
// where each falls in the source, with a blend of the four nearest texels. True means the draw is
// done, even if the clip left nothing of it; false means nothing was touched and the caller needs
// another way. The caller settles the pending clear first.
bool Graphics::DrawTurned(const SpriteCache::Texture& tex, Vector2 centre, Vector2 out, float rotation,
                          Color tint, BlendMode blend) {
    const SDL_Surface* src = tex.surface;
    if (!src || !_canvas || blend != BlendMode::Alpha || src->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_MUSTLOCK(src) || src->w < 1 || src->h < 1)
        return false;
    SDL_RenderFlush(_renderer);
    const float cx = _mapping.OutputX(centre.x), cy = _mapping.OutputY(centre.y);
    const float a = rotation * Pi / 180.f, c = std::cos(a), s = std::sin(a);
    const int w = src->w, h = src->h;
    // Raster texels per output pixel. A 64-wide raster drawn 60 wide gives about 1.07, which is
    // how a coarse raster still comes out at the size asked for.
    const float kx = w / out.x, ky = h / out.y;
    // The turned box, kept to the clip.
    const float hx = 0.5f * (std::abs(c) * out.x + std::abs(s) * out.y) + 1,
                hy = 0.5f * (std::abs(s) * out.x + std::abs(c) * out.y) + 1;
    // The bounds of the turned box: 100 by 20 at a quarter turn has half extents of 10 and 50,
    // plus one pixel for the soft edge. The clip is applied here by hand, since the loops write
    // canvas memory directly.
    const int x0 = std::max(_clipRect[0], int(std::floor(cx - hx))),
              x1 = std::min(_clipRect[0] + _clipRect[2], int(std::ceil(cx + hx)));
    const int y0 = std::max(_clipRect[1], int(std::floor(cy - hy))),
              y1 = std::min(_clipRect[1] + _clipRect[3], int(std::ceil(cy + hy)));
    ++_drawCalls;
    if (x0 >= x1 || y0 >= y1) return true;
    constexpr float One = 65536.f;
    // Along a row the source position moves by the same step for each pixel, so the sine and
    // cosine are not needed again inside the loop.
    const float dux = c * kx, dvx = s * ky;
    const Uint32 tintR = ToByte(tint.r), tintG = ToByte(tint.g), tintB = ToByte(tint.b),
                 tintA = ToByte(tint.a);
    const bool plain = (tintR & tintG & tintB & tintA) == 255;
    // Outside the raster counts as fully transparent, which fades the border out. The unsigned
    // casts turn negative positions into huge ones, so one comparison checks both ends.
    auto texel = [src, w, h](int x, int y) -> Uint32 {
        if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) return 0;
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch)[x];
    };
    for (int y = y0; y < y1; ++y) {
        // The source position of the row's first pixel centre; y points down on the screen, so a
        // counter-clockwise turn reads the source this way.
        const float dy = y + 0.5f - cy, dx = x0 + 0.5f - cx;
        // Texel centres lie at halves, hence the final -0.5. Unturned and 1:1, with a raster 4
        // wide centred at 2, the first pixel has dx = -1.5 and u = -1.5 + 2 - 0.5 = 0, exactly the
        // first texel.
        float u = (c * dx - s * dy) * kx + w * 0.5f - 0.5f, v = (s * dx + c * dy) * ky + h * 0.5f - 0.5f;
        // Only the part of the row whose samples touch the raster: -1 < u < w and -1 < v < h.
        int from = x0, to = x1;
        // Narrows from..to to the pixels whose coordinate lies between lo and hi. With start -5,
        // step 0.5 and limits -1 and 8 the crossings are at 8 and 26, giving x0 + 8 up to x0 + 27.
        // It errs on the wide side, and `texel` catches the excess. A step near zero cannot be
        // divided by: the row is then kept whole or dropped.
        auto keep = [&from, &to, x0](float start, float step, float lo, float hi) {
            if (std::abs(step) < 1e-6f) {
                if (!(start > lo && start < hi)) to = from;
                return;
            }
            float t0 = (lo - start) / step, t1 = (hi - start) / step;
            if (t0 > t1) std::swap(t0, t1);
            from = std::max(from, x0 + int(std::floor(t0)));
            to = std::min(to, x0 + int(std::ceil(t1)) + 1);
        };
        keep(u, dux, -1.f, float(w));
        keep(v, dvx, -1.f, float(h));
        if (from >= to) continue;
        // The start moves along to the first pixel kept. This comes before the change to fixed
        // point, so the values converted lie close to the raster's own range and fit an int.
        u += dux * float(from - x0);
        v += dvx * float(from - x0);
        // 16.16 fixed point from here on.
        int fu = int(std::lround(u * One)), fv = int(std::lround(v * One));
        const int du = int(std::lround(dux * One)), dv = int(std::lround(dvx * One));
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(_canvas->pixels) + y * _canvas->pitch);
        for (int x = from; x < to; ++x, fu += du, fv += dv) {
            // The shift rounds down for negative values too: u = -0.5 gives texel -1 and, in the
            // next step, a fraction of 128, so the border pixel is half transparent.
            const int iu = fu >> 16, iv = fv >> 16;
            const Uint32 t0 = texel(iu, iv), t1 = texel(iu + 1, iv), t2 = texel(iu, iv + 1),
                         t3 = texel(iu + 1, iv + 1);
            if (((t0 | t1 | t2 | t3) >> 24) == 0) continue;
            // Eight bits of fraction on each axis. The four weights add up to 65536, which is why
            // the sums are shifted down by 16: with wx = 64 and wy = 128 they are 24576, 8192,
            // 24576 and 8192.
            const Uint32 wx = Uint32(fu >> 8) & 0xFFu, wy = Uint32(fv >> 8) & 0xFFu;
            const Uint32 w0 = (256 - wx) * (256 - wy), w1 = wx * (256 - wy), w2 = (256 - wx) * wy,
                         w3 = wx * wy;
            auto channel = [](Uint32 p, int shift) { return (p >> shift) & 0xFFu; };
            Uint32 alpha, r, g, b;  // alpha 0..255 and colours premultiplied by it
            if ((t0 & t1 & t2 & t3) >> 24 == 0xFFu) {
                alpha = 255;
                r = (w0 * channel(t0, 16) + w1 * channel(t1, 16) + w2 * channel(t2, 16) +
                     w3 * channel(t3, 16)) >>
                    16;
                g = (w0 * channel(t0, 8) + w1 * channel(t1, 8) + w2 * channel(t2, 8) + w3 * channel(t3, 8)) >>
                    16;
                b = (w0 * channel(t0, 0) + w1 * channel(t1, 0) + w2 * channel(t2, 0) + w3 * channel(t3, 0)) >>
                    16;
            } else {
                // Weighted by alpha, so the clear surround leaves no dark fringe.
                const Uint32 a0 = w0 * (t0 >> 24), a1 = w1 * (t1 >> 24), a2 = w2 * (t2 >> 24),
                             a3 = w3 * (t3 >> 24);
                alpha = (a0 + a1 + a2 + a3) >> 16;
                if (!alpha) continue;
                // The sum can reach 65536 * 255 * 255 = 4261478400, which still fits in 32
                // unsigned bits; wider weights would overflow it. Dividing by 255 takes out the
                // alpha factor's scale and leaves a premultiplied colour.
                r = (((a0 * channel(t0, 16) + a1 * channel(t1, 16) + a2 * channel(t2, 16) +
                       a3 * channel(t3, 16)) >>
                      16) +
                     127) /
                    255;
                g = (((a0 * channel(t0, 8) + a1 * channel(t1, 8) + a2 * channel(t2, 8) +
                       a3 * channel(t3, 8)) >>
                      16) +
                     127) /
                    255;
                b = (((a0 * channel(t0, 0) + a1 * channel(t1, 0) + a2 * channel(t2, 0) +
                       a3 * channel(t3, 0)) >>
                      16) +
                     127) /
                    255;
            }
            if (!plain) {
                // Premultiplied colours take the tint's colour and its alpha, so two factors of
                // 255 are divided out (65025), with half of that added for rounding. Alpha takes
                // the tint's alpha only.
                r = (r * tintR * tintA + 32512) / 65025;
                g = (g * tintG * tintA + 32512) / 65025;
                b = (b * tintB * tintA + 32512) / 65025;
                alpha = (alpha * tintA + 127) / 255;
                if (!alpha) continue;
            }
            // A fully opaque result replaces the pixel without reading it.
            if (alpha == 255) {
                row[x] = 0xFF000000u | (std::min<Uint32>(r, 255) << 16) | (std::min<Uint32>(g, 255) << 8) |
                         std::min<Uint32>(b, 255);
                continue;
            }
            const Uint32 d = row[x], below = 255 - alpha;
            // Source over destination with the source already premultiplied. Red 100 at alpha 128
            // over a red of 200 gives 100 + (200 * 127 + 127) / 255 = 200. The min stops rounding
            // from spilling into the next channel.
            const Uint32 outA = std::min<Uint32>(255, alpha + ((d >> 24) * below + 127) / 255),
                         outR = std::min<Uint32>(255, r + (channel(d, 16) * below + 127) / 255),
                         outG = std::min<Uint32>(255, g + (channel(d, 8) * below + 127) / 255),
                         outB = std::min<Uint32>(255, b + (channel(d, 0) * below + 127) / 255);
            row[x] = (outA << 24) | (outR << 16) | (outG << 8) | outB;
        }
    }
    return true;
}

// Fills an upright rectangle; `centre` is in canvas units and `out` in output pixels. A
// translucent fill in headless mode is blended here by hand, otherwise the atlas's white texel is
// tried and then SDL's own fill. A pending clear has to be settled before the call.
void Graphics::FillPlain(Vector2 centre, Vector2 out, Color tint, BlendMode blend) {
    // The white texture tinted, without sampling it: a fill blends the same colour over the same rect.
    const bool solid = ToByte(tint.a) == 255;
    if (_canvas && blend == BlendMode::Alpha && !solid) {
        // SDL blends a fill a pixel at a time through its general path; this is the same sum, a row
        // at a time, placed as SDL places a fill (it truncates).
        SDL_RenderFlush(_renderer);
        const int left = int(_mapping.OutputX(centre.x) - out.x * 0.5f),
                  top = int(_mapping.OutputY(centre.y) - out.y * 0.5f);
        // Anything narrower than a pixel is still drawn one pixel wide, and the same holds for the
        // height below.
        const int x0 = std::max(left, _clipRect[0]),
                  x1 = std::min(left + std::max(int(out.x), 1), _clipRect[0] + _clipRect[2]);
        const int y0 = std::max(top, _clipRect[1]),
                  y1 = std::min(top + std::max(int(out.y), 1), _clipRect[1] + _clipRect[3]);
        const Uint32 a = ToByte(tint.a), below = 255 - a;
        // Scaled by alpha once, outside the loops. No channel can overflow in the sum below: the
        // first part is at most `a`, and what remains of the destination is at most 255 - a.
        const Uint32 r = ToByte(tint.r) * a / 255, g = ToByte(tint.g) * a / 255, b = ToByte(tint.b) * a / 255;
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(_canvas->pixels) + y * _canvas->pitch);
            for (int x = x0; x < x1; ++x) {
                const Uint32 d = row[x];
                row[x] = ((a + (d >> 24) * below / 255) << 24) |
                         ((r + ((d >> 16) & 0xFFu) * below / 255) << 16) |
                         ((g + ((d >> 8) & 0xFFu) * below / 255) << 8) | (b + (d & 0xFFu) * below / 255);
            }
        }
        ++_drawCalls;
        return;
    }
    const SDL_FRect rect{_mapping.OutputX(centre.x) - out.x * 0.5f, _mapping.OutputY(centre.y) - out.y * 0.5f,
                         out.x, out.y};
    if (FillRectFromAtlas(rect, tint, blend)) return;
    SDL_SetRenderDrawBlendMode(_renderer, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                          : solid                      ? SDL_BLENDMODE_NONE
                                                                       : SDL_BLENDMODE_BLEND);
    SetDrawColor(tint);
    CountBatch(nullptr, int(blend));
    SDL_RenderFillRectF(_renderer, &rect);
    // Blending is the state the other draws expect to find.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    ++_drawCalls;
}

// Uses the circle through the corners: 30 by 40 has a reach of 25 whichever way it is turned. It
// may keep a sprite that is just out of sight near a corner, but never drops one that touches the
// canvas.
bool Graphics::OffCanvas(Vector2 centre, Vector2 out) const {
    // The bound holds for any rotation.
    float cx = _mapping.OutputX(centre.x), cy = _mapping.OutputY(centre.y);
    float reach = 0.5f * std::sqrt(out.x * out.x + out.y * out.y);
    return cx + reach < _mapping.offsetX || cx - reach > _mapping.OutputX(ReferenceWidth) ||
           cy + reach < _mapping.offsetY || cy - reach > _mapping.OutputY(0);
}

// Finds the raster for a size in output pixels, and the white texture for an unset sprite. The
// larger of the two ratios sets its scale, so a stretched sprite stays sharp on its longer
// stretch: 100 by 100 drawn at 50 by 200 asks for 2.
SpriteCache::Texture Graphics::SpriteTexture(SpriteId id, Vector2 out, Color& tint) {
    if (!id.Valid()) return _sprites.White();
    Vector2 natural = _sprites.NaturalSize(id);
    // On atlas pages a size met only for a moment (a pop, a tween) is drawn from a raster there is.
    SpriteCache::Texture tex =
        _sprites.Acquire(id, std::max(out.x / natural.x, out.y / natural.y), _atlas.Enabled() && !_warm);
    // `tint` is the caller's variable: a placeholder is drawn in its own colours, and only the
    // alpha asked for is kept.
    if (tex.texture == _sprites.Placeholder().texture) tint = Color::White().WithAlpha(tint.a);
    return tex;
}

void Graphics::CopyTexture(const SpriteCache::Texture& tex, Vector2 centre, Vector2 out, float rotation,
                           Color tint, bool flipX, bool flipY, BlendMode blend) {
    if (!tex.texture) return;
    float cx = _mapping.OutputX(centre.x), cy = _mapping.OutputY(centre.y);
    Tint(tex.texture, tint, blend);
    CountBatch(tex.texture, int(blend));
    if (tex.packed) _lastPage = tex.texture;
    SDL_FRect dst{cx - out.x * 0.5f, cy - out.y * 0.5f, out.x, out.y};
    // The raster's place within its texture, which may be a shared page. Its size need not match
    // `out`; SDL scales between the two.
    const SDL_Rect src{tex.x, tex.y, tex.width, tex.height};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotation == 0 && flip == 0) {
        SDL_RenderCopyF(_renderer, tex.texture, &src, &dst);
    } else {
        // SDL turns clockwise on a y-down screen; ours is counter-clockwise, y up.
        SDL_RenderCopyExF(_renderer, tex.texture, &src, &dst, -rotation, nullptr, SDL_RendererFlip(flip));
    }
    ++_drawCalls;
}

// Draws the part of a sprite that a gauge shows: from the left, from the bottom, or clockwise from
// the top. A fill of zero, below zero or NaN draws nothing, and a full one is an ordinary
// DrawSprite.
void Graphics::DrawSpriteFilled(SpriteId id, Vector2 centre, Vector2 size, Color tint, float fill01,
                                FillDirection direction, BlendMode blend) {
    if (_warm) return WarmSprite(id, size);
    if (Record(4, id, centre, size, tint, fill01, direction, blend)) return;
    if (!CanDraw() || tint.a <= 0 || !(fill01 > 0)) return;
    if (fill01 >= 1) {
        DrawSprite(id, centre, size, 0, tint, false, false, blend);
        return;
    }
    Vector2 out{std::abs(size.x) * _mapping.scale, std::abs(size.y) * _mapping.scale};
    if (!(out.x > 0.01f && out.y > 0.01f) || OffCanvas(centre, out)) return;
    if (!id.Valid() && direction != FillDirection::Radial) {
        if (direction == FillDirection::Horizontal) {
            // The centre moves so that the left edge stays where it was. With a width of 100 and a
            // fill of 0.25 it shifts by 37.5 and the bar is 25 wide, starting at the same -50. The
            // vertical case keeps the bottom edge in the same way.
            centre.x -= std::abs(size.x) * (1 - fill01) * 0.5f;
            out.x *= fill01;
        } else {
            centre.y -= std::abs(size.y) * (1 - fill01) * 0.5f;
            out.y *= fill01;
        }
        FillPlain(centre, out, tint, blend);
        return;
    }
    SpriteCache::Texture tex = SpriteTexture(id, out, tint);
    if (!tex.texture) return;

    float left = _mapping.OutputX(centre.x) - out.x * 0.5f;
    float top = _mapping.OutputY(centre.y) - out.y * 0.5f;
    if (direction == FillDirection::Horizontal || direction == FillDirection::Vertical) {
        Tint(tex.texture, tint, blend);
        CountBatch(tex.texture, int(blend));
        if (tex.packed) _lastPage = tex.texture;
        SDL_Rect src{tex.x, tex.y, tex.width, tex.height};
        SDL_FRect dst{left, top, out.x, out.y};
        if (direction == FillDirection::Horizontal) {
            // Source and destination are cut by the same share, so the picture is uncovered and
            // not squeezed. At least one column is kept, because a tiny fill would round to an
            // empty source.
            src.w = std::max(1, int(std::lround(tex.width * fill01)));
            dst.w = out.x * fill01;
        } else {
            src.h = std::max(1, int(std::lround(tex.height * fill01)));
            // Keeps the lower rows, and the destination moves down to match, so the sprite fills
            // upwards.
            src.y = tex.y + tex.height - src.h;
            dst.h = out.y * fill01;
            dst.y = top + out.y - dst.h;
        }
        SDL_RenderCopyF(_renderer, tex.texture, &src, &dst);
        ++_drawCalls;
        return;
    }

    // Radial: a fan from the centre, swept clockwise from twelve o'clock over the sprite's square of
    // texture coordinates, with a stop at every corner it passes.
    _vertices.clear();
    _indices.clear();
    SDL_Color colour = ToSdl(tint);
    // The raster's place in its texture, which may be an atlas page.
    const float sheetW = tex.packed ? float(_atlas.Width()) : float(tex.width),
                sheetH = tex.packed ? float(_atlas.Height()) : float(tex.height);
    // `u` and `v` run from 0 to 1 over the sprite's box, with v downwards. The same pair gives the
    // place on the output and, scaled to the sheet, the place in the texture.
    auto vertex = [&](float u, float v) {
        _vertices.push_back({{left + u * out.x, top + v * out.y},
                             colour,
                             {(tex.x + u * tex.width) / sheetW, (tex.y + v * tex.height) / sheetH}});
    };
    // Sends a ray from the middle and stretches it to the edge of the unit square. At 45 degrees
    // both parts are about 0.707, so t is 0.707 and the point is u = 1, v = 0, the top right
    // corner.
    auto rimPoint = [&](float degrees) {
        float a = degrees * Pi / 180.f;
        float dx = std::sin(a), dy = -std::cos(a);
        float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
        vertex(0.5f + dx * t, 0.5f + dy * t);
    };
    float end = fill01 * 360.f;
    vertex(0.5f, 0.5f);
    rimPoint(0);
    // Without these stops a triangle would cut straight across a corner. A fill of 0.3 ends at 108
    // degrees and has stops at 0, 45 and 108, which makes two triangles.
    for (float corner : {45.f, 135.f, 225.f, 315.f}) {
        if (corner < end) rimPoint(corner);
    }
    rimPoint(end);
    for (int i = 1; i + 1 < int(_vertices.size()); ++i) {
        _indices.insert(_indices.end(), {0, i, i + 1});
    }
    // The tint is already in the vertex colours, so the texture's own modulation is set to white.
    // SubmitGeometry reads the blend mode set here back from the texture.
    Tint(tex.texture, Color::White(), blend);
    if (tex.packed) _lastPage = tex.texture;
    SubmitGeometry(tex.texture);
}

// ---- shapes ----

void Graphics::SubmitGeometry(SDL_Texture* texture) {
    if (_vertices.empty() || _indices.empty()) return;
    int blend = int(BlendMode::Alpha);
    if (texture) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(texture, &mode);
        blend = mode == SDL_BLENDMODE_ADD ? int(BlendMode::Additive) : int(BlendMode::Alpha);
    } else if (_atlas.Enabled()) {
        // A shape is the page's white texel in its vertex colours: no texture change, no new batch.
        texture = _lastPage ? _lastPage : _atlas.AnyPage();
        if (texture) {
            // The page may still be additive from an earlier sprite, and shapes are drawn with
            // alpha blending.
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            for (SDL_Vertex& v : _vertices) v.tex_coord = {_atlas.WhiteU(), _atlas.WhiteV()};
        }
    }
    CountBatch(texture, blend);
    SDL_RenderGeometry(_renderer, texture, _vertices.data(), int(_vertices.size()), _indices.data(),
                       int(_indices.size()));
    ++_drawCalls;
}

// Only keeps count and changes nothing in the renderer. A new batch starts when the texture or the
// blend differs from the last draw's; the test on `_batches` makes a frame's first draw count in
// any case.
void Graphics::CountBatch(SDL_Texture* texture, int blend) {
    if (texture == _batchTexture && blend == _batchBlend && _batches > 0) return;
    _batchTexture = texture;
    _batchBlend = blend;
    ++_batches;
}

// Draws the rectangle as two triangles of a page's white texel. False means no page could be used
// and nothing was drawn, so the caller has to fill it another way. It overwrites the shared vertex
// and index buffers.
bool Graphics::FillRectFromAtlas(const SDL_FRect& rect, Color color, BlendMode blend) {
    if (!_atlas.Enabled()) return false;
    SDL_Texture* page = _lastPage ? _lastPage : _atlas.AnyPage();
    if (!page) return false;
    SDL_SetTextureBlendMode(page, blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    const SDL_Color c = ToSdl(color);
    const SDL_FPoint uv{_atlas.WhiteU(), _atlas.WhiteV()};
    _vertices.clear();
    _indices.clear();
    _vertices.push_back({{rect.x, rect.y}, c, uv});
    _vertices.push_back({{rect.x + rect.w, rect.y}, c, uv});
    _vertices.push_back({{rect.x + rect.w, rect.y + rect.h}, c, uv});
    _vertices.push_back({{rect.x, rect.y + rect.h}, c, uv});
    _indices.insert(_indices.end(), {0, 1, 2, 0, 2, 3});
    CountBatch(page, int(blend));
    SDL_RenderGeometry(_renderer, page, _vertices.data(), 4, _indices.data(), 6);
    ++_drawCalls;
    return true;
}

// Moves each corner of a closed outline outwards by `distance`, or inwards if negative. The sign
// of the area tells which way the points run, so either winding works. `out` must be another
// vector than `points`, because it is emptied first; fewer than three points leave it empty.
void Graphics::Offset(const std::vector<Vector2>& points, float distance, std::vector<Vector2>& out) const {
    out.clear();
    std::size_t n = points.size();
    if (n < 3) return;
    float area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    float side = area > 0 ? 1.f : -1.f;
    auto normal = [&](std::size_t i) {
        Vector2 e = points[(i + 1) % n] - points[i];
        float len = std::sqrt(e.x * e.x + e.y * e.y);
        // A zero normal drops out of the sum, so the corner follows its other edge.
        if (len < 1e-6f) return Vector2{0, 0};
        return Vector2{e.y, -e.x} * (side / len);
    };
    Vector2 previous = normal(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 next = normal(i);
        Vector2 sum = previous + next;
        // One plus the cosine of the angle between the normals. At a square corner with normals
        // (0,-1) and (1,0) it is 1 and the mitre is (1,-1), which moves both edges by exactly
        // `distance`. It nears 0 as the outline doubles back, where the division would throw the
        // corner far out.
        float denominator = 1 + previous.x * next.x + previous.y * next.y;
        // The mitre of a sharp corner is capped so it never spikes.
        Vector2 mitre = denominator > 0.25f ? sum / denominator : next;
        out.push_back(points[i] + mitre * distance);
        previous = next;
    }
}

// Takes points in output pixels. The outline has to be convex, because the inside is a fan of
// triangles from the mean of the points.
void Graphics::FillConvex(const std::vector<Vector2>& points, Color color) {
    if (points.size() < 3 || color.a <= 0) return;
    // A solid core half a pixel in and a transparent rim half a pixel out make a soft edge.
    Offset(points, -0.5f, _inner);
    Offset(points, 0.5f, _rim);
    SDL_Color solid = ToSdl(color), clear = solid;
    clear.a = 0;
    Vector2 centroid{0, 0};
    for (const Vector2& p : points) centroid += p;
    centroid /= float(points.size());

    _vertices.clear();
    _indices.clear();
    int n = int(points.size());
    // Vertex 0 is the middle, 1 to n the solid ring and n + 1 to 2n the clear rim; the indices
    // below count on this order.
    _vertices.push_back({{centroid.x, centroid.y}, solid, {0, 0}});
    for (const Vector2& p : _inner) _vertices.push_back({{p.x, p.y}, solid, {0, 0}});
    for (const Vector2& p : _rim) _vertices.push_back({{p.x, p.y}, clear, {0, 0}});
    for (int i = 0; i < n; ++i) {
        int a = 1 + i, b = 1 + (i + 1) % n;
        int ra = a + n, rb = b + n;
        // One triangle of the fan and two of the rim for each edge. A rectangle comes to 9
        // vertices and 36 indices.
        _indices.insert(_indices.end(), {0, a, b, a, ra, rb, a, rb, b});
    }
    SubmitGeometry(nullptr);
}

// Draws a band centred on the outline, with `width` in output pixels and never thinner than one. A
// width of 3 puts the rings at 2, 1, -1 and -2: two solid pixels with a one-pixel fade on either
// side.
void Graphics::StrokeConvex(const std::vector<Vector2>& points, float width, Color color) {
    if (points.size() < 3 || color.a <= 0) return;
    float half = std::max(width, 1.f) * 0.5f;
    SDL_Color solid = ToSdl(color), clear = solid;
    clear.a = 0;
    _vertices.clear();
    _indices.clear();
    int n = int(points.size());
    // Four rings, outside in: clear rim, solid, solid, clear rim.
    const float offsets[4] = {half + 0.5f, half - 0.5f, -half + 0.5f, -half - 0.5f};
    for (int ring = 0; ring < 4; ++ring) {
        Offset(points, offsets[ring], _outer);
        SDL_Color c = (ring == 0 || ring == 3) ? clear : solid;
        for (const Vector2& p : _outer) _vertices.push_back({{p.x, p.y}, c, {0, 0}});
    }
    // Joins each ring to the next with two triangles per edge. The rings lie one after another in
    // `_vertices`, n to a ring, so the same corner is n further on.
    for (int ring = 0; ring < 3; ++ring) {
        int base = ring * n, nextBase = (ring + 1) * n;
        for (int i = 0; i < n; ++i) {
            int a = base + i, b = base + (i + 1) % n;
            int c = nextBase + i, d = nextBase + (i + 1) % n;
            _indices.insert(_indices.end(), {a, b, d, a, d, c});
        }
    }
    SubmitGeometry(nullptr);
}

// Leaves the outline in `_points`, in output pixels, for FillConvex or StrokeConvex. The radius is
// held to half the shorter side, so at scale 1 a 100 by 40 box asked for 30 gets 20 and has round
// ends. Under half a pixel the corners stay square.
void Graphics::BuildRoundedRect(Vector2 min, Vector2 max, float radius) {
    _points.clear();
    float left = _mapping.OutputX(std::min(min.x, max.x)), right = _mapping.OutputX(std::max(min.x, max.x));
    float top = _mapping.OutputY(std::max(min.y, max.y)), bottom = _mapping.OutputY(std::min(min.y, max.y));
    float r = std::clamp(radius * _mapping.scale, 0.f, 0.5f * std::min(right - left, bottom - top));
    if (r < 0.5f) {
        _points.insert(_points.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
        return;
    }
    // One segment for about every 4 pixels of arc: a quarter circle of radius 16 is some 25 pixels
    // long and gets 7.
    int steps = std::clamp(int(std::ceil(Pi * r / 8.f)), 2, 24);
    // Corners clockwise on the y-down output: top-left, top-right, bottom-right, bottom-left.
    const Vector2 centres[4] = {
        {left + r, top + r}, {right - r, top + r}, {right - r, bottom - r}, {left + r, bottom - r}};
    for (int corner = 0; corner < 4; ++corner) {
        float start = Pi + corner * Pi * 0.5f;
        for (int s = 0; s <= steps; ++s) {
            float a = start + (Pi * 0.5f) * s / steps;
            // At the largest radius one corner's arc ends where the next begins, and the repeated
            // point is dropped.
            PushDistinct(_points, centres[corner] + Vector2{std::cos(a), std::sin(a)} * r);
        }
    }
    CloseDistinct(_points);
}

void Graphics::BuildCircle(Vector2 centre, float radius) {
    _points.clear();
    float r = radius * _mapping.scale;
    Vector2 c{_mapping.OutputX(centre.x), _mapping.OutputY(centre.y)};
    // Roughly one segment for every 6 pixels of circumference: a radius of 30 gives 32.
    int steps = std::clamp(int(std::ceil(2 * Pi * r / 6.f)), 12, 160);
    for (int s = 0; s < steps; ++s) {
        float a = 2 * Pi * s / steps;
        _points.push_back(c + Vector2{std::cos(a), std::sin(a)} * r);
    }
}

// The corners may come in any order. An unfilled frame straddles the edge, half of its width
// inside and half outside, and is at least one output pixel thick.
void Graphics::DrawRect(Vector2 min, Vector2 max, Color color, bool filled, float lineWidth) {
    if (Record(5, min, max, color, filled, lineWidth)) return;
    if (!CanDraw() || color.a <= 0) return;
    float left = _mapping.OutputX(std::min(min.x, max.x)), right = _mapping.OutputX(std::max(min.x, max.x));
    float top = _mapping.OutputY(std::max(min.y, max.y)), bottom = _mapping.OutputY(std::min(min.y, max.y));
    if (filled) {
        SDL_FRect r{left, top, right - left, bottom - top};
        if (FillRectFromAtlas(r, color, BlendMode::Alpha)) return;
        SetDrawColor(color);
        CountBatch(nullptr, int(BlendMode::Alpha));
        SDL_RenderFillRectF(_renderer, &r);
        ++_drawCalls;
        return;
    }
    SetDrawColor(color);
    // Four bands that never overlap, so a translucent frame has even corners.
    float h = std::max(lineWidth * _mapping.scale, 1.f) * 0.5f;
    float oL = left - h, oR = right + h, oT = top - h;
    // Top and bottom bands take the full width and the side bands only fill the gap between them.
    // When the rectangle is thinner than its line that gap is negative, and the max in the bands
    // makes it zero.
    float iT = top + h, iB = bottom - h;
    SDL_FRect bands[4] = {{oL, oT, oR - oL, 2 * h},
                          {oL, iB, oR - oL, 2 * h},
                          {oL, iT, 2 * h, std::max(0.f, iB - iT)},
                          {right - h, iT, 2 * h, std::max(0.f, iB - iT)}};
    if (_atlas.Enabled()) {
        for (const SDL_FRect& band : bands) FillRectFromAtlas(band, color, BlendMode::Alpha);
        return;
    }
    CountBatch(nullptr, int(BlendMode::Alpha));
    SDL_RenderFillRectsF(_renderer, bands, 4);
    ++_drawCalls;
}

void Graphics::DrawRoundedRect(Vector2 min, Vector2 max, float radius, Color color, bool filled,
                               float lineWidth) {
    if (Record(6, min, max, radius, color, filled, lineWidth)) return;
    if (!CanDraw() || color.a <= 0) return;
    BuildRoundedRect(min, max, radius);
    if (filled)
        FillConvex(_points, color);
    else
        StrokeConvex(_points, lineWidth * _mapping.scale, color);
}

void Graphics::DrawCircle(Vector2 centre, float radius, Color color, bool filled, float lineWidth) {
    if (Record(7, centre, radius, color, filled, lineWidth)) return;
    if (!CanDraw() || color.a <= 0 || !(radius > 0)) return;
    BuildCircle(centre, radius);
    if (filled)
        FillConvex(_points, color);
    else
        StrokeConvex(_points, lineWidth * _mapping.scale, color);
}

// Builds a thin four-cornered outline in output pixels and fills it, so a line gets the same soft
// edge as other shapes. The ends are cut square at the two points.
void Graphics::DrawLine(Vector2 a, Vector2 b, Color color, float width) {
    if (Record(8, a, b, color, width)) return;
    if (!CanDraw() || color.a <= 0) return;
    Vector2 pa{_mapping.OutputX(a.x), _mapping.OutputY(a.y)},
        pb{_mapping.OutputX(b.x), _mapping.OutputY(b.y)};
    Vector2 d = pb - pa;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Also guards the division by `len` below.
    if (len < 1e-3f) return;
    // At right angles to the line and half its width long: for d = (10, 0) and 4 output pixels of
    // width it is (0, 2).
    Vector2 n = Vector2{-d.y, d.x} * (std::max(width * _mapping.scale, 1.f) * 0.5f / len);
    _points.clear();
    _points.insert(_points.end(), {pa + n, pb + n, pb - n, pa - n});
    FillConvex(_points, color);
}

// Covers the whole canvas whatever clip is set, but leaves the bars alone.
void Graphics::FillScreen(Color color) {
    if (Record(9, color)) return;
    if (!_renderer || color.a <= 0) return;
    // Only the colour of the clear still owed is changed, so two fills become one. This holds only
    // while nothing has been drawn yet in the frame, which is what `_clearPending` says.
    if (_clearPending && ToByte(color.a) == 255) {
        // The headless canvas is the whole target, so clearing to the colour is the same fill.
        _clearColour = color;
        ++_drawCalls;
        return;
    }
    Settle();
    // The clip's corners stay in their fields; only the flag is lifted for the fill, so ApplyClip
    // can bring the same clip back afterwards.
    bool wasClipped = _clipped;
    _clipped = false;
    ApplyClip();
    SetDrawColor(color);
    SDL_FRect r{_mapping.offsetX, _mapping.offsetY, ReferenceWidth * _mapping.scale,
                ReferenceHeight * _mapping.scale};
    // An opaque colour replaces what is below, blended or not; unblended is a plain fill.
    const bool opaque = ToByte(color.a) == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    // The -2 keeps an unblended fill from being counted into the batch of blended fills before or
    // after it.
    CountBatch(nullptr, opaque ? -2 : int(BlendMode::Alpha));
    SDL_RenderFillRectF(_renderer, &r);
    if (opaque) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    ++_drawCalls;
    _clipped = wasClipped;
    ApplyClip();
}

// ---- warming ----

void Graphics::DropPacked(bool trim) {
    _sprites.DropPacked();
    _texts.DropPacked();
    if (trim)
        _atlas.Trim();
    else
        _atlas.Reset();
    _lastPage = nullptr;
    _batchTexture = nullptr;
}

// From here until EndWarm, sprite and text calls only make rasters. Without an atlas `_warm` stays
// false, and those calls go on drawing as usual. A scale that is zero, negative or not finite
// counts as 1.
void Graphics::BeginWarm(float scale) {
    // What earlier scenes packed stays for the next, unless it spilled past a page: then the level
    // packs afresh into one, and the pages it does not need go back to the GPU.
    if (_atlas.Pages() > 1) DropPacked(true);
    _warm = _atlas.Enabled();
    _warmScale = scale > 0 && std::isfinite(scale) ? scale : 1;
}

void Graphics::EndWarm() {
    _warm = false;
    _warmScale = 1;
}

// Makes the raster that a later draw at this size would ask for. SpriteTexture wants a tint it may
// change, and the one passed here is thrown away.
void Graphics::WarmSprite(SpriteId id, Vector2 size) {
    if (!id.Valid() || !_renderer) return;
    const Vector2 out{std::abs(size.x) * _mapping.scale * _warmScale,
                      std::abs(size.y) * _mapping.scale * _warmScale};
    if (!(out.x > 0.01f && out.y > 0.01f)) return;
    Color tint = Color::White();
    SpriteTexture(id, out, tint);
}

// Works out raster size, outline and wrap with the same steps as DrawText. The two have to stay
// alike, or the rasters made here would not be the ones asked for during play.
void Graphics::WarmText(std::string_view text, float pixelSize, float outline, float wrapWidth,
                        TextAlign align) {
    if (!_renderer || !_texts.HasFont() || text.empty()) return;
    const float s = _mapping.scale * _warmScale;
    const int px = int(std::lround(pixelSize * s));
    if (px <= 0) return;
    const int rasterPx = TextRasterSize(px);
    const float k = float(rasterPx) / float(px);
    const int grow = outline > 0 ? std::max(1, int(std::lround(outline * s * k))) : 0;
    const int wrap = wrapWidth > 0 ? std::max(1, int(std::lround(wrapWidth * s * k))) : 0;
    const TextLineAlign lines = LineAlign(align);
    // Counts, prices and scores change during play: their digits at this size are made now too.
    constexpr std::string_view Numbers = "0123456789+-%$x/:.";
    _texts.Get(text, rasterPx, 0, wrap, lines);
    _texts.Get(Numbers, rasterPx, 0);
    if (grow > 0) {
        _texts.Get(text, rasterPx, grow, wrap > 0 ? wrap + 2 * grow : 0, lines);
        _texts.Get(Numbers, rasterPx, grow);
    }
}

// Tells whether a size has been asked for in enough frames running. Several asks within one frame
// count once, and a frame without any starts the count again: asks in frames 7, 8, 9 and 11 give
// 1, 2, 3 and 1.
bool Graphics::SteadyAsk(std::uint32_t key) {
    Ask& a = _asks[key];
    if (a.frame != _frameCount) {
        a.hits = a.frame + 1 == _frameCount ? a.hits + 1 : 1;
        a.frame = _frameCount;
    }
    if (_asks.size() > 256) _asks.clear();  // keys of sizes long gone
    return a.hits >= SteadyFrames;
}

// ---- text ----

int Graphics::TextRasterSize(int px) const {
    if (!_atlas.Enabled() || px <= 16) return px;
    return std::max(px, int(std::lround(std::exp2(std::ceil(std::log2(float(px)) * 8) / 8))));
}

// Returns canvas units. An empty text still has the height of one line, while a missing font or a
// size that rounds to no pixels gives zero both ways.
Vector2 Graphics::MeasureText(std::string_view text, float pixelSize, float wrapWidth) {
    float s = _mapping.scale;
    int px = int(std::lround(pixelSize * s));
    if (!_renderer || !_texts.HasFont() || px <= 0) return {0, 0};
    // Measured as it is drawn: at the size its raster is made (see DrawText), scaled.
    const int rasterPx = TextRasterSize(px);
    const float k = float(rasterPx) / float(px);
    if (text.empty()) return {0, _texts.LineHeight(rasterPx) / k / s};
    int wrap = wrapWidth > 0 ? std::max(1, int(std::lround(wrapWidth * s * k))) : 0;
    TextCache::Texture t;
    // On atlas pages from the glyphs' metrics: measuring makes no raster.
    if (!_texts.Measure(text, rasterPx, 0, wrap, t.width, t.height))
        t = _texts.Get(text, rasterPx, 0, wrap, TextLineAlign::Left);
    if (rasterPx == px) return {t.width / s, t.height / s};
    // A wrapped text is exactly as wide as its wrap, whatever its raster's size.
    return {wrap > 0 ? wrapWidth : t.width / k / s, t.height / k / s};
}

// Finds rasters for the glyphs and, if wanted, for their outline, places them by `align` around
// the anchor and draws the outline first, so the text lies on top of it.
void Graphics::DrawText(std::string_view text, Vector2 anchor, float pixelSize, Color color, TextAlign align,
                        float outline, Color outlineColor, float wrapWidth) {
    if (_warm) return WarmText(text, pixelSize, outline, wrapWidth, align);
    // The result is not used here: the characters have to be recorded as well, and RecordText then
    // decides whether to go on.
    Record(10, anchor, pixelSize, color, align, outline, outlineColor, wrapWidth);
    if (RecordText(text)) return;
    if (!CanDraw() || !_texts.HasFont() || text.empty() || color.a <= 0) return;
    float s = _mapping.scale;
    int px = int(std::lround(pixelSize * s));
    if (px <= 0) return;
    // On a GPU text is rasterised at the next of a few sizes an octave and scaled down to the size
    // drawn, so a label whose size is animated (a pulse, a pop) does not make a raster every frame.
    // Software draws it at its own size, 1:1.
    const int wanted = TextRasterSize(px);
    int rasterPx = wanted;
    float k = 1;  // raster pixels per output pixel
    // The outline fades along with the text.
    outlineColor.a *= color.a;
    int grow = 0, wrap = 0;
    const TextLineAlign lines = LineAlign(align);
    TextCache::Texture inner, ring;
    // Tries one raster size and leaves it in rasterPx, k, grow and wrap, which the drawing below
    // reads. The last call therefore decides what is drawn, even after earlier tries that failed.
    // It succeeds only if the outline is there too, so text never shows without its outline for a
    // frame.
    const auto fetch = [&](int r, bool make) {
        rasterPx = r;
        k = float(r) / float(px);
        grow = outline > 0 && outlineColor.a > 0 ? std::max(1, int(std::lround(outline * s * k))) : 0;
        wrap = wrapWidth > 0 ? std::max(1, int(std::lround(wrapWidth * s * k))) : 0;
        inner = _texts.Get(text, r, 0, wrap, lines, make);
        // Outlined glyphs keep their advances, so the wider wrap makes the same line breaks.
        ring = grow > 0 && inner.texture
                   ? _texts.Get(text, r, grow, wrap > 0 ? wrap + 2 * grow : 0, lines, make)
                   : TextCache::Texture{};
        return inner.texture && (grow == 0 || ring.texture);
    };
    if (!_atlas.Enabled()) {
        fetch(wanted, true);
    } else if (!fetch(wanted, false)) {
        // Glyphs that are not made yet at this size: a size that has them serves (the nearest larger
        // one, drawn smaller, else one a little smaller) until the size has been asked for long
        // enough to hold.
        bool served = false;
        // The key holds the size and whether there is an outline: size 40 with one is the top bit
        // plus 81. A size that is only passing through, as in an animation, does not get there and
        // is served from its neighbours.
        if (!SteadyAsk(0x80000000u | std::uint32_t(wanted) << 1 | std::uint32_t(outline > 0))) {
            const std::vector<int>& sizes = _texts.GlyphSizes();
            // The search needs the list in ascending order. From here the loops walk up through
            // the larger sizes, then down through the smaller ones.
            const auto above = std::upper_bound(sizes.begin(), sizes.end(), wanted);
            for (auto r = above; r != sizes.end() && !served; ++r) served = fetch(*r, false);
            // Going down stops at four fifths of the size, so 40 accepts nothing below 32. The
            // walk can start at the wanted size itself, which has already been tried and is passed
            // over.
            for (auto r = std::make_reverse_iterator(above);
                 r != sizes.rend() && !served && *r * 5 >= wanted * 4; ++r)
                served = *r != wanted && fetch(*r, false);
        }
        // Either the size has held long enough or no neighbour will do, so its glyphs are made
        // now.
        if (!served) fetch(wanted, true);
    }
    if (!inner.texture) return;

    float ax = _mapping.OutputX(anchor.x), ay = _mapping.OutputY(anchor.y);
    // Back from raster pixels to output pixels, so the layout does not depend on which raster size
    // was found.
    float w = float(inner.width) / k, h = float(inner.height) / k;
    float left = align.h == HAlign::Left ? ax : align.h == HAlign::Centre ? ax - w * 0.5f : ax - w;
    float top = align.v == VAlign::Top ? ay : align.v == VAlign::Middle ? ay - h * 0.5f : ay - h;
    // Whole output pixels and a 1:1 copy keep the glyphs sharp.
    if (rasterPx == px) {
        left = std::round(left);
        top = std::round(top);
    }

    if (grow > 0) {
        // The outlined raster is larger by `grow` on each side, so it starts that much further up
        // and left for its letters to sit under the others.
        const float g = float(grow) / k;
        if (ring.glyphs) {
            DrawGlyphs(*ring.glyphs, left - g, top - g, k, outlineColor);
        } else if (ring.texture) {
            Tint(ring.texture, outlineColor, BlendMode::Alpha);
            CountBatch(ring.texture, int(BlendMode::Alpha));
            SDL_FRect dst{left - g, top - g, float(ring.width) / k, float(ring.height) / k};
            const SDL_Rect src{ring.x, ring.y, ring.width, ring.height};
            SDL_RenderCopyF(_renderer, ring.texture, &src, &dst);
            ++_drawCalls;
        }
    }
    if (inner.glyphs) {
        DrawGlyphs(*inner.glyphs, left, top, k, color);
        return;
    }
    Tint(inner.texture, color, BlendMode::Alpha);
    CountBatch(inner.texture, int(BlendMode::Alpha));
    if (inner.packed) _lastPage = inner.texture;
    SDL_FRect dst{left, top, w, h};
    const SDL_Rect src{inner.x, inner.y, inner.width, inner.height};
    SDL_RenderCopyF(_renderer, inner.texture, &src, &dst);
    ++_drawCalls;
}

// Draws a text glyph by glyph from atlas pages. Places within the text are in raster pixels and
// are divided by `k`; the source rectangles are not. The tint is set for each glyph because its
// page may not be the one before.
void Graphics::DrawGlyphs(const std::vector<TextCache::GlyphQuad>& glyphs, float left, float top, float k,
                          Color color) {
    for (const TextCache::GlyphQuad& q : glyphs) {
        Tint(q.page, color, BlendMode::Alpha);
        CountBatch(q.page, int(BlendMode::Alpha));
        _lastPage = q.page;
        const SDL_FRect dst{left + float(q.x) / k, top + float(q.y) / k, float(q.width) / k,
                            float(q.height) / k};
        const SDL_Rect src{q.srcX, q.srcY, q.width, q.height};
        SDL_RenderCopyF(_renderer, q.page, &src, &dst);
        ++_drawCalls;
    }
}

// Logs one line for a raster that was made. Only the figures go through the fixed buffer, which
// snprintf cuts if they run long; the names are added to the string and may have any length.
void Graphics::TraceRaster(std::string_view kind, std::string_view name, float a, float b, float c) {
    char figures[96];
    const bool warm = _current && _current->Warming();
    std::snprintf(figures, sizeof figures, " %g %g %g at %u ms%s", a, b, c, SDL_GetTicks(),
                  warm ? " (warm)" : "");
    std::string line = "raster ";
    line.append(kind).append(" '").append(name).append("'").append(figures);
    Log::Info(line);
}

}  // namespace platform
