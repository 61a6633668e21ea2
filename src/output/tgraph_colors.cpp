/*
 * Converts between packed Windows colour numbers, 0 to 255 components and the 0 to 239 hue scale,
 * and derives the chart's darker and lighter shades. ClrShadow unpacks a number, goes through
 * RGB2HSL, lowers the lightness, then returns through HSL2RGB and colorNumber, while lightenColor
 * stays in components throughout. The functions keep no state, so they can be called in any order.
 */
#include "output/tgraph_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tandoril::output {
namespace {

int component(double value) {
    return std::clamp(static_cast<int>(std::trunc(value)), 0, 255);
}

// t is a hue as a fraction of a turn. HSL2RGB shifts it by a third either way, so one wrap brings
// it back into 0 to 1.
double hueComponent(double t, double t1, double t2) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return t1 + (t2 - t1) * 6 * t;
    if (2 * t < 1)
        return t2;
    if (3 * t < 2)
        return t1 + (t2 - t1) * (2.0 / 3.0 - t) * 6;
    return t1;
}

} // namespace

Rgb rgbOf(int color) {
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

// Clamping each component first stops an overflow from carrying into the next colour's byte.
int colorNumber(const Rgb& rgb) {
    return std::clamp(rgb.red, 0, 255) + 256 * std::clamp(rgb.green, 0, 255) +
           65536 * std::clamp(rgb.blue, 0, 255);
}

Hsl RGB2HSL(int red, int green, int blue) {
    if (red < 0) {
        const Rgb whole = rgbOf(std::abs(red));
        red = whole.red;
        green = whole.green;
        blue = whole.blue;
    }
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    // Greys leave here, before the divisions by delta, which would be zero.
    if (max == min)
        return {0, 0, static_cast<int>(std::trunc(l * 239))};
    const double delta = max - min;
    const double s = l < 0.5 ? delta / (max + min) : delta / (2 - max - min);
    double h = 0;
    if (r == max)
        h = (g - b) / delta;
    else if (g == max)
        h = 2 + (b - r) / delta;
    else
        h = 4 + (r - g) / delta;
    // h counts sixths of a turn and is negative when red leads and blue exceeds green: -0.5
    // truncates to -19 and wraps to 221.
    int hue = static_cast<int>(std::trunc(h * 239 / 6));
    if (hue < 0)
        hue += 240;
    return {hue, static_cast<int>(std::trunc(s * 239)), static_cast<int>(std::trunc(l * 239))};
}

Rgb HSL2RGB(int hue, int saturation, int lightness) {
    const double h = hue / 239.0;
    const double s = saturation / 239.0;
    const double l = lightness / 239.0;
    if (saturation == 0) {
        const int grey = component(l * 255);
        return {grey, grey, grey};
    }
    const double t2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double t1 = 2 * l - t2;
    return {component(hueComponent(h + 1.0 / 3.0, t1, t2) * 255), component(hueComponent(h, t1, t2) * 255),
            component(hueComponent(h - 1.0 / 3.0, t1, t2) * 255)};
}

// The conversions truncate, so even n = 0 can darken a colour: a pure red of 255 has lightness 119
// and comes back as 253.
int ClrShadow(int color, int n) {
    const Rgb rgb = rgbOf(color);
    const Hsl hsl = RGB2HSL(rgb.red, rgb.green, rgb.blue);
    return colorNumber(HSL2RGB(hsl.hue, hsl.saturation, std::max(0, hsl.lightness - n)));
}

int lightenColor(int color, int n) {
    const Rgb rgb = rgbOf(color);
    const auto towardsWhite = [n](int c) {
        return static_cast<int>(std::lround(c + (255 - c) * static_cast<double>(n) / 255.0));
    };
    return colorNumber({towardsWhite(rgb.red), towardsWhite(rgb.green), towardsWhite(rgb.blue)});
}

} // namespace tandoril::output
