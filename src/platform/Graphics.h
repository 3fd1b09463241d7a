#pragma once
// Low-level drawing on the 1080x1920 reference canvas ("screen space"): y points up, the origin is the
// bottom-left corner, sizes are canvas units. Only this class flips y and talks to SDL_Renderer. In a
// window the canvas is scaled to fit and letterboxed; headless it is a 1080x1920 software surface.
// Sprites and text are rasterised at the window's real pixel size, so they stay crisp at any scale.
// Steady-state frames (same sprites and strings as before) allocate nothing in this layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Color.h"
#include "platform/SpriteCache.h"
#include "platform/TextCache.h"
#include "platform/TextureAtlas.h"
#include "platform/Vector.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_FRect;

namespace platform {

struct GraphicsConfig {
    bool headless = false;  // the caller sets SDL_VIDEODRIVER=offscreen if there is no display
    int windowWidth = 540, windowHeight = 960;
    std::string title = "Castle Defence";
    std::string iconSvg;  // the window's icon, an SVG file; empty for none (a missing one is a warning)
    std::string artDir = "content/art";
    std::string fontPath = CD_SOURCE_CONTENT "/fonts/DejaVuSans-Bold.ttf";  // shipped in content/
    bool vsync = true;
    // Draws as a GPU renderer does (rasters and text packed into atlas pages, shapes from their white
    // texel, see TextureAtlas) even on the software renderer: for counting draw calls headless.
    bool gpuDrawingInSoftware = false;
};

// Horizontal fills run left to right, vertical bottom to top, radial clockwise from twelve o'clock.
enum class FillDirection { Horizontal, Vertical, Radial };
// Additive suits glows and sparks: it brightens what is below and never darkens.
enum class BlendMode { Alpha, Additive };

enum class HAlign { Left, Centre, Right };
enum class VAlign { Bottom, Middle, Top };
// Which point of the text's box sits on the anchor; also lines up the lines of multi-line text.
struct TextAlign {
    HAlign h = HAlign::Centre;
    VAlign v = VAlign::Middle;
};

// Where the canvas sits in the window's output: one uniform scale, centred, bars on the spare sides.
struct CanvasMapping {
    float scale = 1;                 // output pixels per canvas unit
    float offsetX = 0, offsetY = 0;  // the canvas's top-left corner in output pixels
    float pixelsPerPoint = 1;        // output pixels per window coordinate (above 1 on high-DPI screens)
    int windowWidth = ReferenceWidth, windowHeight = ReferenceHeight;  // in window coordinates

    static CanvasMapping Fit(int outputWidth, int outputHeight, int windowWidth, int windowHeight);

    // Window coordinates (mouse events: pixels from the top-left) to the canvas, y up. Points in the
    // bars map outside 0..1080 x 0..1920.
    Vector2 WindowToScreen(float wx, float wy) const;
    // SDL touch coordinates: 0..1 across the whole window, y down.
    Vector2 NormalisedToScreen(float nx, float ny) const;
    Vector2 ScreenToWindow(Vector2 screen) const;

    float OutputX(float x) const { return offsetX + x * scale; }
    float OutputY(float y) const { return offsetY + (ReferenceHeight - y) * scale; }
};

class Graphics {
public:
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Opens the window (or the headless surface), the renderer, the art folder and the font. A missing
    // font is one error line and no text; only a renderer failure returns false. Becomes Current() when
    // there is none yet.
    bool Init(const GraphicsConfig& config);
    // Frees every texture; safe to call twice. Clears Current() if it was this.
    void Shutdown();
    bool IsInitialised() const { return _renderer != nullptr; }

    // Clears the canvas (bars black), follows window resizes, drops the clip rect, zeroes the counter.
    // A `dryRun` frame draws nothing at all: its draws only add up to its signature, so that a frame
    // that would look exactly like the one on screen need not be drawn (see LooksStill).
    void BeginFrame(Color clear, bool dryRun = false);
    // Shows the frame; false, and nothing shown, after a dry run.
    bool Present();

    // Every draw of a frame, with its arguments, and the frame's canvas mapping and clear colour add
    // up to the frame's signature. After StillFrames presented frames alike, nothing on screen moves:
    // a caller may then try the next frame as a dry run and draw it for real only when it differs.
    static constexpr int StillFrames = 10;
    bool LooksStill() const { return _sameFrames >= StillFrames; }
    // After a dry run's draws: whether the frame is the one already on screen.
    bool DryRunMatches() const { return _dry && _signature == _shownSignature; }
    // The full 1080x1920 canvas as PNG. In a window call it before Present (the back buffer is read).
    // A `width` under 1080 shrinks it (each pixel the average of those it covers), keeping the shape.
    bool SaveScreenshot(const std::string& pngPath, int width = ReferenceWidth);
    // One canvas pixel (x right, y up), for tests; transparent black outside the canvas.
    Color ReadPixel(int x, int y);

    // Call once per name and keep the id; see SpriteCache::Load for names and missing art.
    SpriteId LoadSprite(std::string_view name);
    Vector2 SpriteNaturalSize(SpriteId id) const;
    bool SpriteMissing(SpriteId id) const;

