#include "PdfWriter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReportEngine.h"

namespace qm::report {

namespace {

// Qt's writer is set up at this resolution: texts are shaped for it, here as there.
constexpr int kResolution = 600;

// V to four decimals, without trailing zeros.
template <class Out>
void putNum(Out& out, double v) {
  const double scaled = v * 10000;
  long long m = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  const bool negative = m < 0;
  if (negative) m = -m;
  int part = int(m % 10000);
  long long whole = m / 10000;
  if (part) {
    int digits = 4;
    while (part % 10 == 0) {
      part /= 10;
      --digits;
    }
    for (int k = 0; k < digits; ++k, part /= 10) *--p = char('0' + part % 10);
    *--p = '.';
  }
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (negative && (whole || p[0] != '0' || p + 1 != end)) *--p = '-';
  out.append(p, size_t(end - p));
}

// Appends to a string through a pointer into SCRATCH, made room for MOST bytes: a text's
// pieces then cost no size check each, and the string one append.
class Cursor {
public:
  Cursor(std::string& out, std::vector<char>& scratch, size_t most) : out_(out) {
    if (scratch.size() < most) scratch.resize(most);
    start_ = p_ = scratch.data();
  }
  ~Cursor() { out_.append(start_, size_t(p_ - start_)); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  void append(const char* s, size_t n) {
    std::memcpy(p_, s, n);
    p_ += n;
  }
  Cursor& operator<<(const char* s) {
    append(s, std::strlen(s));
    return *this;
  }
  Cursor& operator<<(char c) {
    *p_++ = c;
    return *this;
  }

private:
  std::string& out_;
  char* start_;
  char* p_;
};

double rounded(double v) { return std::llround(v * 1000) / 1000.0; }

template <class Out>
void putHex4(Out& out, quint16 g) {
  static const char hex[] = "0123456789ABCDEF";
  const char b[4] = {hex[g >> 12], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
  out.append(b, 4);
}

// Big-endian numbers of a font table, 0 past its end (out of line: inlined, GCC warns of
// bounds it does not see checked).
Q_NEVER_INLINE quint16 u16(const QByteArray& t, qsizetype at) {
  if (at < 0 || at + 2 > t.size()) return 0;
  const auto* p = reinterpret_cast<const uchar*>(t.constData()) + at;
  return quint16(p[0] << 8 | p[1]);
}
qint16 s16(const QByteArray& t, qsizetype at) { return qint16(u16(t, at)); }
quint32 u32(const QByteArray& t, qsizetype at) {
  return at >= 0 && at + 4 <= t.size() ? quint32(u16(t, at)) << 16 | u16(t, at + 2) : 0;
}
void put16(QByteArray& out, quint16 v) {
  out += char(v >> 8);
  out += char(v & 0xFF);
}
void put32(QByteArray& out, quint32 v) {
  put16(out, quint16(v >> 16));
  put16(out, quint16(v & 0xFFFF));
}

// One TrueType font file, embedded once with the glyphs used (their numbers kept).
struct Program {
  QRawFont raw;
  int number = 0;  // from 1, in the order met
  QByteArray head, hhea, maxp, hmtx, loca, glyf, os2;
  int upem = 1000, glyphs = 0, hmetrics = 0;
  bool longLoca = false;
  std::vector<char> drawn;    // per glyph
  std::vector<uint> unicode;  // per glyph: the character it was first drawn for, 0 if none

  void use(quint16 g, uint u = 0) {
    if (g >= drawn.size()) return;
    drawn[g] = 1;
    if (u && !unicode[g]) unicode[g] = u;
  }
  std::set<quint16> used() const {
    std::set<quint16> all{0};
    for (size_t g = 0; g < drawn.size(); ++g)
      if (drawn[g]) all.insert(quint16(g));
    return all;
  }

  bool load(const QRawFont& f) {
    raw = f;
    head = f.fontTable("head");
    hhea = f.fontTable("hhea");
    maxp = f.fontTable("maxp");
    hmtx = f.fontTable("hmtx");
    loca = f.fontTable("loca");
    glyf = f.fontTable("glyf");
    os2 = f.fontTable("OS/2");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() || glyf.isEmpty())
      return false;
    upem = u16(head, 18);
    glyphs = u16(maxp, 4);
    hmetrics = u16(hhea, 34);
    longLoca = s16(head, 50) == 1;
    drawn.assign(size_t(glyphs), 0);
    unicode.assign(size_t(glyphs), 0);
    return upem > 0 && hmetrics > 0 && glyphs > 0 && loca.size() >= (glyphs + 1) * (longLoca ? 4 : 2);
  }
  quint32 offset(int g) const { return longLoca ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2; }
  // The glyph's advance in thousandths of the em, as the W array states it.
  double width(quint16 g) const {
    return rounded(u16(hmtx, 4 * std::min<int>(g, hmetrics - 1)) * 1000.0 / upem);
  }
  double units(double v) const { return rounded(v * 1000.0 / upem); }

  QByteArray subset() const;
};

QByteArray Program::subset() const {
  // Composite glyphs bring the glyphs they are made of.
  std::set<quint16> keep = used();
  std::vector<quint16> todo(keep.begin(), keep.end());
  while (!todo.empty()) {
    const quint16 g = todo.back();
    todo.pop_back();
    if (g >= glyphs) continue;
    const quint32 from = offset(g), to = offset(g + 1);
    if (to <= from + 10 || s16(glyf, from) >= 0) continue;
    qsizetype p = from + 10;
    for (;;) {
      const quint16 flags = u16(glyf, p);
      const quint16 part = u16(glyf, p + 2);
      p += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008) p += 2;
      else if (flags & 0x0040) p += 4;
      else if (flags & 0x0080) p += 8;
      if (keep.insert(part).second) todo.push_back(part);
      if (!(flags & 0x0020) || p >= qsizetype(to)) break;
    }
  }
  QByteArray newGlyf, newLoca;
  for (int g = 0; g <= glyphs; ++g) {
    longLoca ? put32(newLoca, quint32(newGlyf.size())) : put16(newLoca, quint16(newGlyf.size() / 2));
    if (g == glyphs) break;
    if (!keep.count(quint16(g))) continue;
    const quint32 from = offset(g), to = offset(g + 1);
    if (to > from && qsizetype(to) <= glyf.size()) newGlyf.append(glyf.constData() + from, to - from);
    while (newGlyf.size() % 4) newGlyf += '\0';
  }
  QByteArray newHead = head;
  std::memset(newHead.data() + 8, 0, 4);  // checkSumAdjustment: readers do not check it
  // Without the hinting programs, as Qt's writer embeds fonts: readers draw the outlines alike.
  const std::vector<std::pair<const char*, const QByteArray*>> all = {
      {"OS/2", &os2}, {"glyf", &newGlyf}, {"head", &newHead}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &newLoca}, {"maxp", &maxp}};
  std::vector<std::pair<const char*, const QByteArray*>> tables;
  for (const auto& t : all)
    if (!t.second->isEmpty()) tables.push_back(t);
  const int n = int(tables.size());
  int power = 1, log = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log;
  }
  QByteArray out;
  put32(out, 0x00010000);
  put16(out, quint16(n));
  put16(out, quint16(power * 16));
  put16(out, quint16(log));
  put16(out, quint16(n * 16 - power * 16));
  quint32 at = quint32(12 + 16 * n);
  QByteArray body;
  for (const auto& [tag, data] : tables) {
    QByteArray padded = *data;
    while (padded.size() % 4) padded += '\0';
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
    out.append(tag, 4);
    put32(out, sum);
    put32(out, at + quint32(body.size()));
    put32(out, quint32(data->size()));
    body += padded;
  }
  return out + body;
}

