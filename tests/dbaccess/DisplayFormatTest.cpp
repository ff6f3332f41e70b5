// Picture formats as the grids apply them to numbers.
#include <gtest/gtest.h>

#include "dbaccess/DisplayFormat.h"

namespace {

struct Case {
  const char* picture;
  double value;
  const char* text;
};

TEST(FormatFloat, PicturesOfTheListWindows) {
  const Case cases[] = {
      {"#0", 12.7, "13"},
      {"#0", 0, "0"},
      {"#0", 1234.2, "1234"},
      {"##0.## %", 45.678, "45.68 %"},
      {"##0.## %", 100, "100 %"},       // no decimals left: no decimal point either
      {"##0.## %", 0, "0 %"},
      {"##0.## %", 0.5, "0.5 %"},
      {"##0.## %", 12345.6, "12345.6 %"},  // more digits than placeholders are all kept
      {"#", 0, ""},                     // an optional digit alone prints nothing for zero
      {"#", 3, "3"},
      {"0.00", 2.5, "2.50"},
      {"#,##0", 1234567, "1,234,567"},
      {"#0", -3.4, "-3"},
      {"#0", -0.2, "0"},
      {"'Mb '#0", 7, "Mb 7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qm::FormatFloat(QString::fromLatin1(c.picture), c.value).toStdString(), c.text)
        << c.picture << " of " << c.value;
}

}  // namespace
