#pragma once

namespace tandoril::output {

// Colours are Windows colour numbers: red + 256 * green + 65536 * blue.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Hue, saturation and lightness on the scale 0 to 239.
struct Hsl {
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    bool operator==(const Hsl&) const = default;
};

Rgb rgbOf(int color);
int colorNumber(const Rgb& rgb);

// A negative red is taken as a whole colour number (its absolute value) whose components are used.
Hsl RGB2HSL(int red, int green = 0, int blue = 0);
Rgb HSL2RGB(int hue, int saturation, int lightness);

// The colour with its lightness lowered by n; a shade below black stays black.
int ClrShadow(int color, int n);

// Each component moved towards 255 by n/255 of its distance, rounded (the gradient bars and three-line
// lines).
int lightenColor(int color, int n);

} // namespace tandoril::output