// A font program at one size: its own widths, the advances the shaping gives at that size, so
// that a text needs no adjustment between glyphs but its kerning.
struct Resource {
  Program* program = nullptr;
  double pixelSize = 0;
  int number = 0;  // /F<number>
  std::vector<double> widths;  // per glyph, thousandths of the em; NaN until drawn

  // The glyph's width as the W array will state it: its advance at this size when the shaping
  // gave one first, else the font's own.
  double width(quint16 g, double advance = std::nan("")) {
    if (g >= widths.size()) return program->width(g);
    if (std::isnan(widths[g])) widths[g] = std::isnan(advance) ? program->width(g) : rounded(advance * 1000 / pixelSize);
    return widths[g];
  }
};

// An element's font as the painter on the PDF device has it, and what is known of its texts.
struct Face {
  QFont font;
  Program* program = nullptr;
  Resource* resource = nullptr;
  double pixelSize = 0;
  QFontMetricsF metrics{QFont()};
  // Characters below 0x100: their glyph and advance when a text of them is drawn glyph by
  // glyph at their advances (1), when not (-1), not yet known (0); the same for pairs, which
  // may move closer or apart by their kerning.
  quint16 glyph[256] = {};
  double advance[256] = {};
  signed char single[256] = {};
  std::vector<signed char> pairs = std::vector<signed char>(65536, 0);
  std::vector<double> kerning = std::vector<double>(65536, 0.0);  // of a pair, beyond the advance
};

