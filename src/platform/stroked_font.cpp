// outtextxy: Hershey simplex strokes, scaled so that at size 4 a capital stands 7 pixels
// (21 font units / 3) and a digit advances about 6.7 pixels; size n is n/12 pixel per unit.
#include "hershey_font.h"
#include "platform_internal.h"

extern int text_size_now;
void text_origin(int x, int y, int *sx, int *sy, uint8_t *color);

// font units times size, to pixels, rounded half away from zero
static int units_to_px(int units_times_size)
{
    return units_times_size >= 0 ? (units_times_size + 6) / 12 : -((-units_times_size + 6) / 12);
}

void outtextxy(int x, int y, const char *text)
{
    if (!text)
        return;
    int ox, oy;
    uint8_t color;
    text_origin(x, y, &ox, &oy, &color);
    int size = text_size_now;
    int pen = 0;                                   // font units from the left of the text
    for (const char *p = text; *p; p++) {
        unsigned c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E)
            c = '?';                               // the font holds ASCII only
        const hershey_glyph &g = HERSHEY_GLYPHS[c - 0x20];
        if (ox + units_to_px(pen * size) >= SCREEN_W)
            break;                                 // the rest is right of the screen
        bool down = false;
        int px = 0, py = 0;
        for (int i = 0; i < g.count; i++) {
            const int8_t *pt = HERSHEY_POINTS[g.first + i];
            if (pt[0] == HERSHEY_PEN_UP) {
                down = false;
                continue;
            }
            int nx = ox + units_to_px((pen + pt[0] - g.left) * size);
            int ny = oy + units_to_px((pt[1] - HERSHEY_TOP) * size);
            if (down)
                plot_line_abs(px, py, nx, ny, color, 0xFFFF);
            px = nx;
            py = ny;
            down = true;
        }
        pen += g.right - g.left;
    }
}

// Width in pixels that outtextxy gives the text at the current size.
int text_width(const char *text)
{
    int64_t pen = 0;
    for (const char *p = text; p && *p; p++) {
        unsigned c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E)
            c = '?';
        pen += HERSHEY_GLYPHS[c - 0x20].right - HERSHEY_GLYPHS[c - 0x20].left;
    }
    int64_t px = (pen * text_size_now + 6) / 12;
    return px > INT32_MAX ? INT32_MAX : static_cast<int>(px);
}
