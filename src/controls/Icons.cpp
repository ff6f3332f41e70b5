#include "Icons.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QPalette>

static void initIconResources() { Q_INIT_RESOURCE(icons); }

namespace qm {

void setupIcons() {
  static bool done = false;
  if (done) return;
  done = true;
  initIconResources();
  QStringList paths = QIcon::themeSearchPaths();
  const QString system = QStringLiteral("/usr/share/icons");
  if (!paths.contains(system)) paths << system;
  QIcon::setThemeSearchPaths(paths);
  selectIconTheme();
}

void selectIconTheme() {
  setupIcons();
  // The desktop's own theme wins when it is Breeze already; anything else gets Breeze, so the
  // pictures are the same on every desktop.
  const bool dark = qApp && qApp->palette().color(QPalette::Window).lightness() < 128;
  const QString theme = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
  for (const QString& p : QIcon::themeSearchPaths())
    if (QFile::exists(p + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
      QIcon::setThemeName(theme);
      break;
    }
}

QIcon themeIcon(const QString& name) {
  setupIcons();
  if (name.startsWith(QLatin1String("qm-"))) {
    const QString file = QStringLiteral(":/qm-icons/") + name + QStringLiteral(".svg");
    if (!QFile::exists(file)) return QIcon();
    const bool dark = qApp && qApp->palette().color(QPalette::Window).lightness() < 128;
    if (!dark) return QIcon(file);
    // Our pictures draw their outlines in Breeze's dark ink; Breeze Dark draws them light.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QIcon(file);
    const QByteArray svg = f.readAll().replace("#232629", "#eff0f1");
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
      QBuffer buffer;
      buffer.setData(svg);
      QImageReader reader(&buffer, "svg");
      reader.setScaledSize(QSize(size, size));
      const QImage image = reader.read();
      if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon.isNull() ? QIcon(file) : icon;
  }
  return QIcon::fromTheme(name);
}

QIcon captionIcon(const QString& caption) {
  // Captions and hints of tool buttons, lower-cased, without "&" and outer blanks.
  static const std::pair<const char*, const char*> table[] = {
      {"run", "media-playback-start"},     {"run sql", "media-playback-start"},
      {"execute", "media-playback-start"}, {"commit", "dialog-ok-apply"},
      {"rollback", "edit-undo"},           {"plan", "view-list-tree"},
      {"show explain plan", "view-list-tree"}, {"clear", "edit-clear"},
      {"clear sql area", "edit-clear"},    {"clr hist", "edit-clear-history"},
      {"clear history", "edit-clear-history"}, {"open", "document-open"},
      {"load sql", "document-open"},       {"save", "document-save"},
      {"save sql", "document-save"},       {"save file", "document-save"},
      {"next", "go-next"},                 {"prev", "go-previous"},
      {"sql history", "go-next"},          {"sql history up", "go-previous"},
      {"wrap", "text-wrap"},               {"wordwrap", "text-wrap"},
      {"stats", "view-statistics"},        {"statistics", "view-statistics"},
      {"activate statistics", "view-statistics"}, {"print", "document-print"},
      {"print grid", "document-print"},    {"print sql statement", "document-print"},
      {"font", "font"},                    {"change sql font", "font"},
      {"output", "utilities-terminal"},    {"server output", "utilities-terminal"},
      {"close", "window-close"},           {"close window", "window-close"},
      {"close sql window", "window-close"}, {"refresh", "view-refresh"},
      {"refresh data", "view-refresh"},    {"refresh record", "view-refresh"},
      {"reload", "view-refresh"},          {"compile", "run-build"},
      {"undo", "edit-undo"},               {"copy", "edit-copy"},
      {"paste", "edit-paste"},             {"find", "edit-find"},
      {"search", "edit-find"},             {"replace", "edit-find-replace"},
      {"drop", "edit-delete"},             {"new", "document-new"},
      {"edit", "document-edit"},           {"kill session", "process-stop"},
      {"details", "dialog-information"},   {"export", "document-export"},
      {"errors", "data-error"},            {"show errors", "data-error"},
      {"submit", "system-run"},            {"submit job", "system-run"},
      {"setup", "configure"},              {"printer setup", "configure"},
      {"view source", "document-preview"}, {"show sql", "document-preview"},
      {"view sql", "document-preview"},
  };
  QString key = caption;
  key.remove(QLatin1Char('&'));
  key = key.trimmed().toLower();
  for (const auto& [text, name] : table)
    if (key == QLatin1String(text)) return themeIcon(QString::fromLatin1(name));
  return QIcon();
}

}  // namespace qm