// The layout's line of TEXT in FONT on DEVICE.
struct Shaped {
  explicit Shaped(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {
    QTextOption o;
    o.setTextDirection(Qt::LeftToRight);  // the painter's default direction
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    line = layout.createLine();
    layout.endLayout();
  }
  QTextLayout layout;
  QTextLine line;
};

class Writer : public Layout::Sink {
public:
  Writer(QPaintDevice* device, const QRect& paintRect, int pageHeight)
      : device_(device), left_(paintRect.left()), top_(paintRect.top()), height_(pageHeight) {}

  bool failed = false;
  std::string page;
  std::vector<std::unique_ptr<Program>> programs;
  std::vector<std::unique_ptr<Resource>> resources;

  void startPage(const QSize& size) {
    page.clear();
    page += "q\n0 w 0 G 0 g\n";
    current_ = nullptr;
    rectangle(QRectF(QPointF(0, 0), QSizeF(size)));
    page += "W n\n";
    current_ = nullptr;
  }
  void endPage() { page += "Q\n"; }

  void text(const QPointF& baseline, const QFont& font, const QString& text) override {
    if (failed) return;
    Face* f = face(font);
    if (!f) return;
    glyphs_.clear();
    xs_.clear();
    if (simple(*f, text)) {
      for (int i = 0; i < text.size(); ++i) f->program->use(glyphs_[size_t(i)], text[i].unicode());
      run(f->resource, baseline, nullptr, false);
      return;
    }
    Shaped s(text, font, device_);
    const QList<QGlyphRun> runs = s.layout.glyphRuns();
    for (const QGlyphRun& r : runs) {
      Program* p = program(r.rawFont());
      if (!p) return;
      const QList<quint32> indexes = r.glyphIndexes();
      glyphs_.assign(indexes.begin(), indexes.end());
      xs_.clear();
      ys_.clear();
      for (const QPointF& at : r.positions()) {
        xs_.push_back(at.x());
        ys_.push_back(at.y() - s.line.ascent());
      }
      if (runs.size() == 1 && glyphs_.size() == size_t(text.size()))
        for (int i = 0; i < text.size(); ++i) p->use(glyphs_[size_t(i)], text[i].unicode());
      run(resource(p, r.rawFont().pixelSize()), baseline, &ys_, true);
    }
  }

