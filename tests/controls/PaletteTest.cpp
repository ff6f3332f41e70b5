// The colours the program chose for white paper, under the light and the dark palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <Qsci/qsciscintillabase.h>

#include "controls/Icons.h"
#include "controls/KeywordList.h"
#include "controls/Palette.h"
#include "controls/SqlEditor.h"

using namespace qm;

namespace {

QColor fromScintilla(long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

class PaletteTest : public ::testing::Test {
protected:
  void TearDown() override { applyPalette(PaletteChoice::Light); }
};

const QColor kChosen[] = {QColor(0, 0, 0), QColor(0xFF, 0, 0), QColor(0, 0, 0xFF), QColor(0, 0x80, 0),
                          QColor(0xFF, 0xFF, 0), QColor(0xFF, 0xFF, 0xFF)};

TEST_F(PaletteTest, UnderTheLightPaletteEveryColourStaysAsChosen) {
  applyPalette(PaletteChoice::Light);
  ASSERT_FALSE(darkPalette());
  for (const QColor& c : kChosen) {
    EXPECT_EQ(themedText(c), c);
    EXPECT_EQ(themedBackground(c), c);
    EXPECT_EQ(themedFill(c), c);
  }
}

TEST_F(PaletteTest, UnderTheDarkPaletteTextKeepsItsHueAndReadsOnTheBase) {
  applyPalette(PaletteChoice::Dark);
  ASSERT_TRUE(darkPalette());
  const QPalette p = QApplication::palette();
  const QColor base = p.color(QPalette::Base);
  EXPECT_EQ(themedText(Qt::black), p.color(QPalette::Text));
  EXPECT_EQ(themedBackground(Qt::white), base);
  for (const QColor& c : kChosen) {
    SCOPED_TRACE(c.name().toStdString());
    const QColor text = themedText(c);
    EXPECT_GE(contrastRatio(text, base), 4.5);
    if (c.hslSaturation() > 0) {
      EXPECT_NEAR(text.hslHue(), c.hslHue(), 2);
    }
    const QColor back = themedBackground(c);
    EXPECT_LT(back.lightnessF(), 0.4) << "no light paper under the dark palette";
    EXPECT_GE(contrastRatio(themedFill(c), base), c == QColor(Qt::white) ? 1.0 : 3.0);
  }
  // Red that already reads stays as it is; one that does not is lightened, never darkened.
  EXPECT_GT(themedText(QColor(0xFF, 0, 0)).lightnessF(), QColor(0xFF, 0, 0).lightnessF());
  EXPECT_EQ(readableOn(QColor(0xFF, 0x80, 0x80), base), QColor(0xFF, 0x80, 0x80));
}

// Every style the editor uses reads on its paper under both palettes, and the editor follows a
// switch made while it is open; under the light palette the configured colours come back.
TEST_F(PaletteTest, TheEditorsStylesReadOnTheirPaperAndFollowASwitch) {
  applyPalette(PaletteChoice::Light);
  SqlEditor ed;
  ed.loadKeywords(defaultKeywordLines());
  ed.setText("select 'x' from dual -- note\n/* block */ begin null; end;");
  auto fore = [&](int style) { return fromScintilla(ed.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style)); };
  auto back = [&](int style) { return fromScintilla(ed.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style)); };
  const int styles[] = {0, ed.styleAt(0), ed.styleAt(7), ed.styleAt(22), ed.styleAt(30)};
  const QColor keywordLight = fore(styles[1]);
  EXPECT_EQ(keywordLight, QColor(0, 0, 0xFF)) << "keywords blue on white, as configured";
  EXPECT_EQ(back(0), QColor(Qt::white));

  applyPalette(PaletteChoice::Dark);
  QApplication::processEvents();
  const QColor base = QApplication::palette().color(QPalette::Base);
  EXPECT_EQ(back(0), base);
  for (int s : styles) {
    SCOPED_TRACE(s);
    EXPECT_GE(contrastRatio(fore(s), back(s)), 4.5);
    EXPECT_LT(back(s).lightnessF(), 0.4);
  }
  EXPECT_NEAR(fore(styles[1]).hslHue(), 240, 2) << "keywords stay blue";

  applyPalette(PaletteChoice::Light);
  QApplication::processEvents();
  EXPECT_EQ(fore(styles[1]), keywordLight);
  EXPECT_EQ(back(0), QColor(Qt::white));
}

// Our own pictures are outlined in dark ink for the light theme and in light ink for the dark.
TEST_F(PaletteTest, OwnPicturesAreOutlinedToReadOnEitherPalette) {
  auto inks = [](PaletteChoice choice) {
    applyPalette(choice);
    const QImage img = themeIcon("qm-tablespace").pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    int dark = 0, light = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.alpha() < 200) continue;
        if (c.lightnessF() < 0.3) ++dark;
        else if (c.lightnessF() > 0.8) ++light;
      }
    return std::pair{dark, light};
  };
  const auto [lightDark, lightLight] = inks(PaletteChoice::Light);
  EXPECT_GT(lightDark, 0);
  EXPECT_EQ(lightLight, 0);
  const auto [darkDark, darkLight] = inks(PaletteChoice::Dark);
  EXPECT_EQ(darkDark, 0);
  EXPECT_GT(darkLight, 0);
}

TEST(PaletteChoice, ReadFromItsName) {
  EXPECT_EQ(paletteChoiceFrom("Dark"), PaletteChoice::Dark);
  EXPECT_EQ(paletteChoiceFrom(" light "), PaletteChoice::Light);
  EXPECT_EQ(paletteChoiceFrom("desktop"), PaletteChoice::Desktop);
  EXPECT_EQ(paletteChoiceFrom("purple"), PaletteChoice::Desktop);
}

}  // namespace
