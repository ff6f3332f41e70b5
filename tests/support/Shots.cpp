#include "Shots.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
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

QString saveShotWithPopups(QWidget* widget, const QString& name) {
  if (!widget) return QString();
  QApplication::processEvents();
  QPixmap shot = widget->grab();
  QPainter p(&shot);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == widget->window() || !w->isVisible()) continue;
    p.drawPixmap(widget->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab());
  }
  p.end();
  QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
  const QString file = QStringLiteral(QM_SHOT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
  return shot.save(file) ? file : QString();
}

}  // namespace qmtest