  void rect(const QRect& r) override {
    rectangle(QRectF(r));
    page += "S\n";
  }

private:
  // Report pixels to points, as Qt's writer maps them: through its device pixels from the
  // printable area's corner.
  static constexpr double kPoints = 72.0 / kReportDpi;
  double px(double x) const { return x * kPoints + left_ * 72.0 / kResolution; }
  double py(double y) const { return height_ - (y * kPoints + top_ * 72.0 / kResolution); }

  void rectangle(const QRectF& r) {
    putNum(page, px(r.left()));
    page += ' ';
    putNum(page, py(r.bottom()));
    page += ' ';
    putNum(page, px(r.right()) - px(r.left()));
    page += ' ';
    putNum(page, py(r.top()) - py(r.bottom()));
    page += " re\n";
  }

  Program* program(const QRawFont& raw) {
    for (auto& p : programs)
      if (p->raw.familyName() == raw.familyName() && p->raw.styleName() == raw.styleName() &&
          p->raw.weight() == raw.weight() && p->raw.style() == raw.style())
        return p.get();
    auto p = std::make_unique<Program>();
    if (!p->load(raw)) {
      failed = true;
      return nullptr;
    }
    p->number = int(programs.size()) + 1;
    programs.push_back(std::move(p));
    return programs.back().get();
  }

  Resource* resource(Program* p, double pixelSize) {
    for (auto& r : resources)
      if (r->program == p && r->pixelSize == pixelSize) return r.get();
    auto r = std::make_unique<Resource>();
    r->program = p;
    r->pixelSize = pixelSize;
    r->number = int(resources.size()) + 1;
    r->widths.assign(size_t(p->glyphs), std::nan(""));
    resources.push_back(std::move(r));
    return resources.back().get();
  }

  Face* face(const QFont& font) {
    if (last_ && last_->font == font) return last_;
    for (auto& f : faces_)
      if (f->font == font) return last_ = f.get();
    // Effects this writer does not draw go through Qt's writer.
    if (font.underline() || font.overline() || font.strikeOut() || font.letterSpacing() != 0 ||
        font.wordSpacing() != 0 || (font.stretch() != 0 && font.stretch() != 100) ||
        font.capitalization() != QFont::MixedCase) {
      failed = true;
      return nullptr;
    }
    const QFont onDevice(font, device_);
    const QRawFont raw = QRawFont::fromFont(onDevice);
    // A bold or italic made up from a plain face is drawn by Qt's writer.
    if ((font.weight() >= QFont::DemiBold && raw.weight() < QFont::DemiBold) ||
        (font.style() != QFont::StyleNormal && raw.style() == QFont::StyleNormal)) {
      failed = true;
      return nullptr;
    }
    auto f = std::make_unique<Face>();
    f->font = font;
    f->program = program(raw);
    if (!f->program) return nullptr;
    f->pixelSize = raw.pixelSize();
    f->resource = resource(f->program, f->pixelSize);
    f->metrics = QFontMetricsF(font, device_);
    faces_.push_back(std::move(f));
    return last_ = faces_.back().get();
  }

  // Whether the shaped line of TEXT is its characters' glyphs one after another at their own
  // advances and their pairs' kerning, learnt character by character and pair by pair from the
  // shaping itself; then glyphs_ and xs_ hold them.
  bool simple(Face& f, const QString& text) {
    double x = 0;
    ushort prev = 0;
    for (int i = 0; i < text.size(); ++i) {
      const ushort u = text[i].unicode();
      if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u >= 0x100) return false;
      if (!f.single[u]) learn(f, u);
      if (f.single[u] < 0) return false;
      if (i > 0) {
        signed char& pair = f.pairs[size_t(prev) << 8 | u];
        if (!pair) pair = learnPair(f, prev, u) ? 1 : -1;
        if (pair < 0) return false;
        x += f.kerning[size_t(prev) << 8 | u];
      }
      glyphs_.push_back(f.glyph[u]);
      xs_.push_back(x);
      x += f.advance[u];
      prev = u;
    }
    return true;
  }

