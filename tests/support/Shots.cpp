#include "Shots.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace qmtest {

QString saveShot(QWidget* widget, const QString& name) {
  if (!widget) return QString();
  if (!widget->isVisible()) widget->show();
  QApplication::processEvents();
  QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
  const QString file = QStringLiteral(QM_SHOT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
  return widget->grab().save(file) ? file : QString();
}

}  // namespace qmtest
