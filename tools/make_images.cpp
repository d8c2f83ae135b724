// Draws the program's pictures as pixel art and writes them as PNG files:
//   satellite.png  64x48, magenta background (the colour key)
//   orbitrak.png   32x32 menu icon, the same satellite smaller on screen blue
//   orbitrak-64.png, orbitrak-128.png, orbitrak-256.png
//                  the icon for a desktop's menus, every pixel of the 32x32
//                  one drawn as a 2x2, 4x4 or 8x8 block: pixel art stays sharp
// Usage: make_images <output-folder>
#include "png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const Rgb colour_key = {255, 0, 255}; // removed by SDL when blitting
const Rgb screen_blue = {0, 0, 200};  // the program's background

// Solar panels: silver frame, dark blue-teal cells with a glint.
const Rgb frame_light = {214, 220, 228};
const Rgb frame_dark = {116, 124, 140};
const Rgb cell_gap = {40, 52, 78};
const Rgb cell_mid = {28, 78, 128};
const Rgb cell_light = {84, 160, 206};
const Rgb cell_dark = {18, 44, 86};

// Body: gold foil.
const Rgb foil_light = {255, 226, 120};
const Rgb foil_mid = {222, 168, 48};
const Rgb foil_dark = {164, 112, 26};
const Rgb foil_deep = {108, 70, 16};

// Struts, dish, mast and nozzle: grey metal.
const Rgb metal_light = {232, 234, 240};
const Rgb metal_mid = {172, 178, 190};
const Rgb metal_dark = {104, 110, 124};
const Rgb metal_deep = {58, 62, 74};

const Rgb feed_tip = {232, 64, 40}; // small warm accent on top

void hline(Image &img, int x, int y, int w, Rgb c)
{
    img.fill_rect(x, y, w, 1, c);
}
void vline(Image &img, int x, int y, int h, Rgb c)
{
    img.fill_rect(x, y, 1, h, c);
}

// Sizes of the parts; everything else is worked out from these so that the
// big picture and the icon share one drawing routine.
struct Layout {
    int cell_w, cell_h;       // one solar cell, without the gap around it
    int cell_cols, cell_rows; // cells per panel
    int strut_len;            // gap between panel and body
    int body_w, body_h;
    int dish_half_w, dish_face_rows, dish_depth; // see draw_dish
    int feed_h;                                  // from dish rim up to the top of the feed
    int mast_h;                                  // between dish and body
    int nozzle_h;                                // below the body

    int panel_w() const
    {
        return cell_cols * (cell_w + 1) + 1;
    }
    int panel_h() const
    {
        return cell_rows * (cell_h + 1) + 1;
    }
    int total_w() const
    {
        return 2 * panel_w() + 2 * strut_len + body_w;
    }
    int dish_h() const
    {
        return dish_face_rows / 2 + dish_depth;
    } // face_rows is odd
    int total_h() const
    {
        return feed_h + dish_h() + mast_h + body_h + nozzle_h;
    }
};

void draw_panel(Image &img, int x, int y, const Layout &l)
{
    const int w = l.panel_w(), h = l.panel_h();
    img.fill_rect(x, y, w, h, cell_gap);
    for (int row = 0; row < l.cell_rows; ++row) {
        for (int col = 0; col < l.cell_cols; ++col) {
            const int cx = x + 1 + col * (l.cell_w + 1);
            const int cy = y + 1 + row * (l.cell_h + 1);
            img.fill_rect(cx, cy, l.cell_w, l.cell_h, cell_mid);
            // Light from the top left: glint in that corner, shade opposite.
            img.set(cx, cy, cell_light);
            if (l.cell_w >= 4 && l.cell_h >= 4) {
                img.set(cx + 1, cy, cell_light);
                img.set(cx, cy + 1, cell_light);
            }
            img.set(cx + l.cell_w - 1, cy + l.cell_h - 1, cell_dark);
        }
    }
    hline(img, x, y, w, frame_light);
    vline(img, x, y, h, frame_light);
    hline(img, x + 1, y + h - 1, w - 1, frame_dark);
    vline(img, x + w - 1, y + 1, h - 1, frame_dark);
}

void draw_strut(Image &img, int x, int y, int len)
{
    hline(img, x, y, len, metal_light);
    hline(img, x, y + 1, len, metal_dark);
}

void draw_body(Image &img, int x, int y, int w, int h)
{
    img.fill_rect(x, y, w, h, foil_mid);
    // Sheen on the foil: thin diagonal streaks, light with a dark edge,
    // spaced so that even a small body shows more than one.
    const int streak_period = std::max(6, w * 2 / 3);
    for (int j = 1; j < h - 1; ++j) {
        for (int i = 1; i < w - 2; ++i) {
            const int band = (i + j) % streak_period;
            if (band == 0)
                img.set(x + i, y + j, foil_light);
            else if (band == 1)
                img.set(x + i, y + j, foil_dark);
        }
    }
    // Seams between foil sheets, only where there is room for them.
    if (h >= 16)
        for (int j = h / 3; j < h - 2; j += h / 3)
            hline(img, x + 1, y + j, w - 2, foil_dark);
    hline(img, x, y, w, foil_light);
    vline(img, x, y, h, foil_light);
    vline(img, x + w - 2, y + 1, h - 1, foil_dark);
    vline(img, x + w - 1, y + 1, h - 1, foil_deep);
    hline(img, x + 1, y + h - 1, w - 1, foil_deep);
}