  void learn(Face& f, ushort u) {
    f.single[u] = -1;
    const QString one(QChar{u});
    Shaped s(one, f.font, device_);
    const QList<QGlyphRun> runs = s.layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || program(runs[0].rawFont()) != f.program ||
        runs[0].rawFont().pixelSize() != f.pixelSize)
      return;
    const QPointF at = runs[0].positions()[0];
    if (at.x() != 0 || at.y() != s.line.ascent()) return;
    f.glyph[u] = quint16(runs[0].glyphIndexes()[0]);
    f.advance[u] = f.metrics.horizontalAdvance(one);
    f.resource->width(f.glyph[u], f.advance[u]);
    f.single[u] = 1;
  }

  bool learnPair(Face& f, ushort a, ushort b) {
    const QString two = QString(QChar{a}) + QChar{b};
    Shaped s(two, f.font, device_);
    const QList<QGlyphRun> runs = s.layout.glyphRuns();
    if (runs.size() != 1 || program(runs[0].rawFont()) != f.program) return false;
    const QList<quint32> g = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    if (g.size() != 2 || g[0] != f.glyph[a] || g[1] != f.glyph[b] || at[0].x() != 0 || at[0].y() != at[1].y())
      return false;
    const double kerning = at[1].x() - f.advance[a];
    if (f.metrics.horizontalAdvance(two) != f.advance[a] + f.advance[b] + kerning) return false;
    f.kerning[size_t(a) << 8 | b] = kerning;
    return true;
  }

  // glyphs_ at xs_ (and YS, from the baseline, when given) from BASELINE.
  // USE: the glyphs are not marked used yet.
  void run(Resource* res, const QPointF& baseline, const std::vector<double>* ys, bool use) {
    if (glyphs_.empty()) return;
    const double size = res->pixelSize * kPoints;
    if (use)
      for (quint16 g : glyphs_) res->program->use(g);
    bool flat = true;
    if (ys)
      for (double y : *ys) flat = flat && y == 0;
    Cursor out(page, scratch_, 160 + glyphs_.size() * 40);  // a number takes at most 32 bytes
    out << "BT\n";
    if (current_ != res) {
      out << "/F";
      putNum(out, res->number);
      out << ' ';
      putNum(out, size);
      out << " Tf\n";
      current_ = res;
    }
    if (flat) {
      out << "1 0 0 1 ";
      putNum(out, px(baseline.x() + xs_[0]));
      out << ' ';
      putNum(out, py(baseline.y()));
      out << " Tm\n[<";
      for (size_t i = 0; i < glyphs_.size(); ++i) {
        if (i > 0) {
          // The pen moves by the glyph's width; the shaping put the next glyph here.
          const double moved = (xs_[i] - xs_[i - 1]) * kPoints * 1000.0 / size;
          const double adjust = rounded(res->width(glyphs_[i - 1]) - moved);
          if (adjust != 0) {
            out << '>';
            putNum(out, adjust);
            out << '<';
          }
        }
        putHex4(out, glyphs_[i]);
      }
      out << ">] TJ\n";
    } else {
      for (size_t i = 0; i < glyphs_.size(); ++i) {
        out << "1 0 0 1 ";
        putNum(out, px(baseline.x() + xs_[i]));
        out << ' ';
        putNum(out, py(baseline.y() + (*ys)[i]));
        out << " Tm <";
        putHex4(out, glyphs_[i]);
        out << "> Tj\n";
      }
    }
    out << "ET\n";
  }

  QPaintDevice* device_;
  int left_, top_, height_;
  std::vector<std::unique_ptr<Face>> faces_;
  Face* last_ = nullptr;
  Resource* current_ = nullptr;
  std::vector<quint16> glyphs_;
  std::vector<double> xs_, ys_;
  std::vector<char> scratch_;
};

