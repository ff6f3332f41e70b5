#include "Palette.h"

#include <QApplication>
#include <QHash>
#include <QPair>
#include <QStyle>
#include <cmath>

#include "Icons.h"

namespace qm {

namespace {

double channel(double c) {
  c /= 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QPalette darkOne() {
  const QColor window(0x31, 0x36, 0x3B), base(0x23, 0x26, 0x29), text(0xEF, 0xF0, 0xF1);
  const QColor button(0x3B, 0x40, 0x45), highlight(0x3D, 0xAE, 0xE9), disabled(0x7F, 0x84, 0x88);
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xFF, 0x55, 0x55));
  p.setColor(QPalette::Light, button.lighter(150));
  p.setColor(QPalette::Midlight, button.lighter(120));
  p.setColor(QPalette::Mid, button.darker(120));
  p.setColor(QPalette::Dark, button.darker(150));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Highlight, highlight);
  p.setColor(QPalette::HighlightedText, QColor(0xFC, 0xFC, 0xFC));
  p.setColor(QPalette::Link, highlight);
  p.setColor(QPalette::LinkVisited, QColor(0x9B, 0x59, 0xB6));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  return p;
}

PaletteChoice applied = PaletteChoice::Desktop;

QColor findReadable(const QColor& fg, const QColor& bg, double minRatio);

bool desktopAsksDark() {
  const QByteArray gtk = qgetenv("GTK_THEME");
  return gtk.toLower().endsWith(":dark");
}

}  // namespace

PaletteChoice paletteChoiceFrom(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("light")) return PaletteChoice::Light;
  if (t == QLatin1String("dark")) return PaletteChoice::Dark;
  return PaletteChoice::Desktop;
}

PaletteChoice appliedPalette() { return applied; }

void applyPalette(PaletteChoice choice) {
  if (!qApp) return;
  applied = choice;
  // What the platform gave, to go back to when the user returns to the desktop's choice.
  static const QPalette desktopPalette = QApplication::palette();
  static const QString desktopStyle = QApplication::style()->name();
  const bool desktopDark = darkPalette(desktopPalette) || desktopAsksDark();
  const bool dark = choice == PaletteChoice::Dark || (choice == PaletteChoice::Desktop && desktopDark);
  if (dark && darkPalette(desktopPalette) && choice == PaletteChoice::Desktop) {
    QApplication::setStyle(desktopStyle);
    QApplication::setPalette(desktopPalette);
  } else if (dark) {
    // Fusion draws every control from the palette; other styles keep light bevels.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(darkOne());
  } else if (choice == PaletteChoice::Light && darkPalette(desktopPalette)) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
  } else {
    QApplication::setStyle(desktopStyle);
    QApplication::setPalette(desktopPalette);
  }
  selectIconTheme();
}

bool darkPalette(const QPalette& palette) {
  // Asked for every cell a grid paints: the answer for the last pair of colours is kept.
  thread_local QRgb lastBase = 0, lastText = 0;
  thread_local bool known = false, lastDark = false;
  const QRgb base = palette.color(QPalette::Base).rgba(), text = palette.color(QPalette::Text).rgba();
  if (!known || base != lastBase || text != lastText) {
    lastDark = luminance(QColor::fromRgba(base)) < luminance(QColor::fromRgba(text));
    lastBase = base;
    lastText = text;
    known = true;
  }
  return lastDark;
}

bool darkPalette() { return darkPalette(QApplication::palette()); }

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& fg, const QColor& bg, double minRatio) {
  // Painting asks again and again for the same few colours.
  thread_local QHash<QPair<QPair<QRgb, QRgb>, double>, QColor> known;
  const auto key = qMakePair(qMakePair(fg.rgba(), bg.rgba()), minRatio);
  if (auto it = known.constFind(key); it != known.constEnd()) return *it;
  const QColor result = findReadable(fg, bg, minRatio);
  if (known.size() < 1024) known.insert(key, result);
  return result;
}

namespace {

QColor findReadable(const QColor& fg, const QColor& bg, double minRatio) {
  if (contrastRatio(fg, bg) >= minRatio) return fg;
  const bool lighten = luminance(bg) < 0.18;
  float h = 0, s = 0, l = 0, a = 0;
  fg.toRgb().getHslF(&h, &s, &l, &a);
  for (int step = 0; step < 50; ++step) {
    l = lighten ? std::min(1.0f, l + 0.02f) : std::max(0.0f, l - 0.02f);
    const QColor c = QColor::fromHslF(h, s, l, a);
    if (contrastRatio(c, bg) >= minRatio) return c;
    if (l <= 0.0f || l >= 1.0f) break;
  }
  return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

QColor themedText(const QColor& colour) {
  if (!darkPalette()) return colour;
  const QPalette p = QApplication::palette();
  if (colour == QColor(Qt::black)) return p.color(QPalette::Text);
  return readableOn(colour, p.color(QPalette::Base));
}

QColor themedBackground(const QColor& colour) {
  if (!darkPalette()) return colour;
  const QColor base = QApplication::palette().color(QPalette::Base);
  if (colour == QColor(Qt::white)) return base;
  // A quarter of the hue over the base: still tells the kind apart, without glare.
  return QColor((colour.red() + 3 * base.red()) / 4, (colour.green() + 3 * base.green()) / 4,
                (colour.blue() + 3 * base.blue()) / 4);
}

QColor themedFill(const QColor& colour) {
  if (!darkPalette()) return colour;
  const QColor base = QApplication::palette().color(QPalette::Base);
  if (colour == QColor(Qt::white)) return base;
  return readableOn(colour, base, 3.0);
}

}  // namespace qm