    // `size` in canvas units; a negative component mirrors on that axis (as flipX/flipY do). The
    // rotation is counter-clockwise in degrees about the centre. The "no sprite" id draws a plain
    // rectangle in the tint; missing art draws the magenta placeholder.
    void DrawSprite(SpriteId id, Vector2 centre, Vector2 size, float rotationDegrees = 0,
                    Color tint = Color::White(), bool flipX = false, bool flipY = false,
                    BlendMode blend = BlendMode::Alpha);
    // Draws the part `fill01` (0..1) of the sprite, as health bars and cooldowns do.
    void DrawSpriteFilled(SpriteId id, Vector2 centre, Vector2 size, Color tint, float fill01,
                          FillDirection direction, BlendMode blend = BlendMode::Alpha);

    // Shapes have soft one-pixel edges; outlines are `lineWidth` canvas units wide, centred on the edge.
    void DrawRect(Vector2 min, Vector2 max, Color color, bool filled = true, float lineWidth = 4);
    void DrawRoundedRect(Vector2 min, Vector2 max, float radius, Color color, bool filled = true,
                         float lineWidth = 4);
    void DrawCircle(Vector2 centre, float radius, Color color, bool filled = true, float lineWidth = 4);
    void DrawLine(Vector2 a, Vector2 b, Color color, float width = 4);
    // Covers the whole canvas, blended (the colour fade between scenes).
    void FillScreen(Color color);

    // Text box size in canvas units, outline not included: the widest line by the lines' total height;
    // text that wraps is exactly `wrapWidth` wide. Empty text is zero wide and one line high; without
    // a font everything is zero.
    Vector2 MeasureText(std::string_view text, float pixelSize, float wrapWidth = 0);
    // `pixelSize` is the font size in canvas units. `outline` (canvas units) draws the glyphs grown by
    // that much in `outlineColor` behind the text; its alpha is multiplied by `color`'s, so fading the
    // text fades the outline. `wrapWidth` > 0 wraps at that width; '\n' always breaks.
    void DrawText(std::string_view text, Vector2 anchor, float pixelSize, Color color, TextAlign align = {},
                  float outline = 0, Color outlineColor = Color::Black(), float wrapWidth = 0);

    // Between these, draws show nothing and are not culled: they make the rasters and glyphs they
    // would draw from, at `scale` times their size, so that a scene's first frames (under its fade)
    // make what the rest of it draws. Only on atlas pages (a GPU); software draws make their own.
    void BeginWarm(float scale = 1);
    void EndWarm();
    bool Warming() const { return _warm; }

    // Later draws only touch this canvas rectangle, until ClearClipRect or the next BeginFrame.
    void SetClipRect(Vector2 min, Vector2 max);
    void ClearClipRect();

    Vector2 WindowToScreen(float wx, float wy) const { return _mapping.WindowToScreen(wx, wy); }
    Vector2 NormalisedToScreen(float nx, float ny) const { return _mapping.NormalisedToScreen(nx, ny); }
    const CanvasMapping& Mapping() const { return _mapping; }

    SDL_Window* Window() const { return _window; }
    bool HasWindowIcon() const { return _hasIcon; }
    // Settled first: whoever draws or reads through it sees the frame's clear.
    SDL_Renderer* Renderer() const {
        Settle();
        return _renderer;
    }
    bool IsHeadless() const { return _headless; }

    // SDL draw calls issued since BeginFrame.
    int DrawCallsThisFrame() const { return _drawCalls; }
    // What a GPU renderer makes of them: SDL merges consecutive draws of one texture and blend mode,
    // so each change of either (or of the clip) starts the next of these since BeginFrame.
    int BatchesThisFrame() const { return _batches; }
    const TextureAtlas& Atlas() const { return _atlas; }
    // Sprite rasters and text textures made so far: each one is work a frame pays for.
    int RastersMade() const { return _sprites.RasterCount() + _sprites.ExactMade() + _texts.RenderCount(); }
    SpriteCache& Sprites() { return _sprites; }
    TextCache& Texts() { return _texts; }

    // One line of the raster log (Log::TraceRasters): its kind, its sprite or text and three figures
    // (a sprite's width, height and scale; a glyph's or text's pixel size, outline and wrap).
    static void TraceRaster(std::string_view kind, std::string_view name, float a, float b, float c);

