// Light or dark: the program follows the desktop's palette, or the one the user chose, and
// turns the fixed colours of its editors, grids and maps into ones that read on it. Under a
// light palette every colour stays exactly as configured.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace qm {

enum class PaletteChoice { Desktop, Light, Dark };

// "desktop", "light", "dark" (any case); anything else is Desktop.
PaletteChoice paletteChoiceFrom(const QString& text);

// Sets the application's palette: Desktop keeps what the platform gives, unless the desktop
// asks for a dark theme the platform plugin cannot read (GTK_THEME=...:dark); Light and Dark set
// a palette of their own. Picks the icon theme to match. Call before any window is made.
void applyPalette(PaletteChoice choice);
// The choice last applied (Desktop until one is).
PaletteChoice appliedPalette();

// The application's palette is dark (its base is darker than its text).
bool darkPalette();
bool darkPalette(const QPalette& palette);

// WCAG contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// FG made to read on BG with at least MINRATIO: its lightness moved away from BG's, the hue
// kept. FG itself when it reads already.
QColor readableOn(const QColor& fg, const QColor& bg, double minRatio = 4.5);

// What the program draws with a colour chosen for a light background: under a light palette the
// colour itself; under a dark one, text made readable on the palette's base (black becomes the
// palette's text colour) ...
QColor themedText(const QColor& colour);
// ... a background: white becomes the palette's base, any other a dark shade of its hue ...
QColor themedBackground(const QColor& colour);
// ... and a filled mark (a map cell, a legend), kept at 3:1 against the base.
QColor themedFill(const QColor& colour);

}  // namespace qm