QByteArray pdfString(const QString& s) {
  QByteArray out = "<FEFF";
  for (QChar c : s) putHex4(out, c.unicode());
  return out + ">";
}

QByteArray pdfName(const QString& s) {
  QByteArray out;
  for (QChar c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += char(c.unicode());
  return out.isEmpty() ? QByteArray("Font") : out;
}

// Deflates page streams on a few threads while the next pages are written.
class Deflater {
public:
  Deflater() {
    const unsigned n = std::max(1u, std::min(3u, std::thread::hardware_concurrency() - 1));
    for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this] { work(); });
  }
  ~Deflater() { finish(); }
  void push(std::string page) {
    std::lock_guard<std::mutex> lock(m_);
    in_.push_back(std::move(page));
    out_.emplace_back();
    ready_.notify_one();
  }
  // Every page pushed, deflated, in order.
  std::vector<QByteArray>& finish() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
      ready_.notify_all();
    }
    for (auto& t : threads_) t.join();
    threads_.clear();
    return out_;
  }

private:
  void work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(m_);
      ready_.wait(lock, [this] { return next_ < in_.size() || done_; });
      if (next_ >= in_.size()) return;
      const size_t i = next_++;
      std::string page = std::move(in_[i]);
      lock.unlock();
      // The fastest level: the pages still come out smaller than Qt's writer makes them.
      // Without the length Qt puts first.
      QByteArray packed = qCompress(reinterpret_cast<const uchar*>(page.data()), qsizetype(page.size()), 1).mid(4);
      lock.lock();
      out_[i] = std::move(packed);
    }
  }
  std::mutex m_;
  std::condition_variable ready_;
  std::deque<std::string> in_;  // stays where it is while pages are added
  std::vector<QByteArray> out_;
  size_t next_ = 0;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

class Document {
public:
  QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  int reserve() {
    offsets_.push_back(-1);
    return int(offsets_.size());
  }
  void object(int id, const QByteArray& body) {
    offsets_[size_t(id - 1)] = out.size();
    out += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
  }
  void stream(int id, const QByteArray& dict, const QByteArray& data, bool deflated) {
    offsets_[size_t(id - 1)] = out.size();
    out += QByteArray::number(id) + " 0 obj\n<<" + dict + " /Length " + QByteArray::number(data.size()) +
           (deflated ? " /Filter /FlateDecode" : "") + ">>\nstream\n";
    out += data;
    out += "\nendstream\nendobj\n";
  }
  void finish(int catalog, int info) {
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(offsets_.size()) + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets_) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size()) + 1) + " /Root " +
           QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
  }

private:
  std::vector<qsizetype> offsets_;
};

QByteArray toUnicode(const Program& p) {
  QByteArray m =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<quint16, uint>> all;
  for (size_t g = 0; g < p.unicode.size(); ++g)
    if (p.unicode[g]) all.emplace_back(quint16(g), p.unicode[g]);
  for (size_t i = 0; i < all.size(); i += 100) {
    const size_t n = std::min<size_t>(100, all.size() - i);
    m += QByteArray::number(qsizetype(n)) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      m += '<';
      putHex4(m, all[k].first);
      m += "> <";
      putHex4(m, quint16(all[k].second));
      m += ">\n";
    }
    m += "endbfchar\n";
  }
  return m + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