    static Graphics* Current() { return _current; }
    static void SetCurrent(Graphics* graphics) { _current = graphics; }

private:
    // Adds a draw's kind and arguments to the frame's signature; true in a dry run, where the draw
    // stops there.
    template <class... T>
    bool Record(std::uint32_t kind, const T&... values) {
        Mix(&kind, sizeof kind);
        (Mix(&values, sizeof values), ...);
        return _dry;
    }
    bool RecordText(std::string_view text) {
        const std::size_t n = text.size();
        Mix(&n, sizeof n);
        Mix(text.data(), n);
        return _dry;
    }
    void Mix(const void* data, std::size_t bytes);
    bool CanDraw() const {
        Settle();
        return _renderer && !_clipEmpty;
    }
    // Does the clear BeginFrame left pending, before anything else reaches the canvas.
    void Settle() const;
    void UpdateMapping();
    void ApplyClip();
    void SetDrawColor(Color c);
    bool OffCanvas(Vector2 centre, Vector2 outputSize) const;
    void FillPlain(Vector2 centre, Vector2 outputSize, Color tint, BlendMode blend);
    // The raster for drawing `id` at `outputSize`; the placeholder turns the tint white.
    SpriteCache::Texture SpriteTexture(SpriteId id, Vector2 outputSize, Color& tint);
    void CopyExact(const SpriteCache::Texture& tex, Vector2 centre, float rotation, Color tint, bool flipX,
                   bool flipY, BlendMode blend);
    // `tex` (a plain surface) turned and scaled to `outputSize` straight onto the headless canvas,
    // sampled bilinearly; false when this draw is not one it can do.
    bool DrawTurned(const SpriteCache::Texture& tex, Vector2 centre, Vector2 outputSize, float rotation,
                    Color tint, BlendMode blend);
    void CopyTexture(const SpriteCache::Texture& tex, Vector2 centre, Vector2 outputSize, float rotation,
                     Color tint, bool flipX, bool flipY, BlendMode blend);
    // Convex polygon in output pixels (either winding), filled with a soft rim.
    void FillConvex(const std::vector<Vector2>& points, Color color);
    // Closed outline of a convex polygon in output pixels, `width` output pixels wide.
    void StrokeConvex(const std::vector<Vector2>& points, float width, Color color);
    void BuildRoundedRect(Vector2 min, Vector2 max, float radius);
    void BuildCircle(Vector2 centre, float radius);
    void Offset(const std::vector<Vector2>& points, float distance, std::vector<Vector2>& out) const;
    void SubmitGeometry(SDL_Texture* texture);
    // The font size text of `px` output pixels is rasterised at: on a GPU the next of eight sizes an
    // octave (it is drawn scaled), in software its own.
    int TextRasterSize(int px) const;
    // A line of text laid out from the atlas (TextCache::Texture::glyphs), its box's top-left corner at
    // `left`, `top`, scaled down by `k` (raster pixels per output pixel).
    void DrawGlyphs(const std::vector<TextCache::GlyphQuad>& glyphs, float left, float top, float k,
                    Color color);
    void WarmSprite(SpriteId id, Vector2 size);
    void WarmText(std::string_view text, float pixelSize, float outline, float wrapWidth, TextAlign align);
    static TextLineAlign LineAlign(TextAlign align) {
        return align.h == HAlign::Left     ? TextLineAlign::Left
               : align.h == HAlign::Centre ? TextLineAlign::Centre
                                           : TextLineAlign::Right;
    }
    // Whether the size `key` stands for has been asked for on SteadyFrames frames in a row, this one
    // included: only then is it worth a raster of its own.
    static constexpr int SteadyFrames = 30;
    bool SteadyAsk(std::uint32_t key);
    // Counts the draw about to be sent with `texture` and `blend` into BatchesThisFrame.
    void CountBatch(SDL_Texture* texture, int blend);
    // On atlas pages, a rectangle of one colour drawn as two triangles of a page's white texel, so it
    // batches with the rasters around it; false when there is no atlas.
    bool FillRectFromAtlas(const SDL_FRect& rect, Color color, BlendMode blend);
    // Every raster packed in the atlas goes (made again as it is drawn); `trim` gives back every
    // page but the first.
    void DropPacked(bool trim);

    SDL_Window* _window = nullptr;
    bool _hasIcon = false;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _canvas = nullptr;  // headless only
    void* _canvasPixels = nullptr;
    bool _headless = false;
    mutable bool _clearPending = false;
    Color _clearColour;
    bool _software = false;  // SDL's software renderer: every scaled, turned or mirrored copy is slow
    bool _videoStarted = false;
    bool _clipped = false, _clipEmpty = false;
    Vector2 _clipMin{0, 0}, _clipMax{0, 0};
    int _clipRect[4] = {0, 0, 0, 0};  // the renderer's clip in output pixels: x, y, w, h
    CanvasMapping _mapping;
    TextureAtlas _atlas;  // before the caches, which hold its pages
    SpriteCache _sprites;
    TextCache _texts;
    int _drawCalls = 0;
    int _batches = 0;
    SDL_Texture* _batchTexture = nullptr;
    int _batchBlend = -1;
    SDL_Texture* _lastPage = nullptr;  // the page the last raster came from: shapes use it too
    bool _dry = false;
    bool _warm = false;
    float _warmScale = 1;
    std::uint64_t _frameCount = 0;
    struct Ask {
        std::uint64_t frame = 0;
        int hits = 0;
    };
    std::unordered_map<std::uint32_t, Ask> _asks;
    std::uint64_t _signature = 0, _shownSignature = 0;
    int _sameFrames = 0;

    // Scratch geometry, reused every call.
    std::vector<Vector2> _points, _inner, _outer, _rim;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;

    static inline Graphics* _current = nullptr;
};

}  // namespace platform