// A dish seen from the side and a little from above, opening upwards: an
// elliptic inner face (face_rows tall) over a half-ellipse shell. rim_y is the
// top row; the shell reaches depth rows below the middle of the face.
void draw_dish(Image &img, int centre_x, int rim_y, int half_w, int face_rows, int depth)
{
    const double face_ry = face_rows / 2.0;
    const double centre_y = rim_y + face_ry;
    auto inside = [&](int x, int y, double ry) {
        const double dx = (x + 0.5 - centre_x) / half_w;
        const double dy = (y + 0.5 - centre_y) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    auto in_face = [&](int x, int y) { return inside(x, y, face_ry); };
    for (int y = rim_y; y < rim_y + face_rows + depth; ++y) {
        for (int x = centre_x - half_w; x < centre_x + half_w; ++x) {
            const double across = (x + 0.5 - centre_x) / half_w; // -1 .. 1
            if (in_face(x, y)) {
                const bool rim = !in_face(x - 1, y) || !in_face(x + 1, y) || !in_face(x, y - 1) ||
                                 !in_face(x, y + 1);
                // Concave: the inside is shaded on the near left, lit far right.
                img.set(x, y, rim ? metal_light : across < 0.0 ? metal_dark : metal_mid);
            } else if (y > centre_y && inside(x, y, depth)) {
                // Convex shell: lit on the left, shaded on the right.
                img.set(x, y,
                        across < -0.55 ? metal_light
                        : across < 0.3 ? metal_mid
                        : across < 0.7 ? metal_dark
                                       : metal_deep);
            }
        }
    }
}

// A rocket nozzle hanging below the body, widening downwards.
void draw_nozzle(Image &img, int centre_x, int top_y, int top_half_w, int h)
{
    for (int r = 0; r < h; ++r) {
        const int hw = top_half_w + (r + 1) / 2;
        const int left = centre_x - hw, y = top_y + r;
        if (r == h - 1) { // the dark mouth of the bell
            hline(img, left, y, 2 * hw, metal_deep);
            break;
        }
        hline(img, left, y, 2 * hw, metal_dark);
        img.set(left, y, metal_mid);
        img.set(left + 2 * hw - 1, y, metal_deep);
    }
}

void draw_satellite(Image &img, const Layout &l)
{
    const int x0 = (img.width - l.total_w()) / 2;
    const int y0 = (img.height - l.total_h()) / 2;
    const int body_x = x0 + l.panel_w() + l.strut_len;
    const int centre_x = body_x + l.body_w / 2; // right of the two middle columns
    const int rim_y = y0 + l.feed_h;
    const int mast_y = rim_y + l.dish_h();
    const int body_y = mast_y + l.mast_h;
    const int panel_y = body_y + (l.body_h - l.panel_h()) / 2;
    const int strut_y = body_y + l.body_h / 2 - 1;

    // Mast: from inside the dish down to the body; the dish hides its top.
    const int mast_top = rim_y + l.dish_face_rows;
    img.fill_rect(centre_x - 1, mast_top, 2, body_y - mast_top, metal_dark);
    vline(img, centre_x - 1, mast_top, body_y - mast_top, metal_light);

    draw_dish(img, centre_x, rim_y, l.dish_half_w, l.dish_face_rows, l.dish_depth);

    // Feed: a post from the middle of the dish up to a small horn.
    const int feed_bottom = rim_y + l.dish_face_rows / 2 + 1;
    img.fill_rect(centre_x - 1, y0, 2, feed_bottom - y0, metal_dark);
    vline(img, centre_x - 1, y0, feed_bottom - y0, metal_light);
    img.fill_rect(centre_x - 1, y0, 2, 2, feed_tip);

    draw_strut(img, x0 + l.panel_w(), strut_y, l.strut_len);
    draw_strut(img, body_x + l.body_w, strut_y, l.strut_len);
    draw_panel(img, x0, panel_y, l);
    draw_panel(img, body_x + l.body_w + l.strut_len, panel_y, l);
    draw_body(img, body_x, body_y, l.body_w, l.body_h);

    draw_nozzle(img, centre_x, body_y + l.body_h, l.body_w / 4, l.nozzle_h);
}

// Fields in Layout order: cell w, h; cols, rows; strut; body w, h;
// dish half w, face rows, depth; feed; mast; nozzle.
// 62x44 inside the 64x48 picture:
const Layout satellite_layout = {4, 4, 4, 3, 3, 14, 24, 9, 5, 6, 4, 3, 5};
// 30x26 inside the 32x32 icon; a side-on dish reads better this small.
const Layout icon_layout = {2, 2, 3, 3, 2, 6, 14, 5, 1, 4, 3, 2, 3};

const int satellite_w = 64, satellite_h = 48;
const int icon_size = 32;
const int desktop_icon_scales[] = {2, 4, 8};

// Every pixel of picture as a factor x factor block.
Image scaled(const Image &picture, int factor)
{
    Image big(picture.width * factor, picture.height * factor);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            big.fill_rect(x * factor, y * factor, factor, factor, picture.get(x, y));
    return big;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    Image satellite(satellite_w, satellite_h, colour_key);
    draw_satellite(satellite, satellite_layout);
    Image icon(icon_size, icon_size, screen_blue);
    draw_satellite(icon, icon_layout);

    std::string error;
    bool saved = satellite.save(folder + "/satellite.png", &error) &&
                 icon.save(folder + "/orbitrak.png", &error);
    for (int factor : desktop_icon_scales) {
        const std::string name = "/orbitrak-" + std::to_string(icon_size * factor) + ".png";
        saved = saved && scaled(icon, factor).save(folder + name, &error);
    }
    if (!saved) {
        std::fprintf(stderr, "make_images: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
