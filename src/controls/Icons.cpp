#include "Icons.h"

#include <QApplication>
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
  // The desktop's own theme wins when it is Breeze already; anything else gets Breeze, so the
  // pictures are the same on every desktop.
  const bool dark = qApp && qApp->palette().color(QPalette::Window).lightness() < 128;
  const QString theme = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
  for (const QString& p : paths)
    if (QFile::exists(p + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
      QIcon::setThemeName(theme);
      break;
    }
}

QIcon themeIcon(const QString& name) {
  setupIcons();
  if (name.startsWith(QLatin1String("qm-"))) {
    const QString file = QStringLiteral(":/qm-icons/") + name + QStringLiteral(".svg");
    if (QFile::exists(file)) return QIcon(file);
  }
  return QIcon::fromTheme(name);
}

}  // namespace qm