bool writeDirectPdf(const Report& report, const Layout& layout, QByteArray& result) {
  // The device only shapes: nothing is painted on it.
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter device(&sink);
  device.setResolution(kResolution);
  const QPageLayout pageLayout = report.page.pageLayout();
  device.setPageLayout(pageLayout);
  const QRect full = pageLayout.fullRectPoints();
  Writer w(&device, pageLayout.paintRectPixels(kResolution), full.height());

  Deflater deflater;
  for (int i = 0; i < layout.pageCount(); ++i) {
    w.startPage(layout.pageSize());
    layout.paintPage(w, i);
    w.endPage();
    if (w.failed) return false;
    deflater.push(std::move(w.page));
  }
  const std::vector<QByteArray>& packed = deflater.finish();

  Document d;
  const int catalog = d.reserve(), tree = d.reserve(), info = d.reserve(), resources = d.reserve();
  QByteArray kids;
  const QByteArray box = "[0 0 " + QByteArray::number(full.width()) + ' ' + QByteArray::number(full.height()) + ']';
  for (size_t i = 0; i < packed.size(); ++i) {
    const int page = d.reserve(), content = d.reserve();
    d.object(page, "<< /Type /Page /Parent " + QByteArray::number(tree) + " 0 R /MediaBox " + box +
                       " /Resources " + QByteArray::number(resources) + " 0 R /Contents " +
                       QByteArray::number(content) + " 0 R >>");
    d.stream(content, "", packed[i], true);
    kids += QByteArray::number(page) + " 0 R ";
  }
  QByteArray fonts;
  std::vector<int> descriptors, cmaps;
  std::vector<QByteArray> names;
  for (const auto& p : w.programs) {
    const int descriptor = d.reserve(), file = d.reserve(), cmap = d.reserve();
    char tag[7] = "QMAAAA";
    for (int k = 5, n = p->number; k >= 2; --k, n /= 26) tag[k] = char('A' + n % 26);
    const QByteArray name = QByteArray(tag) + '+' + pdfName(p->raw.familyName() + p->raw.styleName());
    QByteArray bbox = "[";
    for (int k = 0; k < 4; ++k) {
      putNum(bbox, p->units(s16(p->head, 36 + 2 * k)));
      bbox += k < 3 ? " " : "]";
    }
    QByteArray descr = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox " + bbox +
                       " /ItalicAngle " + (p->raw.style() == QFont::StyleNormal ? "0" : "-12") + " /Ascent ";
    putNum(descr, p->units(s16(p->hhea, 4)));
    descr += " /Descent ";
    putNum(descr, p->units(s16(p->hhea, 6)));
    descr += " /CapHeight ";
    putNum(descr, p->units(s16(p->hhea, 4)));
    descr += " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>";
    d.object(descriptor, descr);
    const QByteArray program = p->subset();
    d.stream(file, " /Length1 " + QByteArray::number(program.size()), qCompress(program, 6).mid(4), true);
    d.stream(cmap, "", toUnicode(*p), false);
    descriptors.push_back(descriptor);
    cmaps.push_back(cmap);
    names.push_back(name);
  }
  for (const auto& r : w.resources) {
    const int type0 = d.reserve(), cid = d.reserve();
    const size_t at = size_t(r->program->number - 1);
    d.object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + names[at] +
                        " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) + " 0 R] /ToUnicode " +
                        QByteArray::number(cmaps[at]) + " 0 R >>");
    QByteArray widths = "[";
    for (quint16 g : r->program->used()) {
      widths += QByteArray::number(g) + " [";
      putNum(widths, r->width(g));
      widths += "] ";
    }
    widths += ']';
    d.object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + names[at] +
                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                      QByteArray::number(descriptors[at]) + " 0 R /CIDToGIDMap /Identity /DW 0 /W " + widths + " >>");
    fonts += "/F" + QByteArray::number(r->number) + ' ' + QByteArray::number(type0) + " 0 R ";
  }
  d.object(resources, "<< /Font << " + fonts + ">> /ProcSet [/PDF /Text] >>");
  d.object(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(packed.size())) + " >>");
  d.object(info, "<< /Title " + pdfString(report.title) + " /Creator " + pdfString(QStringLiteral("Quillmark")) +
                     " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toLatin1() +
                     "Z) >>");
  d.object(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
  d.finish(catalog, info);
  result = std::move(d.out);
  return true;
}

}  // namespace qm::report
