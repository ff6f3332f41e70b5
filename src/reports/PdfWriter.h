// The PDF of a laid-out report written straight from its texts and rectangles: each text one
// run of glyphs placed where the painter's shaping puts them, the TrueType fonts embedded as
// subsets. Qt's PDF writer shapes every text twice and positions each glyph on its own, which
// made a report's PDF many times dearer than fetching its rows.
#pragma once

#include <QByteArray>
#include <QString>

namespace qm::report {

struct Report;
class Layout;

// The whole document into OUT; false (OUT undefined) when a font of the report cannot be
// embedded this way (not TrueType, or bold or italic made up from a plain face): the caller
// then goes through Qt's writer.
bool writeDirectPdf(const Report& report, const Layout& layout, QByteArray& out);

}  // namespace qm::report
